// The toolbar configuration file through the test application: its name, its bytes, what a
// written file gives back to a new manager, stale and damaged records, refused writes, the
// switch that turns writing off, and the user-chunk clients.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/main_frame.h"
#include "framework/plugin_manager.h"
#include "framework/toolbar_config.h"
#include "framework/toolbar_manager.h"
#include "framework/user_chunk_clients.h"
#include "platform/base/file.h"
#include "platform/base/temp_folder.h"
#include "platform/ui/document.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/toolbar_source.h"
#include "platform/ui/ui_test_app.h"
#include "test_app.h"

namespace framework {
namespace {

namespace fs = std::filesystem;

CZFToolBarDesc Described(std::uint32_t id, int buttons, int firstCommand) {
    std::string source = "toolbar " + std::to_string(id) + "\n direction 2\n";
    for (int i = 0; i < buttons; ++i) {
        source += " button " + std::to_string(firstCommand + i) + " at " + std::to_string(30 * i) +
                  " 0 hit 0 0 24 24 state 4 5721\n";
    }
    source += " control " + std::to_string(firstCommand + 90) + " 200 0 40 20\nend\n";
    std::map<std::uint32_t, std::vector<std::uint8_t>> out;
    std::string error;
    EXPECT_TRUE(ui::CompileToolbarSource(source, out, &error)) << error;
    CZFToolBarDesc desc;
    EXPECT_TRUE(ParseToolBarResource(out[id], desc));
    return desc;
}

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

class ChunkClient : public CZFTBCUserChunkClient {
  public:
    bool WriteChunk(std::uint32_t, std::uint32_t, std::vector<std::uint8_t>& bytes) override {
        bytes = state;
        return true;
    }
    void ReadChunk(std::uint32_t, std::uint32_t, std::span<const std::uint8_t> bytes) override {
        read.assign(bytes.begin(), bytes.end());
        ++calls;
    }
    std::vector<std::uint8_t> state;
    std::vector<std::uint8_t> read;
    int calls = 0;
};

class ConfigFile : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        app.SetProfileFileName();
        ASSERT_TRUE(parent.Create(nullptr, {0, 0, 600, 100}, 0, ui::kStyleVisible));
    }
    // A manager with the three bars 9201..9203, each registered with a bar window.
    void Register(CZFToolBarManager& manager, std::vector<std::unique_ptr<CZFToolbar>>& bars) {
        for (std::uint32_t id : {9201u, 9202u, 9203u}) {
            ASSERT_TRUE(
                manager.AddToolBar(id, Described(id, 3, static_cast<int>(id - 9200) * 100)));
            auto bar = std::make_unique<CZFToolbar>();
            ASSERT_TRUE(bar->CreateEx(parent, 0, ui::kStyleChild | ui::kStyleVisible, {}, id));
            ASSERT_TRUE(manager.RegisterToolBar(*bar, id, 0, 0, 0));
            bars.push_back(std::move(bar));
        }
        manager.ApplyConfiguration();
    }
    // The application's manager with the three bars, serving a main frame.
    void ManageBarsOf(CZFMainFrame& main, std::vector<std::unique_ptr<CZFToolbar>>& bars) {
        ASSERT_TRUE(main.CreateFrame({0, 0, 600, 300}, "Main"));
        app.SetMainWindow(&main);
        ZFGetToolBarManager().SetParentWindow(&main);
        Register(ZFGetToolBarManager(), bars);
    }

    testing_support::TempFolder temp;
    testing::TestApp app{temp.path()};
    ui::Window parent;
};

TEST_F(ConfigFile, TheNameFollowsTheProgramAndItsLanguage) {
    app.userLanguage = 1031;
    CZFToolBarManager manager;
    const fs::path path = manager.GetConfigFilePath();
    EXPECT_EQ(path.parent_path(), app.ProfileFileName().parent_path());
    EXPECT_EQ(path.filename().string(), "zenortest1031.tbc");
}

TEST_F(ConfigFile, AWrittenFileHasItsHeaderBlocksAndPlacesAndComesBack) {
    std::vector<std::unique_ptr<CZFToolbar>> bars;
    CZFToolBarManager manager;
    Register(manager, bars);
    ChunkClient client;
    client.state = {7, 8, 9};
    ASSERT_TRUE(manager.AddUserChunkClient(5, 6, &client));
    // The second bar's last button moves to the front of the third bar.
    manager.MoveItem(9202, 2, 9203, 0, kItemButton, nullptr, nullptr);
    manager.SetBarVisible(9201, false);
    const fs::path file = temp.path() / "bars.tbc";
    ASSERT_TRUE(manager.SaveConfigFile(file));

    const std::vector<std::uint8_t> bytes = ReadAll(file);
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<std::uint8_t>{0xF1, 0x04, 0x91, 0xF7, 0x03, 0x00, 0x00, 0x00}));
    const TbcFile parsed = ParseTbc(bytes);
    ASSERT_TRUE(parsed.recognised);
    ASSERT_EQ(parsed.blocks.size(), 3u);
    EXPECT_EQ(parsed.blocks[0].first, kTbcBarVisibility);
    EXPECT_EQ(parsed.blocks[0].second.size(), 40u);  // 16 + 8 per toolbar
    EXPECT_EQ(parsed.blocks[1].first, kTbcMenuBlock);
    EXPECT_EQ(std::vector<std::uint8_t>(parsed.blocks[1].second.begin(),
                                        parsed.blocks[1].second.begin() + 4),
              (std::vector<std::uint8_t>{0x88, 0x31, 0x12, 0x69}));
    EXPECT_EQ(parsed.blocks[2].first, kTbcUserChunks);
    ASSERT_EQ(parsed.records.size(), 2u);  // the two bars whose items moved

    // A new manager with the same bars takes the places, the visibility and the chunk back.
    std::vector<std::unique_ptr<CZFToolbar>> again;
    CZFToolBarManager next;
    ChunkClient reader;
    ASSERT_TRUE(next.AddUserChunkClient(5, 6, &reader));
    Register(next, again);
    ASSERT_TRUE(next.LoadConfigFile(file));
    EXPECT_EQ(reader.read, (std::vector<std::uint8_t>{7, 8, 9}));
    next.ApplyConfiguration();
    EXPECT_EQ(again[1]->ButtonCount(), 2);
    EXPECT_EQ(again[2]->ButtonCount(), 4);
    EXPECT_GE(again[2]->CommandToIndex(200), 0);
    next.ApplyBarVisibilityBlob();
    EXPECT_FALSE(next.IsBarVisible(9201));
    EXPECT_TRUE(next.IsBarVisible(9202));
}

