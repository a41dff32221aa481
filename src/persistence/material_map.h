#pragma once
// Engine materials and textures of a container.
//
// Materials (chunk 16) are stored once each as the engine's description blob, in the blob
// layout of blob_map.h; ids count from 1 and 0 (or an unknown id) answers a grey default
// material. The map also lets a reader reuse a material it already holds for an equal
// description. Textures (chunk 17) are stored by name: {requested-name string id, resolved-name
// string id, 0}; ids count from 0, and a reader loads each texture again by its resolved name.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "engine_client/handles.h"
#include "persistence/id_map.h"

namespace persistence {

class CZORUSaverInterface;
class CZORULoaderInterface;

class CZVHCMaterialID : public CObjToIDBase, public zoruvis::MaterialResolver {
  public:
    // Saver side: the id of the material, a new one on first use; 0 for an empty wrapper, and
    // for a new material once all ids are taken (the save then fails).
    std::uint16_t GetMaterialID(const zoruvis::zvhMaterialWrapper& material);

    // Loader side: the material of ids 1 to count (empty when its bytes did not make one);
    // for 0 and unknown ids the process's default material (default_material.h).
    const zoruvis::zvhMaterialWrapper& GetMaterialWrapper(std::uint32_t id);
    Material_* GetMaterial(std::uint32_t id) { return GetMaterialWrapper(id).Get(); }
    bool HasMaterial(std::uint32_t id) const { return id >= 1 && id <= records_.size(); }
    std::uint32_t GetCount() const { return static_cast<std::uint32_t>(records_.size()); }

    // The first held material whose description the engine finds equal to `desc`.
    bool Resolve(const MaterialDesc& desc, zoruvis::zvhMaterialWrapper& material) override;

    bool IsEmpty() const override { return records_.empty(); }
    bool Serialize(IzoSaver& saver, base::ByteWriter& out) override;
    bool Parse(IzoLoader& loader, std::span<const std::uint8_t> data) override;

    // The map as one block on its own, for the per-object chunks of a database: nullopt when
    // a material cannot be serialised.
    std::optional<std::vector<std::uint8_t>> SaveWithWrapper(CZORUSaverInterface& saver);
    bool LoadWithWrapper(CZORULoaderInterface& loader, std::span<const std::uint8_t> data);

    // Null removes the listener; the map does not own it.
    void SetListener(IzoRecordListener<zoruvis::zvhMaterialWrapper>* listener) {
        listener_ = listener;
    }

  private:
    bool WriteBlock(base::ByteWriter& out) const;
    bool ReadBlock(std::span<const std::uint8_t> data);
    void AddRecord(zoruvis::zvhMaterialWrapper material);

    std::map<const Material_*, std::uint16_t> ids_;
    std::vector<zoruvis::zvhMaterialWrapper> records_;
    IzoRecordListener<zoruvis::zvhMaterialWrapper>* listener_ = nullptr;
    bool full_ = false;  // a material found no id: the map can no longer be written
};

// A texture as the texture map keys it: by its engine handle.
struct TextureKey {
    zoruvis::zvhTextureWrapper texture;
    friend bool operator<(const TextureKey& a, const TextureKey& b) {
        return a.texture.Get() < b.texture.Get();
    }
};

struct ZVHCTextureST {
    static constexpr std::uint32_t kSize = 12;
    static constexpr ShorterRecords kShorter = ShorterRecords::Skipped;
    static void Write(IzoSaver& saver, const TextureKey& texture, base::ByteWriter& out);
    static TextureKey Read(IzoLoader& loader, base::ByteReader& in);
};

// The listener (SetListener) hears of every texture added, as its TextureKey.
class CZVHCTextureID : public CObjToID<TextureKey, ZVHCTextureST> {
  public:
    // 0-based; an empty wrapper shares the id of other empty ones.
    std::uint16_t GetTextureID(const zoruvis::zvhTextureWrapper& texture) {
        return GetID(TextureKey{texture});
    }
    const zoruvis::zvhTextureWrapper& GetTexture(std::uint32_t id) const { return Get(id).texture; }
};

}  // namespace persistence
