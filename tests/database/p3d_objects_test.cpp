// Object containers of real scenes: a 3DS object written, read back in a fresh engine without
// its texture files, and drawn the same; the trailer checked by an independent SHA-512; the
// writer's sharing, cancelling and refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "database/p3d/container_loader.h"
#include "database/p3d/container_reader.h"
#include "database/p3d/container_writer.h"
#include "database/p3d/object_writer.h"
#include "engine/core/device_window.h"
#include "engine/geometry/mirror_planes.h"
#include "engine/geometry/model.h"
#include "engine/geometry_fixtures.h"
#include "engine/picture_dump.h"
#include "engine/render/light.h"
#include "engine/render/render_api.h"
#include "engine/render/render_params.h"
#include "engine/zv_api.h"
#include "platform/base/file.h"
#include "platform/base/text_encoding.h"
#include "platform/math/matrix.h"

// Last: Qt's keyword macros would clash with engine names.
#include <QCryptographicHash>

namespace database::p3d {
namespace {

namespace fs = std::filesystem;

const char* const kModelDir = "/usr/share/assimp/models/3DS/";
constexpr base::Guid kType = kObjectContainerType;

struct CaptureWindow : DeviceWindow {
    bool ClientRectOnScreen(gfx::Rect* rect) const override {
        *rect = {0, 0, 96, 72};
        return true;
    }
    void ShowPixels(const gfx::Rect&, const image::Bitmap& shown) override { pixels = shown; }
    image::Bitmap pixels;
};

// The objects seen from the front at a distance that fits their bounds, lit by the headlight.
image::Bitmap Draw(const std::vector<Object_*>& objects) {
    math::Vec3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
    for (Object_* object : objects) {
        math::Vec3 a, b;
        if (object != nullptr && ZVGetObjectBoundingBox(object, &a, &b) == base::kOk) {
            low = {std::min(low.x, a.x), std::min(low.y, a.y), std::min(low.z, a.z)};
            high = {std::max(high.x, b.x), std::max(high.y, b.y), std::max(high.z, b.z)};
        }
    }
    const math::Vec3 centre = (low + high) * 0.5f;
    const float size = math::Length(high - low);
    const math::Vec3 eye = centre + math::Vec3{size * 0.6f, -size, size * 0.7f};
    const math::Vec3 up{0, 0, 1};
    CaptureWindow window;
    BackBuffer_* backBuffer = nullptr;
    std::int32_t status = 0;
    EXPECT_EQ(ZVCreateBackBuffer(&window, &backBuffer, &status), base::kOk);
    View_* view = nullptr;
    EXPECT_EQ(
        ZVCreateView(&eye, &centre, &up, 0, size * 96 / 72, size, size * 0.05f, size * 10, &view),
        base::kOk);
    ZVRenderParams params;
    params.backBuffer = backBuffer;
    params.view = view;
    params.headlight = 1;
    std::vector<Object_*> drawn(objects);
    std::erase(drawn, nullptr);
    EXPECT_EQ(
        ZVRenderScene(&params, static_cast<std::uint32_t>(drawn.size()), drawn.data(), 0, nullptr),
        base::kOk);
    ZVReleaseView(&view);
    ZVReleaseBackBuffer(&backBuffer);
    return window.pixels;
}

// The share of pixels whose colour differs by more than `tolerance` in a channel.
double DifferentShare(const image::Bitmap& a, const image::Bitmap& b, int tolerance) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    int different = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const image::Argb p = a.at(x, y);
            const image::Argb q = b.at(x, y);
            for (int shift : {0, 8, 16}) {
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) -
                             static_cast<int>((q >> shift) & 0xFF)) > tolerance) {
                    ++different;
                    break;
                }
            }
        }
    }
    return static_cast<double>(different) / (a.width * a.height);
}

int DrawnPixels(const image::Bitmap& picture) {
    const image::Argb background = picture.at(0, 0);
    int drawn = 0;
    for (image::Argb p : picture.pixels) {
        drawn += p != background ? 1 : 0;
    }
    return drawn;
}

