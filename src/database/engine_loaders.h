#pragma once
// Engine loaders over the libraries: textures (kind 0), materials (kind 1) and chunk lists
// (kind 4) named by object reference text ("*0;DBID;ID;{GUID};") are read out of the database
// (the cache, or one database), so the engine loads them as it loads files. Names that are no
// reference are left to the engine's other loaders.

#include <cstdint>
#include <vector>

#include "database/database.h"

class Loader_;

namespace database {

// The data a chunk-list load hands out: every chunk of the object but chunk 1.
struct ChunkListRecord {
    std::uint32_t ChunkID;
    std::uint8_t* Data;
    std::uint32_t Size;
};
struct ChunkList {
    std::uint32_t Count;
    ChunkListRecord* Records;
};

class CZDBManager;

// Objects (kind 2) load the same way; once the model is built it takes the object's database
// properties and, for a plant with an encyclopaedia reference, its growth, and the loader lists
// an object's level-of-detail and tagged alternatives.
class CZDBEngineLoaders {
  public:
    // Registers the loaders first in the engine's lists; the engine must be running. An owner
    // that the loaders live inside (the cache) does not let them hold a reference to it. The
    // manager (optional, not referenced) answers which databases have properties and opens
    // encyclopaedias.
    explicit CZDBEngineLoaders(CZDBDatabase* databases, CZDBManager* manager = nullptr,
                               bool holdReference = true);
    ~CZDBEngineLoaders();
    CZDBEngineLoaders(const CZDBEngineLoaders&) = delete;
    CZDBEngineLoaders& operator=(const CZDBEngineLoaders&) = delete;

    bool registered() const { return objects_ && textures_ && materials_ && chunkLists_; }
    CZDBDatabase& databases() { return *databases_; }
    CZDBManager* manager() { return manager_; }

  private:
    CZDBDatabase* databases_;
    CZDBManager* manager_;
    DBRef<CZDBDatabase> held_;
    Loader_* objects_ = nullptr;
    Loader_* textures_ = nullptr;
    Loader_* materials_ = nullptr;
    Loader_* chunkLists_ = nullptr;
};

}  // namespace database
