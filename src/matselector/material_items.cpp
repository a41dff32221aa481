#include "matselector/material_items.h"

#include "dbui/folder_dialogs.h"
#include "engine/zv_api.h"
#include "framework/file_dialogs.h"
#include "framework/hierarchy_viewer.h"
#include "framework/list_view.h"
#include "matselector/material_file_export.h"
#include "matselector/selector_entries.h"
#include "matselector/texture_replace_dialog.h"
#include "persistence/material_services.h"
#include "platform/base/format.h"
#include "platform/image/codec.h"
#include "platform/image/qimage_bridge.h"
#include "platform/image/transform.h"
#include "platform/ui/application.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace matselector {

namespace {

ui::MenuItem CommandEntry(ui::CommandId id) {
    return ui::MenuItem::Command(id, ui::TipText(id));
}

// The export's dialogs belong to the main window. An export that deleted the folder after
// copying it takes the folder out of the library's views as well.
void ExportFolderToDatabase(hierarchy::CHierNodeBase& folder,
                            database::DBRef<database::CZDBDatabase> database,
                            ui::Window* fallbackParent) {
    ui::Application* app = ui::Application::Current();
    ui::Window* parent = app != nullptr && app->MainWindow() != nullptr
                             ? static_cast<ui::Window*>(app->MainWindow())
                             : fallbackParent;
    // Held here: dropping the node frees the item that asked.
    const hierarchy::RefPtr<hierarchy::CHierNodeBase> node(&folder);
    if (!node->RunDatabaseCommand(parent)) {
        return;
    }
    hierarchy::NodeObjectRef ref;
    database::HierObjInfoItem stored;
    if (node->GetObjectRef(ref) &&
        !database->GetItemInfoNoPreview({ref.databaseId, ref.id, ref.isFolder}, stored)) {
        node->DeleteNode(false);  // the row is gone already; only the views forget it
    }
}

image::Bitmap ThumbnailCanvas() {
    const ui::Size edge = framework::GetListIconSize(false);
    return image::Bitmap(edge.width, edge.height);
}

// A description the selector handed out, freed with the scope.
struct SelectorResult {
    MaterialDesc* desc = nullptr;
    ~SelectorResult() {
        if (desc != nullptr) {
            ZMSFreeMaterialDesc(&desc);
        }
    }
};

// A square picture of the list's thumbnail size.
hierarchy::Picture ListThumbnail(const image::Bitmap& picture) {
    const ui::Size edge = framework::GetListIconSize(false);
    return std::make_shared<const image::Bitmap>(image::Resize(picture, edge.width, edge.height));
}

// The default extension of a filter text: the three characters after its first "*." when that
// comes after the first character.
std::string DefaultExtension(const std::string& filter) {
    const std::size_t star = filter.find("*.");
    if (star == std::string::npos || star == 0 || star + 5 > filter.size()) {
        return {};
    }
    return filter.substr(star + 2, 3);
}

}  // namespace

const MaterialDropMessages& MaterialDropMessages::Get() {
    static const MaterialDropMessages ids{
        ui::RegisterMessage("ZORUWARE::WM_DRAG_N_DROP_MATERIAL_TARGET_OK"),
        ui::RegisterMessage("ZORUWARE::WM_DRAG_N_DROP_MATERIAL_DRAG"),
        ui::RegisterMessage("ZORUWARE::WM_DRAG_N_DROP_MATERIAL_DROP"),
    };
    return ids;
}

ui::LParam PackPoint(ui::Point point) {
    return static_cast<ui::LParam>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(point.x)) |
                                   static_cast<std::uint32_t>(static_cast<std::uint16_t>(point.y))
                                       << 16);
}

// --- Constructor

CMatEditNodeConstructor::CMatEditNodeConstructor(database::CZDBDatabase* database, bool editable,
                                                 MaterialRecordWriter records)
    : framework::CZFNodeConstructorDB(database),
      editable_(editable),
      records_(std::move(records)) {}

std::unique_ptr<framework::CTreeViewItem> CMatEditNodeConstructor::CreateTreeItem(
    hierarchy::CHierNodeBase& node, framework::CZFHierarchyViewer& viewer) {
    return std::make_unique<CDBMatNodeTVItem>(node, viewer, Database());
}

std::unique_ptr<framework::CListViewItem> CMatEditNodeConstructor::CreateListItem(
    hierarchy::CHierNodeBase& node, framework::CZFHierarchyViewer& viewer) {
    return std::make_unique<CDBMatNodeLVItem>(node, viewer, Database());
}

bool CMatEditNodeConstructor::CanCreateChildren(hierarchy::CHierNodeBase& parent) {
    return editable_ && framework::CZFNodeConstructorDB::CanCreateChildren(parent);
}

