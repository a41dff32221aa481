#include "database/object_io.h"

#include <algorithm>

#include "engine_client/handles.h"

namespace database {

CZDBSaver::CZDBSaver(CZDBDatabase& db, const DBObjID& object)
    : db_(db.GetDatabaseById(object.DBID) != nullptr ? *db.GetDatabaseById(object.DBID) : db),
      object_(object) {}

CZDBSaver::~CZDBSaver() {
    ReleasePending();
}

void CZDBSaver::ReleasePending() {
    for (const std::uint32_t id : stringIds_) {
        if (id != 0) {
            db_.StringReleaseUse(id);
        }
    }
    stringIds_.clear();
}

std::uint32_t CZDBSaver::AddString(std::string_view text) {
    const std::uint32_t id = db_.FindOrAddString(text);
    if (std::find(stringIds_.begin(), stringIds_.end(), id) == stringIds_.end()) {
        stringIds_.push_back(id);
    } else if (id != 0) {
        // The chunk records the string once, so it holds one use of it.
        db_.StringReleaseUse(id);
    }
    return id;
}

std::uint16_t CZDBSaver::AddMaterial(Material_* material) {
    if (material == nullptr) {
        return 0;
    }
    if (!materials_) {
        materials_ = std::make_unique<persistence::CZVHCMaterialID>();
    }
    return materials_->GetMaterialID(zoruvis::zvhMaterialWrapper(material));
}

std::uint32_t CZDBSaver::AddBlobReference(std::string_view name, bool* pending) {
    if (pending != nullptr) {
        *pending = false;
    }
    return AddString(name);
}

bool CZDBSaver::SaveMaterialChunk() {
    auto materials = std::move(materials_);
    if (!materials || materials->IsEmpty()) {
        return true;
    }
    const auto block = materials->SaveWithWrapper(*this);
    return block && WriteChunk(kObjectMaterialsChunk, *block);
}

bool CZDBSaver::WriteChunk(std::uint32_t chunk, std::span<const std::uint8_t> data) {
    std::vector<std::uint32_t> recorded;
    std::copy_if(stringIds_.begin(), stringIds_.end(), std::back_inserter(recorded),
                 [](std::uint32_t id) { return id != 0; });
    if (db_.WriteChunkWithStrings(object_, chunk, data, recorded)) {
        stringIds_.clear();  // the rows hold their uses now
        return true;
    }
    ReleasePending();
    return false;
}

CZDBLoader::CZDBLoader(CZDBDatabase& db, const DBObjID& object) : db_(db), object_(object) {
    base::zoruVector<ObjChunkStrings> strings;
    // A copy from another database keeps the source's ids per chunk: one without materials
    // has them only with its main data.
    if (!db_.GetChunkStrings(object_, kObjectMaterialsChunk, strings)) {
        db_.GetChunkStrings(object_, kObjectDataChunk, strings);
    }
    for (const ObjChunkStrings& string : strings) {
        if (string.StringID != 0) {
            strings_[string.StringID] = string.Text;
        }
    }
}

bool CZDBLoader::GetStringCopy(std::uint32_t stringId, std::string& out) {
    if (const auto found = strings_.find(stringId); found != strings_.end()) {
        out = found->second;
        return true;
    }
    if (!db_.GetStringTextOf(stringId, object_.DBID, out)) {
        out.clear();
        return false;
    }
    return true;
}

bool CZDBLoader::GetMaterial(std::uint32_t materialId, Material_*& out) {
    out = nullptr;
    if (materialId == 0) {
        return false;
    }
    if (!materials_) {
        materials_ = std::make_unique<persistence::CZVHCMaterialID>();
        std::vector<std::uint8_t> chunk;
        if (db_.ReadChunk(object_, kObjectMaterialsChunk, chunk)) {
            materials_->LoadWithWrapper(*this, chunk);
        }
    }
    if (materials_->HasMaterial(materialId)) {
        out = materials_->GetMaterial(materialId);
    }
    return out != nullptr;
}

bool CZDBLoader::LoadReferencedData(std::uint32_t stringId, std::string& reference,
                                    std::vector<std::uint8_t>& data) {
    HierObjInfoItem item;
    return GetStringCopy(stringId, reference) && db_.ParseObjectReference(reference, item) &&
           db_.ReadChunk(item.Id(), kObjectDataChunk, data);
}

}  // namespace database
