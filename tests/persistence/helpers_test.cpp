#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>

#include "persistence/checkerboard.h"
#include "persistence/extended_info.h"
#include "persistence/file_helpers.h"
#include "persistence/material_clipboard.h"
#include "persistence/module_handles.h"
#include "persistence/resource_settings.h"
#include "persistence/shared_geometry.h"
#include "persistence/shared_values.h"
#include "persistence/world_mapping.h"
#include "platform/math/matrix.h"

namespace persistence {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

class Counted : public RefCounted {
  public:
    explicit Counted(bool& destroyed) : destroyed_(destroyed) {}
    ~Counted() override { destroyed_ = true; }

  private:
    bool& destroyed_;
};

TEST(RefCounting, LastReleaseDestroys) {
    bool destroyed = false;
    auto* object = new Counted(destroyed);
    EXPECT_EQ(object->refCount(), 0);
    object->AddRef();
    object->AddRef();
    object->Release();
    EXPECT_FALSE(destroyed);
    object->Release();
    EXPECT_TRUE(destroyed);
    RefCounted::Destroy(nullptr);

    destroyed = false;
    {
        auto held = MakeRef<Counted>(destroyed);
        auto copy = held;
        EXPECT_EQ(held->refCount(), 2);
    }
    EXPECT_TRUE(destroyed);
}

TEST(RefCounting, EveryModuleIsAvailableOnceItsCodeIsThere) {
    const RefPtr<CDllHandleOrLib> modules[] = {
        MakeRef<CzoruP3DDLL>(), MakeRef<CzoruMatSelectorDLL>(), MakeRef<C3DViewerWrapper>()};
    for (const auto& module : modules) {
        EXPECT_TRUE(module->IsAvailable());
    }
    // The database dialogs sit above this layer: their module is there once they handed over
    // their entries, and answers 0 until then.
    const auto dialogs = MakeRef<CzoruDBUIDLL>();
    EXPECT_FALSE(dialogs->IsAvailable());
    std::string name;
    QImage image;
    EXPECT_EQ(dialogs->ZDBUIEditFolderProps(nullptr, 5, name, image), 0);
    SetDBUIEntries({});
    EXPECT_TRUE(dialogs->IsAvailable());
    auto info = MakeRef<zoruvis::CXFPExtendedInfo>();
    info->SetText("note");
    EXPECT_EQ(info->text(), "note");
}

class ResourceStrings : public ::testing::Test {
  protected:
    void SetUp() override {
        SetStringResourceSource([this](std::uint32_t id) -> std::optional<std::string> {
            const auto found = strings.find(id);
            if (found == strings.end()) {
                return std::nullopt;
            }
            return found->second;
        });
    }
    void TearDown() override { SetStringResourceSource({}); }
    std::map<std::uint32_t, std::string> strings;
};

TEST_F(ResourceStrings, IntegerPairs) {
    const struct {
        const char* text;
        std::optional<std::pair<int, int>> pair;
    } cases[] = {
        {"12x400", std::pair{12, 400}}, {"9,700", std::pair{9, 700}}, {" -3;+4", std::pair{-3, 4}},
        {"12", std::nullopt},           {"12,", std::nullopt},        {"0,5", std::nullopt},
        {"12,0", std::nullopt},         {"12,,4", std::nullopt},      {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseIntPair(c.text);
        ASSERT_EQ(parsed.has_value(), c.pair.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->a, c.pair->first) << c.text;
            EXPECT_EQ(parsed->b, c.pair->second) << c.text;
        }
    }
    std::int32_t partial = 0;
    EXPECT_FALSE(ParseIntPair("12", &partial));
    EXPECT_EQ(partial, 12);

    strings[10] = "640,480";
    EXPECT_EQ(GetSizeFromResourceOr(10, {1, 2}).b, 480);
    EXPECT_EQ(GetSizeFromResourceOr(11, {1, 2}).b, 2);
}

TEST_F(ResourceStrings, Colours) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> colorRef;
    } cases[] = {
        {"255;0;0", 0x000000FFu},   {"0;128;255", 0x00FF8000u}, {"256;1;2", 0x00020100u},
        {"255;0;0;", std::nullopt}, {"255;0", std::nullopt},    {"255,0,0", std::nullopt},
        {"255;0;0 ", std::nullopt}, {"a;b;c", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseColorRef(c.text), c.colorRef) << c.text;
    }
    strings[20] = "255;0;0";
    EXPECT_EQ(LoadColorFromResource(20), 0xFFFF0000u);
    EXPECT_EQ(GetColorFromResourceOr(21, 0xFF123456), 0xFF123456u);
    EXPECT_EQ(ColorRefToOpaqueArgb(0x00FF8000), 0xFF0080FFu);
}

