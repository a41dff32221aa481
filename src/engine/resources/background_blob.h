#pragma once
// The background settings block (a scene's backdrop: colour gradients, images, placement values)
// and its "ZVBG" blob: a 172-byte header followed by the names of the images it uses.
//
// The kind, colours and values are drawn by the backdrop object; here they are carried
// unchanged.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/resources/colour_words.h"
#include "platform/base/result.h"

class Texture_;

inline constexpr std::uint32_t kBackgroundHeaderSize = 172;

struct BackgroundSettings {
    std::uint32_t kind = 1;
    ColourF colour1{26.0f / 255, 102.0f / 255, 1.0f, 1.0f};
    ColourF colour2{202.0f / 255, 218.0f / 255, 251.0f / 255, 1.0f};
    ColourF colour3{21.0f / 255, 74.0f / 255, 0.0f, 1.0f};
    ColourF colour4{60.0f / 255, 214.0f / 255, 0.0f, 1.0f};
    std::vector<Texture_*> images;  // one counted reference each; entries may be null
    float heightFactor = 0;         // raises a surrounding backdrop, times the scene's height scale
    float rotationAngle = 0;  // turns a surrounding backdrop about the vertical axis (radians)
    // Radians: the panorama's angle (0: from the image's shape), and a fitted picture's
    // horizontal field of view.
    float angle = 1.0471976f;       // pi / 3
    float verticalFieldOfView = 0;  // radians; 0: from the horizontal one and the image's shape
    std::uint8_t cropped = 1;       // a picture shows only its crop rectangle
    // A picture is scaled by the two fields of view; the properties dialog offers the same
    // switch as the crop rectangle's in-use check box.
    std::uint8_t fieldOfViewFit = 0;
    // Texture coordinates: u from [0] to [1], v from [2] to [3]; the offset of an offset
    // projection takes [0] and [2].
    std::array<float, 4> cropRectangle{0, 1.0f, 0, 1.0f};
    Texture_* mainTexture = nullptr;  // one counted reference
    // Words H to K are only carried: nothing that reads the block gives them a meaning.
    std::uint32_t wordH = 0;
    std::uint32_t wordI = 0;
    std::uint8_t stretched = 0;  // a projected picture fills the view, ignoring its shape
    std::uint32_t wordJ = 0;
    std::uint32_t wordK = 0;
    // The view's two layer-material lists, handed through to the backdrop; not stored.
    std::uint32_t secondLayerCount = 0;
    const void* secondLayers = nullptr;
    std::uint32_t firstLayerCount = 0;
    const void* firstLayers = nullptr;
};

// Hears every image name that a blob writer stores.
class BackgroundNameVisitor {
  public:
    virtual void VisitName(const std::string& storedName, std::uint32_t flags) = 0;

  protected:
    ~BackgroundNameVisitor() = default;
};

// The header of a settings block: magic, 172, the carried fields; byte 115 says whether a main
// image name follows.
std::array<std::uint8_t, kBackgroundHeaderSize> WriteBackgroundHeader(
    const BackgroundSettings& settings, bool mainNameFollows);
// Copies the header fields into settings. A header shorter than 172 bytes (an older one) leaves
// the stretch switch and words H to K as they are.
void ApplyBackgroundHeader(std::span<const std::uint8_t, kBackgroundHeaderSize> header,
                           std::uint32_t headerSize, BackgroundSettings& settings);

// The whole blob: header, main image name, then one name per image (empty for a missing one).
std::vector<std::uint8_t> WriteBackgroundBlob(const BackgroundSettings& settings,
                                              BackgroundNameVisitor* visitor);

// Reads a blob of `blob.size()` bytes into fresh settings (what `settings` held is overwritten,
// not released), making the textures from their names.
// False with default settings when the magic, the header size, a name or the image count does
// not fit the bytes. `consumed` gets the bytes read.
bool LoadBackgroundBlob(std::span<const std::uint8_t> blob, BackgroundSettings& settings,
                        std::uint32_t* consumed);

// Releases the settings' texture references and empties them.
void ReleaseBackgroundTextures(BackgroundSettings& settings);
// A copy that holds its own reference of every texture.
BackgroundSettings CopyBackgroundSettings(const BackgroundSettings& settings);

// When the largest of the three exceeds 1, divides all three by it and returns it; else 1.
float ComputeSettingsValue(float* a, float* b, float* c);

// Settings from a converter record of at least 96 bytes; kFail for a shorter one.
base::HResult FillSettingsBlock(std::span<const std::uint8_t> record, BackgroundSettings& settings);
