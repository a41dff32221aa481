#include "database/p3d/object_writer.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "database/p3d/container_writer.h"
#include "database/p3d/material_sets.h"
#include "engine/geometry/mirror_planes.h"
#include "engine/geometry/model.h"
#include "engine/render/render_api.h"
#include "engine/zv_api.h"
#include "platform/base/file.h"

namespace database::p3d {

namespace {

// Progress marks of the stages of a write.
constexpr float kGatherShare = 0.1f;
constexpr float kGeometryStart = 0.1f;
constexpr float kGeometryShare = 0.2f;
constexpr float kMaterialStart = 0.3f;
constexpr float kMaterialShare = 0.1f;
constexpr float kAnimationStart = 0.4f;
constexpr float kAnimationShare = 0.1f;
constexpr float kTextureStart = 0.5f;
constexpr float kTextureShare = 0.5f;

struct GatheredModel {
    Model_* model = nullptr;  // a reference held by the writer
    std::vector<Placement> placements;
};

// Everything one write collects before any block is written.
class WriteContext {
  public:
    WriteContext(const WriteParams& params, const WriteProgress& progress)
        : progress_(progress), sets_(params.textureHiding) {}
    ~WriteContext() {
        for (GatheredModel& entry : models_) {
            ZVReleaseModel(&entry.model);
        }
    }
    WriteContext(const WriteContext&) = delete;
    WriteContext& operator=(const WriteContext&) = delete;

    bool Report(float value) const { return !progress_ || progress_(value); }

    bool Gather(std::span<Object_* const> objects) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (objects[i] != nullptr) {
                GatherObject(objects[i], static_cast<std::uint32_t>(i));
            }
            if (!Report(kGatherShare * static_cast<float>(i) /
                        static_cast<float>(objects.size()))) {
                return false;
            }
        }
        return true;
    }

    const std::vector<GatheredModel>& models() const { return models_; }
    MaterialSets& sets() { return sets_; }
    const std::vector<ObjectExtras>& extras() const { return extras_; }
    const std::vector<std::vector<std::uint8_t>>& lightLists() const { return lightLists_; }

  private:
    void GatherObject(Object_* object, std::uint32_t index) {
        Model_* model = nullptr;
        if (ZVGetObjectModel(object, &model) != base::kOk || model == nullptr) {
            return;
        }
        Placement placement;
        placement.objectIndex = index;
        math::Mat4 matrix;
        ZVGetObjectTransform(object, &matrix);
        std::memcpy(placement.matrix.data(), matrix.m, sizeof matrix.m);

        Material_** materials = nullptr;
        std::uint32_t count = 0;
        if (ZVGetObjectMaterials(object, &materials, &count) == base::kOk && materials != nullptr) {
            placement.materialSet = sets_.Add({materials, count});
            if (count == 0) {
                // An object without parts still gets an array, which holds no reference.
                ZVFreePointerArray(
                    const_cast<const void***>(reinterpret_cast<void***>(&materials)));
            } else {
                ZVReleasePartArray(reinterpret_cast<LoadedPart_***>(&materials), count);
            }
        }
        placement.lightList = GatherLights(object, model);
        GatherExtras(object, model, index);

        auto known = std::find_if(models_.begin(), models_.end(),
                                  [&](const GatheredModel& m) { return m.model == model; });
        if (known == models_.end()) {
            models_.push_back({model, {}});
            known = models_.end() - 1;
        } else {
            ZVReleaseModel(&model);
        }
        known->placements.push_back(placement);
    }

    // The 1-based number of the object's light list, shared with an equal list; 0 without
    // lights.
    std::uint32_t GatherLights(Object_* object, Model_* model) {
        base::ByteWriter list;
        for (std::uint32_t slot = 0; slot < model->lightSources().size(); ++slot) {
            Light_* light = nullptr;
            if (ZVGetObjectLight(object, slot, &light) != base::kOk || light == nullptr) {
                continue;
            }
            std::uint8_t* blob = nullptr;
            std::uint32_t size = 0;
            if (ZVSaveLightToBlob(light, &blob, &size) == base::kOk && blob != nullptr) {
                EncodeLightListEntry(list, slot, {blob, size});
            }
            ZVFreeBlob(&blob);
            ZVReleaseLight(&light);
        }
        if (list.size() == 0) {
            return 0;
        }
        auto same = std::find(lightLists_.begin(), lightLists_.end(), list.bytes());
        if (same == lightLists_.end()) {
            lightLists_.push_back(list.Take());
            same = lightLists_.end() - 1;
        }
        return static_cast<std::uint32_t>(same - lightLists_.begin()) + 1;
    }

