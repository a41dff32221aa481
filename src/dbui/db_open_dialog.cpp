#include "dbui/db_open_dialog.h"

#include "database/cache.h"
#include "database/manager.h"
#include "dbui/db_open_items.h"
#include "framework/app.h"
#include "platform/ui/resources.h"

namespace dbui {

ZFDBRef::ZFDBRef(database::CZDBDatabase* given, bool allowDefault) : database_(given) {
    if (database_ != nullptr || !allowDefault) {
        return;
    }
    framework::CZFWinAppImpl* app = framework::ZFGetApp();
    database::CZDBManager* manager = app != nullptr ? app->GetDatabaseManager() : nullptr;
    if (manager != nullptr) {
        cache_ = database::DBRef<database::CZDBDatabase>::Adopt(manager->GetCache());
        database_ = cache_.get();
    }
}

std::string RootCaption(database::CZDBDatabase& database, std::uint32_t kind,
                        std::uint32_t captionId) {
    base::zoruVector<database::RootInfoItem> roots;
    if (database.GetRoots(roots)) {
        for (const database::RootInfoItem& root : roots) {
            database::HierObjInfoItem info;
            if (root.Type == kind &&
                database.GetItemInfoNoPreview({root.DBID, root.ID, root.Kind}, info) &&
                !info.Name.empty()) {
                return info.Name;
            }
        }
    }
    return captionId != 0 ? ui::LoadString(captionId) : std::string();
}

CZFGenericDBOpenDlg::CZFGenericDBOpenDlg(ui::Window* parent, database::CZDBDatabase* database,
                                         std::uint32_t templateId, std::string initialSelection)
    : framework::CZFDialogImpl(templateId, parent),
      database_(database),
      initialSelection_(std::move(initialSelection)) {}

CZFGenericDBOpenDlg::CZFGenericDBOpenDlg(ui::Window* parent, RefPtr<CHierarchy> hierarchy,
                                         std::uint32_t templateId, std::string initialSelection)
    : framework::CZFDialogImpl(templateId, parent),
      database_(hierarchy ? hierarchy->GetRootDatabase() : nullptr),
      initialSelection_(std::move(initialSelection)),
      givenHierarchy_(std::move(hierarchy)) {}

CZFGenericDBOpenDlg::~CZFGenericDBOpenDlg() {
    Destroy();
}

std::shared_ptr<framework::CZFNodeConstructor> CZFGenericDBOpenDlg::CreateNodeConstructor() {
    return std::make_shared<CDBListNodeConstructor>(*this, false);
}

RefPtr<hierarchy::CHierNodeConstrDB> CZFGenericDBOpenDlg::CreateRootConstructor() {
    const RootFilter filter = GetRootFilter();
    return hierarchy::CHierNodeConstrDB::Create(
        database_.get(), filter.kind, RootCaption(*database_, filter.kind, filter.captionId),
        filter.createRoot, true);
}

RefPtr<CHierarchy> CZFGenericDBOpenDlg::GetHierarchy() {
    if (givenHierarchy_) {
        return givenHierarchy_;
    }
    if (!database_) {
        return {};
    }
    const auto constructor = CreateRootConstructor();
    return CHierarchy::Create(constructor.get());
}

bool CZFGenericDBOpenDlg::OnInitDialog() {
    const bool focusLeft = framework::CZFDialogImpl::OnInitDialog();
    if (!database_) {
        Hide();
        EndDialog(OnAlternative());
        return focusLeft;
    }
    const RefPtr<CHierarchy> hierarchy = GetHierarchy();
    if (hierarchy) {
        framework::CZFHierarchyViewerData data(hierarchy, CreateNodeConstructor(), 0, kIdTree,
                                               kIdList);
        viewer_ =
            std::make_unique<framework::CZFDlgHierarchyViewer>(std::move(data), GetViewerFlags());
        viewer_->Create(*this, initialSelection_, kIdTree, kIdList);
    }
    return focusLeft;
}

bool CZFGenericDBOpenDlg::OnCommand(ui::CommandId id) {
    if (id == kIdAlternative) {
        Hide();
        EndDialog(OnAlternative());
        return true;
    }
    return framework::CZFDialogImpl::OnCommand(id);
}

void CZFGenericDBOpenDlg::OnDestroy() {
    OnDestroyContents();
    if (viewer_) {
        viewer_->Close();
        viewer_.reset();
    }
    framework::CZFDialogImpl::OnDestroy();
}

void CZFGenericDBOpenDlg::SelectNode(CHierNodeBase* node) {
    if (node == nullptr) {
        ResetSelection(true);
        return;
    }
    key_.clear();
    node->Impl().GetKeyText(key_);
    record_ = {};
    node->GetObjectRef(record_);
    name_ = node->Impl().GetDisplayText();
    selected_ = RefPtr<CHierNodeBase>(node);
    folder_ = !node->Impl().IsItemNode();
}

void CZFGenericDBOpenDlg::ResetSelection(bool folder) {
    key_.clear();
    name_.clear();
    record_ = {0, 0, 1};
    folder_ = folder;
    selected_.reset();
}

void CZFGenericDBOpenDlg::GetSelection(std::string& key, std::string& name,
                                       hierarchy::NodeObjectRef* record) const {
    key = key_;
    name = name_;
    if (record != nullptr) {
        *record = record_;
    }
}

bool CZFGenericDBOpenDlg::IsOkEnabled() {
    ui::Window* ok = GetItem(ui::kIdOk);
    return ok != nullptr && ok->IsEnabled();
}

}  // namespace dbui
