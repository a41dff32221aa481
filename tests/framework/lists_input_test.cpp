// The hierarchy viewer in a real window, driven by xdotool: the Jet library's folders open
// lazily with their thumbnails; on a library of its own, labels are renamed into the database,
// selected rows and folders are dragged onto folders, and the views follow changes made
// through the hierarchy by others.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <filesystem>

#include "database/hier_node_db.h"
#include "database/test_host.h"
#include "framework/hierarchy_viewer.h"
#include "framework/toolbar.h"
#include "platform/sql/database.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "platform/ui/xdotool.h"
#include "resources/ids.h"

namespace framework {
namespace {

using database::DBObjID;
using database::DBRef;
using database::testing::ManagerRef;
using database::testing::TestHost;
using hierarchy::CHierNodeBase;

using ui::testing::Xdotool;

QStringList At(ui::Point p) {
    return ui::testing::MoveTo(p);
}

QStringList Click(ui::Point p, const QString& modifier = {}) {
    QStringList s = At(p) + QStringList{"sleep", "0.1"};
    if (!modifier.isEmpty()) {
        s << "keydown" << modifier;
    }
    s << "click"
      << "1";
    if (!modifier.isEmpty()) {
        s << "keyup" << modifier;
    }
    return s << "sleep"
             << "0.2";
}

QStringList Drag(ui::Point from, ui::Point to) {
    return ui::testing::DragSteps(from, to) << "sleep"
                                            << "0.2";
}

ui::Point Centre(ui::Window& view, const ui::Rect& r) {
    return view.ClientToScreen(ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

QImage Screenshot(const char* name) {
    return QImage(QString::fromStdString(ui::testing::Screenshot(name).string()));
}

// Records the moves that the hierarchy announces, by display text.
struct MoveLog final : hierarchy::CHierarchyObserverInterface {
    void OnNodeAdded(CHierNodeBase*) override {}
    void OnNodeMoved(CHierNodeBase* node, CHierNodeBase*, CHierNodeBase* to) override {
        moves.push_back(node->Impl().GetDisplayText() + ">" + to->Impl().GetDisplayText());
    }
    void OnNodeRemoved(CHierNodeBase*, CHierNodeBase*) override {}
    std::vector<std::string> moves;
};

class ListsInput : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ASSERT_TRUE(frame.Create(nullptr, {60, 60, 960, 660}, 0, ui::kStyleVisible, "Library"));
        frame.Show();
    }
    void OpenViewer(database::CZDBDatabase* db, const std::string& rootName) {
        auto constructor = hierarchy::CHierNodeConstrDB::Create(db, 7, rootName, false, true);
        tree = hierarchy::CHierarchy::Create(constructor.get());
        ASSERT_TRUE(tree);
        viewer = std::make_unique<CZFHierarchyViewer>(
            CZFHierarchyViewerData(tree, std::make_shared<CZFNodeConstructorImpl>()));
        ASSERT_TRUE(viewer->Open(frame, frame.ClientRect()));
        ui::testing::PumpUntil([] { return false; }, 300);
    }
    CTreeViewItem* TreeItem(const std::string& text) {
        for (CTreeViewItem* top : viewer->Tree()->Roots()) {
            if (CTreeViewItem* found = FindIn(top, text)) {
                return found;
            }
        }
        return nullptr;
    }
    CTreeViewItem* FindIn(CTreeViewItem* item, const std::string& text) {
        if (item->GetText() == text) {
            return item;
        }
        for (CTreeViewItem* child : viewer->Tree()->Children(item)) {
            if (CTreeViewItem* found = FindIn(child, text)) {
                return found;
            }
        }
        return nullptr;
    }
    CListViewItem* Row(const std::string& text) {
        for (int row = 0; row < viewer->List()->Count(); ++row) {
            if (viewer->List()->Item(row)->GetText() == text) {
                return viewer->List()->Item(row);
            }
        }
        return nullptr;
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> texts;
        for (int row = 0; row < viewer->List()->Count(); ++row) {
            texts.push_back(viewer->List()->Item(row)->GetText());
        }
        return texts;
    }
    ui::Point OnTree(const std::string& text) {
        CTreeViewItem* item = TreeItem(text);
        EXPECT_NE(item, nullptr) << text;
        return item ? Centre(*viewer->Tree(), viewer->Tree()->ItemRect(item)) : ui::Point{};
    }
    ui::Point OnRow(const std::string& text) {
        CListViewItem* row = Row(text);
        EXPECT_NE(row, nullptr) << text;
        return row ? Centre(*viewer->List(), viewer->List()->ItemRect(row)) : ui::Point{};
    }
    void TearDown() override {
        viewer.reset();
        frame.Destroy();
    }

    TestHost host;
    ManagerRef manager{host};
    ui::Window frame;
    hierarchy::RefPtr<hierarchy::CHierarchy> tree;
    std::unique_ptr<CZFHierarchyViewer> viewer;
};

TEST_F(ListsInput, JetLibraryOpensFolderByFolderWithThumbnails) {
    const auto sample = database::testing::JetSample();
    if (sample.empty()) {
        GTEST_SKIP() << "the Jet sample library is not present beside the repository";
    }
    manager->SetLanguage(0x0407);
    database::CZDBManager::DBDescription description;
    ASSERT_TRUE(manager->AddDatabaseFile(sample, 0, false, description));
    auto jet = DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(7001, true));
    ASSERT_TRUE(jet);
    int reads = 0;
    const sql::ScopedStatementFault counter([&](std::string_view) {
        ++reads;
        return false;
    });
    OpenViewer(jet.get(), "Materialien");
    EXPECT_EQ(viewer->TreeFrame()->HeaderText(), "Materialien");
    CTreeViewItem* woods = TreeItem("Hölzer");
    ASSERT_NE(woods, nullptr) << "the root opens with its folders";
    // Nothing below the shown folders has been read.
    EXPECT_FALSE(viewer->Tree()->AreChildrenMade(woods));
    EXPECT_FALSE(woods->GetNode()->AreChildrenLoaded());
    EXPECT_EQ(Rows(), std::vector<std::string>{"Hölzer"});
    const int readsBeforeOpening = reads;

