#pragma once
// Copies the textures and materials of a loaded model into one writable database, so that the
// stored model names them by object reference text instead of by file.
//
// Each texture file and each distinct material is stored once per database: tTempImpTrans
// remembers the reference made for every texture file name, and tTempMatCRCs the CRC-32 of
// every material's data (a CRC match is confirmed byte for byte). Textures are filed in the
// textures root (type 6), materials in one folder below the materials root (type 29).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/database.h"
#include "engine/resources/material_desc.h"

class Model_;

namespace database {

class CZDBDatabaseImpl;

class CZDBMatImportHelperBase {
  public:
    virtual ~CZDBMatImportHelperBase() = default;
    // The reference of the texture file `name` in `db`, importing the file when it was not
    // imported before. False for an empty name, a name that is a reference already, and a
    // file that neither the image decoders nor the engine can read.
    virtual bool ImportTexture(CZDBDatabase& db, std::string_view name, bool hasAlpha,
                               std::string& reference) = 0;
    // Stores `image` as a new texture object titled by the file part of `name`. JPEG files
    // (`jpegFile` holds their bytes) keep their own bytes; other images are stored as PNG when
    // `hasAlpha`, else as JPEG.
    virtual bool StoreTexture(CZDBDatabase& db, const image::Bitmap& image, std::string_view name,
                              bool hasAlpha, std::string& reference,
                              const std::vector<std::uint8_t>* jpegFile = nullptr) = 0;
};

class CZDBMatImportHelper : public CZDBMatImportHelperBase {
  public:
    // `folderNameId`: string resource naming the material folder (0: "impMat").
    // `missingFolderMessageId`: string resource shown once when the textures root is missing
    // and may not be made (0: none).
    CZDBMatImportHelper(std::uint32_t folderNameId, std::uint32_t missingFolderMessageId);

    void SetMayCreateTexturesRoot(bool may) { mayCreateTexturesRoot_ = may; }
    void SetTextureImportOff(bool off) { textureImportOff_ = off; }

    bool ImportTexture(CZDBDatabase& db, std::string_view name, bool hasAlpha,
                       std::string& reference) override;
    bool StoreTexture(CZDBDatabase& db, const image::Bitmap& image, std::string_view name,
                      bool hasAlpha, std::string& reference,
                      const std::vector<std::uint8_t>* jpegFile = nullptr) override;

    // The reference of a material object holding exactly `data`, stored under `name` in the
    // material folder unless such an object exists.
    bool StoreMaterialData(CZDBDatabase& db, std::span<const std::uint8_t> data,
                           std::string& reference, std::string_view name,
                           const image::Bitmap* preview);
    // Imports the material of every part of `model`, named "BASE [i]". `references` gets one
    // text per part: the material's reference, or " " for a part without material. True when
    // every material was stored.
    bool ImportMaterial(CZDBDatabase& db, Model_* model, std::string_view baseName,
                        std::vector<std::string>& references);

  private:
    bool HasMaterialFolder(CZDBDatabaseImpl& db) const;
    bool FindMaterialFolder(CZDBDatabaseImpl& db);

    DBObjID materialFolder_;
    std::uint32_t folderNameId_;
    std::uint32_t missingFolderMessageId_;
    bool warned_ = false;
    bool textureImportOff_ = false;
    bool mayCreateTexturesRoot_ = false;
};

// One material description whose base, bump and reflection texture names are turned into
// references of `db` (textures that cannot be imported keep their names). The textures root is
// not made when missing.
class CZDBSingleMatImportHelper final : public CZDBMatImportHelper {
  public:
    CZDBSingleMatImportHelper(CZDBDatabase& db, const MaterialDesc& description);
    const MaterialDesc& Description() const { return description_; }

  private:
    MaterialDesc description_;
};

}  // namespace database