    void GatherExtras(Object_* object, Model_* model, std::uint32_t index) {
        std::uint8_t hasShadows = 0;
        std::uint8_t hasReflections = 0;
        if (ZVHasObjectShadowsOrReflections(object, &hasShadows, &hasReflections) != base::kOk ||
            (hasShadows == 0 && hasReflections == 0)) {
            return;
        }
        ObjectExtras group;
        group.objectIndex = index;
        const auto planeOf = [&](std::uint32_t part, std::uint32_t face) {
            math::Plane plane;
            ZVGetModelPartPlane(model, part, face, &plane);
            return std::array<float, 4>{plane.a, plane.b, plane.c, plane.d};
        };
        std::uint32_t count = 0;
        std::uint32_t* parts = nullptr;
        std::uint32_t* values = nullptr;
        std::uint8_t* flags = nullptr;
        if (ZVGetObjectShadows(object, &count, &parts, &values, &flags) == base::kOk) {
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint8_t itemFlags = flags != nullptr && flags[i] != 0
                                                   ? kExtraShadow | kExtraShadowFlagSet
                                                   : kExtraShadow;
                group.items.push_back(
                    {parts[i], values[i], planeOf(parts[i], values[i]), itemFlags});
            }
            ZVFreeShadowLists(&parts, &values, &flags);
        }
        if (ZVGetObjectReflections(object, &count, &parts, &values) == base::kOk) {
            for (std::uint32_t i = 0; i < count; ++i) {
                auto same = std::find_if(
                    group.items.begin(), group.items.end(), [&](const ObjectExtraItem& item) {
                        return item.partId == parts[i] && item.value == values[i];
                    });
                if (same != group.items.end()) {
                    same->flags |= kExtraReflection;
                } else {
                    group.items.push_back(
                        {parts[i], values[i], planeOf(parts[i], values[i]), kExtraReflection});
                }
            }
            ZVFreeShadowLists(&parts, &values, nullptr);
        }
        if (!group.items.empty()) {
            extras_.push_back(std::move(group));
        }
    }

    const WriteProgress& progress_;
    MaterialSets sets_;
    std::vector<GatheredModel> models_;
    std::vector<ObjectExtras> extras_;
    std::vector<std::vector<std::uint8_t>> lightLists_;
};

// The mirror settings of every part, when at least one part has any.
std::optional<std::vector<std::uint8_t>> MirrorEntry(Model_* model) {
    std::uint32_t parts = 0;
    ZVGetModelPartCount(model, &parts);
    base::ByteWriter out;
    bool any = false;
    for (std::uint32_t p = 0; p < parts; ++p) {
        std::uint32_t kind = 0;
        PlaneSettings settings{};
        ZVGetModelPartMirror(model, p, &kind, &settings);
        any = any || kind != 0 || settings.mirror != 0;
        out.U32(kind);
        out.Bytes(&settings, sizeof settings);
    }
    if (!any) {
        return std::nullopt;
    }
    return out.Take();
}

// An entry whose check value binds it to this container: the sub-record list up to its zero
// kind word, the CRC-32 of the time stamp and that list in place of the stored check value,
// then the rest. Nullopt for data without a complete list.
std::optional<std::vector<std::uint8_t>> BindEntry(std::span<const std::uint8_t> data,
                                                   const Header& header) {
    base::ByteReader in(data);
    while (true) {
        const std::uint32_t kind = in.U32();
        if (!in.ok()) {
            return std::nullopt;
        }
        if (kind == 0) {
            break;
        }
        const std::uint32_t size = in.U32();
        if (!in.Skip(size)) {
            return std::nullopt;
        }
    }
    const std::size_t listEnd = in.position();
    in.U32();
    if (!in.ok()) {
        return std::nullopt;
    }
    base::ByteWriter checked;
    checked.U32(header.timeLow);
    checked.U32(header.timeHigh);
    checked.Bytes(data.first(listEnd));
    base::ByteWriter out;
    out.Bytes(data.first(listEnd));
    out.U32(Crc32(checked.bytes()));
    out.Bytes(data.subspan(listEnd + 4));
    return out.Take();
}

