#include "database/material_import.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>

#include "database/database_impl.h"
#include "database/record_set.h"
#include "database/value_encoding.h"
#include "engine/resources/material_blob.h"
#include "engine/zv_api.h"
#include "platform/base/file.h"
#include "platform/base/format.h"
#include "platform/base/stored_name.h"
#include "platform/image/codec.h"
#include "platform/image/transform.h"

namespace database {
namespace {

constexpr std::uint32_t kTexturesRootType = 6;
constexpr std::uint32_t kImportedMaterialsRootType = 29;
constexpr std::string_view kTexturesRootName = "Textures";
constexpr std::string_view kDefaultMaterialFolder = "impMat";
constexpr int kPreviewSide = 64;

// The file behind `db`: a single database, or the cache's default one.
CZDBDatabaseImpl* FileOf(CZDBDatabase& db) {
    if (auto* impl = dynamic_cast<CZDBDatabaseImpl*>(&db)) {
        return impl;
    }
    return dynamic_cast<CZDBDatabaseImpl*>(db.GetDatabaseById(0));
}

bool IsReference(std::string_view name) {
    return name.starts_with("*0");
}

// A table of what was imported, made on first use, with an index on the column it is searched
// by: without one each import reads every row stored before it. Files of earlier runs get the
// index the first time they are searched, when they may be written.
bool EnsureImportTable(sql::Database& db, std::string_view table, std::string_view columns,
                       std::string_view key) {
    if (!db.TableExists(table) &&
        !db.Execute("CREATE TABLE " + sql::Database::QuoteIdentifier(table) + " (" +
                    std::string(columns) + ")")) {
        return false;
    }
    const std::string index = "ix" + std::string(table) + std::string(key);
    const bool indexed =
        db.QueryLong("SELECT 1 FROM sqlite_master WHERE type='index' AND name=?", {index})
            .has_value();
    if (!indexed) {
        // Only speed hangs on it: a file that refuses the index is searched row by row.
        db.Execute("CREATE INDEX " + sql::Database::QuoteIdentifier(index) + " ON " +
                   sql::Database::QuoteIdentifier(table) + " (" +
                   sql::Database::QuoteIdentifier(key) + ")");
    }
    return true;
}

bool EnsureTextureTable(sql::Database& db) {
    return EnsureImportTable(db, "tTempImpTrans", "origFileName TEXT, dbReloadID TEXT",
                             "origFileName");
}

std::string FileTitle(std::string_view name) {
    std::size_t cut = name.rfind('\\');
    if (cut == std::string_view::npos) {
        cut = name.rfind('/');
    }
    return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

// The reference text of an object of `db`, when the object exists.
std::optional<std::string> ReferenceOf(CZDBDatabase& db, const DBObjID& object) {
    HierObjInfoItem info;
    if (!db.GetItemInfoNoPreview(object, info)) {
        return std::nullopt;
    }
    info.DBID = db.GetDatabaseId();
    return FormatDBObjectReference(info);
}

// A texture file as the image decoders read it, with what they tell of it.
struct DecodedTexture {
    image::Bitmap bitmap;
    bool hasAlpha = false;
    std::optional<std::vector<std::uint8_t>> jpegFile;
};

std::optional<DecodedTexture> DecodeTextureFile(std::string_view name, bool hasAlpha) {
    std::string stored(name);
    std::replace(stored.begin(), stored.end(), '>', '\\');
    if (const auto path = base::ResolveStoredName(stored, std::filesystem::current_path())) {
        if (auto bytes = base::ReadFileBytes(*path)) {
            if (auto decoded = image::Decode(*bytes)) {
                DecodedTexture texture;
                texture.hasAlpha = hasAlpha || BitmapHasTransparency(decoded->bitmap);
                texture.bitmap = std::move(decoded->bitmap);
                if (decoded->format == image::ImageFormat::Jpeg) {
                    texture.jpegFile = std::move(*bytes);
                }
                return texture;
            }
        }
    }
    // Formats only the engine reads (and names only its search paths find).
    Texture_* loaded = nullptr;
    const std::string engineName(name);
    if (ZVCreateTextureFromFile(engineName.c_str(), nullptr, &loaded) != base::kOk ||
        loaded == nullptr) {
        return std::nullopt;
    }
    DecodedTexture texture;
    std::uint8_t engineAlpha = 0;
    const bool read = ZVGetTextureImage(loaded, &texture.bitmap) == base::kOk;
    if (read && !hasAlpha) {
        ZVTextureHasAlpha(loaded, &engineAlpha);
    }
    ZVReleaseTexture(&loaded);
    if (!read || texture.bitmap.empty()) {
        return std::nullopt;
    }
    texture.hasAlpha = hasAlpha || engineAlpha != 0;
    return texture;
}

image::Bitmap MakePreview(const image::Bitmap& source) {
    const int longer = std::max(source.width, source.height);
    const int width = std::max(1, source.width * kPreviewSide / longer);
    const int height = std::max(1, source.height * kPreviewSide / longer);
    return image::Resize(source, width, height);
}

// The names of the texture slots that are imported, by slot number.
std::array<std::optional<std::string>*, 3> TextureSlots(MaterialDesc& desc) {
    return {&desc.baseTextureName, &desc.bumpSourceName, &desc.reflectionMapName};
}

}  // namespace

CZDBMatImportHelper::CZDBMatImportHelper(std::uint32_t folderNameId,
                                         std::uint32_t missingFolderMessageId)
    : folderNameId_(folderNameId), missingFolderMessageId_(missingFolderMessageId) {}

bool CZDBMatImportHelper::ImportTexture(CZDBDatabase& db, std::string_view name, bool hasAlpha,
                                        std::string& reference) {
    CZDBDatabaseImpl* file = FileOf(db);
    if (textureImportOff_ || name.empty() || IsReference(name) || file == nullptr ||
        !EnsureTextureTable(file->Sql())) {
        return false;
    }
    const std::string original(name);
    CZDBRecordSet known(file->Sql());
    known.Open("SELECT dbReloadID FROM tTempImpTrans WHERE origFileName=?", {original});
    std::string remembered;
    if (known.HasRecord() && known.GetStringField(0, remembered)) {
        // The texture object may have been deleted since: use the reference only while it
        // still names a texture.
        DBObjID object;
        if (IsObjectReference(remembered, object) &&
            file->HasChunk({file->GetDatabaseId(), object.ID, kObjectKind}, 1)) {
            reference = remembered;
            return true;
        }
        known.Close();
        file->Sql().Execute("DELETE FROM tTempImpTrans WHERE origFileName=?", {original});
    }
    known.Close();
    const auto texture = DecodeTextureFile(name, hasAlpha);
    if (!texture) {
        return false;
    }
    return StoreTexture(*file, texture->bitmap, name, texture->hasAlpha, reference,
                        texture->jpegFile ? &*texture->jpegFile : nullptr);
}

bool CZDBMatImportHelper::StoreTexture(CZDBDatabase& db, const image::Bitmap& image,
                                       std::string_view name, bool hasAlpha, std::string& reference,
                                       const std::vector<std::uint8_t>* jpegFile) {
    CZDBDatabaseImpl* file = FileOf(db);
    if (file == nullptr || image.empty() || !EnsureTextureTable(file->Sql())) {
        return false;
    }
    DBObjID root;
    if (const auto found = RootOfType(*file, kTexturesRootType)) {
        root = {found->DBID, found->ID, kFolderKind};
    } else if (!mayCreateTexturesRoot_) {
        if (!warned_ && missingFolderMessageId_ != 0 && file->Host() != nullptr) {
            warned_ = true;
            file->Host()->ReportError(file->Host()->LoadString(missingFolderMessageId_));
        }
        return false;
    } else if (!file->AddRoot(root, kTexturesRootType, kTexturesRootName, nullptr, nullptr)) {
        return false;
    }
    // Nothing half-made stays behind: the object, its image and the remembered name are one
    // change.
    sql::Savepoint change(file->Sql());
    DBObjID object;
    if (!change.ok() || !file->AddObjectLinked(object, root, FileTitle(name), nullptr, nullptr)) {
        return false;
    }
    const bool stored = (jpegFile != nullptr && file->WriteChunk(object, 1, *jpegFile)) ||
                        file->WriteChunkImage(object, 1, image, hasAlpha);
    const auto made = ReferenceOf(*file, object);
    if (!stored || !made ||
        !file->Sql().Execute("INSERT INTO tTempImpTrans (origFileName, dbReloadID) VALUES (?, ?)",
                             {std::string(name), *made}) ||
        !change.Commit()) {
        return false;
    }
    reference = *made;
    return true;
}

bool CZDBMatImportHelper::HasMaterialFolder(CZDBDatabaseImpl& db) const {
    return materialFolder_.ID != 0 && materialFolder_.DBID == db.GetDatabaseId();
}

bool CZDBMatImportHelper::FindMaterialFolder(CZDBDatabaseImpl& db) {
    if (HasMaterialFolder(db)) {
        return true;
    }
    std::string folderName(kDefaultMaterialFolder);
    if (folderNameId_ != 0 && db.Host() != nullptr) {
        folderName = db.Host()->LoadString(folderNameId_);
    }
    DBObjID root;
    if (const auto found = RootOfType(db, kImportedMaterialsRootType)) {
        root = {found->DBID, found->ID, kFolderKind};
    } else if (!db.AddRoot(root, kImportedMaterialsRootType, folderName, nullptr, nullptr)) {
        return false;
    }
    base::zoruVector<HierObjInfoItem> children;
    db.GetNodeChildren(root, children, true);
    for (const HierObjInfoItem& child : children) {
        if (child.Name == folderName) {
            materialFolder_ = {db.GetDatabaseId(), child.ID, kFolderKind};
            return true;
        }
    }
    DBObjID made;
    if (!db.AddHierNode(made, root, folderName, nullptr, nullptr)) {
        return false;
    }
    materialFolder_ = made;
    return true;
}

bool CZDBMatImportHelper::StoreMaterialData(CZDBDatabase& db, std::span<const std::uint8_t> data,
                                            std::string& reference, std::string_view name,
                                            const image::Bitmap* preview) {
    CZDBDatabaseImpl* file = FileOf(db);
    // The CRC table is made ready with the material folder, once per database.
    if (file == nullptr ||
        (!HasMaterialFolder(*file) &&
         (!EnsureImportTable(file->Sql(), "tTempMatCRCs", "ID INTEGER, CRC INTEGER", "CRC") ||
          !FindMaterialFolder(*file)))) {
        return false;
    }
    const auto crc = static_cast<std::int32_t>(
        crc32(crc32(0, nullptr, 0), data.data(), static_cast<uInt>(data.size())));
    CZDBRecordSet rows(file->Sql());
    for (rows.Open("SELECT tObj.ID, tChunks.Data FROM (tTempMatCRCs INNER JOIN tObj ON "
                   "tTempMatCRCs.ID = tObj.ID) INNER JOIN tChunks ON tObj.ID = tChunks.ID "
                   "WHERE tTempMatCRCs.CRC=? AND tChunks.ChunkID=1",
                   {std::int64_t{crc}});
         rows.HasRecord(); rows.MoveNext()) {
        const auto stored = rows.GetFieldBinary(1);
        if (stored && std::equal(stored->begin(), stored->end(), data.begin(), data.end())) {
            const DBObjID object{file->GetDatabaseId(),
                                 static_cast<std::uint32_t>(rows.GetLongField(0)), kObjectKind};
            if (const auto found = ReferenceOf(*file, object)) {
                reference = *found;
                return true;
            }
        }
    }
    rows.Close();
    // The object, its chunk and its CRC row are one change, kept whole or not at all, and
    // committed once.
    sql::Savepoint change(file->Sql());
    HierObjInfoItem made;
    made.Guid = base::Guid::Create();
    DBObjID object;
    if (!change.ok() ||
        !file->AddObjectLinked(object, materialFolder_, name, preview, &made.Guid)) {
        return false;
    }
    made.DBID = file->GetDatabaseId();
    made.ID = object.ID;
    if (!file->WriteChunk(object, 1, data) ||
        !file->Sql().Execute("INSERT INTO tTempMatCRCs (ID, CRC) VALUES (?, ?)",
                             {std::int64_t{object.ID}, std::int64_t{crc}}) ||
        !change.Commit()) {
        return false;
    }
    reference = FormatDBObjectReference(made);
    return true;
}

bool CZDBMatImportHelper::ImportMaterial(CZDBDatabase& db, Model_* model, std::string_view baseName,
                                         std::vector<std::string>& references) {
    std::uint32_t parts = 0;
    if (ZVGetModelPartCount(model, &parts) != base::kOk) {
        return false;
    }
    bool all = true;
    for (std::uint32_t part = 0; part < parts; ++part) {
        const std::string name = base::Format("%s [%u]", std::string(baseName).c_str(), part);
        Material_* material = nullptr;
        MaterialDesc* copied = nullptr;
        if (ZVGetModelPartMaterial(model, part, &material) != base::kOk || material == nullptr ||
            ZVCreateMaterialDesc(material, &copied) != base::kOk || copied == nullptr) {
            ZVReleaseMaterial(&material);
            references.emplace_back(" ");
            continue;
        }
        MaterialDesc desc = *copied;
        ZVFreeMaterialDesc(&copied);
        const auto slots = TextureSlots(desc);
        for (std::size_t slot = 0; slot < slots.size(); ++slot) {
            std::optional<std::string>& texture = *slots[slot];
            if (!texture || texture->empty()) {
                continue;
            }
            std::string made;
            if (ImportTexture(db, *texture, false, made)) {
                texture = made;
                continue;
            }
            // The base texture the engine holds is stored even when its file is not found.
            Texture_* held = nullptr;
            image::Bitmap image;
            if (slot == 0 && !IsReference(*texture) &&
                ZVGetMaterialTexture(material, 0, &held) == base::kOk && held != nullptr &&
                ZVGetTextureImage(held, &image) == base::kOk &&
                StoreTexture(db, image, *texture, BitmapHasTransparency(image), made)) {
                texture = made;
            }
            ZVReleaseTexture(&held);
        }
        ZVReleaseMaterial(&material);

        std::optional<image::Bitmap> preview;
        HierObjInfoItem texture;
        std::vector<std::uint8_t> chunk;
        if (desc.baseTextureName && ParseObjectReference(*desc.baseTextureName, texture) &&
            db.ReadChunk(texture.Id(), 1, chunk)) {
            if (auto decoded = image::Decode(chunk)) {
                preview = MakePreview(decoded->bitmap);
            }
        }
        std::string reference;
        if (!StoreMaterialData(db, WriteMaterialDescBlob(desc), reference, name,
                               preview ? &*preview : nullptr)) {
            all = false;
        }
        references.push_back(reference);
    }
    return all;
}

CZDBSingleMatImportHelper::CZDBSingleMatImportHelper(CZDBDatabase& db,
                                                     const MaterialDesc& description)
    : CZDBMatImportHelper(0, 0), description_(description) {
    const auto slots = TextureSlots(description_);
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        std::optional<std::string>& texture = *slots[slot];
        std::string made;
        if (texture && ImportTexture(db, *texture, slot == 0 && description_.alphaTest, made)) {
            texture = made;
        }
    }
}

}  // namespace database
