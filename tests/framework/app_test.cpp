#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <numbers>

#include "framework/app.h"
#include "framework/test_app.h"
#include "platform/base/file.h"
#include "platform/base/temp_folder.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"

namespace framework {
namespace {

namespace fs = std::filesystem;
using testing::TestApp;
using testing::WritePack;

TEST(Expressions, TheApplicationsFunctionsEvaluate) {
    ui::testing::App();
    TestApp app(fs::temp_directory_path());
    auto scope = app.GetExpressionEvaluator();
    EXPECT_EQ(scope, app.GetExpressionEvaluator());  // one evaluator, shared
    constexpr double kPi = std::numbers::pi;
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"2*PI", 2 * kPi},
        {" 2 * pi ", 2 * kPi},
        {"-3^2", -9},
        {"2^3^2", 512},
        {"2*(3+4)-1", 13},
        {"1.5e1/3", 5},
        {"SQRT(16)", 4},
        {"SIN(90)", 1},
        {"ATAN(1)", 45},
        // RAD and DEG keep their old, crossed meaning.
        {"RAD(PI)", 180},
        {"DEG(180)", 180 * 0.01745329238474369},
        {"1/0", std::nullopt},
        {"SQRT(-1)", std::nullopt},
        {"2*", std::nullopt},
        {"(1", std::nullopt},
        {"2 3", std::nullopt},
        {"E", std::nullopt},
        {"FOO(1)", std::nullopt},
        {"", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto value = scope->Evaluate(c.text);
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.text;
        if (value) {
            EXPECT_NEAR(*value, *c.value, 1e-9) << c.text;
        }
    }
}

TEST(Languages, TheChoiceFollowsTheStoredLanguageThenTheUsers) {
    const std::vector<std::uint16_t> found{1031, 1033};
    struct Case {
        std::uint16_t stored, user;
        int index;  // -1: none
        bool fromSystem;
    };
    const Case cases[] = {
        {0, 2057, 1, true},     // en-GB speaks English: the primary language decides
        {1036, 1031, 0, true},  // a stored language without its pack: the user's
        {1031, 2057, 0, false}, {0, 1036, -1, false},  // nothing matches
        {0, 3079, 0, true},                            // de-AT
    };
    for (const Case& c : cases) {
        const auto choice = ChooseLanguage(found, c.stored, c.user);
        ASSERT_EQ(choice.has_value(), c.index >= 0) << c.stored << " " << c.user;
        if (choice) {
            EXPECT_EQ(choice->index, c.index) << c.stored << " " << c.user;
            EXPECT_EQ(choice->fromSystemDefault, c.fromSystem) << c.stored << " " << c.user;
        }
    }
    EXPECT_EQ(LanguageIdOfLocale("C"), 1033);
    EXPECT_EQ(LanguageIdOfLocale("POSIX"), 1033);
    EXPECT_EQ(LanguageIdOfLocale("de_DE.UTF-8"), 1031);
    EXPECT_EQ(LanguageIdOfLocale("en_GB"), 2057);
    EXPECT_EQ(LanguageIdOfLocale("xx_YY"), 0);
}

class FrameworkStart : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        setenv("XDG_CONFIG_HOME", (temp_.path() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (temp_.path() / "data").c_str(), 1);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
    }

    testing_support::TempFolder temp_;
    fs::path folder_ = temp_.path() / "program";
    testing::PackCleaner packs_{folder_};
};