TEST_F(ConfigFile, AStaleRecordIsSkippedAndTheNextStillApplies) {
    std::vector<std::unique_ptr<CZFToolbar>> bars;
    CZFToolBarManager manager;
    Register(manager, bars);
    manager.MoveItem(9201, 0, 9201, -1, kItemButton, nullptr, nullptr);
    manager.MoveItem(9202, 0, 9202, -1, kItemButton, nullptr, nullptr);
    const fs::path file = temp.path() / "stale.tbc";
    ASSERT_TRUE(manager.SaveConfigFile(file));
    TbcFile parsed = ParseTbc(ReadAll(file));
    ASSERT_EQ(parsed.records.size(), 2u);
    parsed.records[0].checksum ^= 1;  // as if the first bar's description had changed
    WriteAll(file, WriteTbc(parsed));

    std::vector<std::unique_ptr<CZFToolbar>> again;
    CZFToolBarManager next;
    Register(next, again);
    ASSERT_TRUE(next.LoadConfigFile(file));
    EXPECT_FALSE(next.Record(9201)->moved);
    EXPECT_TRUE(next.Record(9202)->moved);
    EXPECT_EQ(next.Record(9202)->buttonPlacements.back().itemId,
              parsed.records[1].buttons.back().itemId);
}

TEST_F(ConfigFile, DamagedOrForeignFilesAreRefusedWithoutHarm) {
    std::vector<std::unique_ptr<CZFToolbar>> bars;
    CZFToolBarManager manager;
    Register(manager, bars);
    const fs::path file = temp.path() / "damaged.tbc";
    // A block that claims more bytes than the file has ends the reading: nothing after it.
    std::vector<std::uint8_t> bytes =
        WriteTbc({true, {{kTbcBarVisibility, {1, 2, 3, 4}}}, false, true, {}});
    bytes[12] = 0xFF;
    bytes[13] = 0xFF;
    const TbcFile damaged = ParseTbc(bytes);
    EXPECT_TRUE(damaged.recognised);
    EXPECT_TRUE(damaged.blocks.empty());
    // Another magic: taken as nothing, and true.
    WriteAll(file, {1, 2, 3, 4, 3, 0, 0, 0});
    EXPECT_TRUE(manager.LoadConfigFile(file));
    EXPECT_FALSE(manager.LoadConfigFile(temp.path() / "missing.tbc"));
    // Only magic, version and an empty placement section: read without effect.
    WriteAll(file, {0xF1, 0x04, 0x91, 0xF7, 3, 0, 0, 0, 90, 0, 0, 0, 2, 0, 0, 0});
    EXPECT_TRUE(manager.LoadConfigFile(file));
    EXPECT_FALSE(manager.Record(9201)->moved);
    WriteAll(file, {0xF1, 0x04, 0x91, 0xF7, 3, 0, 0, 0, 90, 0, 0, 0, 3, 0, 0, 0});
    EXPECT_FALSE(manager.LoadConfigFile(file)) << "a placement section of another version";

    // The menu block: text numbers out of range skip their layout; endless nesting is refused.
    MenuBlock menu;
    menu.texts = {"Open", "Close"};
    menu.layouts.push_back({1, 11, {{0x10001, 2, false}}, {}});
    menu.layouts.push_back({2, 12, {{0x20001, 3, false}}, {}});
    menu.layouts.push_back({3, 13, {{0x30001, 0, true}}, {{0x30002, {{0x30003, {}}}}}});
    const std::optional<MenuBlock> read = ParseMenuBlock(WriteMenuBlock(menu));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->layouts.size(), 2u);
    EXPECT_EQ(read->layouts[0].layoutId, 1u);
    EXPECT_EQ(read->layouts[1].tree.at(0).children.at(0).itemKey, 0x30003u);
    MenuBlock deep;
    deep.layouts.push_back({4, 14, {}, {{1, {}}}});
    MenuNode* node = &deep.layouts[0].tree[0];
    for (int depth = 0; depth < 40; ++depth) {
        node->children.push_back({static_cast<std::uint32_t>(depth + 2), {}});
        node = &node->children[0];
    }
    EXPECT_TRUE(ParseMenuBlock(WriteMenuBlock(deep))->layouts.empty());
}

