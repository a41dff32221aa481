#pragma once
// The saver and loader through which an object's chunks are written into and read from a
// database, in place of a container's own tables: texts become use-counted rows of tStrings,
// each chunk records the strings it uses, and the object's materials are kept as a material
// map in its chunk 2.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/database.h"
#include "persistence/loader_interface.h"
#include "persistence/material_map.h"
#include "persistence/saver_interface.h"

namespace database {

inline constexpr std::uint32_t kObjectDataChunk = 1;
inline constexpr std::uint32_t kObjectMaterialsChunk = 2;

class CZDBSaver final : public persistence::CZORUSaverInterface {
  public:
    // Writes into the database of `object` (found through `db`, which may be the cache).
    CZDBSaver(CZDBDatabase& db, const DBObjID& object);
    // Strings added since the last chunk was written are given back.
    ~CZDBSaver() override;
    CZDBSaver(const CZDBSaver&) = delete;
    CZDBSaver& operator=(const CZDBSaver&) = delete;

    // The string id of a text (0 for an empty one); the chunk written next records it once.
    std::uint32_t AddString(std::string_view text) override;
    std::uint16_t AddMaterial(Material_* material) override;
    std::uint32_t AddModelLoadRefName(std::string_view name) override { return AddString(name); }
    std::uint32_t AddTextureName(std::string_view name) override { return AddString(name); }
    std::uint32_t AddStringEx(std::string_view text, std::uint32_t) override {
        return AddString(text);
    }
    std::uint32_t AddBlobReference(std::string_view name, bool* pending) override;
    std::uint32_t QueryBlobReference(std::uint32_t, std::uint32_t, std::uint32_t) override {
        return 0;
    }
    // Writes the material map as chunk 2; true when there was none.
    bool Finish() override { return SaveMaterialChunk(); }
    bool SaveMaterialChunk();

    // Stores a chunk with the strings added since the previous one. When the database refuses
    // it, their uses are given back.
    bool WriteChunk(std::uint32_t chunk, std::span<const std::uint8_t> data);

  private:
    void ReleasePending();

    CZDBDatabase& db_;
    DBObjID object_;
    std::vector<std::uint32_t> stringIds_;
    std::unique_ptr<persistence::CZVHCMaterialID> materials_;
};

class CZDBLoader final : public persistence::CZORULoaderInterface {
  public:
    // Preloads the texts of the strings the object's chunks use.
    CZDBLoader(CZDBDatabase& db, const DBObjID& object);

    bool GetStringCopy(std::uint32_t stringId, std::string& out) override;
    // Materials of the map in chunk 2, read on first use; false without chunk 2.
    bool GetMaterial(std::uint32_t materialId, Material_*& out) override;
    // No resolvers: the text is copied out and nothing resolves it.
    bool ResolveString(std::uint32_t stringId, std::string& out, std::uint32_t,
                       std::uint32_t) override {
        GetStringCopy(stringId, out);
        return false;
    }
    bool ResolveReference(std::uint32_t, std::uint32_t) override { return false; }

    // The data (chunk 1) of the object whose reference text the string holds.
    bool LoadReferencedData(std::uint32_t stringId, std::string& reference,
                            std::vector<std::uint8_t>& data);

  private:
    CZDBDatabase& db_;
    DBObjID object_;
    std::unordered_map<std::uint32_t, std::string> strings_;
    std::unique_ptr<persistence::CZVHCMaterialID> materials_;
};

}  // namespace database
