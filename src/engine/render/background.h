#pragma once
// The scene backdrop: a colour, a vertical gradient, a flat picture, a panorama sphere, a
// panorama cylinder or a six-sided sky box, plus two lists of textured layer quads drawn behind
// and in front of the scene. It is built once from a background settings block and drawn by
// the background pass (background_pass.h).
//
// Degenerate input is accepted: a kind without geometry (colour only, or an unknown kind) has no
// backdrop model and draws as its colour; a missing image leaves its piece untextured.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/geometry/geometry_arrays.h"
#include "engine/resources/background_blob.h"
#include "platform/math/types.h"

class Material_;
class Model_;
class Object_;

// One image layer: the material its quad is drawn with and where it lies on the target, in
// pixels (y growing downwards). The fifth word is the caller's and is carried unchanged.
struct BackgroundLayerEntry {
    Material_* material = nullptr;
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
    std::uint32_t extra = 0;
};

namespace background_kind {
inline constexpr std::uint32_t kColour = 0;
inline constexpr std::uint32_t kGradient = 1;
inline constexpr std::uint32_t kPicture = 2;
inline constexpr std::uint32_t kSphere = 3;
inline constexpr std::uint32_t kCylinder = 4;
inline constexpr std::uint32_t kSkyBox = 5;
inline constexpr std::uint32_t kStoredColour = 1000;    // stored for kColour
inline constexpr std::uint32_t kStoredGradient = 1001;  // stored for kGradient
// Pictures projected through the view: fitted, tiled, and tiled with offsets.
inline constexpr std::uint32_t kProjectedFit = 1002;
inline constexpr std::uint32_t kProjectedTile = 1003;
inline constexpr std::uint32_t kProjectedOffset = 1004;
}  // namespace background_kind

// Whether the kind is a picture laid through the view (2 and 1002 to 1004).
bool IsProjectedBackgroundKind(std::uint32_t kind);

class Background_ {
  public:
    // Builds from the settings (an all-zero block when null); the textures gain references.
    explicit Background_(const BackgroundSettings* settings);
    ~Background_();
    Background_(const Background_&) = delete;
    Background_& operator=(const Background_&) = delete;

    void AddRef() { ++refCount_; }
    // Drops one reference; the background is destroyed at zero. Returns the new count.
    std::uint32_t Release();

    std::uint32_t kind() const { return settings_.kind; }
    const BackgroundSettings& settings() const { return settings_; }
    std::uint32_t packedColour() const { return packedColour_; }
    Model_* backdrop() const { return backdrop_; }
    const math::Mat4& placement() const { return placement_; }
    // The image a picture kind shows: its first texture, or null.
    Texture_* picture() const;

    // The settings' names for the backdrop's fitting values.
    float heightFactor() const { return settings_.heightFactor; }
    float rotationAngle() const { return settings_.rotationAngle; }
    float panoramaAngle() const { return settings_.angle; }  // 0: from the image's shape
    bool cropped() const { return settings_.cropped != 0; }
    bool fieldOfViewFit() const { return settings_.fieldOfViewFit != 0; }
    bool stretched() const { return settings_.stretched != 0; }
    float horizontalFieldOfView() const { return settings_.angle; }
    float verticalFieldOfView() const { return settings_.verticalFieldOfView; }

    // Layer 0 is drawn behind the scene, layer 1 in front of it.
    const std::vector<Object_*>& layerPieces(int layer) const { return layers_[layer]; }
    const std::vector<BackgroundLayerEntry>& layerRects(int layer) const { return rects_[layer]; }

    // An optional image laid over the finished frame at a pixel offset from the bottom left.
    Texture_* overlay = nullptr;  // counted
    std::int32_t overlayLeft = 0;
    std::int32_t overlayBottom = 0;
    // An optional model drawn over the cleared target with the view's camera, before the scene.
    Model_* viewLayer = nullptr;  // counted

  private:
    void BuildLayers();
    void BuildGradientTexture();

    Model_* backdrop_ = nullptr;
    Texture_* gradient_ = nullptr;  // made by the gradient kind
    std::uint32_t refCount_ = 1;
    BackgroundSettings settings_;
    std::uint32_t packedColour_ = 0;
    math::Mat4 placement_;
    std::array<std::vector<Object_*>, 2> layers_;
    std::array<std::vector<BackgroundLayerEntry>, 2> rects_;
};

// The backdrop geometry of a settings block whose textures are already limited to its kind: one
// part per piece, each with a new material of the piece's texture. Empty for a kind without
// geometry. `heightScale` gets the kind's height scale (1 when the kind sets none).
GeometryArrays BuildBackdropGeometry(const BackgroundSettings& settings, Texture_* gradient,
                                     float* heightScale);