class TempFolder {
  public:
    TempFolder() {
        path_ = fs::temp_directory_path() /
                ("zr_p3d_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

  private:
    static inline int counter_ = 0;
    fs::path path_;
};

struct Engine {
    Engine() { EXPECT_EQ(ZVStart(nullptr), base::kOk); }
    ~Engine() { EXPECT_EQ(ZVStop(), base::kOk); }
};

// Objects loaded from a 3DS file, one per model, released at the end.
struct Scene {
    std::vector<Object_*> objects;
    Model_* model = nullptr;
    ~Scene() {
        for (Object_*& object : objects) {
            ZVReleaseObject(&object);
        }
        ZVReleaseModel(&model);
    }
};

}  // namespace

TEST(ObjectContainer, A3dsObjectSurvivesWithoutItsTextureFilesAndDrawsTheSame) {
    TempFolder folder;
    for (const char* name :
         {"cube_with_diffuse_texture.3DS", "CWALL02.jpg", "IMAGE1.jpg", "IMAGE2.jpg", "test.png"}) {
        fs::copy_file(fs::path(kModelDir) / name, folder.path() / name);
    }
    const std::string first = (folder.path() / "first.e3d").string();
    const std::string second = (folder.path() / "second.e3d").string();
    image::Bitmap original;
    {
        Engine engine;
        Scene scene;
        const std::string source = (folder.path() / "cube_with_diffuse_texture.3DS").string();
        ASSERT_EQ(ZVLoadModel(source.c_str(), &scene.model), base::kOk);
        const math::Mat4 placement = math::RotationZ(0.4f);
        scene.objects.resize(1);
        ASSERT_EQ(ZVCreateObject(scene.model, &scene.objects[0], &placement), base::kOk);
        original = Draw(scene.objects);
        DumpPicture(original, "p3d_original");
        ASSERT_GT(DrawnPixels(original), 96 * 72 / 10);

        std::vector<float> marks;
        const WriteProgress progress = [&](float at) {
            marks.push_back(at);
            return true;
        };
        // The scene's background shows the cube's texture.
        Material_* material = nullptr;
        ASSERT_EQ(ZVGetModelPartMaterial(scene.model, 0, &material), base::kOk);
        Texture_* texture = nullptr;
        ASSERT_EQ(ZVGetMaterialTexture(material, 0, &texture), base::kOk);
        ASSERT_NE(texture, nullptr);
        BackgroundSettings background;
        background.kind = 3;
        background.mainTexture = texture;
        background.images = {texture, nullptr};
        WriteParams params;
        params.valid = valid_bits::kBackground;
        params.background = &background;
        std::string error;
        const bool wrote =
            WriteObjectsToFile(first, scene.objects, &params, kType, progress, &error);
        ZVReleaseTexture(&texture);
        ZVReleaseMaterial(&material);
        ASSERT_TRUE(wrote) << error;
        ASSERT_FALSE(marks.empty());
        EXPECT_EQ(marks.back(), 1.0f);
        EXPECT_TRUE(std::is_sorted(marks.begin(), marks.end()));
    }
    for (const char* name : {"CWALL02.jpg", "IMAGE1.jpg", "IMAGE2.jpg", "test.png"}) {
        fs::remove(folder.path() / name);
    }

    // The file: signature, end block and a trailer that an independent SHA-512 confirms.
    const auto bytes = base::ReadFileBytes(first);
    ASSERT_TRUE(bytes && bytes->size() > 304);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes->begin(), bytes->begin() + 4),
              (std::vector<std::uint8_t>{0xf1, 0xd3, 0xff, 0x84}));
    const std::size_t digested = bytes->size() - kTrailerSize;
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(digested)),
        QCryptographicHash::Sha512);
    EXPECT_EQ(std::memcmp(bytes->data() + digested, digest.data(), 64), 0);

    for (const std::string* path : {&first, &second}) {
        Engine engine;
        const base::Guid accepted[] = {kType};
        std::string error;
        auto loaded = LoadContainerFile(*path, accepted, &error);
        ASSERT_TRUE(loaded) << error;
        ASSERT_EQ(loaded->objects().size(), 1u);
        ASSERT_NE(loaded->objects()[0], nullptr);
        EXPECT_EQ(loaded->modelCount(), 1u);
        if (path == &first) {
            const BackgroundSettings* background = loaded->background();
            ASSERT_NE(background, nullptr);
            EXPECT_EQ(background->kind, 3u);
            ASSERT_EQ(background->images.size(), 2u);
            EXPECT_NE(background->images[0], nullptr);
            EXPECT_EQ(background->images[1], nullptr);
            ASSERT_NE(background->mainTexture, nullptr);
            image::Bitmap picture;
            ASSERT_EQ(ZVGetTextureImage(background->mainTexture, &picture), base::kOk);
            EXPECT_GT(picture.width, 0);
        }
        const image::Bitmap shown = Draw(loaded->objects());
        DumpPicture(shown, path == &first ? "p3d_first_read" : "p3d_second_read");
        // Quantised corners move edges by a pixel at most; colours stay.
        EXPECT_LT(DifferentShare(original, shown, 24), 0.03) << *path;
        if (path == &first) {
            std::vector<Object_*> again(loaded->objects());
            ASSERT_TRUE(WriteObjectsToFile(second, again, nullptr, kType, nullptr, &error))
                << error;
        }
    }
}

}  // namespace database::p3d

namespace database::p3d {
namespace {

class ObjectWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(ZVStart(nullptr), base::kOk);
        ASSERT_EQ(ZVLoadModel((std::string(kModelDir) + "test1.3ds").c_str(), &model), base::kOk);
    }
    void TearDown() override {
        for (Object_*& object : objects) {
            ZVReleaseObject(&object);
        }
        ZVReleaseModel(&model);
        EXPECT_EQ(ZVStop(), base::kOk);
    }
    Object_* Place(float x) {
        const math::Mat4 placement = math::Translation({x, 0, 0});
        Object_* object = nullptr;
        EXPECT_EQ(ZVCreateObject(model, &object, &placement), base::kOk);
        objects.push_back(object);
        return object;
    }
    std::vector<Record> RecordsOf(std::span<const std::uint8_t> bytes) {
        const base::Guid accepted[] = {kType};
        auto parsed = ParseContainer(bytes, accepted);
        EXPECT_TRUE(parsed);
        return parsed ? parsed->records : std::vector<Record>{};
    }
    static std::size_t Count(const std::vector<Record>& records, RecordType type) {
        return static_cast<std::size_t>(std::count_if(
            records.begin(), records.end(),
            [&](const Record& r) { return r.type == static_cast<std::uint32_t>(type); }));
    }

    Model_* model = nullptr;
    std::vector<Object_*> objects;
};

