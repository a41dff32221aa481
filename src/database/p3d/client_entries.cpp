#include "database/p3d/client_entries.h"

#include "database/p3d/container_loader.h"
#include "database/p3d/object_writer.h"
#include "engine_client/p3d_entries.h"

namespace database::p3d {

namespace {

bool WriteForClient(std::span<Object_* const> objects, const base::Guid& type,
                    std::vector<std::uint8_t>* buffer) {
    std::optional<std::vector<std::uint8_t>> written =
        WriteObjects(objects, nullptr, type, {}, nullptr);
    if (!written) {
        return false;
    }
    *buffer = std::move(*written);
    return true;
}

bool LoadForClient(const std::string& path, std::span<const base::Guid> types,
                   std::vector<zoruvis::zvhObjectWrapper>* objects) {
    std::optional<LoadedContainer> loaded = LoadContainerFile(path, types);
    if (!loaded) {
        return false;
    }
    for (Object_* object : loaded->objects()) {
        if (object != nullptr) {
            objects->emplace_back(object);
        }
    }
    return true;
}

}  // namespace

void RegisterClientEntries() {
    zoruvis::SetP3DEntries({&WriteForClient, &LoadForClient});
}

}  // namespace database::p3d
