#pragma once
// What a container spends its bytes on: per model its geometry (by element kind), its record,
// animation and data entries; per texture its size, image format and record; per material set
// its material count and record. Stored sizes are sizes scaled by their block's compression
// (payload size / data size).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "database/p3d/container_reader.h"
#include "engine/geometry/geometry_block.h"
#include "platform/base/guid.h"

namespace database::p3d {

struct EntryStatistics {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    float storedSize = 0;
};

struct ModelStatistics {
    geometry_block::GeometryAnalysis geometry;  // bit counts as stored
    std::uint32_t recordSize = 0;
    float storedRecordSize = 0;
    std::uint32_t animationRecordSize = 0;
    float animationStoredSize = 0;
    std::vector<EntryStatistics> entries;  // record-7 entries but the bound and late ones
};

struct TextureStatistics {
    std::string name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    base::Guid format;  // the image format's id; zero when the bytes are not an image
    std::uint32_t recordSize = 0;
    float storedRecordSize = 0;
};

struct MaterialSetStatistics {
    std::uint32_t materialCount = 0;
    std::uint32_t recordSize = 0;
    std::uint32_t blockPayloadSize = 0;
    float storedRecordSize = 0;
};

struct ContainerStatistics {
    std::uint32_t totalSize = 0;
    bool headerAccepted = false;  // false: the bytes are no container of an accepted type
    bool cancelled = false;       // the progress answered false: nothing else is filled in
    // The header, every block header and a closing block of an unknown kind.
    std::uint32_t unattributedBytes = 0;
    std::vector<ModelStatistics> models;
    std::vector<TextureStatistics> textures;
    std::vector<MaterialSetStatistics> materialSets;
};

// A refused header gives only the total size. Material sets are counted through the engine.
// The progress hears the fraction inflated and analysed.
ContainerStatistics ReadContainerStatistics(std::span<const std::uint8_t> bytes,
                                            std::span<const base::Guid> acceptedTypes,
                                            const ReadProgress& progress = {});
// Nullopt when the file cannot be read.
std::optional<ContainerStatistics> ReadContainerFileStatistics(
    const std::string& path, std::span<const base::Guid> acceptedTypes);

// The format id of JPEG-2000 code streams in texture statistics.
extern const base::Guid kJpeg2000FormatId;

}  // namespace database::p3d