TEST_F(ObjectWriter, ObjectsOfOneModelShareGeometryAndMaterialsAndKeepTheirExtras) {
    Place(0);
    Object_* second = Place(5);
    // Part 0 of the second object casts a flagged shadow and also reflects.
    const float shadow[4] = {0, 0, 1, 0};
    ASSERT_EQ(ZVAddObjectShadow(second, 0, 1, shadow, 1), base::kOk);
    const math::Plane mirror{0, 0, 1, 0};
    ASSERT_EQ(ZVAddObjectReflection(second, 0, 1, &mirror), base::kOk);
    // Mirror settings on the model's part 1.
    PlaneSettings settings{};
    settings.mirrorPlane = {0, 1, 0, 2};
    settings.mirror = 1;
    ASSERT_EQ(ZVSetModelPartMirror(model, 1, 3, &settings), base::kOk);

    std::string error;
    auto bytes = WriteObjects(objects, nullptr, kType, nullptr, &error);
    ASSERT_TRUE(bytes) << error;
    const auto records = RecordsOf(*bytes);
    EXPECT_EQ(Count(records, RecordType::Model), 1u);
    EXPECT_EQ(Count(records, RecordType::MaterialSet), 1u);
    EXPECT_EQ(Count(records, RecordType::ObjectExtras), 1u);
    ASSERT_EQ(Count(records, RecordType::ModelData), 1u);
    // The writer's output ends with the end block and its trailer.
    BlockHeader end;
    {
        base::ByteReader in(bytes->data() + bytes->size() - kTrailerSize - 20, 20);
        end = ReadBlockHeader(in);
    }
    EXPECT_EQ(end.kind, static_cast<std::uint32_t>(BlockKind::End));
    EXPECT_EQ(end.dataSize, kTrailerSize);

    const base::Guid accepted[] = {kType};
    auto loaded = LoadContainer("a.e3d", *bytes, accepted, &error);
    ASSERT_TRUE(loaded) << error;
    ASSERT_EQ(loaded->objects().size(), 2u);
    Object_* a = loaded->objects()[0];
    Object_* b = loaded->objects()[1];
    ASSERT_TRUE(a && b);
    Model_* modelA = nullptr;
    Model_* modelB = nullptr;
    ZVGetObjectModel(a, &modelA);
    ZVGetObjectModel(b, &modelB);
    EXPECT_EQ(modelA, modelB);
    ZVReleaseModel(&modelB);
    // Placements, not world matrices.
    math::Mat4 placement;
    ZVGetObjectTransform(b, &placement);
    EXPECT_EQ(placement.m[3][0], 5.0f);
    // The same material handles on both objects.
    Material_* materialA = nullptr;
    Material_* materialB = nullptr;
    ZVGetObjectPartMaterial(a, 0, &materialA, nullptr);
    ZVGetObjectPartMaterial(b, 0, &materialB, nullptr);
    EXPECT_NE(materialA, nullptr);
    EXPECT_EQ(materialA, materialB);
    ZVReleaseMaterial(&materialA);
    ZVReleaseMaterial(&materialB);
    // Mirror settings of part 1.
    std::uint32_t kind = 0;
    PlaneSettings read{};
    ASSERT_EQ(ZVGetModelPartMirror(modelA, 1, &kind, &read), base::kOk);
    EXPECT_EQ(kind, 3u);
    EXPECT_EQ(read.mirror, 1);
    EXPECT_EQ(read.mirrorPlane, (math::Plane{0, 1, 0, 2}));
    // The second object's shadow (flagged) and reflection.
    std::uint8_t hasShadows = 0, hasReflections = 0;
    ZVHasObjectShadowsOrReflections(a, &hasShadows, &hasReflections);
    EXPECT_EQ(hasShadows + hasReflections, 0);
    std::uint32_t count = 0;
    std::uint32_t* parts = nullptr;
    std::uint32_t* values = nullptr;
    std::uint8_t* flags = nullptr;
    ASSERT_EQ(ZVGetObjectShadows(b, &count, &parts, &values, &flags), base::kOk);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(parts[0], 0u);
    EXPECT_EQ(values[0], 1u);
    EXPECT_NE(flags[0], 0);
    ZVFreeShadowLists(&parts, &values, &flags);
    ASSERT_EQ(ZVGetObjectReflections(b, &count, &parts, &values), base::kOk);
    EXPECT_EQ(count, 1u);
    ZVFreeShadowLists(&parts, &values, nullptr);
    // Models are named after the container.
    EXPECT_EQ(LoadedModelName("a.e3d", 1), "*1;a.e3d:1;");
    ZVReleaseModel(&modelA);
}

TEST_F(ObjectWriter, TheCallerLearnsTheNameReplacerAndTheTextureSharesAsTheSettingsSay) {
    Object_* object = Place(0);
    const char* textures[] = {"\\\\server\\maps\\wood.png", "\\\\SERVER\\MAPS\\stone.png",
                              "\\\\other\\maps\\brick.png", "C:\\maps\\tile.png"};
    std::uint32_t parts = 0;
    ZVGetModelPartCount(model, &parts);
    ASSERT_GE(parts, 1u);
    for (std::uint32_t part = 0; part < parts; ++part) {
        image::Bitmap bitmap(4, 4, image::MakeArgb(255, 10, 20, static_cast<std::uint8_t>(part)));
        Texture_* texture = nullptr;
        ASSERT_EQ(ZVCreateTextureFromBitmap(&bitmap, nullptr, &texture,
                                            textures[part % std::size(textures)]),
                  base::kOk);
        MaterialColours colours{};
        colours.diffuse.a = 1.0f;
        Material_* material = nullptr;
        ASSERT_EQ(ZVCreateMaterialFromD3D(&colours, texture, &material), base::kOk);
        ASSERT_EQ(ZVSetObjectPartMaterial(object, part, material), base::kOk);
        ZVReleaseMaterial(&material);
        ZVReleaseTexture(&texture);
    }
    const std::size_t shares = parts >= 3 ? 2 : 1;

    struct Case {
        std::uint32_t valid;
        bool absolute;
        std::size_t reported;  // one path per share, unless they were made relative
    };
    const Case cases[] = {
        {0, false, shares},
        {valid_bits::kNetworkPaths, false, 0},
        {valid_bits::kNetworkPaths, true, shares},
    };
    for (const Case& c : cases) {
        WriteParams params;
        params.valid = c.valid;
        params.nonLocalPathsAbsolute = c.absolute;
        params.textureHiding = TextureHiding::Folders;
        std::vector<std::string> network;
        std::unique_ptr<MaterialNameReplacer> replacer;
        params.networkTexturePaths = &network;
        params.replacerOut = &replacer;
        std::string error;
        ASSERT_TRUE(WriteObjects(objects, &params, kType, nullptr, &error)) << error;
        EXPECT_EQ(network.size(), c.reported) << c.valid << c.absolute;
        ASSERT_NE(replacer, nullptr) << "the caller owns the last set's replacer";
        // The replacer maps the material's own name (the engine keeps it upper-cased) to the
        // stored one.
        const std::string name = base::AsciiUpper(textures[0]);
        const std::string stored = replacer->MapTextureName(name);
        ASSERT_NE(stored, name);
        EXPECT_TRUE(base::AsciiEqualNoCase(stored.substr(38), "\\wood.png")) << stored;
        EXPECT_EQ(replacer->MapTextureName("never.png"), "never.png");
    }
}

