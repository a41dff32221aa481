#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/geometry/mirror_planes.h"
#include "engine/geometry/object.h"
#include "engine/render/impostors.h"
#include "engine/render/offscreen_window.h"
#include "engine/resources/material.h"
#include "engine/resources/texture.h"
#include "geometry_fixtures.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "render_fixture.h"

namespace {

// A cube from -1 to 1 whose six faces, each cut into 3 x 3 squares (108 triangles), have six
// colours, so that the direction it is seen from shows.
GeometryArrays ColouredCube() {
    const float colours[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
    GeometryArrays geometry;
    for (int face = 0; face < 6; ++face) {
        const int axis = face / 2;
        const float side = face % 2 == 0 ? 1.0f : -1.0f;
        Material_* material = nullptr;
        ZVCreateMaterial(colours[face][0], colours[face][1], colours[face][2], 1, &material);
        PartRecord part;
        part.firstFace = static_cast<std::uint32_t>(geometry.FaceCount());
        part.faceCount = 18;
        part.material = material;
        const auto base = static_cast<std::uint32_t>(geometry.positions.size());
        for (int j = 0; j <= 3; ++j) {
            for (int i = 0; i <= 3; ++i) {
                const float a = -1 + 2.0f * static_cast<float>(i) / 3;
                const float b = -1 + 2.0f * static_cast<float>(j) / 3;
                float p[3];
                p[axis] = side;
                p[(axis + 1) % 3] = side > 0 ? a : b;
                p[(axis + 2) % 3] = side > 0 ? b : a;
                geometry.positions.push_back({{p[0], p[1], p[2]}, {0, 0}});
            }
        }
        for (std::uint32_t j = 0; j < 3; ++j) {
            for (std::uint32_t i = 0; i < 3; ++i) {
                const std::uint32_t k = base + j * 4 + i;
                geometry.indices.insert(geometry.indices.end(), {k, k + 1, k + 5, k, k + 5, k + 4});
            }
        }
        geometry.parts.push_back(part);
    }
    return geometry;
}

class Impostors : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        model = new Model_();
        ASSERT_EQ(model->BuildFromArrays(ColouredCube(), {}), base::kOk);
    }
    void TearDown() override {
        for (Object_*& object : copies) {
            ZVReleaseObject(&object);
        }
        ZVReleaseModel(&model);
        RenderTest::TearDown();
    }
    // 64 copies on an 8 x 8 grid, each turned its own way about z.
    void PlaceCopies() {
        for (int k = 0; k < 64; ++k) {
            const math::Mat4 at = math::RotationZ(0.3f * static_cast<float>(k)) *
                                  math::Translation({static_cast<float>(k % 8) * 3 - 10.5f,
                                                     static_cast<float>(k / 8) * 3 - 10.5f, 0});
            Object_* object = nullptr;
            ASSERT_EQ(ZVCreateObject(model, &object, &at), base::kOk);
            copies.push_back(object);
        }
    }

    // From far above and to the side, so that the copies are small.
    void Look(math::Vec3 eye = {30, -60, 50}, float height = 36, float farPlane = 200) {
        ZVReleaseView(&view);
        const math::Vec3 target{0, 0, 0}, up{0, 0, 1};
        ASSERT_EQ(ZVCreateView(&eye, &target, &up, 0, height * kWidth / kHeight, height, 1,
                               farPlane, &view),
                  base::kOk);
        params.view = view;
    }

    // From farther off over a grid of 16 x 8 copies, under the headlight.
    void LookOverTheWideGrid() {
        Look({30, -80, 60}, 60, 300);
        params.headlight = 1;
    }

    Model_* model = nullptr;
    std::vector<Object_*> copies;
};

TEST_F(Impostors, CellsAndDirections) {
    struct Cell {
        std::uint32_t row;
        std::int32_t top;
    };
    for (const Cell& c : {Cell{0, 0}, Cell{1, 51}, Cell{2, 102}, Cell{3, 154}, Cell{4, 205}}) {
        const gfx::Rect cell = AtlasCell(3, c.row, kAtlasWidth, kAtlasHeight);
        EXPECT_EQ(cell.top, c.top);
        EXPECT_EQ(cell.left, 192);
        EXPECT_EQ(cell.width(), 64);
        EXPECT_EQ(cell.height(), 51);
    }
    EXPECT_EQ(AtlasCellFor(0, 0, 1).row, 5u);     // from straight above: drawn from row 0
    EXPECT_EQ(AtlasCellFor(1, 0, 0).column, 4u);  // from the +x side
    EXPECT_EQ(AtlasCellFor(1, 0, 0).row, 2u);
    EXPECT_EQ(AtlasCellFor(-1, 0, 0).column, 8u);  // wraps onto column 0
}