// The types that the views of the write replace.
bool ReplacedByViews(std::uint32_t type) {
    return type == entry_types::kLateSecond || type == entry_types::kViewNames;
}

bool IsLate(std::uint32_t type) {
    return type == entry_types::kLateFirst || type == entry_types::kLateSecond;
}

bool NeverCopied(std::uint32_t type) {
    return type == entry_types::kAnimation || type == entry_types::kSkipped ||
           type == entry_types::kExtraBlock || type == entry_types::kBoundEntry;
}

void WriteModelData(base::ByteWriter& block, const std::vector<GatheredModel>& models,
                    const Header& header, bool latePass, bool withLightGroups, bool withViews) {
    std::vector<ModelDataEntry> bound;
    if (!latePass) {
        for (std::uint32_t m = 0; m < models.size(); ++m) {
            for (const Model_::DataEntry& entry : models[m].model->dataEntries()) {
                if (entry.type != entry_types::kBoundEntry) {
                    continue;
                }
                if (auto data = BindEntry(entry.data, header)) {
                    bound.push_back({entry.type, m, std::move(*data)});
                }
            }
        }
    }
    for (std::uint32_t m = 0; m < models.size(); ++m) {
        base::ByteWriter record;
        for (const ModelDataEntry& entry : bound) {
            EncodeModelDataEntry(record, entry);
        }
        Model_* model = models[m].model;
        for (const Model_::DataEntry& entry : model->dataEntries()) {
            if (NeverCopied(entry.type) || IsLate(entry.type) != latePass ||
                (withLightGroups && entry.type == entry_types::kLightRecord) ||
                (withViews && ReplacedByViews(entry.type))) {
                continue;
            }
            EncodeModelDataEntry(record, {entry.type, m, entry.data});
        }
        if (!latePass) {
            if (auto mirrors = MirrorEntry(model)) {
                EncodeModelDataEntry(record, {entry_types::kMirrors, m, std::move(*mirrors)});
            }
        }
        if (record.size() > 0) {
            block.U32(static_cast<std::uint32_t>(RecordType::ModelData));
            block.U32(static_cast<std::uint32_t>(record.size()));
            block.Bytes(record.bytes());
        }
    }
}

// The background's header and the names of its images, each image entered in the texture
// list under a name made for this write.
std::vector<std::uint8_t> BackgroundEntry(const BackgroundSettings& background,
                                          MaterialSets& sets) {
    const auto enter = [&](Texture_* texture) {
        if (texture == nullptr) {
            return std::string();
        }
        std::string name = base::Guid::Create().ToString();
        sets.AddTexture(texture, name);
        return name;
    };
    const std::string mainName = enter(background.mainTexture);
    const auto header = WriteBackgroundHeader(background, !mainName.empty());
    base::ByteWriter out;
    out.Bytes(header.data(), header.size());
    if (!mainName.empty()) {
        out.CString(mainName);
    }
    for (Texture_* image : background.images) {
        out.CString(enter(image));
    }
    return out.Take();
}

void AddModelZeroRecord(base::ByteWriter& block, std::span<const ModelDataEntry> entries) {
    base::ByteWriter record;
    for (const ModelDataEntry& entry : entries) {
        EncodeModelDataEntry(record, entry);
    }
    block.U32(static_cast<std::uint32_t>(RecordType::ModelData));
    block.U32(static_cast<std::uint32_t>(record.size()));
    block.Bytes(record.bytes());
}

float WordAsFloat(std::uint32_t word) {
    return std::bit_cast<float>(word);
}