void CMatEditNodeConstructor::AddNewItemMenuEntry(ui::Menu& menu) {
    menu.Append(CommandEntry(res::cmd::MatNewMaterial));
}

hierarchy::CHierNodeBase* CMatEditNodeConstructor::CreateChild(hierarchy::CHierNodeBase& parent,
                                                               bool folder, ui::Window* owner) {
    if (!CanCreateChildren(parent)) {
        return nullptr;
    }
    if (!folder) {
        // Counted over the program's run, so that new materials are told apart.
        static int newMaterials = 0;
        std::string name =
            base::Format(ui::LoadString(res::str::MatNewMaterialName), ++newMaterials);
        image::Bitmap preview = ThumbnailCanvas();
        SelectorResult made;
        SelectorRequest request;
        request.result = &made.desc;
        request.database = Database();
        request.previewImage = &preview;
        request.name = &name;
        if (ZMSShowMaterialSelector(request) != base::kOk || made.desc == nullptr) {
            return nullptr;
        }
        (void)owner;
        return WriteMaterialRecord(records_, *made.desc, name, &parent,
                                   std::make_shared<const image::Bitmap>(std::move(preview)));
    }
    std::string name;
    QImage image;
    if (dbui::ZDBUIEditFolderProps(owner, dbui::kEditFolder, name, image) != ui::kIdOk ||
        image.isNull()) {
        return nullptr;
    }
    return parent.CreateFolderChild(name, ListThumbnail(image::FromQImage(image)));
}

void CMatEditNodeConstructor::ReportCreateFailure(ui::Window* owner) {
    ui::MessageBox(owner, res::str::MatCreateFailed, ui::kMbOk | ui::kMbIconInformation,
                   res::str::MatCreateFailed);
}

// --- List item

CDBMatNodeTVItem::CDBMatNodeTVItem(hierarchy::CHierNodeBase& node,
                                   framework::CZFHierarchyViewer& viewer,
                                   database::CZDBDatabase* database)
    : framework::CNodeTVItem(node, viewer), database_(database) {}

bool CDBMatNodeTVItem::ExecuteCommand(ui::CommandId id) {
    if (id == res::cmd::MatExportToDatabase) {
        if (database_) {
            ExportFolderToDatabase(Node(), database_, View());
        }
        return true;
    }
    return framework::CNodeTVItem::ExecuteCommand(id);
}

void CDBMatNodeTVItem::BuildContextMenu(ui::Menu& menu) {
    framework::CNodeTVItem::BuildContextMenu(menu);
    // A folder of any library, read-only ones too, can be copied into another database.
    if (database_) {
        menu.Append(CommandEntry(res::cmd::MatExportToDatabase));
    }
}

CDBMatNodeLVItem::CDBMatNodeLVItem(hierarchy::CHierNodeBase& node,
                                   framework::CZFHierarchyViewer& viewer,
                                   database::CZDBDatabase* database)
    : framework::CNodeLVItem(node, viewer), database_(database) {}

CDBMatNodeLVItem::~CDBMatNodeLVItem() = default;

bool CDBMatNodeLVItem::IsMaterialObject() {
    return Node().Impl().IsItemNode();
}

bool CDBMatNodeLVItem::MayChange() {
    return Node().Impl().CanWrite();
}

void CDBMatNodeLVItem::MarkChanged() {
    material_ = {};
    changed_ = true;
}

zoruvis::zvhMaterialWrapper CDBMatNodeLVItem::MaterialFromChunk() {
    std::vector<std::uint8_t> blob;
    if (!Node().Impl().ReadData(blob, kMaterialChunk)) {
        return {};
    }
    return MaterialFromBlob(blob);
}

zoruvis::zvhMaterialWrapper CDBMatNodeLVItem::MakeMaterial() {
    return changed_ ? MaterialFromChunk() : MaterialFromText(Node().Impl().GetKey());
}

const zoruvis::zvhMaterialWrapper& CDBMatNodeLVItem::Material() {
    if (!material_.IsValid() && IsMaterialObject()) {
        material_ = MakeMaterial();
        const std::string name = Node().Impl().GetDisplayText();
        if (material_.IsValid() && !name.empty()) {
            zoruvis::SetExtInfoString(material_, name);
        }
    }
    return material_;
}

bool CDBMatNodeLVItem::SendMaterialMessage(ui::MessageId id, ui::Window& target, ui::Point client) {
    if (!TestDropTarget(target, client)) {
        return false;
    }
    const zoruvis::zvhMaterialWrapper& material = Material();
    if (!material.IsValid()) {
        return false;
    }
    const auto handle = reinterpret_cast<ui::WParam>(material.Get());
    return ui::SendMessage(&target, id, handle, PackPoint(client)) != 0;
}

