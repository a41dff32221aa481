#include "engine/core/engine_root.h"
#include "engine/resources/texture.h"
#include "engine/resources/texture_sources.h"
#include "engine/zv_api.h"
#include "platform/base/text_encoding.h"

namespace {

// The checks every texture query makes first.
base::HResult CheckQuery(const Texture_* texture, const void* out) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    return texture == nullptr || out == nullptr ? base::kInvalidArg : base::kOk;
}

base::HResult CheckCreate(const void* required, Texture_** out) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (required == nullptr || out == nullptr) {
        return base::kInvalidArg;
    }
    *out = nullptr;
    return base::kOk;
}

// Sets or clears the object directory of one kind's search path while its loader is registered.
void SetLoaderObjectDirectory(std::uint32_t kind, const char* directory) {
    AllGlobals_* root = CurrentRoot();
    if (root == nullptr || root->slots[kind].loader == nullptr) {
        return;
    }
    std::optional<std::string>& stored = root->slots[kind].searchPath.objectDirectory;
    if (directory != nullptr) {
        stored = base::AsciiUpper(directory);
    } else {
        stored.reset();
    }
}

}  // namespace

void SetTextureLoaderPath(const char* directory) {
    SetLoaderObjectDirectory(kKindTexture, directory);
}

void SetMaterialLoaderPath(const char* directory) {
    SetLoaderObjectDirectory(kKindMaterial, directory);
}

base::HResult ZVCreateTextureFromFile(const char* fileName, const TextureLoadParams* params,
                                      Texture_** texture) {
    if (const base::HResult checked = CheckCreate(fileName, texture); checked != base::kOk) {
        return checked;
    }
    return CreateTextureFromFile(fileName, params, texture, true);
}

base::HResult ZVCreateTextureFromMemory(const std::uint8_t* bytes, std::uint32_t size,
                                        const TextureLoadParams* params, Texture_** texture,
                                        const char* name) {
    if (const base::HResult checked = CheckCreate(bytes, texture); checked != base::kOk) {
        return checked;
    }
    return CreateTextureFromMemory({bytes, size}, params, texture, name, false);
}

base::HResult ZVCreateTextureFromImageMemory(const std::uint8_t* bytes, std::uint32_t size,
                                             const TextureLoadParams* params, Texture_** texture,
                                             const char* name) {
    if (const base::HResult checked = CheckCreate(bytes, texture); checked != base::kOk) {
        return checked;
    }
    return CreateTextureFromMemory({bytes, size}, params, texture, name, true);
}

base::HResult ZVCreateTextureFromBitmap(const image::Bitmap* bitmap,
                                        const TextureLoadParams* params, Texture_** texture,
                                        const char* name) {
    if (const base::HResult checked = CheckCreate(bitmap, texture); checked != base::kOk) {
        return checked;
    }
    return CreateTextureFromBitmap(*bitmap, params, texture, name);
}

base::HResult ZVCreateTextureFromPixels(const void* pixels, const std::uint32_t* palette,
                                        std::uint32_t width, std::uint32_t height,
                                        const TextureLoadParams* params, Texture_** texture,
                                        const char* name) {
    if (const base::HResult checked = CheckCreate(pixels, texture); checked != base::kOk) {
        return checked;
    }
    return CreateTextureFromPixels(pixels, palette, width, height, params, texture, name);
}

base::HResult ZVCreateTextureFromLoaderData(std::uint32_t colour, Texture_** texture,
                                            const char* name) {
    if (texture == nullptr) {
        return base::kInvalidArg;
    }
    return CreateTextureFromColour(colour, texture, name);
}

base::HResult ZVCreateBumpMapTexture(Texture_* texture, Texture_** bumpMap, std::uint32_t format) {
    if (const base::HResult checked = CheckCreate(texture, bumpMap); checked != base::kOk) {
        return checked;
    }
    const auto bumpFormat = static_cast<gfx::Format>(format);
    if (bumpFormat != gfx::Format::V8U8 && bumpFormat != gfx::Format::L6V5U5 &&
        bumpFormat != gfx::Format::X8L8V8U8) {
        return base::kInvalidArg;
    }
    return CreateBumpMapTexture(texture, bumpFormat, bumpMap);
}

base::HResult ZVGetTextureSize(Texture_* texture, std::uint32_t* width, std::uint32_t* height) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (texture == nullptr) {
        return base::kInvalidArg;
    }
    return texture->GetImageSize(width, height);
}

base::HResult ZVTextureHasAlpha(Texture_* texture, std::uint8_t* hasAlpha) {
    if (const base::HResult checked = CheckQuery(texture, hasAlpha); checked != base::kOk) {
        return checked;
    }
    *hasAlpha = texture->HasTransparency() ? 1 : 0;
    return base::kOk;
}

base::HResult ZVSetTextureWriteProtect(Texture_* texture, std::uint8_t protect) {
    if (const base::HResult checked = CheckQuery(texture, texture); checked != base::kOk) {
        return checked;
    }
    texture->writeProtect = protect != 0;
    return base::kOk;
}

base::HResult ZVGetTextureWriteProtect(Texture_* texture, std::uint8_t* protect) {
    if (const base::HResult checked = CheckQuery(texture, protect); checked != base::kOk) {
        return checked;
    }
    *protect = texture->writeProtect ? 1 : 0;
    return base::kOk;
}

base::HResult ZVGetTextureFlag(Texture_* texture, std::uint8_t* flipped) {
    if (const base::HResult checked = CheckQuery(texture, flipped); checked != base::kOk) {
        return checked;
    }
    *flipped = texture->flipped() ? 1 : 0;
    return base::kOk;
}

base::HResult ZVGetTextureImage(Texture_* texture, image::Bitmap* bitmap) {
    if (const base::HResult checked = CheckQuery(texture, bitmap); checked != base::kOk) {
        return checked;
    }
    return texture->CreateImage(bitmap);
}

base::HResult ZVSetTextureDirectory(const char* directories, std::uint8_t recursive) {
    AllGlobals_* root = StartedRoot();
    if (root == nullptr || root->slots[kKindTexture].loader == nullptr) {
        return base::kFail;
    }
    SearchPathStruct_TYP& path = root->slots[kKindTexture].searchPath;
    if (directories != nullptr && path.directories &&
        *path.directories == base::AsciiUpper(directories)) {
        return base::kOk;
    }
    path.directories.reset();
    if (directories != nullptr) {
        path.directories = base::AsciiUpper(directories);
        path.recursive = recursive != 0;
    }
    return base::kOk;
}
