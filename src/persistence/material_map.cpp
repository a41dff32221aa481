#include "persistence/material_map.h"

#include <algorithm>

#include "engine/resources/material_blob.h"
#include "engine/resources/texture.h"
#include "persistence/blob_map.h"
#include "persistence/loader_interface.h"
#include "persistence/saver_interface.h"

namespace persistence {
namespace {

constexpr float kDefaultGrey = 0.66f;

}  // namespace

std::uint16_t CZVHCMaterialID::GetMaterialID(const zoruvis::zvhMaterialWrapper& material) {
    if (!material.IsValid()) {
        return 0;
    }
    const auto found = std::find_if(records_.begin(), records_.end(),
                                    [&](const auto& held) { return held.Get() == material.Get(); });
    if (found != records_.end()) {
        return static_cast<std::uint16_t>(found - records_.begin() + 1);
    }
    // Ids are 16-bit and 0 is the default material.
    if (records_.size() >= kMaxIdMapRecords - 1) {
        full_ = true;
        return 0;
    }
    records_.push_back(material);
    return static_cast<std::uint16_t>(records_.size());
}

const zoruvis::zvhMaterialWrapper& CZVHCMaterialID::GetMaterialWrapper(std::uint32_t id) {
    if (HasMaterial(id)) {
        return records_[id - 1];
    }
    if (!default_.IsValid()) {
        default_ = zoruvis::zvhMaterialWrapper(kDefaultGrey, kDefaultGrey, kDefaultGrey, 1.0f);
    }
    return default_;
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
        records_.emplace_back(static_cast<zoruvis::MaterialResolver*>(nullptr), record.data(),
                              static_cast<std::uint32_t>(record.size()));
    }
    return true;
}

bool CZVHCMaterialID::Serialize(IzoSaver&, base::ByteWriter& out) {
    return WriteBlock(out);
}

bool CZVHCMaterialID::Parse(IzoLoader&, std::span<const std::uint8_t> data) {
    return ReadBlock(data);
}

std::optional<std::vector<std::uint8_t>> CZVHCMaterialID::SaveWithWrapper(CZORUSaverInterface&) {
    base::ByteWriter out;
    if (!WriteBlock(out)) {
        return std::nullopt;
    }
    return out.bytes();
}

bool CZVHCMaterialID::LoadWithWrapper(CZORULoaderInterface&, std::span<const std::uint8_t> data) {
    MarkLoadedFromOutside();
    return ReadBlock(data);
}

void ZVHCTextureST::Write(IzoSaver& saver, const TextureKey& key, base::ByteWriter& out) {
    char* requested = nullptr;
    char* resolved = nullptr;
    if (key.texture.IsValid() &&
        ZVGetTextureFileName(key.texture.Get(), &requested, &resolved) == base::kOk) {
        out.U32(saver.GetStringID(requested != nullptr ? requested : ""));
        out.U32(saver.GetStringID(resolved != nullptr ? resolved : ""));
        ZVFreeTextureFileName(&requested, &resolved);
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
