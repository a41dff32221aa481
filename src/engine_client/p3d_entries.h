#pragma once
// The object container module as the client layer reaches it. The container code sits above the
// client layer, so it hands its two entries over when the program starts
// (database::p3d::RegisterClientEntries); until then the viewer neither loads nor saves
// containers.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine_client/handles.h"
#include "platform/base/guid.h"

namespace zoruvis {

struct P3DEntries {
    // The objects serialised into a container of the type; false when that fails.
    bool (*writeObjects)(std::span<Object_* const> objects, const base::Guid& type,
                         std::vector<std::uint8_t>* buffer) = nullptr;
    // The objects of a container file of one of the types, each with a reference of its own;
    // false when the file is no such container or cannot be read.
    bool (*loadObjectsFromFile)(const std::string& path, std::span<const base::Guid> types,
                                std::vector<zvhObjectWrapper>* objects) = nullptr;
};

void SetP3DEntries(const P3DEntries& entries);
// Null until the module handed its entries over.
const P3DEntries* GetP3DEntries();

}  // namespace zoruvis
