#pragma once
// Impostors: very many far copies of one model drawn cheaply. One copy is rendered from 40
// directions (8 turns about z by 5 tilts) into a 512 x 256 atlas of 8 x 5 cells, which all
// copies share; each copy is then drawn as one camera-facing fan whose texture coordinates pick
// the cell for the direction it is seen from.
//
// Cell (i, j) shows the model turned by -i x 45 degrees about z and then by 90 - j x 45 degrees
// about y, about the centre of its bounding sphere, seen from the -x side by an orthographic
// camera that frames the sphere. Black is transparent in the atlas.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/base/result.h"
#include "platform/gfx/types.h"

class BackBuffer_;
struct FrameDrawEntry;
class Object_;
struct ObjectLooks;
class View_;
namespace gfx {
class Device;
class VertexBuffer;
}  // namespace gfx

inline constexpr std::uint32_t kAtlasColumns = 8;
inline constexpr std::uint32_t kAtlasRows = 5;
inline constexpr std::uint32_t kAtlasWidth = 512;
inline constexpr std::uint32_t kAtlasHeight = 256;
inline constexpr std::uint32_t kImpostorCaptureSize = 128;
// A group needs this many copies before it is drawn from an atlas.
inline constexpr std::size_t kImpostorGroupMinimum = 64;

// The texel rectangle of atlas cell (column, row) for an atlas of width x height.
gfx::Rect AtlasCell(std::uint32_t column, std::uint32_t row, std::uint32_t width,
                    std::uint32_t height);

// The atlas cell an impostor is drawn with for `direction`, the way from the object's centre to
// the eye in model space: column 0 to 8 and row 0 to 5, where 8 and 5 wrap onto 0.
struct AtlasCellIndex {
    std::uint32_t column = 0;
    std::uint32_t row = 0;
};
AtlasCellIndex AtlasCellFor(float dx, float dy, float dz);

// Renders the object alone (one head light along the view, cleared to `clear`) into every part
// of the back buffer through the view, or into the device's current target when the back buffer
// is bound to it; mode bit 0x10000 draws wire frames. kFail for a mode above 5 (its low bits).
base::HResult RenderSimpleFrame(BackBuffer_* backBuffer, View_* view, std::uint32_t mode,
                                gfx::Color clear, Object_& object);

// Makes the object's atlas for `key`, replacing the one it had. Without a render target the
// object is left without an atlas. The object's world matrix is as before afterwards.
void CaptureLightBuffer(Object_& object, std::uint32_t key);

// The device states and the fan's vertex buffer (null when it cannot be made) for a run of
// impostor draws, and the end of the run, which releases the buffer.
std::shared_ptr<gfx::VertexBuffer> SetUpImpostorDrawing(gfx::Device& device);
void EndImpostorDrawing(gfx::Device& device, std::shared_ptr<gfx::VertexBuffer>& fan);
// Draws the object as its impostor facing the view's eye; false when it has no atlas.
bool DrawImpostor(Object_& object, gfx::Device& device, View_& view);

// Whether the object is small enough on screen (projected size below `threshold`) to be drawn
// as an impostor; a model of fewer than 40 triangles never is.
bool QualifiesForImpostor(Object_& object, float threshold, std::uint32_t width,
                          std::uint32_t height, View_& view);
// Takes out of the draw entries the objects to be drawn as impostors: per model, the copies that
// qualify, when there are at least 64 of them. Each returned group shares its model and one
// atlas for `key` (captured when no member has one). Call it before the frame's device set-up:
// a capture renders with the device.
std::vector<std::vector<Object_*>> TakeImpostorGroups(std::vector<FrameDrawEntry>& entries,
                                                      float threshold, std::uint32_t width,
                                                      std::uint32_t height, View_& view,
                                                      std::uint32_t key);
// Draws the groups' copies from their atlases.
void DrawImpostorGroups(gfx::Device& device, View_& view,
                        std::span<const std::vector<Object_*>> groups);
// The object's looks as an atlas records them.
ObjectLooks LooksOf(const Object_& object);
// Gives every object of the group one atlas for `key`: one that a member already has and was
// given for the looks the group has now, else a new capture of the first member.
void ShareImpostorAtlas(std::span<Object_* const> group, std::uint32_t key);