TEST_F(ConfigFile, AFailedWriteAnswersFalseAndKeepsTheOldFile) {
    std::vector<std::unique_ptr<CZFToolbar>> bars;
    CZFToolBarManager manager;
    Register(manager, bars);
    const fs::path file = temp.path() / "kept.tbc";
    WriteAll(file, {1, 2, 3});
    for (base::AtomicWriteStep step : {base::AtomicWriteStep::Create, base::AtomicWriteStep::Write,
                                       base::AtomicWriteStep::Rename}) {
        base::ScopedAtomicWriteFault fault([step](base::AtomicWriteStep s) { return s == step; });
        EXPECT_FALSE(manager.SaveConfigFile(file));
        EXPECT_EQ(ReadAll(file), (std::vector<std::uint8_t>{1, 2, 3}));
    }
}

TEST_F(ConfigFile, WritingAtTheEndCanBeSwitchedOff) {
    std::vector<std::unique_ptr<CZFToolbar>> bars;
    CZFToolBarManager manager;
    Register(manager, bars);
    ASSERT_TRUE(app.WriteProfileInt("TBConfig", "DisableTBC", 1));
    EXPECT_FALSE(manager.SaveConfigFileIfEnabled());
    EXPECT_FALSE(fs::exists(manager.GetConfigFilePath()));
    ASSERT_TRUE(app.WriteProfileInt("TBConfig", "DisableTBC", 0));
    EXPECT_TRUE(manager.SaveConfigFileIfEnabled());
    EXPECT_TRUE(fs::exists(manager.GetConfigFilePath()));
    // With capability 318 the file is neither written nor read.
    fs::remove(manager.GetConfigFilePath());
    app.features.insert(318);
    EXPECT_TRUE(manager.SaveConfigFileIfEnabled());
    EXPECT_FALSE(fs::exists(manager.GetConfigFilePath()));
}

// A window with a view mode that its command toggles.
struct ModeWindow : ui::Window {
    ModeWindow() {
        Create(nullptr, {0, 0, 10, 10}, 0, 0);
        Commands().On(kToggle, [this] {
            on = !on;
            ++toggles;
        });
        Commands().OnUpdate(kToggle, [this](ui::CommandUI& item) { item.SetCheck(on ? 1 : 0); });
    }
    static constexpr ui::CommandId kToggle = 4711;
    bool on = false;
    int toggles = 0;
};

TEST_F(ConfigFile, ACommandClientTogglesItsModeBackAfterARestart) {
    const fs::path file = temp.path() / "modes.tbc";
    {
        CZFToolBarManager manager;
        ModeWindow window;
        CZFTBCUserChunkClients clients(30, manager);
        clients.AddCommandClient(1, ModeWindow::kToggle, window);
        ASSERT_TRUE(window.ExecuteCommand(ModeWindow::kToggle));
        ASSERT_TRUE(manager.SaveConfigFile(file));
    }
    // The next run starts with the mode off; reading the file switches it on, once.
    CZFToolBarManager manager;
    ModeWindow window;
    CZFTBCUserChunkClients clients(30, manager);
    clients.AddCommandClient(1, ModeWindow::kToggle, window);
    ASSERT_TRUE(manager.LoadConfigFile(file));
    EXPECT_TRUE(window.on);
    EXPECT_EQ(window.toggles, 1);
    ASSERT_TRUE(manager.LoadConfigFile(file));
    EXPECT_EQ(window.toggles, 1) << "the state is already the stored one";

    // A client that registers after the reading gets its chunk at once; two bytes are refused.
    ModeWindow late;
    CUserChunkClientCMD client(30, 1, ModeWindow::kToggle, late, manager);
    client.RegisterUserChunkClient();
    EXPECT_TRUE(late.on);
    const std::uint8_t two[] = {0, 0};
    EXPECT_FALSE(client.LoadState(two));
    EXPECT_TRUE(late.on);
}

}  // namespace
}  // namespace framework

