// Models from geometry blocks.

#include <bit>

#include "engine/geometry/geometry_block.h"
#include "engine/geometry/model.h"

base::HResult Model_::BuildFromGeometryBlock(std::span<const std::uint8_t> block,
                                             bool keepNormalsFlag, std::string* error) {
    Init();
    geometry_block::DecodedGeometry decoded;
    if (const base::HResult hr = geometry_block::DecodeModelGeometry(
            block, chunk_codec::kStreamVersion, &decoded, error);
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
    std::vector<std::unique_ptr<APXMesh_>> chunks;
    std::uint32_t attributeBase = 0;
    for (std::size_t c = 0; c < decoded.chunks.size(); ++c) {
        const chunk_codec::DecodedChunk& chunk = decoded.chunks[c];
        base::HResult hr = base::kOk;
        auto mesh = DeviceMesh::FromMesh(
            device, mesh::ConvertLayout(*chunk.mesh, mesh::VertexLayout{kModelFvf}),
            mesh_options::kManaged, &hr);
        if (mesh == nullptr) {
            Init();
            return base::kFail;
        }
        std::vector<std::uint32_t> adjacency;
        chunks.push_back(
            BuildMeshChunk(this, std::move(mesh), adjacency, true, {}, attributeBase, true));
        adjacency_.push_back(std::move(adjacency));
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
        attributeBase += static_cast<std::uint32_t>(chunk.values.size());
    }
    std::uint32_t running = 0;
    for (std::uint32_t i = 0; i < parts_.size(); ++i) {
        parts_[i].materialIndex = i;
        parts_[i].runningFace = running;
        running += parts_[i].faceCount;
    }
    chunkCount_ = static_cast<std::uint32_t>(chunks.size());
    SetMainBlock(std::make_unique<DeviceSpecificModelData_>(device, this, std::move(chunks)));
    ComputeBounds();
    if (!keepNormalsFlag) {
        Smooth(settings.creaseAngle, nullptr);
    }
    keepNormals = keepNormalsFlag;
    return base::kOk;
}
