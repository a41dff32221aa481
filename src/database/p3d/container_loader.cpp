#include "database/p3d/container_loader.h"

#include <algorithm>
#include <cstring>

#include "database/p3d/container_reader.h"
#include "database/p3d/object_writer.h"
#include "database/p3d/texture_exchange.h"
#include "engine/geometry/mirror_planes.h"
#include "engine/geometry/model.h"
#include "engine/render/render_api.h"
#include "engine/zv_api.h"
#include "platform/base/file.h"
#include "platform/base/format.h"

namespace database::p3d {

namespace {

// An object index above this is damage, not a scene: it would ask for a list of billions.
constexpr std::uint32_t kMaxObjectIndex = 1u << 20;
constexpr std::size_t kMirrorItemSize = 4 + sizeof(PlaneSettings);
// The part of a read's progress that inflating the blocks takes; making the models the rest.
constexpr float kParseShare = 0.5f;

// A read's progress as the engine tells that of a model being built.
bool TellBuildProgress(float done, void* cookie) {
    return (*static_cast<const ReadProgress*>(cookie))(done);
}

struct ModelEntry {
    Model_* model = nullptr;
    std::vector<Placement> placements;
    std::vector<ModelDataEntry> pending;
};

}  // namespace

class ContainerBuilder {
  public:
    explicit ContainerBuilder(LoadedContainer& out) : out_(out) {}
    ~ContainerBuilder() {
        for (ModelEntry& entry : entries_) {
            ZVReleaseModel(&entry.model);
        }
    }
    ContainerBuilder(const ContainerBuilder&) = delete;
    ContainerBuilder& operator=(const ContainerBuilder&) = delete;

    // False when the progress (the fraction of the records' bytes taken) answered false.
    bool Take(const ParsedContainer& parsed, const ReadProgress& progress) {
        out_.header_ = parsed.header;
        if (parsed.skippedBlocks > 0) {
            Refuse(base::Format("%u block(s) of records are damaged", parsed.skippedBlocks));
        }
        // A model data entry may name a model record that comes later, but none past the last.
        for (const Record& record : parsed.records) {
            modelRecords_ += IsModelRecord(record.type) ? 1 : 0;
        }
        std::size_t total = 0;
        for (const Record& record : parsed.records) {
            total += record.data.size();
        }
        const auto at = [total](double taken) {
            return static_cast<float>(taken / static_cast<double>(total));
        };
        std::size_t taken = 0;
        for (const Record& record : parsed.records) {
            // A model is built under the share of its record's bytes.
            ReadProgress within;
            if (progress) {
                within = [&, size = static_cast<double>(record.data.size())](float fraction) {
                    return progress(at(static_cast<double>(taken) + fraction * size));
                };
            }
            if (!TakeRecord(record, within)) {
                return false;
            }
            taken += record.data.size();
            if (progress && !progress(at(static_cast<double>(taken)))) {
                return false;
            }
        }
        return true;
    }

