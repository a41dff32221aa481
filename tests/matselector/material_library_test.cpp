// The material library's items and operations over a real library file: export files, the
// messages of a dragged material, the read-only Jet library, and saving the materials of a
// selection.

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QLineEdit>

#include "database/hier_node_db.h"
#include "database/test_host.h"
#include "database/value_encoding.h"
#include "dbui/command_dispatcher.h"
#include "dbui/export_wizard.h"
#include "engine/zv_api.h"
#include "framework/hierarchy_viewer.h"
#include "framework/test_app.h"
#include "matselector/library_fixture.h"
#include "matselector/main_dialog.h"
#include "matselector/material_file_export.h"
#include "matselector/material_items.h"
#include "matselector/material_save.h"
#include "matselector/selector_entries.h"
#include "matselector/texture_replace_dialog.h"
#include "persistence/material_services.h"
#include "platform/base/byte_reader.h"
#include "platform/base/file.h"
#include "platform/base/format.h"
#include "platform/base/text_encoding.h"
#include "platform/image/qimage_bridge.h"
#include "platform/sql/database.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"

namespace matselector {
namespace {

using database::DBRef;
using hierarchy::CHierarchy;
using hierarchy::CHierNodeBase;
using hierarchy::RefPtr;

using testing::kLibraryId;

MaterialDesc ColourDesc(float r, float g, float b) {
    MaterialDesc desc;
    desc.colours.diffuse = {r, g, b, 1.0f};
    desc.colours.ambient = {r, g, b, 1.0f};
    return desc;
}

hierarchy::Picture Tile() {
    return std::make_shared<const image::Bitmap>(64, 64, 0xFF808080u);
}

// A writable library with a material tree, its engine loaders registered, and a viewer over it
// whose items are the library's.
class MaterialLibraryTest : public testing::WritableLibrary {
  protected:
    void TearDown() override {
        viewer.reset();
        testing::WritableLibrary::TearDown();
    }

    CHierNodeBase* Root() {
        CHierNodeBase* root = testing::WritableLibrary::Root();
        if (!viewer) {
            viewer =
                std::make_unique<framework::CZFHierarchyViewer>(framework::CZFHierarchyViewerData(
                    tree, std::make_shared<CMatEditNodeConstructor>(db.get(), true)));
        }
        return root;
    }
    CHierNodeBase* AddMaterial(const std::string& name, const MaterialDesc& desc) {
        return WriteMaterialRecord({}, desc, name, Root(), Tile());
    }
    std::unique_ptr<CDBMatNodeLVItem> ItemOf(CHierNodeBase* node) {
        return std::make_unique<CDBMatNodeLVItem>(*node, *viewer, db.get());
    }
    // The folder "Woods" holding the material "Oak", beside the material "Beech"; null when
    // they cannot be made.
    CHierNodeBase* WoodsBesideBeech() {
        CHierNodeBase* woods = Root()->CreateFolderChild("Woods", Tile());
        if (woods == nullptr ||
            !WriteMaterialRecord({}, ColourDesc(0.6f, 0.4f, 0.2f), "Oak", woods, Tile()) ||
            !AddMaterial("Beech", ColourDesc(0.7f, 0.5f, 0.3f))) {
            return nullptr;
        }
        return woods;
    }
    std::vector<std::string> ChildNames(CHierNodeBase* folder) {
        hierarchy::NodeList items;
        folder->GetFilteredChildren(items);
        std::vector<std::string> names;
        for (const auto& item : items) {
            names.push_back(item->Impl().GetDisplayText());
        }
        return names;
    }

    std::unique_ptr<framework::CZFHierarchyViewer> viewer;
};

TEST_F(MaterialLibraryTest, ExportWritesHeaderAndBlobAndAsksOnlyForTextures) {
    MaterialDesc plain = ColourDesc(0.2f, 0.4f, 0.6f);
    MaterialDesc textured = plain;
    const std::string wood = TextureFile("wood.png");
    const std::string grain = TextureFile("grain.png");
    const std::string sky = TextureFile("sky.png");
    textured.baseTextureName = wood;
    textured.bumpSourceName = grain;
    textured.reflectionMapName = sky;
    EXPECT_EQ(CollectExportTextureNames(textured), (std::vector<std::string>{wood, sky, grain}));

    struct Case {
        const char* name;
        MaterialDesc desc;
        int dialogsExpected;
    };
    for (const Case& c : {Case{"Plain", plain, 0}, Case{"Textured", textured, 1}}) {
        SCOPED_TRACE(c.name);
        auto item = ItemOf(AddMaterial(c.name, c.desc));
        int dialogs = 0;
        std::vector<std::string> offered;
        ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
            ++dialogs;
            EXPECT_EQ(dialog.TemplateId(), kTextureReplaceTemplate);
            for (std::uint32_t id = kFirstTextureNameField; id < kFirstTextureNameField + 4; ++id) {
                // The engine keeps stored names in upper case.
                offered.push_back(base::AsciiLower(dialog.ItemText(id)));
            }
            dialog.SetItemText(kFirstTextureNameField, "oak.jpg");
            dialog.Send(ui::kCommandMessage, ui::kIdOk);
            return static_cast<int>(ui::kIdOk);
        });
        const auto file = host.folder() / (std::string(c.name) + ".mat");
        ASSERT_TRUE(item->ExportMaterial(file.string()));
        EXPECT_EQ(dialogs, c.dialogsExpected);