TEST_F(ResourceStrings, FontsAndTexts) {
    strings[30] = "DejaVu Sans";
    strings[31] = "9,700";
    const auto font = LogFontFromResource(30, 31, 96);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->height, -12);
    EXPECT_EQ(font->weight, 700);
    EXPECT_EQ(font->FaceName(), "DejaVu Sans");
    EXPECT_EQ(font->outPrecision, 7);
    EXPECT_EQ(font->quality, 4);
    EXPECT_EQ(LogFontFromResource(30, 31, 120)->height, -15);
    EXPECT_FALSE(LogFontFromResource(30, 32, 96));
    EXPECT_EQ(ToQFont(*font).pixelSize(), 12);
    EXPECT_EQ(ToQFont(*font).weight(), QFont::Bold);

    strings[40] = "Open\nOpens a file";
    EXPECT_EQ(LoadResString(40), "Open\nOpens a file");
    EXPECT_EQ(LoadResStringTip(40), "Opens a file");
    EXPECT_EQ(LoadResString(41), "");
    EXPECT_EQ(GetSecondLine("one"), "one");
    EXPECT_EQ(GetSecondLine("one\n"), "one");
    EXPECT_EQ(GetSecondLine("one\ntwo\nthree"), "two");
    EXPECT_EQ(GetSecondLine(""), "");

    strings[2124] = "Liberation Sans";
    const LogFont& dialog = GetDefaultDialogFont();
    EXPECT_EQ(dialog.FaceName(), "Liberation Sans");
    EXPECT_EQ(dialog.height, -11);
    EXPECT_EQ(dialog.weight, 400);
    EXPECT_EQ(dialog.pitchAndFamily, 0x22);
}

TEST(ResourceStringsOfTheProgram, AreUsedWhenNoOtherSourceIsInstalled) {
    SetStringResourceSource({});
    EXPECT_EQ(LoadResString(57601), "Open an existing document.\nOpen");
    EXPECT_EQ(LoadResStringTip(57601), "Open");
}

