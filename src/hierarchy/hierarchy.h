#pragma once
// The tree of folders and items that the library views show: CHierarchy owns the root and the
// list of observers; CHierNodeBase is one node as the views see it, with its children loaded on
// first use and a counted reference to the implementation that decides what it is.
//
// Changes go to the implementation first; the lists change, and observers hear of it, only
// when the implementation agreed. A node taken out of a list is held until the observers have
// heard of its removal or move.

#include <vector>

#include "hierarchy/node_interfaces.h"

namespace ui {
class Window;
}

namespace hierarchy {

class CHierarchy final : public persistence::RefCounted {
  public:
    // Null for a null constructor or one that gives no root.
    static RefPtr<CHierarchy> Create(CHierNodeConstructorInterface* constructor);

    bool BuildRootNode();
    CHierNodeBase* GetRoot() const { return root_.get(); }
    CHierNodeConstructorInterface& GetConstructor() const { return *constructor_; }
    database::CZDBDatabase* GetRootDatabase();
    CHierNodeBase* FindInRoot(std::string_view key);

    // An observer is listed once; the hierarchy never deletes it.
    bool AddObserver(CHierarchyObserverInterface* observer);
    bool RemoveObserver(CHierarchyObserverInterface* observer);

    void NotifyNodeAdded(CHierNodeBase* node);
    void NotifyNodeMoved(CHierNodeBase* node, CHierNodeBase* oldParent, CHierNodeBase* newParent);
    void NotifyNodeRemoved(CHierNodeBase* node, CHierNodeBase* parent);

  private:
    explicit CHierarchy(CHierNodeConstructorInterface* constructor);
    ~CHierarchy() override;

    std::vector<CHierarchyObserverInterface*> observers_;
    RefPtr<CHierNodeConstructorInterface> constructor_;
    RefPtr<CHierNodeBase> root_;
};

class CHierNodeBase final : public persistence::RefCounted {
  public:
    // The implementation must not be null. An item made after its parent's item list was
    // built joins that list.
    CHierNodeBase(CHierarchy* hierarchy, CHierNodeBase* parent, CHierNodeInterface* impl);

    CHierarchy* GetHierarchy() const { return hierarchy_; }
    CHierNodeBase* GetParent() const { return parent_; }
    CHierNodeInterface& Impl() const { return *impl_; }
    bool AreChildrenLoaded() const { return childrenLoaded_; }
    bool IsCollapsed() const { return parent_ != nullptr && collapsed_; }
    void SetCollapsed(bool collapsed) { collapsed_ = collapsed; }
    bool GetMarkFlag() const { return impl_->GetMarkFlag(); }
    bool GetObjectRef(NodeObjectRef& out) const { return impl_->GetObjectRef(out); }
    CHierNodeBase* FindChild(std::string_view key) { return impl_->FindNodeByKey(this, key); }

    // The node's image, else the first non-zero image of its ancestors; 0 when none.
    int GetEffectiveImage() const;
    bool HasChildren();
    void EnsureChildrenLoaded();
    std::size_t GetChildCount();
    const NodeList& GetChildren();
    CHierNodeBase* GetFirstChild();

    // The item children (built once when the item list is enabled), sorted when the
    // constructor sorts. False when there are none.
    bool GetFilteredChildren(NodeList& out);
    void SetItemListEnabled(bool enabled) { itemListEnabled_ = enabled; }
    // The items of this node and of every folder below it, depth first; false when none.
    bool CollectFilteredRecursive(NodeList& out);
    // The first item here, else the first one found down through the child folders.
    CHierNodeBase* GetFirstFilteredChild();
    std::size_t GetFilteredChildCount();

    // New children through the implementation, announced to the observers (an object child
    // only with `announce`).
    CHierNodeBase* CreateObjectFromSource(CHierNodeSource& source, bool storeModel);
    CHierNodeBase* CreateObjectChild(std::string_view name, std::string_view description,
                                     const Picture& preview, std::uint32_t value,
                                     const std::vector<std::uint8_t>& data, bool announce = true);
    CHierNodeBase* CreateFolderChild(std::string_view name, const Picture& preview);
    // A copy of this node under `parent` (this node's parent when null).
    CHierNodeBase* CopyNodeInto(std::string_view nameFormat, CHierNodeBase* parent);
    // Makes the base node of a new child made by the implementation and files it here.
    CHierNodeBase* CreateChildBase(CHierNodeInterface* impl);

    bool DeleteNode(bool flag);
    // False for no new parent, a root, the node itself or one of its descendants; true without
    // change for the current parent. The node joins the new parent's list, which is made first
    // when it was not yet.
    bool MoveNode(bool flag, CHierNodeBase* newParent);

    // Exports this folder into another database through the database user interface: the
    // folder's key, chosen under the root's key (the constructor's, else the root node's).
    // True when the export ran and succeeded; false for an item, a folder without a key, or
    // when the module is not there.
    bool RunDatabaseCommand(ui::Window* parent);

  private:
    friend class CHierarchy;
    ~CHierNodeBase() override;
    void SortByDisplayText(NodeList& nodes) const;
    static void RemoveFrom(NodeList& list, CHierNodeBase* node);
    CHierNodeBase* Announce(CHierNodeBase* child);
    void BuildItemList();
    static void Adopt(NodeList& list, const RefPtr<CHierNodeBase>& node, bool fresh);

    RefPtr<CHierNodeInterface> impl_;
    NodeList children_;
    NodeList items_;
    CHierarchy* hierarchy_;
    CHierNodeBase* parent_;
    bool childrenLoaded_ = false;
    bool itemListEnabled_ = true;
    bool itemListBuilt_ = false;
    bool hasItems_ = false;
    bool collapsed_ = false;
};

// The display-text order of children: case-insensitive, by the user's locale.
bool DisplayTextLess(const std::string& a, const std::string& b);

}  // namespace hierarchy