        const auto bytes = base::ReadFileBytes(file);
        ASSERT_TRUE(bytes);
        ASSERT_GE(bytes->size(), 32u);
        EXPECT_EQ((std::vector<std::uint8_t>(bytes->begin(), bytes->begin() + 4)),
                  (std::vector<std::uint8_t>{0x45, 0xEF, 0x36, 0x7B}));
        base::ByteReader reader(*bytes);
        EXPECT_EQ(base::Guid::Read(reader), MaterialFileTypeGuid());
        EXPECT_EQ(reader.U32(), 1u);
        EXPECT_EQ(reader.U32(), 28u);
        EXPECT_EQ(reader.U32(), 1u);
        const std::uint32_t size = reader.U32();
        EXPECT_EQ(bytes->size(), 32u + size);
        MaterialDesc* read = nullptr;
        ASSERT_EQ(ZVMaterialDescFromBlob(bytes->data() + 32, size, &read), base::kOk);
        EXPECT_EQ(read->colours.diffuse.g, 0.4f);
        if (c.dialogsExpected > 0) {
            const auto lower = [](const std::string& name) { return base::AsciiLower(name); };
            EXPECT_EQ(offered,
                      (std::vector<std::string>{lower(wood), lower(sky), lower(grain), ""}));
            EXPECT_EQ(read->baseTextureName, "oak.jpg");
            EXPECT_EQ(lower(read->reflectionMapName.value_or("")), lower(sky));
        }
        ZVFreeMaterialDesc(&read);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(MaterialLibraryTest, ExportFailuresKeepTheOldFileAndAreReported) {
    MaterialDesc textured = ColourDesc(1, 0, 0);
    textured.baseTextureName = TextureFile("brick.png");
    auto item = ItemOf(AddMaterial("Brick", textured));
    const auto file = host.folder() / "Brick.mat";
    const std::vector<std::uint8_t> old{1, 2, 3};
    ASSERT_TRUE(base::WriteFileAtomically(file, old));

    // A cancelled texture dialog writes nothing and says nothing.
    ui::Dialog::SetModalScript([](ui::Dialog&) { return static_cast<int>(ui::kIdCancel); });
    EXPECT_FALSE(item->ExportMaterial(file.string()));
    EXPECT_TRUE(messages.empty());

    ui::Dialog::SetModalScript([](ui::Dialog& dialog) {
        dialog.Send(ui::kCommandMessage, ui::kIdOk);
        return static_cast<int>(ui::kIdOk);
    });
    {
        base::ScopedAtomicWriteFault fault(
            [](base::AtomicWriteStep step) { return step == base::AtomicWriteStep::Rename; });
        EXPECT_FALSE(item->ExportMaterial(file.string()));
    }
    EXPECT_EQ(base::ReadFileBytes(file), old);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(file.string()), std::string::npos) << messages[0];
}

TEST_F(MaterialLibraryTest, ExportReadsTheStoredChunkWhenTheReferenceMakesNoMaterial) {
    // A second library whose references the engine cannot resolve.
    const auto path = host.folder() / "Unlinked.mdb";
    const std::string name = "Unlinked";
    ASSERT_TRUE(manager->CreateEmptyDatabase(path, kLibraryId + 1, &name, nullptr));
    database::CZDBManager::DBDescription description;
    ASSERT_TRUE(manager->AddDatabaseFile(path, 0, true, description));
    db = DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(kLibraryId + 1, false));
    CHierNodeBase* node = AddMaterial("Slate", ColourDesc(0.3f, 0.3f, 0.35f));
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(MaterialFromText(node->Impl().GetKey()).IsValid());
    const auto file = host.folder() / "Slate.mat";
    EXPECT_TRUE(ItemOf(node)->ExportMaterial(file.string()));
    EXPECT_TRUE(std::filesystem::exists(file));
}

// A window that answers the material messages like the scene's view, and notes what it got.
class DropTarget final : public ui::Window {
  public:
    explicit DropTarget(bool accepts) {
        EXPECT_TRUE(Create(nullptr, {0, 0, 40, 40}, 0, 0, "Target"));
        const auto& ids = MaterialDropMessages::Get();
        OnMessageId(ids.targetOk, [this, accepts](ui::WParam kind, ui::LParam point) {
            kinds.push_back(kind);
            points.push_back(point);
            return static_cast<ui::LResult>(accepts ? 1 : 0);
        });
        OnMessageId(ids.drop, [this](ui::WParam material, ui::LParam) {
            dropped = reinterpret_cast<Material_*>(material);
            return static_cast<ui::LResult>(1);
        });
    }
    std::vector<ui::WParam> kinds;
    std::vector<ui::LParam> points;
    Material_* dropped = nullptr;
};

