#pragma once
// Turning a container into engine objects: one placed object per placement of every model, with
// the materials of its material set, the lights of its light list, the per-part mirror settings
// and other data of its model,
// and the shadows and reflections of its object index. Textures come first by name, then from
// the embedded bytes (texture_exchange.h), so a container reads without its texture files.
//
// Models are named "*1;NAME:I;" after the container's name and their place among its model
// records. What the container holds beside the objects (background, light-buffer options, the
// value list) stays with the loaded container for whoever asks.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "database/p3d/container_format.h"
#include "database/p3d/record_decoders.h"
#include "engine/resources/background_blob.h"

class Model_;
class Object_;
class Texture_;
class Material_;
class Light_;

namespace database::p3d {

class LoadedContainer {
  public:
    LoadedContainer() = default;
    ~LoadedContainer();
    LoadedContainer(LoadedContainer&& other) noexcept;
    LoadedContainer& operator=(LoadedContainer&& other) noexcept;
    LoadedContainer(const LoadedContainer&) = delete;
    LoadedContainer& operator=(const LoadedContainer&) = delete;

    // By object index; an index no placement names stays null. The container holds one
    // reference on each.
    const std::vector<Object_*>& objects() const { return objects_; }
    // The model of model record `index` (no reference added), or null.
    Model_* Model(std::size_t index) const;
    std::size_t modelCount() const { return models_.size(); }
    const Header& header() const { return header_; }
    const std::optional<LightBufferOptionsRecord>& lightBufferOptions() const {
        return lightBufferOptions_;
    }
    const std::optional<std::vector<std::uint32_t>>& valueList() const { return valueList_; }
    // The light groups, handed over with their references; later calls get nothing.
    std::vector<std::vector<Light_*>> TakeLightGroups() { return std::move(lightGroups_); }
    // The item tables as stored, each item zero-filled to its size; the materials of their
    // items are the material set each table names.
    const std::optional<ItemTable>& items36() const { return items36_; }
    const std::optional<ItemTable>& items76() const { return items76_; }
    // The scene's background with its images, when the container carries one.
    const BackgroundSettings* background() const { return background_ ? &*background_ : nullptr; }
    // What was refused while reading, one line each in the user's words ("model record 2 is
    // damaged"); empty for a sound container.
    const std::vector<std::string>& problems() const { return problems_; }

  private:
    friend class ContainerBuilder;
    void Release();

    Header header_;
    std::vector<Object_*> objects_;
    std::vector<Model_*> models_;
    std::vector<Texture_*> textures_;
    std::vector<std::vector<Material_*>> materialSets_;
    std::optional<LightBufferOptionsRecord> lightBufferOptions_;
    std::optional<std::vector<std::uint32_t>> valueList_;
    std::optional<BackgroundSettings> background_;
    std::optional<ItemTable> items36_;
    std::optional<ItemTable> items76_;
    std::vector<std::vector<Light_*>> lightGroups_;
    std::vector<std::vector<std::pair<Light_*, std::uint32_t>>> lightLists_;  // light, slot
    std::vector<std::string> problems_;
};

// Nullopt, with a reason, when the header is refused; a container whose blocks are damaged
// gives what its sound blocks hold.
std::optional<LoadedContainer> LoadContainer(const std::string& name,
                                             std::span<const std::uint8_t> bytes,
                                             std::span<const base::Guid> acceptedTypes,
                                             std::string* error = nullptr);
// The same for a file, named by its path.
std::optional<LoadedContainer> LoadContainerFile(const std::string& path,
                                                 std::span<const base::Guid> acceptedTypes,
                                                 std::string* error = nullptr);

// The name a loaded model gets.
std::string LoadedModelName(const std::string& containerName, std::size_t modelIndex);

}  // namespace database::p3d