namespace framework {
namespace {

std::shared_ptr<ui::Menu> FrameMenu() {
    auto file = std::make_shared<ui::Menu>();
    for (ui::CommandId id = 100; id < 105; ++id) {
        file->Append(ui::MenuItem::Command(id, "File " + std::to_string(id)));
    }
    auto edit = std::make_shared<ui::Menu>();
    for (ui::CommandId id = 200; id < 203; ++id) {
        edit->Append(ui::MenuItem::Command(id, "Edit " + std::to_string(id)));
    }
    auto help = std::make_shared<ui::Menu>();
    help->Append(ui::MenuItem::Command(300, "About"));
    auto menu = std::make_shared<ui::Menu>();
    menu->Append(ui::MenuItem::Popup("File", file));
    menu->Append(ui::MenuItem::Popup("Edit", edit));
    menu->Append(ui::MenuItem::Popup("Help", help));
    return menu;
}

TEST_F(ConfigFile, AddOnEntriesLandAtTheirPlacesWithTheirCommands) {
    const fs::path pack = temp.path() / "version-pack";
    testing::WritePack(pack, "2403 = V. 2.5\n");
    ASSERT_TRUE(ui::Resources::Get().AddPack(pack.string()));
    std::string ini =
        "[Addon1]\nTitle=Never read\nIcon=x.png\nRun=x\n"
        "[Menu0]\nTitle=Viewer\nRun=viewer --version ${version}\nPlacement=2\n"
        "[Menu1]\nTitle=Top\nRun=top\nPlacement=1\nPosition=0\n"
        "[Menu2]\nTitle=Nowhere\nRun=none\nPlacement=9\n";
    for (int n = 3; n < 30; ++n) {
        ini += "[Menu" + std::to_string(n) + "]\nTitle=More " + std::to_string(n) +
               "\nRun=more\nPlacement=3\nPosition=-10\n";
    }
    WriteAll(app.ProfileFileName().parent_path() / "addOns.ini",
             std::vector<std::uint8_t>(ini.begin(), ini.end()));
    app.features.insert(132);
    CZFToolBarManager manager;
    manager.ApplyConfiguration();
    ui::Resources::Get().RemovePack(pack.string());

    EXPECT_EQ(manager.AddOnMenuEntryCount(), 25u) << "no 26th entry: its command is a button's";
    EXPECT_EQ(manager.AddOnRunCommand(1950), "viewer --version 2.5");
    const auto menu = FrameMenu();
    ASSERT_TRUE(manager.RegisterMenu(7000, menu));
    // Placement 2, position -2 in five items: a separator at 3, the entry at 4.
    const ui::Menu& file = *menu->SubMenu(0);
    ASSERT_EQ(file.Count(), 7);
    EXPECT_EQ(file.Item(3).kind, ui::MenuItem::Kind::Separator);
    EXPECT_EQ(file.Item(4).id, 1950u);
    // Position 0: on top, a separator after it (placement 1 is the last menu).
    const ui::Menu& help = *menu->SubMenu(2);
    ASSERT_EQ(help.Count(), 3);
    EXPECT_EQ(help.Item(0).id, 1951u);
    EXPECT_EQ(help.Item(1).kind, ui::MenuItem::Kind::Separator);
    // Placement 3, position -10 of three items: from index 0, in entry order.
    const ui::Menu& edit = *menu->SubMenu(1);
    EXPECT_EQ(edit.Item(0).id, 1953u);
    EXPECT_EQ(edit.Find(1952), -1) << "placement 9 is past the menus";

    // A second menu of the same layout leaves the layout's checksum as it was.
    const std::uint32_t checksum = manager.LayoutChecksum(7000);
    EXPECT_TRUE(manager.RegisterMenu(7000, FrameMenu()));
    EXPECT_EQ(manager.LayoutChecksum(7000), checksum);
    EXPECT_TRUE(manager.FindLayout(7000, menu.get()));
    EXPECT_EQ(manager.GetLayoutCount(), 1u);
    ui::CommandUI update(1999);
    manager.UpdateAddOnCommand(update);
    EXPECT_FALSE(update.enabled);
}

// What plug-in commands are asked, as "<code> <data>".
std::vector<std::string> g_addOnCalls;
void RecordAddOnCall(ZFAddOnCommandCall* call) {
    g_addOnCalls.push_back(std::to_string(call->code) + " " + std::to_string(call->callbackData));
    if (call->item != nullptr) {
        call->item->Enable(false);
    }
}

TEST_F(ConfigFile, AddOnButtonsAndPluginCommandsTakeTheirCommands) {
    const fs::path folder = app.ProfileFileName().parent_path();
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    ASSERT_TRUE(icon.save(QString::fromStdString((folder / "icon.png").string())));
    const std::string absolute = (folder / "icon.png").string();
    const std::string ini =
        "[Addon0]\nTitle=Viewer\nIcon=icon.png\nRun=viewer\nPlacement=2\n"
        "[Addon1]\nTitle=Low\nIcon=icon.png\nRun=low\nPlacement=0\n"
        "[Addon2]\nTitle=Lost\nIcon=missing.png\nRun=lost\n"
        "[Addon3]\nTitle=Second\nIcon=" +
        absolute + "\nRun=second\n";
    WriteAll(folder / "addOns.ini", std::vector<std::uint8_t>(ini.begin(), ini.end()));
    const ZFPluginAddOnRecord records[] = {
        {RecordAddOnCall, 7, "Plug button", {5721, 0, 0}, 0, 0},
        {RecordAddOnCall, 8, "Plug entry", {0, 0, 0}, 1, 0},
    };
    app.plugins = [&](std::uint32_t code, std::intptr_t argument) {
        if (code != kPluginAddOnCommands) {
            return false;
        }
        auto* list = reinterpret_cast<ZFPluginAddOnList*>(argument);
        list->count = 2;
        list->records = records;
        return true;
    };
    app.addOnToolbar = 9201;
    app.addOnSmallestPlacement = 0;
    app.features.insert(132);
    g_addOnCalls.clear();
    std::vector<std::unique_ptr<CZFToolbar>> bars;
    CZFToolBarManager manager;
    Register(manager, bars);

    // Placement 0 and an icon that cannot be loaded add no button from the file; a plug-in's
    // button may have placement 0. Each new button stands before the trailing ones added before it.
    CZFToolbar& bar = *bars[0];
    ASSERT_EQ(manager.AddOnButtonCount(), 3u);
    EXPECT_EQ(bar.ButtonCount(), 6);
    EXPECT_LT(bar.CommandToIndex(1976), bar.CommandToIndex(1975));
    EXPECT_LT(bar.CommandToIndex(1977), bar.CommandToIndex(1976));
    EXPECT_EQ(manager.AddOnRunCommand(1975), "viewer");
    EXPECT_EQ(manager.AddOnRunCommand(1976), "second");
    EXPECT_EQ(bar.Button(bar.CommandToIndex(1975))->width, 16);

    // The plug-in's entries are run and updated through their callback.
    manager.RunAddOn(1977);
    manager.RunAddOn(1950);
    ui::CommandUI update(1977);
    manager.UpdateAddOnCommand(update);
    EXPECT_FALSE(update.enabled);
    ui::CommandUI file(1975);
    manager.UpdateAddOnCommand(file);
    EXPECT_TRUE(file.enabled);
    EXPECT_EQ(g_addOnCalls, (std::vector<std::string>{"2 7", "2 8", "1 7"}));
    const auto menu = FrameMenu();
    ASSERT_TRUE(manager.RegisterMenu(7000, menu));
    EXPECT_EQ(menu->SubMenu(2)->Item(0).id, 1950u) << "placement 1, position 0";
    EXPECT_EQ(menu->SubMenu(2)->Item(0).text, "Plug entry");

    // Without an add-on toolbar no button is added; without the add-ons file the plug-ins'
    // entries still come.
    app.addOnToolbar.reset();
    app.features.erase(132);
    manager.ApplyConfiguration();
    EXPECT_EQ(manager.AddOnButtonCount(), 0u);
    EXPECT_EQ(bar.CommandToIndex(1975), -1);
    EXPECT_EQ(manager.AddOnMenuEntryCount(), 1u);
}

TEST_F(ConfigFile, WebAndCommunityTextsComeFromTheAddOnsFile) {
    const fs::path folder = app.ProfileFileName().parent_path();
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    ASSERT_TRUE(icon.save(QString::fromStdString((folder / "web.png").string())));
    const auto write = [&](const std::string& searches) {
        const std::string ini =
            "[Web and Community]\nStartAss Link=https://example.org/start\n"
            "Web Title=Community\nWeb Icon=web.png\n" +
            searches;
        WriteAll(folder / "addOns.ini", std::vector<std::uint8_t>(ini.begin(), ini.end()));
    };
    CZFToolBarManager manager;
    std::string text;
    std::vector<std::string> texts, urls;
    write(
        "SearchButton0URL=https://example.org/a\nSearchButton0Text=A\n"
        "SearchButton1URL=https://example.org/b\n");
    EXPECT_FALSE(manager.GetWebTitle(text)) << "only with capability 349";
    EXPECT_EQ(manager.GetWebIcon(), nullptr);
    app.features.insert({348, 349});
    ASSERT_TRUE(manager.GetWebTitle(text));
    EXPECT_EQ(text, "Community");
    ASSERT_TRUE(manager.GetStartAssistantLink(text));
    EXPECT_EQ(text, "https://example.org/start");
    EXPECT_FALSE(manager.GetStartAssistantDescription(text));
    const std::shared_ptr<const QImage> read = manager.GetWebIcon();
    ASSERT_NE(read, nullptr) << "read in the add-ons folder";
    EXPECT_EQ(read->size(), QSize(8, 8));
    ASSERT_TRUE(manager.GetSearchButtons(texts, urls));
    EXPECT_EQ(texts, (std::vector<std::string>{"A"})) << "the pair without a text ends the list";
    EXPECT_EQ(urls, (std::vector<std::string>{"https://example.org/a"}));
    write("SearchButton0URL=https://example.org/a\nSearchButton1Text=B\n");
    EXPECT_FALSE(manager.GetSearchButtons(texts, urls));
    EXPECT_TRUE(texts.empty());
}

TEST_F(ConfigFile, AnAddOnRunsInTheAddOnsFolderWithoutAShell) {
    const fs::path folder = app.ProfileFileName().parent_path();
    const std::string ini = "[Menu0]\nTitle=Touch\nRun=touch \"made by add-on\" ;echo\n";
    WriteAll(folder / "addOns.ini", std::vector<std::uint8_t>(ini.begin(), ini.end()));
    app.features.insert(132);
    CZFToolBarManager manager;
    manager.ApplyConfiguration();
    manager.RunAddOn(1950);
    EXPECT_TRUE(ui::testing::PumpUntil([&] { return fs::exists(folder / "made by add-on"); }));
    // ";echo" reached the program as a word of its own: no shell read it.
    EXPECT_TRUE(ui::testing::PumpUntil([&] { return fs::exists(folder / ";echo"); }));
    manager.RunAddOn(1975);  // no button entries: nothing happens
}

TEST_F(ConfigFile, StoredRenamesReachTheMenusOfAnUnchangedLayout) {
    CZFToolBarManager manager;
    const auto menu = FrameMenu();
    ASSERT_TRUE(manager.RegisterMenu(7000, menu));
    const std::uint32_t openKey = menu->SubMenu(0)->Item(0).data;
    const std::uint32_t aboutKey = menu->SubMenu(2)->Item(0).data;
    EXPECT_EQ(openKey >> 16, 1u);
    MenuBlock block;
    block.texts = {"Open Scene"};
    block.layouts.push_back(
        {7000, manager.LayoutChecksum(7000), {{openKey, 1, false}, {aboutKey, 0, true}}, {}});
    TbcFile file{true, {{kTbcMenuBlock, WriteMenuBlock(block)}}, false, true, {}};
    const fs::path path = temp.path() / "menus.tbc";
    WriteAll(path, WriteTbc(file));
    ASSERT_TRUE(manager.LoadConfigFile(path));
    manager.ApplyMenuBlob();
    EXPECT_EQ(menu->SubMenu(0)->Item(0).text, "Open Scene");
    EXPECT_EQ(menu->SubMenu(2)->Count(), 0);
}

TEST_F(ConfigFile, EasyModeTakesTheBarsOfItsOwnFileAndGivesThemBack) {
    app.features.insert(231);
    app.SetEasyMode(false);
    CZFMainFrame main;
    std::vector<std::unique_ptr<CZFToolbar>> bars;
    ManageBarsOf(main, bars);
    CZFToolBarManager& manager = ZFGetToolBarManager();
    const fs::path normalFile = manager.GetConfigFilePath();

    // The easy mode's file has the second bar's last button on the third bar.
    {
        std::vector<std::unique_ptr<CZFToolbar>> written;
        CZFToolBarManager writer;
        Register(writer, written);
        writer.MoveItem(9202, 2, 9203, 0, kItemButton, nullptr, nullptr);
        app.SetEasyMode(true);
        ASSERT_NE(writer.GetConfigFilePath(), normalFile) << "each mode has its file";
        ASSERT_TRUE(writer.SaveConfigFile(writer.GetConfigFilePath()));
        app.SetEasyMode(false);
    }
    EXPECT_EQ(bars[1]->ButtonCount(), 3);
    app.SetEasyMode(true);
    EXPECT_EQ(bars[1]->ButtonCount(), 2);
    EXPECT_EQ(bars[2]->ButtonCount(), 4);
    // The normal mode has no file: the bars are as their descriptions have them again.
    app.SetEasyMode(false);
    EXPECT_FALSE(fs::exists(normalFile));
    EXPECT_EQ(bars[1]->ButtonCount(), 3);
    EXPECT_EQ(bars[2]->ButtonCount(), 3);
    app.SetMainWindow(nullptr);
    manager.CleanUpBeforeExit();
    main.Destroy();
}

struct UserRenames final : CZFMenuRenameSource, CZFMenuRenameObserver {
    std::vector<MenuRenameEntry> Renames() const override { return entries; }
    void Reset() override { entries.clear(); }
    void Add(const MenuRenameEntry& entry) override { entries.push_back(entry); }
    std::vector<MenuRenameEntry> entries;
};

TEST_F(ConfigFile, TheFrameSavesAndLoadsAConfigurationOfTheUsersChoice) {
    CZFMainFrame main;
    std::vector<std::unique_ptr<CZFToolbar>> bars;
    ManageBarsOf(main, bars);
    CZFToolBarManager& manager = ZFGetToolBarManager();
    const fs::path chosen = temp.path() / "arrangement.tbc";
    std::vector<ui::FileDialogRequest> asked;
    ui::SetFileDialogScript([&](const ui::FileDialogRequest& request) {
        asked.push_back(request);
        return std::optional<fs::path>(chosen);
    });

    // A moved button, a renamed menu entry and a hidden bar.
    const auto menu = FrameMenu();
    ASSERT_TRUE(manager.RegisterMenu(7000, menu));
    UserRenames renames;
    renames.entries = {{"Open Scene", menu->SubMenu(0)->Item(0).data, false}};
    ASSERT_TRUE(manager.TakeMenuTree(0, nullptr, renames));
    ASSERT_EQ(menu->SubMenu(0)->Item(0).text, "Open Scene");
    manager.SetBarVisible(9201, false);
    manager.MoveItem(9202, 2, 9203, 0, kItemButton, nullptr, nullptr);
    main.Send(ui::kCommandMessage, 2368);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].open);
    EXPECT_EQ(asked[0].title, "Save Bar Configuration");
    EXPECT_EQ(asked[0].filter, "Bar configurations (*.tbc)|*.tbc||");
    const std::vector<std::uint8_t> saved = ReadAll(chosen);
    ASSERT_GE(saved.size(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(saved.begin(), saved.begin() + 8),
              (std::vector<std::uint8_t>{0xF1, 0x04, 0x91, 0xF7, 0x03, 0, 0, 0}));

    // Undone by hand, the loaded file brings all three back.
    manager.MoveItem(9203, 0, 9202, 2, kItemButton, nullptr, nullptr);
    ASSERT_EQ(bars[1]->ButtonCount(), 3);
    manager.SetBarVisible(9201, true);
    renames.entries = {{"File 100", menu->SubMenu(0)->Item(0).data, false}};
    ASSERT_TRUE(manager.TakeMenuTree(0, nullptr, renames));
    main.Send(ui::kCommandMessage, 2369);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[1].open);
    EXPECT_TRUE(asked[1].mustExist);
    EXPECT_EQ(asked[1].title, "Load Bar Configuration");
    EXPECT_EQ(bars[1]->ButtonCount(), 2);
    EXPECT_EQ(bars[2]->ButtonCount(), 4);
    EXPECT_EQ(menu->SubMenu(0)->Item(0).text, "Open Scene");
    EXPECT_FALSE(manager.IsBarVisible(9201));
    // What the program writes at its end keeps the loaded menus.
    const fs::path atExit = temp.path() / "at-exit.tbc";
    ASSERT_TRUE(manager.SaveConfigFile(atExit));
    auto menuBlock = [](const fs::path& path) {
        for (const auto& [tag, bytes] : ParseTbc(ReadAll(path)).blocks) {
            if (tag == kTbcMenuBlock) {
                return bytes;
            }
        }
        return std::vector<std::uint8_t>();
    };
    EXPECT_FALSE(menuBlock(chosen).empty());
    EXPECT_EQ(menuBlock(atExit), menuBlock(chosen));