    ASSERT_TRUE(Xdotool(Click(OnTree("Hölzer"))));
    EXPECT_EQ(viewer->GetSelectedNode(), woods->GetNode());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Eiche", "Rotbuche"}));
    EXPECT_GT(reads, readsBeforeOpening) << "the folder's contents are read when it opens";
    const int readsAfterOpening = reads;
    ASSERT_TRUE(Xdotool(Click(OnTree("Materialien"))));
    ASSERT_TRUE(Xdotool(Click(OnTree("Hölzer"))));
    EXPECT_EQ(reads, readsAfterOpening) << "an opened folder is not read again";

    // Eiche's row shows its picture as a thumbnail of the list's size.
    const auto thumbnail = Row("Eiche")->GetThumbnail(GetListIconSize(false).width);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->width, 64);
    const ui::Rect cell = viewer->List()->ItemRect(Row("Eiche"));
    const QImage shot = Screenshot("zenor_lists_jet.png");
    ASSERT_FALSE(shot.isNull());
    const ui::Point icon =
        viewer->List()->ClientToScreen(ui::Point{(cell.left + cell.right) / 2, cell.top + 34});
    const QColor background = viewer->List()->widget()->palette().base().color();
    int differing = 0;
    for (int dy = -10; dy <= 10; dy += 5) {
        for (int dx = -10; dx <= 10; dx += 5) {
            differing += shot.pixelColor(icon.x + dx, icon.y + dy) != background ? 1 : 0;
        }
    }
    EXPECT_GT(differing, 20) << "the thumbnail is drawn in Eiche's cell";
}

