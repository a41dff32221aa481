#include "platform/image/codec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <QBuffer>
#include <QImage>

#include "platform/image/codec_table.h"
#include "platform/image/jpeg2000.h"
#include "platform/image/resolution.h"

namespace image {
namespace {

// A small image with every kind of pixel: opaque, half and fully transparent, and a gradient.
Bitmap TestImage(int width = 7, int height = 5) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bitmap.at(x, y) = MakeArgb(
                static_cast<std::uint8_t>(255 - 50 * (x % 3)), static_cast<std::uint8_t>(x * 36),
                static_cast<std::uint8_t>(y * 60), static_cast<std::uint8_t>((x * y * 17) & 0xFF));
        }
    }
    bitmap.at(0, 0) = MakeArgb(0, 0, 0, 0);
    return bitmap;
}

Bitmap Opaque(Bitmap bitmap) {
    for (Argb& p : bitmap.pixels) {
        p |= 0xFF000000;
    }
    return bitmap;
}

int LargestDifference(const Bitmap& a, const Bitmap& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int d = static_cast<int>((a.pixels[i] >> shift) & 0xFF) -
                          static_cast<int>((b.pixels[i] >> shift) & 0xFF);
            largest = std::max(largest, std::abs(d));
        }
    }
    return largest;
}

// A smooth image for the lossy coders.
Bitmap Gradient(int width, int height) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bitmap.at(x, y) = MakeArgb(255, static_cast<std::uint8_t>(x * 255 / width),
                                       static_cast<std::uint8_t>(y * 255 / height),
                                       static_cast<std::uint8_t>(128 + (x - y) / 4));
        }
    }
    return bitmap;
}

enum class AlphaKept { Exactly, Premultiplied, No };

struct LosslessCase {
    ImageFormat format;
    AlphaKept alpha;
};

constexpr LosslessCase kLossless[] = {
    {ImageFormat::Png, AlphaKept::Exactly},           {ImageFormat::Bmp, AlphaKept::Exactly},
    {ImageFormat::Tga, AlphaKept::Exactly},           {ImageFormat::Tiff, AlphaKept::Premultiplied},
    {ImageFormat::Jpeg2000CodeStream, AlphaKept::No}, {ImageFormat::Jp2, AlphaKept::No},
};

Result<DecodedImage> RoundTrip(const Bitmap& bitmap, ImageFormat format) {
    Result<std::vector<std::uint8_t>> bytes = Encode(bitmap, format);
    if (!bytes) {
        return Error{bytes.error()};
    }
    EXPECT_EQ(SniffFormat(*bytes), format) << FormatName(format);
    return Decode(*bytes);
}

TEST(Codec, LosslessFormatsRoundTripExactly) {
    const Bitmap translucent = TestImage();
    const Bitmap opaque = Opaque(translucent);
    for (const LosslessCase& c : kLossless) {
        for (const Bitmap* original : {&opaque, &translucent}) {
            Result<DecodedImage> decoded = RoundTrip(*original, c.format);
            ASSERT_TRUE(decoded) << FormatName(c.format) << ": " << decoded.error();
            EXPECT_EQ(decoded->format, c.format);
            ASSERT_EQ(decoded->bitmap.width, original->width);
            ASSERT_EQ(decoded->bitmap.height, original->height);
            if (original == &opaque || c.alpha == AlphaKept::Exactly) {
                EXPECT_EQ(decoded->bitmap.pixels, original->pixels) << FormatName(c.format);
            } else if (c.alpha == AlphaKept::No) {
                EXPECT_EQ(decoded->bitmap.pixels, opaque.pixels) << FormatName(c.format);
            } else {
                // Stored premultiplied: alpha exact, colours rounded by at most 255 / alpha.
                for (std::size_t i = 0; i < original->pixels.size(); ++i) {
                    const Argb want = original->pixels[i], got = decoded->bitmap.pixels[i];
                    ASSERT_EQ(AlphaOf(got), AlphaOf(want)) << FormatName(c.format) << " " << i;
                    if (AlphaOf(want) >= 128) {
                        EXPECT_NEAR(RedOf(got), RedOf(want), 2) << FormatName(c.format);
                        EXPECT_NEAR(BlueOf(got), BlueOf(want), 2) << FormatName(c.format);
                    }
                }
            }
        }
    }
}

