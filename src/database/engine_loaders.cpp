#include "database/engine_loaders.h"

#include <cstdlib>
#include <cstring>

#include "database/manager.h"
#include "database/value_encoding.h"
#include "engine/geometry/model.h"
#include "engine/loaders/loader.h"
#include "engine/zv_api.h"
#include "platform/base/format.h"
#include "platform/sql/database.h"

namespace database {
namespace {

constexpr std::uint32_t kTextureKind = 0;
constexpr std::uint32_t kObjectKindLoader = 2;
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

// An object's data, and its encyclopaedia reference as the loader's value.
int ReadObject(const LoaderRequestStruct_TYP* request, void** data, std::uint32_t* size,
               std::uintptr_t* loaderName, std::uintptr_t* loaderValue) {
    const int result = ReadChunkOne(request, data, size, loaderName, nullptr);
    if (loaderValue != nullptr) {
        *loaderValue = 0;
        HierObjInfoItem item;
        if (result == kLoaderLoaded && ParseObjectReference(request->name, item)) {
            *loaderValue = Registration(request->userData).databases().GetEncycRef(item.Id());
        }
    }
    return result;
}

// The database properties of an object, as the model's named values.
void GiveProperties(CZDBEngineLoaders& loaders, const DBObjID& id, Model_* model) {
    CZDBManager* manager = loaders.manager();
    if (manager == nullptr || !manager->HasDatabaseWithFlags(kProperties) ||
        !manager->HasDatabase(id.DBID, kProperties)) {
        return;
    }
    base::zoruVector<DBProps::DBPropertyValue> values;
    if (!loaders.databases().GetProperties(id.DBID, id.ID, 0, values) || values.empty()) {
        return;
    }
    base::zoruVector<ModelProperty> properties;
    for (const DBProps::DBPropertyValue& value : values) {
        properties.Append({value.PropName, value.Type == DBProps::kNumberProperty
                                               ? base::Format("%g", value.DblVal)
                                               : value.StrVal});
    }
    ZVSetModelProperties(model, &properties);
}

// A plant's growth from its encyclopaedia row: sizes are stored in centimetres.
void GiveGrowth(CZDBEngineLoaders& loaders, const DBObjID& id, std::uint32_t reference,
                Model_* model) {
    CZDBManager* manager = loaders.manager();
    std::string folder;
    sql::Database* encyclopaedia =
        manager != nullptr ? manager->GetEncyclopaedia(id.DBID, folder) : nullptr;
    if (encyclopaedia == nullptr) {
        return;
    }
    auto row = encyclopaedia->Query(
        "SELECT [Wuchshöhe von (in cm)], [Wuchshöhe bis (in cm)], [Durchmesser von (in cm)], "
        "[Durchmesser bis (in cm)], [Wachstumsgeschwindigkeit] FROM Tabelle1 WHERE NR=?",
        {std::int64_t{reference}});
    if (!row.ok() || !row.Step()) {
        return;
    }
    auto number = [&](int column) {
        const auto value = row.GetDouble(column);
        return value ? *value : row.GetLong(column).value_or(0);
    };
    ZVSetModelGrowth(model, static_cast<float>(number(2) / 100),
                     static_cast<float>(number(3) / 100), static_cast<float>(number(0) / 100),
                     static_cast<float>(number(1) / 100), static_cast<float>(number(4)));
}

// Called once the model is built from the data: it takes the object's properties and growth.
void FreeObject(void* userData, void* data, std::uintptr_t loaderName, std::uintptr_t loaderValue,
                LoadedPart_* part) {
    auto* model = dynamic_cast<Model_*>(part);
    HierObjInfoItem item;
    const char* name = reinterpret_cast<const char*>(loaderName);
    if (model != nullptr && name != nullptr && ParseObjectReference(name, item)) {
        GiveProperties(Registration(userData), item.Id(), model);
        if (loaderValue != 0) {
            GiveGrowth(Registration(userData), item.Id(), static_cast<std::uint32_t>(loaderValue),
                       model);
        }
    }
    FreeChunkOne(userData, data, loaderName, loaderValue, part);
}

// The level-of-detail (untagged) or tagged alternatives of an object, by reference text.
template <typename Entry>
int ListAlternatives(void* userData, const char* name, std::vector<Entry>* out, bool untagged) {
    HierObjInfoItem item;
    if (name == nullptr || std::strncmp(name, "*0", 2) != 0 || !ParseObjectReference(name, item)) {
        return kLoaderNotMine;
    }
    base::zoruVector<ObjLodAlternativeInfoItem> alternatives;
    if (!Registration(userData).databases().GetLodAlternatives(item.Id(), untagged, alternatives)) {
        return kLoaderNotFound;
    }
    for (const ObjLodAlternativeInfoItem& alternative : alternatives) {
        HierObjInfoItem named;
        named.DBID = alternative.DBID;
        named.ID = alternative.ID;
        named.Guid = alternative.Guid;
        out->push_back({FormatDBObjectReference(named),
                        untagged ? alternative.Threshold : static_cast<float>(alternative.Tag)});
    }
    return kLoaderLoaded;
}

int LodLevels(void* userData, const char* name, std::vector<LoaderLODStruct_TYP>* levels) {
    return ListAlternatives(userData, name, levels, true);
}

int TaggedAlternatives(void* userData, const char* name,
                       std::vector<LoaderAlternativeStruct_TYP>* alternatives) {
    return ListAlternatives(userData, name, alternatives, false);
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

Loader_* Register(std::uint32_t kind, LoaderReadFn read, LoaderFreeFn free, void* userData,
                  LoaderLodLevelsFn lodLevels = nullptr,
                  LoaderAlternativesFn alternatives = nullptr) {
    LoaderDescStruct_TYP desc;
    desc.read = read;
    desc.free = free;
    desc.userData = userData;
    desc.getLodLevels = lodLevels;
    desc.getAlternatives = alternatives;
    Loader_* loader = nullptr;
    if (base::Failed(ZVCreateLoader(kind, &desc, kFirstPriority, &loader))) {
        return nullptr;
    }
    return loader;
}

}  // namespace

CZDBEngineLoaders::CZDBEngineLoaders(CZDBDatabase* databases, CZDBManager* manager,
                                     bool holdReference)
    : databases_(databases), manager_(manager), held_(holdReference ? databases : nullptr) {
    if (databases_ == nullptr) {
        return;
    }
    objects_ = Register(kObjectKindLoader, &ReadObject, &FreeObject, this, &LodLevels,
                        &TaggedAlternatives);
    textures_ = Register(kTextureKind, &ReadChunkOne, &FreeChunkOne, this);
    materials_ = Register(kMaterialKind, &ReadChunkOne, &FreeChunkOne, this);
    chunkLists_ = Register(kChunkListKind, &ReadChunkList, &FreeChunkList, this);
}

CZDBEngineLoaders::~CZDBEngineLoaders() {
    for (Loader_** loader : {&objects_, &materials_, &textures_, &chunkLists_}) {
        if (*loader != nullptr) {
            ZVReleaseLoader(loader);
        }
    }
}

}  // namespace database
