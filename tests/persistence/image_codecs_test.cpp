#include <gtest/gtest.h>

#include "persistence/image_codecs.h"
#include "persistence/image_wrapper.h"
#include "platform/image/codec.h"

namespace persistence {
namespace {

std::vector<std::string> MimeTypes(const CzoImageCodecs& codecs) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < codecs.size(); ++i) {
        out.push_back(codecs.GetCodec(i)->mimeType);
    }
    return out;
}

TEST(ImageCodecs, ListsTheProgramsEntriesFirst) {
    const CzoImageCodecs plain(CodecDirection::Decoders, {}, {}, 1, false);
    EXPECT_EQ(MimeTypes(plain), (std::vector<std::string>{"image/bmp", "image/jpeg", "image/gif",
                                                          "image/tiff", "image/png"}));
    const CzoImageCodecs noTiff(CodecDirection::Decoders, {}, {}, 0x100, false);
    EXPECT_EQ(noTiff.size(), plain.size() - 1);
    EXPECT_EQ(noTiff.FindByFormatId(ImageFormatTiff()), nullptr);
    EXPECT_NE(plain.FindByFormatId(ImageFormatTiff()), nullptr);
    EXPECT_EQ(plain.GetCodec(plain.size()), nullptr);

    const CzoImageCodecs encoders(CodecDirection::Encoders, {}, {}, 1, false);
    EXPECT_FALSE(encoders.GetClsidByMimeType("image/gif"));

    const CzoImageCodecs all(CodecDirection::Encoders, "WMF", "EMF", 1, true);
    EXPECT_EQ(all.GetCodec(0)->codecName, "JPEG2000");
    EXPECT_EQ(all.GetCodec(1)->mimeType, "image/wmf");
    EXPECT_EQ(all.GetCodec(1)->codecName, "WMF");
    EXPECT_EQ(all.GetCodec(2)->mimeType, "image/emf");
    EXPECT_EQ(all.GetClsidByMimeType("image/jpeg"),
              base::Guid::Parse("{BF8D2ECF-A402-49C2-B3B1-DD6A10744E71}"));
    EXPECT_EQ(all.FindByClsid(*all.GetClsidByMimeType("image/jpeg"))->format,
              image::ImageFormat::Jp2);
    EXPECT_EQ(plain.FindByClsid(*plain.GetClsidByMimeType("image/jpeg"))->format,
              image::ImageFormat::Jpeg);
    EXPECT_FALSE(plain.GetClsidByMimeType("IMAGE/PNG"));
    EXPECT_EQ(GetPngDecoderClsid(), *plain.GetClsidByMimeType("image/png"));
}

TEST(ImageCodecs, ExtensionsMatchWholeAndIgnoreCase) {
    const CzoImageCodecs codecs(CodecDirection::Decoders, {}, {}, 1, false);
    const auto jpeg = codecs.GetClsidByMimeType("image/jpeg");
    EXPECT_EQ(codecs.GetClsidByExtension(".jpg"), jpeg);
    EXPECT_EQ(codecs.GetClsidByExtension(".JPEG"), jpeg);
    EXPECT_EQ(codecs.GetClsidByExtension(".jfif"), jpeg);
    EXPECT_FALSE(codecs.GetClsidByExtension(".jp"));
    EXPECT_EQ(codecs.GetClsidByExtension(".tif"), codecs.GetClsidByMimeType("image/tiff"));
    EXPECT_FALSE(codecs.GetClsidByExtension(".wmf"));
}

TEST(ImageCodecs, FilterStrings) {
    const CzoImageCodecs codecs(CodecDirection::Encoders, {}, {}, 0, false);
    std::string filter;
    codecs.GetFilterString(filter);
    using namespace std::string_literals;
    EXPECT_EQ(filter, "BMP\0*.BMP;*.DIB;*.RLE\0JPEG\0*.JPG;*.JPEG;*.JPE;*.JFIF\0PNG\0*.PNG\0"s);
    std::string all = "x\0"s;
    codecs.GetAllImagesFilter("All images", all);
    EXPECT_EQ(all, "x\0All images\0*.BMP;*.DIB;*.RLE;*.JPG;*.JPEG;*.JPE;*.JFIF;*.PNG\0"s);
}

