#pragma once
// What the users of a container see while they load: ids read from their own chunks turn
// back into texts, styles, blobs and objects.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/container_format.h"
#include "persistence/engine_handles_fwd.h"
#include "persistence/style_records.h"

namespace persistence {

class IzoLoader;
class IzoStorage;

// A party that takes part in a load: it is told when it is attached and when the id maps load,
// and may resolve texts and references that the loader cannot.
class IzoLoaderResolver {
  public:
    virtual ~IzoLoaderResolver() = default;
    virtual void Attach(IzoLoader& loader) = 0;
    virtual void Load(IzoLoader& loader) = 0;
    virtual void Notify(std::uint32_t word) = 0;
    virtual bool ResolveText(std::string_view text, std::uint32_t a, std::uint32_t b) = 0;
    virtual bool ResolveReference(std::uint32_t a, std::uint32_t b) = 0;
};

// The root interface, which the database's own per-object loader also implements.
class CZORULoaderInterface {
  public:
    virtual ~CZORULoaderInterface() = default;

    // False when the id has no text.
    virtual bool GetStringCopy(std::uint32_t stringId, std::string& out) = 0;
    // The engine material of an id; id 0 gives null and false, an unknown id the default
    // material. True when the handle is set.
    virtual bool GetMaterial(std::uint32_t materialId, Material_*& out) = 0;
    // Copies the text of the id out, then offers it to the resolvers in attach order; true
    // when one of them resolved it.
    virtual bool ResolveString(std::uint32_t stringId, std::string& out, std::uint32_t a,
                               std::uint32_t b) = 0;
    virtual bool ResolveReference(std::uint32_t a, std::uint32_t b) = 0;
};

// A blob as the loader holds it: valid while the loader lives.
struct BlobView {
    std::span<const std::uint8_t> bytes;
};

// An embedded file read back from its chunk.
struct EmbeddedFile {
    std::uint32_t nameId = 0;
    std::vector<std::uint8_t> bytes;
};

class IzoLoader : public CZORULoaderInterface {
  public:
    // Reads an embedded-file chunk; nullopt when it is absent, corrupt or empty.
    virtual std::optional<EmbeddedFile> GetChunkCopy(std::uint32_t chunkId) = 0;
    virtual bool HasChunk(std::uint32_t chunkId) const = 0;
    virtual std::optional<ChunkDirectoryEntry> GetChunkEntry(std::uint32_t chunkId) const = 0;
    // The verified data of a chunk; nullopt when it is absent or corrupt. Users read their own
    // chunks with it.
    virtual std::optional<std::vector<std::uint8_t>> ReadChunk(std::uint32_t chunkId) = 0;

    virtual std::optional<std::string_view> GetStringById(std::uint32_t stringId) const = 0;
    // Blob ids count from 1; nullopt for 0, unknown ids and blobs of no bytes.
    virtual std::optional<BlobView> GetBlob(std::uint32_t blobId) const = 0;

    // The user's objects, registered under the ids they were saved with. Null for 0 and for
    // ids beyond the table.
    virtual void* GetObject(std::uint32_t id) const = 0;
    // Stores `object` under `id`; false when the id holds another object (which stays), or
    // when the id is larger than any container could hold.
    virtual bool RegisterObject(std::uint32_t id, void* object) = 0;

    // Style records by their 0-based id; the map's default record for an unknown id.
    virtual const zopSnap& GetSnap(std::uint16_t id) const = 0;
    virtual const zopPartList& GetPartList(std::uint16_t id) const = 0;
    virtual const zopLine& GetLine(std::uint16_t id) const = 0;
    virtual const zopFill& GetFill(std::uint16_t id) const = 0;
    virtual const zopHatch& GetHatch(std::uint16_t id) const = 0;
    virtual const zopFont& GetFont(std::uint16_t id) const = 0;
    virtual const zopLineNFill& GetLineNFill(std::uint16_t id) const = 0;
    // False for an id past the loaded records.
    virtual bool GetLineNFillCopy(std::uint16_t id, zopLineNFill& out) const = 0;
    virtual const zopPoly& GetPoly(std::uint16_t id) const = 0;

    // False for id 0 and for an id whose material did not load; else `out` holds it.
    virtual bool GetMaterialWrapper(std::uint16_t id, zoruvis::zvhMaterialWrapper& out) = 0;
    // The texture of a 0-based id; an empty wrapper for an unknown id.
    virtual const zoruvis::zvhTextureWrapper& GetTexture(std::uint16_t id) const = 0;
    virtual const zoruvis::ModelLoadRef& GetModelLoadRef(std::uint16_t id) const = 0;
    virtual const zoruvis::ModelLoadRefEx& GetModelLoadRefEx(std::uint16_t id) const = 0;

    // Reads the header, the directory, the string table and the id maps once; later calls
    // answer what the first found. With `skipMaps` only the strings and blobs are loaded.
    virtual bool LoadIdMaps(bool skipMaps) = 0;
    virtual bool Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual IzoStorage* GetStorage() = 0;
    virtual const std::string& GetName() const = 0;
    virtual void AddResolver(IzoLoaderResolver& resolver) = 0;
    virtual void NotifyResolvers(std::uint32_t word) = 0;
};

}  // namespace persistence
