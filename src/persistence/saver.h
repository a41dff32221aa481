#pragma once
// The container writer. Users hand it texts, styles, blobs and objects and get small ids back;
// they add their own chunks; WriteFile then writes the file header, the directory, the user's
// chunks in the order of their creation and the id-map chunks, each map that holds nothing
// adding no chunk.
//
// A save that cannot be completed (a storage write fails, a map ran out of ids, a client
// refuses) reports false, and a replaced file keeps its old content.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "persistence/blob_map.h"
#include "persistence/chunk_saver.h"
#include "persistence/material_map.h"
#include "persistence/model_load_refs.h"
#include "persistence/saver_interface.h"
#include "persistence/storage.h"
#include "persistence/string_table.h"
#include "persistence/style_maps.h"
#include "platform/base/guid.h"

namespace persistence {

// The directory and chunk part of the writer.
class CzoSaverDirectory : public IzoSaver {
  public:
    CzoSaverDirectory(IzoStorage& storage, std::uint8_t option)
        : storage_(storage), option_(option) {}

    std::uint32_t AllocateChunkId() override;
    std::uint32_t AddFileChunk(std::string_view path,
                               std::optional<std::span<const std::uint8_t>> data) override;
    CzoChunkSaver* NewChunk(std::uint32_t chunkId) override;
    void RegisterChunk(std::unique_ptr<CzoChunkSaver> chunk) override;
    bool AddChunk(std::uint32_t chunkId, std::span<const std::uint8_t> data) override;
    bool AddChunkBlock(std::uint32_t chunkId, std::span<const std::uint8_t> block) override;

    IzoStorage* GetStorage() override { return &storage_; }
    std::uint8_t GetOption() const override { return option_; }
    void AttachClient(IzoSaverClient& client) override;
    void NotifyClients(std::uint32_t word) override;
    bool HasPendingClient() override;

    const std::vector<std::unique_ptr<CzoChunkSaver>>& chunks() const { return chunks_; }

  protected:
    bool SaveClients();
    bool WriteChunkDirectory();
    bool WriteChunks();

  private:
    IzoStorage& storage_;
    std::vector<std::unique_ptr<CzoChunkSaver>> chunks_;
    std::uint32_t nextEmbeddedFile_ = 0;
    std::uint8_t option_;
    std::vector<IzoSaverClient*> clients_;
};

class CzoSaver : public CzoSaverDirectory {
  public:
    CzoSaver(IzoStorage& storage, const base::Guid& type, std::uint32_t creator,
             std::uint8_t option)
        : CzoSaverDirectory(storage, option), type_(type), creator_(creator) {}

    std::uint32_t AddString(std::string_view text) override { return GetStringID(text); }
    std::uint16_t AddMaterial(Material_* material) override {
        return GetMaterialID(zoruvis::zvhMaterialWrapper(material));
    }
    std::uint32_t AddModelLoadRefName(std::string_view name) override {
        return GetModelLoadRefNameID(name);
    }
    std::uint32_t AddTextureName(std::string_view name) override { return GetTextureNameID(name); }
    std::uint32_t AddStringEx(std::string_view text, std::uint32_t) override {
        return GetStringID(text);
    }
    std::uint32_t AddBlobReference(std::string_view name, bool* pending) override;
    std::uint32_t QueryBlobReference(std::uint32_t a, std::uint32_t b, std::uint32_t c) override;
    bool Finish() override { return true; }

    std::uint32_t GetStringID(std::string_view text) override { return strings_.GetStringID(text); }
    std::uint32_t GetBlobID(std::span<const std::uint8_t> data, bool copy) override {
        return blobs_.GetBlobID(data, copy);
    }
    std::uint32_t GetObjectID(const void* object) override;

    std::uint16_t GetSnapID(const zopSnap& snap) override { return styles_.snaps.GetID(snap); }
    std::uint16_t GetPartListID(const zopPartList& partList) override {
        return styles_.partLists.GetID(partList);
    }
    std::uint16_t GetLineID(const zopLine& line) override { return styles_.lines.GetID(line); }
    std::uint16_t GetFillID(const zopFill& fill) override { return styles_.fills.GetID(fill); }
    std::uint16_t GetHatchID(const zopHatch& hatch) override {
        return styles_.hatches.GetID(hatch);
    }
    std::uint16_t GetFontID(const zopFont& font) override { return styles_.fonts.GetID(font); }
    std::uint16_t GetLineNFillID(const zopLineNFill& lineNFill) override {
        return styles_.lineNFills.GetID(lineNFill);
    }
    std::uint16_t GetPolyID(const zopPoly& poly) override { return styles_.polys.GetID(poly); }

    std::uint16_t GetMaterialID(const zoruvis::zvhMaterialWrapper& material) override {
        return materials_.GetMaterialID(material);
    }
    std::uint16_t GetTextureID(const zoruvis::zvhTextureWrapper& texture) override {
        return textures_.GetTextureID(texture);
    }
    std::uint32_t GetTextureNameID(std::string_view name) override;
    std::uint16_t GetModelLoadRefID(const zoruvis::ModelLoadRef& reference) override {
        return modelRefs_.GetID(reference);
    }
    std::uint16_t GetModelLoadRefExID(const zoruvis::ModelLoadRefEx& reference) override {
        return modelRefsEx_.GetID(reference);
    }
    std::uint32_t GetModelLoadRefNameID(std::string_view name) override;

    std::uint32_t GetDrawingElementID(IzoSaver& into, const IzoDrawingElement* element) override;

    bool WriteFile(bool close) override;
    CzoSaver* GetFullSaver() override { return this; }

    CBlobRefID& blobReferences() { return blobReferences_; }
    // The maps whose listeners a user may set.
    CZVHCMaterialID& materials() { return materials_; }
    CZVHCTextureID& textures() { return textures_; }
    CModelLoadRefID& modelRefs() { return modelRefs_; }
    CModelLoadRefExID& modelRefsEx() { return modelRefsEx_; }

  private:
    bool SaveIdMaps();
    bool WriteFileHeader();

    base::Guid type_;
    std::uint32_t creator_;
    CUsedStrings strings_;
    std::unordered_map<const void*, std::uint32_t> objects_;
    std::unordered_map<const IzoDrawingElement*, std::uint32_t> drawingElements_;
    StyleIdMaps styles_;
    CBlobID blobs_;
    CBlobRefID blobReferences_;
    CZVHCMaterialID materials_;
    CZVHCTextureID textures_;
    CModelLoadRefExID modelRefsEx_;
    CModelLoadRefID modelRefs_;
    bool written_ = false;
};

// Writes a container to a file, replacing it atomically when the whole save succeeds.
class CzoFullSaver {
  public:
    // A null `type` writes the zero GUID. Without a file that can be created beside `path`,
    // saver() is null.
    explicit CzoFullSaver(const std::filesystem::path& path, const base::Guid* type = nullptr);

    CzoSaver* saver() { return saver_.get(); }
    // Writes and replaces the file; false (and the old file kept) on any failure.
    bool WriteFile();
    // Why the file could not be made or replaced, in the user's words; empty when the file
    // itself did not fail.
    std::string error() const;

  private:
    std::unique_ptr<CzoStorageReplacingFile> storage_;
    std::unique_ptr<CzoSaver> saver_;
    std::string creationError_;
};

// A snapshot blob of a drawing element, or nullopt when the element has no data or its flags
// say it is not to be stored. Taken under the element's lock.
std::optional<std::vector<std::uint8_t>> SnapshotDrawingElement(const IzoDrawingElement& element);

}  // namespace persistence
