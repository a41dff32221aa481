#pragma once
// The container reader. It checks the file header, reads the directory, verifies each chunk
// by its header and byte sum when it is read, loads the string table and fills the id maps,
// so that its users can turn the ids in their own chunks back into texts, styles and blobs.
//
// A wrong magic, a refused type or a short header or directory makes the whole container
// unreadable. A chunk whose header or byte sum does not match is treated as absent on its own:
// its map stays empty and answers default records, and the rest of the container reads.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "persistence/blob_map.h"
#include "persistence/loader_interface.h"
#include "persistence/material_map.h"
#include "persistence/model_load_refs.h"
#include "persistence/storage.h"
#include "persistence/style_maps.h"
#include "platform/base/guid.h"

namespace persistence {

class IzoLoader;

// One chunk read through a loader's storage and verified; invalid when the entry has no data,
// or the chunk's header, size or byte sum does not match its entry.
class CzoChunkLoader {
  public:
    CzoChunkLoader(IzoStorage& storage, const ChunkDirectoryEntry& entry);

    bool IsValid() const { return data_.has_value(); }
    std::span<const std::uint8_t> data() const {
        return data_ ? std::span<const std::uint8_t>(*data_) : std::span<const std::uint8_t>();
    }
    std::optional<std::vector<std::uint8_t>> Take() { return std::move(data_); }
    const ChunkDirectoryEntry& entry() const { return entry_; }

  private:
    ChunkDirectoryEntry entry_;
    std::optional<std::vector<std::uint8_t>> data_;
};

// The directory part of the reader.
class CzoLoaderDirectory : public IzoLoader {
  public:
    explicit CzoLoaderDirectory(IzoStorage& storage) : storage_(storage) {}

    bool HasChunk(std::uint32_t chunkId) const override;
    std::optional<ChunkDirectoryEntry> GetChunkEntry(std::uint32_t chunkId) const override;
    std::optional<std::vector<std::uint8_t>> ReadChunk(std::uint32_t chunkId) override;
    std::optional<EmbeddedFile> GetChunkCopy(std::uint32_t chunkId) override;

    bool IsLoaded() const override { return loadSucceeded_; }
    IzoStorage* GetStorage() override { return &storage_; }
    void AddResolver(IzoLoaderResolver& resolver) override;
    void NotifyResolvers(std::uint32_t word) override;

    bool ResolveString(std::uint32_t stringId, std::string& out, std::uint32_t a,
                       std::uint32_t b) override;
    bool ResolveReference(std::uint32_t a, std::uint32_t b) override;

  protected:
    // Reads the directory from the storage's position; false when it is short.
    bool ReadDirectory();
    void LoadResolvers();

    IzoStorage& storage_;
    bool loadAttempted_ = false;
    bool loadSucceeded_ = false;

  private:
    std::optional<std::map<std::uint32_t, ChunkDirectoryEntry>> directory_;
    std::vector<IzoLoaderResolver*> resolvers_;
};

// Says whether a container of the given type may be read.
using TypeValidator = std::function<bool(const base::Guid& type)>;

class CzoLoader : public CzoLoaderDirectory {
  public:
    CzoLoader(IzoStorage& storage, TypeValidator validator, std::string name);

    bool GetStringCopy(std::uint32_t stringId, std::string& out) override;
    std::optional<std::string_view> GetStringById(std::uint32_t stringId) const override;
    std::optional<BlobView> GetBlob(std::uint32_t blobId) const override;

    void* GetObject(std::uint32_t id) const override;
    bool RegisterObject(std::uint32_t id, void* object) override;

    const zopSnap& GetSnap(std::uint16_t id) const override { return styles_.snaps.Get(id); }
    const zopPartList& GetPartList(std::uint16_t id) const override {
        return styles_.partLists.Get(id);
    }
    const zopLine& GetLine(std::uint16_t id) const override { return styles_.lines.Get(id); }
    const zopFill& GetFill(std::uint16_t id) const override { return styles_.fills.Get(id); }
    const zopHatch& GetHatch(std::uint16_t id) const override { return styles_.hatches.Get(id); }
    const zopFont& GetFont(std::uint16_t id) const override { return styles_.fonts.Get(id); }
    const zopLineNFill& GetLineNFill(std::uint16_t id) const override {
        return styles_.lineNFills.Get(id);
    }
    bool GetLineNFillCopy(std::uint16_t id, zopLineNFill& out) const override;
    const zopPoly& GetPoly(std::uint16_t id) const override { return styles_.polys.Get(id); }

    bool GetMaterial(std::uint32_t materialId, Material_*& out) override;
    bool GetMaterialWrapper(std::uint16_t id, zoruvis::zvhMaterialWrapper& out) override;
    const zoruvis::zvhTextureWrapper& GetTexture(std::uint16_t id) const override {
        return textures_.GetTexture(id);
    }
    const zoruvis::ModelLoadRef& GetModelLoadRef(std::uint16_t id) const override {
        return modelRefs_.Get(id);
    }
    const zoruvis::ModelLoadRefEx& GetModelLoadRefEx(std::uint16_t id) const override {
        return modelRefsEx_.Get(id);
    }
    // The material map, which also lets models being loaded reuse its materials.
    CZVHCMaterialID& materials() { return materials_; }
    // The maps whose listeners a user may set before Load.
    CZVHCTextureID& textures() { return textures_; }
    CModelLoadRefID& modelRefs() { return modelRefs_; }
    CModelLoadRefExID& modelRefsEx() { return modelRefsEx_; }

    bool LoadIdMaps(bool skipMaps) override;
    bool Load() override { return LoadIdMaps(false); }
    const std::string& GetName() const override { return name_; }

    bool CheckFileHeader();
    bool LoadStringTable();

  private:
    TypeValidator validator_;
    std::vector<std::string> strings_;
    std::vector<void*> objects_;
    std::string name_;
    StyleIdMaps styles_;
    CBlobID blobs_;
    CZVHCMaterialID materials_;
    CZVHCTextureID textures_;
    CModelLoadRefExID modelRefsEx_;
    CModelLoadRefID modelRefs_;
};

// Reads a container from a file, which is read whole at construction; the loader then loads
// at once.
class CzoFullLoader {
  public:
    CzoFullLoader(const std::filesystem::path& path, TypeValidator validator = {},
                  bool skipMaps = false);

    // Null when the file could not be read.
    CzoLoader* loader() { return loader_.get(); }
    // True when the file was read and its container loaded.
    bool Load() { return loader_ && loader_->Load(); }

  private:
    std::vector<std::uint8_t> bytes_;
    std::unique_ptr<CzoStorageMem> storage_;
    std::unique_ptr<CzoLoader> loader_;
};

}  // namespace persistence
