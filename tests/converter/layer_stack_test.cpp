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

TEST(LayerList, ThumbnailsKeepThePicturesShapeCentredInTheSquare) {
    struct Case {
        QSize picture;
        QRect drawn;
    };
    for (const Case& c : {Case{{200, 100}, {0, 24, 96, 48}}, Case{{100, 200}, {24, 0, 48, 96}},
                          Case{{30, 30}, {0, 0, 96, 96}}}) {
        QImage picture(c.picture, QImage::Format_ARGB32);
        picture.fill(0xFF10A010);
        const QImage thumbnail = MakeLayerThumbnail(picture);
        ASSERT_EQ(thumbnail.size(), QSize(96, 96));
        for (int y = 0; y < 96; ++y) {
            for (int x = 0; x < 96; ++x) {
                const bool inside = c.drawn.contains(x, y);
                ASSERT_EQ(qAlpha(thumbnail.pixel(x, y)) == 255, inside) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(qAlpha(MakeLayerThumbnail(QImage()).pixel(48, 48)), 0);
    EXPECT_EQ(LayerFileName("C:\\pics/old\\tree.png"), "tree.png");
    EXPECT_EQ(LayerFileName("/home/pics/tree.png"), "tree.png");
    EXPECT_EQ(LayerFileName("tree.png"), "tree.png");
}

TEST(LayerList, ASelectedLayerBlinksFiveTimesAndGetsItsOwnVisibilityBack) {
    for (const std::uint8_t visible : {std::uint8_t{1}, std::uint8_t{0}}) {
        ImageLayerRecord layer;
        layer.visible = visible;
        LayerBlink blink;
        blink.Start(layer);
        std::string seen = std::to_string(layer.visible);
        while (blink.Tick()) {
            seen += std::to_string(layer.visible);
        }
        EXPECT_EQ(seen, visible != 0 ? "01010" : "10101");
        EXPECT_EQ(layer.visible, visible);
        EXPECT_FALSE(blink.IsRunning());
        EXPECT_EQ(blink.ReturnsSelection(), visible == 0);
    }
    // A new selection ends the running blink with the old layer as it was.
    ImageLayerRecord first;
    ImageLayerRecord second;
    LayerBlink blink;
    blink.Start(first);
    blink.Tick();
    blink.Tick();
    blink.Start(second);
    EXPECT_EQ(first.visible, 1);
    EXPECT_EQ(second.visible, 0);
    blink.Stop();
    EXPECT_EQ(second.visible, 1);
}

}  // namespace
}  // namespace converter
