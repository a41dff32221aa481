#include <cstdlib>
#include <new>

#include "engine/core/engine_memory.h"
#include "engine/core/engine_root.h"
#include "engine/resources/material.h"
#include "engine/resources/texture.h"
#include "engine/zv_api.h"
#include "platform/gfx/resources.h"

namespace {

constexpr std::size_t kMatrixAlignment = 16;

}  // namespace

base::HResult ZVResetDevices() {
    AllGlobals_* root = CurrentRoot();
    if (root == nullptr) {
        return base::kFail;
    }
    root->devices().thread().RequestResetAll();
    return base::kOk;
}

base::HResult ZVGetDeviceInfo(std::uint32_t* width, std::uint32_t* height) {
    AllGlobals_* root = StartedRoot();
    if (root == nullptr) {
        return base::kFail;
    }
    if (width == nullptr || height == nullptr) {
        return base::kInvalidArg;
    }
    *width = root->devices().mainWidth();
    *height = root->devices().mainHeight();
    return base::kOk;
}

base::HResult ZVCanDrawShadows(bool* usable) {
    AllGlobals_* root = StartedRoot();
    if (root == nullptr) {
        return base::kFail;
    }
    if (usable == nullptr) {
        return base::kInvalidArg;
    }
    const Device_* device = root->devices().mainDevice();
    *usable = device != nullptr && device->device != nullptr &&
              gfx::HasStencilBits(device->presentParameters.autoDepthStencilFormat);
    return base::kOk;
}

base::HResult ZVSwapGlobalOption(std::uint8_t* option) {
    if (option == nullptr) {
        return base::kInvalidArg;
    }
    std::swap(*option, GlobalOptionByte());
    return base::kOk;
}

math::Mat4* AllocAlignedMatrixArray(std::size_t count) {
    if (count == 0 || count > (SIZE_MAX - kMatrixAlignment) / sizeof(math::Mat4)) {
        return nullptr;
    }
    auto* raw =
        static_cast<std::uint8_t*>(std::malloc(count * sizeof(math::Mat4) + kMatrixAlignment));
    if (raw == nullptr) {
        return nullptr;
    }
    // The offset to the first boundary strictly above the start (1 to 16) sits in the byte
    // just before the matrices.
    const std::size_t offset =
        kMatrixAlignment - reinterpret_cast<std::uintptr_t>(raw) % kMatrixAlignment;
    std::uint8_t* aligned = raw + offset;
    aligned[-1] = static_cast<std::uint8_t>(offset);
    auto* matrices = reinterpret_cast<math::Mat4*>(aligned);
    for (std::size_t i = 0; i < count; ++i) {
        new (&matrices[i]) math::Mat4();
    }
    return matrices;
}

math::Mat4* AllocAlignedMatrix() {
    return AllocAlignedMatrixArray(1);
}

void FreeAlignedMatrix(math::Mat4* matrix) {
    if (matrix == nullptr) {
        return;
    }
    auto* aligned = reinterpret_cast<std::uint8_t*>(matrix);
    std::free(aligned - aligned[-1]);
}

base::HResult ZVTextureAddRef(Texture_* texture) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    AddRefTexture(texture);
    return base::kOk;
}

base::HResult ZVMaterialAddRef(Material_* material) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (material != nullptr) {
        material->AddRef();
    }
    return base::kOk;
}

base::HResult ZVReleaseTexture(Texture_** texture) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (texture == nullptr) {
        return base::kInvalidArg;
    }
    ReleaseTexture(*texture);
    *texture = nullptr;
    return base::kOk;
}

base::HResult ZVReleaseMaterial(Material_** material) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (material == nullptr) {
        return base::kInvalidArg;
    }
    LoadedPart_::Release(*material);
    *material = nullptr;
    return base::kOk;
}

base::HResult ZVReleasePartArray(LoadedPart_*** parts, std::uint32_t count) {
    if (parts == nullptr || count == 0) {
        return base::kInvalidArg;
    }
    if (*parts != nullptr) {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (auto* texture = dynamic_cast<Texture_*>((*parts)[i])) {
                ReleaseTexture(texture);
            } else {
                LoadedPart_::Release((*parts)[i]);
            }
        }
    }
    engine_memory::FreeAndNull(parts);
    return base::kOk;
}

base::HResult ZVFreeBlob(std::uint8_t** blob) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    engine_memory::FreeAndNull(blob);
    return base::kOk;
}

base::HResult ZVFreePointerArray(const void*** array) {
    engine_memory::FreeAndNull(array);
    return base::kOk;
}