// The two points and the opening of a view as eight floats: the points at words `leading` and
// `trailing` (three each), the tangent of the half angle over the points' distance (0 when the
// points meet), and 0.
void WriteViewFloats(base::ByteWriter& out, std::span<const std::uint32_t> record,
                     std::size_t leading, std::size_t trailing, float halfAngle, float distance) {
    for (std::size_t start : {leading, trailing}) {
        for (std::size_t i = 0; i < 3; ++i) {
            out.F32(WordAsFloat(record[start + i]));
        }
    }
    out.F32(distance != 0 ? std::tan(halfAngle / distance) : 0.0f);
    out.F32(0);
}

// The 0x6001 and 0x111 entries of the caller's 40-byte extra block.
std::vector<ModelDataEntry> ExtraEntries(const WriteParams& params) {
    base::ByteWriter block;
    block.Bytes(params.extraEntry.data(), params.extraEntry.size());
    block.U8(params.extraEntryOn ? 1 : 0);
    block.Zeros(3);
    std::array<std::uint32_t, 10> extra{};
    std::memcpy(extra.data(), params.extraEntry.data(), params.extraEntry.size());
    base::ByteWriter floats;
    WriteViewFloats(floats, extra, kExtraSecondPoint, kExtraFirstPoint,
                    WordAsFloat(extra[kExtraAngle]) / 2, 1.0f);
    return {{entry_types::kExtraBlock, 0, block.Take()},
            {entry_types::kLateSecond, 0, floats.Take()}};
}

float PointDistance(std::span<const std::uint32_t> record, std::size_t a, std::size_t b) {
    float squared = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const float d = WordAsFloat(record[b + i]) - WordAsFloat(record[a + i]);
        squared += d * d;
    }
    return std::sqrt(squared);
}

std::vector<ModelDataEntry> ViewEntries(const ViewItems& views) {
    base::ByteWriter records;
    for (const ViewItem& item : views.items) {
        const auto& w = item.words;
        if (views.fullRecords) {
            for (std::size_t i = 1; i <= kViewFullRecordWords; ++i) {
                records.U32(w[i]);
            }
            continue;
        }
        const float halfAngle =
            (WordAsFloat(w[kViewSecondAngle]) - WordAsFloat(w[kViewFirstAngle])) / 2;
        WriteViewFloats(records, w, kViewSecondPoint, kViewFirstPoint, halfAngle,
                        PointDistance(w, kViewFirstPoint, kViewSecondPoint));
    }
    // A framed name: its u16 length, the text, then 0x01 and a zero byte.
    base::ByteWriter names;
    for (const ViewItem& item : views.items) {
        if (views.plainNames) {
            names.CString(item.name);
        } else {
            names.U16(static_cast<std::uint16_t>(std::min<std::size_t>(item.name.size(), 0xFFFF)));
            names.Bytes(item.name.data(), std::min<std::size_t>(item.name.size(), 0xFFFF));
            names.U8(0x01);
            names.U8(0);
        }
    }
    names.U8(0);
    return {{views.fullRecords ? entry_types::kViewRecords : entry_types::kLateSecond, 0,
             records.Take()},
            {entry_types::kViewNames, 0, names.Take()}};
}

// The two upper-case letters of the user's language, "XX" when the locale names none.
std::string UserLanguageCode() {
    std::string locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            locale = value;
            break;
        }
    }
    // The portable locale names no language.
    if (locale == "POSIX" || locale.starts_with("POSIX.")) {
        return "XX";
    }
    std::string code;
    for (char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            break;
        }
        code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return code.size() >= 2 ? code.substr(0, 2) : "XX";
}

std::vector<std::uint8_t> CaptionsEntry(const Captions& captions, const std::string& language) {
    base::ByteWriter out;
    out.Bytes(language.data(), 2);
    out.F32(captions.value);
    for (std::size_t i = 0; i < captions.texts.size(); ++i) {
        if (i > 0) {
            out.U8(0x01);
        }
        out.Bytes(captions.texts[i].data(), captions.texts[i].size());
    }
    out.U8(0);
    return out.Take();
}