    void Build(const std::string& name) {
        ApplyPendingEntries();
        PlaceObjects();
        ApplyExtras();
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].model != nullptr) {
                ZVSetLoadedPartName(entries_[i].model, LoadedModelName(name, i).c_str());
            }
            out_.models_.push_back(entries_[i].model);
            entries_[i].model = nullptr;
        }
    }

  private:
    static bool IsModelRecord(std::uint32_t type) {
        return type == static_cast<std::uint32_t>(RecordType::ModelOld) ||
               type == static_cast<std::uint32_t>(RecordType::ModelV2) ||
               type == static_cast<std::uint32_t>(RecordType::Model);
    }

    ModelEntry& EntryAt(std::size_t index) {
        if (entries_.size() <= index) {
            entries_.resize(index + 1);
        }
        return entries_[index];
    }

    // False when the progress called the read off while the model was built.
    bool TakeModel(std::optional<ModelRecord> record, const ReadProgress& progress) {
        ++modelRecordsSeen_;
        if (!record) {
            Refuse(base::Format("model record %u is damaged",
                                static_cast<std::uint32_t>(modelRecordsSeen_)));
            return true;
        }
        ModelEntry& entry = EntryAt(nextModel_++);
        entry.placements = std::move(record->placements);
        if (record->mesh.empty()) {
            return true;
        }
        // The build gives kAbort only when its progress called it off.
        const base::HResult built = ZVCreateModelFromDataWithProgress(
            record->mesh.data(), static_cast<std::uint32_t>(record->mesh.size()), 0, nullptr,
            progress ? TellBuildProgress : nullptr,
            const_cast<void*>(static_cast<const void*>(&progress)), &entry.model);
        if (built == base::kAbort) {
            ZVReleaseModel(&entry.model);
            return false;
        }
        if (built != base::kOk || entry.model == nullptr) {
            ZVReleaseModel(&entry.model);
            Refuse(base::Format("the geometry of model record %u is damaged",
                                static_cast<std::uint32_t>(modelRecordsSeen_)));
        }
        return true;
    }

    void Refuse(std::string what) { out_.problems_.push_back(std::move(what)); }

    // False when the progress called the read off.
    bool TakeRecord(const Record& record, const ReadProgress& progress) {
        const std::span<const std::uint8_t> data = record.data;
        switch (static_cast<RecordType>(record.type)) {
            case RecordType::ModelOld:
                return TakeModel(DecodeModelOld(data), progress);
            case RecordType::ModelV2:
                return TakeModel(DecodeModelV2(data), progress);
            case RecordType::Model:
                return TakeModel(DecodeModel(data), progress);
            default:
                TakeOtherRecord(record);
                return true;
        }
    }

    void TakeOtherRecord(const Record& record) {
        const std::span<const std::uint8_t> data = record.data;
        switch (static_cast<RecordType>(record.type)) {
            case RecordType::MaterialSet:
                materialBlobs_.push_back(record.data);
                return;
            case RecordType::TextureOld:
            case RecordType::Texture:
                TakeTexture(data, record.type == 6);
                return;
            case RecordType::ModelData:
                for (ModelDataEntry& entry : DecodeModelData(data)) {
                    if (entry.modelIndex < modelRecords_) {
                        EntryAt(entry.modelIndex).pending.push_back(std::move(entry));
                    }
                }
                return;
            case RecordType::Animation:
                TakeAnimation(data);
                return;
            case RecordType::LightList:
                TakeLightList(data);
                return;
            case RecordType::LightGroups:
                TakeLightGroups(data);
                return;
            case RecordType::LightBufferOptions:
                if (auto options = DecodeLightBufferOptions(data)) {
                    out_.lightBufferOptions_ = *options;
                }
                return;
            case RecordType::ValueList:
                if (!out_.valueList_) {
                    if (auto values = DecodeValueList(data)) {
                        out_.valueList_ = std::move(*values);
                    }
                }
                return;
            case RecordType::ObjectExtras:
                extras_.insert(extras_.end(), record.data.begin(), record.data.end());
                return;
            case RecordType::ItemTable36:
                TakeItems(DecodeItemTable36(data), out_.items36_);
                return;
            case RecordType::ItemTable76:
                TakeItems(DecodeItemTable76(data), out_.items76_);
                return;
            default:
                return;
        }
    }

    void TakeTexture(std::span<const std::uint8_t> data, bool withFlags) {
        ++textureRecordsSeen_;
        const auto texture = DecodeTextureRecord(data, withFlags);
        if (!texture) {
            Refuse(base::Format("texture record %u is damaged",
                                static_cast<std::uint32_t>(textureRecordsSeen_)));
            return;
        }
        Texture_* made = CreateTextureFromRecord(*texture);
        if (made == nullptr) {
            Refuse(base::Format("the texture %s cannot be read", texture->name));
            return;
        }
        out_.textures_.push_back(made);
    }

    // A later table adds its items and names its own material set and value.
    static void TakeItems(std::optional<ItemTable> table, std::optional<ItemTable>& kept) {
        if (!table) {
            return;
        }
        if (!kept) {
            kept = std::move(*table);
            return;
        }
        kept->callerValue = table->callerValue;
        kept->materialSet = table->materialSet;
        for (auto& item : table->items) {
            kept->items.push_back(std::move(item));
        }
    }

    // Every record is one list, numbered from 1; a light that cannot be made is left out.
    void TakeLightList(std::span<const std::uint8_t> data) {
        std::vector<std::pair<Light_*, std::uint32_t>> list;
        for (const LightListEntry& entry : DecodeLightList(data)) {
            Light_* light = nullptr;
            if (ZVCreateLightFromBlob(entry.blob.data(),
                                      static_cast<std::uint32_t>(entry.blob.size()), &light,
                                      nullptr) == base::kOk &&
                light != nullptr) {
                list.emplace_back(light, entry.slot);
            }
        }
        out_.lightLists_.push_back(std::move(list));
    }

    // The animation of a model record that came before it.
    void TakeAnimation(std::span<const std::uint8_t> data) {
        auto record = DecodeAnimation(data);
        if (!record || record->modelIndex >= nextModel_ ||
            entries_[record->modelIndex].model == nullptr) {
            return;
        }
        AnimationStruct_TYP* animation = nullptr;
        if (ZVLoadAnimationFromBlob(record->blob.data(),
                                    static_cast<std::uint32_t>(record->blob.size()), &animation,
                                    nullptr) == base::kOk) {
            ZVSetModelAnimation(entries_[record->modelIndex].model, animation);
        }
        ZVReleaseAnimation(&animation);
    }

    // A group count, then per group a light count and that many light blobs, each as long as
    // its own size word says. A group cut short ends the record.
    void TakeLightGroups(std::span<const std::uint8_t> data) {
        base::ByteReader in(data);
        const std::uint32_t groups = in.U32();
        if (!in.ok() || groups == 0 || groups > in.remaining() / 4) {
            return;
        }
        for (std::uint32_t g = 0; g < groups; ++g) {
            const std::uint32_t count = in.U32();
            if (!in.ok() || count > in.remaining()) {
                return;
            }
            std::vector<Light_*> group;
            for (std::uint32_t i = 0; i < count; ++i) {
                const auto rest = data.subspan(in.position());
                Light_* light = nullptr;
                std::uint32_t size = 0;
                if (ZVCreateLightFromBlob(rest.data(), static_cast<std::uint32_t>(rest.size()),
                                          &light, &size) != base::kOk ||
                    size == 0 || size > rest.size()) {
                    ZVReleaseLight(&light);
                    for (Light_*& made : group) {
                        ZVReleaseLight(&made);
                    }
                    return;
                }
                in.Skip(size);
                group.push_back(light);
            }
            out_.lightGroups_.push_back(std::move(group));
        }
    }

    void ApplyPendingEntries() {
        for (ModelEntry& entry : entries_) {
            if (entry.model == nullptr) {
                continue;
            }
            for (const ModelDataEntry& pending : entry.pending) {
                if (pending.type == entry_types::kMirrors) {
                    ApplyMirrors(entry.model, pending.data);
                } else if (pending.type == entry_types::kBackground && &entry == &entries_[0]) {
                    TakeBackground(pending.data);
                } else {
                    // A packed animation (type 20) becomes the model's animation; every other
                    // entry is the model's data.
                    const TypedDataChunk chunk{pending.type, pending.data.data(),
                                               static_cast<std::uint32_t>(pending.data.size())};
                    ZVApplyModelAnimation(entry.model, &chunk);
                }
            }
            entry.pending.clear();
        }
    }

    void TakeBackground(std::span<const std::uint8_t> data) {
        BackgroundSettings background;
        if (!out_.background_ && LoadBackgroundBlob(data, background, nullptr)) {
            out_.background_.emplace(std::move(background));
        }
    }

    static void ApplyMirrors(Model_* model, std::span<const std::uint8_t> data) {
        std::uint32_t parts = 0;
        ZVGetModelPartCount(model, &parts);
        for (std::uint32_t p = 0; p < parts && (p + 1) * kMirrorItemSize <= data.size(); ++p) {
            const std::uint8_t* item = data.data() + p * kMirrorItemSize;
            std::uint32_t kind = 0;
            PlaneSettings settings{};
            std::memcpy(&kind, item, 4);
            std::memcpy(&settings, item + 4, sizeof settings);
            ZVSetModelPartMirror(model, p, kind, &settings);
        }
    }

    // The materials of set `number` (1-based), made from its blob on first use.
    const std::vector<Material_*>* MaterialSet(std::uint32_t number) {
        if (number == 0 || number > materialBlobs_.size()) {
            return nullptr;
        }
        auto& sets = out_.materialSets_;
        if (sets.size() < materialBlobs_.size()) {
            sets.resize(materialBlobs_.size());
            made_.resize(materialBlobs_.size(), false);
        }
        if (!made_[number - 1]) {
            made_[number - 1] = true;
            const auto& blob = materialBlobs_[number - 1];
            Material_** materials = nullptr;
            std::uint32_t count = 0;
            if (ZVCreateMaterialsFromBlob(blob.data(), static_cast<std::uint32_t>(blob.size()),
                                          &materials, &count, nullptr) == base::kOk &&
                materials != nullptr) {
                sets[number - 1].assign(materials, materials + count);
                // The set keeps the references; only the array goes back.
                ZVFreeArray(reinterpret_cast<std::uint8_t**>(&materials));
            } else {
                Refuse(
                    base::Format("material set %u is damaged; its objects keep their own "
                                 "materials",
                                 number));
            }
        }
        return &sets[number - 1];
    }

    void PlaceObjects() {
        std::uint32_t size = 1;
        for (const ModelEntry& entry : entries_) {
            for (const Placement& placement : entry.placements) {
                if (placement.objectIndex < kMaxObjectIndex) {
                    size = std::max(size, placement.objectIndex + 1);
                }
            }
        }
        auto& objects = out_.objects_;
        objects.assign(size, nullptr);
        for (const ModelEntry& entry : entries_) {
            for (const Placement& placement : entry.placements) {
                if (entry.model == nullptr || placement.objectIndex >= kMaxObjectIndex) {
                    continue;
                }
                math::Mat4 matrix;
                std::memcpy(matrix.m, placement.matrix.data(), sizeof matrix.m);
                Object_* object = nullptr;
                if (ZVCreateObject(entry.model, &object, &matrix) != base::kOk ||
                    object == nullptr) {
                    continue;
                }
                if (const auto* materials = MaterialSet(placement.materialSet)) {
                    for (std::uint32_t i = 0; i < materials->size(); ++i) {
                        if ((*materials)[i] != nullptr) {
                            ZVReplaceObjectMaterial(object, i, (*materials)[i]);
                        }
                    }
                }
                if (placement.lightList != 0 && placement.lightList <= out_.lightLists_.size()) {
                    for (const auto& [light, lightSlot] :
                         out_.lightLists_[placement.lightList - 1]) {
                        ZVSetObjectLight(object, lightSlot, light);
                    }
                }
                Object_*& slot = objects[placement.objectIndex];
                ZVReleaseObject(&slot);
                slot = object;
            }
        }
    }

    void ApplyExtras() {
        for (const ObjectExtras& group : DecodeObjectExtras(extras_)) {
            if (group.objectIndex >= out_.objects_.size()) {
                continue;
            }
            Object_* object = out_.objects_[group.objectIndex];
            if (object == nullptr) {
                continue;
            }
            for (const ObjectExtraItem& item : group.items) {
                if ((item.flags & kExtraShadow) != 0) {
                    ZVAddObjectShadow(object, item.partId, item.value, item.values.data(),
                                      (item.flags & kExtraShadowFlagSet) != 0 ? 1 : 0);
                }
                if ((item.flags & kExtraReflection) != 0) {
                    const math::Plane plane{item.values[0], item.values[1], item.values[2],
                                            item.values[3]};
                    ZVAddObjectReflection(object, item.partId, item.value, &plane);
                }
            }
        }
    }

    LoadedContainer& out_;
    std::vector<ModelEntry> entries_;
    std::size_t nextModel_ = 0;
    std::size_t modelRecords_ = 0;
    std::size_t modelRecordsSeen_ = 0;
    std::size_t textureRecordsSeen_ = 0;
    std::vector<std::vector<std::uint8_t>> materialBlobs_;
    std::vector<bool> made_;
    std::vector<std::uint8_t> extras_;
};

