#pragma once
// The block that a caller fills before starting the engine. Zero is the default of every field.

#include <cstdint>

struct StartParams {
    std::uint32_t multisampleType = 0;  // requested for the devices; lowered per adapter
    // Every device gets a 1 x 1 back buffer and drawing goes through per-window targets.
    std::uint8_t minimalBackBuffer = 0;
    std::uint8_t preserveFloatingPoint = 0;  // devices leave the floating-point state alone
    std::uint8_t fullScreenDevicesToo = 0;   // a second, non-windowed device per adapter
    std::uint8_t reserved[57] = {};
};
static_assert(sizeof(StartParams) == 64);
