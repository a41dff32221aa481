#pragma once
// The material sets of one write: each distinct list of materials becomes one material-list
// blob of the engine, numbered from 1, and every texture the materials use (base, bump source
// and reflection map) is entered once in the write's texture list under its stored name.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "database/p3d/texture_names.h"

class Material_;
class Texture_;

namespace database::p3d {

struct GatheredTexture {
    std::string storedName;
    std::string filePath;         // the file the texture came from; empty when unknown
    Texture_* texture = nullptr;  // a reference held by the gatherer
    bool writeProtected = false;
    bool itemTableTexture = false;
};

class MaterialSets {
  public:
    explicit MaterialSets(TextureHiding hiding) : hiding_(hiding) {}
    ~MaterialSets();
    MaterialSets(const MaterialSets&) = delete;
    MaterialSets& operator=(const MaterialSets&) = delete;

    // The 1-based number of the set of these materials (null entries allowed), reusing a set
    // whose blob is byte for byte the same; 0 when the engine cannot write the blob. The
    // materials of the item tables always hide their whole texture paths, and their textures
    // are never stored lossy.
    std::uint32_t Add(std::span<Material_* const> materials, bool itemTableTextures = false);

    // Enters a texture that no material carries (a background image) under `storedName`.
    void AddTexture(Texture_* texture, const std::string& storedName) {
        EnterTexture(texture, storedName, false);
    }

    const std::vector<std::vector<std::uint8_t>>& blobs() const { return blobs_; }
    // The replacer of the set added last, for the writer's caller; null before any set.
    std::unique_ptr<MaterialNameReplacer> TakeLastReplacer() { return std::move(lastReplacer_); }
    const std::vector<GatheredTexture>& textures() const { return textures_; }

  private:
    void EnterTexture(Texture_* texture, const std::string& storedName, bool itemTable);

    TextureNameHider hiding_;
    std::vector<std::vector<std::uint8_t>> blobs_;
    std::vector<GatheredTexture> textures_;
    std::unique_ptr<MaterialNameReplacer> lastReplacer_;
};

}  // namespace database::p3d
