#pragma once
// The model: shareable geometry made of parts (face ranges with their materials), held as mesh
// chunks on each device, with optional line vertices, light sources, bounds, typed data entries
// and extra records, and the vertex variants that the objects placing it select by their
// deformations. The geometry is built once on the engine's main device and cloned onto another
// device when that device first needs it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/geometry/apx_mesh.h"
#include "engine/geometry/deformation.h"
#include "engine/geometry/extra_record.h"
#include "engine/geometry/face_adjacency.h"
#include "engine/geometry/geometry_arrays.h"
#include "engine/geometry/part_record.h"
#include "engine/loaders/loaded_part.h"
#include "engine/resources/device_data.h"
#include "platform/mesh/child_process.h"

class Material_;
class Object_;
namespace gfx {
class Texture;
}
class ProgressiveMesh;
struct AnimationStruct_TYP;
struct DeviceStateRecord;

// What an object's draw entry hands the model draw (render/model_draw.h) before each draw.
// A material layer drawn over the model's parts after their own draw, limited by a mask
// texture placed by (scale u, scale v, offset u, offset v). A record holds a first layer and an
// optional second one drawn before it; each material is held with one reference.
struct ModelRenderLayer {
    Material_* material = nullptr;
    std::shared_ptr<gfx::Texture> mask;
    std::array<float, 4> maskPlacement{1, 1, 0, 0};
};
struct ModelRenderRecord {
    ModelRenderLayer first;
    ModelRenderLayer second;

    ModelRenderRecord() = default;
    ~ModelRenderRecord();
    ModelRenderRecord(ModelRenderRecord&& other) noexcept;
    ModelRenderRecord& operator=(ModelRenderRecord&& other) noexcept;
    ModelRenderRecord(const ModelRenderRecord&) = delete;
    ModelRenderRecord& operator=(const ModelRenderRecord&) = delete;
};

struct ModelDrawSettings {
    std::uint32_t passMode = 0;
    std::uint32_t passId = 0;
    DeviceStateRecord* states = nullptr;  // the device's answers for material set-ups
};

// A model's geometry on one device: one chunk per chunk index (an entry may be null).
class DeviceSpecificModelData_ : public DeviceSpecificDataContainer_ {
  public:
    DeviceSpecificModelData_(gfx::Device* device, Model_* model,
                             std::vector<std::unique_ptr<APXMesh_>> chunks);
    void Prepare(std::uint32_t, std::uint32_t) override {}

    Model_* model() const { return model_; }
    std::vector<std::unique_ptr<APXMesh_>>& chunks() { return chunks_; }
    APXMesh_* Chunk(std::size_t index) const {
        return index < chunks_.size() ? chunks_[index].get() : nullptr;
    }

  private:
    Model_* model_;
    std::vector<std::unique_ptr<APXMesh_>> chunks_;
};

// A light source as callers hand it in: a colour, then a position, then two spare floats.
struct LightSourceInput {
    math::Vec3 colour;  // red, green, blue
    math::Vec3 position;
    float spare[2] = {0, 0};
};
// As the model keeps it.
struct ModelLightSource {
    math::Vec3 position;
    math::Vec3 colour;  // red, green, blue
    float weight = 1.0f;
};

// A line segment as callers hand it in: both ends with their texture coordinates.
struct LineRecord {
    math::Vec3 a;
    math::Vec2 uvA;
    math::Vec3 b;
    math::Vec2 uvB;
};

// The growth of a model's objects over time (a scaling about the model's lowest level).
struct GrowthSettings {
    bool enabled = false;
    float startTime = 0;
    math::Vec3 startScale{1, 1, 1};
    float endTime = 0;  // also each new object's growth time
    math::Vec3 endScale{1, 1, 1};
};

// How far a long build is, from 0 to 1; an answer of false calls the build off.
using BuildProgress = std::function<bool(float done)>;

