#include "persistence/saver.h"

#include <limits>

#include "persistence/drawing_element.h"
#include "persistence/file_helpers.h"

namespace persistence {
namespace {

constexpr std::uint32_t kEmbeddedFileHeaderSize = 16;

}  // namespace

std::uint32_t CzoSaverDirectory::AllocateChunkId() {
    return chunk_id::kFirstEmbeddedFile + nextEmbeddedFile_++;
}

std::uint32_t CzoSaverDirectory::AddFileChunk(std::string_view path,
                                              std::optional<std::span<const std::uint8_t>> data) {
    std::optional<std::vector<std::uint8_t>> read;
    if (!data) {
        read = ReadWholeFile(std::filesystem::path(std::string(path)));
        if (!read) {
            return 0;
        }
        data = std::span<const std::uint8_t>(*read);
    }
    if (data->empty() || data->size() > std::numeric_limits<std::uint32_t>::max() -
                                            kEmbeddedFileHeaderSize - kChunkHeaderSize) {
        return 0;
    }
    base::ByteWriter header;
    header.U32(kEmbeddedFileHeaderSize);
    header.U32(kEmbeddedFileHeaderSize);
    header.U32(GetStringID(path));
    header.U32(static_cast<std::uint32_t>(data->size()));

    const std::uint32_t chunkId = AllocateChunkId();
    CzoChunkSaver& chunk = *NewChunk(chunkId);
    if (!chunk.Append(header.bytes()) || !chunk.Append(*data)) {
        chunks_.pop_back();
        return 0;
    }
    return chunkId;
}

CzoChunkSaver* CzoSaverDirectory::NewChunk(std::uint32_t chunkId) {
    chunks_.push_back(std::make_unique<CzoChunkSaver>(chunkId));
    return chunks_.back().get();
}

void CzoSaverDirectory::RegisterChunk(std::unique_ptr<CzoChunkSaver> chunk) {
    if (chunk) {
        chunks_.push_back(std::move(chunk));
    }
}

bool CzoSaverDirectory::AddChunk(std::uint32_t chunkId, std::span<const std::uint8_t> data) {
    return NewChunk(chunkId)->Append(data);
}

bool CzoSaverDirectory::AddChunkBlock(std::uint32_t chunkId, std::span<const std::uint8_t> block) {
    return NewChunk(chunkId)->AppendBlock(block);
}

void CzoSaverDirectory::AttachClient(IzoSaverClient& client) {
    client.Attach(*this);
    clients_.push_back(&client);
}

void CzoSaverDirectory::NotifyClients(std::uint32_t word) {
    for (auto* client : clients_) {
        client->Notify(word);
    }
}

bool CzoSaverDirectory::HasPendingClient() {
    for (auto* client : clients_) {
        if (client->HasPendingWork()) {
            return true;
        }
    }
    return false;
}

bool CzoSaverDirectory::SaveClients() {
    bool ok = true;
    for (auto* client : clients_) {
        ok = client->Save(*this) && ok;
    }
    return ok;
}

bool CzoSaverDirectory::WriteChunkDirectory() {
    ChunkDirectoryHeader header;
    for (const auto& chunk : chunks_) {
        header.entryCount += chunk->HasData() ? 1 : 0;
    }
    base::ByteWriter out;
    header.Write(out);
    // The first chunk follows the directory; each next one follows its predecessor's data.
    std::uint64_t offset = std::uint64_t{storage_.GetPosition()} + kDirectoryHeaderSize +
                           std::uint64_t{kDirectoryEntrySize} * header.entryCount;
    for (const auto& chunk : chunks_) {
        if (!chunk->HasData()) {
            continue;
        }
        if (offset > std::numeric_limits<std::uint32_t>::max()) {
            return false;
        }
        chunk->BuildDirectoryEntry(static_cast<std::uint32_t>(offset)).Write(out);
        offset += kChunkHeaderSize + std::uint64_t{chunk->GetSize()};
    }
    if (offset > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    return storage_.Write(out.bytes());
}

bool CzoSaverDirectory::WriteChunks() {
    for (const auto& chunk : chunks_) {
        if (chunk->HasData() && !chunk->WriteTo(storage_)) {
            return false;
        }
    }
    return true;
}

std::uint32_t CzoSaver::GetTextureNameID(std::string_view name) {
    const std::string text(name);
    textures_.GetTextureID(zoruvis::zvhTextureWrapper(text.c_str(), nullptr));
    return GetStringID(name);
}

std::uint32_t CzoSaver::GetModelLoadRefNameID(std::string_view name) {
    modelRefs_.GetID(zoruvis::ModelLoadRef(name, 1, 1, nullptr));
    return GetStringID(name);
}

std::uint32_t CzoSaver::AddBlobReference(std::string_view name, bool* pending) {
    blobReferences_.AddReference(std::string(name));
    if (pending != nullptr) {
        *pending = GetOption() != 0 ? false : HasPendingClient();
    }
    return GetStringID(name);
}

std::uint32_t CzoSaver::QueryBlobReference(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    auto* handler = blobReferences_.handler();
    return handler != nullptr ? handler->Query(a, b, c) : 0;
}

std::uint32_t CzoSaver::GetObjectID(const void* object) {
    if (object == nullptr) {
        return 0;
    }
    const auto next = static_cast<std::uint32_t>(objects_.size() + 1);
    return objects_.try_emplace(object, next).first->second;
}

std::uint32_t CzoSaver::GetDrawingElementID(IzoSaver& into, const IzoDrawingElement* element) {
    if (element == nullptr) {
        return 0;
    }
    if (const auto found = drawingElements_.find(element); found != drawingElements_.end()) {
        return found->second;
    }
    // An element that cannot be stored is remembered as 0, so it keeps answering 0.
    std::uint32_t id = 0;
    if (const auto snapshot = SnapshotDrawingElement(*element)) {
        id = into.GetBlobID(*snapshot, true);
    }
    drawingElements_.emplace(element, id);
    return id;
}

// Chunk ids in the order the maps are written. Maps whose records refer to other maps come
// before those maps, so that the ids they hand out while they are written are still stored.
bool CzoSaver::SaveIdMaps() {
    const std::pair<CObjToIDBase*, std::uint32_t> maps[] = {
        {&modelRefs_, chunk_id::kModelLoadRefs},
        {&modelRefsEx_, chunk_id::kModelLoadRefsEx},
        {&styles_.polys, chunk_id::kPolygons},
        {&materials_, chunk_id::kMaterials},
        {&textures_, chunk_id::kTextures},
        {&styles_.lineNFills, chunk_id::kLineNFills},
        {&styles_.fonts, chunk_id::kFonts},
        {&styles_.hatches, chunk_id::kHatches},
        {&styles_.fills, chunk_id::kFills},
        {&styles_.lines, chunk_id::kLines},
        {&styles_.snaps, chunk_id::kSnaps},
        {&styles_.partLists, chunk_id::kPartLists},
        {&blobs_, chunk_id::kBlobs},
    };
    for (const auto& [map, chunkId] : maps) {
        if (!map->SaveIdMapToChunk(*this, chunkId)) {
            return false;
        }
    }
    if (strings_.IsEmpty()) {
        return true;
    }
    const auto table = strings_.Serialize();
    return table && AddChunkBlock(chunk_id::kStringTable, *table);
}

bool CzoSaver::WriteFileHeader() {
    base::ByteWriter out;
    ContainerFileHeader{type_, creator_, kFileHeaderSize}.Write(out);
    return GetStorage()->Write(out.bytes());
}

bool CzoSaver::WriteFile(bool close) {
    // The maps become chunks on the way out, so a saver writes once.
    if (written_) {
        return false;
    }
    written_ = true;
    if (!SaveClients() || !SaveIdMaps()) {
        return false;
    }
    IzoStorage& storage = *GetStorage();
    if (!storage.SeekToBegin() || !WriteFileHeader() || !WriteChunkDirectory() || !WriteChunks() ||
        !Finish()) {
        return false;
    }
    return !close || storage.Close();
}

CzoFullSaver::CzoFullSaver(const std::filesystem::path& path, const base::Guid* type) {
    auto storage = std::make_unique<CzoStorageReplacingFile>(path);
    if (!storage->IsOpen()) {
        creationError_ = storage->error();
        return;
    }
    storage_ = std::move(storage);
    saver_ = std::make_unique<CzoSaver>(*storage_, type ? *type : base::Guid{}, 0, 0);
}

bool CzoFullSaver::WriteFile() {
    return saver_ && saver_->WriteFile(true);
}

std::string CzoFullSaver::error() const {
    return storage_ ? storage_->error() : creationError_;
}

std::optional<std::vector<std::uint8_t>> SnapshotDrawingElement(const IzoDrawingElement& element) {
    std::lock_guard lock(element.DataLock());
    if (!element.StoreFlag() || element.SkipFlag()) {
        return std::nullopt;
    }
    const auto values = element.Values();
    if (values.empty() ||
        values.size() >
            (std::numeric_limits<std::uint32_t>::max() - kDrawingElementHeaderSize) / 4) {
        return std::nullopt;
    }
    const auto count = static_cast<std::uint32_t>(values.size());
    base::ByteWriter out;
    out.Reserve(kDrawingElementHeaderSize + 4 * std::size_t{count});
    out.U32(kDrawingElementHeaderSize + 4 * count);
    out.U32(kDrawingElementHeaderSize);
    for (const std::uint32_t word : element.Block()) {
        out.U32(word);
    }
    out.U32(count);
    for (const std::uint32_t word : element.OwnerWords()) {
        out.U32(word);
    }
    for (const std::uint32_t word : values) {
        out.U32(word);
    }
    return out.Take();
}

}  // namespace persistence
