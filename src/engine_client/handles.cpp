#include "engine_client/handles.h"

namespace zoruvis {

namespace {

// Runs a creating engine call into an empty wrapper; a failure leaves it empty.
template <typename Wrapper, typename Create>
void CreateInto(Wrapper& wrapper, Create create) {
    if (base::Failed(create(wrapper.GetAddress()))) {
        wrapper.Release();
    }
}

}  // namespace

zvhTextureWrapper::zvhTextureWrapper(const char* fileName, const TextureLoadParams* params) {
    CreateInto(*this,
               [&](Texture_** out) { return ZVCreateTextureFromFile(fileName, params, out); });
}

zvhTextureWrapper::zvhTextureWrapper(const image::Bitmap& bitmap, const TextureLoadParams* params) {
    CreateInto(*this, [&](Texture_** out) {
        return ZVCreateTextureFromBitmap(&bitmap, params, out, nullptr);
    });
}

zvhMaterialWrapper::zvhMaterialWrapper(const MaterialDesc& desc) {
    CreateInto(*this, [&](Material_** out) { return ZVCreateMaterialFromDesc(&desc, out); });
}

zvhMaterialWrapper::zvhMaterialWrapper(float r, float g, float b, float a) {
    CreateInto(*this, [&](Material_** out) { return ZVCreateMaterial(r, g, b, a, out); });
}

zvhMaterialWrapper::zvhMaterialWrapper(const float rgba[4])
    : zvhMaterialWrapper(rgba[0], rgba[1], rgba[2], rgba[3]) {}

zvhMaterialWrapper::zvhMaterialWrapper(const MaterialColours* colours, Texture_* texture) {
    CreateInto(*this,
               [&](Material_** out) { return ZVCreateMaterialFromD3D(colours, texture, out); });
}

zvhMaterialWrapper::zvhMaterialWrapper(const MaterialColours* colours, Texture_* texture,
                                       std::uint8_t keepColour, std::uint8_t twoSided,
                                       std::uint8_t alphaTest, std::uint8_t environment) {
    CreateInto(*this, [&](Material_** out) {
        return ZVCreateMaterialWithTextures(colours, texture, keepColour, twoSided, alphaTest,
                                            environment, out);
    });
}

zvhMaterialWrapper::zvhMaterialWrapper(const char* path) {
    CreateInto(*this, [&](Material_** out) { return ZVCreateMaterialFromFile(path, out); });
}

zvhMaterialWrapper::zvhMaterialWrapper(MaterialResolver* resolver, const std::uint8_t* blob,
                                       std::uint32_t size) {
    CreateInto(*this,
               [&](Material_** out) { return CreateMaterialFromBlob(resolver, blob, size, out); });
}

base::HResult CreateMaterialFromBlob(MaterialResolver* resolver, const std::uint8_t* blob,
                                     std::uint32_t size, Material_** material) {
    if (material == nullptr) {
        return base::kInvalidArg;
    }
    *material = nullptr;
    MaterialDesc* desc = nullptr;
    if (base::Failed(ZVMaterialDescFromBlob(blob, size, &desc)) || desc == nullptr) {
        return base::kFail;
    }
    if (resolver != nullptr) {
        zvhMaterialWrapper resolved;
        if (resolver->Resolve(*desc, resolved)) {
            *material = resolved.GetHandleAddRef();
            ZVFreeMaterialDesc(&desc);
            return base::kOk;
        }
    }
    const base::HResult result = ZVCreateMaterialFromDesc(desc, material);
    ZVFreeMaterialDesc(&desc);
    return result;
}

zvhObjectWrapper::zvhObjectWrapper(Model_* model, const math::Mat4* placement) {
    CreateInto(*this, [&](Object_** out) { return ZVCreateObject(model, out, placement); });
}

zvhObjectWrapper::zvhObjectWrapper(const char* modelFileName, const math::Mat4* placement) {
    if (modelFileName == nullptr) {
        return;
    }
    zvhModelWrapper model;
    if (base::Failed(ZVLoadModel(modelFileName, model.GetAddress())) || !model.IsValid()) {
        return;
    }
    CreateInto(*this, [&](Object_** out) { return ZVCreateObject(model.Get(), out, placement); });
}

zvhViewWrapper::zvhViewWrapper(const ViewDesc& desc) {
    CreateInto(*this, [&](View_** out) { return ZVCreateViewFromDesc(&desc, out); });
}

zvhLightWrapper::zvhLightWrapper(const LightDesc& desc) {
    CreateInto(*this, [&](Light_** out) { return ZVCreateLight(&desc, out); });
}

base::HResult zvhBackBufferWrapper::Create(const DeviceWindow* window, std::uint32_t monitor) {
    if (window == nullptr) {
        return base::kOk;
    }
    BackBuffer_* created = nullptr;
    std::int32_t status = 0;
    base::HResult result = base::kFail;
    if (monitor != 0) {
        result = ZVCreateBackBufferOnAdapter(window, monitor, &created, &status);
    }
    if (monitor == 0 || base::Failed(result)) {
        created = nullptr;
        result = ZVCreateBackBuffer(window, &created, &status);
        if (base::Failed(result)) {
            return result;
        }
    }
    Attach(created, false);
    return base::kOk;
}

base::HResult ZVModelConstructorAddRef(ModelConstructor_*) {
    return base::kOk;
}

base::HResult ZVReleaseModelConstructor(ModelConstructor_** constructor) {
    if (constructor == nullptr || *constructor == nullptr) {
        return base::kOk;
    }
    Model_* model = nullptr;
    const base::HResult result = ZVModelConstructorCreateModel(constructor, &model, 1);
    if (model != nullptr) {
        ZVReleaseModel(&model);
    }
    return result;
}

zvhModelWrapper zvhModelConstructorWrapper::CreateModel(std::uint32_t options) {
    zvhModelWrapper model;
    if (handle_ != nullptr) {
        ZVModelConstructorCreateModel(&handle_, model.GetAddress(), options);
    }
    return model;
}

}  // namespace zoruvis