// A 1 x 1 GIF of two frames (black, then white) shown 10 and 20 hundredths, looping for ever.
std::vector<std::uint8_t> TwoFrameGif() {
    std::vector<std::uint8_t> gif = {'G',  'I', 'F', '8', '9', 'a', 1,    0,    1,   0,
                                     0x80, 0,   0,   0,   0,   0,   0xFF, 0xFF, 0xFF};
    const std::uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                 'E',  '2',  '.',  '0', 3,   1,   0,   0,   0};
    gif.insert(gif.end(), std::begin(loop), std::end(loop));
    const std::uint8_t frame1[] = {0x21, 0xF9, 4, 0, 10, 0, 0, 0, 0x2C, 0,    0, 0,
                                   0,    1,    0, 1, 0,  0, 2, 2, 0x44, 0x01, 0};
    const std::uint8_t frame2[] = {0x21, 0xF9, 4, 0, 20, 0, 0, 0, 0x2C, 0,    0, 0,
                                   0,    1,    0, 1, 0,  0, 2, 2, 0x4C, 0x01, 0};
    gif.insert(gif.end(), std::begin(frame1), std::end(frame1));
    gif.insert(gif.end(), std::begin(frame2), std::end(frame2));
    gif.push_back(0x3B);
    return gif;
}

TEST(ImageWrapper, StepsThroughAnAnimation) {
    auto framed = FramedImage::Decode(TwoFrameGif());
    ASSERT_TRUE(framed);
    ASSERT_EQ(framed->frameCount(), 2u);
    EXPECT_EQ(framed->frame(0).at(0, 0), 0xFF000000u);
    EXPECT_EQ(framed->frame(1).at(0, 0), 0xFFFFFFFFu);

    CzoImageWrapper wrapper(std::make_unique<FramedImage>(std::move(*framed)));
    AnimationInfo info;
    EXPECT_TRUE(wrapper.GetAnimationInfo(&info));
    EXPECT_EQ(info.frameCount, 2u);
    EXPECT_EQ(info.frameDelay, 10u);
    EXPECT_EQ(info.loopCount, 0u);
    EXPECT_EQ(wrapper.GetFrameDelay(500), 100u);
    EXPECT_TRUE(wrapper.NextFrame(false));
    EXPECT_EQ(wrapper.CurrentFrame()->at(0, 0), 0xFFFFFFFFu);
    EXPECT_FALSE(wrapper.NextFrame(false));
    EXPECT_TRUE(wrapper.NextFrame(true));
    EXPECT_EQ(wrapper.CurrentFrame()->at(0, 0), 0xFF000000u);
    EXPECT_FALSE(wrapper.SelectFrame(2));
    EXPECT_TRUE(wrapper.SelectFrame(1));
}

TEST(ImageWrapper, StillImagesHaveOneFrame) {
    const auto png = image::Encode(image::Bitmap(3, 2, 0xFF336699), image::ImageFormat::Png);
    ASSERT_TRUE(png);
    const auto framed = FramedImage::Decode(*png);
    ASSERT_TRUE(framed);
    CzoImageWrapper wrapper(&*framed);
    EXPECT_FALSE(wrapper.IsAnimated());
    EXPECT_EQ(wrapper.GetFrameDelay(250), 250u);
    EXPECT_FALSE(wrapper.NextFrame(true));
    EXPECT_FALSE(wrapper.SelectFrame(0));
    EXPECT_EQ(wrapper.CurrentFrame()->at(2, 1), 0xFF336699u);

    const std::uint8_t junk[] = {1, 2, 3};
    EXPECT_FALSE(FramedImage::Decode(junk));
    CzoImageWrapper empty;
    EXPECT_FALSE(empty.IsAnimated());
    EXPECT_EQ(empty.CurrentFrame(), nullptr);
}

}  // namespace
}  // namespace persistence
