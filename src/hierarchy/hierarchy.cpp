#include "hierarchy/hierarchy.h"

#include <QCollator>
#include <QString>
#include <algorithm>
#include <set>

#include "persistence/module_handles.h"

namespace hierarchy {

bool DisplayTextLess(const std::string& a, const std::string& b) {
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())),
                            QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()))) < 0;
}

// --- CHierarchy ---

RefPtr<CHierarchy> CHierarchy::Create(CHierNodeConstructorInterface* constructor) {
    if (constructor == nullptr) {
        return {};
    }
    RefPtr<CHierarchy> hierarchy(new CHierarchy(constructor));
    if (!hierarchy->BuildRootNode()) {
        return {};
    }
    return hierarchy;
}

CHierarchy::CHierarchy(CHierNodeConstructorInterface* constructor) : constructor_(constructor) {}

CHierarchy::~CHierarchy() {
    root_.reset();
    constructor_.reset();
}

bool CHierarchy::BuildRootNode() {
    if (root_) {
        return true;
    }
    CHierNodeInterface* impl = constructor_ ? constructor_->GetRootNode() : nullptr;
    if (impl == nullptr) {
        return false;
    }
    root_ = RefPtr<CHierNodeBase>(new CHierNodeBase(this, nullptr, impl));
    root_->EnsureChildrenLoaded();
    return true;
}

database::CZDBDatabase* CHierarchy::GetRootDatabase() {
    return BuildRootNode() ? root_->Impl().GetDatabase() : nullptr;
}

CHierNodeBase* CHierarchy::FindInRoot(std::string_view key) {
    return root_ ? root_->FindChild(key) : nullptr;
}

bool CHierarchy::AddObserver(CHierarchyObserverInterface* observer) {
    if (observer == nullptr) {
        return false;
    }
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(observer);
    }
    return true;
}

bool CHierarchy::RemoveObserver(CHierarchyObserverInterface* observer) {
    const auto end = std::remove(observers_.begin(), observers_.end(), observer);
    if (observer == nullptr || end == observers_.end()) {
        return false;
    }
    observers_.erase(end, observers_.end());
    return true;
}

void CHierarchy::NotifyNodeAdded(CHierNodeBase* node) {
    if (node == nullptr) {
        return;
    }
    // An observer may remove itself while it hears of the change.
    const auto observers = observers_;
    for (CHierarchyObserverInterface* observer : observers) {
        observer->OnNodeAdded(node);
    }
}

void CHierarchy::NotifyNodeMoved(CHierNodeBase* node, CHierNodeBase* oldParent,
                                 CHierNodeBase* newParent) {
    if (node == nullptr || oldParent == nullptr || newParent == nullptr) {
        return;
    }
    const auto observers = observers_;
    for (CHierarchyObserverInterface* observer : observers) {
        observer->OnNodeMoved(node, oldParent, newParent);
    }
}

void CHierarchy::NotifyNodeRemoved(CHierNodeBase* node, CHierNodeBase* parent) {
    if (node == nullptr || parent == nullptr) {
        return;
    }
    const auto observers = observers_;
    for (CHierarchyObserverInterface* observer : observers) {
        observer->OnNodeRemoved(node, parent);
    }
}

// --- CHierNodeBase ---

CHierNodeBase::CHierNodeBase(CHierarchy* hierarchy, CHierNodeBase* parent, CHierNodeInterface* impl)
    : impl_(impl), hierarchy_(hierarchy), parent_(parent) {
    if (impl_->IsItemNode() && parent_ != nullptr && parent_->itemListEnabled_ &&
        parent_->itemListBuilt_) {
        parent_->items_.push_back(RefPtr<CHierNodeBase>(this));
        parent_->hasItems_ = true;
    }
    impl_->AttachBaseNode(this);
}

CHierNodeBase::~CHierNodeBase() {
    impl_->DetachBaseNode(this);
    children_.clear();
    items_.clear();
}

int CHierNodeBase::GetEffectiveImage() const {
    std::set<const CHierNodeBase*> seen;
    for (const CHierNodeBase* node = this; node != nullptr && seen.insert(node).second;
         node = node->parent_) {
        if (const int image = node->impl_->GetImage(); image != 0) {
            return image;
        }
    }
    return 0;
}