TEST_F(MaterialLibraryTest, DraggedMaterialsTalkToTheTargetByTheMaterialMessages) {
    auto oak = ItemOf(AddMaterial("Oak", ColourDesc(0.6f, 0.4f, 0.2f)));
    auto woods = ItemOf(Root()->CreateFolderChild("Woods", Tile()));
    ASSERT_TRUE(oak && woods);

    DropTarget refusing(false);
    EXPECT_FALSE(oak->DropOnWindow(refusing, {3, 4}));
    EXPECT_EQ(refusing.dropped, nullptr);
    EXPECT_EQ(refusing.points.at(0), 3 | (4 << 16));

    DropTarget taking(true);
    EXPECT_FALSE(woods->DropOnWindow(taking, {1, 1})) << "a folder carries no material";
    EXPECT_TRUE(oak->DropOnWindow(taking, {1, 1}));
    EXPECT_EQ(taking.kinds, (std::vector<ui::WParam>{0, 1}));
    ASSERT_NE(taking.dropped, nullptr);
    EXPECT_EQ(taking.dropped, oak->Material().Get());
    EXPECT_EQ(zoruvis::GetExtInfoStringValue(oak->Material()), "Oak");
    const auto desc = zoruvis::GetMaterialDesc(oak->Material());
    ASSERT_TRUE(desc);
    EXPECT_FLOAT_EQ(desc->colours.diffuse.r, 0.6f);
}

TEST_F(MaterialLibraryTest, ContextMenusOfferWhatTheNodeAllows) {
    auto oak = ItemOf(AddMaterial("Oak", ColourDesc(0.6f, 0.4f, 0.2f)));
    auto woods = ItemOf(Root()->CreateFolderChild("Woods", Tile()));
    const auto commands = [](CDBMatNodeLVItem& item) {
        ui::Menu menu;
        item.BuildContextMenu(menu);
        std::vector<ui::CommandId> ids;
        for (int i = 0; i < menu.Count(); ++i) {
            if (menu.Item(i).kind == ui::MenuItem::Kind::Command) {
                ids.push_back(menu.Item(i).id);
            }
        }
        return ids;
    };
    EXPECT_EQ(commands(*oak),
              (std::vector<ui::CommandId>{
                  res::cmd::ListRenameItem, res::cmd::ListDeleteItem, res::cmd::MatEditMaterial,
                  res::cmd::MatSetPreviewOrExport, res::cmd::MatCopyToClipboard}));
    EXPECT_EQ(commands(*woods), (std::vector<ui::CommandId>{
                                    res::cmd::ListRenameItem, res::cmd::ListDeleteItem,
                                    res::cmd::MatSetPreviewOrExport, res::cmd::MatExportToDatabase,
                                    res::cmd::ListNewFolder, res::cmd::MatNewMaterial}));
    // The folder in the tree offers the export too.
    Root();
    CMatEditNodeConstructor constructor(db.get(), true);
    const auto inTree = constructor.CreateTreeItem(woods->Node(), *viewer);
    ui::Menu treeMenu;
    inTree->BuildContextMenu(treeMenu);
    bool exportOffered = false;
    for (int i = 0; i < treeMenu.Count(); ++i) {
        exportOffered = exportOffered || treeMenu.Item(i).id == res::cmd::MatExportToDatabase;
    }
    EXPECT_TRUE(exportOffered);
    // A material takes no new entries, and the command says so.
    EXPECT_TRUE(oak->ExecuteCommand(res::cmd::MatNewMaterial));
    EXPECT_EQ(messages, (std::vector<std::string>{ui::LoadString(res::str::MatCreateFailed)}));
}

// Runs the export wizard into a new library file at `target`, its folder named "Woods", and
// counts the wizards shown.
std::function<int(ui::Dialog&)> ExportWizardScript(const std::filesystem::path& target,
                                                   bool deleteAfterExport, int& wizards) {
    return [target, deleteAfterExport, &wizards](ui::Dialog& dialog) {
        auto* wizard = dynamic_cast<dbui::CExportDBDlg*>(&dialog);
        if (wizard == nullptr) {
            return static_cast<int>(ui::kIdCancel);
        }
        ++wizards;
        // The buttons follow the typing once the events are handled.
        const auto press = [wizard](ui::WParam button) {
            ui::testing::PumpUntil([] { return false; }, 50);
            wizard->Send(ui::kCommandMessage, button);
        };
        wizard->CurrentPage()->SetItemText(4017, target.string());
        press(framework::CZFWizardDlg::kIdNext);
        wizard->CurrentPage()->SetItemText(4034, "Woods");
        press(framework::CZFWizardDlg::kIdNext);
        press(framework::CZFWizardDlg::kIdNext);
        if (deleteAfterExport) {
            constexpr std::uint32_t kDeleteAfterExportBox = 4047;
            wizard->CurrentPage()->CheckItem(kDeleteAfterExportBox, true);
        }
        press(framework::CZFWizardDlg::kIdFinish);
        return static_cast<int>(ui::kIdCancel);
    };
}

