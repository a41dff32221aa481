#include "persistence/loader.h"

#include <new>

#include "persistence/string_table.h"
#include "platform/base/file.h"

namespace persistence {
namespace {

constexpr std::uint32_t kEmbeddedFileHeaderSize = 16;

// Reads `size` bytes at the storage's position, after checking that they are there.
std::optional<std::vector<std::uint8_t>> ReadBytes(IzoStorage& storage, std::uint64_t size) {
    const std::uint32_t position = storage.GetPosition();
    const std::uint32_t length = storage.GetLength();
    if (position > length || size > length - position) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (!storage.ReadExactly(bytes.data(), static_cast<std::uint32_t>(size))) {
        return std::nullopt;
    }
    return bytes;
}

bool Skip(IzoStorage& storage, std::uint32_t count) {
    return count == 0 || storage.Seek(count, SeekOrigin::Current).has_value();
}

}  // namespace

CzoChunkLoader::CzoChunkLoader(IzoStorage& storage, const ChunkDirectoryEntry& entry)
    : entry_(entry) {
    if (entry.dataSize == 0 || !storage.Seek(entry.offset, SeekOrigin::Begin)) {
        return;
    }
    const auto header = ReadBytes(storage, kChunkHeaderSize);
    if (!header) {
        return;
    }
    base::ByteReader reader(*header);
    ChunkDirectoryEntry stored;
    stored.chunkId = reader.U32();
    stored.reserved = reader.U32();
    stored.dataSize = reader.U32();
    stored.checksum = reader.U32();
    if (!stored.SameChunkHeader(entry)) {
        return;
    }
    auto data = ReadBytes(storage, entry.dataSize);
    if (!data || ChunkByteSum(*data) != entry.checksum) {
        return;
    }
    data_ = std::move(data);
}

bool CzoLoaderDirectory::ReadDirectory() {
    const auto headerBytes = ReadBytes(storage_, kDirectoryHeaderSize);
    if (!headerBytes) {
        return false;
    }
    base::ByteReader headerReader(*headerBytes);
    const auto header = ChunkDirectoryHeader::Read(headerReader);
    if (!header || header->headerSize < kDirectoryHeaderSize ||
        header->entrySize < kDirectoryEntrySize ||
        !Skip(storage_, header->headerSize - kDirectoryHeaderSize)) {
        return false;
    }
    const auto entries = ReadBytes(storage_, std::uint64_t{header->entryCount} * header->entrySize);
    if (!entries) {
        return false;
    }
    std::map<std::uint32_t, ChunkDirectoryEntry> directory;
    base::ByteReader reader(*entries);
    for (std::uint32_t i = 0; i < header->entryCount; ++i) {
        auto entryReader = reader.Sub(header->entrySize);
        const auto entry = ChunkDirectoryEntry::Read(entryReader);
        if (!entry) {
            return false;
        }
        // The first entry of an id counts.
        directory.try_emplace(entry->chunkId, *entry);
    }
    directory_ = std::move(directory);
    return true;
}

bool CzoLoaderDirectory::HasChunk(std::uint32_t chunkId) const {
    return directory_ && directory_->contains(chunkId);
}

std::optional<ChunkDirectoryEntry> CzoLoaderDirectory::GetChunkEntry(std::uint32_t chunkId) const {
    if (!directory_) {
        return std::nullopt;
    }
    const auto found = directory_->find(chunkId);
    if (found == directory_->end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::vector<std::uint8_t>> CzoLoaderDirectory::ReadChunk(std::uint32_t chunkId) {
    const auto entry = GetChunkEntry(chunkId);
    if (!entry) {
        return std::nullopt;
    }
    return CzoChunkLoader(storage_, *entry).Take();
}

std::optional<EmbeddedFile> CzoLoaderDirectory::GetChunkCopy(std::uint32_t chunkId) {
    const auto data = ReadChunk(chunkId);
    if (!data) {
        return std::nullopt;
    }
    auto block = ReadBlock(*data, kEmbeddedFileHeaderSize);
    if (!block) {
        return std::nullopt;
    }
    EmbeddedFile file;
    file.nameId = block->header.U32();
    const std::uint32_t size = block->header.U32();
    const auto payload = block->payload.Bytes(size);
    if (!block->payload.ok() || size == 0) {
        return std::nullopt;
    }
    file.bytes.assign(payload.begin(), payload.end());
    return file;
}

void CzoLoaderDirectory::AddResolver(IzoLoaderResolver& resolver) {
    resolver.Attach(*this);
    resolvers_.push_back(&resolver);
}

void CzoLoaderDirectory::NotifyResolvers(std::uint32_t word) {
    for (auto* resolver : resolvers_) {
        resolver->Notify(word);
    }
}

void CzoLoaderDirectory::LoadResolvers() {
    for (auto* resolver : resolvers_) {
        resolver->Load(*this);
    }
}

bool CzoLoaderDirectory::ResolveString(std::uint32_t stringId, std::string& out, std::uint32_t a,
                                       std::uint32_t b) {
    GetStringCopy(stringId, out);
    for (auto* resolver : resolvers_) {
        if (resolver->ResolveText(out, a, b)) {
            return true;
        }
    }
    return false;
}

bool CzoLoaderDirectory::ResolveReference(std::uint32_t a, std::uint32_t b) {
    for (auto* resolver : resolvers_) {
        if (resolver->ResolveReference(a, b)) {
            return true;
        }
    }
    return false;
}

CzoLoader::CzoLoader(IzoStorage& storage, TypeValidator validator, std::string name)
    : CzoLoaderDirectory(storage), validator_(std::move(validator)), name_(std::move(name)) {}

bool CzoLoader::CheckFileHeader() {
    const auto bytes = ReadBytes(storage_, kFileHeaderSize);
    if (!bytes) {
        return false;
    }
    base::ByteReader reader(*bytes);
    const auto header = ContainerFileHeader::Read(reader);
    if (!header) {
        return false;
    }
    if (!header->type.IsNull() && validator_ && !validator_(header->type)) {
        return false;
    }
    return Skip(storage_, header->headerSize - kFileHeaderSize);
}

bool CzoLoader::LoadStringTable() {
    const auto data = ReadChunk(chunk_id::kStringTable);
    if (!data) {
        return false;
    }
    auto table = ParseStringTable(*data);
    if (!table) {
        return false;
    }
    strings_ = std::move(*table);
    return true;
}

bool CzoLoader::LoadIdMaps(bool skipMaps) {
    if (loadAttempted_) {
        return loadSucceeded_;
    }
    loadAttempted_ = true;
    if (!storage_.SeekToBegin() || !CheckFileHeader() || !ReadDirectory()) {
        return false;
    }
    LoadStringTable();
    blobs_.LoadIdMapFromChunk(*this, chunk_id::kBlobs);
    if (!skipMaps) {
        LoadResolvers();
        // Maps whose records refer to other maps load after those maps.
        const std::pair<CObjToIDBase*, std::uint32_t> maps[] = {
            {&styles_.snaps, chunk_id::kSnaps},
            {&styles_.partLists, chunk_id::kPartLists},
            {&styles_.lines, chunk_id::kLines},
            {&styles_.fills, chunk_id::kFills},
            {&styles_.hatches, chunk_id::kHatches},
            {&styles_.fonts, chunk_id::kFonts},
            {&styles_.lineNFills, chunk_id::kLineNFills},
            {&textures_, chunk_id::kTextures},
            {&materials_, chunk_id::kMaterials},
            {&styles_.polys, chunk_id::kPolygons},
            {&modelRefsEx_, chunk_id::kModelLoadRefsEx},
            {&modelRefs_, chunk_id::kModelLoadRefs},
        };
        for (const auto& [map, chunkId] : maps) {
            map->LoadIdMapFromChunk(*this, chunkId);
        }
    }
    loadSucceeded_ = true;
    return true;
}

bool CzoLoader::GetMaterial(std::uint32_t materialId, Material_*& out) {
    out = materialId == 0 ? nullptr : materials_.GetMaterial(materialId);
    return out != nullptr;
}

bool CzoLoader::GetMaterialWrapper(std::uint16_t id, zoruvis::zvhMaterialWrapper& out) {
    Material_* material = nullptr;
    if (!GetMaterial(id, material)) {
        return false;
    }
    out = materials_.GetMaterialWrapper(id);
    return true;
}

bool CzoLoader::GetStringCopy(std::uint32_t stringId, std::string& out) {
    const auto text = GetStringById(stringId);
    if (!text) {
        return false;
    }
    out = std::string(*text);
    return true;
}

std::optional<std::string_view> CzoLoader::GetStringById(std::uint32_t stringId) const {
    return StringById(strings_, stringId);
}

std::optional<BlobView> CzoLoader::GetBlob(std::uint32_t blobId) const {
    // A blob of no bytes answers as no blob.
    const auto bytes = blobs_.GetBlob(blobId);
    if (!bytes || bytes->empty()) {
        return std::nullopt;
    }
    return BlobView{*bytes};
}

void* CzoLoader::GetObject(std::uint32_t id) const {
    return id != 0 && id < objects_.size() ? objects_[id] : nullptr;
}

bool CzoLoader::RegisterObject(std::uint32_t id, void* object) {
    // Saved ids count the objects of the container, and every object takes at least a byte.
    if (id == 0 || id > storage_.GetLength()) {
        return false;
    }
    if (id >= objects_.size()) {
        try {
            objects_.reserve(objects_.size() + id + 1000);
            objects_.resize(std::size_t{id} + 1, nullptr);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    if (objects_[id] != nullptr) {
        return objects_[id] == object;
    }
    objects_[id] = object;
    return true;
}

bool CzoLoader::GetLineNFillCopy(std::uint16_t id, zopLineNFill& out) const {
    if (!styles_.lineNFills.Has(id)) {
        return false;
    }
    out = styles_.lineNFills.Get(id);
    return true;
}

CzoFullLoader::CzoFullLoader(const std::filesystem::path& path, TypeValidator validator,
                             bool skipMaps) {
    auto bytes = base::ReadFileBytes(path);
    if (!bytes) {
        return;
    }
    bytes_ = std::move(*bytes);
    storage_ = std::make_unique<CzoStorageMem>(bytes_);
    loader_ = std::make_unique<CzoLoader>(*storage_, std::move(validator), path.string());
    loader_->LoadIdMaps(skipMaps);
}

}  // namespace persistence
