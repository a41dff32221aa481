// The scene's lamps and light groups: lamps come from the light sources of the opened file and
// from projects, a light group shows its own lamps in the drawn picture, the light-group
// entries appear only where a scene has groups, and the stored light-buffer options name the
// group a new scene starts in. Projects keep lamps and background in chunks whose bytes are
// assembled here by hand.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/document/document.h"
#include "converter/document/light_buffer_options.h"
#include "converter/document/project_file.h"
#include "converter/view/view.h"
#include "engine/core/engine_root.h"
#include "engine/resources/background_blob.h"
#include "engine/zv_api.h"
#include "persistence/loader.h"
#include "persistence/saver.h"
#include "persistence/storage.h"
#include "platform/base/byte_writer.h"
#include "platform/base/file.h"
#include "platform/base/profile.h"
#include "platform/image/codec.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"
#include "test_home.h"

#include <fcntl.h>

namespace converter {
namespace {

const std::filesystem::path kSamples = std::filesystem::path(ZR_SOURCE_DIR) / "samples";

// A light record as docs/project-files.md lays it out.
std::vector<std::uint8_t> HandLightRecord(std::uint32_t type, ColourF diffuse, math::Vec3 position,
                                          math::Vec3 direction) {
    base::ByteWriter out;
    out.Bytes("ZVLG", 4);
    out.U32(153);
    out.U32(type);
    for (const ColourF& c : {diffuse, diffuse, ColourF{0.1f, 0.1f, 0.1f, 1}}) {
        for (float v : {c.r, c.g, c.b, c.a}) {
            out.F32(v);
        }
    }
    for (float v : {position.x, position.y, position.z, direction.x, direction.y, direction.z}) {
        out.F32(v);
    }
    for (float v : {50.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.5f, 1.0f}) {  // range to outer angle
        out.F32(v);
    }
    for (std::uint8_t on : {1, 1, 1, 0}) {
        out.U8(on);
    }
    out.U32(1);  // no attenuation
    out.U32(1);
    out.U32(1);
    for (float v : {1.0f, 30.0f, 1.0f, 0.5f, 0.5f}) {
        out.F32(v);
    }
    out.U8(0);
    out.F32(0.0f);
    return out.Take();
}

// The sample scene with one more object: a light of the colour at the position (metres).
std::vector<std::uint8_t> SampleWithLight(math::Vec3 position, math::Vec3 colour) {
    const auto sample = base::ReadFileBytes(kSamples / "courtyard.3ds");
    EXPECT_TRUE(sample.has_value());
    base::ByteWriter colourChunk;
    colourChunk.U16(0x0010);
    colourChunk.U32(6 + 12);
    for (float v : {colour.x, colour.y, colour.z}) {
        colourChunk.F32(v);
    }
    base::ByteWriter spot;
    spot.U16(0x4610);
    spot.U32(6 + 20);
    for (float v : {0.0f, 0.0f, 0.0f, 40.0f, 60.0f}) {  // target, hot spot, fall-off
        spot.F32(v);
    }
    base::ByteWriter light;
    light.U16(0x4600);
    light.U32(
        static_cast<std::uint32_t>(6 + 12 + colourChunk.bytes().size() + spot.bytes().size()));
    for (float v : {position.x, position.y, position.z}) {
        light.F32(v);
    }
    light.Bytes(colourChunk.bytes());
    light.Bytes(spot.bytes());
    base::ByteWriter object;
    object.U16(0x4000);
    object.U32(static_cast<std::uint32_t>(6 + 5 + light.bytes().size()));
    object.Bytes("Lamp", 5);
    object.Bytes(light.bytes());
    // The editor chunk is the main chunk's last child: both grow by the new object.
    std::vector<std::uint8_t> bytes = *sample;
    const auto grow = [&bytes](std::size_t at, std::size_t by) {
        std::uint32_t length = 0;
        std::memcpy(&length, bytes.data() + at + 2, 4);
        length += static_cast<std::uint32_t>(by);
        std::memcpy(bytes.data() + at + 2, &length, 4);
    };
    const std::size_t editor = 6 + 10;
    grow(0, object.bytes().size());
    grow(editor, object.bytes().size());
    bytes.insert(bytes.end(), object.bytes().begin(), object.bytes().end());
    return bytes;
}

// How much redder than blue the scene is on average, over the pixels that show it (those that
// differ from the background in the corner).
double RedOverBlue(const QImage& image) {
    const QRgb background = image.pixel(0, 0);
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background) {
                const QColor c = image.pixelColor(x, y);
                sum += c.red() - c.blue();
                ++count;
            }
        }
    }
    return count > 0 ? sum / count : 0;
}

