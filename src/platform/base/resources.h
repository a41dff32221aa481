#pragma once
// Resources by (type, id): named modules of byte blobs that the resources layer registers when
// the program starts, standing where resource and language modules stand on other systems.
//
// Module names and resource types are matched ignoring ASCII case. A module only finds; which
// modules are searched in which order is its caller's decision (see FindResource).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

class ResourceModule {
  public:
    explicit ResourceModule(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    // A blob that lives outside the module, such as data compiled into the program; it must
    // outlive the module. A second blob of the same type and id replaces the first.
    void Add(std::string_view type, std::uint32_t id, std::span<const std::uint8_t> bytes);
    // A blob the module keeps a copy of.
    void AddCopy(std::string_view type, std::uint32_t id, std::span<const std::uint8_t> bytes);

    std::optional<std::span<const std::uint8_t>> Find(std::string_view type,
                                                      std::uint32_t id) const;

  private:
    using Key = std::pair<std::string, std::uint32_t>;  // upper-cased type, id

    std::string name_;
    std::map<Key, std::span<const std::uint8_t>> blobs_;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> copies_;
};

// The process's modules. Registration happens at start-up, before any lookup; a module lives
// until the process ends.
// A second module of the same name replaces the first for later lookups.
void RegisterResourceModule(std::unique_ptr<ResourceModule> module);
const ResourceModule* FindResourceModule(std::string_view name);
// Names of the registered modules in the order they were registered.
std::vector<std::string> ResourceModuleNames();

struct FoundResource {
    const ResourceModule* module;
    std::span<const std::uint8_t> bytes;
};

// The first of `searchOrder` (null entries skipped) that holds the resource.
std::optional<FoundResource> FindResource(std::span<const ResourceModule* const> searchOrder,
                                          std::string_view type, std::uint32_t id);

}  // namespace base
