#include "hierarchy/hierarchy.h"

#include <gtest/gtest.h>

#include <map>

#include "hierarchy/node_impl.h"
#include "persistence/module_handles.h"

namespace hierarchy {
namespace {

// A tree in memory: each node knows the texts of its folder and item children.
struct Spec {
    std::string name;
    bool item = false;
    std::vector<Spec> children;
};

class MemoryNode final : public CHierNodeImpl {
  public:
    explicit MemoryNode(const Spec& spec, bool* refuse)
        : CHierNodeImpl(spec.item, spec.name, spec.name + " second"),
          spec_(spec),
          refuse_(refuse) {}

    bool CreateChildren(CHierNodeBase& node, CHierNodeConstructorInterface&) override {
        for (const Spec& child : spec_.children) {
            if (!child.item) {
                node.CreateChildBase(new MemoryNode(child, refuse_));
            }
        }
        return true;
    }
    bool CreateItemChildren(CHierNodeBase& node, NodeList& out) override {
        bool any = false;
        for (const Spec& child : spec_.children) {
            if (child.item) {
                out.emplace_back(
                    new CHierNodeBase(node.GetHierarchy(), &node, new MemoryNode(child, refuse_)));
                any = true;
            }
        }
        return any;
    }
    bool HasChildren() override { return !spec_.children.empty(); }
    std::string GetKey() override { return spec_.name; }
    bool SetName(std::string_view) override { return false; }
    bool SetDescription(std::string_view) override { return false; }
    bool WriteData(const std::vector<std::uint8_t>&, std::uint32_t) override { return false; }
    bool DeleteData(std::uint32_t) override { return false; }
    bool ReadData(std::vector<std::uint8_t>&, std::uint32_t) override { return false; }
    bool HasData(std::uint32_t) override { return false; }
    bool GetKeyText(std::string& out) override {
        out = "key:" + spec_.name;
        return true;
    }
    base::Guid GetGuid() override { return {}; }
    bool CanWrite() override { return true; }
    bool CanWriteNode() override { return true; }
    bool DeleteNode(bool, CHierNodeInterface*) override { return !*refuse_; }
    bool MoveNode(bool, CHierNodeInterface*, CHierNodeInterface*) override { return !*refuse_; }
    CHierNodeConstructorInterface* GetConstructor() override { return nullptr; }

  private:
    Spec spec_;
    bool* refuse_;
};

class MemoryConstructor final : public CHierNodeConstrImpl {
  public:
    MemoryConstructor(Spec root, bool sort) : root_(std::move(root)), sort_(sort) {}
    CHierNodeInterface* GetRootNode() override { return new MemoryNode(root_, &refuse); }
    bool FindObjectsByName(CHierarchy&, NodeQuery&) override { return false; }
    bool FindObjectsByKeyword(CHierarchy&, NodeQuery&) override { return false; }
    bool SortChildren() override { return sort_; }

    bool refuse = false;

  private:
    Spec root_;
    bool sort_;
};

// Records what it hears, and reads the node while hearing of it.
class Recorder final : public CHierarchyObserverInterface {
  public:
    void OnNodeAdded(CHierNodeBase* node) override { log.push_back("add " + Name(node)); }
    void OnNodeMoved(CHierNodeBase* node, CHierNodeBase*, CHierNodeBase* to) override {
        log.push_back("move " + Name(node) + " to " + Name(to));
    }
    void OnNodeRemoved(CHierNodeBase* node, CHierNodeBase* parent) override {
        log.push_back("remove " + Name(node) + " from " + Name(parent));
    }
    static std::string Name(CHierNodeBase* node) { return node->Impl().GetDisplayText(); }