TEST_F(Impostors, ACaptureLeavesTheObjectWhereItWas) {
    const math::Mat4 at = math::RotationZ(0.4f) * math::Translation({1, 2, 3});
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(model, &object, &at), base::kOk);
    copies.push_back(object);
    const math::Mat4 world = object->world();
    const math::Mat4 inverse = object->inverseWorld();
    gfx::Device& device = *EngineMainDevice();
    const auto target = device.GetRenderTarget();
    CaptureLightBuffer(*object, 0);
    EXPECT_EQ(object->world(), world);
    EXPECT_EQ(object->inverseWorld(), inverse);
    EXPECT_EQ(device.GetRenderTarget(), target);
    ASSERT_NE(object->impostorAtlas, nullptr);
    EXPECT_EQ(object->atlasKey, 0u);
    image::Bitmap atlas;
    ASSERT_EQ(ZVGetTextureImage(object->impostorAtlas, &atlas), base::kOk);
    DumpPicture(atlas, "impostor_atlas");
    ASSERT_EQ(atlas.width, 512);
    ASSERT_EQ(atlas.height, 256);
    // Every cell shows the cube in its middle on a transparent ground.
    for (std::uint32_t i = 0; i < kAtlasColumns; ++i) {
        for (std::uint32_t j = 0; j < kAtlasRows; ++j) {
            const gfx::Rect cell = AtlasCell(i, j, 512, 256);
            const image::Argb middle =
                atlas.at((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
            EXPECT_EQ(middle >> 24, 0xFFu) << i << " " << j;
            EXPECT_EQ(atlas.at(cell.left, cell.top) >> 24, 0u) << i << " " << j;
        }
    }
    // A second capture for another key replaces the atlas.
    CaptureLightBuffer(*object, 3);
    EXPECT_EQ(object->atlasKey, 3u);
    EXPECT_NE(object->impostorAtlas, nullptr);
}

// The shadow mode keeps the farthest surface: its frame must still show the object, darkly on
// the clear colour; modes past 5 are refused.
TEST_F(Impostors, TheSimpleFrameDrawsTheShadowModeOverItsClear) {
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(model, &object, nullptr), base::kOk);
    copies.push_back(object);
    constexpr std::uint32_t kSide = 64;
    CZVBackBWnd window(kSide, kSide);
    ASSERT_NE(window.BackBuffer(), nullptr);
    const math::Vec3 eye{-10, 0, 0}, target{0, 0, 0}, up{0, 0, 1};
    View_* side = nullptr;
    ASSERT_EQ(ZVCreateView(&eye, &target, &up, 1, 4, 4, 1, 20, &side), base::kOk);
    gfx::Device& device = *EngineMainDevice();
    const auto savedTarget = device.GetRenderTarget();
    const auto savedDepth = device.GetDepthStencilSurface();
    std::shared_ptr<gfx::Texture> picture;
    std::shared_ptr<gfx::Surface> depth;
    ASSERT_GE(device.CreateTexture(kSide, kSide, 1, gfx::usage::kRenderTarget,
                                   gfx::Format::A8R8G8B8, gfx::Pool::Default, &picture),
              0);
    ASSERT_GE(device.CreateDepthStencilSurface(kSide, kSide, gfx::Format::D24S8, 0, &depth), 0);
    device.SetRenderTarget(picture->GetSurfaceLevel(0));
    device.SetDepthStencilSurface(depth);
    EXPECT_EQ(RenderSimpleFrame(window.BackBuffer(), side, 6, 0xFFFFFFFF, *object), base::kFail);
    EXPECT_EQ(RenderSimpleFrame(window.BackBuffer(), side, 3, 0xFFFFFFFF, *object), base::kOk);
    gfx::LockedRect pixels;
    ASSERT_GE(picture->LockRect(0, &pixels), 0);
    auto at = [&pixels](std::uint32_t x, std::uint32_t y) {
        std::uint32_t texel = 0;
        std::memcpy(&texel,
                    static_cast<const std::uint8_t*>(pixels.bits) + y * pixels.pitch + x * 4, 4);
        return texel & 0xFFFFFF;
    };
    EXPECT_NE(at(kSide / 2, kSide / 2), 0xFFFFFFu);
    EXPECT_EQ(at(1, 1), 0xFFFFFFu);
    picture->UnlockRect(0);
    device.SetRenderTarget(savedTarget);
    device.SetDepthStencilSurface(savedDepth);
    ZVReleaseView(&side);
}

