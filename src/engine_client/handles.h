#pragma once
// Owning handles of counted engine objects. A wrapper that holds a handle owns exactly one
// reference to it; copying adds one, destruction and Release drop it. A creating constructor
// whose engine call fails leaves the wrapper empty without a message; callers ask IsValid.

#include <cstdint>
#include <string>
#include <utility>

#include "engine/geometry/model_constructor.h"
#include "engine/zv_api.h"

namespace zoruvis {

template <typename T, base::HResult (*AddRefFunction)(T*), base::HResult (*ReleaseFunction)(T**)>
class zvhClassTemplate {
  public:
    zvhClassTemplate() = default;
    // Takes the handle and adds a reference when it is set.
    explicit zvhClassTemplate(T* handle) : handle_(handle) { AddRef(); }
    zvhClassTemplate(const zvhClassTemplate& other) : handle_(other.handle_) { AddRef(); }
    zvhClassTemplate(zvhClassTemplate&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)) {}
    zvhClassTemplate& operator=(const zvhClassTemplate& other) {
        Attach(other.handle_, true);
        return *this;
    }
    zvhClassTemplate& operator=(zvhClassTemplate&& other) noexcept {
        if (this != &other) {
            Attach(std::exchange(other.handle_, nullptr), false);
        }
        return *this;
    }
    virtual ~zvhClassTemplate() { Release(); }

    // Stores the new handle, adds a reference to it when asked, and only then releases the old
    // one, so attaching the handle already held with a reference leaves its count unchanged.
    // Answers the result of that release.
    base::HResult Attach(T* handle, bool addRef) {
        T* old = handle_;
        handle_ = handle;
        if (addRef) {
            AddRef();
        }
        return ReleaseFunction(&old);
    }
    T* Get() const { return handle_; }
    // The handle with a reference that the caller owns; null for an empty wrapper.
    T* GetHandleAddRef() const {
        if (handle_ != nullptr) {
            AddRefFunction(handle_);
        }
        return handle_;
    }
    // For engine calls that write a new handle; the wrapper must be empty.
    T** GetAddress() { return &handle_; }
    void Release() {
        if (handle_ != nullptr) {
            ReleaseFunction(&handle_);
        }
        handle_ = nullptr;
    }
    base::HResult AddRef() { return handle_ != nullptr ? AddRefFunction(handle_) : base::kOk; }
    bool IsValid() const { return handle_ != nullptr; }

  protected:
    T* handle_ = nullptr;
};

class zvhTextureWrapper : public zvhClassTemplate<Texture_, ZVTextureAddRef, ZVReleaseTexture> {
  public:
    using zvhClassTemplate::zvhClassTemplate;
    zvhTextureWrapper(const char* fileName, const TextureLoadParams* params);
    zvhTextureWrapper(const image::Bitmap& bitmap, const TextureLoadParams* params);
};

class zvhMaterialWrapper;

// Lets a reader reuse an equal material it already holds instead of creating a duplicate.
class MaterialResolver {
  public:
    // Answers true when it put the material to use for the description into `material` (which
    // may stay empty).
    virtual bool Resolve(const MaterialDesc& desc, zvhMaterialWrapper& material) = 0;

  protected:
    ~MaterialResolver() = default;
};

class zvhMaterialWrapper : public zvhClassTemplate<Material_, ZVMaterialAddRef, ZVReleaseMaterial> {
  public:
    using zvhClassTemplate::zvhClassTemplate;
    explicit zvhMaterialWrapper(const MaterialDesc& desc);
    zvhMaterialWrapper(float r, float g, float b, float a);
    explicit zvhMaterialWrapper(const float rgba[4]);
    zvhMaterialWrapper(const MaterialColours* colours, Texture_* texture);
    zvhMaterialWrapper(const MaterialColours* colours, Texture_* texture, std::uint8_t keepColour,
                       std::uint8_t twoSided, std::uint8_t alphaTest, std::uint8_t environment);
    explicit zvhMaterialWrapper(const char* path);
    zvhMaterialWrapper(MaterialResolver* resolver, const std::uint8_t* blob, std::uint32_t size);
};

// Parses a material blob and creates its material, unless the resolver supplies one. kFail for
// a blob that does not parse.
base::HResult CreateMaterialFromBlob(MaterialResolver* resolver, const std::uint8_t* blob,
                                     std::uint32_t size, Material_** material);

class zvhModelWrapper : public zvhClassTemplate<Model_, ZVModelAddRef, ZVReleaseModel> {
  public:
    using zvhClassTemplate::zvhClassTemplate;
};

class zvhObjectWrapper : public zvhClassTemplate<Object_, ZVObjectAddRef, ZVReleaseObject> {
  public:
    using zvhClassTemplate::zvhClassTemplate;
    zvhObjectWrapper(Model_* model, const math::Mat4* placement);
    // Loads the model file first; empty when the name is null or the file does not load.
    zvhObjectWrapper(const char* modelFileName, const math::Mat4* placement);
};

class zvhViewWrapper : public zvhClassTemplate<View_, ZVViewAddRef, ZVReleaseView> {
  public:
    using zvhClassTemplate::zvhClassTemplate;
    explicit zvhViewWrapper(const ViewDesc& desc);
};

class zvhLightWrapper : public zvhClassTemplate<Light_, ZVLightAddRef, ZVReleaseLight> {
  public:
    using zvhClassTemplate::zvhClassTemplate;
    explicit zvhLightWrapper(const LightDesc& desc);
};

class zvhBackBufferWrapper
    : public zvhClassTemplate<BackBuffer_, ZVBackBufferAddRef, ZVReleaseBackBuffer> {
  public:
    using zvhClassTemplate::zvhClassTemplate;
    // A new back buffer for the window, on the monitor when one is named and that works. A null
    // window answers 0 and changes nothing; a failure answers the engine's result and keeps the
    // back buffer held so far.
    base::HResult Create(const DeviceWindow* window, std::uint32_t monitor);
};

// A model constructor has one owner: adding a reference does nothing, and releasing finishes the
// construction (welding and optimising) and drops the model that came out. Answers the result of
// the finishing, or 0 when nothing was held.
base::HResult ZVModelConstructorAddRef(ModelConstructor_* constructor);
base::HResult ZVReleaseModelConstructor(ModelConstructor_** constructor);

class zvhModelConstructorWrapper
    : public zvhClassTemplate<ModelConstructor_, ZVModelConstructorAddRef,
                              ZVReleaseModelConstructor> {
  public:
    using zvhClassTemplate::zvhClassTemplate;
    zvhModelConstructorWrapper() = default;
    // A copy would be a second owner that finishes the same construction again.
    zvhModelConstructorWrapper(const zvhModelConstructorWrapper&) = delete;
    zvhModelConstructorWrapper& operator=(const zvhModelConstructorWrapper&) = delete;
    zvhModelConstructorWrapper(zvhModelConstructorWrapper&&) noexcept = default;
    zvhModelConstructorWrapper& operator=(zvhModelConstructorWrapper&&) noexcept = default;
    // Ends the construction and answers the model (empty when there was no geometry); the
    // wrapper is empty afterwards.
    zvhModelWrapper CreateModel(std::uint32_t options);
};

}  // namespace zoruvis
