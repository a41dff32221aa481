// Backdrops: the keyed picture, the stored form, the placement and a project that brings its
// backdrop's picture along.

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <filesystem>

#include "converter/document/backdrop.h"
#include "converter/document/document.h"
#include "converter/document/project_file.h"
#include "converter/player/pick_record.h"
#include "converter/player/player_control.h"
#include "engine/core/engine_root.h"
#include "engine/resources/background_blob.h"
#include "engine/resources/material_desc.h"
#include "engine/zv_api.h"
#include "picture_difference.h"
#include "platform/math/vector.h"

namespace converter {
namespace {

namespace fs = std::filesystem;

class BackDrops : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(ZVStart(nullptr), base::kOk);
        folder = fs::temp_directory_path() /
                 ("zenor_backdrops_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::remove_all(folder);
        EXPECT_EQ(ZVStop(), base::kOk);
    }
    // A picture of the size in one colour, written as PNG.
    std::string WritePicture(const std::string& name, int width, int height, QRgb colour) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        const std::string path = (folder / name).string();
        EXPECT_TRUE(image.save(QString::fromStdString(path)));
        return path;
    }
    // The sample courtyard with its pictures, in the test's folder.
    void CopySampleScene() {
        const fs::path samples = fs::path(ZR_SOURCE_DIR) / "samples";
        for (const char* name : {"courtyard.3ds", "TILES.PNG", "BRICKS.PNG"}) {
            fs::copy_file(samples / name, folder / name);
        }
    }
    // A camera in front of the courtyard, looking at its middle.
    static CameraRecord GardenCamera() {
        CameraRecord camera;
        camera.eye = {0, -12, 3};
        camera.target = {0, 0, 1};
        camera.up = {0, 0, 1};
        return camera;
    }
    // The document's objects and shown backdrops, fitted into a small picture.
    static QImage DrawScene(Ck4vConvDoc& document) {
        CPlayerControl player;
        player.AttachEngine(CurrentRoot());
        std::vector<Object_*> objects = document.GetConversionJob()->GetSecondObjectSet().Handles();
        for (Object_* object : document.BackDropObjects()) {
            objects.push_back(object);
        }
        player.SetObjects(objects);
        player.FitToScene();
        return player.RenderToImage({160, 120});
    }
    fs::path folder;
};

TEST_F(BackDrops, KeyingMakesMatchingAndThinPixelsTransparentWhite) {
    struct Case {
        QRgb pixel;
        bool colourKey;
        float threshold;
        QRgb expected;
        bool transparency;
    };
    const Case cases[] = {
        {0xFF0A0A0A, true, 0.0f, 0x01FFFFFF, false},   // the tolerance's bounds are inclusive
        {0xFF0B0A0A, true, 0.0f, 0xFF0B0A0A, false},   // just outside stays and is opaque
        {0x00336699, false, 0.0f, 0x01FFFFFF, true},   // alpha 0 with image alpha
        {0x01336699, false, 0.0f, 0xFF336699, false},  // alpha 1 is opaque
        {0x80336699, false, 0.5f, 0x01FFFFFF, true},   // threshold byte 128
        {0x81336699, false, 0.5f, 0xFF336699, false},
        {0x80336699, false, 1.0f, 0xFF336699, false},  // 1.0 keeps only the byte 0
    };
    for (const Case& c : cases) {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, c.pixel);
        KeyedTexture keyed = PrepareKeyedImage(true, "key", image, c.colourKey, true, c.threshold,
                                               0xFF000000, 0xFF0A0A0A);
        EXPECT_EQ(image.pixel(0, 0), c.expected) << std::hex << c.pixel;
        EXPECT_EQ(keyed.hasTransparency, c.transparency) << std::hex << c.pixel;
        EXPECT_TRUE(keyed.texture.IsValid());
    }
}