// Everything the core builder takes besides the geometry.
struct ModelBuildOptions {
    bool keepNormals = false;
    bool rotate = false;  // objects of the model are turned by a half-turn about Z
    bool fullOptimisation = true;
    std::uint32_t vertexLimit = 0;  // 0 selects 65280
    std::uint32_t faceLimit = 0;
    std::vector<LineRecord> lineRecords;    // used when there are no line vertices
    std::vector<ModelVertex> lineVertices;  // line pairs in part order
    std::uint32_t lineVertexCount = 0;
    std::vector<LightSourceInput> lights;
    // Told between the chunks as they are prepared and put on the device; its false stops the
    // build with kAbort and an empty model.
    BuildProgress progress;
};

class Model_ : public LoadedPart_, public DeviceSpecificDataHandler_ {
  public:
    struct DataEntry {
        std::uint32_t type = 0;
        std::vector<std::uint8_t> data;
    };
    struct Variant {
        std::vector<Object_*> users;
        std::vector<Deformation> key;
        std::vector<PartBounds> partBounds;
        PartBounds bounds;
    };

    // An empty model (no parts, no chunks); the builders fill it.
    Model_();
    explicit Model_(LoadedDataStruct_TYP* loadedData);
    ~Model_() override;

    void ReleaseDeviceObjects() override { ReleaseDeviceData(); }
    std::unique_ptr<DeviceSpecificDataContainer_> CreateDeviceData(gfx::Device* device) override;

    // The core builder. The geometry's part records are taken over with their references. Index
    // and face ranges are checked: an index naming no vertex, a part whose faces run past the
    // face count, or faces that belong to no part or to two give kFail and an empty model, as
    // does geometry that cannot be cut into chunks or meshes the device refuses; a progress
    // (in the options) that stops it gives kAbort and an empty model.
    base::HResult BuildFromArrays(GeometryArrays geometry, ModelBuildOptions options);
    // From X data in memory: one part per X material (with a new material of its colours and
    // texture), normals computed where the file has none. kFail, with `error` telling why, for
    // data the X reader refuses.
    base::HResult BuildFromXData(std::span<const std::uint8_t> bytes, std::string* error = nullptr,
                                 const mesh::ChildWaitHook& keepWaiting = {});
    // From a geometry block (geometry_block.h): the settings and light sources of its header,
    // one part per stored subset with its three values and no material. Normals are computed
    // over the shared vertices and, unless `keepNormals`, smoothed at the stored crease angle.
    // The decoder's kFail for a block it refuses, kFail for a chunk the device refuses.
    // `progress`, when given, is told how far the build is between its steps and chunks, on the
    // calling thread; its false stops the build with kAbort and leaves the model empty.
    base::HResult BuildFromGeometryBlock(std::span<const std::uint8_t> block, bool keepNormals,
                                         std::string* error = nullptr,
                                         const BuildProgress& progress = {});
    // Calls `callback` for every vertex of the main device's chunks with the vertex and its first
    // texture pair, which it fills (it may move the vertex too); the second pair becomes a copy
    // of the first and the normals are recomputed. Other devices' copies are dropped and the
    // bounds recomputed. Nothing without geometry.
    using TexCoordCallback = void (*)(void* cookie, ModelVertex* vertex, math::Vec2* tex0);
    void RegenerateTexCoords(void* cookie, TexCoordCallback callback);
    // Resets every field to its default and drops the geometry.
    void Init();
    // Recomputes the normals so that faces meeting at up to `angle` radians share them; the
    // rebuilt geometry goes into this model, or into a new one through `smoothed`. Settings, data
    // entries, extra records, lights and part records are kept. False without geometry.
    // `progress` is told how far it is between its steps; its false stops it (false, and this
    // model or the new one as the rebuild left it: the caller drops it).
    bool Smooth(float angle, Model_** smoothed, const BuildProgress& progress = {});
    // Part i's material becomes a clone with template i applied (a part without one takes the
    // template).
    base::HResult ApplyPartTemplates(Material_* const* templates, std::uint32_t count);