class Lamps : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_TRUE(home.folder.isValid());
        folder = home.Path() / "scene";
        std::filesystem::create_directories(folder);
        for (const char* name : {"TILES.PNG", "BRICKS.PNG"}) {
            std::filesystem::copy_file(kSamples / name, folder / name);
        }
        const auto lit = SampleWithLight({0.5f, -3, 3}, {1, 0.2f, 0.1f});
        std::ofstream(folder / "lit.3ds", std::ios::binary)
            .write(reinterpret_cast<const char*>(lit.data()),
                   static_cast<std::streamsize>(lit.size()));
    }
    static ui::CommandUI Update(Ck4vConvChildView& view, ui::CommandId id) {
        ui::CommandUI item(id);
        view.UpdateCommand(item);
        return item;
    }

    TestHome home;
    std::filesystem::path folder;
};

TEST_F(Lamps, TheFilesLightIsALampAndEachGroupShowsItsOwnLamps) {
    CK4VConverterApp app;
    ASSERT_TRUE(app.InitInstance({}));
    // The stored options ask for the second group, which the file does not have.
    ASSERT_TRUE(app.Profile().SetInt("Light Buf Options", "Flags", 1));
    ASSERT_TRUE(app.Profile().SetInt("Light Buf Options", "Intensity", 300));
    ASSERT_NE(app.OpenDocumentFile(folder / "lit.3ds"), nullptr);
    auto* view = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    Ck4vConversionJob* job = view->GetDocument()->GetConversionJob();
    ASSERT_EQ(job->GetLampCount(), 1u);
    zoruvis::zvhLightWrapper red;
    std::uint32_t groups = 0;
    ASSERT_TRUE(job->GetLamp(0, red.GetAddress(), &groups));
    EXPECT_EQ(groups, kFirstLightGroup);
    LightDesc desc;
    ZVGetLightDesc(red.Get(), &desc);
    EXPECT_FLOAT_EQ(desc.light.diffuse.g, 0.2f);
    EXPECT_NEAR(desc.light.position.y, -3.0f, 1e-4);
    EXPECT_NEAR(desc.light.position.z, 3.0f, 1e-4);
    EXPECT_EQ(job->GetLightBufferFlags(), 1u);
    EXPECT_FLOAT_EQ(view->Player()->LightBufferOptions().intensity, 0.3f)
        << "the soft shadows are baked with the stored options";
    EXPECT_EQ(job->GetSceneOptionWord() & 3, 0u) << "a group the scene lacks is not taken";

    // One lighting only: the group entries are hidden and the red lamp lights the scene.
    for (ui::CommandId id : {res::cmd::ConvLightGroupFirst, res::cmd::ConvLightGroupSecond}) {
        EXPECT_EQ(Update(*view, id).check, ui::CommandUI::kHideCheck);
    }
    CPlayerControl* player = view->Player();
    const QImage lit = player->RenderToImage({160, 120});
    view->SetSceneLightGroup(0);
    const QImage unlit = player->RenderToImage({160, 120});
    EXPECT_GT(RedOverBlue(lit), RedOverBlue(unlit) + 20);

    // A blue lamp in the second group: two entries show, and the second lights it blue.
    LightDesc blueDesc;
    ZVInitLightDesc(&blueDesc);
    blueDesc.light.diffuse = {0.1f, 0.2f, 1, 1};
    zoruvis::zvhLightWrapper blue(blueDesc);
    const math::Mat4 placement = ComputeLightOrientation({-0.5f, -3, 3}, {0, 0, -1});
    ZVSetLightTransform(blue.Get(), &placement);
    job->AddLamp(blue.Get(), 2);
    EXPECT_EQ(job->GetLightGroupCount(), 2u);
    EXPECT_EQ(Update(*view, res::cmd::ConvLightGroupThird).check, ui::CommandUI::kHideCheck);
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvLightGroupSecond));
    EXPECT_EQ(Update(*view, res::cmd::ConvLightGroupSecond).check, 1);
    EXPECT_EQ(Update(*view, res::cmd::ConvLightGroupFirst).check, 0);
    const QImage second = player->RenderToImage({160, 120});
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvLightGroupFirst));
    EXPECT_GT(RedOverBlue(player->RenderToImage({160, 120})), RedOverBlue(second) + 40);

    // A project keeps both lamps with their groups, also without the file.
    std::string error;
    const auto project = folder / "lamps.rtr";
    ASSERT_TRUE(view->GetDocument()->OnSaveDocument(project, &error)) << error;
    app.CloseAllDocuments();
    EXPECT_EQ(app.ExitInstance(), 0);
    std::filesystem::remove(folder / "lit.3ds");
    ASSERT_EQ(ZVStart(nullptr), base::kOk);
    {
        Ck4vConvDoc reopened;
        ASSERT_TRUE(reopened.OnOpenDocument(project, &error)) << error;
        Ck4vConversionJob* kept = reopened.GetConversionJob();
        ASSERT_EQ(kept->GetLampCount(), 2u);
        std::uint32_t redGroups = 0;
        std::uint32_t blueGroups = 0;
        kept->GetLamp(0, nullptr, &redGroups);
        kept->GetLamp(1, nullptr, &blueGroups);
        EXPECT_EQ(redGroups, 1u);
        EXPECT_EQ(blueGroups, 2u);
        EXPECT_EQ(kept->CreateSceneLights(2).size(), 1u);
        EXPECT_EQ(kept->CreateSceneLights(3).size(), 2u);
        // Moved into the first group and the blue one taken away, one lighting is left.
        EXPECT_TRUE(kept->SetLampGroups(1, 1));
        EXPECT_EQ(kept->CreateSceneLights(1).size(), 2u);
        EXPECT_TRUE(kept->RemoveLamp(1));
        EXPECT_FALSE(kept->RemoveLamp(1));
        EXPECT_FALSE(kept->GetLamp(1, nullptr, nullptr));
        EXPECT_EQ(kept->GetLightGroupCount(), 1u);
    }
    EXPECT_EQ(ZVStop(), base::kOk);
}

