#include "engine/geometry/model.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "engine/core/engine_root.h"
#include "engine/geometry/chunk_split.h"
#include "engine/geometry/mirror_planes.h"
#include "engine/geometry/object.h"
#include "engine/geometry/parallel_jobs.h"
#include "engine/geometry/progressive_mesh.h"
#include "engine/resources/material.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"

namespace {

// Typed data entries of model files.
enum DataEntryType : std::uint32_t {
    kEntryIgnored = 1,
    kEntryExtraRecords = 4,
    kEntryExtraRecordsToo = 288,
    kEntryMirrorFaces = 277,
    kEntryIgnoredToo = 496,
    kEntryIgnoredThree = 497,
};

constexpr float kHalfTurn = 3.1415927f;
// Indices checked per job, side by side.
constexpr std::size_t kIndexCheckRun = std::size_t{1} << 20;

void ReleaseMaterial(Material_*& material) {
    if (material != nullptr) {
        LoadedPart_::Release(material);
        material = nullptr;
    }
}

// The normal of a line's vertices: in the plane of the line and the Z axis, at right angles to
// the line; a line along Z gets (1, 1, 0).
math::Vec3 LineNormal(math::Vec3 a, math::Vec3 b) {
    const math::Vec3 d = b - a;
    if (d.x == 0 && d.y == 0) {
        return {1, 1, 0};
    }
    return math::Normalize(math::Cross(math::Cross(d, {0, 0, 1}), d));
}

std::shared_ptr<gfx::VertexBuffer> MakeLineBuffer(gfx::Device* device,
                                                  std::span<const std::uint8_t> bytes) {
    std::shared_ptr<gfx::VertexBuffer> buffer;
    if (device == nullptr || bytes.empty() ||
        base::Failed(device->CreateVertexBuffer(static_cast<std::uint32_t>(bytes.size()), 0,
                                                kModelFvf, gfx::Pool::Managed, &buffer))) {
        return nullptr;
    }
    BufferLock lock(*buffer);
    if (lock.locked()) {
        std::memcpy(lock.bytes().data(), bytes.data(), bytes.size());
    }
    return buffer;
}

// Checks what a file may get wrong: indices naming no vertex, parts running past the faces, and
// faces that belong to no part or to more than one.
bool GeometryIsConsistent(const GeometryArrays& geometry) {
    const std::size_t vertexCount = geometry.VertexCount();
    if (geometry.indices.size() % 3 != 0) {
        return false;
    }
    std::atomic<bool> inRange{true};
    RunJobsInRuns(geometry.indices.size(), kIndexCheckRun, [&](std::size_t begin, std::size_t end) {
        const bool runInRange =
            std::all_of(geometry.indices.begin() + static_cast<std::ptrdiff_t>(begin),
                        geometry.indices.begin() + static_cast<std::ptrdiff_t>(end),
                        [&](std::uint32_t index) { return index < vertexCount; });
        if (!runInRange) {
            inRange = false;
        }
    });
    if (!inRange) {
        return false;
    }
    // Every face belongs to exactly one part: the parts' runs of faces, in order of their
    // first face, lie end to end from the first face to the last.
    const std::size_t faceCount = geometry.FaceCount();
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    runs.reserve(geometry.parts.size());
    for (const PartRecord& part : geometry.parts) {
        const std::size_t end = std::size_t{part.firstFace} + part.faceCount;
        if (end > faceCount) {
            return false;
        }
        if (part.faceCount != 0) {
            runs.emplace_back(part.firstFace, end);
        }
    }
    std::sort(runs.begin(), runs.end());
    std::size_t covered = 0;
    for (const auto& [first, end] : runs) {
        if (first != covered) {
            return false;
        }
        covered = end;
    }
    return covered == faceCount;
}

// A chunk's vertices and faces as a mesh of the model's layout: normals and the second texture
// set zero, every attribute id zero, indices counted from the chunk's first vertex.
mesh::Mesh ChunkContents(const GeometryArrays& geometry, const ChunkDescriptor& d,
                         std::uint32_t fvf) {
    mesh::Mesh out(mesh::VertexLayout{fvf}, d.VertexCount(), d.FaceCount());
    static_assert(sizeof(ModelVertex) == kModelVertexSize);
    const bool fromPositions = geometry.FromPositions();
    for (std::uint32_t v = 0; v < d.VertexCount(); ++v) {
        const std::size_t from = std::size_t{d.firstVertex} + v;
        const ModelVertex vertex = fromPositions ? ModelVertex{geometry.positions[from].position,
                                                               {},
                                                               geometry.positions[from].uv,
                                                               {}}
                                                 : geometry.vertices[from];
        std::memcpy(out.Vertex(v), &vertex, sizeof vertex);
    }
    const std::size_t firstIndex = std::size_t{d.firstFace} * 3;
    for (std::size_t i = 0; i < out.indices.size(); ++i) {
        out.indices[i] =
            static_cast<std::uint16_t>(geometry.indices[firstIndex + i] - d.firstVertex);
    }
    return out;
}

// The box that folding a mesh's vertex positions in order from the empty box gives, or none
// when a coordinate is not a number: only then does folding such boxes one after the other
// give other bits than folding every vertex in turn (of equal coordinates, both keep the later).
std::optional<PartBounds> FoldedBox(const mesh::Mesh& mesh) {
    constexpr float kFar = 1e10f;  // the empty box, as the model's bounds start from
    PartBounds box{{kFar, kFar, kFar}, {-kFar, -kFar, -kFar}};
    bool numbers = true;
    for (std::size_t v = 0; v < mesh.VertexCount(); ++v) {
        math::Vec3 p;
        std::memcpy(static_cast<void*>(&p), mesh.Vertex(v), sizeof p);
        numbers = numbers && p.x == p.x && p.y == p.y && p.z == p.z;
        box.min = math::Minimize(box.min, p);
        box.max = math::Maximize(box.max, p);
    }
    return numbers ? std::optional<PartBounds>(box) : std::nullopt;
}

}  // namespace

