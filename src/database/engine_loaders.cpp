#include "database/engine_loaders.h"

#include <cstdlib>
#include <cstring>

#include "database/value_encoding.h"
#include "engine/loaders/loader.h"
#include "engine/zv_api.h"

namespace database {
namespace {

constexpr std::uint32_t kTextureKind = 0;
constexpr std::uint32_t kMaterialKind = 1;
constexpr std::uint32_t kChunkListKind = 4;
constexpr std::uint8_t kFirstPriority = 1;

CZDBEngineLoaders& Registration(void* userData) {
    return *static_cast<CZDBEngineLoaders*>(userData);
}

// The object a request names, checked by the database; the name handed back is the reference
// formatted again from what was parsed.
int Resolve(const LoaderRequestStruct_TYP* request, HierObjInfoItem& item) {
    const char* name = request->name;
    if (name == nullptr || std::strncmp(name, "*0", 2) != 0 || !ParseObjectReference(name, item)) {
        return kLoaderNotMine;
    }
    if (!Registration(request->userData).databases().ParseObjectReference(name, item)) {
        return kLoaderNotFound;
    }
    return kLoaderLoaded;
}

std::uintptr_t NameCopy(const HierObjInfoItem& item) {
    return reinterpret_cast<std::uintptr_t>(strdup(FormatDBObjectReference(item).c_str()));
}

int ReadChunkOne(const LoaderRequestStruct_TYP* request, void** data, std::uint32_t* size,
                 std::uintptr_t* loaderName, std::uintptr_t* loaderValue) {
    HierObjInfoItem item;
    if (const int result = Resolve(request, item); result != kLoaderLoaded) {
        return result;
    }
    std::vector<std::uint8_t> bytes;
    if (!Registration(request->userData).databases().ReadChunk(item.Id(), 1, bytes)) {
        *size = 0;
        *loaderName = 0;
        return kLoaderNotFound;
    }
    auto* copy = new std::uint8_t[bytes.empty() ? 1 : bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    *data = copy;
    *size = static_cast<std::uint32_t>(bytes.size());
    *loaderName = NameCopy(item);
    if (loaderValue != nullptr) {
        *loaderValue = 0;
    }
    return kLoaderLoaded;
}

void FreeChunkOne(void*, void* data, std::uintptr_t loaderName, std::uintptr_t, LoadedPart_*) {
    delete[] static_cast<std::uint8_t*>(data);
    std::free(reinterpret_cast<char*>(loaderName));
}

int ReadChunkList(const LoaderRequestStruct_TYP* request, void** data, std::uint32_t* size,
                  std::uintptr_t* loaderName, std::uintptr_t* loaderValue) {
    if (loaderValue != nullptr) {
        *loaderValue = 0;
    }
    HierObjInfoItem item;
    if (const int result = Resolve(request, item); result != kLoaderLoaded) {
        return result;
    }
    base::zoruVector<ObjChunkData> chunks;
    if (!Registration(request->userData).databases().GetAllChunks(item.Id(), chunks) ||
        chunks.empty()) {
        *data = nullptr;
        *loaderName = 0;
        return kLoaderNotFound;
    }
    auto* list = new ChunkList{static_cast<std::uint32_t>(chunks.size()),
                               new ChunkListRecord[chunks.size()]};
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const auto& chunk = chunks[i];
        auto* bytes = new std::uint8_t[chunk.Data.empty() ? 1 : chunk.Data.size()];
        std::memcpy(bytes, chunk.Data.data(), chunk.Data.size());
        list->Records[i] = {chunk.ChunkID, bytes, static_cast<std::uint32_t>(chunk.Data.size())};
    }
    *data = list;
    *size = sizeof(std::uint32_t) * 2;
    *loaderName = NameCopy(item);
    return kLoaderLoaded;
}

void FreeChunkList(void*, void* data, std::uintptr_t loaderName, std::uintptr_t, LoadedPart_*) {
    if (auto* list = static_cast<ChunkList*>(data)) {
        for (std::uint32_t i = 0; i < list->Count; ++i) {
            delete[] list->Records[i].Data;
        }
        delete[] list->Records;
        delete list;
    }
    std::free(reinterpret_cast<char*>(loaderName));
}

Loader_* Register(std::uint32_t kind, LoaderReadFn read, LoaderFreeFn free, void* userData) {
    LoaderDescStruct_TYP desc;
    desc.read = read;
    desc.free = free;
    desc.userData = userData;
    Loader_* loader = nullptr;
    if (base::Failed(ZVCreateLoader(kind, &desc, kFirstPriority, &loader))) {
        return nullptr;
    }
    return loader;
}

}  // namespace

CZDBEngineLoaders::CZDBEngineLoaders(CZDBDatabase* databases, bool holdReference)
    : databases_(databases), held_(holdReference ? databases : nullptr) {
    if (databases_ == nullptr) {
        return;
    }
    textures_ = Register(kTextureKind, &ReadChunkOne, &FreeChunkOne, this);
    materials_ = Register(kMaterialKind, &ReadChunkOne, &FreeChunkOne, this);
    chunkLists_ = Register(kChunkListKind, &ReadChunkList, &FreeChunkList, this);
}

CZDBEngineLoaders::~CZDBEngineLoaders() {
    for (Loader_** loader : {&materials_, &textures_, &chunkLists_}) {
        if (*loader != nullptr) {
            ZVReleaseLoader(loader);
        }
    }
}

}  // namespace database
