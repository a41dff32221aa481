#include "platform/base/object_pointer_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Node {
    explicit Node(int id, std::vector<int>& deleted) : id(id), deleted(deleted) {}
    virtual ~Node() { deleted.push_back(id); }
    int id;
    std::vector<int>& deleted;
};

TEST(ObjectPointerList, AnOwningListDeletesEachElementOnceInOrder) {
    std::vector<int> deleted;
    {
        base::dynobjvectorOwn<Node> list;
        list.push_back(new Node(1, deleted));
        list.push_back(nullptr);  // a null slot is disposed of like any other
        list.push_back(new Node(2, deleted));
        list.push_back(new Node(3, deleted));
        EXPECT_TRUE(list.ownsElements());
    }
    EXPECT_EQ(deleted, (std::vector<int>{1, 2, 3}));
}

TEST(ObjectPointerList, ANonOwningListOnlyForgets) {
    std::vector<int> deleted;
    Node a(1, deleted);
    Node b(2, deleted);
    {
        base::dynobjvector<Node> list;
        list.push_back(&a);
        list.push_back(&b);
        list.DeleteAll();
        EXPECT_TRUE(list.empty());
        list.push_back(&a);
    }
    EXPECT_TRUE(deleted.empty());

    // An owning list whose disposal forgets: its own destructor runs DeleteAll.
    struct Viewers final : base::dynobjlist<Node> {
        Viewers() : dynobjlist(true) {}
        ~Viewers() override { DeleteAll(); }
        void DisposeElement(Node*& slot) override { ReleaseElement(slot); }
    };
    {
        Viewers viewers;
        viewers.push_back(&a);
    }
    EXPECT_TRUE(deleted.empty());
}

}  // namespace