// 64 far copies drawn from one atlas look like the copies drawn in full.
TEST_F(Impostors, FarCopiesFromTheAtlasResembleTheRealDraw) {
    PlaceCopies();
    Look();
    params.headlight = 1;
    const image::Bitmap real = Render(copies);
    params.impostorThreshold = 1000;
    const image::Bitmap drawn = Render(copies);
    DumpPicture(real, "impostor_real");
    DumpPicture(drawn, "impostor_drawn");
    ASSERT_NE(copies.front()->impostorAtlas, nullptr);
    for (Object_* copy : copies) {
        EXPECT_EQ(copy->impostorAtlas, copies.front()->impostorAtlas);
    }
    int covered = 0, agree = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb a = PixelAt(real, x, y);
            const Rgb b = PixelAt(drawn, x, y);
            const bool onA = a != Rgb{58, 110, 165};
            const bool onB = b != Rgb{58, 110, 165};
            covered += onA ? 1 : 0;
            agree += onA == onB ? 1 : 0;
        }
    }
    EXPECT_GT(covered, kWidth * kHeight / 10);
    EXPECT_GT(agree, kWidth * kHeight * 9 / 10);
}

// Copies of one model that look different are captured apart: with half the copies red and
// half white, the impostor frame is still half red and half white.
TEST_F(Impostors, CopiesInOtherMaterialsGetAtlasesOfTheirOwn) {
    Material_* red = nullptr;
    Material_* white = nullptr;
    ASSERT_EQ(ZVCreateMaterial(1, 0, 0, 1, &red), base::kOk);
    ASSERT_EQ(ZVCreateMaterial(1, 1, 1, 1, &white), base::kOk);
    for (int k = 0; k < 128; ++k) {
        const math::Mat4 at = math::RotationZ(0.3f * static_cast<float>(k)) *
                              math::Translation({static_cast<float>(k % 16) * 3 - 22.5f,
                                                 static_cast<float>(k / 16) * 3 - 10.5f, 0});
        Object_* object = nullptr;
        ASSERT_EQ(ZVCreateObject(model, &object, &at), base::kOk);
        for (std::uint32_t part = 0; part < model->PartCount(); ++part) {
            ASSERT_EQ(object->ApplyPartMaterial(k % 2 == 0 ? red : white, part), base::kOk);
        }
        copies.push_back(object);
    }
    LookOverTheWideGrid();
    const auto count = [](const image::Bitmap& shown, bool wantRed) {
        int found = 0;
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                const Rgb c = PixelAt(shown, x, y);
                const bool isRed = c.r > 60 && c.g < c.r / 3 && c.b < c.r / 3;
                const bool isWhite =
                    c.r > 60 && std::abs(c.r - c.g) < 12 && std::abs(c.r - c.b) < 12;
                found += (wantRed ? isRed : isWhite) ? 1 : 0;
            }
        }
        return found;
    };
    const image::Bitmap real = Render(copies);
    params.impostorThreshold = 1000;
    const image::Bitmap drawn = Render(copies);
    DumpPicture(real, "impostor_two_materials_real");
    DumpPicture(drawn, "impostor_two_materials_drawn");
    ASSERT_NE(copies[0]->impostorAtlas, nullptr);
    EXPECT_EQ(copies[2]->impostorAtlas, copies[0]->impostorAtlas);
    EXPECT_NE(copies[1]->impostorAtlas, copies[0]->impostorAtlas);
    for (const bool wantRed : {true, false}) {
        SCOPED_TRACE(wantRed ? "red" : "white");
        EXPECT_GT(count(real, wantRed), 100);
        EXPECT_GT(count(drawn, wantRed), count(real, wantRed) / 2);
    }
    ZVReleaseMaterial(&red);
    ZVReleaseMaterial(&white);
}

