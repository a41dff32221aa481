#pragma once
// A bare root saver or loader (such as the database's per-object ones) seen through the full
// interfaces, so that code written for a container's saver and loader (the material map) also
// runs over them. The root operations are passed on; everything a root interface has no notion
// of (chunks, style maps, blobs, objects, clients) answers 0, false, null or a default record
// and does nothing.

#include <string>

#include "engine_client/handles.h"
#include "persistence/loader_interface.h"
#include "persistence/saver_interface.h"

namespace persistence {

class CzoSaverWrapper final : public IzoSaver {
  public:
    explicit CzoSaverWrapper(CZORUSaverInterface& saver) : saver_(saver) {}

    std::uint32_t AddString(std::string_view text) override { return saver_.AddString(text); }
    std::uint16_t AddMaterial(Material_* material) override { return saver_.AddMaterial(material); }
    std::uint32_t AddModelLoadRefName(std::string_view name) override {
        return saver_.AddModelLoadRefName(name);
    }
    std::uint32_t AddTextureName(std::string_view name) override {
        return saver_.AddTextureName(name);
    }
    std::uint32_t AddStringEx(std::string_view text, std::uint32_t second) override {
        return saver_.AddStringEx(text, second);
    }
    std::uint32_t AddBlobReference(std::string_view name, bool* pending) override {
        return saver_.AddBlobReference(name, pending);
    }
    std::uint32_t QueryBlobReference(std::uint32_t a, std::uint32_t b, std::uint32_t c) override {
        return saver_.QueryBlobReference(a, b, c);
    }
    // The wrapped saver finishes its own work; the wrapper has none.
    bool Finish() override { return true; }

    std::uint16_t GetMaterialID(const zoruvis::zvhMaterialWrapper& material) override {
        return saver_.AddMaterial(material.Get());
    }

    std::uint32_t AllocateChunkId() override { return 0; }
    std::uint32_t AddFileChunk(std::string_view,
                               std::optional<std::span<const std::uint8_t>>) override {
        return 0;
    }
    CzoChunkSaver* NewChunk(std::uint32_t) override { return nullptr; }
    void RegisterChunk(std::unique_ptr<CzoChunkSaver>) override {}
    bool AddChunk(std::uint32_t, std::span<const std::uint8_t>) override { return false; }
    bool AddChunkBlock(std::uint32_t, std::span<const std::uint8_t>) override { return false; }
    std::uint32_t GetStringID(std::string_view) override { return 0; }
    std::uint32_t GetBlobID(std::span<const std::uint8_t>, bool) override { return 0; }
    std::uint32_t GetObjectID(const void*) override { return 0; }
    std::uint16_t GetSnapID(const zopSnap&) override { return 0; }
    std::uint16_t GetPartListID(const zopPartList&) override { return 0; }
    std::uint16_t GetLineID(const zopLine&) override { return 0; }
    std::uint16_t GetFillID(const zopFill&) override { return 0; }
    std::uint16_t GetHatchID(const zopHatch&) override { return 0; }
    std::uint16_t GetFontID(const zopFont&) override { return 0; }
    std::uint16_t GetLineNFillID(const zopLineNFill&) override { return 0; }
    std::uint16_t GetPolyID(const zopPoly&) override { return 0; }
    std::uint16_t GetTextureID(const zoruvis::zvhTextureWrapper&) override { return 0; }
    std::uint32_t GetTextureNameID(std::string_view) override { return 0; }
    std::uint16_t GetModelLoadRefID(const zoruvis::ModelLoadRef&) override { return 0; }
    std::uint16_t GetModelLoadRefExID(const zoruvis::ModelLoadRefEx&) override { return 0; }
    std::uint32_t GetModelLoadRefNameID(std::string_view) override { return 0; }
    std::uint32_t GetDrawingElementID(IzoSaver&, const IzoDrawingElement*) override { return 0; }
    bool WriteFile(bool) override { return false; }
    IzoStorage* GetStorage() override { return nullptr; }
    std::uint8_t GetOption() const override { return 0; }
    void AttachClient(IzoSaverClient&) override {}
    void NotifyClients(std::uint32_t) override {}
    bool HasPendingClient() override { return false; }
    CzoSaver* GetFullSaver() override { return nullptr; }

  private:
    CZORUSaverInterface& saver_;
};

class CzoLoaderWrapper final : public IzoLoader {
  public:
    explicit CzoLoaderWrapper(CZORULoaderInterface& loader) : loader_(loader) {}

    bool GetStringCopy(std::uint32_t stringId, std::string& out) override {
        return loader_.GetStringCopy(stringId, out);
    }
    bool GetMaterial(std::uint32_t materialId, Material_*& out) override {
        return loader_.GetMaterial(materialId, out);
    }
    bool ResolveString(std::uint32_t stringId, std::string& out, std::uint32_t a,
                       std::uint32_t b) override {
        return loader_.ResolveString(stringId, out, a, b);
    }
    bool ResolveReference(std::uint32_t a, std::uint32_t b) override {
        return loader_.ResolveReference(a, b);
    }

    // The text through the wrapped loader, or the empty text when the id has none. The view
    // stays valid until the next call on this wrapper.
    std::optional<std::string_view> GetStringById(std::uint32_t stringId) const override;

    std::optional<EmbeddedFile> GetChunkCopy(std::uint32_t) override { return std::nullopt; }
    bool HasChunk(std::uint32_t) const override { return false; }
    std::optional<ChunkDirectoryEntry> GetChunkEntry(std::uint32_t) const override {
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> ReadChunk(std::uint32_t) override {
        return std::nullopt;
    }
    std::optional<BlobView> GetBlob(std::uint32_t) const override { return std::nullopt; }
    void* GetObject(std::uint32_t) const override { return nullptr; }
    bool RegisterObject(std::uint32_t, void*) override { return false; }

    const zopSnap& GetSnap(std::uint16_t) const override;
    const zopPartList& GetPartList(std::uint16_t) const override;
    const zopLine& GetLine(std::uint16_t) const override;
    const zopFill& GetFill(std::uint16_t) const override;
    const zopHatch& GetHatch(std::uint16_t) const override;
    const zopFont& GetFont(std::uint16_t) const override;
    const zopLineNFill& GetLineNFill(std::uint16_t) const override;
    bool GetLineNFillCopy(std::uint16_t, zopLineNFill&) const override { return false; }
    const zopPoly& GetPoly(std::uint16_t) const override;

    bool GetMaterialWrapper(std::uint16_t, zoruvis::zvhMaterialWrapper&) override { return false; }
    const zoruvis::zvhTextureWrapper& GetTexture(std::uint16_t) const override;
    const zoruvis::ModelLoadRef& GetModelLoadRef(std::uint16_t) const override;
    const zoruvis::ModelLoadRefEx& GetModelLoadRefEx(std::uint16_t) const override;

    bool LoadIdMaps(bool) override { return false; }
    bool Load() override { return false; }
    bool IsLoaded() const override { return false; }
    IzoStorage* GetStorage() override { return nullptr; }
    const std::string& GetName() const override;
    void AddResolver(IzoLoaderResolver&) override {}
    void NotifyResolvers(std::uint32_t) override {}

  private:
    CZORULoaderInterface& loader_;
    mutable std::string lastString_;
};

}  // namespace persistence