// Item tables: the table's materials as one material set, the items without their material.
std::vector<std::uint8_t> Item76Record(std::span<const Item76> items, std::uint32_t callerValue,
                                       std::uint32_t set) {
    base::ByteWriter out;
    out.U32(static_cast<std::uint32_t>(items.size()));
    out.U32(callerValue);
    out.U32(set);
    out.U32(kItem76Size);
    for (const Item76& item : items) {
        for (float v : item.head) {
            out.F32(v);
        }
        out.F32(item.value);
        for (std::uint32_t w : item.words) {
            out.U32(w);
        }
        out.F32(item.tail);
        std::uint32_t flags = 0;
        for (std::size_t i = 0; i < item.flags.size(); ++i) {
            flags |= item.flags[i] != 0 ? 1u << i : 0u;
        }
        out.U32(flags);
    }
    return out.Take();
}

std::vector<std::uint8_t> Item36Record(std::span<const Item36> items, std::uint32_t set) {
    base::ByteWriter out;
    out.U32(static_cast<std::uint32_t>(items.size()));
    out.U32(set);
    out.U32(kItem36Size);
    for (const Item36& item : items) {
        for (std::uint32_t w : item.words) {
            out.U32(w);
        }
    }
    return out.Take();
}

template <typename Item>
std::uint32_t ItemMaterialSet(MaterialSets& sets, const std::vector<Item>& items) {
    if (items.empty()) {
        return 0;
    }
    std::vector<Material_*> materials;
    for (const Item& item : items) {
        materials.push_back(item.material);
    }
    return sets.Add(materials, true);
}

// The lights of each light group, as the light blobs of each group after the group count.
std::vector<std::uint8_t> LightGroupsRecord(const WriteParams& params) {
    base::ByteWriter record;
    record.U32(static_cast<std::uint32_t>(params.lightGroups.size()));
    for (const auto& group : params.lightGroups) {
        std::vector<std::vector<std::uint8_t>> blobs;
        for (Light_* light : group) {
            std::uint8_t* blob = nullptr;
            std::uint32_t size = 0;
            if (ZVSaveLightToBlob(light, &blob, &size) == base::kOk && blob != nullptr) {
                blobs.emplace_back(blob, blob + size);
            }
            ZVFreeBlob(&blob);
        }
        record.U32(static_cast<std::uint32_t>(blobs.size()));
        for (const auto& blob : blobs) {
            record.Bytes(blob);
        }
    }
    return record.bytes();
}

}  // namespace

std::uint32_t WriteParams::EffectivePositionBits() const {
    return (valid & valid_bits::kPositionBits) != 0 ? positionBits : 0;
}
std::uint32_t WriteParams::EffectiveBlendWeightBits() const {
    return (valid & valid_bits::kBlendWeightBits) != 0 ? blendWeightBits : 0;
}
std::uint32_t WriteParams::EffectiveTextureBits() const {
    return (valid & valid_bits::kTextureBits) != 0 ? textureBits : 0;
}
float WriteParams::EffectiveCreaseAngle() const {
    return (valid & valid_bits::kCreaseAngle) != 0 && creaseAngleOn == 1 ? creaseAngle : 0.0f;
}
float WriteParams::EffectiveTextureQuality() const {
    return (valid & valid_bits::kTextureQuality) != 0 ? textureQuality : kDefaultTextureQuality;
}

WriteParamLimits MakeWriteParamLimits() {
    WriteParamLimits limits;
    for (WriteParams* p : {&limits.lowest, &limits.highest}) {
        const bool low = p == &limits.lowest;
        p->positionBits = p->blendWeightBits = p->textureBits = low ? 4 : 16;
        p->textureQuality = low ? 0.0001f : 1.0f;
    }
    return limits;
}

// What the caller asked to learn of the write's texture names: the replacer of the last
// material set, and the texture files that stay on network shares.
void HandOutTextureNames(const WriteParams& params, MaterialSets& sets) {
    if (params.networkTexturePaths != nullptr) {
        const bool relative =
            (params.valid & valid_bits::kNetworkPaths) != 0 && !params.nonLocalPathsAbsolute;
        for (const GatheredTexture& texture : sets.textures()) {
            std::string path = texture.filePath;
            if (relative) {
                MakeRelativeToShare(path);
            }
            ReportNetworkPath(*params.networkTexturePaths, path);
        }
    }
    if (params.replacerOut != nullptr) {
        *params.replacerOut = sets.TakeLastReplacer();
    }
}