    std::vector<std::string> log;
};

Spec Library() {
    return {"Library",
            false,
            {{"woods", false, {{"Oak", true, {}}, {"beech", true, {}}, {"Inner", false, {}}}},
             {"Metals", false, {}},
             {"apple", false, {}},
             {"Banana", false, {}}}};
}

std::vector<std::string> Names(const NodeList& nodes) {
    std::vector<std::string> names;
    for (const auto& node : nodes) {
        names.push_back(node->Impl().GetDisplayText());
    }
    return names;
}

TEST(Hierarchy, ChildrenLoadOnceAndSortIgnoringCase) {
    RefPtr<MemoryConstructor> constructor(new MemoryConstructor(Library(), true));
    auto tree = CHierarchy::Create(constructor.get());
    ASSERT_TRUE(tree);
    CHierNodeBase* root = tree->GetRoot();
    EXPECT_TRUE(root->AreChildrenLoaded());
    EXPECT_EQ(Names(root->GetChildren()),
              (std::vector<std::string>{"apple", "Banana", "Metals", "woods"}));
    CHierNodeBase* woods = root->GetChildren()[3].get();
    EXPECT_FALSE(woods->AreChildrenLoaded());
    EXPECT_TRUE(woods->HasChildren());  // answered without loading
    EXPECT_FALSE(woods->AreChildrenLoaded());
    NodeList items;
    ASSERT_TRUE(woods->GetFilteredChildren(items));
    EXPECT_EQ(Names(items), (std::vector<std::string>{"beech", "Oak"}));
    EXPECT_EQ(tree->FindInRoot("key:Oak")->Impl().GetDisplayText(), "Oak");
    EXPECT_EQ(tree->FindInRoot("key:Nothing"), nullptr);
    EXPECT_EQ(CHierarchy::Create(nullptr).get(), nullptr);
}

TEST(Hierarchy, ItemsAreFoundDownThroughTheFolders) {
    RefPtr<MemoryConstructor> constructor(new MemoryConstructor(Library(), true));
    auto tree = CHierarchy::Create(constructor.get());
    CHierNodeBase* root = tree->GetRoot();
    EXPECT_EQ(root->GetFilteredChildCount(), 0u);
    ASSERT_NE(root->GetFirstFilteredChild(), nullptr);
    EXPECT_EQ(root->GetFirstFilteredChild()->Impl().GetDisplayText(), "beech");
    NodeList all;
    ASSERT_TRUE(root->CollectFilteredRecursive(all));
    EXPECT_EQ(Names(all), (std::vector<std::string>{"beech", "Oak"}));
    NodeList none;
    EXPECT_FALSE(root->GetChildren()[2]->CollectFilteredRecursive(none));  // Metals
}

TEST(Hierarchy, ObserversAreListedOnceAndHearOnlyWholeNews) {
    RefPtr<MemoryConstructor> constructor(new MemoryConstructor(Library(), false));
    auto tree = CHierarchy::Create(constructor.get());
    Recorder recorder;
    EXPECT_TRUE(tree->AddObserver(&recorder));
    EXPECT_TRUE(tree->AddObserver(&recorder));
    EXPECT_FALSE(tree->AddObserver(nullptr));
    tree->NotifyNodeAdded(tree->GetRoot());
    tree->NotifyNodeMoved(tree->GetRoot(), nullptr, tree->GetRoot());
    tree->NotifyNodeRemoved(tree->GetRoot(), nullptr);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"add Library"}));
    EXPECT_TRUE(tree->RemoveObserver(&recorder));
    EXPECT_FALSE(tree->RemoveObserver(&recorder));
    tree->NotifyNodeAdded(tree->GetRoot());
    EXPECT_EQ(recorder.log.size(), 1u);
}

TEST(Hierarchy, MovesAndDeletionsChangeListsOnlyWhenStored) {
    RefPtr<MemoryConstructor> constructor(new MemoryConstructor(Library(), false));
    auto tree = CHierarchy::Create(constructor.get());
    Recorder recorder;
    tree->AddObserver(&recorder);
    CHierNodeBase* root = tree->GetRoot();
    CHierNodeBase* woods = root->GetChildren()[0].get();
    CHierNodeBase* metals = root->GetChildren()[1].get();
    CHierNodeBase* inner = woods->GetChildren()[0].get();

    EXPECT_FALSE(woods->MoveNode(false, woods));
    EXPECT_TRUE(woods->MoveNode(false, root));
    EXPECT_FALSE(woods->MoveNode(false, inner));  // below its own descendant
    EXPECT_FALSE(root->MoveNode(false, metals));
    constructor->refuse = true;
    EXPECT_FALSE(inner->MoveNode(false, metals));
    EXPECT_FALSE(inner->DeleteNode(false));
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(woods->GetChildCount(), 1u);
    constructor->refuse = false;

    metals->GetChildCount();
    NodeList items;
    woods->GetFilteredChildren(items);
    CHierNodeBase* oak = items[0].get();
    items.clear();
    ASSERT_TRUE(inner->MoveNode(false, metals));
    EXPECT_EQ(inner->GetParent(), metals);
    EXPECT_EQ(woods->GetChildCount(), 0u);
    EXPECT_EQ(metals->GetChildCount(), 1u);
    // An item moved into a folder whose item list is built: that folder then has items.
    NodeList metalItems;
    EXPECT_FALSE(metals->GetFilteredChildren(metalItems));
    ASSERT_TRUE(oak->MoveNode(false, metals));
    metalItems.clear();
    ASSERT_TRUE(metals->GetFilteredChildren(metalItems));
    EXPECT_EQ(Names(metalItems), (std::vector<std::string>{"Oak"}));

    // The removed node lives until the observers have heard of it.
    ASSERT_TRUE(inner->DeleteNode(false));
    EXPECT_EQ(metals->GetChildCount(), 0u);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"move Inner to Metals", "move Oak to Metals",
                                                      "remove Inner from Metals"}));
}