TEST_F(ObjectWriter, AModelWithoutMirrorSettingsWritesNoMirrorEntry) {
    Place(0);
    auto bytes = WriteObjects(objects, nullptr, kType, nullptr, nullptr);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Count(RecordsOf(*bytes), RecordType::ModelData), 0u);
}

TEST_F(ObjectWriter, CancellingLeavesNoBufferAndNoFile) {
    Place(0);
    TempFolder folder;
    const std::string path = (folder.path() / "scene.e3d").string();
    for (float cancelAt : {0.0f, 0.35f, 0.5f}) {
        const WriteProgress progress = [&](float at) { return at < cancelAt; };
        std::string error;
        EXPECT_FALSE(WriteObjects(objects, nullptr, kType, progress, &error)) << cancelAt;
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(WriteObjectsToFile(path, objects, nullptr, kType, progress, nullptr));
        EXPECT_FALSE(fs::exists(path));
    }
    // An old file stays when a later write is cancelled.
    ASSERT_TRUE(WriteObjectsToFile(path, objects, nullptr, kType, nullptr, nullptr));
    const auto before = base::ReadFileBytes(path);
    EXPECT_FALSE(WriteObjectsToFile(
        path, objects, nullptr, kType, [](float at) { return at < 0.35f; }, nullptr));
    EXPECT_EQ(base::ReadFileBytes(path), before);
    // A folder that does not exist.
    EXPECT_FALSE(WriteObjectsToFile((folder.path() / "no" / "x.e3d").string(), objects, nullptr,
                                    kType, nullptr, nullptr));
}

TEST_F(ObjectWriter, AReadTellsHowFarItIsAndACancelMakesNothing) {
    Place(0);
    Place(5);
    auto bytes = WriteObjects(objects, nullptr, kType, nullptr, nullptr);
    ASSERT_TRUE(bytes);
    const base::Guid accepted[] = {kType};
    std::vector<float> heard;
    auto loaded = LoadContainer("read", *bytes, accepted, nullptr, [&](float at) {
        heard.push_back(at);
        return true;
    });
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->objects().size(), 2u);
    ASSERT_GE(heard.size(), 3u);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_GE(heard.front(), 0.0f);
    EXPECT_FLOAT_EQ(heard.back(), 1.0f);
    // Stopped at once, while the blocks are inflated, and while the models are made.
    for (float cancelAt : {0.0f, 0.25f, 0.75f}) {
        std::string error;
        EXPECT_FALSE(LoadContainer("read", *bytes, accepted, &error, [&](float at) {
            return at < cancelAt;
        })) << cancelAt;
        EXPECT_EQ(error, "reading was cancelled") << cancelAt;
    }
}

TEST_F(ObjectWriter, AnOversizeTextureThatIsRefusedFailsTheWrite) {
    ZVReleaseModel(&model);
    ASSERT_EQ(
        ZVLoadModel((std::string(kModelDir) + "cube_with_diffuse_texture.3DS").c_str(), &model),
        base::kOk);
    Place(0);
    WriteParams params;
    params.limits.maxRecordBytes = 100;
    std::string asked;
    params.confirmOversize = [&](const std::string& name, std::uint32_t, std::uint32_t,
                                 std::uint32_t) {
        asked = name;
        return false;
    };
    EXPECT_FALSE(WriteObjects(objects, &params, kType, nullptr, nullptr));
    EXPECT_FALSE(asked.empty());
    params.confirmOversize = [](const std::string&, std::uint32_t, std::uint32_t, std::uint32_t) {
        return true;
    };
    EXPECT_TRUE(WriteObjects(objects, &params, kType, nullptr, nullptr));
}

TEST_F(ObjectWriter, TheGeometryBlockStandsEvenWithoutGeometry) {
    Model_* empty = new Model_();
    Object_* nothing = nullptr;
    ASSERT_EQ(ZVCreateObject(empty, &nothing, nullptr), base::kOk);
    LoadedPart_::Release(empty);
    objects.push_back(nothing);
    const std::span<Object_* const> only(objects);
    for (bool threshold : {false, true}) {
        WriteParams params;
        params.valid = threshold ? valid_bits::kGeometrySizeThreshold : 0;
        auto bytes = WriteObjects(only, &params, kType, nullptr, nullptr);
        ASSERT_TRUE(bytes);
        const base::Guid accepted[] = {kType};
        auto parsed = ParseContainer(*bytes, accepted);
        ASSERT_TRUE(parsed);
        ASSERT_FALSE(parsed->blocks.empty()) << threshold;
        // First comes the geometry block: empty, and stored when compression must pay.
        EXPECT_EQ(parsed->blocks[0].dataSize, 0u) << threshold;
        EXPECT_EQ(parsed->blocks[0].payloadSize == 0, threshold);
        EXPECT_EQ(Count(parsed->records, RecordType::Model), 0u);
    }
}