    // A cancelled prompt writes nothing.
    fs::remove(chosen);
    ui::SetFileDialogScript([](const ui::FileDialogRequest&) { return std::optional<fs::path>(); });
    main.Send(ui::kCommandMessage, 2368);
    EXPECT_FALSE(fs::exists(chosen));
    ui::SetFileDialogScript({});
    app.SetMainWindow(nullptr);
    manager.CleanUpBeforeExit();
    main.Destroy();
}

TEST_F(ConfigFile, AFileThatIsNoConfigurationLeavesTheArrangementAndSaysWhy) {
    CZFMainFrame main;
    std::vector<std::unique_ptr<CZFToolbar>> bars;
    ManageBarsOf(main, bars);
    CZFToolBarManager& manager = ZFGetToolBarManager();
    std::vector<std::string> told;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        told.push_back(request.text);
        return ui::kIdOk;
    });
    fs::path chosen;
    ui::SetFileDialogScript(
        [&](const ui::FileDialogRequest&) { return std::optional<fs::path>(chosen); });
    manager.MoveItem(9202, 2, 9203, 0, kItemButton, nullptr, nullptr);
    manager.ApplyConfiguration();
    manager.SetBarVisible(9201, false);
    ASSERT_EQ(bars[1]->ButtonCount(), 2);

    // A text file, a folder and a configuration the program cannot take over.
    const fs::path text = temp.path() / "notes.tbc";
    std::ofstream(text) << "not a configuration";
    const fs::path folder = temp.path() / "folder.tbc";
    fs::create_directory(folder);
    for (const fs::path& file : {text, folder}) {
        SCOPED_TRACE(file.string());
        told.clear();
        chosen = file;
        main.Send(ui::kCommandMessage, 2369);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(file.string()), std::string::npos) << told[0];
        EXPECT_EQ(bars[1]->ButtonCount(), 2) << "the user's arrangement stays";
        EXPECT_EQ(bars[2]->ButtonCount(), 4);
        EXPECT_FALSE(manager.IsBarVisible(9201));
    }

    // Saving into a folder that is not there says so too.
    told.clear();
    chosen = temp.path() / "missing" / "bars.tbc";
    main.Send(ui::kCommandMessage, 2368);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(chosen.string()), std::string::npos) << told[0];
    ui::SetFileDialogScript({});
    ui::SetMessageBoxScript({});
    app.SetMainWindow(nullptr);
    manager.CleanUpBeforeExit();
    main.Destroy();
}