TEST_F(MaterialLibraryTest, AFoldersExportCommandRunsTheWizardAndCopiesTheFolder) {
    framework::testing::TestApp app(host.folder());
    app.SetProfileFileName();
    app.SetDatabaseManager(manager.manager);
    dbui::RegisterDBUIEntries();
    CHierNodeBase* woods = WoodsBesideBeech();
    ASSERT_NE(woods, nullptr);
    const auto target = host.folder() / "Woods.mdb";
    int wizards = 0;
    ui::Dialog::SetModalScript(ExportWizardScript(target, false, wizards));
    ASSERT_TRUE(ItemOf(woods)->ExecuteCommand(res::cmd::MatExportToDatabase));
    EXPECT_EQ(wizards, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], base::Format(ui::LoadString(res::str::DbExportDone), 1u));

    auto copy = DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(90000, true));
    ASSERT_TRUE(copy);
    const auto root = database::RootOfType(*copy, kMaterialRecordKind);
    ASSERT_TRUE(root);
    base::zoruVector<database::HierObjInfoItem> folders;
    copy->GetNodeChildren({90000, root->ID, database::kFolderKind}, folders, true);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].Name, "Woods");
    base::zoruVector<database::HierObjInfoItem> objects;
    copy->GetObjectsOfNode(folders[0].Id(), objects, true, nullptr);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].Name, "Oak");
    app.SetDatabaseManager(nullptr);
}

// A folder that the export deleted after copying it leaves the library's tree as well.
TEST_F(MaterialLibraryTest, AFolderDeletedByItsExportLeavesTheLibrary) {
    framework::testing::TestApp app(host.folder());
    app.SetProfileFileName();
    app.SetDatabaseManager(manager.manager);
    dbui::RegisterDBUIEntries();
    CHierNodeBase* woods = WoodsBesideBeech();
    ASSERT_NE(woods, nullptr);
    ASSERT_EQ(ChildNames(Root()), (std::vector<std::string>{"Beech"}));
    ASSERT_EQ(Root()->GetChildren().size(), 1u);
    hierarchy::NodeObjectRef ref;
    ASSERT_TRUE(woods->GetObjectRef(ref));

    int wizards = 0;
    ui::Dialog::SetModalScript(ExportWizardScript(host.folder() / "Woods.mdb", true, wizards));
    auto item = ItemOf(woods);
    ASSERT_TRUE(item->ExecuteCommand(res::cmd::MatExportToDatabase));
    EXPECT_EQ(wizards, 1);
    EXPECT_EQ(messages,
              (std::vector<std::string>{base::Format(ui::LoadString(res::str::DbExportDone), 1u)}));
    database::HierObjInfoItem stored;
    EXPECT_FALSE(db->GetItemInfoNoPreview({ref.databaseId, ref.id, ref.isFolder}, stored));
    EXPECT_TRUE(Root()->GetChildren().empty()) << "the deleted folder is no longer listed";
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"Beech"}));
    app.SetDatabaseManager(nullptr);
}

TEST_F(MaterialLibraryTest, APreviewPictureFromAFileReplacesTheFoldersThumbnail) {
    CHierNodeBase* woods = Root()->CreateFolderChild("Woods", Tile());
    auto item = ItemOf(woods);
    const auto before = woods->Impl().GetThumbnail(64);
    ASSERT_TRUE(before);
    const auto picture = host.folder() / "red.png";
    ASSERT_TRUE(image::ToQImage(image::Bitmap(100, 80, 0xFFFF0000u))
                    .save(QString::fromStdString(picture.string())));
    ASSERT_TRUE(item->SetPreviewImageFromFile(picture.string()));
    const auto after = woods->Impl().GetThumbnail(64);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->at(10, 10), 0xFFFF0000u);
    EXPECT_FALSE(item->SetPreviewImageFromFile((host.folder() / "none.png").string()));
    EXPECT_EQ(messages.size(), 1u);
}

// An object whose every part wears one of the materials, in turn.
zoruvis::zvhObjectWrapper Dressed(const std::vector<zoruvis::zvhMaterialWrapper>& materials) {
    zoruvis::zvhObjectWrapper object(
        (std::filesystem::path(ZR_SOURCE_DIR) / "samples" / "courtyard.3ds").c_str(), nullptr);
    Model_* model = nullptr;
    ZVGetObjectModel(object.Get(), &model);
    zoruvis::zvhModelWrapper held;
    held.Attach(model, false);
    std::uint32_t parts = 0;
    ZVGetModelPartCount(model, &parts);
    for (std::uint32_t part = 0; part < parts; ++part) {
        ZVSetObjectPartMaterial(object.Get(), part, materials[part % materials.size()].Get());
    }
    return object;
}