namespace {

constexpr const char* kCancelled = "the write was cancelled";
constexpr const char* kNotCompressed = "a block could not be compressed";

// One container being written: its blocks in their order, one step for each group of them.
// A step returns null when its blocks are written, else why the write stops.
class ContainerWrite {
  public:
    ContainerWrite(const WriteParams& params, WriteContext& context, const base::Guid& type)
        : params_(params), context_(context), header_(MakeHeader(type)), writer_(header_) {}

    const char* EncodeGeometry();
    const char* WriteSceneEntries();
    const char* WriteModels();
    const char* WriteMaterialSets();
    const char* WriteTablesAndExtras();
    const char* WriteLights();
    const char* WriteAnimations();
    const char* WriteTextures();
    // The model data again, now with the entries that follow everything else, and the end.
    std::optional<std::vector<std::uint8_t>> Finish();

  private:
    static Header MakeHeader(const base::Guid& type) {
        Header header;
        const std::uint64_t now = CurrentFileTime();
        header.timeLow = static_cast<std::uint32_t>(now);
        header.timeHigh = static_cast<std::uint32_t>(now >> 32);
        header.type = type;
        header.container = base::Guid::Create();
        return header;
    }
    bool Wants(std::uint32_t validBit) const { return (params_.valid & validBit) != 0; }
    // The record as a block of its own.
    bool AddBlock(RecordType type, std::span<const std::uint8_t> record) {
        writer_.AddRecord(type, record);
        return writer_.CloseBlock();
    }
    bool AddModelZeroBlock(std::span<const ModelDataEntry> entries) {
        AddModelZeroRecord(writer_.openBlock(), entries);
        return writer_.CloseBlock();
    }
    // Reports item `index` of `count` in the part of the progress from `start`.
    bool Report(float start, float share, std::size_t index, std::size_t count) const {
        return context_.Report(start +
                               share * static_cast<float>(index) / static_cast<float>(count));
    }

