#include "engine/resources/texture.h"

#include <algorithm>

#include "engine/core/engine_root.h"
#include "engine/resources/texel_formats.h"
#include "platform/gfx/device.h"
#include "platform/image/codec.h"

namespace {

gfx::Device* RootMainDevice() {
    AllGlobals_* root = CurrentRoot();
    return root != nullptr ? root->devices().mainGfxDevice() : nullptr;
}

// Locks a level read-only for the life of the object.
class LevelReadLock {
  public:
    LevelReadLock(gfx::Texture& texture, std::uint32_t level) : texture_(texture), level_(level) {
        ok_ = texture.GetLevelDesc(level, &desc_) >= 0 &&
              texture.LockRect(level, &locked_, nullptr, gfx::lock::kReadOnly) >= 0;
    }
    ~LevelReadLock() {
        if (ok_) {
            texture_.UnlockRect(level_);
        }
    }
    LevelReadLock(const LevelReadLock&) = delete;
    LevelReadLock& operator=(const LevelReadLock&) = delete;

    bool ok() const { return ok_; }
    const gfx::SurfaceDesc& desc() const { return desc_; }
    const std::uint8_t* Row(std::uint32_t y) const {
        return static_cast<const std::uint8_t*>(locked_.bits) +
               static_cast<std::ptrdiff_t>(y) * locked_.pitch;
    }

  private:
    gfx::Texture& texture_;
    std::uint32_t level_;
    gfx::SurfaceDesc desc_;
    gfx::LockedRect locked_;
    bool ok_ = false;
};

}  // namespace

Texture_::Texture_(LoadedDataStruct_TYP* loadedData, std::shared_ptr<gfx::Texture> texture,
                   std::optional<TextureImageInfo> info, float dpiX, float dpiY, bool flipped)
    : LoadedPart_(loadedData),
      mainDevice_(RootMainDevice()),
      mainTexture_(texture),
      info_(info),
      flipped_(flipped),
      dpiX_(dpiX),
      dpiY_(dpiY) {
    SetMainBlock(std::make_unique<DeviceSpecificTextureData_>(mainDevice_, std::move(texture)));
    RecordPartMadeFromBlock(loadedData, this);
}

Texture_::~Texture_() {
    if (bumpCompanion != nullptr) {
        bumpCompanion->bumpSource = nullptr;
    }
    if (bumpSource != nullptr) {
        bumpSource->bumpCompanion = nullptr;
    }
    for (auto& [alternative, value] : alternatives) {
        ReleaseTexture(alternative);
        alternative = nullptr;
    }
    ClearAll();
}

std::unique_ptr<DeviceSpecificDataContainer_> Texture_::CreateDeviceData(gfx::Device* device) {
    std::shared_ptr<gfx::Texture> copy;
    if (mainTexture_ != nullptr && device != nullptr) {
        gfx::SurfaceDesc desc;
        mainTexture_->GetLevelDesc(0, &desc);
        const std::uint32_t levels = mainTexture_->LevelCount();
        if (device->CreateTexture(desc.width, desc.height, levels, desc.usage, desc.format,
                                  desc.pool, &copy) < 0) {
            copy.reset();
        }
        for (std::uint32_t level = 0; copy != nullptr && level < levels; ++level) {
            LevelReadLock source(*mainTexture_, level);
            gfx::LockedRect target;
            if (!source.ok() || copy->LockRect(level, &target) < 0) {
                continue;
            }
            const std::size_t rowBytes = static_cast<std::size_t>(
                std::min(static_cast<std::int32_t>(source.desc().width *
                                                   gfx::BytesPerPixel(source.desc().format)),
                         target.pitch));
            for (std::uint32_t y = 0; y < source.desc().height; ++y) {
                std::memcpy(static_cast<std::uint8_t*>(target.bits) +
                                static_cast<std::ptrdiff_t>(y) * target.pitch,
                            source.Row(y), rowBytes);
            }
            copy->UnlockRect(level);
        }
    }
    return std::make_unique<DeviceSpecificTextureData_>(device, std::move(copy));
}

std::shared_ptr<gfx::Texture> Texture_::DeviceTexture(gfx::Device* device) {
    auto* data = static_cast<DeviceSpecificTextureData_*>(
        GetDeviceData(device != nullptr ? device : mainDevice_));
    return data != nullptr ? data->texture() : nullptr;
}

base::HResult Texture_::GetImageSize(std::uint32_t* width, std::uint32_t* height) const {
    if (!info_) {
        return base::kFail;
    }
    if (width != nullptr) {
        *width = info_->width;
    }
    if (height != nullptr) {
        *height = info_->height;
    }
    return base::kOk;
}