TEST_F(MaterialLibraryTest, ASelectionSavesEachDistinctMaterialOnceUnderItsName) {
    const zoruvis::zvhMaterialWrapper brick(0.7f, 0.2f, 0.1f, 1.0f);
    const zoruvis::zvhMaterialWrapper sameBrick(0.7f, 0.2f, 0.1f, 1.0f);
    const zoruvis::zvhMaterialWrapper unnamed(0.1f, 0.6f, 0.1f, 1.0f);
    zoruvis::SetExtInfoString(brick, "TEX\\Brick.jpg");
    zoruvis::SetExtInfoString(sameBrick, "TEX\\Brick.jpg");
    MaterialSource source{{Dressed({brick, sameBrick, unnamed})}, "courtyard"};
    ASSERT_TRUE(source.objects[0].IsValid());
    MaterialLibrary library{db.get(), nullptr, {}, nullptr};

    ASSERT_TRUE(SaveMaterialOfSelection(Root(), source, library, false, false));
    const auto folders = Root()->GetChildren();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0]->Impl().GetDisplayText(), "courtyard");
    EXPECT_EQ(ChildNames(folders[0].get()), (std::vector<std::string>{"Brick", "Material  1"}));

    // Straight into the folder, each name tells its source.
    ASSERT_TRUE(SaveMaterialOfSelection(folders[0].get(), source, library, true, true));
    EXPECT_EQ(ChildNames(folders[0].get()),
              (std::vector<std::string>{"Brick", "Brick (courtyard)", "Material  1",
                                        "Material  1 (courtyard)"}));
    EXPECT_TRUE(messages.empty());

    // Nothing to save is no success.
    EXPECT_FALSE(
        SaveMaterialOfSelection(Root(), MaterialSource{{}, "empty"}, library, true, false));
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(MaterialLibraryTest, SavingOneMaterialProposesItsNameAndRemembersTheFolder) {
    CHierNodeBase* woods = Root()->CreateFolderChild("Woods", Tile());
    const zoruvis::zvhMaterialWrapper oak(0.6f, 0.4f, 0.2f, 1.0f);
    zoruvis::SetExtInfoString(oak, "WOODS\\Oak");
    MaterialLibrary library{db.get(), tree.get(), {}, nullptr};

    std::vector<std::string> proposed;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        proposed.push_back(dialog.ItemText(2180));
        auto& save = dynamic_cast<dbui::CGenericSaveDBDlg&>(dialog);
        if (proposed.size() == 1) {
            save.SelectNode(woods);
        } else {
            EXPECT_EQ(save.ChosenNode(), woods) << "opens at the folder chosen before";
        }
        dialog.Send(ui::kCommandMessage, ui::kIdOk);
        return static_cast<int>(ui::kIdOk);
    });
    EXPECT_EQ(SaveMaterialToDatabase(nullptr, oak, library), SaveOutcome::kSaved);
    EXPECT_EQ(SaveMaterialToDatabase(nullptr, oak, library), SaveOutcome::kSaved);
    EXPECT_EQ(proposed, (std::vector<std::string>{"Oak", "Oak"}));
    EXPECT_EQ(ChildNames(woods), (std::vector<std::string>{"Oak", "Oak"}));

    ui::Dialog::SetModalScript([](ui::Dialog&) { return static_cast<int>(ui::kIdCancel); });
    EXPECT_EQ(SaveMaterialToDatabase(nullptr, oak, library), SaveOutcome::kCancelled);
    EXPECT_EQ(SaveMaterialToDatabase(woods, zoruvis::zvhMaterialWrapper(), library),
              SaveOutcome::kFailed);
    EXPECT_EQ(ChildNames(woods).size(), 2u);
}

// The dialog's lists select their first row as they fill: the proposed name stays all the same.
TEST_F(MaterialLibraryTest, TheSaveDialogKeepsItsProposedNameInAFolderOfMaterials) {
    MaterialDesc apple;
    apple.colours.diffuse = {0.2f, 0.8f, 0.2f, 1.0f};
    ASSERT_NE(AddMaterial("Apple", apple), nullptr);
    const zoruvis::zvhMaterialWrapper oak(0.6f, 0.4f, 0.2f, 1.0f);
    zoruvis::SetExtInfoString(oak, "Oak");
    MaterialLibrary library{db.get(), tree.get(), {}, nullptr};
    std::vector<std::string> proposed;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        proposed.push_back(dialog.ItemText(2180));
        dynamic_cast<dbui::CGenericSaveDBDlg&>(dialog).SelectNode(Root());
        dialog.Send(ui::kCommandMessage, ui::kIdOk);
        return static_cast<int>(ui::kIdOk);
    });
    EXPECT_EQ(SaveMaterialToDatabase(nullptr, oak, library), SaveOutcome::kSaved);
    EXPECT_EQ(SaveMaterialToDatabase(nullptr, oak, library), SaveOutcome::kSaved);
    EXPECT_EQ(proposed, (std::vector<std::string>{"Oak", "Oak"}));
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"Apple", "Oak", "Oak"}));
    ui::Dialog::SetModalScript({});
}

// The selector confirmed as it opens.
int ConfirmSelector(ui::Dialog& dialog) {
    if (dynamic_cast<CMatSelectorMainDlg*>(&dialog) == nullptr) {
        return ui::kIdCancel;
    }
    dialog.Send(ui::kCommandMessage, ui::kIdOk);
    return dialog.Result() != 0 ? dialog.Result() : int{ui::kIdOk};
}

