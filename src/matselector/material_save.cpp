#include "matselector/material_save.h"

#include "matselector/selector_entries.h"

#include "database/hier_node_db.h"
#include "dbui/material_open_dialog.h"
#include "engine_client/material_preview.h"
#include "framework/list_view.h"
#include "persistence/material_services.h"
#include "platform/base/format.h"
#include "platform/image/qimage_bridge.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace matselector {

namespace {

using hierarchy::CHierarchy;
using hierarchy::CHierNodeBase;
using hierarchy::RefPtr;

// Previews take the stored preview model and two passes; object sets four.
constexpr bool kPreviewOnStoredModel = true;
constexpr std::uint32_t kMaterialPreviewPasses = 2;
constexpr std::uint32_t kObjectPreviewPasses = 4;

image::Bitmap ThumbnailCanvas() {
    const ui::Size edge = framework::GetListIconSize(false);
    return image::Bitmap(edge.width, edge.height);
}

hierarchy::Picture MaterialThumbnail(const zoruvis::zvhMaterialWrapper& material,
                                     bool onStoredModel = kPreviewOnStoredModel) {
    image::Bitmap canvas = ThumbnailCanvas();
    zoruvis::RenderPreview(material, onStoredModel, kMaterialPreviewPasses, &canvas);
    return std::make_shared<const image::Bitmap>(std::move(canvas));
}

// The hierarchy the dialogs show: the side panel's, else one of their own over the database.
RefPtr<CHierarchy> LibraryHierarchy(const MaterialLibrary& library) {
    if (library.shownHierarchy != nullptr) {
        return RefPtr<CHierarchy>(library.shownHierarchy);
    }
    auto roots = hierarchy::CHierNodeConstrDB::Create(
        library.database, kMaterialRecordKind, ui::LoadString(res::str::DbMaterialRootCaption),
        /*createRoot=*/true, /*sortChildren=*/true);
    return roots ? CHierarchy::Create(roots.get()) : RefPtr<CHierarchy>();
}

// A chosen material stands for the folder it is filed in.
CHierNodeBase* FolderOf(CHierNodeBase* node) {
    return node != nullptr && node->Impl().IsItemNode() ? node->GetParent() : node;
}

// The node of a key of the tree, its root included.
CHierNodeBase* NodeOfKey(CHierarchy& tree, const std::string& key) {
    CHierNodeBase* root = tree.GetRoot();
    if (root != nullptr && root->Impl().GetKey() == key) {
        return root;
    }
    return tree.FindInRoot(key);
}

// The name without the folders of a stored name ("WOODS\OAK" proposes "OAK").
std::string AfterLastBackslash(const std::string& name) {
    const std::size_t slash = name.rfind('\\');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The names of the saved materials of a selection.
class SelectionNames {
  public:
    SelectionNames(std::string sourceName, bool appendSource)
        : source_(std::move(sourceName)), appendSource_(appendSource) {}
    std::string NameOf(const zoruvis::zvhMaterialWrapper& material) {
        std::string name = FileNamePart(zoruvis::GetExtInfoStringValue(material));
        if (name.empty()) {
            name =
                ui::LoadString(res::str::ConvMaterialBaseName) + base::Format(" %2u", ++unnamed_);
        }
        if (appendSource_) {
            name += " (" + source_ + ")";
        }
        return name;
    }

  private:
    std::string source_;
    bool appendSource_;
    unsigned unnamed_ = 0;
};

}  // namespace

dbui::CZFGenericDBOpenDlg::RootFilter CMaterialSaveDBDlg::GetRootFilter() const {
    return {kMaterialRecordKind, res::str::DbMaterialRootCaption, true};
}

bool CMaterialSaveDBDlg::OnInitDialog() {
    const bool focusSet = dbui::CGenericSaveDBDlg::OnInitDialog();
    SetText(ui::LoadString(res::str::MatSaveDialogTitle));
    return focusSet;
}

bool PickMaterialFromDatabase(zoruvis::zvhMaterialWrapper& material,
                              const MaterialLibrary& library) {
    static std::string lastReference;
    static std::string lastName;
    std::string reference = lastReference;
    std::string name = lastName;
    const int chosen =
        library.shownHierarchy != nullptr
            ? dbui::ZFSelectMaterialFromDBEx(
                  library.owner, RefPtr<CHierarchy>(library.shownHierarchy), reference, name, false)
            : dbui::ZFSelectMaterialFromDB(library.owner, library.database, reference, name, false);
    if (chosen != 1) {
        return false;
    }
    lastReference = reference;
    lastName = name;
    material = MaterialFromText(reference);
    if (!material.IsValid()) {
        return false;
    }
    zoruvis::SetExtInfoString(material, name);
    return true;
}

bool EditMaterialWithSelector(zoruvis::zvhMaterialWrapper& material, Object_* const* targets,
                              std::uint32_t targetCount, CZMSCurrentViewState* viewStateHost,
                              database::CZDBDatabase* database) {
    const std::optional<MaterialDesc> desc = zoruvis::GetMaterialDesc(material);
    if (!desc) {
        return false;
    }
    std::string name = zoruvis::GetExtInfoStringValue(material);
    MaterialDesc* edited = nullptr;
    // The selector swaps the targets' material in this slot and releases the one it held, so
    // the slot holds a reference of its own, let go when the selector is done.
    Material_* current = material.Get();
    if (current != nullptr) {
        ZVMaterialAddRef(current);
    }
    SelectorRequest request;
    request.initial = &*desc;
    request.result = &edited;
    request.database = database;
    request.name = &name;
    request.targets = targets;
    request.targetCount = targetCount;
    request.currentMaterial = &current;
    request.viewStateHost = viewStateHost;
    request.startMode = 0;
    const bool confirmed = ZMSShowMaterialSelector(request) == base::kOk && edited != nullptr;
    if (current != nullptr) {
        ZVReleaseMaterial(&current);
    }
    if (confirmed) {
        material = zoruvis::zvhMaterialWrapper(*edited);
        zoruvis::SetExtInfoString(material, name);
    }
    if (edited != nullptr) {
        ZMSFreeMaterialDesc(&edited);
    }
    return confirmed;
}

namespace {

// Where the user saves one material: the chosen folder and the entered name, the folder
// remembered for the next save. False when the dialog was cancelled or chose nothing.
struct SaveChoice {
    RefPtr<CHierarchy> tree;  // holds the chosen folder while the record is written
    RefPtr<CHierNodeBase> folder;
    std::string name;
};

bool ChooseSaveTarget(const MaterialLibrary& library, const std::string& proposedName,
                      SaveChoice& choice) {
    static std::string lastFolder;
    choice.tree = LibraryHierarchy(library);
    if (!choice.tree) {
        return false;
    }
    CMaterialSaveDBDlg dialog(library.owner, choice.tree, lastFolder);
    dialog.SetDefaultName(AfterLastBackslash(proposedName));
    if (dialog.DoModal() != ui::kIdOk) {
        return false;
    }
    choice.name = dialog.EnteredName();
    choice.folder = RefPtr<CHierNodeBase>(FolderOf(dialog.ChosenNode()));
    if (choice.name.empty() || !choice.folder) {
        return false;
    }
    lastFolder = choice.folder->Impl().GetKey();
    return true;
}

}  // namespace

SaveOutcome SaveMaterialToDatabase(CHierNodeBase* folder,
                                   const zoruvis::zvhMaterialWrapper& material,
                                   const MaterialLibrary& library) {
    if (!material.IsValid()) {
        return SaveOutcome::kFailed;
    }
    SaveChoice choice{{}, RefPtr<CHierNodeBase>(folder), zoruvis::GetExtInfoStringValue(material)};
    if (folder == nullptr && !ChooseSaveTarget(library, choice.name, choice)) {
        return SaveOutcome::kCancelled;
    }
    if (SaveMaterialRecord(library.records, material, choice.name, choice.folder.get(),
                           MaterialThumbnail(material)) == nullptr) {
        ui::MessageBox(library.owner, res::str::MatSelSaveFailed, ui::kMbOk | ui::kMbIconError,
                       res::str::MatSelSaveFailed);
        return SaveOutcome::kFailed;
    }
    return SaveOutcome::kSaved;
}

namespace {

// The material of the folder that bears the name; empty when the name is new there.
RefPtr<CHierNodeBase> MaterialEntryNamed(CHierNodeBase& folder, const std::string& name) {
    hierarchy::NodeList items;
    folder.GetFilteredChildren(items);
    for (const RefPtr<CHierNodeBase>& item : items) {
        if (item->Impl().IsItemNode() && item->Impl().GetDisplayText() == name) {
            return item;
        }
    }
    return {};
}

}  // namespace

SaveOutcome SaveMaterialDescToDatabase(const MaterialDesc& desc, const std::string& proposedName,
                                       const MaterialLibrary& library, bool previewOnOwnModel) {
    SaveChoice choice;
    if (!ChooseSaveTarget(library, proposedName, choice)) {
        return SaveOutcome::kCancelled;
    }
    const zoruvis::zvhMaterialWrapper material(desc);
    if (!material.IsValid()) {
        return SaveOutcome::kFailed;
    }
    const hierarchy::Picture preview = MaterialThumbnail(material, previewOnOwnModel);
    // A name the folder holds already is that material saved again: its record takes the
    // description and then the preview, so that a refused description leaves the old picture.
    if (const RefPtr<CHierNodeBase> entry = MaterialEntryNamed(*choice.folder, choice.name)) {
        const std::vector<std::uint8_t> blob = MaterialRecordBlob(library.records, desc);
        const bool saved = !blob.empty() && entry->Impl().WriteData(blob, kMaterialChunk) &&
                           entry->Impl().SetPicture(preview);
        return saved ? SaveOutcome::kSaved : SaveOutcome::kFailed;
    }
    const hierarchy::CHierNodeBase* written =
        WriteMaterialRecord(library.records, desc, choice.name, choice.folder.get(), preview);
    return written != nullptr ? SaveOutcome::kSaved : SaveOutcome::kFailed;
}

bool SaveMaterialOfSelection(CHierNodeBase* folder, const MaterialSource& source,
                             const MaterialLibrary& library, bool noSubFolder,
                             bool appendSourceName) {
    static std::string lastFolder;
    image::Bitmap canvas = ThumbnailCanvas();
    zoruvis::RenderObjectsToBitmap(source.objects, nullptr, kObjectPreviewPasses, &canvas);
    const auto objectsPreview = std::make_shared<const image::Bitmap>(canvas);

    const RefPtr<CHierarchy> tree =
        folder == nullptr ? LibraryHierarchy(library) : RefPtr<CHierarchy>();
    RefPtr<CHierNodeBase> target(folder);
    if (folder == nullptr) {
        if (!tree) {
            return false;
        }
        dbui::CZFHierarchyDBOpenDlg dialog(library.owner, tree, kMaterialRecordKind, true,
                                           lastFolder);
        dialog.SetNewFolderProposal(source.name, image::ToQImage(*objectsPreview));
        if (dialog.DoModal() != ui::kIdOk) {
            return false;
        }
        std::string key;
        std::string name;
        dialog.GetSelection(key, name);
        target = RefPtr<CHierNodeBase>(FolderOf(NodeOfKey(*tree, key)));
        if (!target) {
            return false;
        }
        lastFolder = target->Impl().GetKey();
    }
    if (!noSubFolder) {
        if (CHierNodeBase* own = target->CreateFolderChild(source.name, objectsPreview)) {
            target = RefPtr<CHierNodeBase>(own);
        } else {
            appendSourceName = true;  // beside the folder's other materials, named apart
        }
    }
    std::vector<zoruvis::zvhMaterialWrapper> all;
    zoruvis::CollectPartMaterials(source.objects, &all);
    SelectionNames names(source.name, appendSourceName);
    int written = 0;
    for (const auto& material : zoruvis::CollectDuplicatedMaterials(all)) {
        if (SaveMaterialRecord(library.records, material, names.NameOf(material), target.get(),
                               MaterialThumbnail(material)) != nullptr) {
            ++written;
        }
    }
    if (written == 0) {
        ui::MessageBox(library.owner, res::str::MatNothingSaved, ui::kMbOk | ui::kMbIconError,
                       res::str::MatNothingSaved);
        return false;
    }
    return true;
}

}  // namespace matselector