gfx::Device* EngineMainDevice() {
    AllGlobals_* root = CurrentRoot();
    return root != nullptr ? root->devices().mainGfxDevice() : nullptr;
}

DeviceSpecificModelData_::DeviceSpecificModelData_(gfx::Device* device, Model_* model,
                                                   std::vector<std::unique_ptr<APXMesh_>> chunks)
    : DeviceSpecificDataContainer_(device), model_(model), chunks_(std::move(chunks)) {}

Model_::Model_() {
    Init();
}

Model_::Model_(LoadedDataStruct_TYP* loadedData) : LoadedPart_(loadedData) {
    Init();
}

ModelRenderRecord::~ModelRenderRecord() {
    ReleaseMaterial(first.material);
    ReleaseMaterial(second.material);
}

ModelRenderRecord::ModelRenderRecord(ModelRenderRecord&& other) noexcept
    : first(std::exchange(other.first, {})), second(std::exchange(other.second, {})) {}

ModelRenderRecord& ModelRenderRecord::operator=(ModelRenderRecord&& other) noexcept {
    if (this != &other) {
        ReleaseMaterial(first.material);
        ReleaseMaterial(second.material);
        first = std::exchange(other.first, {});
        second = std::exchange(other.second, {});
    }
    return *this;
}

Model_::~Model_() {
    // Objects hold a reference on their model, so none is left here.
    progressive_.clear();
    renderRecords_.clear();
    SetAnimation(nullptr, false);
    ReleaseLinkedModels();
    ReleaseParts();
    ClearAll();
}

void Model_::SetProgressiveMesh(std::uint32_t chunk, std::unique_ptr<ProgressiveMesh> mesh) {
    if (progressive_.size() <= chunk) {
        progressive_.resize(chunk + 1);
    }
    progressive_[chunk] = std::move(mesh);
}

void Model_::ReleaseParts() {
    for (PartRecord& part : parts_) {
        ReleaseMaterial(part.material);
    }
    parts_.clear();
}