TEST_F(Lamps, AContainersLightGroupsAreChosenFromTheMenu) {
    CK4VConverterApp app;
    ASSERT_TRUE(app.InitInstance({}));
    {
        // A container of the sample lit red in its first group and blue in its second.
        Ck4vConvDoc source;
        std::string error;
        ASSERT_TRUE(source.OnOpenDocument(kSamples / "courtyard.3ds", &error)) << error;
        std::vector<StandardLights> table(2);
        for (int group = 0; group < 2; ++group) {
            LightDesc desc;
            ZVInitLightDesc(&desc);
            desc.light.type = gfx::LightType::Directional;
            desc.light.diffuse =
                group == 0 ? gfx::ColorValue{1, 0.2f, 0.1f, 1} : gfx::ColorValue{0.1f, 0.2f, 1, 1};
            zoruvis::zvhLightWrapper light(desc);
            const math::Mat4 placement = ComputeLightOrientation({0, 0, 0}, {0.3f, 0.5f, -1});
            ZVSetLightTransform(light.Get(), &placement);
            table[group].push_back(std::move(light));
        }
        source.GetConversionJob()->SetLightTable(std::move(table));
        ASSERT_TRUE(source.OnSaveDocument(folder / "groups.e3d", &error)) << error;
    }
    ASSERT_NE(app.OpenDocumentFile(folder / "groups.e3d"), nullptr);
    auto* view = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument()->GetConversionJob()->GetLampCount(), 0u);
    EXPECT_EQ(Update(*view, res::cmd::ConvLightGroupFirst).check, 1);
    EXPECT_EQ(Update(*view, res::cmd::ConvLightGroupSecond).check, 0);
    EXPECT_EQ(Update(*view, res::cmd::ConvLightGroupThird).check, ui::CommandUI::kHideCheck);
    CPlayerControl* player = view->Player();
    const QImage red = player->RenderToImage({160, 120});
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvLightGroupSecond));
    const QImage blue = player->RenderToImage({160, 120});
    EXPECT_GT(RedOverBlue(red), RedOverBlue(blue) + 40);

    // Another object without lamps or light groups in the same view: it is lit as it is on
    // its own, by none of the groups' lights.
    const auto plain = folder / "courtyard.3ds";
    std::filesystem::copy_file(kSamples / "courtyard.3ds", plain);
    const QImage alone = [&] {
        CLoadedObjectSet set;
        std::string error;
        EXPECT_TRUE(LoadObjectFile(plain, set, &error)) << error;
        CPlayerControl control;
        control.AttachEngine(CurrentRoot());
        control.SetObjects(set.Handles());
        const QImage picture = control.RenderToImage({160, 120});
        control.AttachEngine(nullptr);
        return picture;
    }();
    ui::SetFileDialogScript([&](const ui::FileDialogRequest&) { return plain; });
    ui::SetMessageBoxScript([](const ui::MessageBoxRequest&) { return int{ui::kIdNo}; });
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvLoadAnotherObject));
    ui::SetFileDialogScript(nullptr);
    ASSERT_EQ(view->GetDocument()->GetConversionJob()->GetNonEmptyList(), nullptr);
    const QImage reloaded = player->RenderToImage({160, 120});
    EXPECT_NEAR(RedOverBlue(reloaded), RedOverBlue(alone), 3);
    app.CloseAllDocuments();
    ui::SetMessageBoxScript(nullptr);
    EXPECT_EQ(app.ExitInstance(), 0);
}