TEST_F(ObjectWriter, OnlyModelsWithWrittenGeometryAreNumbered) {
    // Object 0 places a model without geometry; the entries of the real model name index 0.
    Model_* empty = new Model_();
    empty->RestoreDataEntry({0x200, {9}});
    Object_* nothing = nullptr;
    ASSERT_EQ(ZVCreateObject(empty, &nothing, nullptr), base::kOk);
    objects.push_back(nothing);
    LoadedPart_::Release(empty);
    Place(0);
    model->RestoreDataEntry({0x200, {1, 2, 3}});
    auto bytes = WriteObjects(objects, nullptr, kType, nullptr, nullptr);
    ASSERT_TRUE(bytes);
    const auto records = RecordsOf(*bytes);
    EXPECT_EQ(Count(records, RecordType::Model), 1u);
    std::vector<ModelDataEntry> entries;
    for (const Record& r : records) {
        if (r.type == static_cast<std::uint32_t>(RecordType::ModelData)) {
            for (ModelDataEntry& entry : DecodeModelData(r.data)) {
                entries.push_back(std::move(entry));
            }
        }
    }
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].modelIndex, 0u);
    EXPECT_EQ(entries[0].data, (std::vector<std::uint8_t>{1, 2, 3}));
    // Read back, the entry is the model's again, and the object keeps its index.
    const base::Guid accepted[] = {kType};
    auto loaded = LoadContainer("x", *bytes, accepted);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->objects().size(), 2u);
    EXPECT_EQ(loaded->objects()[0], nullptr);
    ASSERT_NE(loaded->Model(0), nullptr);
    const auto& kept = loaded->Model(0)->dataEntries();
    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(),
                            [](const Model_::DataEntry& e) { return e.type == 0x200; }));
}

TEST_F(ObjectWriter, LightGroupsSurviveAndAreHandedOverOnce) {
    Place(0);
    std::vector<Light_*> made;
    for (float intensity : {0.25f, 0.5f, 0.75f}) {
        LightDesc desc;
        ZVInitLightDesc(&desc);
        desc.intensity = intensity;
        Light_* light = nullptr;
        ASSERT_EQ(ZVCreateLight(&desc, &light), base::kOk);
        made.push_back(light);
    }
    WriteParams params;
    params.valid = valid_bits::kLightGroups;
    params.lightGroups = {{made[0], made[1]}, {made[2]}};
    auto bytes = WriteObjects(objects, &params, kType, nullptr, nullptr);
    for (Light_*& light : made) {
        ZVReleaseLight(&light);
    }
    ASSERT_TRUE(bytes);
    const base::Guid accepted[] = {kType};
    auto loaded = LoadContainer("lights", *bytes, accepted);
    ASSERT_TRUE(loaded);
    auto groups = loaded->TakeLightGroups();
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(groups[0].size(), 2u);
    ASSERT_EQ(groups[1].size(), 1u);
    LightDesc read;
    ASSERT_EQ(ZVGetLightDesc(groups[1][0], &read), base::kOk);
    EXPECT_EQ(read.intensity, 0.75f);
    EXPECT_TRUE(loaded->TakeLightGroups().empty());
    for (auto& group : groups) {
        for (Light_*& light : group) {
            ZVReleaseLight(&light);
        }
    }
}

// A loaded container that is moved hands over its references: each is released once, by the
// container that holds it last, and one assigned over releases its own first.
TEST_F(ObjectWriter, AMovedContainerReleasesWhatItHoldsOnce) {
    Place(0);
    Light_* light = nullptr;
    LightDesc desc;
    ZVInitLightDesc(&desc);
    ASSERT_EQ(ZVCreateLight(&desc, &light), base::kOk);
    WriteParams params;
    params.valid = valid_bits::kLightGroups;
    params.lightGroups = {{light}};
    auto bytes = WriteObjects(objects, &params, kType, nullptr, nullptr);
    ZVReleaseLight(&light);
    ASSERT_TRUE(bytes);
    const base::Guid accepted[] = {kType};
    auto loaded = LoadContainer("moved", *bytes, accepted);
    auto other = LoadContainer("other", *bytes, accepted);
    ASSERT_TRUE(loaded && other);
    Object_* kept = loaded->objects()[0];
    Object_* replaced = other->objects()[0];
    kept->AddRef();
    replaced->AddRef();

    LoadedContainer moved(std::move(*loaded));
    *other = std::move(moved);
    EXPECT_EQ(replaced->Release(), 0u) << "the container assigned over let go of its objects";
    EXPECT_TRUE(loaded->objects().empty());
    EXPECT_TRUE(moved.objects().empty());
    EXPECT_TRUE(moved.TakeLightGroups().empty());
    ASSERT_EQ(other->objects().size(), 1u);
    EXPECT_EQ(other->objects()[0], kept);
    loaded.reset();
    other.reset();
    EXPECT_EQ(kept->Release(), 0u) << "only the test's own reference was left";
}

