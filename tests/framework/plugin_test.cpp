#include <gtest/gtest.h>

#include "framework/plugin_manager.h"
#include "framework/test_app.h"
#include "platform/base/registry.h"

namespace framework {
namespace {

TEST(Plugins, VersionKeysAndVersionTexts) {
    struct Case {
        const char* key;
        std::uint32_t major;
        bool match;
    };
    const Case cases[] = {
        {"7", 7, true},    {"7", 8, false},  {"3-5", 3, true}, {"3-5", 5, true},
        {"3-5", 6, false}, {"3-", 3, false}, {"-5", 0, true},  {"-5", 5, true},
        {"x", 0, true},    {"0-2", 0, true}, {"10", 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PluginVersionMatches(c.key, c.major), c.match) << c.key << " " << c.major;
    }
    EXPECT_EQ(MajorVersionOf("V. 7"), 7u);
    EXPECT_EQ(MajorVersionOf("v.8.1"), 8u);
    EXPECT_EQ(MajorVersionOf("8.1"), 8u);
    EXPECT_EQ(MajorVersionOf("Version 3"), 0u);
}

class PluginRegistries : public ::testing::Test {
  protected:
    testing_support::TempFolder temp_;
    base::Registry user_{temp_.path() / "user.ini"};
    base::Registry machine_{temp_.path() / "machine.ini"};
    const std::string plugin_ = ZR_TEST_PLUGIN;
    const std::string root_ = "Software\\zoruware\\zopi\\Test\\";
};

TEST_F(PluginRegistries, APluginLoadsOnceForItsVersionRange) {
    ASSERT_TRUE(user_.SetString(root_ + "Tool\\3-5", "LoadFile", plugin_));
    ASSERT_TRUE(user_.SetString(root_ + "Tool\\4", "LoadFile", plugin_));
    ASSERT_TRUE(machine_.SetString(root_ + "Same\\4", "LoadFile", plugin_));
    ASSERT_TRUE(machine_.SetString(root_ + "Missing\\4", "LoadFile", "/no/such/plugin.so"));
    CPluginMgrImpl manager("Test", 4, {&user_, &machine_});
    ASSERT_EQ(manager.Plugins().size(), 1u);
    EXPECT_EQ(manager.Plugins()[0].path, plugin_);
    // Entry 2 answers how often the plug-in was started: once.
    EXPECT_TRUE(manager.Broadcast(2, 0));
    EXPECT_EQ(manager.Plugins()[0].entries[2](0), 1u);
    EXPECT_TRUE(manager.Broadcast(1, 0x101));   // low byte 1
    EXPECT_FALSE(manager.Broadcast(1, 0x100));  // low byte 0
    EXPECT_FALSE(manager.Broadcast(0, 1));      // an empty entry
    EXPECT_FALSE(manager.Broadcast(3, 1));      // beyond the table

    for (std::uint32_t major : {2u, 6u}) {
        CPluginMgrImpl outside("Test", major, {&user_});
        EXPECT_TRUE(outside.Plugins().empty()) << major;
    }
    // A plug-in refuses another application's name.
    ASSERT_TRUE(user_.SetString("Software\\zoruware\\zopi\\Other\\Tool\\4", "LoadFile", plugin_));
    CPluginMgrImpl other("Other", 4, {&user_});
    EXPECT_TRUE(other.Plugins().empty());
}

TEST_F(PluginRegistries, TheApplicationNamesItsPluginsAfterItsClass) {
    ui::testing::App();
    testing::TestApp app(temp_.path());
    EXPECT_EQ(app.PluginApplicationName(), "Test");
    EXPECT_FALSE(app.PluginBroadcast(1, 0));  // no manager yet
}

}  // namespace
}  // namespace framework