TEST_F(FrameworkStart, TheUsersLanguageChoosesAmongThePacks) {
    WritePack(folder_ / "zenortest1031.dll", "57344 = Deutsch\n27100 = Systemsprache\n");
    WritePack(folder_ / "zenortest1033.dll", "57344 = English\n27100 = System language\n");
    WritePack(folder_ / "zenortestRes.DLL", "");
    TestApp app(folder_);
    app.userLanguage = 2057;
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(app.Languages().size(), 2u);  // the resource pack is no language
    EXPECT_EQ(app.GetCurrentLanguageId(), 1033);
    EXPECT_TRUE(app.LanguageFromSystemDefault());
    EXPECT_EQ(app.AppTitle(), "English");
    EXPECT_EQ(app.GetLocalizedFileName("txt"), folder_ / "zenortest1033.txt");
    EXPECT_EQ(app.ProfileFileName(), folder_ / "zenortest.ini");
    EXPECT_EQ(app.HelpFilePath(), folder_ / "zenortest.chm");

    ui::Menu menu;
    menu.Append(ui::MenuItem::Command(0, "placeholder"));
    ASSERT_TRUE(app.BuildLanguageMenu(menu, true));
    ASSERT_EQ(menu.Count(), 3);
    EXPECT_EQ(menu.Item(0).id, CZFWinAppImpl::kLanguageSystemDefault);
    EXPECT_EQ(menu.Item(0).text, "System language");
    // The packs come in the order the folder lists them.
    const auto& found = app.Languages();
    const auto english =
        static_cast<ui::CommandId>(std::find(found.begin(), found.end(), 1033) - found.begin());
    EXPECT_EQ(menu.Item(2).id, CZFWinAppImpl::kLanguageFirst + 1);
    const auto checkOf = [&](ui::CommandId id) {
        ui::CommandUI item(id);
        app.UpdateCommand(item);
        return item.check;
    };
    EXPECT_EQ(checkOf(CZFWinAppImpl::kLanguageSystemDefault), 1);
    EXPECT_EQ(checkOf(CZFWinAppImpl::kLanguageFirst + english), 1);
    EXPECT_EQ(checkOf(CZFWinAppImpl::kLanguageFirst + 1 - english), 0);
}

TEST_F(FrameworkStart, TheLanguageMenuStoresTheChoiceAndAsksToRestart) {
    WritePack(folder_ / "zenortest1031.dll", "");
    WritePack(folder_ / "zenortest1033.dll", "");
    TestApp app(folder_);
    ASSERT_TRUE(app.InitInstance());
    int questions = 0;
    int answer = ui::kIdNo;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest&) {
        ++questions;
        return answer;
    });
    // Ids beyond the packs change nothing and ask nothing.
    for (ui::CommandId id : {CZFWinAppImpl::kLanguageFirst + 2, CZFWinAppImpl::kLanguageLast + 1}) {
        app.ExecuteCommand(id);
    }
    EXPECT_EQ(questions, 0);
    EXPECT_FALSE(app.Profile().GetString("Language", "Current"));
    // Declining keeps the choice for the next start.
    app.ExecuteCommand(CZFWinAppImpl::kLanguageFirst);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(app.Profile().GetInt("Language", "Current", 0), app.Languages()[0]);
    EXPECT_FALSE(app.RestartPending());
    answer = ui::kIdYes;
    app.ExecuteCommand(CZFWinAppImpl::kLanguageSystemDefault);
    EXPECT_FALSE(app.Profile().GetString("Language", "Current"));
    EXPECT_TRUE(app.RestartPending());
    EXPECT_EQ(app.quits, 1);
    ui::SetMessageBoxScript({});

    // The next start takes the stored language; a stored language without a pack is passed
    // over for the user's.
    app.Profile().SetInt("Language", "Current", 1031);
    TestApp again(folder_);
    ASSERT_TRUE(again.InitInstance());
    EXPECT_EQ(again.GetCurrentLanguageId(), 1031);
    EXPECT_FALSE(again.LanguageFromSystemDefault());
}

TEST_F(FrameworkStart, OnePackIsTakenWithoutAskingTheProfile) {
    WritePack(folder_ / "zenortest1031.dll", "");
    {
        base::Profile profile;
        ASSERT_TRUE(profile.Open(folder_ / "zenortest.ini"));
        ASSERT_TRUE(profile.SetInt("Language", "Current", 1033));
    }
    TestApp app(folder_);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.GetCurrentLanguageId(), 1031);
    EXPECT_FALSE(app.LanguageFromSystemDefault());
}

TEST_F(FrameworkStart, WithoutALanguagePackStartUpFailsWithAMessage) {
    TestApp app(folder_);
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(app.errors.size(), 1u);
    EXPECT_NE(app.errors[0].find("Could not load resource DLL: "), std::string::npos);
    EXPECT_NE(app.errors[0].find("zenortest*.dll"), std::string::npos);

    // Packs that match neither the profile nor the user fail without one.
    WritePack(folder_ / "zenortest1031.dll", "");
    WritePack(folder_ / "zenortest1036.dll", "");
    TestApp other(folder_);
    other.userLanguage = 1041;
    EXPECT_FALSE(other.InitInstance());
    EXPECT_TRUE(other.errors.empty());
}