TEST(Codec, LossyFormatsStayClose) {
    const Bitmap original = Gradient(128, 96);
    Result<std::vector<std::uint8_t>> jpeg =
        Encode(original, ImageFormat::Jpeg, {.jpegQuality = 95});
    ASSERT_TRUE(jpeg) << jpeg.error();
    Result<DecodedImage> fromJpeg = Decode(*jpeg);
    ASSERT_TRUE(fromJpeg) << fromJpeg.error();
    EXPECT_EQ(fromJpeg->format, ImageFormat::Jpeg);
    EXPECT_LT(LargestDifference(fromJpeg->bitmap, original), 8);

    const Jpeg2000Encoding lossy = Jpeg2000Encoding::Lossy(0.2f);
    Result<std::vector<std::uint8_t>> small =
        Encode(original, ImageFormat::Jpeg2000CodeStream, {.jpeg2000 = &lossy});
    Result<std::vector<std::uint8_t>> exact = Encode(original, ImageFormat::Jpeg2000CodeStream);
    ASSERT_TRUE(small) << small.error();
    ASSERT_TRUE(exact) << exact.error();
    EXPECT_LT(small->size(), exact->size());
    // The rate bounds the size: a fifth of the raw 3 bytes a pixel, give or take the headers.
    EXPECT_LE(small->size(), 128u * 96 * 3 / 5 + 256);
    Result<DecodedImage> fromJ2k = Decode(*small);
    ASSERT_TRUE(fromJ2k) << fromJ2k.error();
    EXPECT_LT(LargestDifference(fromJ2k->bitmap, original), 16);
    EXPECT_EQ(Encode(original, ImageFormat::Gif).error(), "GIF images cannot be written.");
}

TEST(Codec, Jpeg2000ReportsItsComponentsAndCanKeepAlpha) {
    const Bitmap original = TestImage(30, 24);
    Jpeg2000Encoding encoding = Jpeg2000Encoding::Lossless();
    encoding.withAlpha = true;
    Result<std::vector<std::uint8_t>> bytes = EncodeJpeg2000(original, encoding);
    ASSERT_TRUE(bytes) << bytes.error();
    Result<Jpeg2000Info> info = ReadJpeg2000Info(*bytes);
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->width, 30);
    EXPECT_EQ(info->height, 24);
    EXPECT_EQ(info->components, 4);
    Result<DecodedJpeg2000> decoded = DecodeJpeg2000(*bytes);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->image.bitmap.pixels, original.pixels);

    encoding.layerRates = {0.5f, 0.25f};
    EXPECT_FALSE(EncodeJpeg2000(original, encoding));
    EXPECT_FALSE(ReadJpeg2000Info(std::vector<std::uint8_t>{0xFF, 0x4F, 0xFF, 0x51, 0, 0}));
}

TEST(Codec, ReadsAGifWithItsPaletteAndTransparency) {
    // 2 x 1, two global colours (red, blue), index 1 transparent; the LZW codes clear, 0, 1,
    // end at 3 bits each pack into 0x44 0x0A.
    const std::vector<std::uint8_t> gif = {
        'G',  'I',  'F',  '8',  '9', 'a',  2, 0, 1, 0, 0x80, 0, 0,  // screen, 2-entry colour table
        0xFF, 0,    0,    0,    0,   0xFF,                          // red, blue
        0x21, 0xF9, 4,    0x01, 0,   0,    1, 0,                    // index 1 is transparent
        0x2C, 0,    0,    0,    0,   2,    0, 1, 0, 0,              // image descriptor
        2,    2,    0x44, 0x0A, 0,                                  // LZW data
        0x3B,
    };
    EXPECT_EQ(SniffFormat(gif), ImageFormat::Gif);
    Result<DecodedImage> decoded = Decode(gif, {.keepPalette = true});
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->format, ImageFormat::Gif);
    EXPECT_EQ(decoded->bitmap.width, 2);
    EXPECT_EQ(decoded->bitmap.at(0, 0), MakeArgb(255, 255, 0, 0));
    EXPECT_EQ(decoded->bitmap.at(1, 0), MakeArgb(0, 0, 0, 255));
    ASSERT_TRUE(decoded->indexed);
    EXPECT_EQ(decoded->indexed->indices, (std::vector<std::uint8_t>{0, 1}));
    std::vector<std::uint8_t> cut = gif;
    cut.resize(cut.size() - 4);
    EXPECT_FALSE(Decode(cut));
}