// Shadows and reflections switched on in the view stay on through a change of light group,
// and reflections that a tool's question switched on are kept by a saved project.
TEST_F(Lamps, TheViewsSwitchesOutliveALightGroupAndReachTheProject) {
    CK4VConverterApp app;
    ASSERT_TRUE(app.InitInstance({}));
    ASSERT_NE(app.OpenDocumentFile(folder / "lit.3ds"), nullptr);
    auto* view = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    Ck4vConversionJob* job = view->GetDocument()->GetConversionJob();
    LightDesc desc;
    ZVInitLightDesc(&desc);
    zoruvis::zvhLightWrapper second(desc);
    job->AddLamp(second.Get(), 2);
    CPlayerControl* player = view->Player();
    ASSERT_FALSE(player->ShadowsOn());

    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvSwitchShadows));
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvLightGroupSecond));
    EXPECT_TRUE(player->ShadowsOn()) << "the menu's switch survives the group";
    EXPECT_EQ(Update(*view, res::cmd::ConvSwitchShadows).check, 1);

    // A scene shown without reflections (as a project may keep it) gets them from the mirror
    // tool's question.
    job->GetSceneSettings().reflectionsOn = 0;
    player->SetReflections(false);
    ui::SetMessageBoxScript([](const ui::MessageBoxRequest&) { return int{ui::kIdYes}; });
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvToolAddReflection));
    ASSERT_TRUE(player->ReflectionsOn());
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvLightGroupFirst));
    EXPECT_TRUE(player->ShadowsOn());
    EXPECT_TRUE(player->ReflectionsOn()) << "the tool's switch survives the group";

    std::string error;
    const auto project = folder / "switches.rtr";
    ASSERT_TRUE(view->GetDocument()->OnSaveDocument(project, &error)) << error;
    ui::SetMessageBoxScript([](const ui::MessageBoxRequest&) { return int{ui::kIdNo}; });
    app.CloseAllDocuments();
    ASSERT_NE(app.OpenDocumentFile(project), nullptr);
    view = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->Player()->ShadowsOn());
    EXPECT_TRUE(view->Player()->ReflectionsOn());
    app.CloseAllDocuments();
    ui::SetMessageBoxScript(nullptr);
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST(LightBufferOptions, StoredDefaultsAreReadInThousandths) {
    ZVLightBufferOptions options;
    std::uint32_t flags = 99;
    LoadLightBufferOptions(nullptr, options, flags);
    EXPECT_EQ(options.onWhat, 3u);
    EXPECT_EQ(options.resolution, 2u);
    EXPECT_FLOAT_EQ(options.intensity, 0.75f);
    EXPECT_EQ(options.ambientOcclusion, 0);
    EXPECT_FLOAT_EQ(options.ambientIntensity, 0.5f);
    EXPECT_EQ(flags, 0u);

    const base::Profile stored = base::Profile::FromText(
        "[Light Buf Options]\nFlags=6\nOnWhat=1\nResolution=0\nIntensity=333\n"
        "Ambient Occlusion=7\nAmbient Intensity=1000\n");
    LoadLightBufferOptions(&stored, options, flags);
    EXPECT_EQ(flags, 6u);
    EXPECT_EQ(options.onWhat, 1u);
    EXPECT_EQ(options.resolution, 0u);
    EXPECT_FLOAT_EQ(options.intensity, 0.333f);
    EXPECT_EQ(options.ambientOcclusion, 1);
    EXPECT_FLOAT_EQ(options.ambientIntensity, 1.0f);
}