// A library of its own: Materials with Woods (holding Inner, Ash, Beech, Cedar) and Metals.
class WritableLibrary : public ListsInput {
  protected:
    void SetUp() override {
        ListsInput::SetUp();
        manager->SetLanguage(0x0409);
        database::testing::AddUserDatabase(host, manager.manager, "Mine.mdb", 12);
        db = DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(12, false));
        ASSERT_TRUE(db);
        DBObjID root, woods, metals, inner, object;
        ASSERT_TRUE(db->AddRoot(root, 7, "Materials", nullptr, nullptr));
        ASSERT_TRUE(db->AddHierNode(woods, root, "Woods", nullptr, nullptr));
        ASSERT_TRUE(db->AddHierNode(metals, root, "Metals", nullptr, nullptr));
        ASSERT_TRUE(db->AddHierNode(inner, woods, "Inner", nullptr, nullptr));
        for (const char* name : {"Cedar", "Ash", "Beech"}) {
            ASSERT_TRUE(db->AddObjectLinked(object, woods, name, nullptr, nullptr));
            objects[name] = object;
        }
        OpenViewer(db.get(), "Materials");
        tree->AddObserver(&log);
        viewer->Tree()->Expand(TreeItem("Woods"));
        ASSERT_TRUE(Xdotool(Click(OnTree("Woods"))));
        ASSERT_EQ(Rows(), (std::vector<std::string>{"Inner", "Ash", "Beech", "Cedar"}));
    }
    void TearDown() override {
        tree->RemoveObserver(&log);
        ListsInput::TearDown();
    }
    std::string StoredName(const std::string& name) {
        database::HierObjInfoItem info;
        EXPECT_TRUE(db->GetItemInfoNoPreview(objects[name], info));
        return info.Name;
    }

    DBRef<database::CZDBDatabase> db;
    std::map<std::string, DBObjID> objects;
    MoveLog log;
};