TEST_F(FrameworkStart, TheProfileLivesInTheUsersFolderWhenItIsThere) {
    WritePack(folder_ / "zenortest1033.dll", "");
    {
        TestApp app(folder_);
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(app.ProfileFileName(), folder_ / "zenortest.ini");
    }
    // A shortcut beside the program names the profile.
    const fs::path elsewhere = temp_.path() / "elsewhere.ini";
    ASSERT_TRUE(base::WriteFileAtomically(elsewhere, {}));
    fs::create_symlink(elsewhere, folder_ / "zenortest.ini.lnk");
    {
        TestApp app(folder_);
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(app.ProfileFileName(), fs::canonical(elsewhere));
    }
    const fs::path user = temp_.path() / "config" / "zenortest";
    fs::create_directories(user);
    ASSERT_TRUE(base::WriteFileAtomically(user / "zenortest.ini", {}));
    TestApp app(folder_);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.ProfileFileName(), user / "zenortest.ini");
}

TEST_F(FrameworkStart, WindowPlacementsKeepNegativeCoordinates) {
    WritePack(folder_ / "zenortest1033.dll", "");
    TestApp app(folder_);
    ASSERT_TRUE(app.InitInstance());
    WindowPlacement p;
    p.showCommand = kShowMaximized;
    p.minX = p.minY = -1;
    p.left = -10;
    p.top = 20;
    p.right = 800;
    p.bottom = 600;
    ASSERT_TRUE(app.SaveWindowPlacement(p));
    EXPECT_EQ(app.GetProfileString("lastWindowPos", "Main"),
              "0; 3; 4294967295; 4294967295; 0; 0; 4294967286; 20; 800; 600");
    WindowPlacement back;
    ASSERT_TRUE(app.LoadWindowPlacement(back));
    EXPECT_EQ(back.left, -10);
    EXPECT_EQ(back.minY, -1);
    EXPECT_EQ(back.bottom, 600);
    EXPECT_EQ(back.showCommand, kShowMaximized);
    for (const char* bad : {"", "1; 2; 3", "0; 3; 0; 0; 0; 0; 0; 0; 800, 600", "x"}) {
        app.WriteProfileString("lastWindowPos", "Main", bad);
        EXPECT_FALSE(app.LoadWindowPlacement(back)) << bad;
    }
}

TEST_F(FrameworkStart, SettingsAreWrittenOnlyWhenTheyChange) {
    WritePack(folder_ / "zenortest1033.dll", "");
    TestApp app(folder_);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.GetToolTipTiming(), 1);
    app.SetToolTipTiming(1);
    EXPECT_FALSE(app.Profile().GetString("Global", "ToolTipTiming"));
    EXPECT_EQ(app.ToolTipDisplayTime(), -1);
    app.SetToolTipTiming(0);
    EXPECT_EQ(app.Profile().GetInt("Global", "ToolTipTiming", -1), 0);
    EXPECT_EQ(app.ToolTipDisplayTime(), 25);
    app.SetToolTipTiming(2);
    EXPECT_EQ(app.ToolTipDisplayTime(), 90000);

    // Easy mode exists only with capability 231.
    EXPECT_FALSE(app.GetEasyMode());
    app.SetEasyMode(true);
    EXPECT_FALSE(app.Profile().GetString("EasyMode", "UseEasyMode"));
    app.features.insert(231);
    EXPECT_TRUE(app.GetEasyMode());
    app.SetEasyMode(false);
    EXPECT_FALSE(app.GetEasyMode());
    EXPECT_EQ(app.Profile().GetInt("EasyMode", "UseEasyMode", -1), 0);
}

TEST(FrameworkQueries, CleanersRunOncePerRegistration) {
    ui::testing::App();
    struct Cleaner : IPreAppExitCleaner {
        std::vector<int>* log;
        int id;
        Cleaner(std::vector<int>* l, int i) : log(l), id(i) {}
        void CleanUpBeforeExit() override { log->push_back(id); }
    };
    std::vector<int> log;
    Cleaner a(&log, 1), b(&log, 2);
    TestApp app(fs::temp_directory_path());
    app.RegisterExitCleaner(&a);
    app.RegisterExitCleaner(&b);
    // Lower layers reach the list through the registrar the application installed.
    EXPECT_TRUE(persistence::RegisterExitCleaner(&a));
    app.ExitInstance();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 1}));
    app.UnregisterExitCleaner(&a);
    log.clear();
    app.ExitInstance();
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
}