TEST_F(ObjectWriter, AnAnimatedModelKeepsItsAnimationAndPartTracks) {
    ZVReleaseModel(&model);
    ASSERT_EQ(ZVLoadModel((std::string(kModelDir) + "RotatingCube.3DS").c_str(), &model),
              base::kOk);
    AnimationStruct_TYP* original = nullptr;
    ASSERT_EQ(ZVGetModelAnimation(model, &original), base::kOk);
    ASSERT_NE(original, nullptr);
    float first = 0, last = 0;
    ASSERT_EQ(ZVGetAnimationTimeRange(original, &first, &last), base::kOk);
    ZVReleaseAnimation(&original);
    Place(0);
    auto bytes = WriteObjects(objects, nullptr, kType, nullptr, nullptr);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Count(RecordsOf(*bytes), RecordType::Animation), 1u);
    const base::Guid accepted[] = {kType};
    auto loaded = LoadContainer("turning", *bytes, accepted);
    ASSERT_TRUE(loaded && loaded->Model(0));
    AnimationStruct_TYP* read = nullptr;
    ASSERT_EQ(ZVGetModelAnimation(loaded->Model(0), &read), base::kOk);
    ASSERT_NE(read, nullptr);
    float readFirst = 0, readLast = 0;
    EXPECT_EQ(ZVGetAnimationTimeRange(read, &readFirst, &readLast), base::kOk);
    EXPECT_EQ(readFirst, first);
    EXPECT_EQ(readLast, last);
    ZVReleaseAnimation(&read);
    ASSERT_EQ(loaded->Model(0)->PartCount(), model->PartCount());
    bool tracked = false;
    for (std::uint32_t p = 0; p < model->PartCount(); ++p) {
        EXPECT_EQ(loaded->Model(0)->parts()[p].animationNode, model->parts()[p].animationNode);
        tracked = tracked || model->parts()[p].animationNode >= 0;
    }
    EXPECT_TRUE(tracked);
    // Half way through, both cubes stand turned the same way.
    const float middle = (first + last) / 2;
    ASSERT_EQ(ZVSetObjectAnimationTime(objects[0], middle), base::kOk);
    ASSERT_EQ(ZVSetObjectAnimationTime(loaded->objects()[0], middle), base::kOk);
    const image::Bitmap before = Draw({objects[0]});
    const image::Bitmap after = Draw({loaded->objects()[0]});
    DumpPicture(before, "p3d_turning_original");
    DumpPicture(after, "p3d_turning_read");
    EXPECT_GT(DrawnPixels(before), 96 * 72 / 20);
    EXPECT_LT(DifferentShare(before, after, 24), 0.03);
}

TEST_F(ObjectWriter, LightsAtTheModelsLightSourcesSurviveAndEqualListsAreShared) {
    GeometryArrays geometry = Cube();
    ModelBuildOptions options;
    options.lights.push_back({{0, 0, -1}, {0, 0, 2}, {0, 0}});
    options.lights.push_back({{0, 0, -1}, {1, 0, 2}, {0, 0}});
    ModelHolder lit(std::move(geometry), std::move(options));
    ASSERT_EQ(lit.result, base::kOk);
    LightDesc desc;
    ZVInitLightDesc(&desc);
    desc.intensity = 0.625f;
    Light_* light = nullptr;
    ASSERT_EQ(ZVCreateLight(&desc, &light), base::kOk);
    for (int i = 0; i < 2; ++i) {
        Object_* object = nullptr;
        ASSERT_EQ(ZVCreateObject(lit.model, &object, nullptr), base::kOk);
        ASSERT_EQ(ZVSetObjectLight(object, 1, light), base::kOk);
        EXPECT_EQ(ZVSetObjectLight(object, 2, light), base::kFail);
        objects.push_back(object);
    }
    ZVReleaseLight(&light);
    auto bytes = WriteObjects(objects, nullptr, kType, nullptr, nullptr);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Count(RecordsOf(*bytes), RecordType::LightList), 1u);
    const base::Guid accepted[] = {kType};
    auto loaded = LoadContainer("lit", *bytes, accepted);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->objects().size(), 2u);
    Light_* first = nullptr;
    Light_* second = nullptr;
    Light_* none = nullptr;
    ASSERT_EQ(ZVGetObjectLight(loaded->objects()[0], 1, &first), base::kOk);
    ASSERT_EQ(ZVGetObjectLight(loaded->objects()[1], 1, &second), base::kOk);
    ASSERT_EQ(ZVGetObjectLight(loaded->objects()[0], 0, &none), base::kOk);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(none, nullptr);
    LightDesc read;
    ASSERT_EQ(ZVGetLightDesc(first, &read), base::kOk);
    EXPECT_EQ(read.intensity, 0.625f);
    ZVReleaseLight(&first);
    ZVReleaseLight(&second);
}

// Containers assembled by hand: placements with gaps, and a container of a header and end only.
TEST_F(ObjectWriter, ObjectListsFollowThePlacementsObjectIndexes) {
    std::uint8_t* block = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(ZVSaveModelGeometry(model, 0, 0, 0, 0, 0, &block, &size), base::kOk);
    const std::vector<std::uint8_t> mesh(block, block + size);
    ZVFreeBlob(&block);
    Header header;
    header.type = kType;
    const auto container = [&](std::vector<Placement> placements) {
        ContainerWriter writer(header);
        if (!placements.empty()) {
            base::ByteWriter record;
            EncodeModel(record, mesh, placements);
            writer.AddRecord(RecordType::Model, record.bytes());
        }
        return *writer.Finish();
    };
    Placement p0, p3;
    p0.objectIndex = 0;
    p3.objectIndex = 3;
    p3.matrix[0] = p3.matrix[5] = p3.matrix[10] = p3.matrix[15] = 1;
    p0.matrix = p3.matrix;
    p3.materialSet = 7;  // names no set: ignored
    const base::Guid accepted[] = {kType};
    auto gaps = LoadContainer("gaps", container({p3, p0}), accepted);
    ASSERT_TRUE(gaps);
    ASSERT_EQ(gaps->objects().size(), 4u);
    EXPECT_NE(gaps->objects()[0], nullptr);
    EXPECT_EQ(gaps->objects()[1], nullptr);
    EXPECT_EQ(gaps->objects()[2], nullptr);
    EXPECT_NE(gaps->objects()[3], nullptr);

    const auto empty = container({});
    EXPECT_EQ(empty.size(), 304u);
    auto none = LoadContainer("none", empty, accepted);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->objects(), (std::vector<Object_*>{nullptr}));
    const base::Guid other[] = {kViewerSceneType};
    EXPECT_FALSE(LoadContainer("none", empty, other));
}

}  // namespace
}  // namespace database::p3d