class ProjectChunks : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(ZVStart(nullptr), base::kOk);
        folder = std::filesystem::temp_directory_path() /
                 ("zenor_lamp_chunks_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Ck4vConvDoc document;
        std::string error;
        ASSERT_TRUE(document.OnOpenDocument(kSamples / "courtyard.3ds", &error)) << error;
        ASSERT_TRUE(document.OnSaveDocument(folder / "plain.rtr", &error)) << error;
        ProjectContents plain;
        ASSERT_TRUE(ReadProjectFile(folder / "plain.rtr", plain, &error)) << error;
        scene = plain.scene;
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        EXPECT_EQ(ZVStop(), base::kOk);
    }

    // A project of the scene and the given further chunks.
    std::filesystem::path Assemble(
        const char* name,
        const std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>& chunks) {
        const auto path = folder / name;
        persistence::CzoFullSaver file(path, &ProjectTypeGuid());
        EXPECT_TRUE(file.saver()->AddChunk(0x1001, scene));
        for (const auto& [id, bytes] : chunks) {
            EXPECT_TRUE(file.saver()->AddChunk(id, bytes));
        }
        EXPECT_TRUE(file.WriteFile());
        return path;
    }

    static std::vector<std::uint8_t> Lamps(std::uint32_t count,
                                           const std::vector<std::vector<std::uint8_t>>& lights) {
        base::ByteWriter out;
        out.U32(count);
        std::uint32_t groups = 1;
        for (const auto& light : lights) {
            out.U32(groups);
            groups <<= 1;
            out.U32(static_cast<std::uint32_t>(light.size()));
            out.Bytes(light);
        }
        return out.Take();
    }

    // A gradient background with a 2 x 1 picture in its second slot.
    static std::vector<std::uint8_t> Background(std::uint32_t version) {
        base::ByteWriter out;
        out.U32(version);
        out.U32(3);
        for (int c = 0; c < 4; ++c) {
            for (float v : {0.25f * c, 0.5f, 1.0f, 1.0f}) {
                out.F32(v);
            }
        }
        for (float v : {1.5f, 2.5f, 0.75f, 3.5f}) {  // A, B, angle, C
            out.F32(v);
        }
        out.U8(0);
        out.U8(1);
        for (float v : {0.1f, 0.9f, 0.2f, 0.8f}) {
            out.F32(v);
        }
        out.U32(7);
        out.U32(8);
        out.U8(1);
        out.U32(9);
        out.U32(10);
        EXPECT_EQ(out.bytes().size(), 123u);
        out.U32(0);  // no main picture
        image::Bitmap pixels(2, 1, 0xFFFF0000);
        pixels.at(1, 0) = 0xFF0000FF;
        const auto png = image::Encode(pixels, image::ImageFormat::Png);
        out.U32(2);
        out.U32(0);
        out.U32(static_cast<std::uint32_t>(png->size()));
        out.Bytes(*png);
        return out.Take();
    }

    std::filesystem::path folder;
    std::vector<std::uint8_t> scene;
};