TEST_F(MaterialLibraryTest, NewMaterialsAreCountedAndEditsAreStored) {
    framework::testing::TestApp app(host.folder());
    app.SetProfileFileName();
    ui::Dialog::SetModalScript(ConfirmSelector);
    Root();
    framework::CZFNodeConstructor& maker = viewer->Constructor();
    CHierNodeBase* first = maker.CreateChild(*Root(), false, nullptr);
    CHierNodeBase* second = maker.CreateChild(*Root(), false, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Impl().GetDisplayText(), "New material 1");
    EXPECT_EQ(second->Impl().GetDisplayText(), "New material 2");

    auto item = ItemOf(AddMaterial("Oak", ColourDesc(0.6f, 0.4f, 0.2f)));
    EXPECT_TRUE(item->EditMaterial());
    EXPECT_TRUE(item->IsChanged());
    EXPECT_TRUE(item->Material().IsValid()) << "made from the stored chunk now";

    zoruvis::zvhMaterialWrapper picked(0.2f, 0.3f, 0.4f, 1.0f);
    zoruvis::SetExtInfoString(picked, "Slate");
    Material_* before = picked.Get();
    ASSERT_TRUE(EditMaterialWithSelector(picked, nullptr, 0, nullptr, db.get()));
    EXPECT_NE(picked.Get(), before) << "a new material of the edited description";
    EXPECT_EQ(zoruvis::GetExtInfoStringValue(picked), "Slate");

    // A cancelled selector changes nothing.
    ui::Dialog::SetModalScript([](ui::Dialog&) { return static_cast<int>(ui::kIdCancel); });
    EXPECT_EQ(maker.CreateChild(*Root(), false, nullptr), nullptr);
    EXPECT_FALSE(item->EditMaterial());
    EXPECT_TRUE(messages.empty());
}

// A library opened read-only refuses every write: its materials are neither edited nor marked
// changed, and their menus offer only what leaves the library as it is.
TEST_F(MaterialLibraryTest, MaterialsOfAReadOnlyLibraryAreNotEdited) {
    framework::testing::TestApp app(host.folder());
    app.SetProfileFileName();
    ASSERT_NE(AddMaterial("Oak", ColourDesc(0.6f, 0.4f, 0.2f)), nullptr);
    // A second handle on the library, read-only as the Jet library is.
    auto locked = DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(kLibraryId, true));
    ASSERT_TRUE(locked);
    auto roots = hierarchy::CHierNodeConstrDB::Create(locked.get(), kMaterialRecordKind,
                                                      "Materials", false, true);
    ASSERT_TRUE(roots);
    const RefPtr<CHierarchy> lockedTree = CHierarchy::Create(roots.get());
    ASSERT_TRUE(lockedTree && lockedTree->GetRoot() != nullptr);
    framework::CZFHierarchyViewer lockedViewer(framework::CZFHierarchyViewerData(
        lockedTree, std::make_shared<CMatEditNodeConstructor>(locked.get(), true)));
    hierarchy::NodeList items;
    lockedTree->GetRoot()->GetFilteredChildren(items);
    ASSERT_EQ(items.size(), 1u);
    CDBMatNodeLVItem oak(*items.front(), lockedViewer, locked.get());
    ASSERT_FALSE(oak.MayChange());

    int selectors = 0;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        selectors += dynamic_cast<CMatSelectorMainDlg*>(&dialog) != nullptr ? 1 : 0;
        return ConfirmSelector(dialog);
    });
    EXPECT_FALSE(oak.EditMaterial());
    oak.OnDefaultAction();
    EXPECT_TRUE(oak.ExecuteCommand(res::cmd::MatEditMaterial));
    EXPECT_EQ(selectors, 0);
    EXPECT_FALSE(oak.IsChanged());
    EXPECT_EQ(items.front()->Impl().GetDisplayText(), "Oak");

    ui::Menu menu;
    oak.BuildContextMenu(menu);
    std::vector<ui::CommandId> offered;
    for (int i = 0; i < menu.Count(); ++i) {
        offered.push_back(menu.Item(i).id);
    }
    EXPECT_EQ(offered, (std::vector<ui::CommandId>{res::cmd::MatExportToFile,
                                                   res::cmd::MatCopyToClipboard}));
    EXPECT_TRUE(messages.empty());

    // A material saved into the read-only library is refused, and the user is told.
    const zoruvis::zvhMaterialWrapper pine(0.7f, 0.6f, 0.3f, 1.0f);
    const MaterialLibrary lockedLibrary{locked.get(), lockedTree.get(), {}, nullptr};
    EXPECT_EQ(SaveMaterialToDatabase(lockedTree->GetRoot(), pine, lockedLibrary),
              SaveOutcome::kFailed);
    EXPECT_EQ(messages, std::vector<std::string>{ui::LoadString(res::str::MatSelSaveFailed)});
}

// A stored material whose data does not read as one is reported as unreadable, not as a
// refused write, and the selector does not open on it.
TEST_F(MaterialLibraryTest, AnUnreadableMaterialIsReportedAsSuch) {
    CHierNodeBase* oak = AddMaterial("Oak", ColourDesc(0.6f, 0.4f, 0.2f));
    ASSERT_NE(oak, nullptr);
    ASSERT_TRUE(oak->Impl().WriteData({1, 2, 3}, kMaterialChunk));
    int selectors = 0;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        selectors += dynamic_cast<CMatSelectorMainDlg*>(&dialog) != nullptr ? 1 : 0;
        return ConfirmSelector(dialog);
    });
    EXPECT_FALSE(ItemOf(oak)->EditMaterial());
    EXPECT_EQ(selectors, 0);
    EXPECT_EQ(messages, std::vector<std::string>{base::Format(
                            ui::LoadString(res::str::MatStoredMaterialUnreadable), "Oak")});
}