void Model_::Init() {
    SetAnimation(nullptr, false);
    ReleaseLinkedModels();
    ReleaseParts();
    ClearAll();
    dataEntries_.clear();
    lightSources_.clear();
    variants_.clear();
    extraRecords_.clear();
    currentObject_ = nullptr;
    currentOption_ = 0;
    vertexSize_ = kModelVertexSize;
    fvf_ = kModelFvf;
    adjacency_.clear();
    chunkCount_ = 0;
    baseBounds_ = {};
    currentBounds_ = {};
    radius_ = 0;
    eyePoint = {};
    lineVertexCount_ = 0;
    properties_.clear();
    nameList_.clear();
    rotate = false;
    keepNormals = false;
    optionBytes = {0, 1, 0};
    modelFlag = 0;
    settingWord = 1;
    settingFloat = 0;
    detailFactor = 1.0f;
    blockSetting = 0;
    growth = {};
    mainDevice_ = EngineMainDevice();
}

DeviceSpecificModelData_* Model_::MainData() const {
    return static_cast<DeviceSpecificModelData_*>(mainBlock());
}

void Model_::ForEachDeviceData(const std::function<void(DeviceSpecificModelData_&)>& visit) {
    VisitBlocks([&](DeviceSpecificDataContainer_* block) {
        visit(*static_cast<DeviceSpecificModelData_*>(block));
    });
}

void Model_::BuildLineStream(ModelBuildOptions& options) {
    pendingLines_.clear();
    std::uint32_t count = options.lineVertexCount;
    const bool haveVertices = !options.lineVertices.empty();
    const bool haveRecords = !options.lineRecords.empty();
    if (count == 0 || (!haveVertices && !haveRecords)) {
        for (PartRecord& part : parts_) {
            part.lineCount = 0;
        }
        return;
    }
    const std::uint32_t limit = options.vertexLimit != 0 ? options.vertexLimit : kChunkLimit;
    // Never read past what the caller gave.
    const std::size_t available =
        haveVertices ? options.lineVertices.size() : options.lineRecords.size() * 2;
    count = static_cast<std::uint32_t>(std::min<std::size_t>({count, limit, available}));
    std::uint32_t total = 0;
    for (PartRecord& part : parts_) {
        const std::uint64_t end = std::uint64_t{part.firstLineVertex} + 2ull * part.lineCount;
        if (end > count) {
            part.lineCount =
                part.firstLineVertex + 2 < count ? (count - part.firstLineVertex) / 2 : 0;
        }
        total += part.lineCount;
    }
    if (total == 0) {
        return;
    }
    std::vector<ModelVertex> source(count);
    for (std::uint32_t v = 0; v < count; ++v) {
        if (haveVertices) {
            source[v] = options.lineVertices[v];
            continue;
        }
        const LineRecord& line = options.lineRecords[v / 2];
        const bool atA = v % 2 == 0;
        source[v].position = atA ? line.a : line.b;
        source[v].normal = LineNormal(line.a, line.b);
        source[v].tex0 = source[v].tex1 = atA ? line.uvA : line.uvB;
    }
    // The parts' lines are laid out one after the other in part order.
    std::uint32_t running = 0;
    for (PartRecord& part : parts_) {
        const std::uint32_t from = part.firstLineVertex;
        part.firstLineVertex = running;
        for (std::uint32_t k = 0; k < 2 * part.lineCount; ++k) {
            pendingLines_.push_back(source[from + k]);
        }
        running += 2 * part.lineCount;
    }
    lineVertexCount_ = running;
}