TEST_F(ConfigFile, EasyModeCascadesTheSiblingsOfAMaximisedChildAndKeepsItMaximised) {
    app.features.insert(231);
    app.behaviours.insert(84);
    if (!ZFIsFeatureAvailableCached231() || !ZFAppHasBehaviourCached84()) {
        GTEST_SKIP() << "an earlier test of this process answered the once-asked queries";
    }
    app.SetEasyMode(false);
    CZFMainFrame main;
    ASSERT_TRUE(main.CreateFrame({0, 0, 800, 600}, "Main"));
    app.SetMainWindow(&main);
    ui::ChildFrame aside, maximised;
    ASSERT_TRUE(aside.CreateChild(main, {0, 0, 200, 150}, "Aside"));
    ASSERT_TRUE(maximised.CreateChild(main, {0, 0, 200, 150}, "Maximised"));
    aside.SubWindow()->move(300, 200);
    // A frame becomes the active child once it holds a view.
    ui::View view;
    ASSERT_TRUE(view.Create(&maximised, {0, 0, 100, 100}, 0, ui::kStyleChild | ui::kStyleVisible));
    maximised.SetActiveView(&view);
    maximised.Maximize(true);
    main.ActivateChild(maximised);
    ASSERT_TRUE(maximised.IsMaximized());
    ASSERT_EQ(main.ActiveChild(), &maximised);

    app.SetEasyMode(true);
    EXPECT_TRUE(maximised.IsMaximized());
    EXPECT_FALSE(aside.IsMaximized());
    EXPECT_EQ(aside.SubWindow()->pos(), QPoint(0, 0)) << "the siblings are cascaded";

    // Without a maximised child nothing moves.
    maximised.Maximize(false);
    aside.SubWindow()->move(300, 200);
    app.SetEasyMode(false);
    EXPECT_EQ(aside.SubWindow()->pos(), QPoint(300, 200));
    app.SetMainWindow(nullptr);
    maximised.SetActiveView(nullptr);
    view.Destroy();
    aside.Destroy();
    maximised.Destroy();
    main.Destroy();
}