// The record's fields are packed: the checks read them by value (unary plus).
TEST_F(BackDrops, TheStoredFormCarriesTheRecordAndTheName) {
    const CBackDrop defaults(2.0f);
    EXPECT_EQ(+defaults.Placement().width, 2.0f);
    EXPECT_EQ(+defaults.Placement().height, 2.0f);
    EXPECT_EQ(+defaults.Placement().keyColour, 0xFF000000u);
    EXPECT_EQ(+defaults.Placement().keyTolerance, 0xFF0A0A0Au);

    Ck4vConvDoc document;
    CBackDrop backdrop(1.0f);
    backdrop.Placement().x = 3.5f;
    const std::string path = WritePicture("a.png", 4, 4, 0xFF00FF00);
    backdrop.LoadImage(document, path);
    ASSERT_TRUE(backdrop.HasImage());
    EXPECT_EQ(backdrop.GetFileTitle(), "a.png");
    const std::vector<std::uint8_t> blob = backdrop.SaveToBuffer(nullptr);
    ASSERT_EQ(blob.size(), 81u + 4 + path.size() + 1);
    std::uint32_t length = 0;
    std::memcpy(&length, blob.data() + 81, 4);
    EXPECT_EQ(length, path.size() + 1);
    std::uint32_t header[2];
    std::memcpy(header, blob.data(), 8);
    EXPECT_EQ(header[0], 1u);
    EXPECT_EQ(header[1], 81u);
    float x = 0;
    std::memcpy(&x, blob.data() + 8, 4);
    EXPECT_EQ(x, 3.5f);

    CBackDrop read(nullptr);
    ASSERT_TRUE(read.LoadFromBuffer(document, blob, nullptr));
    EXPECT_EQ(+read.Placement().x, 3.5f);
    EXPECT_EQ(read.GetFileName(), path);
    EXPECT_TRUE(read.HasImage());
    // Too short for the record, and a name that runs past the end.
    EXPECT_FALSE(read.LoadFromBuffer(document, std::span(blob).first(80), nullptr));
    std::vector<std::uint8_t> cut(blob.begin(), blob.end() - 2);
    ASSERT_TRUE(read.LoadFromBuffer(document, cut, nullptr));
    EXPECT_FALSE(read.HasImage());
    EXPECT_TRUE(read.GetFileName().empty());
    std::size_t position = 81;
    EXPECT_EQ(ReadBlobString(nullptr, cut, position), "<<Error reading string>>");
    // A picture that is gone keeps its name for when it is back.
    std::filesystem::rename(path, path + ".gone");
    ASSERT_TRUE(read.LoadFromBuffer(document, blob, nullptr));
    EXPECT_FALSE(read.HasImage());
    EXPECT_EQ(read.GetFileName(), path);
    std::filesystem::rename(path + ".gone", path);
}

TEST_F(BackDrops, APictureStandsOnItsPointWithTheImagesAspect) {
    Ck4vConvDoc document;
    const std::string path = WritePicture("wide.png", 400, 300, 0xFFFF0000);
    CBackDrop backdrop(1.0f);
    backdrop.Placement().width = 2.0f;
    backdrop.LoadImage(document, path);
    backdrop.BuildTransform();
    EXPECT_FLOAT_EQ(+backdrop.Placement().height, 1.5f);

    // Extent 11: an eighth is 1.375, stored with two digits as 1.4.
    auto placed = CreateBackDropAt(document, {1, 2, 0}, {0, -10, 0}, {0, 0, 0}, path, 11.0f);
    EXPECT_FLOAT_EQ(+placed->Placement().width, 1.4f);
    EXPECT_FLOAT_EQ(+placed->Placement().height, 1.05f);
    EXPECT_FLOAT_EQ(+placed->Placement().z, 0.525f);           // the lower edge on the point
    EXPECT_NEAR(+placed->Placement().rotationZ, 0.0f, 1e-6f);  // facing the camera at -y
    const zoruvis::zvhObjectWrapper object = placed->CreateObject();
    ASSERT_TRUE(object.IsValid());
    math::Vec3 low, high;
    ASSERT_EQ(ZVGetObjectBoundingBox(object.Get(), &low, &high), base::kOk);
    EXPECT_NEAR(high.x - low.x, 1.4f, 1e-4f);
    EXPECT_NEAR(high.z - low.z, 1.05f, 1e-4f);
    EXPECT_NEAR(low.z, 0.0f, 1e-4f);
}

