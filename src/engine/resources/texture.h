#pragma once
// The engine's texture: a loaded part made on the main device by one of the texture sources,
// with copies for other devices made on first use.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/loaders/loaded_part.h"
#include "engine/resources/colour_words.h"
#include "engine/resources/device_data.h"
#include "platform/base/result.h"
#include "platform/gfx/resources.h"
#include "platform/image/bitmap.h"

// The size of the image as decoded, before any reduction to the device limits.
struct TextureImageInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

class DeviceSpecificTextureData_ : public DeviceSpecificDataContainer_ {
  public:
    DeviceSpecificTextureData_(gfx::Device* device, std::shared_ptr<gfx::Texture> texture)
        : DeviceSpecificDataContainer_(device), texture_(std::move(texture)) {}
    void Prepare(std::uint32_t, std::uint32_t) override {}
    const std::shared_ptr<gfx::Texture>& texture() const { return texture_; }

  private:
    std::shared_ptr<gfx::Texture> texture_;  // null when none could be made
};

class Texture_ : public LoadedPart_, public DeviceSpecificDataHandler_ {
  public:
    // Made with the main device's texture (may be null). With loaded data, the block records the
    // texture and the creation callback hears of it.
    Texture_(LoadedDataStruct_TYP* loadedData, std::shared_ptr<gfx::Texture> texture,
             std::optional<TextureImageInfo> info, float dpiX = 0, float dpiY = 0,
             bool flipped = false);
    ~Texture_() override;

    void ReleaseDeviceObjects() override { ReleaseDeviceData(); }
    std::unique_ptr<DeviceSpecificDataContainer_> CreateDeviceData(gfx::Device* device) override;

    // The texture on `device` (the main device when null); null when there is none.
    std::shared_ptr<gfx::Texture> DeviceTexture(gfx::Device* device = nullptr);
    const std::shared_ptr<gfx::Texture>& mainTexture() const { return mainTexture_; }

    base::HResult GetImageSize(std::uint32_t* width, std::uint32_t* height) const;
    // Whether level 0 has a pixel that is really transparent; alpha 254 marks colour-keyed
    // pixels and does not count.
    bool HasTransparency() const;
    ColourF GetAverageColor();
    // The image: decoded again from kept file bytes when possible, else read from level 0.
    base::HResult CreateImage(image::Bitmap* bitmap) const;

    Texture_* bumpCompanion = nullptr;  // the bump map derived from this texture
    Texture_* bumpSource = nullptr;     // on a bump map: the texture it was derived from
    std::vector<std::pair<Texture_*, float>> alternatives;
    bool writeProtect = false;
    bool flipped() const { return flipped_; }
    float dpiX() const { return dpiX_; }
    float dpiY() const { return dpiY_; }
    const std::optional<TextureImageInfo>& imageInfo() const { return info_; }

  protected:
    gfx::Device* MainDevice() const override { return mainDevice_; }

  private:
    gfx::Device* mainDevice_ = nullptr;
    std::shared_ptr<gfx::Texture> mainTexture_;
    std::optional<TextureImageInfo> info_;
    bool flipped_ = false;
    bool averageValid_ = false;
    ColourF average_;
    float dpiX_ = 0;
    float dpiY_ = 0;
};

// The texture release rule: a bump map whose last reference goes drops its source too and is
// deleted directly; any other texture is released as a loaded part. Null is accepted.
void ReleaseTexture(Texture_* texture);

// Takes a reference for the caller; null stays null.
inline Texture_* AddRefTexture(Texture_* texture) {
    if (texture != nullptr) {
        texture->AddRef();
    }
    return texture;
}

// Sets the directory of the object being loaded on the texture search path (an upper-cased copy;
// null clears it), so that the textures an object names are also found beside it. Does nothing
// while the texture loader is not registered.
void SetTextureLoaderPath(const char* directory);
