#include "engine_client/p3d_entries.h"

#include <optional>

namespace zoruvis {

namespace {

std::optional<P3DEntries>& Entries() {
    static std::optional<P3DEntries> entries;
    return entries;
}

}  // namespace

void SetP3DEntries(const P3DEntries& entries) {
    Entries() = entries;
}

const P3DEntries* GetP3DEntries() {
    const std::optional<P3DEntries>& entries = Entries();
    return entries ? &*entries : nullptr;
}

}  // namespace zoruvis