    // --- Geometry -------------------------------------------------------------------------
    std::vector<PartRecord>& parts() { return parts_; }
    const std::vector<PartRecord>& parts() const { return parts_; }
    std::uint32_t PartCount() const { return static_cast<std::uint32_t>(parts_.size()); }
    std::uint32_t chunkCount() const { return chunkCount_; }
    // The main device's data, or null before a successful build.
    DeviceSpecificModelData_* MainData() const;
    const std::vector<FaceAdjacency>& adjacency() const { return adjacency_; }
    std::uint32_t lineVertexCount() const { return lineVertexCount_; }
    std::uint32_t vertexSize() const { return vertexSize_; }
    std::uint32_t fvf() const { return fvf_; }
    // Copies line vertices into chunk 0's line buffer on the main device, making an empty
    // chunk 0 when the model has none. Nothing for a count of 0.
    void SetLineVertices(std::span<const ModelVertex> vertices);
    // Visits the data of every device, the main device's first.
    void ForEachDeviceData(const std::function<void(DeviceSpecificModelData_&)>& visit);

    // --- Bounds ---------------------------------------------------------------------------
    // Base bounds of the model and of each part from the base buffers. `chunksBox`, where the
    // caller has it, is what folding every chunk's base vertices in chunk order gives.
    void ComputeBounds(const std::optional<PartBounds>& chunksBox = std::nullopt);
    // Current bounds from the buffers the selected variant uses.
    void ComputeBoundsFromData();
    const PartBounds& baseBounds() const { return baseBounds_; }
    const PartBounds& currentBounds() const { return currentBounds_; }
    math::Vec3 currentCentre() const { return (currentBounds_.min + currentBounds_.max) * 0.5f; }
    float radius() const { return radius_; }
    math::Vec3 eyePoint;  // in model space, left by the last draw; read by picking
    ModelDrawSettings drawSettings;

    // --- Objects and variants ---------------------------------------------------------------
    void BindObject(Object_* object, std::uint32_t option);
    Object_* currentObject() const { return currentObject_; }
    std::uint32_t currentOption() const { return currentOption_; }
    // Selects the vertex variant of the object's deformations, making it when needed.
    void PrepareForObject(Object_* object);
    // Drops the object from its variant; a variant without users is removed on every chunk.
    void RemoveObjectVariant(Object_* object);
    const std::vector<Variant>& variants() const { return variants_; }
    std::vector<Object_*>& objects() { return objects_; }
    std::uint32_t objectCount = 0;

    // A deformed copy of a chunk's base vertices (or, with `lines`, of its base line vertices);
    // null when there is nothing to copy.
    std::shared_ptr<gfx::VertexBuffer> BuildLevelBuffers(const APXMesh_& chunk, bool lines,
                                                         std::span<const Deformation> list) const;

    // --- Animation --------------------------------------------------------------------------
    // Holds one reference of the animation (null drops the model's). Each part takes its track
    // from the animation's part-track table: by part index when `bySourceId` is clear and the
    // table has one entry per part, by the part's source id when it is set; else no track.
    void SetAnimation(AnimationStruct_TYP* animation, bool bySourceId);
    AnimationStruct_TYP* animation() const { return animation_; }
    bool animationBySourceId() const { return animationBySourceId_; }

    // --- Levels of detail and alternatives ---------------------------------------------------
    // Other models of the same object with their switching values; each holds one reference,
    // released with this model.
    struct LinkedModel {
        Model_* model = nullptr;
        float value = 0;
    };
    std::vector<LinkedModel>& levelsOfDetail() { return levelsOfDetail_; }
    std::vector<LinkedModel>& alternatives() { return alternatives_; }

    // --- Render records -------------------------------------------------------------------------
    // Material layers drawn over every part of the model, in order (part_draw.h).
    std::vector<ModelRenderRecord>& renderRecords() { return renderRecords_; }
    const std::vector<ModelRenderRecord>& renderRecords() const { return renderRecords_; }

    // --- Progressive meshes -------------------------------------------------------------------
    // By chunk index (an entry may be null): the draw refines each to trunc(wedge capacity x
    // detail factor) and draws its current mesh in place of the chunk.
    void SetProgressiveMesh(std::uint32_t chunk, std::unique_ptr<ProgressiveMesh> mesh);
    ProgressiveMesh* progressiveMesh(std::uint32_t chunk) const {
        return chunk < progressive_.size() ? progressive_[chunk].get() : nullptr;
    }