bool CDBMatNodeLVItem::TestDropTarget(ui::Window& target, ui::Point client) {
    const ui::WParam kind = IsMaterialObject() ? 1 : 0;
    return ui::SendMessage(&target, MaterialDropMessages::Get().targetOk, kind,
                           PackPoint(client)) != 0;
}

bool CDBMatNodeLVItem::DragOverWindow(ui::Window& target, ui::Point client) {
    return SendMaterialMessage(MaterialDropMessages::Get().drag, target, client);
}

bool CDBMatNodeLVItem::DropOnWindow(ui::Window& target, ui::Point client) {
    return SendMaterialMessage(MaterialDropMessages::Get().drop, target, client);
}

bool CDBMatNodeLVItem::ExecuteCommand(ui::CommandId id) {
    switch (id) {
        case res::cmd::MatSetPreviewOrExport:
            if (IsMaterialObject()) {
                ChooseExportFile();
            } else if (MayChange()) {
                ChoosePreviewImage();
            }
            return true;
        case res::cmd::MatExportToFile:
            if (IsMaterialObject()) {
                ChooseExportFile();
            }
            return true;
        case res::cmd::MatEditMaterial:
            if (IsMaterialObject()) {
                EditMaterial();
            }
            return true;
        case res::cmd::MatNewMaterial:
            AddNewMaterial();
            return true;
        case res::cmd::MatExportToDatabase:
            if (!IsMaterialObject() && database_) {
                ExportFolderToDatabase(Node(), database_, View());
            }
            return true;
        case res::cmd::MatCopyToClipboard:
            if (IsMaterialObject() && Material().IsValid()) {
                zoruvis::CopyMaterialToClipboard(Material());
            }
            return true;
        default:
            return framework::CNodeLVItem::ExecuteCommand(id);
    }
}

// A folder that takes no new entries says so, rather than ignoring the command.
void CDBMatNodeLVItem::AddNewMaterial() {
    framework::CZFNodeConstructor& constructor = Viewer().Constructor();
    if (IsMaterialObject() || !constructor.CanCreateChildren(Node())) {
        constructor.ReportCreateFailure(View());
        return;
    }
    if (hierarchy::CHierNodeBase* made = constructor.CreateChild(Node(), false, View())) {
        Viewer().SelectNode(made);
    }
}

void CDBMatNodeLVItem::AddExportCommand(ui::Menu& menu) {
    if (IsMaterialObject() && MayChange()) {
        menu.Append(CommandEntry(res::cmd::MatSetPreviewOrExport));
    }
}

void CDBMatNodeLVItem::BuildContextMenu(ui::Menu& menu) {
    if (MayChange()) {
        menu.Append(CommandEntry(res::cmd::ListRenameItem));
        menu.Append(CommandEntry(res::cmd::ListDeleteItem));
        if (IsMaterialObject()) {
            menu.Append(CommandEntry(res::cmd::MatEditMaterial));
        }
    }
    AddExportCommand(menu);
    if (IsMaterialObject()) {
        // One export entry is enough where the first one exports already.
        if (!MayChange()) {
            menu.Append(CommandEntry(res::cmd::MatExportToFile));
        }
        menu.Append(CommandEntry(res::cmd::MatCopyToClipboard));
    } else if (MayChange()) {
        menu.Append(CommandEntry(res::cmd::MatSetPreviewOrExport));
    }
    // A folder of any library, read-only ones too, can be copied into another database.
    if (!IsMaterialObject() && database_) {
        menu.Append(CommandEntry(res::cmd::MatExportToDatabase));
    }
    if (!IsMaterialObject() && Viewer().Constructor().CanCreateChildren(Node())) {
        menu.Append(ui::MenuItem::Separator());
        menu.Append(CommandEntry(res::cmd::ListNewFolder));
        Viewer().Constructor().AddNewItemMenuEntry(menu);
    }
}

void CDBMatNodeLVItem::OnDefaultAction() {
    if (!IsMaterialObject()) {
        framework::CNodeLVItem::OnDefaultAction();
    } else if (MayChange()) {
        EditMaterial();
    }
}

void CDBMatNodeLVItem::ReportRefusedWrite() {
    ui::MessageBox(
        View(),
        base::Format(ui::LoadString(res::str::MatWriteRefused), Node().Impl().GetDisplayText()),
        ui::kMbOk | ui::kMbIconError, {}, res::str::MatWriteRefused);
}

