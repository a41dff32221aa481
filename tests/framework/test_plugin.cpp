// A plug-in for the plug-in manager's tests. Entry 0 is empty, entry 1 answers its argument,
// entry 2 answers how often the plug-in was asked to start.

#include <cstdint>
#include <cstring>

#include "framework/plugin_manager.h"

namespace {

std::uint32_t g_starts = 0;

std::uint32_t Echo(std::intptr_t argument) {
    return static_cast<std::uint32_t>(argument);
}

std::uint32_t Starts(std::intptr_t) {
    return g_starts;
}

framework::ZopiEntryFunction g_entries[] = {nullptr, Echo, Starts};

}  // namespace

extern "C" __attribute__((visibility("default"))) std::uint32_t zopiEntry(
    framework::ZopiEntryBlock* block) {
    ++g_starts;
    if (block->size != sizeof(framework::ZopiEntryBlock) || block->version != 1 ||
        std::strcmp(block->applicationName, "Test") != 0) {
        return 0;
    }
    block->entryCount = 3;
    block->entries = g_entries;
    return 1;
}