TEST_F(WritableLibrary, RenamedLabelIsStoredAndShownInBothViews) {
    ASSERT_TRUE(Xdotool(Click(OnRow("Ash"))));
    ASSERT_TRUE(Xdotool({"key", "F2", "sleep", "0.2", "key", "ctrl+a", "type", "Elm"}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    EXPECT_EQ(StoredName("Ash"), "Elm");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Inner", "Beech", "Cedar", "Elm"}));

    // A folder renamed in the list is renamed in the tree too; Escape keeps the old name.
    ASSERT_TRUE(Xdotool(Click(OnRow("Inner"))));
    ASSERT_TRUE(Xdotool({"key", "F2", "sleep", "0.2", "key", "ctrl+a", "type", "Core"}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    EXPECT_NE(TreeItem("Core"), nullptr);
    ASSERT_TRUE(Xdotool(Click(OnRow("Beech"))));
    ASSERT_TRUE(Xdotool({"key", "F2", "sleep", "0.2", "type", "Oak", "key", "Escape"}));
    EXPECT_EQ(StoredName("Beech"), "Beech");
}

TEST_F(WritableLibrary, SelectedRowsDraggedOntoAFolderMoveInOrder) {
    ASSERT_TRUE(Xdotool(Click(OnRow("Ash"))));
    ASSERT_TRUE(Xdotool(Click(OnRow("Beech"), "ctrl")));
    ASSERT_TRUE(Xdotool(Click(OnRow("Cedar"), "ctrl")));
    ASSERT_EQ(viewer->List()->SelectedItems().size(), 3u);
    ASSERT_TRUE(Xdotool(Drag(OnRow("Beech"), OnTree("Metals"))));
    EXPECT_EQ(log.moves, (std::vector<std::string>{"Ash>Metals", "Beech>Metals", "Cedar>Metals"}));
    EXPECT_EQ(Rows(), std::vector<std::string>{"Inner"});
    ASSERT_TRUE(Xdotool(Click(OnTree("Metals"))));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Ash", "Beech", "Cedar"}));

    // One row dropped on a folder row of the list moves into it; onto itself, nothing.
    ASSERT_TRUE(Xdotool(Click(OnTree("Woods"))));
    ASSERT_TRUE(Xdotool(Click(OnTree("Metals"))));
    ASSERT_TRUE(Xdotool(Drag(OnRow("Ash"), OnRow("Beech"))));
    EXPECT_EQ(log.moves.size(), 3u) << "a material row takes no drop";
}

TEST_F(WritableLibrary, FolderDroppedIntoItsOwnSubFolderStays) {
    viewer->Tree()->Expand(TreeItem("Woods"));
    ASSERT_TRUE(Xdotool(Drag(OnTree("Woods"), OnTree("Inner"))));
    EXPECT_TRUE(log.moves.empty());
    ASSERT_NE(TreeItem("Inner"), nullptr);
    EXPECT_EQ(viewer->Tree()->Parent(TreeItem("Inner")), TreeItem("Woods"));
    EXPECT_EQ(TreeItem("Woods")->GetNode()->GetParent(), tree->GetRoot());

    // A folder dragged onto a sibling in the tree moves there, in the database too.
    ASSERT_TRUE(Xdotool(Drag(OnTree("Metals"), OnTree("Woods"))));
    EXPECT_EQ(log.moves, std::vector<std::string>{"Metals>Woods"});
    EXPECT_EQ(viewer->Tree()->Parent(TreeItem("Metals")), TreeItem("Woods"));
    auto& woods = static_cast<hierarchy::CHierNodeDB&>(TreeItem("Woods")->GetNode()->Impl());
    base::zoruVector<database::HierObjInfoItem> children;
    ASSERT_TRUE(db->GetNodeChildren(woods.Record().Id(), children, true));
    EXPECT_EQ(children.size(), 2u);
}

TEST_F(WritableLibrary, ViewsFollowChangesMadeElsewhere) {
    CHierNodeBase* root = tree->GetRoot();
    CHierNodeBase* woods = TreeItem("Woods")->GetNode();
    const auto tile = std::make_shared<const image::Bitmap>(8, 8, 0xFF808080);
    ASSERT_NE(root->CreateFolderChild("Stone", tile), nullptr);
    EXPECT_NE(TreeItem("Stone"), nullptr);
    ASSERT_NE(woods->CreateFolderChild("Bark", tile), nullptr);
    EXPECT_NE(Row("Bark"), nullptr) << "the shown folder lists its new child";

    CHierNodeBase* cedar = Row("Cedar")->GetNode();
    ASSERT_TRUE(cedar->MoveNode(true, TreeItem("Stone")->GetNode()));
    EXPECT_EQ(Row("Cedar"), nullptr);
    ASSERT_TRUE(TreeItem("Inner")->GetNode()->DeleteNode(true));
    EXPECT_EQ(TreeItem("Inner"), nullptr);
    EXPECT_EQ(Row("Inner"), nullptr);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Bark", "Ash", "Beech"}));

    // Deleting the shown folder shows its parent.
    ASSERT_TRUE(woods->DeleteNode(true));
    EXPECT_EQ(viewer->ShownFolder(), root);
    EXPECT_EQ(TreeItem("Woods"), nullptr);
}

TEST_F(WritableLibrary, AFolderMovedElsewhereKeepsTheSelectionInsideIt) {
    ASSERT_TRUE(Xdotool(Click(OnTree("Inner"))));
    CHierNodeBase* inner = TreeItem("Inner")->GetNode();
    ASSERT_EQ(viewer->GetSelectedNode(), inner);
    ASSERT_TRUE(TreeItem("Woods")->GetNode()->MoveNode(true, TreeItem("Metals")->GetNode()));
    EXPECT_EQ(viewer->GetSelectedNode(), inner);
    EXPECT_EQ(viewer->ShownFolder(), inner);
    ASSERT_NE(TreeItem("Inner"), nullptr);
    EXPECT_EQ(viewer->Tree()->Parent(TreeItem("Woods")), TreeItem("Metals"));
    EXPECT_EQ(viewer->Tree()->Parent(TreeItem("Inner")), TreeItem("Woods"));
}

// The commands of a menu, in order (0 for a separator).
std::vector<ui::CommandId> Commands(const ui::Menu& menu) {
    std::vector<ui::CommandId> ids;
    for (int i = 0; i < menu.Count(); ++i) {
        ids.push_back(menu.Item(i).id);
    }
    return ids;
}

TEST_F(WritableLibrary, ContextMenusMakeAndDeleteEntries) {
    std::vector<ui::CommandId> shown;
    ui::CommandId choice = 0;
    ui::SetPopupScript([&](const ui::Menu& menu) {
        shown = Commands(menu);
        return choice;
    });
    const auto rightClick = [](ui::Point p) {
        return At(p) + QStringList{"sleep", "0.1", "click", "3", "sleep", "0.3"};
    };
    // A material row can be renamed and deleted; deleting it removes it from the database.
    choice = res::cmd::ListDeleteItem;
    ASSERT_TRUE(Xdotool(rightClick(OnRow("Beech"))));
    EXPECT_EQ(shown,
              (std::vector<ui::CommandId>{res::cmd::ListRenameItem, res::cmd::ListDeleteItem}));
    EXPECT_EQ(Row("Beech"), nullptr);
    database::HierObjInfoItem info;
    EXPECT_FALSE(db->GetItemInfoNoPreview(objects["Beech"], info));

    // The shown folder's own menu, below the rows, makes a new folder in it.
    choice = res::cmd::ListNewFolder;
    const ui::Rect client = viewer->List()->ClientRect();
    ASSERT_TRUE(Xdotool(rightClick(
        viewer->List()->ClientToScreen(ui::Point{client.right - 20, client.bottom - 20}))));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), res::cmd::ListNewFolder);
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    CTreeViewItem* made = TreeItem(ui::LoadString(res::str::ListNewFolderName));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(viewer->Tree()->Parent(made), TreeItem("Woods"));
    EXPECT_EQ(viewer->GetSelectedNode(), made->GetNode()) << "the new folder is opened";
    ui::SetPopupScript(nullptr);
}

TEST_F(WritableLibrary, ADeleteActsOnEveryChosenRowAndADragLetsGoOfARemovedRow) {
    ui::SetPopupScript([](const ui::Menu&) { return res::cmd::ListDeleteItem; });
    ASSERT_TRUE(Xdotool(Click(OnRow("Ash"))));
    ASSERT_TRUE(Xdotool(Click(OnRow("Beech"), "ctrl")));
    ASSERT_EQ(viewer->List()->SelectedItems().size(), 2u);
    ASSERT_TRUE(
        Xdotool(At(OnRow("Beech")) + QStringList{"sleep", "0.1", "click", "3", "sleep", "0.3"}));
    ui::SetPopupScript(nullptr);
    EXPECT_EQ(Row("Ash"), nullptr);
    EXPECT_EQ(Row("Beech"), nullptr);
    database::HierObjInfoItem info;
    EXPECT_FALSE(db->GetItemInfoNoPreview(objects["Ash"], info));
    EXPECT_FALSE(db->GetItemInfoNoPreview(objects["Beech"], info));
    EXPECT_NE(Row("Cedar"), nullptr) << "the row nobody chose stays";

    // A row that goes while it is dragged ends the drag; the rest of the gesture does nothing.
    const ui::Point cedar = OnRow("Cedar");
    const ui::Point metals = OnTree("Metals");
    QStringList press = At(cedar) + QStringList{"sleep", "0.1", "mousedown", "1"};
    for (int i = 1; i <= 6; ++i) {
        press << At({cedar.x + (metals.x - cedar.x) * i / 12,
                     cedar.y + (metals.y - cedar.y) * i / 12})
              << "sleep"
              << "0.03";
    }
    ASSERT_TRUE(Xdotool(press));
    ASSERT_TRUE(viewer->List()->IsDragging());
    ASSERT_TRUE(Row("Cedar")->GetNode()->DeleteNode(true));
    EXPECT_FALSE(viewer->List()->IsDragging());
    ASSERT_TRUE(Xdotool(At(metals) + QStringList{"sleep", "0.2", "mouseup", "1", "sleep", "0.2"}));
    EXPECT_TRUE(log.moves.empty());
}

// A list frame whose tool bar comes from a pack of the test's own.
class FrameWithBar final : public CListFrameWithTBs {
  public:
    using CListFrameWithTBs::CListFrameWithTBs;
    std::uint32_t GetFrameResourceId() const override { return kBarId; }
    static constexpr std::uint32_t kBarId = 9300;
};

class ViewerWithBar final : public CZFHierarchyViewer {
  public:
    using CZFHierarchyViewer::CZFHierarchyViewer;

  protected:
    std::unique_ptr<CListFrameWithTBs> CreateListFrame() override {
        return std::make_unique<FrameWithBar>(false, false, 0);
    }
};

TEST_F(WritableLibrary, ListFrameBarButtonsActOnTheChosenRows) {
    const auto pack = std::filesystem::temp_directory_path() / "zenor_list_bar_pack";
    std::filesystem::create_directories(pack / "toolbars");
    {
        std::FILE* f = std::fopen((pack / "toolbars" / "9300_list_tools.txt").c_str(), "w");
        std::fputs(
            "toolbar 9300\n    layouts 0xFFFFFFFF\n"
            "    button ListRenameItem at 0 0 hit 0 0 24 24 state 7 2200 state 0 2200 state 4 "
            "2200\n"
            "    button ListDeleteItem at 30 0 hit 0 0 24 24 state 7 2202 state 0 2202 state 4 "
            "2202\n"
            "end\n",
            f);
        std::fclose(f);
    }
    std::string error;
    ASSERT_TRUE(ui::Resources::Get().AddPack(pack.string(), &error)) << error;
    viewer.reset();
    viewer = std::make_unique<ViewerWithBar>(
        CZFHierarchyViewerData(tree, std::make_shared<CZFNodeConstructorImpl>()));
    ASSERT_TRUE(viewer->Open(frame, frame.ClientRect()));
    viewer->Tree()->Expand(TreeItem("Woods"));
    ASSERT_TRUE(Xdotool(Click(OnTree("Woods"))));
    CZFToolbar* bar = viewer->ListFrame()->ToolBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->ButtonCount(), 2);
    EXPECT_GT(viewer->List()->RectInParent().left, 0) << "the list lies beside its bar";

    ASSERT_TRUE(Xdotool(Click(OnRow("Cedar"))));
    Screenshot("zenor_list_bar.png");
    const ToolRect button = bar->GetButtonRect(bar->CommandToIndex(res::cmd::ListDeleteItem));
    ASSERT_GT(button.Width(), 0);
    ASSERT_TRUE(
        Xdotool(Click(Centre(*bar, {button.left, button.top, button.right, button.bottom}))));
    ui::testing::PumpUntil([&] { return Row("Cedar") == nullptr; });
    EXPECT_EQ(Row("Cedar"), nullptr) << "the bar's delete removed the chosen row";
    database::HierObjInfoItem info;
    EXPECT_FALSE(db->GetItemInfoNoPreview(objects["Cedar"], info));
    viewer.reset();
    ui::Resources::Get().RemovePack(pack.string());
    std::filesystem::remove_all(pack);
}

}  // namespace
}  // namespace framework
