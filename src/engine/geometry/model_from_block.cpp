// Models from geometry blocks.

#include <bit>

#include "engine/geometry/geometry_block.h"
#include "engine/geometry/model.h"
#include "engine/geometry/parallel_jobs.h"

namespace {

// The steps of a build as shares of its progress, as they last on a large model: decoding the
// chunks about half, preparing them a third, then the device and the bounds. Smoothing at a
// crease angle builds the model again, and takes two thirds of all when it is done.
constexpr float kDecodedAt = 0.55f;
constexpr float kPreparedAt = 0.9f;
constexpr float kOnDeviceAt = 0.95f;
constexpr float kSmoothingStart = 0.35f;

// A build's progress; once it has answered false it is not asked again and stays false.
class BuildSteps {
  public:
    explicit BuildSteps(const BuildProgress& progress) : progress_(progress) {}
    // Where the build proper ends, of the whole progress.
    void SetBuildShare(float share) { buildShare_ = share; }
    // `done` of the build proper.
    bool At(float done) { return Told(done * buildShare_); }
    // `done` of what follows the build proper.
    bool After(float done) { return Told(buildShare_ + (1.0f - buildShare_) * done); }
    bool Stopped() const { return stopped_; }
    // Item `done` of `count` in the share from `from` to `to`.
    bool Within(float from, float to, std::size_t done, std::size_t count) {
        return At(count == 0
                      ? to
                      : from + (to - from) * static_cast<float>(done) / static_cast<float>(count));
    }

  private:
    bool Told(float done) {
        stopped_ = stopped_ || (progress_ && !progress_(done));
        return !stopped_;
    }

    const BuildProgress& progress_;
    float buildShare_ = 1.0f;
    bool stopped_ = false;
};

}  // namespace

base::HResult Model_::BuildFromGeometryBlock(std::span<const std::uint8_t> block,
                                             bool keepNormalsFlag, std::string* error,
                                             const BuildProgress& progress) {
    Init();
    BuildSteps steps(progress);
    if (const auto stored = geometry_block::ReadBlockSettings(block);
        stored && !keepNormalsFlag && stored->creaseAngle != 0) {
        steps.SetBuildShare(kSmoothingStart);
    }
    if (!steps.At(0.0f)) {
        return base::kAbort;
    }
    geometry_block::DecodedGeometry decoded;
    if (const base::HResult hr = geometry_block::DecodeModelGeometry(
            block, chunk_codec::kStreamVersion, &decoded, error,
            [&steps](std::uint32_t done, std::uint32_t count) {
                return steps.Within(0.0f, kDecodedAt, done, count);
            });
        base::Failed(hr)) {
        return hr;
    }
    const geometry_block::BlockSettings& settings = decoded.settings;
    rotate = settings.optionBytes[0] != 0;
    optionBytes = {settings.optionBytes[1], settings.optionBytes[2], settings.optionBytes[3]};
    settingFloat = settings.settingValue;
    blockSetting = settings.flagByte;
    modelFlag = settings.modelFlag ? 1 : 0;
    for (const auto& record : settings.lights) {
        const auto f = [&](int i) { return std::bit_cast<float>(record[i]); };
        lightSources_.push_back({{f(0), f(1), f(2)}, {f(3), f(4), f(5)}, f(6)});
    }
    parts_.assign(decoded.partCount, PartRecord{});
    gfx::Device* device = EngineMainDevice();
    // A chunk without a mesh holds no part and takes no place among the model's chunks.
    std::erase_if(decoded.chunks,
                  [](const chunk_codec::DecodedChunk& chunk) { return !chunk.mesh.has_value(); });
    // Each chunk's attribute ids follow those of the chunks before it.
    std::vector<std::uint32_t> attributeBases;
    std::uint32_t attributeBase = 0;
    for (const chunk_codec::DecodedChunk& chunk : decoded.chunks) {
        attributeBases.push_back(attributeBase);
        attributeBase += static_cast<std::uint32_t>(chunk.values.size());
    }
    // The chunks are prepared side by side; only putting them on the device is serial.
    std::vector<mesh::Mesh> prepared(decoded.chunks.size());
    adjacency_.assign(decoded.chunks.size(), {});
    const bool allPrepared = RunJobsReporting(
        decoded.chunks.size(),
        [&](std::size_t c) {
            prepared[c] =
                mesh::ConvertLayout(*decoded.chunks[c].mesh, mesh::VertexLayout{kModelFvf});
            std::vector<std::uint32_t> adjacency;
            PrepareChunkMesh(prepared[c], adjacency, true, {}, attributeBases[c], true);
            adjacency_[c] = FaceAdjacency(adjacency);
        },
        [&](std::size_t done) {
            return steps.Within(kDecodedAt, kPreparedAt, done, decoded.chunks.size());
        });
    if (!allPrepared) {
        Init();
        return base::kAbort;
    }
    std::vector<std::unique_ptr<APXMesh_>> chunks;
    for (std::size_t c = 0; c < decoded.chunks.size(); ++c) {
        if (!steps.Within(kPreparedAt, kOnDeviceAt, c, decoded.chunks.size())) {
            Init();
            return base::kAbort;
        }
        base::HResult hr = base::kOk;
        auto mesh = DeviceMesh::FromMesh(device, prepared[c], mesh_options::kManaged, &hr);
        if (mesh == nullptr) {
            if (error != nullptr) {
                *error = "a chunk of the geometry block cannot be put on the device";
            }
            Init();
            return base::kFail;
        }
        prepared[c] = {};
        chunks.push_back(std::make_unique<APXMesh_>(this, std::move(mesh), 0, attributeBases[c]));
        for (const mesh::AttributeRange& range : chunks.back()->attributeTable()) {
            if (range.attributeId >= parts_.size()) {
                continue;
            }
            PartRecord& part = parts_[range.attributeId];
            const chunk_codec::SubsetValues& values = decoded.values[range.attributeId];
            part.sourceId = values.first;
            part.groupId = values.second;
            part.subGroupId = values.third;
            part.chunkIndex = static_cast<std::uint32_t>(c);
            part.firstFace = range.faceStart;
            part.faceCount = range.faceCount;
        }
    }
    std::uint32_t running = 0;
    for (std::uint32_t i = 0; i < parts_.size(); ++i) {
        parts_[i].materialIndex = i;
        parts_[i].runningFace = running;
        running += parts_[i].faceCount;
    }
    // Smoothing at a crease angle builds the model again, and that build finds its own.
    if (keepNormalsFlag || settings.creaseAngle == 0) {
        KnowPartIndexExtents(chunks);
    }
    chunkCount_ = static_cast<std::uint32_t>(chunks.size());
    SetMainBlock(std::make_unique<DeviceSpecificModelData_>(device, this, std::move(chunks)));
    if (!steps.At(kOnDeviceAt)) {
        Init();
        return base::kAbort;
    }
    ComputeBounds();
    if (!keepNormalsFlag) {
        Smooth(settings.creaseAngle, nullptr, [&steps](float done) { return steps.After(done); });
    }
    keepNormals = keepNormalsFlag;
    if (steps.Stopped() || !steps.After(1.0f)) {
        Init();
        return base::kAbort;
    }
    return base::kOk;
}