base::HResult Model_::BuildChunks(GeometryArrays& geometry, const ModelBuildOptions& options,
                                  std::optional<PartBounds>& chunksBox) {
    // 16-bit indices cap whatever limits the caller gives.
    const auto capped = [](std::uint32_t limit) {
        return limit != 0 ? std::min(limit, kChunkLimit) : kChunkLimit;
    };
    const std::uint32_t vertexLimit = capped(options.vertexLimit);
    const std::uint32_t faceLimit = capped(options.faceLimit);
    std::vector<ChunkDescriptor> chunks;
    if (geometry.VertexCount() <= vertexLimit && geometry.FaceCount() <= faceLimit) {
        ChunkDescriptor all;
        all.firstVertex = 0;
        all.lastVertex = static_cast<std::uint32_t>(geometry.VertexCount()) - 1;
        all.firstFace = 0;
        all.lastFace = static_cast<std::uint32_t>(geometry.FaceCount()) - 1;
        all.firstPart = 0;
        all.lastPart = PartCount() - 1;
        chunks.push_back(all);
        geometry.parts = std::move(parts_);
        for (PartRecord& part : geometry.parts) {
            part.chunkIndex = 0;
        }
    } else {
        geometry.parts = std::move(parts_);
        const bool split = AssignChunks(geometry, vertexLimit, faceLimit, chunks);
        parts_ = std::move(geometry.parts);
        if (!split) {
            return base::kFail;
        }
        geometry.parts.clear();
    }
    if (!geometry.parts.empty()) {
        parts_ = std::move(geometry.parts);
    }
    gfx::Device* device = EngineMainDevice();
    if (device == nullptr) {
        return base::kFail;
    }
    const bool fromPositions = geometry.FromPositions();
    const auto partsOf = [this](const ChunkDescriptor& d) {
        if (d.firstPart <= d.lastPart && d.lastPart < parts_.size()) {
            return std::span<const PartRecord>(parts_).subspan(d.firstPart, d.PartCount());
        }
        return std::span<const PartRecord>();
    };
    // The chunks are prepared side by side; only putting them on the device is serial.
    // Each chunk's copy is taken first, so that the gathered arrays are given back before the
    // preparing makes its working copies, which lowers the peak of a large load.
    std::vector<mesh::Mesh> contents(chunks.size());
    RunJobs(chunks.size(),
            [&](std::size_t c) { contents[c] = ChunkContents(geometry, chunks[c], fvf_); });
    std::vector<PositionRecord>().swap(geometry.positions);
    std::vector<ModelVertex>().swap(geometry.vertices);
    std::vector<std::uint32_t>().swap(geometry.indices);
    adjacency_.assign(chunks.size(), {});
    // Each chunk's box is folded while its prepared vertices are at hand, so that the model's
    // bounds need not read every vertex buffer again.
    std::vector<std::optional<PartBounds>> chunkBoxes(chunks.size());
    // Preparing takes most of the time; putting the chunks on the device the rest.
    constexpr float kPreparedShare = 0.9f;
    const auto told = [&](float from, float to, std::size_t done) {
        return !options.progress || options.progress(from + (to - from) * static_cast<float>(done) /
                                                                static_cast<float>(chunks.size()));
    };
    const bool allPrepared = RunJobsReporting(
        chunks.size(),
        [&](std::size_t c) {
            const ChunkDescriptor& d = chunks[c];
            const std::span<const PartRecord> chunkParts = partsOf(d);
            std::vector<std::uint32_t> adjacency;
            PrepareChunkMesh(contents[c], adjacency, fromPositions, chunkParts,
                             chunkParts.empty() ? 0 : d.firstPart, options.fullOptimisation);
            adjacency_[c] = FaceAdjacency(adjacency);
            chunkBoxes[c] = FoldedBox(contents[c]);
        },
        [&](std::size_t done) { return told(0.0f, kPreparedShare, done); });
    if (!allPrepared) {
        return base::kAbort;
    }
    std::vector<std::unique_ptr<APXMesh_>> made;
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        if (!told(kPreparedShare, 1.0f, c)) {
            return base::kAbort;
        }
        const ChunkDescriptor& d = chunks[c];
        base::HResult hr = base::kOk;
        auto mesh = DeviceMesh::FromMesh(device, contents[c], mesh_options::kManaged, &hr);
        if (mesh == nullptr) {
            return base::kFail;
        }
        contents[c] = {};
        const std::span<const PartRecord> chunkParts = partsOf(d);
        made.push_back(std::make_unique<APXMesh_>(this, std::move(mesh),
                                                  static_cast<std::uint32_t>(chunkParts.size()),
                                                  chunkParts.empty() ? 0 : d.firstPart));
        // Preparing reorders faces by attribute; each part's faces then start where the table
        // says.
        for (std::size_t p = 0; p < chunkParts.size(); ++p) {
            PartRecord& part = parts_[d.firstPart + p];
            if (const mesh::AttributeRange* range =
                    made.back()->RangeOf(d.firstPart + static_cast<std::uint32_t>(p))) {
                part.firstFace = range->faceStart;
            }
        }
    }
    KnowPartIndexExtents(made);
    chunksBox = chunkBoxes.empty() ? std::nullopt : chunkBoxes.front();
    for (std::size_t c = 1; c < chunkBoxes.size() && chunksBox.has_value(); ++c) {
        if (!chunkBoxes[c].has_value()) {
            chunksBox.reset();
        } else {
            chunksBox->min = math::Minimize(chunksBox->min, chunkBoxes[c]->min);
            chunksBox->max = math::Maximize(chunksBox->max, chunkBoxes[c]->max);
        }
    }
    chunkCount_ = static_cast<std::uint32_t>(chunks.size());
    SetMainBlock(std::make_unique<DeviceSpecificModelData_>(device, this, std::move(made)));
    return base::kOk;
}

