#pragma once
// The three steps a light-buffer bake is made of: the view from a light through a part's
// rectangle, and the two full-target quad passes that add rendered pictures together.

#include <cstdint>
#include <memory>

#include "platform/math/types.h"

class Object_;
class View_;
namespace gfx {
class Device;
class Surface;
class Texture;
}  // namespace gfx

// A perspective view from the light (moved by `offset` along the part's unit in-plane axes)
// through the rectangle of the part's light buffer: what it sees maps onto the buffer's texels.
// Its far plane lies just before the part's plane, so the part does not shadow itself. Null, with
// `inFront` false, when the part has no light buffer or the light lies less than 0.01 in front of
// the plane. The caller owns the view's reference.
View_* CreateLightBufShadowView(const Object_& object, math::Vec3 light, bool directional,
                                math::Vec2 offset, std::uint32_t part, const math::Mat4& world,
                                bool* inFront);

// The near and far planes of a shadow view whose eye lies `distance` in front of the part. The
// near plane of a directional light starts 200 before the plane, but never behind the eye.
struct ShadowViewDepth {
    float nearPlane = 0;
    float farPlane = 0;
};
ShadowViewDepth ShadowViewDepthFor(float distance, bool directional);

// Draws `source` over the whole of `target` (width x height texels) scaled by `weight` (clamped
// to 1, given to the device in 255ths), replacing the target or, with `add`, adding to it. False
// when the device is lost; then nothing is touched.
bool AccumulateLightBufPass(gfx::Device& device, const std::shared_ptr<gfx::Surface>& depth,
                            const std::shared_ptr<gfx::Texture>& source,
                            const std::shared_ptr<gfx::Surface>& target, float weight,
                            std::uint32_t width, std::uint32_t height, bool add);

// Draws `source` over `target`, multiplied by `mask` when one is given, else by `colour` (red,
// green, blue in 0..1) when one is given; replacing or adding as above.
bool CombineLightBufPass(gfx::Device& device, const std::shared_ptr<gfx::Surface>& depth,
                         const std::shared_ptr<gfx::Texture>& source,
                         const std::shared_ptr<gfx::Surface>& target, std::uint32_t width,
                         std::uint32_t height, bool add, const std::shared_ptr<gfx::Texture>& mask,
                         const float* colour);

// The texture factor of a weight or colour component: its 255ths, rounded, at most 255.
std::uint32_t FactorByte(float value);