// The selector's own save and load buttons: the saved record carries the template values that
// the dialog holds apart from the description, and a loaded material hands its own values to
// the template page, so that OK keeps them.
TEST_F(MaterialLibraryTest, TemplateValuesSurviveSavingFromTheSelectorAndLoadingIntoIt) {
    framework::testing::TestApp app(host.folder());
    app.SetProfileFileName();
    app.SetDatabaseManager(manager.manager);
    MaterialDesc templated = ColourDesc(0.6f, 0.4f, 0.2f);
    templated.hasTemplateRules = true;
    templated.templateRules[3] = 2;
    templated.templateRules[7] = 1;
    std::string name = "Oak";

    // The selector presses the button, then OK; other dialogs are the database's.
    const auto selectorPressing = [](std::uint32_t button,
                                     std::function<void(CMatSelectorMainDlg&)> afterButton,
                                     std::function<void(ui::Dialog&)> databaseDialog) {
        return [=](ui::Dialog& dialog) {
            auto* selector = dynamic_cast<CMatSelectorMainDlg*>(&dialog);
            if (selector == nullptr) {
                databaseDialog(dialog);
                dialog.Send(ui::kCommandMessage, ui::kIdOk);
                return static_cast<int>(ui::kIdOk);
            }
            QWidget* shown = dialog.ItemWidget(button);
            EXPECT_TRUE(shown != nullptr && !shown->isHidden());
            dialog.Send(ui::kCommandMessage, button);
            afterButton(*selector);
            dialog.Send(ui::kCommandMessage, ui::kIdOk);
            return dialog.Result() != 0 ? dialog.Result() : int{ui::kIdOk};
        };
    };
    ui::Dialog::SetModalScript(selectorPressing(
        CMatSelectorMainDlg::kIdSaveToDatabase, [](CMatSelectorMainDlg&) {},
        [](ui::Dialog& dialog) {
            auto& save = dynamic_cast<dbui::CGenericSaveDBDlg&>(dialog);
            EXPECT_EQ(dialog.ItemText(2180), "Oak") << "proposes the material's name";
            save.SelectNode(save.GetHierarchy()->GetRoot());
        }));
    MaterialDesc* saved = nullptr;
    SelectorRequest request;
    request.initial = &templated;
    request.result = &saved;
    request.database = db.get();
    request.name = &name;
    request.startMode = kStartKeepsTemplate;
    ASSERT_EQ(ZMSShowMaterialSelector(request), base::kOk);
    ZMSFreeMaterialDesc(&saved);
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"Oak"}));

    // A plain material loads the saved one, template values and all.
    zoruvis::zvhMaterialWrapper plain(0.1f, 0.1f, 0.1f, 1.0f);
    std::array<std::int32_t, kTemplateRuleCount> heldAfterLoad{};
    std::int32_t previewedRule = -1;
    ui::Dialog::SetModalScript(selectorPressing(
        CMatSelectorMainDlg::kIdLoadFromDatabase,
        [&](CMatSelectorMainDlg& selector) {
            heldAfterLoad = selector.EditState().templateValues;
            previewedRule = selector.EditState().desc->templateRules[3];
        },
        [&](ui::Dialog& dialog) {
            auto& picker = dynamic_cast<dbui::CZFGenericDBOpenDlg&>(dialog);
            hierarchy::NodeList items;
            picker.GetHierarchy()->GetRoot()->GetFilteredChildren(items);
            ASSERT_EQ(items.size(), 1u);
            picker.OnListNodeSelected(items.front().get());
        }));
    ASSERT_TRUE(EditMaterialWithSelector(plain, nullptr, 0, nullptr, db.get()));
    EXPECT_EQ(heldAfterLoad[3], 2);
    EXPECT_EQ(heldAfterLoad[7], 1);
    EXPECT_EQ(previewedRule, 0) << "the preview goes on without the template values";
    const std::optional<MaterialDesc> confirmed = zoruvis::GetMaterialDesc(plain);
    ASSERT_TRUE(confirmed);
    EXPECT_TRUE(confirmed->hasTemplateRules);
    EXPECT_EQ(confirmed->templateRules[3], 2);
    EXPECT_EQ(confirmed->templateRules[7], 1);
    EXPECT_FLOAT_EQ(confirmed->colours.diffuse.r, 0.6f);
    EXPECT_EQ(zoruvis::GetExtInfoStringValue(plain), "Oak");
    EXPECT_TRUE(messages.empty());
    app.SetDatabaseManager(nullptr);
}