    const WriteParams& params_;
    WriteContext& context_;
    const Header header_;
    ContainerWriter writer_;
    // Only models whose geometry is written get a number, which their data entries use.
    std::vector<GatheredModel> written_;
    std::vector<std::vector<std::uint8_t>> geometry_;
    bool withLightGroups_ = false;
    bool withViews_ = false;
    std::uint32_t items76Set_ = 0;
    std::uint32_t items36Set_ = 0;
};

const char* ContainerWrite::EncodeGeometry() {
    const auto& models = context_.models();
    for (std::size_t i = 0; i < models.size(); ++i) {
        std::uint8_t* block = nullptr;
        std::uint32_t size = 0;
        ZVSaveModelGeometry(models[i].model, params_.EffectivePositionBits(),
                            params_.EffectiveBlendWeightBits(), params_.EffectiveTextureBits(),
                            params_.ignoreUntexturedUvs ? 1 : 0, params_.EffectiveCreaseAngle(),
                            &block, &size);
        if (block != nullptr && size > 0) {
            written_.push_back(models[i]);
            geometry_.emplace_back(block, block + size);
        }
        ZVFreeBlob(&block);
        if (!Report(kGeometryStart, kGeometryShare, i, models.size())) {
            return kCancelled;
        }
    }
    return nullptr;
}

const char* ContainerWrite::WriteSceneEntries() {
    withLightGroups_ = Wants(valid_bits::kLightGroups) && !params_.lightGroups.empty();
    withViews_ = Wants(valid_bits::kViewItems) && params_.viewItems != nullptr;
    WriteModelData(writer_.openBlock(), written_, header_, false, withLightGroups_, withViews_);
    if (Wants(valid_bits::kExtraEntry) && params_.extraEntryOn) {
        AddModelZeroRecord(writer_.openBlock(), ExtraEntries(params_));
    }
    if (!writer_.CloseBlock()) {
        return kNotCompressed;
    }
    if (withViews_ && !AddModelZeroBlock(ViewEntries(*params_.viewItems))) {
        return kNotCompressed;
    }
    if (Wants(valid_bits::kBackground) && params_.background != nullptr) {
        base::ByteWriter record;
        EncodeModelDataEntry(record, {entry_types::kBackground, 0,
                                      BackgroundEntry(*params_.background, context_.sets())});
        if (!AddBlock(RecordType::ModelData, record.bytes())) {
            return kNotCompressed;
        }
    }
    if (Wants(valid_bits::kCaptions) && params_.captions != nullptr) {
        const ModelDataEntry entry = {entry_types::kCaptions, 0,
                                      CaptionsEntry(*params_.captions, UserLanguageCode())};
        if (!AddModelZeroBlock({&entry, 1})) {
            return kNotCompressed;
        }
    }
    return nullptr;
}

const char* ContainerWrite::WriteModels() {
    for (std::size_t i = 0; i < written_.size(); ++i) {
        base::ByteWriter record;
        EncodeModel(record, geometry_[i], written_[i].placements);
        writer_.AddRecord(RecordType::Model, record.bytes());
    }
    const bool threshold = Wants(valid_bits::kGeometrySizeThreshold) && !params_.favorSmallSize;
    // The geometry block stands in every container, also when no model was written.
    const bool closed =
        threshold ? writer_.CloseBlockWithThreshold(params_.geometrySizeThreshold / 100 + 1, true)
                  : writer_.CloseBlockEvenWhenEmpty();
    return closed ? nullptr : kNotCompressed;
}

const char* ContainerWrite::WriteMaterialSets() {
    // The item tables name their material sets; settled before the sets are written.
    items76Set_ = ItemMaterialSet(context_.sets(), params_.items76);
    items36Set_ = ItemMaterialSet(context_.sets(), params_.items36);
    const auto& blobs = context_.sets().blobs();
    for (std::size_t i = 0; i < blobs.size(); ++i) {
        writer_.AddRecord(RecordType::MaterialSet, blobs[i]);
        if (!Report(kMaterialStart, kMaterialShare, i, blobs.size())) {
            return kCancelled;
        }
    }
    return writer_.CloseBlock() ? nullptr : kNotCompressed;
}

const char* ContainerWrite::WriteTablesAndExtras() {
    if (!params_.items76.empty() &&
        !AddBlock(RecordType::ItemTable76,
                  Item76Record(params_.items76, params_.items76CallerValue, items76Set_))) {
        return kNotCompressed;
    }
    if (!params_.items36.empty() &&
        !AddBlock(RecordType::ItemTable36, Item36Record(params_.items36, items36Set_))) {
        return kNotCompressed;
    }
    if (!context_.extras().empty()) {
        base::ByteWriter record;
        for (const ObjectExtras& group : context_.extras()) {
            EncodeObjectExtras(record, group);
        }
        if (!AddBlock(RecordType::ObjectExtras, record.bytes())) {
            return kNotCompressed;
        }
    }
    return nullptr;
}

const char* ContainerWrite::WriteLights() {
    for (const auto& list : context_.lightLists()) {
        writer_.AddRecord(RecordType::LightList, list);
    }
    if (!writer_.CloseBlock()) {
        return kNotCompressed;
    }
    if (withLightGroups_ && !AddBlock(RecordType::LightGroups, LightGroupsRecord(params_))) {
        return kNotCompressed;
    }
    if (Wants(valid_bits::kLightBufferOptions) && params_.lightBufferOptions) {
        base::ByteWriter record;
        EncodeLightBufferOptions(record, *params_.lightBufferOptions);
        if (!AddBlock(RecordType::LightBufferOptions, record.bytes())) {
            return kNotCompressed;
        }
    }
    if (Wants(valid_bits::kValueList) && !params_.valueList.empty()) {
        base::ByteWriter record;
        for (std::uint32_t value : params_.valueList) {
            record.U32(value);
        }
        if (!AddBlock(RecordType::ValueList, record.bytes())) {
            return kNotCompressed;
        }
    }
    return nullptr;
}

const char* ContainerWrite::WriteAnimations() {
    for (std::size_t i = 0; i < written_.size(); ++i) {
        AnimationStruct_TYP* animation = nullptr;
        ZVGetModelAnimation(written_[i].model, &animation);
        std::uint8_t* blob = nullptr;
        std::uint32_t size = 0;
        if (animation != nullptr && ZVSaveAnimationToBlob(animation, &blob, &size) == base::kOk &&
            blob != nullptr) {
            base::ByteWriter record;
            record.U32(static_cast<std::uint32_t>(i));
            record.Bytes(blob, size);
            writer_.AddRecord(RecordType::Animation, record.bytes());
        }
        ZVFreeBuffer(&blob);
        ZVReleaseAnimation(&animation);
        if (!Report(kAnimationStart, kAnimationShare, i, written_.size())) {
            return kCancelled;
        }
    }
    return writer_.CloseBlock() ? nullptr : kNotCompressed;
}

const char* ContainerWrite::WriteTextures() {
    TextureWriteOptions options;
    options.quality = params_.EffectiveTextureQuality();
    options.limits = params_.limits;
    options.confirmOversize = params_.confirmOversize;
    options.readSource = params_.readTextureSource;
    const auto& textures = context_.sets().textures();
    for (std::size_t i = 0; i < textures.size(); ++i) {
        const GatheredTexture& texture = textures[i];
        auto record = TextureRecordFromEngine(texture.texture, texture.storedName,
                                              texture.itemTableTexture, options);
        if (!record) {
            return "a texture was refused by the size check";
        }
        writer_.AddRecord(RecordType::Texture, *record);
        if (!Report(kTextureStart, kTextureShare, i, textures.size())) {
            return kCancelled;
        }
    }
    return writer_.CloseBlock() ? nullptr : kNotCompressed;
}

std::optional<std::vector<std::uint8_t>> ContainerWrite::Finish() {
    WriteModelData(writer_.openBlock(), written_, header_, true, withLightGroups_, withViews_);
    return writer_.Finish();
}

}  // namespace