TEST(Codec, KeepsPngPalettesOnRequest) {
    QImage qimage(3, 1, QImage::Format_Indexed8);
    qimage.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgba(0, 255, 0, 0)});
    const uchar indices[] = {2, 0, 1};
    std::copy(indices, indices + 3, qimage.scanLine(0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(qimage.save(&buffer, "png"));
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(png.data()),
                                              static_cast<std::size_t>(png.size()));

    Result<DecodedImage> decoded = Decode(bytes, {.keepPalette = true});
    ASSERT_TRUE(decoded) << decoded.error();
    ASSERT_TRUE(decoded->indexed);
    EXPECT_EQ(decoded->indexed->indices, (std::vector<std::uint8_t>{2, 0, 1}));
    ASSERT_GE(decoded->indexed->palette.size(), 3u);
    EXPECT_EQ(decoded->indexed->palette[1], MakeArgb(255, 0, 0, 255));
    EXPECT_EQ(decoded->bitmap.at(0, 0), MakeArgb(0, 0, 255, 0));
    EXPECT_EQ(ApplyPalette(*decoded->indexed).pixels, decoded->bitmap.pixels);
    EXPECT_FALSE(Decode(bytes)->indexed);
}

TEST(Codec, ReportsOnlyTheResolutionAFileStores) {
    QImage qimage(2, 2, QImage::Format_ARGB32);
    qimage.fill(Qt::red);
    qimage.setDotsPerMeterX(11811);  // 300 dots per inch
    qimage.setDotsPerMeterY(3937);   // 100
    for (const char* format : {"png", "jpeg", "tiff"}) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(qimage.save(&buffer, format)) << format;
        Result<DecodedImage> decoded = Decode({reinterpret_cast<const std::uint8_t*>(data.data()),
                                               static_cast<std::size_t>(data.size())});
        ASSERT_TRUE(decoded) << format << ": " << decoded.error();
        EXPECT_NEAR(decoded->dpiX, 300, 0.5) << format;
        EXPECT_NEAR(decoded->dpiY, 100, 0.5) << format;
    }
    // A JFIF header with units 0 gives only an aspect ratio.
    const std::vector<std::uint8_t> aspectOnly = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I',
                                                  'F',  0,    1,    1,    0, 0,  1,   0,   1};
    EXPECT_FALSE(detail::StoredResolution(aspectOnly, ImageFormat::Jpeg));
    Result<std::vector<std::uint8_t>> tga = Encode(TestImage(), ImageFormat::Tga);
    EXPECT_EQ(Decode(*tga)->dpiX, 0);
}

TEST(Codec, SniffsByContent) {
    const struct {
        std::vector<std::uint8_t> bytes;
        ImageFormat format;
    } cases[] = {
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, ImageFormat::Png},
        {{0xFF, 0xD8, 0xFF, 0xE0}, ImageFormat::Jpeg},
        {{'B', 'M', 0, 0}, ImageFormat::Bmp},
        {{'G', 'I', 'F', '8', '7', 'a'}, ImageFormat::Gif},
        {{'I', 'I', '*', 0}, ImageFormat::Tiff},
        {{'M', 'M', 0, '*'}, ImageFormat::Tiff},
        {{0, 0, 0, 12, 'j', 'P', ' ', ' ', '\r', '\n', 0x87, '\n'}, ImageFormat::Jp2},
        {{0xFF, 0x4F, 0xFF, 0x51}, ImageFormat::Jpeg2000CodeStream},
        {{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 24, 0}, ImageFormat::Tga},
        {{'G', 'I', 'F', '8'}, ImageFormat::Unknown},
        {{}, ImageFormat::Unknown},
        {std::vector<std::uint8_t>(64, 0xAB), ImageFormat::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SniffFormat(c.bytes), c.format) << FormatName(c.format);
    }
    EXPECT_EQ(Decode({}).error(), "The image file is empty.");
    EXPECT_FALSE(DecodeFile("/nonexistent/texture.png"));
}