TEST(Files, TestsAndDirectoryCreation) {
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "files_test";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    const auto file = root / "file.bin";
    std::ofstream(file, std::ios::binary) << "abc";
    const auto empty = root / "empty.bin";
    std::ofstream(empty, std::ios::binary).flush();

    EXPECT_TRUE(FileIsReadable(file));
    EXPECT_FALSE(FileIsReadable(root));
    EXPECT_FALSE(FileIsReadable(root / "missing"));
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(root));
    EXPECT_TRUE(DirectoryExists(root));
    EXPECT_FALSE(DirectoryExists(file));
    EXPECT_EQ(ReadWholeFile(file), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    EXPECT_FALSE(ReadWholeFile(empty));
    EXPECT_FALSE(ReadWholeFile(root));

    const auto deep = root / "a" / "b" / "c";
    EXPECT_TRUE(CreateDirectoryPath(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(CreateDirectoryPath(deep));
    EXPECT_FALSE(CreateDirectoryPath(file / "below a file"));
    EXPECT_FALSE(CreateDirectoryPath(""));
    EXPECT_TRUE(CreateDirectoryForFile(root / "x" / "y" / "new.txt"));
    EXPECT_TRUE(DirectoryExists(root / "x" / "y"));
    EXPECT_TRUE(CreateDirectoryForFile(file));
}

TEST(Checkerboard, CellsAlternateFromTheTopLeft) {
    image::Bitmap bitmap(8, 6, 0);
    DrawCheckerboardOnImage(bitmap, 2, 3);
    EXPECT_EQ(bitmap.at(0, 0), kCheckerSecondColor);
    EXPECT_EQ(bitmap.at(1, 2), kCheckerSecondColor);
    EXPECT_EQ(bitmap.at(2, 0), kCheckerFirstColor);
    EXPECT_EQ(bitmap.at(0, 3), kCheckerFirstColor);
    EXPECT_EQ(bitmap.at(3, 4), kCheckerSecondColor);
    EXPECT_EQ(bitmap.at(4, 0), kCheckerSecondColor);
    image::Bitmap custom(4, 4, 0);
    DrawCheckerboardOnImage(custom, 1, 1, 0xFF0000FF, 0x80FF0000);
    EXPECT_EQ(custom.at(0, 0), 0x80FF0000u);
    EXPECT_EQ(custom.at(1, 0), 0xFF0000FFu);
}

TEST(MaterialClipboard, FormatIsRecognised) {
    int argc = 1;
    char name[] = "persistence_tests";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    auto* text = new QMimeData;
    text->setText("just text");
    QGuiApplication::clipboard()->setMimeData(text);
    EXPECT_FALSE(IsMaterialOnClipboard());
    auto* material = new QMimeData;
    material->setData(kMaterialClipboardFormat, QByteArray("bytes"));
    QGuiApplication::clipboard()->setMimeData(material);
    EXPECT_TRUE(IsMaterialOnClipboard());
}

TEST(SharedGeometry, SphericalCoordinates) {
    const auto zero = CartesianToSpherical({0, 0, 0});
    EXPECT_EQ(zero.radius, 0);
    EXPECT_EQ(zero.elevation, 0);
    const auto up = CartesianToSpherical({0, 0, 2});
    EXPECT_EQ(up.radius, 2);
    EXPECT_EQ(up.azimuth, 0);
    EXPECT_FLOAT_EQ(up.elevation, kPi / 2);
    EXPECT_FLOAT_EQ(CartesianToSpherical({0, 0, -2}).elevation, -kPi / 2);
    for (const auto& [r, a, e] : {std::tuple{1.0f, 0.3f, 0.2f}, std::tuple{5.0f, -2.5f, -1.2f},
                                  std::tuple{0.5f, 3.0f, 1.5f}}) {
        const auto back = CartesianToSpherical(SphericalToCartesian(r, a, e));
        EXPECT_NEAR(back.radius, r, 1e-5f);
        EXPECT_NEAR(back.azimuth, a, 1e-5f);
        EXPECT_NEAR(back.elevation, e, 1e-5f);
    }
}

TEST(SharedGeometry, LinesBoxesAndComparisons) {
    const math::Vec3 a{1, 2, 3};
    EXPECT_EQ(ClosestPointOnLine({9, 9, 9}, a, a), a);
    EXPECT_EQ(ClosestPointOnLine({5, 7, 0}, {0, 0, 0}, {10, 0, 0}), (math::Vec3{5, 0, 0}));
    EXPECT_FALSE(ProjectBoxOnAxis({{1, 0, 0}, {0, 1, 1}}, {1, 0, 0}));
    const auto interval = ProjectBoxOnAxis({{-1, 0, 2}, {3, 2, 2}}, {1, 1, 0});
    ASSERT_TRUE(interval);
    EXPECT_EQ(interval->low, -1);
    EXPECT_EQ(interval->high, 5);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(Vec3GreaterEqual({1, 1, 1}, {1, 0, 1}));
    EXPECT_FALSE(Vec3GreaterEqual({1, nan, 1}, {0, 0, 0}));
    EXPECT_EQ(Vec3Direction(a, a), (math::Vec3{}));
    EXPECT_EQ(Vec3Direction({0, 0, 0}, {0, 3, 0}), (math::Vec3{0, 1, 0}));
    EXPECT_EQ(BoxCentre({{-1, 0, 2}, {3, 2, 2}}), (math::Vec3{1, 1, 2}));
    EXPECT_EQ(Distance2Squared({1, 1}, {4, 5}), 25);
    EXPECT_EQ(MaxFloat(1, nan), 1);  // b only when it is larger
    EXPECT_EQ(AbsFloat(-0.5f), 0.5f);
}

TEST(SharedGeometry, RotationAnglesRoundTrip) {
    EXPECT_EQ(MatrixToRotationAngles(math::Mat4::Identity()), (math::Vec3{}));
    const math::Vec3 cases[] = {{0.5f, 0, 0},       {0, -1.2f, 0},        {0, 0, 2.5f},
                                {0.3f, 0.4f, 0.5f}, {-1.0f, 0.7f, -2.0f}, {0.2f, -0.3f, 1.8f}};
    for (const auto& angles : cases) {
        const math::Mat4 m =
            math::RotationX(angles.x) * math::RotationY(angles.y) * math::RotationZ(angles.z);
        const math::Vec3 back = MatrixToRotationAngles(m);
        EXPECT_NEAR(back.x, angles.x, 1e-4f);
        EXPECT_NEAR(back.y, angles.y, 1e-4f);
        EXPECT_NEAR(back.z, angles.z, 1e-4f);
    }
    const math::Mat4 placed = MatrixFromParts(0.6f, -0.4f, {1, 2, 3}, {2, 3, 4});
    const Placement placement = DecomposePlacementMatrix(placed);
    EXPECT_NEAR(placement.angleZ, 0.6f, 1e-5f);
    EXPECT_NEAR(placement.angleX, -0.4f, 1e-5f);
    EXPECT_EQ(placement.translation, (math::Vec3{1, 2, 3}));
    EXPECT_NEAR(placement.scale.x, 2, 1e-5f);
    EXPECT_NEAR(placement.scale.y, 3, 1e-5f);

    const Placement2D flat = Matrix2DDecompose(Matrix2DFromParts(1.0f, 5, 6, 2, 0.5f));
    EXPECT_EQ(flat.origin, (math::Vec2{5, 6}));
    EXPECT_NEAR(flat.scale.x, 2, 1e-5f);
    EXPECT_NEAR(flat.scale.y, 0.5f, 1e-5f);
    EXPECT_NEAR(flat.angle, 1.0f, 1e-5f);
}

TEST(SharedValues, ColoursFormatsAndAspect) {
    EXPECT_EQ(ColorRefToARGB(0x000000FF), 0xFFFF0000u);
    EXPECT_EQ(ColorRefToRGB(0x00FF8040), 0x004080FFu);
    EXPECT_EQ(MakeARGB(1, 2, 3, 4), 0x01020304u);
    EXPECT_EQ(D3DFormatToPixelFormat(20), 0x21808u);
    EXPECT_EQ(D3DFormatToPixelFormat(21), 0x26200Au);
    EXPECT_EQ(D3DFormatToPixelFormat(25), 0x61007u);

    const struct {
        IntRect in;
        int w, h;
        bool centre;
        IntRect out;
    } cases[] = {
        {{0, 0, 100, 100}, 2, 1, true, {0, 25, 100, 50}},
        {{0, 0, 100, 100}, 1, 2, true, {25, 0, 50, 100}},
        {{10, 10, 100, 100}, 1, 2, false, {10, 10, 50, 100}},
        {{0, 0, 99, 10}, 3, 1, true, {34, 0, 30, 10}},
    };
    for (const auto& c : cases) {
        IntRect rect = c.in;
        EXPECT_TRUE(FitRectToAspect(rect, c.w, c.h, c.centre));
        EXPECT_EQ(rect, c.out);
    }
    IntRect rect{0, 0, 5, 5};
    EXPECT_FALSE(FitRectToAspect(rect, 0, 1, true));
}

TEST(SharedValues, BoundedBlocks) {
    const std::uint8_t data[] = {1, 2, 3, 4, 5, 6, 7, 8};
    base::ByteReader reader(data, sizeof data);
    std::uint8_t small[2] = {};
    EXPECT_TRUE(ReadBoundedBlock(small, reader, 6, 4));
    EXPECT_EQ(small[1], 2);
    EXPECT_EQ(reader.position(), 6u);
    std::uint8_t large[8] = {};
    EXPECT_FALSE(ReadBoundedBlock(large, reader, 1, 2));
    EXPECT_FALSE(ReadBoundedBlock(large, reader, 4, 2));  // past the data
}

TEST(SharedValues, PathsAndStringLists) {
    EXPECT_EQ(PathWithoutExtension("TEX\\WOOD.JPG"), "TEX\\WOOD");
    EXPECT_EQ(PathWithoutExtension("dir.d/name"), "dir.d/name");
    EXPECT_EQ(PathWithExtension("a/b.x", ".png"), "a/b.png");
    EXPECT_EQ(PathWithExtension("a/b", ".png"), "a/b.png");
    EXPECT_EQ(PathJoin("C:\\MODELS", "TEX\\WOOD.JPG"), "C:\\MODELS\\TEX\\WOOD.JPG");
    EXPECT_EQ(PathJoin("/home/u/", "x"), "/home/u/x");
    EXPECT_EQ(PathJoin("/home/u", "/abs"), "/abs");

    EXPECT_EQ(JoinStrings({"a", "", "b"}), "a;b");
    std::vector<std::string> parts;
    SplitStrings(";a;;b;", parts);
    EXPECT_EQ(parts, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(AppendIfNonEmpty(parts, ""));
    EXPECT_TRUE(AppendIfNonEmpty(parts, "c"));
    FoldToTwoEntries(parts);
    EXPECT_EQ(parts, (std::vector<std::string>{"a", "b;c"}));
    std::vector<std::string> one = {"x"};
    FoldToTwoEntries(one);
    EXPECT_EQ(one, (std::vector<std::string>{"x", ""}));
}

TEST(WorldMapping, FitsCentredWithYUp) {
    // A 4 x 2 world into a 100 x 100 window: 25 pixels per unit, centred vertically.
    const auto mapping = FitWorldToRect({0, 0, 100, 100}, {-2, -1}, {2, 1});
    ASSERT_TRUE(mapping);
    EXPECT_EQ(mapping->worldToWindow.Apply({0, 0}), (math::Vec2{50, 50}));
    EXPECT_EQ(mapping->worldToWindow.Apply({-2, 1}), (math::Vec2{0, 25}));
    EXPECT_EQ(mapping->worldToWindow.Apply({2, -1}), (math::Vec2{100, 75}));
    EXPECT_EQ(mapping->windowToWorld.Apply({100, 75}), (math::Vec2{2, -1}));
    // Reversed corners and a flat world still fit; nothing to fit gives nothing.
    EXPECT_TRUE(FitWorldToRect({0, 0, 100, 100}, {2, 1}, {-2, -1}));
    const auto flat = FitWorldToRect({10, 10, 50, 20}, {0, 5}, {10, 5});
    ASSERT_TRUE(flat);
    const math::Vec2 corner = flat->worldToWindow.Apply({10, 5});
    EXPECT_NEAR(corner.x, 60, 1e-4f);
    EXPECT_NEAR(corner.y, 20, 1e-4f);
    EXPECT_FALSE(FitWorldToRect({0, 0, 100, 100}, {1, 1}, {1, 1}));
    EXPECT_FALSE(FitWorldToRect({0, 0, 0, 0}, {0, 0}, {1, 1}));
}

}  // namespace
}  // namespace persistence
