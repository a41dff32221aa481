// Library databases opened as the program opens them, read-only: every root's tree walked, every
// folder's objects listed with their previews, and each object's chunks read back; its main
// chunk taken both as a material description and as a texture's image file, as the material
// and texture readers take them.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "database/database_impl.h"
#include "database/value_encoding.h"
#include "engine/resources/material_blob.h"
#include "platform/image/codec.h"

namespace {

using namespace database;

// Enough for every seed; a damaged file may claim far more.
constexpr std::size_t kMostFolders = 256;
constexpr std::size_t kMostObjects = 1024;

void ReadObject(CZDBDatabase& db, const DBObjID& object) {
    std::vector<std::uint8_t> main;
    if (db.ReadChunk(object, 1, main)) {
        (void)ReadMaterialDescBlob(main);
        (void)image::Decode(main);
    }
    (void)db.ReadChunkBitmap(object, 1);
    base::zoruVector<ObjChunkData> chunks;
    (void)db.GetAllChunks(object, chunks);
    for (const ObjChunkData& chunk : chunks) {
        base::zoruVector<ObjChunkStrings> strings;
        (void)db.GetChunkStrings(object, chunk.ChunkID, strings);
    }
    std::vector<std::uint8_t> preview;
    if (db.GetPreviewData(object, preview)) {
        (void)DecodeStoredImage(preview);
    }
    base::zoruVector<ObjLodAlternativeInfoItem> alternatives;
    (void)db.GetLodAlternatives(object, false, alternatives);
    base::zoruVector<std::string> keywords;
    (void)db.GetKeywords(object, keywords);
    base::zoruVector<DBProps::DBPropertyValue> properties;
    (void)db.GetProperties(0, object.ID, 0, properties);
    base::zoruVector<DBObjID> parents;
    (void)db.GetObjectParents(object, parents);
}

void ReadLibrary(CZDBDatabase& db) {
    base::zoruVector<RootInfoItem> roots;
    if (!db.GetRoots(roots)) {
        return;
    }
    std::vector<DBObjID> pending;
    for (const RootInfoItem& root : roots) {
        pending.push_back({root.DBID, root.ID, kFolderKind});
    }
    std::set<std::uint32_t> seenFolders;
    std::set<std::uint32_t> seenObjects;
    while (!pending.empty() && seenFolders.size() < kMostFolders) {
        const DBObjID folder = pending.back();
        pending.pop_back();
        if (!seenFolders.insert(folder.ID).second) {
            continue;
        }
        base::zoruVector<HierObjInfoItem> children;
        (void)db.GetNodeChildren(folder, children, false);
        for (const HierObjInfoItem& child : children) {
            pending.push_back(child.Id());
        }
        base::zoruVector<HierObjInfoItem> objects;
        (void)db.GetObjectsOfNode(folder, objects, false, nullptr);
        for (const HierObjInfoItem& object : objects) {
            if (seenObjects.size() < kMostObjects && seenObjects.insert(object.ID).second) {
                ReadObject(db, object.Id());
            }
        }
        base::zoruVector<DBObjID> path;
        std::uint32_t rootType = 0;
        (void)db.GetNodePath(folder, path, &rootType);
    }
    base::zoruVector<HierObjInfoItem> found;
    (void)db.FindObjectsByName("*", found, 0, true, nullptr);
    base::zoruVector<DBProps::DBPropertyHeader> definitions;
    (void)db.GetPropertyDefinitions(definitions);
    base::zoruVector<NameLanguage> languages;
    (void)db.GetNameLanguages(languages);
}

// The fuzz input as a file of its own. The database library resolves the name it is given to
// the file's real path, which a memory file does not have.
class InputFile {
  public:
    InputFile(const std::uint8_t* data, std::size_t size) {
        std::error_code error;
        folder_ = std::filesystem::temp_directory_path(error) /
                  ("zenor-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_, error);
        path_ = folder_ / "input.mdb";
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        ok_ = static_cast<bool>(out.flush());
    }
    ~InputFile() {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool ok() const { return ok_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
    bool ok_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InputFile file(data, size);
    if (!file.ok()) {
        return 0;
    }
    CZDBDatabaseImpl* db = CZDBDatabaseImpl::Create(1, nullptr, file.path(), 0, true, 0,
                                                    std::make_shared<IdCounters>());
    if (db == nullptr) {
        return 0;
    }
    ReadLibrary(*db);
    db->Release();
    return 0;
}
