#pragma once
// What one node of a hierarchy is (CHierNodeInterface), how a whole hierarchy is made
// (CHierNodeConstructorInterface), and who hears of its changes (CHierarchyObserverInterface).
//
// Implementations and constructors are counted (persistence::RefCounted): the count starts at 0,
// the holder that takes the first reference owns them. The defaults of CHierNodeImpl and
// CHierNodeConstrImpl are in node_impl.h; the database-backed nodes fill the open operations.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/ref_counted.h"
#include "platform/base/guid.h"
#include "platform/image/bitmap.h"

namespace database {
class CZDBDatabase;
namespace DBProps {
struct DBPropertyValue;
}
}  // namespace database

namespace persistence {
class CZORULoaderInterface;
class CZORUSaverInterface;
}  // namespace persistence

class Model_;

namespace hierarchy {

class CHierNodeBase;
class CHierNodeConstructorInterface;
class CHierarchy;

using persistence::RefPtr;
using NodeList = std::vector<RefPtr<CHierNodeBase>>;
using Picture = std::shared_ptr<const image::Bitmap>;

// The object a node stands for: database id, object or folder id, and 1 for a folder.
struct NodeObjectRef {
    std::uint32_t databaseId = 0;
    std::uint32_t id = 0;
    std::uint32_t isFolder = 0;
};

// What a new object is made from, for example a file dropped onto a folder.
class CHierNodeSource {
  public:
    virtual std::string GetName() = 0;
    virtual Picture GetPreview() = 0;
    // The model to store, or null.
    virtual Model_* GetModel() = 0;
    // The source's own bytes; false when it has none.
    virtual bool GetData(std::vector<std::uint8_t>& out) = 0;
    // Whether the own bytes are stored even when the model was.
    virtual bool StoresOwnData() = 0;

  protected:
    virtual ~CHierNodeSource() = default;
};

class CHierNodeInterface : public persistence::RefCounted {
  public:
    // Children and items.
    virtual bool CreateChildren(CHierNodeBase& node,
                                CHierNodeConstructorInterface& constructor) = 0;
    virtual bool CreateItemChildren(CHierNodeBase& node, NodeList& out) = 0;
    // Whether there are children, without loading them.
    virtual bool HasChildren() = 0;

    // New children made by the implementation; null when it makes none.
    virtual CHierNodeBase* CreateObjectChild(CHierNodeBase& node, std::string_view name,
                                             std::string_view description, const Picture& preview,
                                             std::uint32_t value,
                                             const std::vector<std::uint8_t>& data) = 0;
    virtual CHierNodeBase* CreateFolderChild(CHierNodeBase& node, std::string_view name,
                                             const Picture& preview) = 0;
    // A new object under this folder made from `source`; with `storeModel`, its model (with
    // its materials) or its own bytes become the object's data.
    virtual CHierNodeBase* CreateObjectFromSource(CHierNodeBase& node, CHierNodeSource& source,
                                                  bool storeModel) = 0;
    // A copy of this node's object under `parent` (the parent of `reference` when null), named
    // by `nameFormat` with this node's display text in place of its %s. Not announced.
    virtual CHierNodeBase* CopyNodeInto(CHierNodeBase& reference, std::string_view nameFormat,
                                        CHierNodeBase* parent) = 0;

    // The node's subtree searched for a key text; null when none holds it.
    virtual CHierNodeBase* FindNodeByKey(CHierNodeBase* node, std::string_view key) = 0;
    virtual bool GetObjectRef(NodeObjectRef& out) = 0;
    virtual database::CZDBDatabase* GetDatabase() = 0;
    virtual void Refresh() = 0;

