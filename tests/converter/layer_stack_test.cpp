// The layer list's selection and its commands: rows in list order, moves across the
// background, and removals that never leave the selection past a list's end.

#include <gtest/gtest.h>

#include <string>

#include "converter/document/layer_stack.h"

namespace converter {
namespace {

class Stack : public ::testing::Test {
  protected:
    static std::unique_ptr<ImageLayerRecord> Named(const std::string& name) {
        auto layer = std::make_unique<ImageLayerRecord>();
        layer->path = name;
        return layer;
    }
    void Fill(std::initializer_list<const char*> backNames,
              std::initializer_list<const char*> frontNames) {
        for (const char* name : backNames) {
            back.push_back(Named(name));
        }
        for (const char* name : frontNames) {
            front.push_back(Named(name));
        }
    }
    // The list's rows by name, "bg" for the background, the selected one in brackets.
    std::string Shown() const {
        std::string text;
        for (std::int32_t row : stack.Rows()) {
            const ImageLayerRecord* layer = row > 0 ? back[static_cast<std::size_t>(row - 1)].get()
                                            : row < 0 ? front[static_cast<std::size_t>(~row)].get()
                                                      : nullptr;
            const std::string name = layer != nullptr ? layer->path : "bg";
            text += row == stack.Selection() ? "[" + name + "] " : name + " ";
        }
        return text;
    }

    ImageLayerList back;
    ImageLayerList front;
    LayerStack stack{back, front};
};

TEST_F(Stack, RowsRunFromTheBackListOverTheBackgroundToTheFrontList) {
    Fill({"b0", "b1"}, {"f0", "f1"});
    EXPECT_EQ(Shown(), "b0 b1 [bg] f0 f1 ");
    stack.Select(LayerStack::FrontCode(1));
    EXPECT_EQ(stack.SelectedLayer(), front[1].get());
    EXPECT_TRUE(stack.IsLayerSelected(1, true));
    EXPECT_FALSE(stack.IsLayerSelected(1, false));
    stack.Select(LayerStack::BackCode(2));  // past the end: the background
    EXPECT_EQ(stack.Selection(), LayerStack::kBackground);
    EXPECT_EQ(stack.SelectedLayer(), nullptr);
    EXPECT_FALSE(stack.CanRemove());
    stack.Add(Named("new"));
    EXPECT_EQ(Shown(), "b0 b1 [new] bg f0 f1 ");
}

TEST_F(Stack, MovesCrossTheBackgroundAndKeepTheirLayerSelected) {
    Fill({"b0", "b1"}, {"f0", "f1"});
    struct Step {
        std::int32_t select;
        bool up;
        const char* shown;
    };
    const Step steps[] = {
        {LayerStack::FrontCode(0), true, "b0 b1 [f0] bg f1 "},  // the first front layer goes back
        {LayerStack::BackCode(2), true, "b0 [f0] b1 bg f1 "},
        {LayerStack::BackCode(0), false, "f0 [b0] b1 bg f1 "},
        {LayerStack::BackCode(2), false, "f0 b0 bg [b1] f1 "},  // the last back layer goes front
        {LayerStack::FrontCode(0), false, "f0 b0 bg f1 [b1] "},
        {LayerStack::FrontCode(1), true, "f0 b0 bg [b1] f1 "},
        {LayerStack::kBackground, true, "f0 [bg] b0 b1 f1 "},  // the layers change sides
        {LayerStack::kBackground, false, "f0 b0 [bg] b1 f1 "},
    };
    for (const Step& step : steps) {
        stack.Select(step.select);
        EXPECT_TRUE(step.up ? stack.MoveUp() : stack.MoveDown()) << step.shown;
        EXPECT_EQ(Shown(), step.shown);
    }
    // At the ends nothing moves.
    stack.Select(LayerStack::BackCode(0));
    EXPECT_FALSE(stack.MoveUp());
    stack.Select(LayerStack::FrontCode(1));
    EXPECT_FALSE(stack.MoveDown());
    EXPECT_EQ(Shown(), "f0 b0 bg b1 [f1] ");
}

TEST_F(Stack, RemovingNeverLeavesTheSelectionPastTheEnd) {
    Fill({"b0", "b1", "b2"}, {"f0", "f1"});
    std::vector<std::string> released;
    const auto release = [&](const ImageLayerRecord& layer) { released.push_back(layer.path); };
    stack.Select(LayerStack::BackCode(2));
    ASSERT_TRUE(stack.Remove(release));
    EXPECT_EQ(Shown(), "b0 [b1] bg f0 f1 ") << "the new last back layer";
    ASSERT_TRUE(stack.Remove(release));
    ASSERT_TRUE(stack.Remove(release));
    EXPECT_EQ(Shown(), "[bg] f0 f1 ") << "the only back layer gone: the background";
    EXPECT_FALSE(stack.Remove(release)) << "the background cannot go";
    stack.Select(LayerStack::FrontCode(1));
    ASSERT_TRUE(stack.Remove(release));
    EXPECT_EQ(Shown(), "bg [f0] ");
    ASSERT_TRUE(stack.Remove(release));
    EXPECT_EQ(Shown(), "[bg] ");
    EXPECT_EQ(released, (std::vector<std::string>{"b2", "b1", "b0", "f1", "f0"}));
    EXPECT_FALSE(stack.CanMoveUp());
    EXPECT_FALSE(stack.CanMoveDown());
}

}  // namespace
}  // namespace converter