bool CHierNodeBase::HasChildren() {
    return childrenLoaded_ ? !children_.empty() : impl_->HasChildren();
}

void CHierNodeBase::EnsureChildrenLoaded() {
    if (childrenLoaded_) {
        return;
    }
    childrenLoaded_ = true;
    impl_->CreateChildren(*this, hierarchy_->GetConstructor());
    if (hierarchy_->GetConstructor().SortChildren()) {
        SortByDisplayText(children_);
    }
}

std::size_t CHierNodeBase::GetChildCount() {
    EnsureChildrenLoaded();
    return children_.size();
}

const NodeList& CHierNodeBase::GetChildren() {
    EnsureChildrenLoaded();
    return children_;
}

CHierNodeBase* CHierNodeBase::GetFirstChild() {
    EnsureChildrenLoaded();
    return children_.empty() ? nullptr : children_.front().get();
}

void CHierNodeBase::SortByDisplayText(NodeList& nodes) const {
    std::vector<std::pair<std::string, RefPtr<CHierNodeBase>>> keyed;
    keyed.reserve(nodes.size());
    for (auto& node : nodes) {
        keyed.emplace_back(node->impl_->GetDisplayText(), node);
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return DisplayTextLess(a.first, b.first); });
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        nodes[i] = keyed[i].second;
    }
}

bool CHierNodeBase::GetFilteredChildren(NodeList& out) {
    if (!itemListEnabled_) {
        return impl_->CreateItemChildren(*this, out);
    }
    if (!itemListBuilt_) {
        BuildItemList();
    }
    if (hasItems_) {
        out.reserve(out.size() + items_.size());
        out.insert(out.end(), items_.begin(), items_.end());
        if (hierarchy_->GetConstructor().SortChildren()) {
            SortByDisplayText(out);
        }
    }
    return hasItems_;
}

void CHierNodeBase::BuildItemList() {
    items_.clear();
    hasItems_ = impl_->CreateItemChildren(*this, items_);
    itemListBuilt_ = true;
}

void CHierNodeBase::Adopt(NodeList& list, const RefPtr<CHierNodeBase>& node, bool fresh) {
    // A list just made from the store may hold a second node for the same object.
    NodeObjectRef moved;
    if (fresh && node->GetObjectRef(moved)) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const RefPtr<CHierNodeBase>& other) {
                                      NodeObjectRef ref;
                                      return other.get() != node.get() &&
                                             other->GetObjectRef(ref) &&
                                             ref.databaseId == moved.databaseId &&
                                             ref.id == moved.id && ref.isFolder == moved.isFolder;
                                  }),
                   list.end());
    }
    list.push_back(node);
}

CHierNodeBase* CHierNodeBase::Announce(CHierNodeBase* child) {
    if (child != nullptr) {
        hierarchy_->NotifyNodeAdded(child);
    }
    return child;
}

bool CHierNodeBase::CollectFilteredRecursive(NodeList& out) {
    const std::size_t before = out.size();
    GetFilteredChildren(out);
    for (const auto& child : GetChildren()) {
        child->CollectFilteredRecursive(out);
    }
    return out.size() > before;
}

CHierNodeBase* CHierNodeBase::GetFirstFilteredChild() {
    NodeList items;
    if (GetFilteredChildren(items) && !items.empty()) {
        return items.front().get();
    }
    for (const auto& child : GetChildren()) {
        if (CHierNodeBase* found = child->GetFirstFilteredChild()) {
            return found;
        }
    }
    return nullptr;
}

std::size_t CHierNodeBase::GetFilteredChildCount() {
    NodeList items;
    GetFilteredChildren(items);
    return items.size();
}

CHierNodeBase* CHierNodeBase::CreateObjectFromSource(CHierNodeSource& source, bool storeModel) {
    return Announce(impl_->CreateObjectFromSource(*this, source, storeModel));
}

CHierNodeBase* CHierNodeBase::CreateObjectChild(std::string_view name, std::string_view description,
                                                const Picture& preview, std::uint32_t value,
                                                const std::vector<std::uint8_t>& data,
                                                bool announce) {
    CHierNodeBase* child = impl_->CreateObjectChild(*this, name, description, preview, value, data);
    return announce ? Announce(child) : child;
}