    // --- Typed data, extra records, lights, properties ----------------------------------------
    // One typed data chunk of a model file; see model.cpp for the types with a meaning.
    void SetDataEntry(std::uint32_t type, std::span<const std::uint8_t> data);
    const std::vector<DataEntry>& dataEntries() const { return dataEntries_; }
    void RestoreDataEntry(const DataEntry& entry) { dataEntries_.push_back(entry); }
    std::vector<ExtraRecord>& extraRecords() { return extraRecords_; }
    const std::vector<ModelLightSource>& lightSources() const { return lightSources_; }
    // Named values that the model's users attach (name, value).
    std::vector<std::pair<std::string, std::string>>& properties() { return properties_; }
    std::vector<std::string>& nameList() { return nameList_; }

    // The copies of the three vertices of a face of the part's chunk mesh (a face index into the
    // whole chunk), from the current vertex buffer or the base one. kFail when anything is
    // missing or out of range.
    base::HResult GetPartFaceVertices(std::uint32_t part, std::uint32_t face, bool current,
                                      std::array<ModelVertex, 3>* vertices) const;
    // Fits the part's plane as FitMirrorPlane (mirror_planes.h) does with `kind` and `copy`, and
    // gives the plane through the three corners of the face it was fitted to, in their order,
    // and those corners when asked. False when the part has no mesh or no face with an area.
    bool GetPartPlaneFromPoints(std::uint32_t part, std::uint32_t kind, bool copy,
                                math::Plane* plane, std::array<math::Vec3, 3>* corners = nullptr);

    // --- Options --------------------------------------------------------------------------
    bool rotate = false;
    bool keepNormals = false;
    std::array<std::uint8_t, 3> optionBytes{0, 1, 0};
    std::uint8_t modelFlag = 0;
    std::uint32_t settingWord = 1;
    float settingFloat = 0;
    float detailFactor = 1.0f;
    std::uint16_t blockSetting = 0;
    GrowthSettings growth;

  private:
    std::vector<std::unique_ptr<ProgressiveMesh>> progressive_;
    void ReleaseParts();
    void ReleaseLinkedModels();
    // Cuts the geometry into chunks, prepares them and puts them on the device; the geometry's
    // vertices and indices are given back once the chunks hold their copies.
    // `chunksBox` gets the box of the chunks' vertices, folded as they are prepared, unless a
    // coordinate is not a number.
    base::HResult BuildChunks(GeometryArrays& geometry, const ModelBuildOptions& options,
                              std::optional<PartBounds>& chunksBox);
    void BuildLineStream(ModelBuildOptions& options);

    std::vector<PartRecord> parts_;
    AnimationStruct_TYP* animation_ = nullptr;  // one reference, or null
    bool animationBySourceId_ = false;
    std::vector<ModelRenderRecord> renderRecords_;
    std::vector<LinkedModel> levelsOfDetail_;
    std::vector<LinkedModel> alternatives_;
    std::vector<DataEntry> dataEntries_;
    std::vector<ModelLightSource> lightSources_;
    std::vector<Variant> variants_;
    std::vector<ExtraRecord> extraRecords_;
    Object_* currentObject_ = nullptr;
    std::uint32_t currentOption_ = 0;
    std::uint32_t vertexSize_ = kModelVertexSize;
    std::uint32_t fvf_ = kModelFvf;
    std::vector<FaceAdjacency> adjacency_;
    std::uint32_t chunkCount_ = 0;
    PartBounds baseBounds_;
    PartBounds currentBounds_;
    float radius_ = 0;
    std::vector<Object_*> objects_;
    std::uint32_t lineVertexCount_ = 0;
    std::vector<ModelVertex> pendingLines_;
    std::vector<std::pair<std::string, std::string>> properties_;
    std::vector<std::string> nameList_;
    gfx::Device* mainDevice_ = nullptr;

  protected:
    gfx::Device* MainDevice() const override { return mainDevice_; }
};

// The main device of the running engine, or null.
gfx::Device* EngineMainDevice();

// A model as a load handed it out, with the name it was loaded under.
struct LoadedModelRecord {
    Model_* model = nullptr;  // not counted
    std::string loadedName;
};
// Replaces the record's loaded name with a copy of `text`; null clears it.
void SetLoadedNameList(LoadedModelRecord& record, const char* text);
