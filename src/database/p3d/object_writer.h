#pragma once
// Writing placed engine objects as a container.
//
// Each distinct model is written once, as its geometry block with one placement per object that
// shows it (the object's placement, not its world matrix: a rotated model turns again when it is
// read). Equal material lists share one material set, the textures of all sets are written
// once each under their stored names, per-part mirror settings travel as a model data entry and
// the objects' shadows and reflections as one record. Blocks follow a fixed order: model data,
// the extra entry, views, background and captions of model 0, geometry, material sets, the item
// tables, shadows and reflections, scene sections, textures, late model data.
//
// The progress callback hears 0 to 1 and can cancel; a cancelled write, a texture the size check
// refuses or a compressor failure gives nothing at all.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "database/p3d/write_params.h"
#include "platform/base/guid.h"

class Object_;

namespace database::p3d {

// Model data entry types with a meaning for the writer and reader.
namespace entry_types {
inline constexpr std::uint32_t kAnimation = 0x14;
inline constexpr std::uint32_t kSkipped = 0x100;
inline constexpr std::uint32_t kBoundEntry = 0x102;  // carries a check value bound to a container
inline constexpr std::uint32_t kLateFirst = 0x110;   // written in the last block
inline constexpr std::uint32_t kLateSecond = 0x111;  // also the views as derived floats
inline constexpr std::uint32_t kCaptions = 0x113;
inline constexpr std::uint32_t kMirrors = 0x114;
inline constexpr std::uint32_t kLightRecord = 278;   // left out when light groups are written
inline constexpr std::uint32_t kBackground = 0x118;  // for model 0
inline constexpr std::uint32_t kViewRecords = 0x119;
inline constexpr std::uint32_t kExtraBlock = 0x6001;
inline constexpr std::uint32_t kViewNames = 0x10002;
}  // namespace entry_types

// Null entries of `objects` are skipped. `params` may be null (all defaults, nothing valid).
std::optional<std::vector<std::uint8_t>> WriteObjects(std::span<Object_* const> objects,
                                                      const WriteParams* params,
                                                      const base::Guid& type,
                                                      const WriteProgress& progress,
                                                      std::string* error);

// The same, written beside `path` and renamed over it; false (and the old file kept) when
// writing fails or is cancelled.
bool WriteObjectsToFile(const std::string& path, std::span<Object_* const> objects,
                        const WriteParams* params, const base::Guid& type,
                        const WriteProgress& progress, std::string* error);

}  // namespace database::p3d