base::HResult Model_::BuildFromArrays(GeometryArrays geometry, ModelBuildOptions options) {
    Init();
    keepNormals = options.keepNormals;
    rotate = options.rotate;
    if (!GeometryIsConsistent(geometry)) {
        for (PartRecord& part : geometry.parts) {
            ReleaseMaterial(part.material);
        }
        return base::kFail;
    }
    parts_ = std::move(geometry.parts);
    geometry.parts.clear();
    for (std::uint32_t i = 0; i < parts_.size(); ++i) {
        parts_[i].materialIndex = i;
    }
    BuildLineStream(options);
    for (const LightSourceInput& light : options.lights) {
        lightSources_.push_back({light.position, light.colour, 1.0f});
    }
    std::optional<PartBounds> chunksBox;
    if (geometry.FaceCount() > 0) {
        if (const base::HResult hr = BuildChunks(geometry, options, chunksBox); base::Failed(hr)) {
            Init();
            return hr;
        }
    }
    if (MainData() == nullptr) {
        SetMainBlock(std::make_unique<DeviceSpecificModelData_>(
            EngineMainDevice(), this, std::vector<std::unique_ptr<APXMesh_>>{}));
    }
    if (!pendingLines_.empty()) {
        SetLineVertices(pendingLines_);
        pendingLines_.clear();
    }
    ComputeBounds(chunksBox);
    return base::kOk;
}

void Model_::SetLineVertices(std::span<const ModelVertex> vertices) {
    if (vertices.empty()) {
        return;
    }
    DeviceSpecificModelData_* data = MainData();
    if (data == nullptr) {
        SetMainBlock(std::make_unique<DeviceSpecificModelData_>(
            mainDevice_, this, std::vector<std::unique_ptr<APXMesh_>>{}));
        data = MainData();
    }
    auto& chunks = data->chunks();
    if (chunks.empty()) {
        chunks.resize(1);
        chunkCount_ = std::max<std::uint32_t>(chunkCount_, 1);
    }
    if (chunks[0] == nullptr) {
        chunks[0] = std::make_unique<APXMesh_>(this, mainDevice_);
    }
    lineVertexCount_ = static_cast<std::uint32_t>(vertices.size());
    chunks[0]->SetBaseLineBuffer(
        MakeLineBuffer(mainDevice_, {reinterpret_cast<const std::uint8_t*>(vertices.data()),
                                     vertices.size() * sizeof(ModelVertex)}));
}

std::unique_ptr<DeviceSpecificDataContainer_> Model_::CreateDeviceData(gfx::Device* device) {
    DeviceSpecificModelData_* source = MainData();
    std::vector<std::unique_ptr<APXMesh_>> chunks;
    if (source != nullptr) {
        for (const auto& chunk : source->chunks()) {
            std::unique_ptr<APXMesh_> copy;
            if (chunk != nullptr && chunk->mesh() != nullptr) {
                base::HResult hr = base::kOk;
                auto clone =
                    chunk->mesh()->Clone(device, mesh_options::kManagedWriteOnly, fvf_, &hr);
                if (clone != nullptr) {
                    const auto idMap = chunk->idMap();
                    const std::uint32_t base = chunk->attributeBase();
                    copy = std::make_unique<APXMesh_>(
                        this, std::move(clone), static_cast<std::uint32_t>(idMap.size()) - base,
                        base);
                }
            }
            if (lineVertexCount_ > 0 && chunk != nullptr && chunk->baseLineBuffer() != nullptr) {
                if (copy == nullptr) {
                    copy = std::make_unique<APXMesh_>(this, device);
                }
                copy->SetBaseLineBuffer(MakeLineBuffer(device, chunk->baseLineBuffer()->Bytes()));
            }
            chunks.push_back(std::move(copy));
        }
    }
    return std::make_unique<DeviceSpecificModelData_>(device, this, std::move(chunks));
}

