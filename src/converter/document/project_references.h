#pragma once
// The names and materials that a project's backdrops refer to by id. The project keeps them in
// two tables of its own, so a backdrop keeps the material it was painted with. Ids count from
// 1; 0 names no material, and an id the tables do not hold gives an empty name or no material.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "converter/document/backdrop.h"
#include "engine_client/handles.h"

namespace converter {

class ProjectReferences final : public BackDropReferenceCollector,
                                public BackDropReferenceResolver {
  public:
    // Equal texts and the same material share one id.
    std::uint32_t StringId(const std::string& text) override;
    std::uint32_t MaterialId(Material_* material) override;
    std::string Text(std::uint32_t stringId) override;
    Material_* Material(std::uint32_t materialId) override;

    // The string table: u32 count, then per text its u32 length and its stored bytes.
    std::vector<std::uint8_t> StringsChunk() const;
    // The materials as one material list; nothing when there are none.
    std::optional<std::vector<std::uint8_t>> MaterialsChunk() const;
    // False for a damaged chunk, which leaves the table empty.
    bool ReadStrings(std::span<const std::uint8_t> chunk);
    bool ReadMaterials(std::span<const std::uint8_t> chunk);

    std::size_t StringCount() const { return strings_.size(); }
    std::size_t MaterialCount() const { return materials_.size(); }

  private:
    std::vector<std::string> strings_;
    std::vector<zoruvis::zvhMaterialWrapper> materials_;
};

}  // namespace converter