bool CDBMatNodeLVItem::EditMaterial() {
    if (!IsMaterialObject() || !MayChange()) {
        return false;
    }
    std::vector<std::uint8_t> blob;
    MaterialDesc* stored = nullptr;
    if (!Node().Impl().ReadData(blob, kMaterialChunk) ||
        ZVMaterialDescFromBlob(blob.data(), static_cast<std::uint32_t>(blob.size()), &stored) !=
            base::kOk) {
        ui::MessageBox(View(),
                       base::Format(ui::LoadString(res::str::MatStoredMaterialUnreadable),
                                    Node().Impl().GetDisplayText()),
                       ui::kMbOk | ui::kMbIconError, {}, res::str::MatStoredMaterialUnreadable);
        return false;
    }
    SelectorResult initial{stored};
    const std::string oldName = Node().Impl().GetDisplayText();
    std::string name = oldName;
    image::Bitmap preview = ThumbnailCanvas();
    SelectorResult edited;
    SelectorRequest request;
    request.initial = initial.desc;
    request.result = &edited.desc;
    request.database = database_.get();
    request.previewImage = &preview;
    request.name = &name;
    if (ZMSShowMaterialSelector(request) != base::kOk || edited.desc == nullptr) {
        return false;  // cancelled: nothing changes
    }
    const auto* maker = dynamic_cast<CMatEditNodeConstructor*>(&Viewer().Constructor());
    const std::vector<std::uint8_t> newBlob = MaterialRecordBlob(
        maker != nullptr ? maker->Records() : MaterialRecordWriter{}, *edited.desc);
    const bool renamed = name.empty() || name == oldName || Node().Impl().SetName(name);
    const bool written = !newBlob.empty() && Node().Impl().WriteData(newBlob, kMaterialChunk);
    const bool pictured =
        Node().Impl().SetPicture(std::make_shared<const image::Bitmap>(std::move(preview)));
    if (written) {
        MarkChanged();
    }
    Viewer().RefreshNode(&Node());
    if (!renamed || !written || !pictured) {
        ReportRefusedWrite();
        return false;
    }
    return true;
}

bool CDBMatNodeLVItem::SetPreviewImageFromFile(const std::string& file) {
    auto decoded = image::DecodeFile(file);
    if (!decoded) {
        ui::MessageBox(View(),
                       base::Format(ui::LoadString(res::str::MatPreviewImageUnreadable), file,
                                    decoded.error()),
                       ui::kMbOk | ui::kMbIconError);
        return false;
    }
    if (!Node().Impl().SetPicture(ListThumbnail(decoded->bitmap))) {
        return false;
    }
    Viewer().RefreshNode(&Node());
    return true;
}

void CDBMatNodeLVItem::ChoosePreviewImage() {
    framework::CZFImageFileDialog dialog(true, {}, {}, {}, View());
    dialog.SetTitle(ui::LoadString(res::str::MatPreviewImageTitle));
    if (dialog.DoModalWithFilter(true) == ui::kIdOk) {
        SetPreviewImageFromFile(dialog.GetPathName().string());
    }
}

void CDBMatNodeLVItem::ChooseExportFile() {
    ui::FileDialogRequest request;
    request.open = false;
    request.title = ui::TipText(res::cmd::MatExportToFile);
    request.filter = ui::LoadString(res::str::MatExportFilter);
    request.defaultExtension = DefaultExtension(ui::LoadString(res::str::MatExportExtension));
    request.initialPath = Node().Impl().GetDisplayText() + "." + request.defaultExtension;
    request.overwritePrompt = true;
    if (auto path = ui::PromptForFile(View(), request)) {
        ExportMaterial(path->string());
    }
}

bool CDBMatNodeLVItem::ExportMaterial(const std::string& file) {
    if (!IsMaterialObject()) {
        return false;
    }
    // The reference text names the stored object; when no material can be made of it, the
    // stored chunk still describes it.
    std::optional<MaterialDesc> desc =
        zoruvis::GetMaterialDesc(MaterialFromText(Node().Impl().GetKey()));
    if (!desc) {
        desc = zoruvis::GetMaterialDesc(MaterialFromChunk());
    }
    if (!desc) {
        ui::MessageBox(View(),
                       base::Format(ui::LoadString(res::str::MatExportFailed), file,
                                    "the stored material cannot be read"),
                       ui::kMbOk | ui::kMbIconError);
        return false;
    }
    std::vector<std::string> names = CollectExportTextureNames(*desc);
    if (!names.empty()) {
        CTexReplDlg dialog(View(), names);
        if (dialog.DoModal() != ui::kIdOk) {
            return false;
        }
        names = dialog.Names();
    }
    std::string error;
    if (!WriteMaterialFile(file, ReplaceExportTextureNames(*desc, names), &error)) {
        ui::MessageBox(View(), base::Format(ui::LoadString(res::str::MatExportFailed), file, error),
                       ui::kMbOk | ui::kMbIconError);
        return false;
    }
    return true;
}

}  // namespace matselector