void Model_::BindObject(Object_* object, std::uint32_t option) {
    currentObject_ = object;
    currentOption_ = option;
    PrepareForObject(object);
}

void Model_::PrepareForObject(Object_* object) {
    const std::vector<Deformation>* list = object != nullptr ? &object->deformations() : nullptr;
    auto selectEverywhere = [this](std::int32_t index) {
        ForEachDeviceData([index](DeviceSpecificModelData_& data) {
            for (auto& chunk : data.chunks()) {
                if (chunk != nullptr) {
                    chunk->SelectVariant(index);
                }
            }
        });
    };
    if (list == nullptr || list->empty()) {
        selectEverywhere(-1);
        for (PartRecord& part : parts_) {
            part.currentBounds = part.baseBounds;
        }
        currentBounds_ = baseBounds_;
        return;
    }
    std::int32_t found = -1;
    for (std::size_t v = 0; v < variants_.size() && found < 0; ++v) {
        const auto& users = variants_[v].users;
        if (std::find(users.begin(), users.end(), object) != users.end()) {
            found = static_cast<std::int32_t>(v);
        }
    }
    for (std::size_t v = 0; v < variants_.size() && found < 0; ++v) {
        if (CompareDeformationLists(variants_[v].key, *list)) {
            variants_[v].users.push_back(object);
            found = static_cast<std::int32_t>(v);
        }
    }
    if (found >= 0) {
        selectEverywhere(found);
        const Variant& variant = variants_[static_cast<std::size_t>(found)];
        for (std::size_t p = 0; p < parts_.size() && p < variant.partBounds.size(); ++p) {
            parts_[p].currentBounds = variant.partBounds[p];
        }
        currentBounds_ = variant.bounds;
        return;
    }
    Variant variant;
    variant.users.push_back(object);
    variant.key = *list;
    ForEachDeviceData([&](DeviceSpecificModelData_& data) {
        for (std::size_t c = 0; c < data.chunks().size(); ++c) {
            APXMesh_* chunk = data.chunks()[c].get();
            if (chunk == nullptr) {
                continue;
            }
            chunk->vertexVariants().push_back({BuildLevelBuffers(*chunk, false, *list), 0});
            if (c == 0) {
                chunk->lineVariants().push_back(BuildLevelBuffers(*chunk, true, *list));
            }
        }
    });
    variants_.push_back(std::move(variant));
    selectEverywhere(static_cast<std::int32_t>(variants_.size() - 1));
    ComputeBoundsFromData();
    Variant& made = variants_.back();
    made.bounds = currentBounds_;
    made.partBounds.clear();
    for (const PartRecord& part : parts_) {
        made.partBounds.push_back(part.currentBounds);
    }
}

void Model_::RemoveObjectVariant(Object_* object) {
    for (std::size_t v = 0; v < variants_.size(); ++v) {
        auto& users = variants_[v].users;
        auto it = std::find(users.begin(), users.end(), object);
        if (it == users.end()) {
            continue;
        }
        users.erase(it);
        if (users.empty()) {
            ForEachDeviceData([v](DeviceSpecificModelData_& data) {
                for (std::size_t c = 0; c < data.chunks().size(); ++c) {
                    APXMesh_* chunk = data.chunks()[c].get();
                    if (chunk == nullptr) {
                        continue;
                    }
                    auto& variants = chunk->vertexVariants();
                    if (v < variants.size()) {
                        variants.erase(variants.begin() + static_cast<std::ptrdiff_t>(v));
                    }
                    auto& lines = chunk->lineVariants();
                    if (v < lines.size()) {
                        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(v));
                    }
                    chunk->SelectVariant(-1);
                }
            });
            variants_.erase(variants_.begin() + static_cast<std::ptrdiff_t>(v));
        }
        return;
    }
}

