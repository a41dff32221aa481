#pragma once
// Writes a picture for looking at when ZR_ENGINE_DUMP_DIR names a folder.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/image/bitmap.h"
#include "platform/image/codec.h"

inline void DumpPicture(const image::Bitmap& bitmap, const std::string& name) {
    const char* folder = std::getenv("ZR_ENGINE_DUMP_DIR");
    if (folder == nullptr) {
        return;
    }
    if (auto png = image::Encode(bitmap, image::ImageFormat::Png)) {
        std::ofstream(std::filesystem::path(folder) / (name + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()),
                   static_cast<std::streamsize>(png->size()));
    }
}