TEST(FrameworkQueries, WithoutAnApplicationEveryAnswerIsEmpty) {
    ui::testing::App();
    ASSERT_EQ(ZFGetApp(), nullptr);
    EXPECT_FALSE(ZFIsFeatureAvailable(231));
    EXPECT_FALSE(ZFAppHasBehaviour(2));
    EXPECT_EQ(ZFLoadResourceImage(100), nullptr);
    EXPECT_EQ(ZFLoadResourceImageAlt(100), nullptr);
    EXPECT_EQ(ZFCreateTextureFileDialog(true, "png", {}, "Images|*.png||", nullptr), nullptr);

    TestApp app(fs::temp_directory_path());
    EXPECT_EQ(ZFGetApp(), &app);
    EXPECT_NE(ZFCreateTextureFileDialog(true, "png", {}, "Images|*.png||", nullptr), nullptr);
    EXPECT_TRUE(ZFAppHasBehaviour(2));  // the framework's own behaviour
    app.features.insert(231);
    EXPECT_TRUE(ZFIsFeatureAvailable(231));
    // References: no text is not protected, anything but an object reference is.
    EXPECT_FALSE(app.IsProtectedReference(nullptr));
    EXPECT_TRUE(app.IsProtectedReference(""));
    EXPECT_TRUE(app.IsProtectedReference("WOOD.JPG"));
    EXPECT_FALSE(app.IsProtectedReference("*0;4660;12;Wood;"));  // no databases
}

TEST(FrameworkQueries, HelpRequestsReachTheViewer) {
    ui::testing::App();
    TestApp app(fs::temp_directory_path());
    app.WinHelp(0x20000 | 1234, 1);
    app.WinHelp(0, 3);
    app.WinHelp(0, 11);
    app.WinHelp(0, 7);  // unknown: no help
    ASSERT_EQ(app.help.size(), 3u);
    EXPECT_EQ(app.help[0].command, CZFWinAppImpl::kHelpContext);
    EXPECT_EQ(app.help[0].context, 1234u);
    EXPECT_EQ(app.help[1].command, CZFWinAppImpl::kHelpIndex);
    EXPECT_EQ(app.help[2].command, CZFWinAppImpl::kHelpContents);
    app.behaviours.insert(90);
    app.WinHelp(1234, 1);
    EXPECT_EQ(app.help.back().command, CZFWinAppImpl::kHelpIndex);
}

TEST(FrameworkQueries, UnavailableCommandsLeavePlainMenus) {
    ui::Menu menu;
    menu.Append(ui::MenuItem::Command(100, "A"));
    menu.Append(ui::MenuItem::Popup("Sub", std::make_shared<ui::Menu>()));
    ui::CommandUI plain(100);
    plain.menu = &menu;
    plain.index = 0;
    EXPECT_FALSE(ZFHideUnavailableCommand(false, plain));
    EXPECT_TRUE(plain.IsHidden());
    EXPECT_FALSE(plain.enabled);
    ASSERT_EQ(menu.Count(), 1);
    ui::CommandUI popup(0);
    popup.menu = &menu;
    popup.index = 0;
    EXPECT_FALSE(ZFHideUnavailableCommand(false, popup));
    EXPECT_EQ(menu.Count(), 1);  // a pop-up stays
    ui::CommandUI available(100);
    EXPECT_TRUE(ZFHideUnavailableCommand(true, available));
    EXPECT_TRUE(available.enabled);
}

}  // namespace
}  // namespace framework

namespace framework {
namespace {

// An application whose resource materials are cached, and which may try alternatives.
class CachingApp : public TestApp {
  public:
    using TestApp::TestApp;
    bool CachesResourceMaterials() override { return caching; }
    bool CachesAlternativeMaterials() override { return alternatives; }
    bool UsesAlternativeModels() override { return alternatives; }
    bool caching = true;
    bool alternatives = false;
};

class ResourceContent : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_EQ(ZVStart(nullptr), base::kOk);
    }
    void TearDown() override { EXPECT_EQ(ZVStop(), base::kOk); }

