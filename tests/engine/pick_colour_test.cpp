#include <gtest/gtest.h>

#include <cstring>

#include "engine/geometry/object.h"
#include "engine/render/pick_colour.h"
#include "geometry_fixtures.h"
#include "platform/math/matrix.h"
#include "render_fixture.h"

namespace {

TEST(PickColour, BitsAlternateOverRedAndBlueAndFillGreenThenAlpha) {
    struct Case {
        std::uint32_t object, part;
        gfx::Color colour;
    };
    for (const Case& c :
         {Case{0, 0, 0x00800000}, Case{1, 0, 0x00000080}, Case{2, 0, 0x00800080},
          Case{0, 1, 0x00808000}, Case{0, 256, 0x80800000}, Case{0xFFFFFFFF, 0, 0x00000000}}) {
        EXPECT_EQ(EncodePickColour(c.object, c.part), c.colour) << c.object << ", " << c.part;
    }
    for (std::uint32_t object : {0u, 1u, 5u, 300u, 65534u}) {
        for (std::uint32_t part : {0u, 1u, 63u, 255u, 256u, 65535u}) {
            const DecodedPick pick =
                DecodePickColour(EncodePickColour(object, part), gfx::Format::A8R8G8B8);
            EXPECT_EQ(pick.objectIndex, static_cast<std::int32_t>(object));
            EXPECT_EQ(pick.partIndex, part);
        }
    }
    EXPECT_EQ(DecodePickColour(0, gfx::Format::A8R8G8B8).objectIndex, -1);
    EXPECT_EQ(DecodePickColour(0x00800000, gfx::Format::D24S8).objectIndex, -1);
}

// A 32-bit colour as the target of the format keeps it: the top bits of each channel.
std::uint32_t To16(gfx::Color c, gfx::Format format) {
    const std::uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF, a = c >> 24;
    if (format == gfx::Format::R5G6B5) {
        return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    }
    return (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
}

TEST(PickColour, SixteenBitTargetsKeepSmallIndicesAndIgnoreUnusedBits) {
    for (std::uint32_t object : {0u, 3u, 31u}) {
        for (std::uint32_t part : {0u, 5u, 31u}) {
            for (gfx::Format format : {gfx::Format::R5G6B5, gfx::Format::A1R5G5B5}) {
                const DecodedPick pick =
                    DecodePickColour(To16(EncodePickColour(object, part), format), format);
                EXPECT_EQ(pick.objectIndex, static_cast<std::int32_t>(object));
                EXPECT_EQ(pick.partIndex, part);
            }
        }
    }
    // 565 keeps six green bits, 1555 five and its alpha bit.
    EXPECT_EQ(
        DecodePickColour(To16(EncodePickColour(0, 63), gfx::Format::R5G6B5), gfx::Format::R5G6B5)
            .partIndex,
        63u);
    EXPECT_EQ(DecodePickColour(To16(EncodePickColour(0, 256), gfx::Format::A1R5G5B5),
                               gfx::Format::A1R5G5B5)
                  .partIndex,
              256u);
    // The unused byte of X8R8G8B8 (and the unused bit of X1R5G5B5) may hold anything.
    const gfx::Color colour = EncodePickColour(9, 7);
    EXPECT_EQ(DecodePickColour(colour | 0xFF000000, gfx::Format::X8R8G8B8).partIndex, 7u);
    EXPECT_EQ(DecodePickColour(To16(colour, gfx::Format::A1R5G5B5) | 0x8000, gfx::Format::X1R5G5B5)
                  .objectIndex,
              9);
}

class PickRender : public RenderTest {};

TEST_F(PickRender, PickColoursSurviveRenderAndReadBack) {
    GeometryArrays geometry;
    AddQuad(geometry, -1.5f, 0, 0, nullptr);
    AddQuad(geometry, 1.5f, 0, 0, nullptr);
    ModelHolder model(std::move(geometry));
    ASSERT_EQ(model.result, base::kOk);
    Object_* left = nullptr;
    Object_* right = nullptr;
    ASSERT_EQ(ZVCreateObject(model.model, &left, nullptr), base::kOk);
    const math::Mat4 lower = math::Translation({0, -1.2f, 0});
    ASSERT_EQ(ZVCreateObject(model.model, &right, &lower), base::kOk);
    left->option = 4;
    right->option = 300;
    LookFrom({0, 0, 10}, true, 6.0f);
    static image::Bitmap read;
    params.pixelCallback = [](std::uint32_t cookie, const PixelCallbackInfo& info) {
        EXPECT_EQ(cookie, 77u);
        read = image::Bitmap(info.part.width(), info.part.height());
        for (int y = 0; y < read.height; ++y) {
            std::memcpy(&read.at(0, y), info.pixels + y * info.pitch, 4u * read.width);
        }
    };
    params.callbackCookie = 77;
    params.mode = render_mode::kPickColours;
    Render({left, right});
    EXPECT_EQ(window.presents, 0);
    ASSERT_EQ(read.width, kWidth);
    DumpPicture(read, "pick_colours");
    // Row by row from the top: the upper object's quads, then the lower one's.
    struct Probe {
        int x, y;
        std::int32_t object;
        std::uint32_t part;
    };
    const float pixelsPerUnit = kHeight / 6.0f;
    const auto at = [&](float x, float y) {
        return std::pair{static_cast<int>(kWidth / 2 + x * pixelsPerUnit),
                         static_cast<int>(kHeight / 2 - y * pixelsPerUnit)};
    };
    for (const auto& [x, y, object, part] :
         {Probe{at(-1.5f, 0.5f).first, at(-1.5f, 0.5f).second, 4, 0},
          Probe{at(1.5f, 0.5f).first, at(1.5f, 0.5f).second, 4, 1},
          Probe{at(1.5f, -2.0f).first, at(1.5f, -2.0f).second, 300, 1}, Probe{1, 1, -1, 0}}) {
        const DecodedPick pick = DecodePickColour(read.at(x, y), gfx::Format::A8R8G8B8);
        EXPECT_EQ(pick.objectIndex, object) << x << ", " << y;
        EXPECT_EQ(pick.partIndex, part) << x << ", " << y;
    }
    ZVReleaseObject(&left);
    ZVReleaseObject(&right);
}

}  // namespace