// Placed on a picked face with align to surface, the picture lies a hundredth off the face and
// shows its front along the face's normal, whichever way the face looks.
TEST_F(BackDrops, APictureAlignedToTheSurfaceLiesOnThePickedFaceFacingOut) {
    // The front of a sheet: the normal of its first face, from the engine.
    const auto front = [](CBackDrop& sheet) {
        const zoruvis::zvhObjectWrapper object = sheet.CreateObject();
        math::Vec3 p0, p1, p2;
        math::Plane plane{};
        EXPECT_EQ(
            ZVGetObjectFace(object.Get(), 0, 0, &p0, &p1, &p2, nullptr, nullptr, nullptr, &plane),
            base::kOk);
        return math::Normalize(math::Vec3{plane.a, plane.b, plane.c});
    };
    struct Surface {
        const char* what;
        float rotationX;
        float rotationZ;
    };
    const Surface surfaces[] = {
        {"wall facing -y", 0, 0},          {"wall facing +x", 0, 1.5707964f},
        {"wall facing +y", 0, 3.1415927f}, {"floor", -1.5707964f, 0},
        {"ceiling", 1.5707964f, 0},        {"slope", -0.6f, 2.2f},
    };
    for (const Surface& s : surfaces) {
        CBackDrop surface(4.0f);
        surface.Placement().rotationX = s.rotationX;
        surface.Placement().rotationZ = s.rotationZ;
        const zoruvis::zvhObjectWrapper object = surface.CreateObject();
        ASSERT_TRUE(object.IsValid()) << s.what;
        const math::Vec3 normal = front(surface);
        PickRecord pick;
        pick.valid = true;
        pick.displayedObject = object.Get();
        pick.hitPoint = {0.25f, -0.5f, 0.75f};

        CBackDrop placed(1.0f);
        placed.Placement().alignToSurface = 1;
        placed.PlaceAtPick(pick, {0, -10, 0}, {0, 0, 0});
        const math::Vec3 at{placed.Placement().x, placed.Placement().y, placed.Placement().z};
        EXPECT_NEAR(math::Length(at - (pick.hitPoint + normal * 0.01f)), 0.0f, 1e-5f) << s.what;
        EXPECT_GT(math::Dot(front(placed), normal), 0.999f) << s.what;
    }
}

// What the panel shows of a backdrop: the height its picture's shape gives the width (the
// stored one stays), and the material only while it is not projected.
TEST_F(BackDrops, TheDescriptionFitsTheHeightAndNamesTheMaterialOfAPlainBackdrop) {
    Ck4vConvDoc document;
    CBackDrop backdrop(1.0f);
    backdrop.Placement().width = 2.0f;
    backdrop.Placement().height = 0.5f;
    backdrop.Placement().rotationY = 0.25f;
    backdrop.Placement().billboard = 1;
    backdrop.LoadImage(document, WritePicture("wide.png", 400, 300, 0xFFFF0000));
    const BackDropDescription plain = backdrop.GetDescription();
    EXPECT_FLOAT_EQ(plain.height, 1.5f);
    EXPECT_FLOAT_EQ(+backdrop.Placement().height, 0.5f);
    EXPECT_FLOAT_EQ(plain.rotationY, 0.25f);
    EXPECT_TRUE(plain.billboard);
    EXPECT_FALSE(plain.projected);
    EXPECT_TRUE(plain.material.IsValid());
    backdrop.Placement().projected = 1;
    const BackDropDescription projected = backdrop.GetDescription();
    EXPECT_TRUE(projected.projected);
    EXPECT_FALSE(projected.material.IsValid());
}

TEST_F(BackDrops, AProjectKeepsItsBackdropAndThePictureAfterTheFileIsGone) {
    CopySampleScene();
    const std::string picture = WritePicture("tree.png", 64, 128, 0xFF20C020);
    const CameraRecord camera = GardenCamera();
    const auto draw = [](Ck4vConvDoc& document) { return DrawScene(document); };
    const auto green = [](const QImage& image) { return GreenPixels(image); };
    const fs::path project = folder / "garden.rtr";
    int before = 0;
    {
        Ck4vConvDoc document;
        std::string error;
        ASSERT_TRUE(document.OnOpenDocument(folder / "courtyard.3ds", &error)) << error;
        document.AddBackDrop(
            CreateBackDropAt(document, {0, 4, 0}, camera.eye, camera.target, picture, 16.0f));
        ASSERT_EQ(document.GetBackDropCount(), 1u);
        document.SetStoredViewState(camera);
        ASSERT_TRUE(document.OnSaveDocument(project, &error)) << error;
        const QImage shown = draw(document);
        shown.save((fs::temp_directory_path() / "zenor_backdrop.png").string().c_str());
        before = green(shown);
        EXPECT_GT(before, 200) << "the picture stands behind the courtyard";
    }
    fs::remove(picture);
    Ck4vConvDoc reopened;
    std::string error;
    ASSERT_TRUE(reopened.OnOpenDocument(project, &error)) << error;
    ASSERT_EQ(reopened.GetBackDropCount(), 1u);
    EXPECT_TRUE(reopened.GetBackDrop(0)->HasImage());
    EXPECT_NEAR(green(draw(reopened)), before, before / 20);
    reopened.SetBackDropHidden(0, true);
    EXPECT_TRUE(reopened.BackDropObjects().empty());
}