    // A pack whose strings 61000 (a red picture), 61001 (a missing file) and 61200 (a blue
    // picture, the alternative of 61000) name material files.
    void WriteMaterialPack() {
        QImage red(4, 4, QImage::Format_RGB32), blue(4, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        blue.fill(Qt::blue);
        ASSERT_TRUE(red.save(QString::fromStdString((temp_.path() / "red.png").string())));
        ASSERT_TRUE(blue.save(QString::fromStdString((temp_.path() / "blue.png").string())));
        const fs::path pack = temp_.path() / "packs" / "materials";
        WritePack(pack, "61000 = " + (temp_.path() / "red.png").string() +
                            "\n61001 = " + (temp_.path() / "gone.png").string() +
                            "\n61200 = " + (temp_.path() / "blue.png").string() + "\n");
        ASSERT_TRUE(ui::Resources::Get().AddPack(pack.string()));
    }

    testing_support::TempFolder temp_;
    testing::PackCleaner packs_{temp_.path() / "packs"};
};

TEST_F(ResourceContent, MaterialsNamedByStringsAreLoadedAndCachedFailuresToo) {
    WriteMaterialPack();
    CachingApp app(temp_.path());
    zoruvis::zvhMaterialWrapper first, second, missing;
    EXPECT_FALSE(app.HasLookupCache());
    ASSERT_TRUE(app.GetResourceMaterial(61000, first));
    EXPECT_TRUE(app.HasLookupCache());
    ASSERT_TRUE(app.GetResourceMaterial(61000, second));
    EXPECT_EQ(first.Get(), second.Get());  // the cached one
    EXPECT_FALSE(app.GetResourceMaterial(61001, missing));
    EXPECT_FALSE(missing.IsValid());
    EXPECT_FALSE(app.GetResourceMaterial(61999, missing));  // no such string

    // A failure is remembered until the cache is cleared.
    QImage green(4, 4, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(QString::fromStdString((temp_.path() / "gone.png").string())));
    EXPECT_FALSE(app.GetResourceMaterial(61001, missing));
    app.ClearLookupCache();
    EXPECT_TRUE(app.GetResourceMaterial(61001, missing));

    // Alternatives come first when the application asks for them.
    app.alternatives = true;
    zoruvis::zvhMaterialWrapper alternative;
    ASSERT_TRUE(app.GetResourceMaterial(61000, alternative));
    EXPECT_NE(alternative.Get(), first.Get());
    app.ExitInstance();
    EXPECT_FALSE(app.HasLookupCache());
}

TEST_F(ResourceContent, WithoutCachingNoLookupCacheIsMade) {
    WriteMaterialPack();
    CachingApp app(temp_.path());
    app.caching = false;
    zoruvis::zvhMaterialWrapper material;
    ASSERT_TRUE(app.GetResourceMaterial(61000, material));
    EXPECT_FALSE(app.HasLookupCache());
}

TEST_F(ResourceContent, DefaultMaterialsAreMadeOnceWithTheirColours) {
    TestApp app(temp_.path());
    struct Expected {
        Material_* material;
        float r, g, b, a;
    };
    const Expected cases[] = {{app.GetDefaultGreyMaterial(), 0.66f, 0.66f, 0.66f, 1.0f},
                              {app.GetTranslucentWhiteMaterial(), 1, 1, 1, 0.5f},
                              {app.GetRedMaterial(), 1, 0, 0, 1}};
    for (const Expected& expected : cases) {
        ASSERT_NE(expected.material, nullptr);
        MaterialDesc desc;
        ASSERT_EQ(ZVGetMaterialDesc(expected.material, &desc), base::kOk);
        EXPECT_FLOAT_EQ(desc.colours.diffuse.r, expected.r);
        EXPECT_FLOAT_EQ(desc.colours.diffuse.g, expected.g);
        EXPECT_FLOAT_EQ(desc.colours.diffuse.b, expected.b);
        EXPECT_FLOAT_EQ(desc.colours.diffuse.a, expected.a);
    }
    EXPECT_EQ(app.GetDefaultGreyMaterial(), cases[0].material);
    EXPECT_EQ(app.GetRedMaterial(), cases[2].material);
    app.ExitInstance();  // releases them while the engine still runs
}

TEST(FrameworkQueries, HierarchyNodesPassUnfilteredByDefault) {
    ui::testing::App();
    int node = 0;
    EXPECT_EQ(ZFFilterHierarchyNode(&node, 1, 2), &node);
    TestApp app(fs::temp_directory_path());
    EXPECT_EQ(ZFFilterHierarchyNode(&node, 1, 2), &node);
}

}  // namespace
}  // namespace framework