void ReleaseHeld(std::vector<Object_*>& objects) {
    for (Object_*& object : objects) {
        ZVReleaseObject(&object);
    }
    objects.clear();
}

void ReleaseHeld(std::vector<Model_*>& models) {
    for (Model_*& model : models) {
        ZVReleaseModel(&model);
    }
    models.clear();
}

void ReleaseHeld(std::vector<Texture_*>& textures) {
    for (Texture_*& texture : textures) {
        ZVReleaseTexture(&texture);
    }
    textures.clear();
}

void ReleaseHeld(std::vector<std::vector<Material_*>>& materialSets) {
    for (auto& set : materialSets) {
        for (Material_*& material : set) {
            ZVReleaseMaterial(&material);
        }
    }
    materialSets.clear();
}

void ReleaseHeld(std::vector<std::vector<Light_*>>& lightGroups) {
    for (auto& group : lightGroups) {
        for (Light_*& light : group) {
            ZVReleaseLight(&light);
        }
    }
    lightGroups.clear();
}

void ReleaseHeld(std::vector<std::vector<std::pair<Light_*, std::uint32_t>>>& lightLists) {
    for (auto& list : lightLists) {
        for (auto& entry : list) {
            ZVReleaseLight(&entry.first);
        }
    }
    lightLists.clear();
}

