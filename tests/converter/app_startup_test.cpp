// Start-up decisions of the application that need no window.

#include <gtest/gtest.h>

#include <filesystem>

#include "converter/application/antialiasing.h"
#include "platform/base/registry.h"

namespace converter {
namespace {

TEST(Antialiasing, OnlyAStoredZeroSwitchesItOff) {
    const auto file = std::filesystem::temp_directory_path() / "zenor_aa_registry.ini";
    std::filesystem::remove(file);
    base::Registry registry(file);
    EXPECT_EQ(ReadAntialiasingValue(registry), 9u) << "no key";
    registry.SetString(kPlayerRegistryKey, "Other", "x");
    EXPECT_EQ(ReadAntialiasingValue(registry), 9u) << "no value";
    registry.SetString(kPlayerRegistryKey, kAntialiasingValueName, "0");
    EXPECT_EQ(ReadAntialiasingValue(registry), 9u) << "a value that is no number";
    const struct {
        std::uint32_t stored;
        std::uint32_t expected;
    } cases[] = {{0, 0}, {1, 9}, {4, 9}, {0xFFFFFFFF, 9}};
    for (const auto& c : cases) {
        registry.SetDword(kPlayerRegistryKey, kAntialiasingValueName, c.stored);
        EXPECT_EQ(ReadAntialiasingValue(registry), c.expected) << c.stored;
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace converter
