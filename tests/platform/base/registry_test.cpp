#include "platform/base/registry.h"
#include "platform/base/file.h"
#include "platform/base/temp_folder.h"
#include "platform/base/xdg_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class RegistryFile : public ::testing::Test {
  protected:
    testing_support::TempFolder temp_;
    const fs::path& folder_ = temp_.path();
};

TEST_F(RegistryFile, ValuesSurviveAReopenWithTheirTypes) {
    const auto file = folder_ / "config" / "zenor" / "registry.ini";  // folders are created
    const std::uint8_t bytes[] = {0x01, 0xFF, 0x00};
    {
        base::Registry registry(file);
        ASSERT_TRUE(
            registry.SetDword("Software\\zoruware\\zoruware Engine", "OverrideWindowAnimation", 1));
        ASSERT_TRUE(registry.SetString("Software\\zoruware", "Title", " a=b; [c] %41\n "));
        ASSERT_TRUE(registry.SetString("Software\\zoruware", "", "default"));
        ASSERT_TRUE(registry.SetBinary("Software\\zoruware", "Data", bytes));
        ASSERT_TRUE(registry.SetDword("Software\\zoruware", "a=b", 7));
    }
    base::Registry registry(file);
    EXPECT_EQ(
        registry.GetDword("\\SOFTWARE\\ZORUWARE\\\\zoruware engine\\", "overridewindowanimation"),
        1u);
    EXPECT_EQ(registry.GetString("Software\\zoruware", "Title"), " a=b; [c] %41\n ");
    EXPECT_EQ(registry.GetString("Software\\zoruware", ""), "default");
    EXPECT_EQ(registry.GetBinary("Software\\zoruware", "Data"),
              std::vector<std::uint8_t>(std::begin(bytes), std::end(bytes)));
    EXPECT_EQ(registry.GetDword("Software\\zoruware", "a=b"), 7u);
    EXPECT_FALSE(registry.GetDword("Software\\zoruware", "Title"));  // wrong type
    EXPECT_FALSE(registry.GetString("Software\\zoruware", "Missing"));
}

TEST_F(RegistryFile, DeletingAKeyTakesItsSubkeys) {
    base::Registry registry(folder_ / "registry.ini");
    ASSERT_TRUE(registry.SetDword("A\\B", "x", 1));
    ASSERT_TRUE(registry.SetDword("A\\B\\C", "y", 2));
    ASSERT_TRUE(registry.SetDword("A\\BC", "z", 3));
    EXPECT_TRUE(registry.DeleteValue("a\\b", "X"));
    EXPECT_FALSE(registry.DeleteValue("a\\b", "X"));
    EXPECT_TRUE(registry.DeleteKey("a\\B"));
    EXPECT_FALSE(registry.GetDword("A\\B\\C", "y"));
    EXPECT_EQ(registry.GetDword("A\\BC", "z"), 3u);
    EXPECT_FALSE(registry.SetDword("\\\\", "x", 1));  // no key at all
}

TEST_F(RegistryFile, SubKeysAreListedOnceInWritingOrder) {
    base::Registry registry(folder_ / "registry.ini");
    ASSERT_TRUE(registry.SetString("Apps\\Viewer\\Tool\\3-5", "LoadFile", "/a.so"));
    ASSERT_TRUE(registry.SetString("Apps\\Viewer\\Other%", "x", "y"));
    ASSERT_TRUE(registry.SetString("Apps\\Viewer\\tool\\7", "LoadFile", "/b.so"));
    ASSERT_TRUE(registry.SetString("Apps\\ViewerX\\Foreign", "x", "y"));
    EXPECT_EQ(registry.SubKeys("apps\\viewer"), (std::vector<std::string>{"Tool", "Other%"}));
    EXPECT_EQ(registry.SubKeys("Apps\\Viewer\\Tool"), (std::vector<std::string>{"3-5", "7"}));
    EXPECT_TRUE(registry.SubKeys("Apps\\Missing").empty());
}

TEST_F(RegistryFile, TheUsersRegistryLivesInTheXdgConfigFolder) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    EXPECT_EQ(base::UserFolder(base::XdgFolder::Config), folder_ / "zenor");
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_NE(base::XdgHome(base::XdgFolder::Config), fs::path("relative/ignored"));
    EXPECT_TRUE(base::XdgHome(base::XdgFolder::Config).is_absolute());
    if (old) {
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

TEST_F(RegistryFile, AFailedWriteIsReported) {
    base::Registry registry(folder_ / "registry.ini");
    ASSERT_TRUE(registry.SetDword("A", "x", 1));
    base::ScopedAtomicWriteFault fault([](base::AtomicWriteStep) { return true; });
    EXPECT_FALSE(registry.SetDword("A", "x", 2));
}

}  // namespace