TEST_F(ProjectChunks, HandMadeLampsAndBackgroundAreRead) {
    const auto spot = HandLightRecord(2, {0, 1, 0, 1}, {1, 2, 3}, {0, 0, -1});
    const auto sun = HandLightRecord(3, {1, 1, 0.5f, 1}, {0, 0, 0}, {0.6f, 0, -0.8f});
    const auto path =
        Assemble("hand.rtr", {{0x1007, Lamps(2, {spot, sun})}, {0x1008, Background(1)}});

    ProjectContents read;
    std::string error;
    ASSERT_TRUE(ReadProjectFile(path, read, &error)) << error;
    ASSERT_TRUE(read.lamps);
    ASSERT_EQ(read.lamps->size(), 2u);
    EXPECT_EQ((*read.lamps)[1].groups, 2u);
    LightDesc desc;
    ZVGetLightDesc((*read.lamps)[0].light.Get(), &desc);
    EXPECT_EQ(desc.light.type, gfx::LightType::Spot);
    EXPECT_EQ(desc.light.diffuse.g, 1.0f);
    EXPECT_NEAR(desc.light.position.z, 3.0f, 1e-5);
    ZVGetLightDesc((*read.lamps)[1].light.Get(), &desc);
    EXPECT_EQ(desc.light.type, gfx::LightType::Directional);
    EXPECT_NEAR(desc.light.direction.x, 0.6f, 1e-5);

    ASSERT_NE(read.background, nullptr);
    const BackgroundSettings& b = *read.background;
    EXPECT_EQ(b.kind, 3u);
    EXPECT_EQ(b.colour3.r, 0.5f);
    EXPECT_EQ(b.heightFactor, 1.5f);
    EXPECT_EQ(b.angle, 0.75f);
    EXPECT_EQ(b.verticalFieldOfView, 3.5f);
    EXPECT_EQ(b.fieldOfViewFit, 1);
    EXPECT_EQ(b.cropRectangle[3], 0.8f);
    EXPECT_EQ(b.wordK, 10u);
    EXPECT_EQ(b.stretched, 1);
    EXPECT_EQ(b.mainTexture, nullptr);
    ASSERT_EQ(b.images.size(), 2u);
    EXPECT_EQ(b.images[0], nullptr);
    ASSERT_NE(b.images[1], nullptr);
    image::Bitmap pixels;
    ASSERT_EQ(ZVGetTextureImage(b.images[1], &pixels), base::kOk);
    ASSERT_EQ(pixels.width, 2);
    EXPECT_EQ(pixels.at(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels.at(1, 0) & 0xFFFFFF, 0x0000FFu);

    // Written again, the lamps chunk is the same bytes, and the whole reads back alike.
    ASSERT_TRUE(WriteProjectFile(folder / "again.rtr", read, &error)) << error;
    const int fd = ::open((folder / "again.rtr").c_str(), O_RDONLY | O_CLOEXEC);
    persistence::CzoStorageFile storage(fd, true);
    persistence::CzoLoader loader(
        storage, [](const base::Guid&) { return true; }, "again");
    ASSERT_TRUE(loader.Load());
    EXPECT_EQ(loader.ReadChunk(0x1007), Lamps(2, {spot, sun}));
    ProjectContents again;
    ASSERT_TRUE(ReadProjectFile(folder / "again.rtr", again, &error)) << error;
    ASSERT_NE(again.background, nullptr);
    EXPECT_EQ(again.background->images.size(), 2u);
    EXPECT_NE(again.background->images[1], nullptr);
}

TEST_F(ProjectChunks, ADamagedLampOrBackgroundChunkIsLeftOutAlone) {
    const auto spot = HandLightRecord(2, {0, 1, 0, 1}, {1, 2, 3}, {0, 0, -1});
    auto cut = Lamps(1, {spot});
    cut.resize(cut.size() - 40);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> lamps;
        std::vector<std::uint8_t> background;
        bool lampsKept;
        bool backgroundKept;
    };
    auto shortBackground = Background(1);
    shortBackground.resize(100);
    const Case cases[] = {
        {"count beyond the bytes", Lamps(1000000, {spot}), Background(1), false, true},
        {"lamp cut short", cut, Background(1), false, true},
        {"unknown background version", Lamps(1, {spot}), Background(2), true, false},
        {"background cut short", Lamps(1, {spot}), shortBackground, true, false},
    };
    for (const Case& c : cases) {
        const auto path = Assemble("damaged.rtr", {{0x1007, c.lamps}, {0x1008, c.background}});
        ProjectContents read;
        std::string error;
        ASSERT_TRUE(ReadProjectFile(path, read, &error)) << c.name << ": " << error;
        EXPECT_EQ(read.lamps.has_value(), c.lampsKept) << c.name;
        EXPECT_EQ(read.background != nullptr, c.backgroundKept) << c.name;
        EXPECT_FALSE(read.scene.empty()) << c.name;
    }
    // The document takes the project's lamp, and without a readable background keeps the
    // default one.
    Ck4vConvDoc document;
    std::string error;
    ASSERT_TRUE(document.OnOpenDocument(folder / "damaged.rtr", &error)) << error;
    EXPECT_EQ(document.GetConversionJob()->GetLampCount(), 1u);
    EXPECT_EQ(document.GetBackgroundSettings(), nullptr);
}

