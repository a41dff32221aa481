// The object statistics: the tree made from a container's figures, what counts towards the
// sums, and the dialog with its two-column tree over a real container.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/document/document.h"
#include "converter/view/list_tree_view.h"
#include "converter/view/statistics_commands.h"
#include "converter/view/statistics_dialog.h"
#include "converter/view/statistics_nodes.h"
#include "converter/view/view.h"
#include "database/p3d/container_format.h"
#include "database/p3d/container_statistics.h"
#include "database/p3d/object_writer.h"
#include "engine/geometry_fixtures.h"
#include "engine/zv_api.h"
#include "platform/base/format.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"
#include "test_home.h"

namespace converter {
namespace {

using database::p3d::ContainerStatistics;
using database::p3d::ModelStatistics;

const std::filesystem::path kSample =
    std::filesystem::path(ZR_SOURCE_DIR) / "samples" / "courtyard.3ds";

std::string Label(std::uint32_t id) {
    return ui::LoadString(id).substr(0, ui::LoadString(id).find('\n'));
}

// The child of the node with that display text; null when none.
Ck4vStatsHierNode* Find(const Ck4vStatsHierNode& node, const std::string& name) {
    for (const auto& child : node.Children()) {
        if (child->GetDisplayText() == name) {
            return child.get();
        }
    }
    return nullptr;
}

void ForEachNode(Ck4vStatsHierNode& node, const std::function<void(Ck4vStatsHierNode&)>& visit) {
    visit(node);
    for (const auto& child : node.Children()) {
        ForEachNode(*child, visit);
    }
}

ModelStatistics Model(std::size_t meshes) {
    ModelStatistics model;
    model.recordSize = 1000;
    model.storedRecordSize = 400.7f;
    model.geometry.totalBits = 8 * 380;
    model.geometry.headerBits = 8 * 64;
    model.geometry.chunks.resize(meshes);
    for (auto& chunk : model.geometry.chunks) {
        chunk.statistics.total = {0, 8 * 500, 8 * 150};
        chunk.statistics.triangles = 12;
        chunk.statistics.coded[chunk_codec::kPositionResiduals] = {0, 8 * 300, 8 * 90};
        chunk.statistics.tableBits[chunk_codec::kPositionResiduals] = 8 * 10;
        chunk.statistics.rawBits[chunk_codec::kPadding] = 8 * 2;
    }
    model.entries = {{0x20, 40, 16.5f}};
    return model;
}

class Statistics : public ::testing::Test {
  protected:
    void SetUp() override { ui::testing::App(); }
};

TEST_F(Statistics, ObjectsGetAFolderEachOnlyWhenThereAreSeveralAndMeshesAreNumberedFromZero) {
    struct Case {
        std::size_t objects;
        std::size_t meshes;
        std::vector<std::string> meshNames;
    };
    const Case cases[] = {
        {1, 1, {"XMesh"}},
        {2, 3, {"XMesh #0", "XMesh #1", "XMesh #2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        ContainerStatistics stats;
        stats.totalSize = 5000;
        stats.unattributedBytes = 200;
        stats.models.assign(c.objects, Model(c.meshes));
        Ck4vStatsHierNodeRoot root("scene");
        FillStatisticsTree(root, stats);

        Ck4vStatsHierNode* objects = Find(
            root, Label(c.objects == 1 ? res::str::ConvStatsObject : res::str::ConvStatsObjects));
        ASSERT_NE(objects, nullptr);
        Ck4vStatsHierNode* object = objects;
        if (c.objects > 1) {
            ASSERT_EQ(objects->Children().size(), c.objects);
            EXPECT_EQ(objects->Children()[1]->GetDisplayText(),
                      base::Format(Label(res::str::ConvStatsObjectNumber), 2u));
            object = objects->Children()[0].get();
        }
        ASSERT_NE(Find(*object, Label(res::str::ConvStatsRecord)), nullptr)
            << "no folder of its own for a single object";
        Ck4vStatsHierNode* geometry = Find(*object, Label(res::str::ConvStatsGeometry));
        ASSERT_NE(geometry, nullptr);
        std::vector<std::string> names;
        for (const auto& child : geometry->Children()) {
            if (child->GetDisplayText().starts_with("XMesh")) {
                names.push_back(child->GetDisplayText());
            }
        }
        EXPECT_EQ(names, c.meshNames);

        // The record's stored bytes and the data entry count; the geometry inside the record
        // shows its own sums but adds nothing.
        EXPECT_EQ(object->GetValue(false), 400u + 16u);
        EXPECT_EQ(root.GetValue(true), 200u + c.objects * (400u + 16u));
        EXPECT_LE(root.GetValue(true), stats.totalSize);
        Ck4vStatsHierNode* mesh = Find(*geometry, c.meshNames[0]);
        EXPECT_EQ(mesh->GetValueText(), "150");
        EXPECT_EQ(Find(*mesh, Label(res::str::ConvStatsPositions))->GetValueText(), "100")
            << "coded bytes and table bytes";
        EXPECT_EQ(Find(*mesh, Label(res::str::ConvStatsRestartRuns)), nullptr)
            << "a kind of no bytes has no group";
        EXPECT_EQ(Find(*mesh, Label(res::str::ConvStatsCounts))->GetValueText(), std::nullopt)
            << "counts add nothing up";
    }
}

TEST_F(Statistics, SizesShowTheirRatioAndValuesAreUnsigned) {
    ContainerStatistics stats;
    stats.totalSize = 4000000000u;
    stats.unattributedBytes = 96;
    stats.textures = {{"TEX\\WOOD.JPG", 64, 32, {}, 2000, 1500.9f},
                      {"", 8, 8, {}, 0, 0},
                      {"SCENE>TILES.PNG", 8, 8, {}, 10, 10}};
    stats.materialSets = {{3, 300, 9999, 120.2f}};
    Ck4vStatsHierNodeRoot root("scene");
    FillStatisticsTree(root, stats);

    EXPECT_EQ(Find(root, Label(res::str::ConvStatsFileSize))->GetValueText(), "4000000000");
    Ck4vStatsHierNode* textures = Find(root, Label(res::str::ConvStatsTextures));
    ASSERT_NE(textures, nullptr);
    Ck4vStatsHierNode* wood = Find(*textures, "WOOD");
    ASSERT_NE(wood, nullptr) << "named by the file name without folder and extension";
    EXPECT_NE(Find(*textures, "TILES"), nullptr);
    EXPECT_EQ(Find(*wood, Label(res::str::ConvStatsFileName))->GetValueText(), "TEX\\WOOD.JPG");
    EXPECT_EQ(Find(*wood, Label(res::str::ConvStatsWidth))->GetValueText(), "64");
    EXPECT_EQ(Find(*wood, Label(res::str::ConvStatsHeight))->GetValueText(), "32");
    Ck4vStatsHierNode* size = Find(*wood, Label(res::str::ConvStatsSize));
    EXPECT_EQ(size->GetValueText(), "1500");
    EXPECT_EQ(Find(*size, Label(res::str::ConvStatsPlainSize))->GetValueText(), "2000");
    EXPECT_EQ(Find(*size, Label(res::str::ConvStatsRatio))->GetValueText(), "75");
    EXPECT_EQ(wood->GetValue(false), 1500u) << "width and height do not count";

    Ck4vStatsHierNode* unnamed = Find(*textures, Label(res::str::ConvStatsNoName));
    ASSERT_NE(unnamed, nullptr);
    Ck4vStatsHierNode* empty = Find(*unnamed, Label(res::str::ConvStatsSize));
    EXPECT_EQ(Find(*empty, Label(res::str::ConvStatsRatio)), nullptr) << "no ratio of nothing";
    EXPECT_EQ(unnamed->GetValueText(), std::nullopt) << "a total of 0 shows no value";

    Ck4vStatsHierNode* sets = Find(root, Label(res::str::ConvStatsMaterialSets));
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(sets->GetValue(false), 120u) << "the set's own stored bytes, not its block's";
    EXPECT_EQ(root.GetValue(true), 96u + 1500u + 10u + 120u);

    // Names keep their first line; the rest is the description.
    Ck4vStatsHierNodeParam described("Size\nThe stored bytes", 5, true);
    EXPECT_EQ(described.GetDisplayText(), "Size");
    EXPECT_EQ(described.GetDescriptionText(), "The stored bytes");
    EXPECT_EQ(described.GetSecondText(), "5");
}

// A grid of more faces than one mesh holds, written and read back as a container.
TEST_F(Statistics, AWrittenModelOfTwoMeshesNamesThemFromZero) {
    ASSERT_EQ(ZVStart(nullptr), base::kOk);
    std::optional<std::vector<std::uint8_t>> bytes;
    {
        ModelHolder grid(Grid(175, 200));  // 70000 faces: two meshes
        ASSERT_EQ(grid.result, base::kOk);
        ASSERT_EQ(grid.model->chunkCount(), 2u);
        Object_* object = nullptr;
        ASSERT_EQ(ZVCreateObject(grid.model, &object, nullptr), base::kOk);
        Object_* const objects[] = {object};
        bytes = database::p3d::WriteObjects(objects, nullptr, database::p3d::kObjectContainerType,
                                            {}, nullptr);
        ZVReleaseObject(&object);
    }
    ASSERT_TRUE(bytes);
    const base::Guid accepted[] = {database::p3d::kObjectContainerType};
    const ContainerStatistics stats = database::p3d::ReadContainerStatistics(*bytes, accepted);
    EXPECT_EQ(ZVStop(), base::kOk);
    ASSERT_EQ(stats.models.size(), 1u);
    ASSERT_EQ(stats.models[0].geometry.chunks.size(), 2u);

    Ck4vStatsHierNodeRoot root("grid");
    FillStatisticsTree(root, stats);
    Ck4vStatsHierNode* geometry =
        Find(*Find(root, Label(res::str::ConvStatsObject)), Label(res::str::ConvStatsGeometry));
    ASSERT_NE(geometry, nullptr);
    const std::uint32_t triangles[] = {65280, 4720};
    std::uint64_t meshBytes = 0;
    for (std::uint32_t i = 0; i < 2; ++i) {
        Ck4vStatsHierNode* mesh = Find(*geometry, base::Format("XMesh #%u", i));
        ASSERT_NE(mesh, nullptr) << i;
        meshBytes += mesh->GetValue(false);
        Ck4vStatsHierNode* counts = Find(*mesh, Label(res::str::ConvStatsCounts));
        EXPECT_EQ(Find(*counts, Label(res::str::ConvStatsTriangles))->GetValue(false),
                  triangles[i]);
    }
    EXPECT_EQ(Find(*geometry, "XMesh"), nullptr);
    EXPECT_LE(meshBytes, Find(*geometry, Label(res::str::ConvStatsSize))->GetValue(false));
    EXPECT_LE(root.GetValue(true), stats.totalSize);
}

class StatisticsDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_TRUE(home.folder.isValid());
        ASSERT_TRUE(app.InitInstance({}));
    }
    void TearDown() override {
        ui::SetMessageBoxScript(nullptr);
        ui::Dialog::SetModalScript({});
        app.CloseAllDocuments();
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    Ck4vConvChildView* OpenSample() {
        if (app.OpenDocumentFile(kSample) == nullptr) {
            return nullptr;
        }
        return dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
    }

    TestHome home;
    CK4VConverterApp app;
};

TEST_F(StatisticsDialog, TheSceneStatisticsShowATreeNamedAfterTheFileWithValuesBesideTheNames) {
    Ck4vConvChildView* view = OpenSample();
    ASSERT_NE(view, nullptr);
    bool shown = false;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        auto* stats = dynamic_cast<Ck4vStatsDialog*>(&dialog);
        EXPECT_NE(stats, nullptr);
        if (stats == nullptr) {
            return static_cast<int>(ui::kIdCancel);
        }
        shown = true;
        framework::CHTreeView* tree = stats->Viewer()->Tree();
        if (tree->Roots().size() != 1u) {
            ADD_FAILURE() << "one root";
            return static_cast<int>(ui::kIdCancel);
        }
        framework::CTreeViewItem* top = tree->Roots()[0];
        EXPECT_EQ(top->GetText(), "courtyard");
        EXPECT_EQ(stats->Viewer()->TreeFrame()->Id(), Ck4vStatsDialog::kIdClient);
        std::vector<std::string> names;
        for (framework::CTreeViewItem* item : tree->Children(top)) {
            names.push_back(item->GetText());
        }
        EXPECT_NE(std::find(names.begin(), names.end(), Label(res::str::ConvStatsTextures)),
                  names.end());
        const std::filesystem::path file = StatisticsScratchFolder() / "courtyard.e3d";
        EXPECT_TRUE(std::filesystem::exists(file)) << "written into the user's folder";
        EXPECT_LE(stats->Root()->GetValue(true), std::filesystem::file_size(file));
        EXPECT_GT(stats->Root()->GetValue(true), std::filesystem::file_size(file) / 2);

        // Every texture names its width and height; every size with bytes has its ratio.
        int textures = 0;
        ForEachNode(*stats->Root(), [&](Ck4vStatsHierNode& node) {
            if (Find(node, Label(res::str::ConvStatsWidth)) != nullptr) {
                ++textures;
                EXPECT_NE(Find(node, Label(res::str::ConvStatsHeight)), nullptr);
            }
            Ck4vStatsHierNode* plain = Find(node, Label(res::str::ConvStatsPlainSize));
            if (plain != nullptr && plain->GetValue(false) != 0) {
                EXPECT_NE(Find(node, Label(res::str::ConvStatsRatio)), nullptr);
            }
        });
        EXPECT_GT(textures, 0);

        // The header's first divider sets where the values begin, never under 21 pixels.
        CZFListTreeFrame* frame = stats->Viewer()->ListTreeFrame();
        auto& listView = static_cast<CZFListTreeView&>(frame->View());
        auto* widget = qobject_cast<QTreeWidget*>(listView.widget());
        frame->Header()->SetColumnWidth(0, 150);
        EXPECT_EQ(listView.ValueColumn(), 150);
        EXPECT_EQ(widget->columnWidth(0), 150);
        frame->Header()->SetColumnWidth(0, 15);
        EXPECT_EQ(listView.ValueColumn(), 150) << "too close to the edge";
        frame->Header()->SetColumnWidth(0, 21);
        EXPECT_EQ(listView.ValueColumn(), 21);
        frame->Header()->SizeColumns(100);
        EXPECT_EQ(frame->Header()->ColumnWidth(0), 120);
        EXPECT_EQ(frame->Header()->ColumnWidth(1), 40);
        frame->Header()->SizeColumns(600);
        EXPECT_EQ(frame->Header()->ColumnWidth(0), 300);
        EXPECT_EQ(frame->Header()->ColumnWidth(1), 280);
        return static_cast<int>(ui::kIdOk);
    });
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvObjectStatistics));
    EXPECT_TRUE(shown);
}

TEST_F(StatisticsDialog, AFileThatIsNoContainerIsNamedInAMessage) {
    const std::filesystem::path damaged = home.Path() / "damaged.e3d";
    std::ofstream(damaged) << "not a container at all";
    for (const std::filesystem::path& path : {damaged, home.Path() / "missing.e3d"}) {
        std::string message;
        ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
            message = request.text;
            return static_cast<int>(ui::kIdOk);
        });
        ui::Dialog::SetModalScript([](ui::Dialog&) {
            ADD_FAILURE() << "no dialog for a file that cannot be read";
            return static_cast<int>(ui::kIdCancel);
        });
        ShowObjectStatistics(path.string(), nullptr);
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace converter