    virtual std::string GetDisplayText() = 0;
    virtual std::string GetSecondText() = 0;
    virtual std::string GetKey() = 0;
    virtual bool SetName(std::string_view text) = 0;
    virtual bool SetDescription(std::string_view text) = 0;
    virtual bool WriteData(const std::vector<std::uint8_t>& data, std::uint32_t chunk) = 0;
    virtual bool DeleteData(std::uint32_t chunk) = 0;
    virtual bool ReadData(std::vector<std::uint8_t>& out, std::uint32_t chunk) = 0;
    virtual bool HasData(std::uint32_t chunk) = 0;
    // False when the node has no key.
    virtual bool GetKeyText(std::string& out) = 0;
    // False when the key cannot lie below this node, so the search skips it.
    virtual bool MayContainKey(std::string_view key) = 0;
    virtual Picture GetPicture() = 0;
    virtual bool SetPicture(const Picture& picture) = 0;
    virtual base::Guid GetGuid() = 0;
    virtual bool CanWrite() = 0;
    virtual bool CanWriteNode() = 0;

    // The stored side of a change; the base node edits its lists only after this succeeded.
    virtual bool DeleteNode(bool flag, CHierNodeInterface* parent) = 0;
    virtual bool MoveNode(bool flag, CHierNodeInterface* oldParent,
                          CHierNodeInterface* newParent) = 0;
    virtual CHierNodeConstructorInterface* GetConstructor() = 0;

    // The stored data of the node read through a loader (`data` receives the chunk), or written
    // through a saver. The node holds each until it is released; null when there is none.
    virtual persistence::CZORULoaderInterface* CreateLoader(std::vector<std::uint8_t>& data,
                                                            std::uint32_t chunk) = 0;
    virtual void ReleaseLoader() = 0;
    virtual persistence::CZORUSaverInterface* CreateSaver() = 0;
    virtual void ReleaseSaver() = 0;

    // The properties of the node's object. Without `replace`, the values given overwrite those
    // stored under the same property key and the others are added.
    virtual bool GetProperties(std::vector<database::DBProps::DBPropertyValue>& out) = 0;
    virtual bool SetProperties(const std::vector<database::DBProps::DBPropertyValue>& values,
                               bool replace) = 0;

    virtual void SetNameResourceID(std::uint32_t id) = 0;
    // The previous value comes back.
    virtual int SetImage(int image, bool alsoSelected) = 0;
    virtual int GetImage() = 0;
    virtual bool SetMarkFlag(bool mark) = 0;
    virtual bool GetMarkFlag() = 0;
    virtual int SetSelectedImage(int image) = 0;
    virtual int GetSelectedImage() = 0;
    virtual bool IsDatabaseNode() = 0;
    virtual bool IsFolderNode() = 0;
    virtual bool IsItemNode() = 0;
    // A square copy of the picture, kept by the node until another size is asked for.
    virtual Picture GetThumbnail(int size) = 0;
    virtual bool AttachBaseNode(CHierNodeBase* node) = 0;
    virtual bool DetachBaseNode(CHierNodeBase* node) = 0;
    virtual std::uint32_t GetNodeType() = 0;
};

// The search of a constructor's FindObjectsByName and FindObjectsByKeyword.
struct NodeQuery {
    std::string pattern;
    // With pictures, only matches that have one are found.
    bool withPictures = false;
    NodeList results;  // receives one item node per match
    // Asked with the number found so far before each further match; empty: go on.
    std::function<bool(const NodeQuery&, std::size_t found)> proceed;
};

class CHierNodeConstructorInterface : public persistence::RefCounted {
  public:
    // The root implementation, or null.
    virtual CHierNodeInterface* GetRootNode() = 0;
    virtual bool FindObjectsByName(CHierarchy& hierarchy, NodeQuery& query) = 0;
    virtual bool FindObjectsByKeyword(CHierarchy& hierarchy, NodeQuery& query) = 0;
    virtual bool GetRootKeyText(std::string& out) = 0;
    virtual bool IsForDatabase(database::CZDBDatabase* database) = 0;
    // Whether children are shown sorted by their display text.
    virtual bool SortChildren() = 0;
};

class CHierarchyObserverInterface {
  public:
    virtual void OnNodeAdded(CHierNodeBase* node) = 0;
    virtual void OnNodeMoved(CHierNodeBase* node, CHierNodeBase* oldParent,
                             CHierNodeBase* newParent) = 0;
    virtual void OnNodeRemoved(CHierNodeBase* node, CHierNodeBase* parent) = 0;

  protected:
    virtual ~CHierarchyObserverInterface() = default;
};

}  // namespace hierarchy