std::optional<std::vector<std::uint8_t>> WriteObjects(std::span<Object_* const> objects,
                                                      const WriteParams* paramsOrNull,
                                                      const base::Guid& type,
                                                      const WriteProgress& progress,
                                                      std::string* error) {
    const auto fail = [&](const char* reason) {
        if (error != nullptr) {
            *error = reason;
        }
        return std::nullopt;
    };
    const WriteParams defaults;
    const WriteParams& params = paramsOrNull != nullptr ? *paramsOrNull : defaults;
    WriteContext context(params, progress);
    if (!context.Gather(objects)) {
        return fail(kCancelled);
    }
    ContainerWrite write(params, context, type);
    using Step = const char* (ContainerWrite::*)();
    for (const Step step : {&ContainerWrite::EncodeGeometry, &ContainerWrite::WriteSceneEntries,
                            &ContainerWrite::WriteModels, &ContainerWrite::WriteMaterialSets,
                            &ContainerWrite::WriteTablesAndExtras, &ContainerWrite::WriteLights,
                            &ContainerWrite::WriteAnimations, &ContainerWrite::WriteTextures}) {
        if (const char* failure = (write.*step)()) {
            return fail(failure);
        }
    }
    auto bytes = write.Finish();
    if (!bytes) {
        return fail(kNotCompressed);
    }
    HandOutTextureNames(params, context.sets());
    // The write is complete; the last report cannot cancel it any more.
    (void)context.Report(1.0f);
    return bytes;
}

bool WriteObjectsToFile(const std::string& path, std::span<Object_* const> objects,
                        const WriteParams* params, const base::Guid& type,
                        const WriteProgress& progress, std::string* error) {
    if (path.empty() || objects.empty()) {
        if (error != nullptr) {
            *error = "no file or no objects to write";
        }
        return false;
    }
    auto bytes = WriteObjects(objects, params, type, progress, error);
    if (!bytes) {
        return false;
    }
    if (!base::WriteFileAtomically(path, *bytes, error)) {
        return false;
    }
    return true;
}

}  // namespace database::p3d