TEST_F(ProjectChunks, AContainerKeepsTheLightGroupsAndTheBackground) {
    Ck4vConvDoc document;
    std::string error;
    ASSERT_TRUE(document.OnOpenDocument(kSamples / "courtyard.3ds", &error)) << error;
    EXPECT_EQ(document.GetConversionJob()->GetNonEmptyList(), nullptr);
    std::vector<StandardLights> table(2);
    for (float red : {1.0f, 0.2f}) {
        LightDesc desc;
        ZVInitLightDesc(&desc);
        desc.light.type = gfx::LightType::Directional;
        desc.light.diffuse = {red, 0.5f, 0.5f, 1};
        table[red < 1 ? 1 : 0].emplace_back(desc);
    }
    document.GetConversionJob()->SetLightTable(std::move(table));
    BackgroundSettings background;
    background.kind = 2;
    background.heightFactor = 0.25f;
    document.SetBackgroundSettings(&background);
    ASSERT_TRUE(document.OnSaveDocument(folder / "lit.e3d", &error)) << error;

    Ck4vConvDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(folder / "lit.e3d", &error)) << error;
    Ck4vConversionJob* job = reopened.GetConversionJob();
    ASSERT_NE(job->GetNonEmptyList(), nullptr);
    EXPECT_EQ(job->GetLightGroupCount(), 2u);
    EXPECT_TRUE(job->HasLight(1, 0));
    EXPECT_FALSE(job->HasLight(1, 1));
    EXPECT_TRUE(job->ReleaseLight(1, 0));
    EXPECT_FALSE(job->HasLight(1, 0));
    ASSERT_NE(reopened.GetBackgroundSettings(), nullptr);
    EXPECT_EQ(reopened.GetBackgroundSettings()->kind, 2u);
    EXPECT_EQ(reopened.GetBackgroundSettings()->heightFactor, 0.25f);
}

}  // namespace
}  // namespace converter
