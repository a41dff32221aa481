#include "persistence/material_map.h"

#include <algorithm>

#include "engine/resources/material_blob.h"
#include "engine/resources/texture.h"
#include "engine_client/loaded_part_names.h"
#include "persistence/blob_map.h"
#include "persistence/default_material.h"
#include "persistence/interface_wrappers.h"
#include "persistence/loader_interface.h"
#include "persistence/saver_interface.h"

namespace persistence {

void CZVHCMaterialID::AddRecord(zoruvis::zvhMaterialWrapper material) {
    records_.push_back(std::move(material));
    const zoruvis::zvhMaterialWrapper& added = records_.back();
    if (added.IsValid()) {
        ids_.emplace(added.Get(), static_cast<std::uint16_t>(records_.size()));
    }
    if (listener_ != nullptr) {
        listener_->OnRecordAdded(added);
    }
}

std::uint16_t CZVHCMaterialID::GetMaterialID(const zoruvis::zvhMaterialWrapper& material) {
    if (!material.IsValid()) {
        return 0;
    }
    if (const auto found = ids_.find(material.Get()); found != ids_.end()) {
        return found->second;
    }
    // Ids are 16-bit and 0 is the default material.
    if (records_.size() >= kMaxIdMapRecords - 1) {
        full_ = true;
        return 0;
    }
    AddRecord(material);
    return static_cast<std::uint16_t>(records_.size());
}

const zoruvis::zvhMaterialWrapper& CZVHCMaterialID::GetMaterialWrapper(std::uint32_t id) {
    return HasMaterial(id) ? records_[id - 1] : DefaultMapMaterial();
}

bool CZVHCMaterialID::Resolve(const MaterialDesc& desc, zoruvis::zvhMaterialWrapper& material) {
    for (const zoruvis::zvhMaterialWrapper& held : records_) {
        MaterialDesc heldDesc;
        std::uint8_t equal = 0;
        if (held.IsValid() && ZVGetMaterialDesc(held.Get(), &heldDesc) == base::kOk &&
            ZVCompareMaterialDescs(&heldDesc, &desc, &equal) == base::kOk && equal != 0) {
            material = held;
            return true;
        }
    }
    return false;
}

bool CZVHCMaterialID::WriteBlock(base::ByteWriter& out) const {
    if (full_) {
        return false;
    }
    std::vector<std::vector<std::uint8_t>> blobs;
    for (const zoruvis::zvhMaterialWrapper& material : records_) {
        MaterialDesc desc;
        if (ZVGetMaterialDesc(material.Get(), &desc) != base::kOk) {
            return false;
        }
        blobs.push_back(WriteMaterialDescBlob(desc));
    }
    std::vector<std::span<const std::uint8_t>> views(blobs.begin(), blobs.end());
    return WriteBlobRecords(views, out);
}

bool CZVHCMaterialID::ReadBlock(std::span<const std::uint8_t> data) {
    const auto records = ReadBlobRecords(data);
    if (!records) {
        return false;
    }
    for (const auto& record : *records) {
        if (records_.size() >= kMaxIdMapRecords - 1) {
            break;
        }
        // A material the engine cannot make from its bytes still takes its id.
        AddRecord(zoruvis::zvhMaterialWrapper(static_cast<zoruvis::MaterialResolver*>(nullptr),
                                              record.data(),
                                              static_cast<std::uint32_t>(record.size())));
    }
    return true;
}

bool CZVHCMaterialID::Serialize(IzoSaver&, base::ByteWriter& out) {
    return WriteBlock(out);
}

bool CZVHCMaterialID::Parse(IzoLoader&, std::span<const std::uint8_t> data) {
    return ReadBlock(data);
}

std::optional<std::vector<std::uint8_t>> CZVHCMaterialID::SaveWithWrapper(
    CZORUSaverInterface& saver) {
    CzoSaverWrapper wrapper(saver);
    base::ByteWriter out;
    if (!Serialize(wrapper, out)) {
        return std::nullopt;
    }
    return out.Take();
}

bool CZVHCMaterialID::LoadWithWrapper(CZORULoaderInterface& loader,
                                      std::span<const std::uint8_t> data) {
    MarkLoadedFromOutside();
    CzoLoaderWrapper wrapper(loader);
    return Parse(wrapper, data);
}

void ZVHCTextureST::Write(IzoSaver& saver, const TextureKey& key, base::ByteWriter& out) {
    // An empty wrapper has no names either.
    if (const auto names = zoruvis::GetLoadedPartNames(key.texture.Get())) {
        out.U32(saver.GetStringID(names->requested));
        out.U32(saver.GetStringID(names->resolved));
    } else {
        out.U32(0);
        out.U32(0);
    }
    out.U32(0);
}

TextureKey ZVHCTextureST::Read(IzoLoader& loader, base::ByteReader& in) {
    in.U32();  // the requested name
    const std::uint32_t resolved = in.U32();
    TextureKey key;
    if (resolved != 0) {
        if (const auto name = loader.GetStringById(resolved)) {
            key.texture = zoruvis::zvhTextureWrapper(std::string(*name).c_str(), nullptr);
        }
    }
    return key;
}

}  // namespace persistence