TEST(Codec, TruncatedFilesFailCleanly) {
    const Bitmap original = TestImage(40, 30);
    std::vector<std::pair<ImageFormat, std::vector<std::uint8_t>>> files;
    for (const ImageFormat format :
         {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Bmp, ImageFormat::Tga,
          ImageFormat::Tiff, ImageFormat::Jpeg2000CodeStream, ImageFormat::Jp2}) {
        Result<std::vector<std::uint8_t>> bytes = Encode(original, format);
        ASSERT_TRUE(bytes) << bytes.error();
        files.emplace_back(format, std::move(*bytes));
    }
    for (const auto& [format, bytes] : files) {
        // JPEG decoders fill a cut-off image with grey, as viewers do; the other formats must
        // notice missing pixels, and the ones read here also a missing last byte.
        const bool halfMustFail = format != ImageFormat::Jpeg;
        const bool lastByteMustFail = format == ImageFormat::Bmp || format == ImageFormat::Tga ||
                                      format == ImageFormat::Jpeg2000CodeStream ||
                                      format == ImageFormat::Jp2;
        for (const std::size_t keep : {std::size_t{1}, std::size_t{8}, std::size_t{20},
                                       bytes.size() / 2, bytes.size() - 1}) {
            const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + keep);
            Result<DecodedImage> decoded = Decode(cut);
            const bool mustFail = keep <= 20 || (keep == bytes.size() / 2 && halfMustFail) ||
                                  (keep == bytes.size() - 1 && lastByteMustFail);
            if (mustFail) {
                EXPECT_FALSE(decoded) << FormatName(format) << " cut to " << keep;
            }
            if (!decoded) {
                EXPECT_FALSE(decoded.error().empty());
            }
        }
    }
}

TEST(Codec, CodecTableFindsByMimeTypeAndWholeExtension) {
    const struct {
        std::string_view key;
        bool byExtension;
        ImageFormat expected;
    } cases[] = {
        {"image/png", false, ImageFormat::Png},     {"image/jpeg", false, ImageFormat::Jpeg},
        {"IMAGE/PNG", false, ImageFormat::Unknown}, {".jpg", true, ImageFormat::Jpeg},
        {".JPEG", true, ImageFormat::Jpeg},         {".jp", true, ImageFormat::Unknown},
        {".Tga", true, ImageFormat::Tga},           {".j2k", true, ImageFormat::Jpeg2000CodeStream},
        {"png", true, ImageFormat::Unknown},
    };
    for (const auto& c : cases) {
        const CodecInfo* codec =
            c.byExtension ? FindCodecByExtension(c.key) : FindCodecByMimeType(c.key);
        EXPECT_EQ(codec ? codec->format : ImageFormat::Unknown, c.expected) << c.key;
    }
    // What the table says can be written, can.
    for (const CodecInfo& codec : ImageCodecs()) {
        EXPECT_EQ(Encode(TestImage(), codec.format).ok(), codec.canWrite) << codec.description;
    }
}

// Textures from a public collection of test models, read where the package installs them.
TEST(Codec, ReadsThirdPartyTextures) {
    const std::filesystem::path models = "/usr/share/assimp/models";
    if (!std::filesystem::exists(models)) {
        GTEST_SKIP() << "the test models are not installed";
    }
    const struct {
        const char* file;
        ImageFormat format;
        int width, height;
        bool palette;
    } cases[] = {
        {"MD2/sydney.bmp", ImageFormat::Bmp, 308, 193, true},
        {"LWO/LWO2/white.bmp", ImageFormat::Bmp, 1, 1, false},
        {"Collada/duckCM.tga", ImageFormat::Tga, 512, 512, false},
        {"SMD/holygrail.tga", ImageFormat::Tga, 256, 512, false},
        {"3DS/test.png", ImageFormat::Png, 0, 0, false},
        {"3DS/IMAGE1.jpg", ImageFormat::Jpeg, 0, 0, false},
    };
    for (const auto& c : cases) {
        Result<DecodedImage> decoded = DecodeFile(models / c.file, {.keepPalette = true});
        ASSERT_TRUE(decoded) << c.file << ": " << decoded.error();
        EXPECT_EQ(decoded->format, c.format) << c.file;
        EXPECT_FALSE(decoded->bitmap.empty()) << c.file;
        if (c.width > 0) {
            EXPECT_EQ(decoded->bitmap.width, c.width) << c.file;
            EXPECT_EQ(decoded->bitmap.height, c.height) << c.file;
        }
        EXPECT_EQ(decoded->indexed.has_value(), c.palette) << c.file;
    }
}

}  // namespace
}  // namespace image