namespace database::p3d {
namespace {

std::uint32_t FloatWord(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// Sets the locale that names the user's language for as long as it lives.
class ScopedLocale {
  public:
    explicit ScopedLocale(const char* locale) {
        const char* previous = std::getenv("LC_ALL");
        if (previous != nullptr) {
            previous_ = previous;
        }
        setenv("LC_ALL", locale, 1);
    }
    ~ScopedLocale() {
        if (previous_) {
            setenv("LC_ALL", previous_->c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

  private:
    std::optional<std::string> previous_;
};

// The data of every record-7 entry of one type, in file order.
std::vector<std::vector<std::uint8_t>> EntriesOfType(const std::vector<Record>& records,
                                                     std::uint32_t type) {
    std::vector<std::vector<std::uint8_t>> out;
    for (const Record& r : records) {
        if (r.type == static_cast<std::uint32_t>(RecordType::ModelData)) {
            for (ModelDataEntry& e : DecodeModelData(r.data)) {
                if (e.type == type) {
                    out.push_back(std::move(e.data));
                }
            }
        }
    }
    return out;
}

std::vector<float> Floats(std::span<const std::uint8_t> bytes) {
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

TEST_F(ObjectWriter, SectionsOfModelZeroAndTheItemTablesAreWrittenInOrderAndRead) {
    Place(0);
    // The model's own views give way to the write's.
    const std::uint8_t stale[] = {1, 2, 3, 4};
    model->SetDataEntry(entry_types::kViewNames, stale);
    model->SetDataEntry(entry_types::kLateSecond, stale);
    Model_* textured = nullptr;
    ASSERT_EQ(
        ZVLoadModel((std::string(kModelDir) + "cube_with_diffuse_texture.3DS").c_str(), &textured),
        base::kOk);
    Material_* material = nullptr;
    ASSERT_EQ(ZVGetModelPartMaterial(textured, 0, &material), base::kOk);

    WriteParams params;
    params.valid = valid_bits::kExtraEntry | valid_bits::kViewItems | valid_bits::kCaptions;
    std::array<std::uint32_t, 10> extra{};
    for (std::size_t i = 0; i < 6; ++i) {
        extra[i] = FloatWord(static_cast<float>(i + 1));
    }
    extra[9] = FloatWord(1.0f);
    std::memcpy(params.extraEntry.data(), extra.data(), 40);
    params.extraEntryOn = true;
    ViewItems views;
    ViewItem view;
    view.name = "front";
    for (std::size_t i = 1; i <= 3; ++i) {
        view.words[i] = FloatWord(0);
        view.words[3 + i] = FloatWord(i == 3 ? 2.0f : 0.0f);  // two units apart
    }
    view.words[10] = FloatWord(0.5f);
    view.words[11] = FloatWord(1.5f);
    views.items = {view, view};
    views.items[1].name = "top";
    params.viewItems = &views;
    Captions captions;
    captions.value = 2.5f;
    captions.texts = {"a", "b", "", "", "", "", "", "h"};
    params.captions = &captions;
    Item76 wide;
    wide.head = {1, 2, 3, 4};
    wide.material = material;
    wide.value = 5;
    wide.words[0] = 6;
    wide.words[11] = 17;
    wide.tail = 18;
    wide.flags = {1, 0, 1, 0, 0, 0, 9};
    params.items76CallerValue = 77;
    params.items76 = {wide};
    Item36 narrow;
    narrow.words = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    narrow.material = material;
    params.items36 = {narrow, narrow};

    std::optional<std::vector<std::uint8_t>> bytes;
    {
        const ScopedLocale german("de_DE.UTF-8");
        bytes = WriteObjects(objects, &params, kType, nullptr, nullptr);
    }
    ZVReleaseMaterial(&material);
    ZVReleaseModel(&textured);
    ASSERT_TRUE(bytes);

    const auto records = RecordsOf(*bytes);
    std::vector<std::uint32_t> order;
    for (const Record& r : records) {
        if (order.empty() || order.back() != r.type) {
            order.push_back(r.type);
        }
    }
    // Model data (with the extra entry, views and captions), geometry, the object's set and
    // the items' sets, the two tables, the model's animation, textures.
    EXPECT_EQ(order, (std::vector<std::uint32_t>{7, 8, 2, 15, 14, 3, 6}));
    std::map<std::uint32_t, std::vector<std::vector<std::uint8_t>>> entries;
    for (const Record& r : records) {
        if (r.type == static_cast<std::uint32_t>(RecordType::ModelData)) {
            for (ModelDataEntry& e : DecodeModelData(r.data)) {
                EXPECT_EQ(e.modelIndex, 0u);
                entries[e.type].push_back(std::move(e.data));
            }
        }
    }
    ASSERT_EQ(entries[entry_types::kExtraBlock].size(), 1u);
    const auto& block = entries[entry_types::kExtraBlock][0];
    ASSERT_EQ(block.size(), 44u);
    EXPECT_EQ(std::memcmp(block.data(), extra.data(), 40), 0);
    EXPECT_EQ(block[40], 1);
    // The extra entry's floats, then the views' (words 4-6, 1-3, tan(half angle / distance)).
    ASSERT_EQ(entries[entry_types::kLateSecond].size(), 2u);
    EXPECT_EQ(Floats(entries[entry_types::kLateSecond][0]),
              (std::vector<float>{4, 5, 6, 1, 2, 3, std::tan(0.5f), 0}));
    const std::vector<float> viewFloats = {0, 0, 2, 0, 0, 0, std::tan(0.5f / 2.0f), 0};
    std::vector<float> bothViews = viewFloats;
    bothViews.insert(bothViews.end(), viewFloats.begin(), viewFloats.end());
    EXPECT_EQ(Floats(entries[entry_types::kLateSecond][1]), bothViews);
    ASSERT_EQ(entries[entry_types::kViewNames].size(), 1u);
    const std::vector<std::uint8_t> names = {5, 0, 'f', 'r', 'o', 'n', 't', 1, 0,
                                             3, 0, 't', 'o', 'p', 1,   0,   0};
    EXPECT_EQ(entries[entry_types::kViewNames][0], names);
    ASSERT_EQ(entries[entry_types::kCaptions].size(), 1u);
    base::ByteWriter caption;
    caption.Bytes("DE", 2);
    caption.F32(2.5f);
    caption.Bytes(
        "a\x01"
        "b\x01\x01\x01\x01\x01\x01"
        "h",
        10);
    caption.U8(0);
    EXPECT_EQ(entries[entry_types::kCaptions][0], caption.bytes());

    // The tables read back with the number of the items' own set; its texture is stored under
    // a name that hides its whole path.
    const base::Guid accepted[] = {kType};
    auto loaded = LoadContainer("items", *bytes, accepted);
    ASSERT_TRUE(loaded);
    // Model 0 carries the sections as its data; a later entry of one type replaces the earlier.
    std::map<std::uint32_t, std::vector<std::uint8_t>> carried;
    for (const Model_::DataEntry& entry : loaded->Model(0)->dataEntries()) {
        carried[entry.type] = entry.data;
    }
    EXPECT_EQ(carried[entry_types::kExtraBlock], block);
    EXPECT_EQ(carried[entry_types::kLateSecond], entries[entry_types::kLateSecond][1]);
    EXPECT_EQ(carried[entry_types::kViewNames], names);
    EXPECT_EQ(carried[entry_types::kCaptions], caption.bytes());
    ASSERT_TRUE(loaded->items76() && loaded->items36());
    const ItemTable& t76 = *loaded->items76();
    EXPECT_EQ(t76.callerValue, 77u);
    EXPECT_EQ(t76.materialSet, 2u);
    ASSERT_EQ(t76.items.size(), 1u);
    base::ByteWriter item;
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) {
        item.F32(v);
    }
    item.U32(6);
    item.Zeros(40);
    item.U32(17);
    item.F32(18);
    item.U32(0x1 | 0x4 | 0x40);
    EXPECT_EQ(t76.items[0], item.bytes());
    const ItemTable& t36 = *loaded->items36();
    EXPECT_EQ(t36.materialSet, 3u);  // two materials make another set
    ASSERT_EQ(t36.items.size(), 2u);
    EXPECT_EQ(t36.items[1][32], 9);
    bool hidden = false;
    for (const Record& r : records) {
        if (r.type == static_cast<std::uint32_t>(RecordType::Texture)) {
            auto texture = DecodeTextureRecord(r.data, true);
            ASSERT_TRUE(texture);
            hidden = hidden || (texture->name.size() == 38 && texture->name.front() == '{');
        }
    }
    EXPECT_TRUE(hidden);
}

TEST_F(ObjectWriter, CaptionsCarryTheUsersLanguageOrXx) {
    Place(0);
    Captions captions;
    captions.texts[0] = "x";
    WriteParams params;
    params.valid = valid_bits::kCaptions;
    params.captions = &captions;
    for (auto [locale, code] :
         {std::pair{"fr_CA.UTF-8", "FR"}, {"C.UTF-8", "XX"}, {"POSIX", "XX"}}) {
        const ScopedLocale scoped(locale);
        auto bytes = WriteObjects(objects, &params, kType, nullptr, nullptr);
        ASSERT_TRUE(bytes);
        const auto entries = EntriesOfType(RecordsOf(*bytes), entry_types::kCaptions);
        ASSERT_EQ(entries.size(), 1u) << locale;
        EXPECT_EQ(std::string(entries[0].begin(), entries[0].begin() + 2), code) << locale;
    }
}

TEST_F(ObjectWriter, APackedAnimationEntryAnimatesItsModel) {
    ZVReleaseModel(&model);
    ASSERT_EQ(ZVLoadModel((std::string(kModelDir) + "RotatingCube.3DS").c_str(), &model),
              base::kOk);
    AnimationStruct_TYP* animation = nullptr;
    ASSERT_EQ(ZVGetModelAnimation(model, &animation), base::kOk);
    std::uint8_t* packed = nullptr;
    std::uint32_t packedSize = 0;
    ASSERT_EQ(ZVSaveAnimationToPackedBlock(animation, model, &packed, &packedSize), base::kOk);
    ZVReleaseAnimation(&animation);
    std::uint8_t* block = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(ZVSaveModelGeometry(model, 0, 0, 0, 0, 0, &block, &size), base::kOk);
    Header header;
    header.type = kType;
    ContainerWriter writer(header);
    Placement placement;
    placement.matrix[0] = placement.matrix[5] = placement.matrix[10] = placement.matrix[15] = 1;
    base::ByteWriter geometry;
    EncodeModel(geometry, {block, size}, {&placement, 1});
    writer.AddRecord(RecordType::Model, geometry.bytes());
    base::ByteWriter data;
    EncodeModelDataEntry(data, {entry_types::kAnimation, 0, {packed, packed + packedSize}});
    writer.AddRecord(RecordType::ModelData, data.bytes());
    ZVFreeBlob(&block);
    ZVFreeBuffer(&packed);
    const base::Guid accepted[] = {kType};
    auto loaded = LoadContainer("packed", *writer.Finish(), accepted);
    ASSERT_TRUE(loaded && loaded->Model(0));
    AnimationStruct_TYP* read = nullptr;
    ASSERT_EQ(ZVGetModelAnimation(loaded->Model(0), &read), base::kOk);
    EXPECT_NE(read, nullptr);
    ZVReleaseAnimation(&read);
    for (const Model_::DataEntry& entry : loaded->Model(0)->dataEntries()) {
        EXPECT_NE(entry.type, entry_types::kAnimation);
    }
}

}  // namespace
}  // namespace database::p3d
