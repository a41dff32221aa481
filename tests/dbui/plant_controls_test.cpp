#include <gtest/gtest.h>

#include <QPushButton>

#include "dbui/plant_image_buttons.h"
#include "dbui/range_display.h"
#include "dbui/sound_player.h"
#include "dbui/wave_bytes.h"
#include "dbui/wave_sound.h"
#include "platform/ui/ui_test_app.h"

namespace dbui {
namespace {

using testing::FormatChunk;
using testing::SmallWave;
using testing::WaveFile;

const QRgb kFaded =
    qRgb(0x40 + 0xBF * 0xC0 / 0xFF, 0x40 + 0xBF * 0xC0 / 0xFF, 0x40 + 0xBF * 0xC0 / 0xFF);

QImage Grey(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgb(0x40, 0x40, 0x40));
    return image;
}

// For each column of the first row: whether it is faded.
std::string FadedColumns(const QImage& image) {
    std::string columns;
    for (int x = 0; x < image.width(); ++x) {
        const int grey = qRed(image.pixel(x, 0));
        columns += grey > 0x80 ? 'F' : '.';
    }
    return columns;
}

TEST(RangeDisplay, FadesOutsideTheRangeAndBetweenTheEndsOfOneAcrossTheEdge) {
    struct Case {
        double from, to;
        const char* columns;  // eight columns, F faded
    };
    const Case cases[] = {
        {0, 100, "........"},    // the whole image
        {75, 25, "..FFFF.."},    // across the edge: only the middle half
        {25, 75, "FF....FF"},    // outside the range on both sides
        {37.5, 50, "FFF.FFFF"},  // three columns before the start
        {12.5, 50, "....FFFF"},  // a start on the first pixel leaves the left edge
        {50, 50, "FFFFFFFF"},    // an empty range
    };
    for (const Case& c : cases) {
        const QImage faded = FadeOutsideRange(Grey(8, 2), c.from, c.to);
        EXPECT_EQ(FadedColumns(faded), c.columns) << c.from << ".." << c.to;
        EXPECT_EQ(faded.format(), QImage::Format_ARGB32);
        EXPECT_EQ(faded.size(), QSize(8, 2));
    }
    // The fade is white at three quarters over the picture.
    const QImage faded = FadeOutsideRange(Grey(8, 1), 50, 100);
    EXPECT_NEAR(qRed(faded.pixel(0, 0)), qRed(kFaded), 1);
    EXPECT_EQ(faded.pixel(7, 0), qRgb(0x40, 0x40, 0x40));
}

TEST(PlantImageButtons, DimmedPicturesStayDimmedInEveryState) {
    ui::testing::App();
    CZFDimImageButton button;
    QImage images[CZFDimImageButton::kStateCount];
    for (QImage& image : images) {
        image = Grey(4, 4);
    }
    button.SetImages(images);
    button.Dim();
    for (int state = 0; state < CZFDimImageButton::kStateCount; ++state) {
        EXPECT_NEAR(qRed(button.StateImage(state).pixel(1, 1)), qRed(kFaded), 1) << state;
    }
    // Pictures set from one source are full copies of it in every state.
    CZFCustomImageButton custom;
    custom.SetPicture(Grey(6, 3));
    for (int state = 0; state < CZFCustomImageButton::kStateCount; ++state) {
        EXPECT_EQ(custom.StateImage(state).size(), QSize(6, 3));
        EXPECT_EQ(custom.StateImage(state).pixel(5, 2), qRgb(0x40, 0x40, 0x40));
    }
}

TEST(PlantImageButtons, CaptionIsDrawnInRedOverThePicture) {
    ui::testing::App();
    QPushButton widget;
    widget.resize(160, 60);
    CZFImageTextButton button;
    ASSERT_TRUE(button.Attach(&widget, 4234));
    button.OnAttached();
    EXPECT_FALSE(button.LoadPictureFile("/nonexistent/picture.jpg"));
    ASSERT_TRUE(button.SetPicture(Grey(150, 50)));
    const auto redPixels = [&] {
        const QImage shot = widget.grab().toImage();
        int count = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                count += c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_EQ(redPixels(), 0);
    button.SetCaption("No picture");
    EXPECT_GT(redPixels(), 20);
}

TEST(WaveSound, PlaysOnlyTheDataChunkOfAWellFormedFile) {
    const std::vector<std::uint8_t> samples{1, 2, 3, 4, 5, 6};
    WaveSound sound;
    std::string error;
    ASSERT_TRUE(ParseWave(SmallWave(samples), sound, &error)) << error;
    EXPECT_EQ(sound.samples, samples);
    EXPECT_EQ(sound.format, (WaveFormat{1, 1, 22050, 16}));
    EXPECT_EQ(sound.format.BlockAlign(), 2);
    EXPECT_EQ(sound.format.BytesPerSecond(), 44100u);

    // A data chunk that claims more than is there plays what is there.
    std::vector<std::uint8_t> cut = SmallWave(samples);
    cut.resize(cut.size() - 2);
    ASSERT_TRUE(ParseWave(cut, sound, &error)) << error;
    EXPECT_EQ(sound.samples, (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST(WaveSound, RefusesWhatIsNoPlayableWave) {
    std::vector<std::uint8_t> thirtyBytes = SmallWave({1, 2});
    thirtyBytes.resize(30);
    std::vector<std::uint8_t> notWave = SmallWave({1, 2});
    notWave[8] = 'X';
    std::vector<std::uint8_t> shortFormat = FormatChunk(1, 1, 22050, 16);
    shortFormat.resize(14);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"a 30-byte blob", thirtyBytes},
        {"no WAVE mark", notWave},
        {"a short format chunk", WaveFile({{"fmt ", shortFormat}, {"data", {1, 2}}})},
        {"no data chunk", WaveFile({{"fmt ", FormatChunk(1, 1, 22050, 16)}, {"LIST", {1, 2}}})},
        {"an empty data chunk", WaveFile({{"fmt ", FormatChunk(1, 1, 22050, 16)}, {"data", {}}})},
        {"no channels", WaveFile({{"fmt ", FormatChunk(1, 0, 22050, 16)}, {"data", {1, 2}}})},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        WaveSound sound;
        std::string error;
        EXPECT_FALSE(ParseWave(c.bytes, sound, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(sound.samples.empty()) << c.what;
    }
}

TEST(SoundPlayer, TheDeviceSinkCopesWithAMachineWithoutOutput) {
    ui::testing::App();
    WaveSound sound;
    ASSERT_TRUE(ParseWave(SmallWave(std::vector<std::uint8_t>(64, 0)), sound, nullptr));
    auto sink = MakeDeviceSoundSink();
    // With no device it refuses; with one it plays. Either way it stops cleanly.
    if (sink->Play(sound, {})) {
        EXPECT_TRUE(sink->IsPlaying());
    } else {
        EXPECT_FALSE(sink->IsPlaying());
    }
    sink->Stop();
    EXPECT_FALSE(sink->IsPlaying());
    // A format no device takes is refused before any device is asked.
    WaveSound odd = sound;
    odd.format.formatTag = 2;
    EXPECT_FALSE(sink->Play(odd, {}));
    EXPECT_FALSE(PlayWaveFile(*sink, "/nonexistent/S0001.wav"));
}

}  // namespace
}  // namespace dbui