CHierNodeBase* CHierNodeBase::CopyNodeInto(std::string_view nameFormat, CHierNodeBase* parent) {
    CHierNodeBase* copy = impl_->CopyNodeInto(*this, nameFormat, parent);
    if (copy != nullptr) {
        hierarchy_->NotifyNodeAdded(copy);
    }
    return copy;
}

CHierNodeBase* CHierNodeBase::CreateFolderChild(std::string_view name, const Picture& preview) {
    return Announce(impl_->CreateFolderChild(*this, name, preview));
}

CHierNodeBase* CHierNodeBase::CreateChildBase(CHierNodeInterface* impl) {
    if (impl == nullptr) {
        return nullptr;
    }
    RefPtr<CHierNodeBase> child(new CHierNodeBase(hierarchy_, this, impl));
    children_.push_back(child);
    return child.get();
}

void CHierNodeBase::RemoveFrom(NodeList& list, CHierNodeBase* node) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const RefPtr<CHierNodeBase>& n) { return n.get() == node; }),
               list.end());
}

bool CHierNodeBase::DeleteNode(bool flag) {
    const RefPtr<CHierNodeBase> keep(this);  // held until the observers have heard of it
    if (!impl_->DeleteNode(flag, parent_ ? parent_->impl_.get() : nullptr)) {
        return false;
    }
    if (parent_ != nullptr) {
        CHierNodeBase* parent = parent_;
        RemoveFrom(parent->children_, this);
        if (parent->itemListEnabled_) {
            RemoveFrom(parent->items_, this);
        }
        hierarchy_->NotifyNodeRemoved(this, parent);
    }
    return true;
}

bool CHierNodeBase::MoveNode(bool flag, CHierNodeBase* newParent) {
    if (newParent == nullptr || parent_ == nullptr || newParent == this) {
        return false;
    }
    if (newParent == parent_) {
        return true;
    }
    // Not below one of its own descendants.
    std::set<const CHierNodeBase*> seen;
    for (const CHierNodeBase* up = newParent; up != nullptr && seen.insert(up).second;
         up = up->parent_) {
        if (up == this) {
            return false;
        }
    }
    CHierNodeBase* oldParent = parent_;
    if (!impl_->MoveNode(flag, oldParent->impl_.get(), newParent->impl_.get())) {
        return false;
    }
    const RefPtr<CHierNodeBase> keep(this);  // held until the observers have heard of it
    RemoveFrom(oldParent->children_, this);
    if (oldParent->itemListEnabled_) {
        RemoveFrom(oldParent->items_, this);
    }
    parent_ = newParent;
    // The new parent's list is made now when it was not yet, so that the moved node has a
    // place in it: otherwise it would be freed here under the callers that hold it.
    if (impl_->IsItemNode()) {
        if (newParent->itemListEnabled_) {
            const bool fresh = !newParent->itemListBuilt_;
            if (fresh) {
                newParent->BuildItemList();
            }
            Adopt(newParent->items_, keep, fresh);
            newParent->hasItems_ = true;
        }
    } else {
        const bool fresh = !newParent->childrenLoaded_;
        newParent->EnsureChildrenLoaded();
        Adopt(newParent->children_, keep, fresh);
    }
    hierarchy_->NotifyNodeMoved(this, oldParent, newParent);
    return true;
}

bool CHierNodeBase::RunDatabaseCommand(ui::Window* parent) {
    std::vector<std::string> selection(1);
    std::vector<std::string> context(1);
    if (impl_->IsItemNode() || !impl_->GetKeyText(selection[0])) {
        return false;
    }
    if (!hierarchy_->GetConstructor().GetRootKeyText(context[0])) {
        CHierNodeBase* root = hierarchy_->GetRoot();
        if (root == nullptr || !root->impl_->GetKeyText(context[0])) {
            return false;
        }
    }
    const persistence::CzoruDBUIDLL module;
    return module.RunDBNodeCommand(parent, persistence::kCommandExport, &selection, &context,
                                   nullptr) == persistence::kCommandSucceeded;
}

}  // namespace hierarchy