// The pixels that are clearly red (a backdrop painted red, say).
int RedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            count += qRed(p) > qGreen(p) + 40 && qRed(p) > qBlue(p) + 40 ? 1 : 0;
        }
    }
    return count;
}

TEST_F(BackDrops, APaintedBackdropKeepsItsMaterialInAProjectWithoutItsSources) {
    CopySampleScene();
    // Two backdrops of one white picture: one painted red, one left as it is.
    const std::string picture = WritePicture("sheet.png", 64, 64, 0xFFFFFFFF);
    const CameraRecord camera = GardenCamera();
    const auto draw = [](Ck4vConvDoc& document) { return DrawScene(document); };
    const fs::path project = folder / "painted.rtr";
    int redBefore = 0;
    {
        Ck4vConvDoc document;
        std::string error;
        ASSERT_TRUE(document.OnOpenDocument(folder / "courtyard.3ds", &error)) << error;
        for (float x : {-3.0f, 3.0f}) {
            document.AddBackDrop(
                CreateBackDropAt(document, {x, 4, 0}, camera.eye, camera.target, picture, 16.0f));
        }
        const int redUnpainted = RedPixels(draw(document));
        // The picture's own material, tinted red where the default one is white.
        MaterialDesc tinted;
        ASSERT_EQ(ZVGetMaterialDesc(document.GetBackDrop(0)->GetMaterial().Get(), &tinted),
                  base::kOk);
        tinted.colours.diffuse = {1, 0, 0, 1};
        tinted.colours.ambient = {1, 0, 0, 0};
        zoruvis::zvhMaterialWrapper red;
        ASSERT_EQ(ZVCreateMaterialFromDesc(&tinted, red.GetAddress()), base::kOk);
        zoruvis::zvhObjectWrapper* painted = nullptr;
        document.GetBackDrop(0, &painted);
        document.NotifyBackDrop(painted->Get(), 0, red.Get());
        ZVSetObjectPartMaterial(painted->Get(), 0, red.Get());
        ASSERT_TRUE(document.OnSaveDocument(project, &error)) << error;
        redBefore = RedPixels(draw(document));
        EXPECT_GT(redBefore, redUnpainted + 100) << "the painted backdrop shows red";
    }
    for (const char* name : {"courtyard.3ds", "TILES.PNG", "BRICKS.PNG", "sheet.png"}) {
        fs::remove(folder / name);
    }
    Ck4vConvDoc reopened;
    std::string error;
    ASSERT_TRUE(reopened.OnOpenDocument(project, &error)) << error;
    ASSERT_EQ(reopened.GetBackDropCount(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(reopened.GetBackDrop(i)->GetFileName(), picture);
        EXPECT_TRUE(reopened.GetBackDrop(i)->HasImage());
    }
    MaterialDesc desc;
    const zoruvis::zvhMaterialWrapper kept = reopened.GetBackDrop(0)->GetMaterial();
    ASSERT_EQ(ZVGetMaterialDesc(kept.Get(), &desc), base::kOk);
    EXPECT_FLOAT_EQ(desc.colours.diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(desc.colours.diffuse.g, 0.0f);
    Texture_* texture = nullptr;
    ASSERT_EQ(ZVGetMaterialTexture(kept.Get(), 0, &texture), base::kOk);
    EXPECT_EQ(texture, reopened.GetBackDrop(0)->GetTexture()) << "the picture is still shown";
    ZVReleaseTexture(&texture);
    EXPECT_NEAR(RedPixels(draw(reopened)), redBefore, redBefore / 20);
}

// Projects of older versions hold no name table: each backdrop carries its name itself, in
// Windows-1252 where that could hold it (as the program wrote on Windows) or as UTF-8 bytes.
TEST_F(BackDrops, AnOlderProjectsBackdropsKeepTheNamesTheyCarryThemselves) {
    CopySampleScene();
    struct Case {
        std::string picture;  // the file's name, UTF-8
        std::string stored;   // its bytes in the older backdrop record
    };
    const Case cases[] = {
        {"Gr\xC3\xBCn.png", "Gr\xFCn.png"},
        {"\xD0\x94\xD0\xB5\xD1\x80\xD0\xB5\xD0\xB2\xD0\xBE.png",
         "\xD0\x94\xD0\xB5\xD1\x80\xD0\xB5\xD0\xB2\xD0\xBE.png"},
    };
    const fs::path project = folder / "older.rtr";
    std::vector<std::string> paths;
    {
        Ck4vConvDoc document;
        std::string error;
        ASSERT_TRUE(document.OnOpenDocument(folder / "courtyard.3ds", &error)) << error;
        for (const Case& c : cases) {
            paths.push_back(WritePicture(c.picture, 16, 16, 0xFF20C020));
            document.AddBackDrop(
                CreateBackDropAt(document, {0, 4, 0}, {0, -12, 3}, {0, 0, 1}, paths.back(), 16.0f));
        }
        ASSERT_TRUE(document.OnSaveDocument(project, &error)) << error;
    }
    // The same project as an older version wrote it.
    ProjectContents contents;
    std::string error;
    ASSERT_TRUE(ReadProjectFile(project, contents, &error)) << error;
    ASSERT_EQ(contents.backdrops.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string stored = (folder.string() + "/") + cases[i].stored;
        std::vector<std::uint8_t> blob(contents.backdrops[i].begin(),
                                       contents.backdrops[i].begin() + 81);
        const std::uint32_t length = static_cast<std::uint32_t>(stored.size() + 1);
        const auto* lengthBytes = reinterpret_cast<const std::uint8_t*>(&length);
        blob.insert(blob.end(), lengthBytes, lengthBytes + 4);
        blob.insert(blob.end(), stored.begin(), stored.end());
        blob.push_back(0);
        contents.backdrops[i] = std::move(blob);
    }
    contents.references.reset();
    ASSERT_TRUE(WriteProjectFile(project, contents, &error)) << error;
    for (const std::string& path : paths) {
        fs::remove(path);
    }

    Ck4vConvDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(project, &error)) << error;
    ASSERT_EQ(reopened.GetBackDropCount(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(reopened.GetBackDrop(i)->GetFileName(), paths[i]);
        EXPECT_TRUE(reopened.GetBackDrop(i)->HasImage()) << "from the project's own pictures";
    }
}

TEST_F(BackDrops, AProjectedBackdropShowsTheBackgroundAsTheViewSeesIt) {
    Ck4vConvDoc document;
    CBackDrop backdrop(2.0f);
    backdrop.Placement().projected = 1;
    zoruvis::zvhObjectWrapper object = backdrop.CreateObject();
    ASSERT_TRUE(object.IsValid());
    const math::Vec3 eye{0, -6, 1}, target{0, 0, 0}, up{0, 0, 1};
    View_* view = nullptr;
    ASSERT_EQ(ZVCreateView(&eye, &target, &up, 0, 4, 3, 0.1f, 50, &view), base::kOk);
    EXPECT_FALSE(backdrop.ApplyProjectedMaterial(nullptr, view, object.Get()));  // no background

    image::Bitmap sky(8, 8, 0xFF3080F0);
    zoruvis::zvhTextureWrapper picture(sky, nullptr);
    BackgroundSettings background;
    background.kind = 2;
    background.images.push_back(picture.Get());
    Material_* before = nullptr;
    ASSERT_EQ(ZVGetObjectPartMaterial(object.Get(), 0, &before, nullptr), base::kOk);
    EXPECT_TRUE(backdrop.ApplyProjectedMaterial(&background, view, object.Get()));
    Material_* after = nullptr;
    ASSERT_EQ(ZVGetObjectPartMaterial(object.Get(), 0, &after, nullptr), base::kOk);
    EXPECT_NE(after, before);
    backdrop.Placement().projected = 0;  // a plain backdrop keeps its own picture
    EXPECT_FALSE(backdrop.ApplyProjectedMaterial(&background, view, object.Get()));
    ZVReleaseMaterial(&before);
    ZVReleaseMaterial(&after);
    ZVReleaseView(&view);
}

}  // namespace
}  // namespace converter
