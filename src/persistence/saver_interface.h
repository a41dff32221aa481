#pragma once
// What the users of a container see while they save: texts, styles, blobs and objects turn
// into small ids, and their own chunks are added by id.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "persistence/engine_handles_fwd.h"
#include "persistence/style_records.h"

namespace persistence {

class IzoSaver;
class IzoStorage;
class CzoChunkSaver;
class CzoSaver;
class IzoDrawingElement;

// A party that takes part in a save: it is told when it is attached, adds its own chunks when
// the container is about to be written, and can say whether it still has work pending.
class IzoSaverClient {
  public:
    virtual ~IzoSaverClient() = default;
    virtual void Attach(IzoSaver& saver) = 0;
    // Called before the id maps are written; false fails the save.
    virtual bool Save(IzoSaver& saver) = 0;
    virtual void Notify(std::uint32_t word) = 0;
    virtual bool HasPendingWork() = 0;
};

// Is told of every named blob reference entered in a save, and answers queries about them.
class IBlobReferenceHandler {
  public:
    virtual ~IBlobReferenceHandler() = default;
    virtual void OnBlobReference(std::string_view name) = 0;
    virtual std::uint32_t Query(std::uint32_t a, std::uint32_t b, std::uint32_t c) = 0;
};

// The root interface, which the database's own per-object saver also implements.
class CZORUSaverInterface {
  public:
    virtual ~CZORUSaverInterface() = default;

    // The string id of a text; never 0 (a missing text is stored as kNoStringId).
    virtual std::uint32_t AddString(std::string_view text) = 0;
    // The id of an engine material (1, 2, 3 ... in first-use order); 0 for null.
    virtual std::uint16_t AddMaterial(Material_* material) = 0;
    // The string id of an object file name, also entered as a model reference.
    virtual std::uint32_t AddModelLoadRefName(std::string_view name) = 0;
    // The string id of a texture name, also entered in the texture map.
    virtual std::uint32_t AddTextureName(std::string_view name) = 0;
    virtual std::uint32_t AddStringEx(std::string_view text, std::uint32_t ignored) = 0;
    // Enters a named blob reference and returns the string id of the name. `pending`, when
    // given, tells whether an attached client still has work (always false with the option
    // byte set).
    virtual std::uint32_t AddBlobReference(std::string_view name, bool* pending) = 0;
    // Forwarded to the blob-reference handler; 0 without one.
    virtual std::uint32_t QueryBlobReference(std::uint32_t a, std::uint32_t b, std::uint32_t c) = 0;
    virtual bool Finish() = 0;
};

class IzoSaver : public CZORUSaverInterface {
  public:
    // The id of the next embedded-file chunk: 32768, 32769, ...
    virtual std::uint32_t AllocateChunkId() = 0;
    // Embeds a file as a chunk of its own, read from `path` when `data` is not given; the chunk
    // id, or 0 when there is nothing to embed or the file cannot be read.
    virtual std::uint32_t AddFileChunk(std::string_view path,
                                       std::optional<std::span<const std::uint8_t>> data) = 0;
    // Adds a chunk whose bytes the caller fills; the saver owns it. Null from a saver that
    // keeps no chunks of its own.
    virtual CzoChunkSaver* NewChunk(std::uint32_t chunkId) = 0;
    virtual void RegisterChunk(std::unique_ptr<CzoChunkSaver> chunk) = 0;
    // False (and no data) for an empty span or when memory runs out.
    virtual bool AddChunk(std::uint32_t chunkId, std::span<const std::uint8_t> data) = 0;
    // A block whose first word is its own size.
    virtual bool AddChunkBlock(std::uint32_t chunkId, std::span<const std::uint8_t> block) = 0;

    virtual std::uint32_t GetStringID(std::string_view text) = 0;
    // Every call adds a blob; ids count 1, 2, 3 ... Without `copy` the caller's bytes must
    // live until the container is written.
    virtual std::uint32_t GetBlobID(std::span<const std::uint8_t> data, bool copy) = 0;
    // 0 for null; otherwise 1, 2, 3 ... in first-use order.
    virtual std::uint32_t GetObjectID(const void* object) = 0;

    // Style ids count from 0 in first-use order; equal records share one id.
    virtual std::uint16_t GetSnapID(const zopSnap& snap) = 0;
    virtual std::uint16_t GetPartListID(const zopPartList& partList) = 0;
    virtual std::uint16_t GetLineID(const zopLine& line) = 0;
    virtual std::uint16_t GetFillID(const zopFill& fill) = 0;
    virtual std::uint16_t GetHatchID(const zopHatch& hatch) = 0;
    virtual std::uint16_t GetFontID(const zopFont& font) = 0;
    virtual std::uint16_t GetLineNFillID(const zopLineNFill& lineNFill) = 0;
    virtual std::uint16_t GetPolyID(const zopPoly& poly) = 0;

    // Engine objects: materials count from 1 (0 for an empty wrapper), textures and model
    // references from 0; equal ones share one id.
    virtual std::uint16_t GetMaterialID(const zoruvis::zvhMaterialWrapper& material) = 0;
    virtual std::uint16_t GetTextureID(const zoruvis::zvhTextureWrapper& texture) = 0;
    virtual std::uint32_t GetTextureNameID(std::string_view name) = 0;
    virtual std::uint16_t GetModelLoadRefID(const zoruvis::ModelLoadRef& reference) = 0;
    virtual std::uint16_t GetModelLoadRefExID(const zoruvis::ModelLoadRefEx& reference) = 0;
    virtual std::uint32_t GetModelLoadRefNameID(std::string_view name) = 0;

    // The blob id of a drawing element's snapshot, stored through `into` the first time the
    // element is asked for; 0 for null and for an element that cannot be stored.
    virtual std::uint32_t GetDrawingElementID(IzoSaver& into, const IzoDrawingElement* element) = 0;

    // Writes the whole container; false when anything could not be written, in which case a
    // file being replaced keeps its old content.
    virtual bool WriteFile(bool close) = 0;
    virtual IzoStorage* GetStorage() = 0;
    virtual std::uint8_t GetOption() const = 0;
    virtual void AttachClient(IzoSaverClient& client) = 0;
    virtual void NotifyClients(std::uint32_t word) = 0;
    virtual bool HasPendingClient() = 0;
    virtual CzoSaver* GetFullSaver() = 0;
};

}  // namespace persistence
