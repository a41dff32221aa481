#include "platform/base/zoru_vector.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

struct Record {
    std::uint32_t words[3];
};
static_assert(sizeof(Record) == 12);

TEST(ZoruVector, CheckedAndUncheckedAccess) {
    base::zoruVector<std::string> list;
    base::IzoruVector<std::string>& items = list;
    items.Append("first");
    items.Append(*items.At(0));  // an element of the list itself
    EXPECT_EQ(items.GetCount(), 2u);
    EXPECT_EQ(*items.GetAt(1), "first");
    EXPECT_EQ(items.GetAt(2), items.GetAt(0) + 2);  // one past the end, unchecked
    try {
        items.At(2);
        FAIL() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid vector<T> subscript");
    }
    const auto& constItems = items;
    EXPECT_THROW(constItems.At(7), std::out_of_range);
}

TEST(ZoruVector, ReserveKeepsElementsAndRefusesTooMany) {
    base::zoruVector<Record> list;
    list.Reserve(8);
    list.Append(Record{{1, 2, 3}});
    const Record* before = list.GetAt(0);
    list.Reserve(4);  // below the capacity: nothing moves
    EXPECT_EQ(list.GetAt(0), before);
    try {
        list.Reserve(357913942);
        FAIL() << "no exception";
    } catch (const std::length_error& error) {
        EXPECT_STREQ(error.what(), "vector<T> too long");
    }
    EXPECT_EQ(list.GetCount(), 1u);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_GE(list.capacity(), 8u);
}

TEST(ZoruVector, AppendFromAnotherListAndThroughAWrapper) {
    std::vector<int> owned = {7, 8};
    base::zoruVectorWrapper<int> wrapper(owned);
    base::zoruVector<int> list{1, 2, 3};

    list.AppendFrom(wrapper, false);
    EXPECT_EQ(list, (std::vector<int>{7, 8}));
    wrapper.AppendFrom(list, true);
    EXPECT_EQ(owned, (std::vector<int>{7, 8, 7, 8}));
    list.AppendFrom(list, true);  // its own elements once, no endless loop
    EXPECT_EQ(list, (std::vector<int>{7, 8, 7, 8}));

    struct Doubler final : base::zoruVectorVisitor<int> {
        void Visit(int* element) override { *element *= 2; }
    } doubler;
    wrapper.ForEach(doubler);
    EXPECT_EQ(owned, (std::vector<int>{14, 16, 14, 16}));
    EXPECT_THROW(wrapper.At(4), std::out_of_range);
}

}  // namespace