void ReleaseHeld(std::optional<BackgroundSettings>& background) {
    if (background) {
        ReleaseBackgroundTextures(*background);
        background.reset();
    }
}

Model_* LoadedContainer::Model(std::size_t index) const {
    return index < models_.size() ? models_[index] : nullptr;
}

std::string LoadedModelName(const std::string& containerName, std::size_t modelIndex) {
    return base::Format("*1;%s:%u;", containerName, static_cast<std::uint32_t>(modelIndex));
}

std::optional<LoadedContainer> LoadContainer(const std::string& name,
                                             std::span<const std::uint8_t> bytes,
                                             std::span<const base::Guid> acceptedTypes,
                                             std::string* error, const ReadProgress& progress) {
    bool stopped = false;
    const auto share = [&](float from, float width) -> ReadProgress {
        if (!progress) {
            return {};
        }
        return [&progress, &stopped, from, width](float fraction) {
            stopped = stopped || !progress(from + width * fraction);
            return !stopped;
        };
    };
    const auto cancelled = [&] {
        if (error != nullptr) {
            *error = "reading was cancelled";
        }
        return std::nullopt;
    };
    auto parsed = ParseContainer(bytes, acceptedTypes, share(0.0f, kParseShare));
    if (stopped) {
        return cancelled();
    }
    if (!parsed) {
        if (error != nullptr) {
            *error = "the file is not an object container of an accepted type";
        }
        return std::nullopt;
    }
    LoadedContainer loaded;
    ContainerBuilder builder(loaded);
    if (!builder.Take(*parsed, share(kParseShare, 1.0f - kParseShare))) {
        return cancelled();
    }
    builder.Build(name);
    return loaded;
}

std::optional<LoadedContainer> LoadContainerFile(const std::string& path,
                                                 std::span<const base::Guid> acceptedTypes,
                                                 std::string* error, const ReadProgress& progress) {
    auto bytes = base::ReadFileBytes(path);
    if (!bytes) {
        if (error != nullptr) {
            *error = "the file cannot be read";
        }
        return std::nullopt;
    }
    return LoadContainer(path, *bytes, acceptedTypes, error, progress);
}

}  // namespace database::p3d