std::shared_ptr<gfx::VertexBuffer> Model_::BuildLevelBuffers(
    const APXMesh_& chunk, bool lines, std::span<const Deformation> list) const {
    const std::shared_ptr<gfx::VertexBuffer>& source =
        lines ? chunk.baseLineBuffer() : chunk.baseVertexBuffer();
    if (source == nullptr || (lines && lineVertexCount_ == 0)) {
        return nullptr;
    }
    const std::size_t count = lines ? lineVertexCount_ : chunk.mesh()->VertexCount();
    gfx::Device* device = chunk.device();
    std::shared_ptr<gfx::VertexBuffer> made;
    if (device == nullptr ||
        base::Failed(device->CreateVertexBuffer(source->Size(), 0, 0, gfx::Pool::Managed, &made))) {
        return nullptr;
    }
    BufferLock out(*made);
    if (!out.locked()) {
        return made;
    }
    const std::span<const std::uint8_t> measure = source->Bytes();
    const std::size_t usable = std::min(count, measure.size() / vertexSize_);
    std::memcpy(out.bytes().data(), measure.data(), measure.size());
    for (std::size_t e = 0; e < list.size(); ++e) {
        const std::uint8_t* start = e == 0 ? measure.data() : out.bytes().data();
        ApplyDeformation(list[e], measure.data(), start, out.bytes().data(), usable, vertexSize_);
    }
    return made;
}

void Model_::SetDataEntry(std::uint32_t type, std::span<const std::uint8_t> data) {
    switch (type) {
        case kEntryIgnored:
        case kEntryIgnoredToo:
        case kEntryIgnoredThree:
            return;
        case kEntryExtraRecords:
        case kEntryExtraRecordsToo:
            extraRecords_.clear();
            ReadExtraRecordBlob(data, extraRecords_);
            if (rotate && !extraRecords_.empty()) {
                TransformExtraRecords(extraRecords_, math::RotationZ(kHalfTurn));
            }
            return;
        case kEntryMirrorFaces: {
            if (data.empty() || data.size() % 8 != 0) {
                return;
            }
            for (std::size_t at = 0; at < data.size(); at += 8) {
                std::uint32_t pair[2];
                std::memcpy(pair, data.data() + at, sizeof pair);
                FitMirrorPlaneFromFace(*this, pair[0], pair[1]);
            }
            return;
        }
        default:
            break;
    }
    for (DataEntry& entry : dataEntries_) {
        if (entry.type == type) {
            entry.data.assign(data.begin(), data.end());
            return;
        }
    }
    dataEntries_.push_back({type, {data.begin(), data.end()}});
}

base::HResult Model_::GetPartFaceVertices(std::uint32_t part, std::uint32_t face, bool current,
                                          std::array<ModelVertex, 3>* vertices) const {
    DeviceSpecificModelData_* data = MainData();
    if (data == nullptr || part >= parts_.size()) {
        return base::kFail;
    }
    const APXMesh_* chunk = data->Chunk(parts_[part].chunkIndex);
    if (chunk == nullptr || chunk->mesh() == nullptr || face >= chunk->mesh()->FaceCount()) {
        return base::kFail;
    }
    const auto& buffer = current ? chunk->currentVertexBuffer() : chunk->baseVertexBuffer();
    if (buffer == nullptr) {
        return base::kFail;
    }
    const std::span<const std::uint8_t> bytes = buffer->Bytes();
    const std::span<const std::uint16_t> indices = chunk->mesh()->Indices();
    for (int k = 0; k < 3; ++k) {
        const std::size_t at =
            std::size_t{indices[std::size_t{face} * 3 + static_cast<std::size_t>(k)]} *
            chunk->vertexSize();
        if (at + sizeof(ModelVertex) > bytes.size()) {
            return base::kFail;
        }
        if (vertices != nullptr) {
            std::memcpy(static_cast<void*>(&(*vertices)[static_cast<std::size_t>(k)]),
                        bytes.data() + at, sizeof(ModelVertex));
        }
    }
    return base::kOk;
}