// A configuration tree as the user left it: items by handle, with their parents.
class FakeMenuTree final : public CZFMenuTreeControl {
  public:
    struct Item {
        int parent;
        std::string text;
        std::uint32_t key;
    };
    void Clear() override { items.clear(); }
    int Append(int parent, const std::string& text, std::uint32_t key) override {
        items.push_back({parent, text, key});
        return static_cast<int>(items.size()) - 1;
    }
    void Expand(int item) override { expanded.push_back(item); }
    void ScrollToTop() override {}
    std::vector<int> Children(int parent) const override {
        std::vector<int> children;
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            if (items[static_cast<std::size_t>(i)].parent == parent) {
                children.push_back(i);
            }
        }
        return children;
    }
    std::string Text(int item) const override { return items[static_cast<std::size_t>(item)].text; }
    std::uint32_t Key(int item) const override { return items[static_cast<std::size_t>(item)].key; }
    int Find(const std::string& text) const {
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            if (items[static_cast<std::size_t>(i)].text == text) {
                return i;
            }
        }
        return -1;
    }
    std::vector<Item> items;
    std::vector<int> expanded;
};

TEST_F(ConfigFile, TheTreeShowsCleanTextsAndTheUsersArrangementSurvivesRestarts) {
    const auto menu = FrameMenu();
    menu->SubMenu(0)->Item(0).text = "&Open%s\tCtrl+O";
    menu->SubMenu(0)->Insert(1, ui::MenuItem::Separator());
    const fs::path file = temp.path() / "arranged.tbc";
    std::uint32_t aboutKey = 0;
    {
        CZFToolBarManager manager;
        ASSERT_TRUE(manager.RegisterMenu(7000, menu));
        FakeMenuTree tree;
        UserRenames renames;
        EXPECT_FALSE(manager.FillMenuTree(1, tree, false, &renames));
        ASSERT_TRUE(manager.FillMenuTree(0, tree, true, &renames));
        ASSERT_GE(tree.Find("Open <..>   Ctrl+O"), 0) << "no mnemonic, tab or placeholder";
        EXPECT_GE(tree.Find(ui::LoadString(2086)), 0) << "the separator's own text";
        EXPECT_EQ(tree.expanded.back(), -1) << "the root opens last";

        // About moves to the end of File, Edit 200 is renamed and Edit 201 removed.
        const int about = tree.Find("About");
        aboutKey = tree.Key(about);
        tree.items[static_cast<std::size_t>(about)].parent = tree.Find("File");
        const std::uint32_t editKey = tree.Key(tree.Find("Edit 200"));
        const std::uint32_t goneKey = tree.Key(tree.Find("Edit 201"));
        renames.entries = {{"Undo", editKey, false}, {"", goneKey, true}};
        ASSERT_TRUE(manager.TakeMenuTree(0, &tree, renames));
        ASSERT_EQ(menu->SubMenu(0)->Count(), 7);
        EXPECT_EQ(menu->SubMenu(0)->Item(6).text, "About");
        EXPECT_EQ(menu->SubMenu(0)->Item(0).text, "&Open%s\tCtrl+O") << "its own text kept";
        EXPECT_EQ(menu->SubMenu(0)->Item(1).kind, ui::MenuItem::Kind::Separator);
        EXPECT_EQ(menu->SubMenu(2), nullptr) << "Help has no items left";
        ASSERT_TRUE(manager.SaveConfigFile(file));
    }
    // The next run's menus, as registered, take the arrangement from the file.
    const auto next = FrameMenu();
    next->SubMenu(0)->Item(0).text = "&Open%s\tCtrl+O";
    next->SubMenu(0)->Insert(1, ui::MenuItem::Separator());
    CZFToolBarManager manager;
    ASSERT_TRUE(manager.RegisterMenu(7000, next));
    ASSERT_TRUE(manager.LoadConfigFile(file));
    manager.ApplyMenuBlob();
    ASSERT_NE(next->SubMenu(0), nullptr);
    ASSERT_EQ(next->SubMenu(0)->Count(), 7);
    EXPECT_EQ(next->SubMenu(0)->Item(6).text, "About");
    EXPECT_EQ(next->SubMenu(0)->Item(6).data, aboutKey);
    const ui::Menu& edit = *next->SubMenu(1);
    ASSERT_EQ(edit.Count(), 2);
    EXPECT_EQ(edit.Item(0).text, "Undo");
    EXPECT_EQ(edit.Item(1).text, "Edit 202");
    // Written again, the file still holds it: nothing is lost at the second exit.
    const fs::path again = temp.path() / "again.tbc";
    ASSERT_TRUE(manager.SaveConfigFile(again));
    const TbcFile first = ParseTbc(ReadAll(file));
    const TbcFile second = ParseTbc(ReadAll(again));
    ASSERT_EQ(first.blocks.size(), second.blocks.size());
    EXPECT_EQ(first.blocks[1].second, second.blocks[1].second);

    // Reloading starts from the registered menus: a file without the layout leaves them so.
    const fs::path plain = temp.path() / "plain.tbc";
    CZFToolBarManager empty;
    ASSERT_TRUE(empty.SaveConfigFile(plain));
    ASSERT_TRUE(manager.ReloadConfigFile(plain));
    manager.ApplyMenuBlob();
    EXPECT_EQ(next->SubMenu(0)->Item(0).text, "&Open%s\tCtrl+O");
    EXPECT_EQ(next->SubMenu(1)->Count(), 3);
    EXPECT_EQ(next->SubMenu(2)->Item(0).text, "About");
}

}  // namespace
}  // namespace framework