// Every way in which a copy can look different keeps it out of its look-alikes' atlas, whether
// it looked different from the start or was changed after an atlas was shared.
TEST_F(Impostors, EachDifferenceInLooksGetsAnAtlasOfItsOwn) {
    struct Case {
        const char* name;
        void (*change)(Object_&);
    };
    const Case cases[] = {
        {"brightness", [](Object_& o) { ZVSetObjectBrightness(&o, 1, 0.4f); }},
        {"tint",
         [](Object_& o) {
             o.tint = true;
             o.tintColour = {1, 0, 0};
         }},
        {"handedness",
         [](Object_& o) {
             const math::Mat4 turned = math::Scaling({-1, 1, 1}) * o.world();
             ZVSetObjectTransformRaw(&o, &turned);
         }},
        {"deformation",
         [](Object_& o) {
             o.SetDeformations({{{1, 0, 0, 0}, 1, 1.5f, 0}});
         }},
    };
    LookOverTheWideGrid();
    params.impostorThreshold = 1000;
    for (const Case& c : cases) {
        for (const bool changedLater : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (changedLater ? ", changed later" : ""));
            for (int k = 0; k < 128; ++k) {
                const math::Mat4 at =
                    math::Translation({static_cast<float>(k % 16) * 3 - 22.5f,
                                       static_cast<float>(k / 16) * 3 - 10.5f, 0});
                Object_* object = nullptr;
                ASSERT_EQ(ZVCreateObject(model, &object, &at), base::kOk);
                copies.push_back(object);
            }
            const auto changeOdd = [&] {
                for (std::size_t k = 1; k < copies.size(); k += 2) {
                    c.change(*copies[k]);
                }
            };
            if (changedLater) {
                Render(copies);
                ASSERT_NE(copies[0]->impostorAtlas, nullptr);
                ASSERT_EQ(copies[1]->impostorAtlas, copies[0]->impostorAtlas);
            }
            changeOdd();
            Render(copies);
            ASSERT_NE(copies[0]->impostorAtlas, nullptr);
            EXPECT_EQ(copies[2]->impostorAtlas, copies[0]->impostorAtlas);
            EXPECT_NE(copies[1]->impostorAtlas, nullptr);
            EXPECT_NE(copies[1]->impostorAtlas, copies[0]->impostorAtlas);
            EXPECT_EQ(copies[3]->impostorAtlas, copies[1]->impostorAtlas);
            for (Object_*& object : copies) {
                ZVReleaseObject(&object);
            }
            copies.clear();
        }
    }
}

// A mirror shows far copies as they are drawn in full: the frame with impostors and a floor
// mirror under the grid shows the same reflections as the frame that draws every copy.
TEST_F(Impostors, AMirrorUnderFarCopiesReflectsThem) {
    PlaceCopies();
    Look();
    params.headlight = 1;
    Material_* glass = nullptr;
    ASSERT_EQ(ZVCreateMaterial(0.3f, 0.3f, 0.3f, 0.5f, &glass), base::kOk);
    GeometryArrays floor;
    AddQuad(floor, 0, 0, 0, glass);
    auto* floorModel = new Model_();
    ASSERT_EQ(floorModel->BuildFromArrays(std::move(floor), {}), base::kOk);
    PlaneSettings settings = GetPlaneSettings(floorModel->parts()[0]);
    settings.mirror = 1;
    settings.mirrorPlane = {0, 0, 1, 0};
    ASSERT_EQ(ZVSetModelPartMirror(floorModel, 0, 0, &settings), base::kOk);
    const math::Mat4 under = math::Scaling({14, 14, 1}) * math::Translation({0, 0, -2});
    Object_* mirror = nullptr;
    ASSERT_EQ(ZVCreateObject(floorModel, &mirror, &under), base::kOk);
    std::vector<Object_*> scene = copies;
    scene.push_back(mirror);

    params.mode = render_mode::kMirrors;
    const image::Bitmap real = Render(scene);
    params.impostorThreshold = 1000;
    const image::Bitmap drawn = Render(scene);
    params.impostorThreshold = 0;
    params.mode = 0;
    const image::Bitmap plain = Render(scene);
    DumpPicture(real, "impostor_mirror_real");
    DumpPicture(drawn, "impostor_mirror_drawn");
    ASSERT_NE(copies.front()->impostorAtlas, nullptr);
    // The pixels the reflections change, and how many of them the impostor frame shows alike.
    int reflected = 0, alike = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb r = PixelAt(real, x, y);
            const Rgb p = PixelAt(plain, x, y);
            if (std::abs(r.r - p.r) + std::abs(r.g - p.g) + std::abs(r.b - p.b) < 30) {
                continue;
            }
            ++reflected;
            const Rgb d = PixelAt(drawn, x, y);
            alike += std::abs(r.r - d.r) + std::abs(r.g - d.g) + std::abs(r.b - d.b) < 60 ? 1 : 0;
        }
    }
    EXPECT_GT(reflected, kWidth * kHeight / 40);
    EXPECT_GT(alike, reflected * 8 / 10) << reflected;
    ZVReleaseObject(&mirror);
    ZVReleaseModel(&floorModel);
    ZVReleaseMaterial(&glass);
}

}  // namespace
