#include "platform/base/resources.h"

#include "platform/base/text_encoding.h"

#include <algorithm>
#include <mutex>

namespace base {
namespace {

struct Modules {
    std::mutex mutex;
    // Replaced modules stay alive: callers may still hold pointers into them.
    std::vector<std::unique_ptr<ResourceModule>> all;
    std::vector<const ResourceModule*> current;
};

Modules& TheModules() {
    static Modules modules;
    return modules;
}

}  // namespace

void ResourceModule::Add(std::string_view type, std::uint32_t id,
                         std::span<const std::uint8_t> bytes) {
    blobs_[{AsciiUpper(type), id}] = bytes;
}

void ResourceModule::AddCopy(std::string_view type, std::uint32_t id,
                             std::span<const std::uint8_t> bytes) {
    copies_.push_back(std::make_unique<std::vector<std::uint8_t>>(bytes.begin(), bytes.end()));
    Add(type, id, *copies_.back());
}

std::optional<std::span<const std::uint8_t>> ResourceModule::Find(std::string_view type,
                                                                  std::uint32_t id) const {
    const auto found = blobs_.find({AsciiUpper(type), id});
    if (found == blobs_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void RegisterResourceModule(std::unique_ptr<ResourceModule> module) {
    if (!module) {
        return;
    }
    Modules& modules = TheModules();
    std::lock_guard lock(modules.mutex);
    const ResourceModule* added = module.get();
    modules.all.push_back(std::move(module));
    auto same = std::find_if(
        modules.current.begin(), modules.current.end(),
        [added](const ResourceModule* m) { return AsciiEqualNoCase(m->name(), added->name()); });
    if (same != modules.current.end()) {
        *same = added;
    } else {
        modules.current.push_back(added);
    }
}

const ResourceModule* FindResourceModule(std::string_view name) {
    Modules& modules = TheModules();
    std::lock_guard lock(modules.mutex);
    for (const ResourceModule* module : modules.current) {
        if (AsciiEqualNoCase(module->name(), name)) {
            return module;
        }
    }
    return nullptr;
}

std::vector<std::string> ResourceModuleNames() {
    Modules& modules = TheModules();
    std::lock_guard lock(modules.mutex);
    std::vector<std::string> names;
    for (const ResourceModule* module : modules.current) {
        names.push_back(module->name());
    }
    return names;
}

std::optional<FoundResource> FindResource(std::span<const ResourceModule* const> searchOrder,
                                          std::string_view type, std::uint32_t id) {
    for (const ResourceModule* module : searchOrder) {
        if (module == nullptr) {
            continue;
        }
        if (const auto bytes = module->Find(type, id)) {
            return FoundResource{module, *bytes};
        }
    }
    return std::nullopt;
}

}  // namespace base
