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
#include <utility>
#include <vector>

#include "database/p3d/container_format.h"
#include "database/p3d/container_reader.h"
#include "database/p3d/record_decoders.h"
#include "engine/resources/background_blob.h"

class Model_;
class Object_;
class Texture_;
class Material_;
class Light_;

namespace database::p3d {

// The container's hold on engine objects: one reference on each.
void ReleaseHeld(std::vector<Object_*>& objects);
void ReleaseHeld(std::vector<Model_*>& models);
void ReleaseHeld(std::vector<Texture_*>& textures);
void ReleaseHeld(std::vector<std::vector<Material_*>>& materialSets);
void ReleaseHeld(std::vector<std::vector<Light_*>>& lightGroups);
void ReleaseHeld(std::vector<std::vector<std::pair<Light_*, std::uint32_t>>>& lightLists);
void ReleaseHeld(std::optional<BackgroundSettings>& background);

// A value that holds references: released when it goes or is assigned over, and left empty
// when moved from, so that each reference is released once.
template <typename T>
class Held : public T {
  public:
    Held() = default;
    ~Held() { ReleaseHeld(*this); }
    Held(Held&& other) noexcept : T(std::exchange(static_cast<T&>(other), T{})) {}
    Held& operator=(Held&& other) noexcept {
        if (this != &other) {
            ReleaseHeld(*this);
            static_cast<T&>(*this) = std::exchange(static_cast<T&>(other), T{});
        }
        return *this;
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

class LoadedContainer {
  public:
    LoadedContainer() = default;
    LoadedContainer(LoadedContainer&& other) noexcept = default;
    LoadedContainer& operator=(LoadedContainer&& other) noexcept = default;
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

    Header header_;
    std::optional<LightBufferOptionsRecord> lightBufferOptions_;
    std::optional<std::vector<std::uint32_t>> valueList_;
    std::optional<ItemTable> items36_;
    std::optional<ItemTable> items76_;
    // Released in the reverse order: the objects first, the background last.
    Held<std::optional<BackgroundSettings>> background_;
    Held<std::vector<std::vector<Light_*>>> lightGroups_;
    Held<std::vector<std::vector<std::pair<Light_*, std::uint32_t>>>> lightLists_;  // light, slot
    Held<std::vector<Texture_*>> textures_;
    Held<std::vector<std::vector<Material_*>>> materialSets_;
    Held<std::vector<Model_*>> models_;
    Held<std::vector<Object_*>> objects_;
    std::vector<std::string> problems_;
};

// Nullopt, with a reason, when the header is refused; a container whose blocks are damaged
// gives what its sound blocks hold. The progress hears the fraction read and made; when it
// answers false, the read stops with nothing made and the reason "reading was cancelled".
std::optional<LoadedContainer> LoadContainer(const std::string& name,
                                             std::span<const std::uint8_t> bytes,
                                             std::span<const base::Guid> acceptedTypes,
                                             std::string* error = nullptr,
                                             const ReadProgress& progress = {});
// The same for a file, named by its path.
std::optional<LoadedContainer> LoadContainerFile(const std::string& path,
                                                 std::span<const base::Guid> acceptedTypes,
                                                 std::string* error = nullptr,
                                                 const ReadProgress& progress = {});

// The name a loaded model gets.
std::string LoadedModelName(const std::string& containerName, std::size_t modelIndex);

}  // namespace database::p3d
