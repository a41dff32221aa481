#include "engine/loaders/container_model.h"

#include "engine/core/engine_memory.h"
#include "engine/geometry/geometry_block.h"
#include "engine/geometry/model.h"
#include "engine/loaders/animation_blob.h"
#include "engine/loaders/object_container.h"
#include "engine/zv_api.h"

namespace {

constexpr const char* kSizesPastTheEnd = "the container's blob sizes run past its end";

base::HResult Refuse(std::string* reason, const char* why) {
    if (reason != nullptr) {
        *reason = why;
    }
    return base::kFail;
}

// The geometry, then the animation; false when the animation blob is damaged.
base::HResult BuildGeometryAndAnimation(const ContainerBlobs& blobs, std::uint8_t modelFlags,
                                        Model_& model, std::string* reason) {
    if (blobs.object.empty()) {
        return Refuse(reason, "the container holds no object geometry");
    }
    const base::HResult built =
        model.BuildFromGeometryBlock(blobs.object, (modelFlags & 1) != 0, reason);
    if (base::Failed(built)) {
        return built;
    }
    model.modelFlag = modelFlags;
    if (!blobs.animation.empty()) {
        AnimationStruct_TYP* animation = LoadAnimationFromBlob(blobs.animation);
        if (animation == nullptr) {
            return Refuse(reason, "the container's animation is damaged");
        }
        model.SetAnimation(animation, false);
        ReleaseAnimationRef(animation);
    }
    return base::kOk;
}

void SetMaterials(Model_& model, std::vector<Material_*>& materials) {
    if (!materials.empty()) {
        ZVSetModelMaterials(&model, materials.data(), static_cast<std::uint32_t>(materials.size()));
    }
    for (Material_*& material : materials) {
        ZVReleaseMaterial(&material);
    }
}

}  // namespace

base::HResult BuildModelFromZo3d(std::span<const std::uint8_t> bytes, std::uint8_t modelFlags,
                                 Model_& model, std::string* reason) {
    const auto blobs = SplitZo3dContainer(bytes);
    if (!blobs) {
        return Refuse(reason, kSizesPastTheEnd);
    }
    if (const base::HResult built = BuildGeometryAndAnimation(*blobs, modelFlags, model, reason);
        base::Failed(built)) {
        return built;
    }
    if (blobs->materials.empty()) {
        return base::kOk;
    }
    Material_** list = nullptr;
    std::uint32_t count = 0;
    std::uint32_t consumed = 0;
    if (base::Failed(ZVCreateMaterialsFromBlob(blobs->materials.data(),
                                               static_cast<std::uint32_t>(blobs->materials.size()),
                                               &list, &count, &consumed))) {
        return Refuse(reason, "the container's material list is damaged");
    }
    std::vector<Material_*> materials(list, list + count);
    for (Material_* material : materials) {
        ZVMaterialAddRef(material);
    }
    if (count > 0) {
        ZVReleasePartArray(reinterpret_cast<LoadedPart_***>(&list), count);
    } else {
        engine_memory::FreeAndNull(&list);
    }
    SetMaterials(model, materials);
    return base::kOk;
}

base::HResult BuildModelFromZ3dd(std::span<const std::uint8_t> bytes, std::uint8_t modelFlags,
                                 Model_& model, std::string* reason) {
    const auto blobs = SplitZ3ddContainer(bytes);
    if (!blobs) {
        return Refuse(reason, kSizesPastTheEnd);
    }
    if (const base::HResult built = BuildGeometryAndAnimation(*blobs, modelFlags, model, reason);
        base::Failed(built)) {
        return built;
    }
    // A material file that cannot be loaded leaves its part as the block made it.
    std::vector<Material_*> materials(blobs->names.size(), nullptr);
    for (std::size_t i = 0; i < materials.size(); ++i) {
        ZVCreateMaterialFromFile(blobs->names[i].c_str(), &materials[i]);
    }
    SetMaterials(model, materials);
    return base::kOk;
}

base::HResult ModelToObjectBlob(const Model_& model, const char* names,
                                const ObjectBlobSettings& settings, bool variant,
                                std::vector<std::uint8_t>* blob) {
    geometry_block::EncodeOptions options;
    options.widths = {settings.positionBits, settings.blendWeightBits, settings.textureBits};
    options.detectUntexturedParts = settings.detectUntextured;
    options.creaseAngle = settings.creaseAngle;
    std::vector<std::uint8_t> geometry;
    if (const base::HResult encoded =
            geometry_block::EncodeModelGeometry(model, options, &geometry);
        base::Failed(encoded)) {
        return encoded;
    }
    std::vector<std::uint8_t> animation;
    if (model.animation() != nullptr) {
        animation = SaveAnimationToBlob(*model.animation());
    }
    *blob = WriteZ3ddContainer(geometry, names, animation, variant);
    return base::kOk;
}