bool Texture_::HasTransparency() const {
    if (mainTexture_ == nullptr) {
        return false;
    }
    const gfx::Format format = mainTexture_->GetFormat();
    if (format != gfx::Format::A8R8G8B8 && format != gfx::Format::A1R5G5B5) {
        return false;
    }
    LevelReadLock level(*mainTexture_, 0);
    if (!level.ok()) {
        return false;
    }
    for (std::uint32_t y = 0; y < level.desc().height; ++y) {
        const std::uint8_t* row = level.Row(y);
        for (std::uint32_t x = 0; x < level.desc().width; ++x) {
            if (format == gfx::Format::A8R8G8B8 ? row[x * 4 + 3] < 0xFE
                                                : (row[x * 2 + 1] & 0x80) == 0) {
                return true;
            }
        }
    }
    return false;
}

ColourF Texture_::GetAverageColor() {
    if (averageValid_) {
        return average_;
    }
    average_ = {};
    if (mainTexture_ == nullptr || mainTexture_->LevelCount() == 0) {
        return average_;
    }
    LevelReadLock level(*mainTexture_, mainTexture_->LevelCount() - 1);
    const gfx::Format format = level.desc().format;
    const std::uint32_t texelBytes = ColourTexelBytes(format);
    if (!level.ok() || texelBytes == 0) {
        return average_;
    }
    // Bits per channel (red, green, blue, alpha); 0 leaves the channel at 0.
    int bits[4] = {8, 8, 8, 0};
    if (format == gfx::Format::A8R8G8B8) {
        bits[3] = 8;
    } else if (format == gfx::Format::R5G6B5) {
        bits[0] = 5, bits[1] = 6, bits[2] = 5;
    } else if (format == gfx::Format::X1R5G5B5 || format == gfx::Format::A1R5G5B5) {
        bits[0] = bits[1] = bits[2] = 5;
        bits[3] = format == gfx::Format::A1R5G5B5 ? 1 : 0;
    }
    double sums[4] = {};
    const std::uint32_t width = level.desc().width;
    const std::uint32_t height = level.desc().height;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = level.Row(y);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* t = row + x * texelBytes;
            std::uint32_t channels[4] = {};
            if (texelBytes >= 3) {
                channels[0] = t[2], channels[1] = t[1], channels[2] = t[0];
                channels[3] = texelBytes == 4 ? t[3] : 0;
            } else {
                const std::uint32_t v = t[0] | (t[1] << 8);
                if (format == gfx::Format::R5G6B5) {
                    channels[0] = v >> 11, channels[1] = (v >> 5) & 63, channels[2] = v & 31;
                } else {
                    channels[0] = (v >> 10) & 31, channels[1] = (v >> 5) & 31;
                    channels[2] = v & 31, channels[3] = v >> 15;
                }
            }
            for (int c = 0; c < 4; ++c) {
                sums[c] += channels[c];
            }
        }
    }
    const double pixels = static_cast<double>(width) * height;
    float* out[4] = {&average_.r, &average_.g, &average_.b, &average_.a};
    for (int c = 0; c < 4; ++c) {
        if (bits[c] != 0 && pixels > 0) {
            *out[c] = static_cast<float>(sums[c] / ((1 << bits[c]) - 1) / pixels);
        }
    }
    averageValid_ = true;
    return average_;
}

base::HResult Texture_::CreateImage(image::Bitmap* bitmap) const {
    const LoadedDataStruct_TYP* block = loadedData();
    if (!flipped_ && block != nullptr && block->data != nullptr && block->size != 0) {
        auto decoded = image::Decode({block->data, block->size});
        if (decoded) {
            *bitmap = std::move(decoded->bitmap);
            return base::kOk;
        }
    }
    if (mainTexture_ == nullptr) {
        return base::kFail;
    }
    LevelReadLock level(*mainTexture_, 0);
    const std::uint32_t texelBytes = ColourTexelBytes(level.desc().format);
    if (!level.ok() || texelBytes == 0) {
        return base::kFail;
    }
    image::Bitmap out(static_cast<int>(level.desc().width), static_cast<int>(level.desc().height));
    for (int y = 0; y < out.height; ++y) {
        const std::uint8_t* row = level.Row(static_cast<std::uint32_t>(y));
        for (int x = 0; x < out.width; ++x) {
            out.at(x, y) = ReadTexel(level.desc().format, row + x * texelBytes);
        }
    }
    *bitmap = std::move(out);
    return base::kOk;
}

void ReleaseTexture(Texture_* texture) {
    if (texture == nullptr) {
        return;
    }
    if (texture->refCount() == 1 && texture->bumpSource != nullptr) {
        Texture_* source = texture->bumpSource;
        source->bumpCompanion = nullptr;
        texture->bumpSource = nullptr;
        ReleaseTexture(source);
        delete texture;
        return;
    }
    LoadedPart_::Release(texture);
}
