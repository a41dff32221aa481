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

hierarchy::Picture MaterialThumbnail(const zoruvis::zvhMaterialWrapper& material) {
    image::Bitmap canvas = ThumbnailCanvas();
    zoruvis::RenderPreview(material, kPreviewOnStoredModel, kMaterialPreviewPasses, &canvas);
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
                              std::uint32_t targetCount, SelectorTargetHost* targetHost,
                              database::CZDBDatabase* database) {
    const std::optional<MaterialDesc> desc = zoruvis::GetMaterialDesc(material);
    if (!desc) {
        return false;
    }
    std::string name = zoruvis::GetExtInfoStringValue(material);
    MaterialDesc* edited = nullptr;
    Material_* current = material.Get();
    SelectorRequest request;
    request.initial = &*desc;
    request.result = &edited;
    request.database = database;
    request.name = &name;
    request.targets = targets;
    request.targetCount = targetCount;
    request.currentMaterial = &current;
    request.targetHost = targetHost;
    request.startMode = 0;
    const bool confirmed = ZMSShowMaterialSelector(request) == base::kOk && edited != nullptr;
    if (confirmed) {
        material = zoruvis::zvhMaterialWrapper(*edited);
        zoruvis::SetExtInfoString(material, name);
    }
    if (edited != nullptr) {
        ZMSFreeMaterialDesc(&edited);
    }
    return confirmed;
}

bool SaveMaterialToDatabase(CHierNodeBase* folder, const zoruvis::zvhMaterialWrapper& material,
                            const MaterialLibrary& library) {
    static std::string lastFolder;
    if (!material.IsValid()) {
        return false;
    }
    std::string name = zoruvis::GetExtInfoStringValue(material);
    // Held while the record is written: the chosen folder belongs to it.
    const RefPtr<CHierarchy> tree =
        folder == nullptr ? LibraryHierarchy(library) : RefPtr<CHierarchy>();
    RefPtr<CHierNodeBase> target(folder);
    if (folder == nullptr) {
        if (!tree) {
            return false;
        }
        CMaterialSaveDBDlg dialog(library.owner, tree, lastFolder);
        dialog.SetDefaultName(AfterLastBackslash(name));
        if (dialog.DoModal() != ui::kIdOk) {
            return false;
        }
        name = dialog.EnteredName();
        target = RefPtr<CHierNodeBase>(FolderOf(dialog.ChosenNode()));
        if (name.empty() || !target) {
            return false;
        }
        lastFolder = target->Impl().GetKey();
    }
    return SaveMaterialRecord(library.records, material, name, target.get(),
                              MaterialThumbnail(material)) != nullptr;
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
        target = RefPtr<CHierNodeBase>(FolderOf(tree->FindInRoot(key)));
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