// Saving under the name of a material of the chosen folder stores the edit in that material;
// a new name adds one.
TEST_F(MaterialLibraryTest, TheSelectorsSaveOverwritesTheMaterialOfTheChosenName) {
    framework::testing::TestApp app(host.folder());
    app.SetProfileFileName();
    CHierNodeBase* oak = AddMaterial("Oak", ColourDesc(0.6f, 0.4f, 0.2f));
    ASSERT_NE(oak, nullptr);
    std::vector<std::string> typedNames = {"Oak", "Birch"};
    std::size_t saves = 0;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        if (dynamic_cast<CMatSelectorMainDlg*>(&dialog) == nullptr) {
            auto& save = dynamic_cast<dbui::CGenericSaveDBDlg&>(dialog);
            save.SelectNode(save.GetHierarchy()->GetRoot());
            auto* typed = qobject_cast<QLineEdit*>(dialog.ItemWidget(2180));
            typed->setText(QString::fromStdString(typedNames[saves++]));
            Q_EMIT typed->textEdited(typed->text());
            dialog.Send(ui::kCommandMessage, ui::kIdOk);
            return static_cast<int>(ui::kIdOk);
        }
        for (std::size_t i = 0; i < typedNames.size(); ++i) {
            dialog.Send(ui::kCommandMessage, CMatSelectorMainDlg::kIdSaveToDatabase);
        }
        dialog.Send(ui::kCommandMessage, ui::kIdCancel);
        return static_cast<int>(ui::kIdCancel);
    });
    const MaterialDesc slate = ColourDesc(0.1f, 0.2f, 0.3f);
    std::string name = "Oak";
    SelectorRequest request;
    request.initial = &slate;
    request.database = db.get();
    request.name = &name;
    EXPECT_NE(ZMSShowMaterialSelector(request), base::kOk);
    EXPECT_EQ(saves, 2u);
    viewer.reset();  // the library read anew
    tree.reset();
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"Birch", "Oak"}));
    for (const std::string& saved : typedNames) {
        hierarchy::NodeList items;
        Root()->GetFilteredChildren(items);
        for (const auto& item : items) {
            if (item->Impl().GetDisplayText() != saved) {
                continue;
            }
            std::vector<std::uint8_t> blob;
            ASSERT_TRUE(item->Impl().ReadData(blob, kMaterialChunk));
            const std::optional<MaterialDesc> desc =
                zoruvis::GetMaterialDesc(MaterialFromBlob(blob));
            ASSERT_TRUE(desc);
            EXPECT_NEAR(desc->colours.diffuse.r, 0.1f, 0.01f) << saved;
        }
    }
    EXPECT_TRUE(messages.empty());
}

// The stored blobs of one column of the library file, in the order of their rows.
std::vector<sql::Blob> StoredBlobs(sql::Database& file, const std::string& query) {
    std::vector<sql::Blob> blobs;
    sql::Statement rows = file.Query(query);
    while (rows.ok() && rows.Step()) {
        blobs.push_back(rows.GetBlob(0).value_or(sql::Blob{}));
    }
    return blobs;
}

// An overwrite whose description is refused leaves the stored record as it was, its picture
// too; once the library takes writes again the same save replaces both.
TEST_F(MaterialLibraryTest, ARefusedOverwriteKeepsTheOldPictureAndDescription) {
    ASSERT_NE(AddMaterial("Oak", ColourDesc(0.6f, 0.4f, 0.2f)), nullptr);
    MaterialLibrary library{db.get(), tree.get(), {}, nullptr};
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        dynamic_cast<dbui::CGenericSaveDBDlg&>(dialog).SelectNode(Root());
        dialog.Send(ui::kCommandMessage, ui::kIdOk);
        return static_cast<int>(ui::kIdOk);
    });
    std::string error;
    auto other = sql::Database::Open(host.folder() / "Library.mdb", {}, &error);
    ASSERT_TRUE(other) << error;
    const auto pictures = [&] { return StoredBlobs(*other, "SELECT Pic FROM tPic ORDER BY ID"); };
    const auto chunks = [&] {
        return StoredBlobs(*other, "SELECT Data FROM tChunks ORDER BY ID, ChunkID");
    };
    const std::vector<sql::Blob> picturesBefore = pictures();
    const std::vector<sql::Blob> chunksBefore = chunks();
    ASSERT_FALSE(picturesBefore.empty());

    // Another writer of the file refuses every change of a stored chunk.
    ASSERT_TRUE(
        other->Execute("CREATE TRIGGER keep BEFORE UPDATE ON tChunks "
                       "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    const MaterialDesc slate = ColourDesc(0.1f, 0.2f, 0.3f);
    EXPECT_EQ(SaveMaterialDescToDatabase(slate, "Oak", library), SaveOutcome::kFailed);
    EXPECT_EQ(pictures(), picturesBefore);
    EXPECT_EQ(chunks(), chunksBefore);

    ASSERT_TRUE(other->Execute("DROP TRIGGER keep"));
    EXPECT_EQ(SaveMaterialDescToDatabase(slate, "Oak", library), SaveOutcome::kSaved);
    EXPECT_NE(pictures(), picturesBefore);
    EXPECT_NE(chunks(), chunksBefore);
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"Oak"}));
    EXPECT_TRUE(messages.empty());
}

TEST(MaterialDuplicates, EqualMaterialsAreKeptOnceInOrderOfFirstOccurrence) {
    ASSERT_EQ(ZVStart(nullptr), base::kOk);
    {
        const zoruvis::zvhMaterialWrapper red(1, 0, 0, 1), blue(0, 0, 1, 1), red2(1, 0, 0, 1);
        const auto kept = zoruvis::CollectDuplicatedMaterials({red, blue, red2, {}, blue});
        ASSERT_EQ(kept.size(), 2u);
        EXPECT_EQ(kept[0].Get(), red.Get());
        EXPECT_EQ(kept[1].Get(), blue.Get());
    }
    EXPECT_EQ(ZVStop(), base::kOk);
}

}  // namespace
}  // namespace matselector