TEST(HierNodeImpl, TextsImagesAndThumbnails) {
    bool refuse = false;
    RefPtr<MemoryNode> node(new MemoryNode({"First line\nmore", false, {}}, &refuse));
    EXPECT_EQ(node->GetDisplayText(), "First line");
    node->SetSelectedImage(3);
    node->SetImage(7, false);
    EXPECT_EQ(node->GetSelectedImage(), 3);
    node->SetImage(7, true);
    EXPECT_EQ(node->GetSelectedImage(), 7);
    node->SetNameResourceID(0);
    EXPECT_EQ(node->GetDisplayText(), "First line");
    EXPECT_EQ(node->GetPicture(), nullptr);

    struct Resources final : HierarchyResources {
        std::string LoadString(std::uint32_t id) override { return "text " + std::to_string(id); }
        Picture LoadImage(std::uint32_t) override {
            return std::make_shared<const image::Bitmap>(8, 8, 0xFF00FF00u);
        }
    } resources;
    SetHierarchyResources(&resources);
    node->SetNameResourceID(500);
    EXPECT_EQ(node->GetDisplayText(), "text 500");
    const Picture small = node->GetThumbnail(4);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 4);
    EXPECT_EQ(node->GetThumbnail(4), small);
    EXPECT_NE(node->GetThumbnail(2), small);
    SetHierarchyResources(nullptr);

    // Images are inherited from the nearest ancestor that has one.
    RefPtr<MemoryConstructor> constructor(new MemoryConstructor(Library(), false));
    auto tree = CHierarchy::Create(constructor.get());
    CHierNodeBase* woods = tree->GetRoot()->GetChildren()[0].get();
    woods->Impl().SetImage(5, false);
    EXPECT_EQ(woods->GetChildren()[0]->GetEffectiveImage(), 5);
    EXPECT_EQ(tree->GetRoot()->GetEffectiveImage(), 0);
}

// What the database interface was asked to run, and the answer it gives.
struct DatabaseCommandLog {
    static inline unsigned command = 0;
    static inline std::vector<std::string> selection;
    static inline std::vector<std::string> context;
    static inline int answer = 0;

    static int Run(ui::Window*, unsigned asked, std::vector<std::string>* selected,
                   const std::vector<std::string>* within, database::CZDBDatabase*) {
        command = asked;
        selection = *selected;
        context = *within;
        return answer;
    }
};

// A folder's database command is the export of that folder under the library's root; it counts
// as done only when the export succeeded. Items have no database command.
TEST(Hierarchy, AFoldersDatabaseCommandExportsItUnderTheRoot) {
    RefPtr<MemoryConstructor> constructor(new MemoryConstructor(Library(), false));
    auto tree = CHierarchy::Create(constructor.get());
    CHierNodeBase* woods = tree->GetRoot()->GetChildren()[0].get();
    EXPECT_FALSE(woods->RunDatabaseCommand(nullptr));  // the interface gave no entries yet

    persistence::SetDBUIEntries({nullptr, &DatabaseCommandLog::Run});
    for (const int answer : {persistence::kCommandSucceeded, persistence::kCommandRefused}) {
        DatabaseCommandLog::answer = answer;
        EXPECT_EQ(woods->RunDatabaseCommand(nullptr), answer == persistence::kCommandSucceeded);
        EXPECT_EQ(DatabaseCommandLog::command, persistence::kCommandExport);
        EXPECT_EQ(DatabaseCommandLog::selection, std::vector<std::string>{"key:woods"});
        EXPECT_EQ(DatabaseCommandLog::context, std::vector<std::string>{"key:Library"});
    }
    NodeList items;
    woods->GetFilteredChildren(items);
    DatabaseCommandLog::command = 0;
    EXPECT_FALSE(items[0]->RunDatabaseCommand(nullptr));
    EXPECT_EQ(DatabaseCommandLog::command, 0u);
    persistence::SetDBUIEntries({});
}

}  // namespace
}  // namespace hierarchy
