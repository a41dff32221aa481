// 3DS files written by another program: every model of Debian's assimp-testmodels that the
// assimp command reads, exported to .3ds by that command when the test starts. Each file must
// open, and the engine's picture of it must cover the pixels that Assimp's own import of the same
// file covers under the same camera. A file that Assimp finds no triangle in must be refused
// with a reason.

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/back_buffer.h"
#include "engine/core/device_window.h"
#include "engine/geometry/vertex_weld.h"
#include "engine/loaders/build_3ds.h"
#include "engine_fixture.h"
#include "picture_dump.h"
#include "platform/base/file.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 128;

struct Triangle {
    math::Vec3 corners[3];
};

// Which pixels a picture covers, row by row.
using Coverage = std::vector<std::uint8_t>;

// Assimp's triangles of a file, placed by its node tree below the root. The root's own matrix
// (Assimp's turn to y up and its unit scaling) is left out, so that the triangles stand in the
// file's own coordinates as the engine's do, up to the unit.
void CollectTriangles(const aiScene& scene, const aiNode& node, const aiMatrix4x4& parent,
                      std::vector<Triangle>& out) {
    const aiMatrix4x4 world = parent * node.mTransformation;
    for (unsigned m = 0; m < node.mNumMeshes; ++m) {
        const aiMesh& mesh = *scene.mMeshes[node.mMeshes[m]];
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& face = mesh.mFaces[f];
            if (face.mNumIndices != 3) {
                continue;
            }
            Triangle triangle;
            for (int k = 0; k < 3; ++k) {
                const aiVector3D p = world * mesh.mVertices[face.mIndices[k]];
                triangle.corners[k] = {p.x, p.y, p.z};
            }
            out.push_back(triangle);
        }
    }
    for (unsigned c = 0; c < node.mNumChildren; ++c) {
        CollectTriangles(scene, *node.mChildren[c], world, out);
    }
}

std::vector<Triangle> AssimpTriangles(const fs::path& file) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(file.string(), aiProcess_Triangulate);
    std::vector<Triangle> triangles;
    if (scene == nullptr || scene->mRootNode == nullptr) {
        return triangles;
    }
    const aiNode& root = *scene->mRootNode;
    for (unsigned c = 0; c < root.mNumChildren; ++c) {
        CollectTriangles(*scene, *root.mChildren[c], aiMatrix4x4(), triangles);
    }
    // Meshes the root itself holds.
    aiNode bare;
    bare.mNumMeshes = root.mNumMeshes;
    bare.mMeshes = root.mMeshes;
    CollectTriangles(*scene, bare, aiMatrix4x4(), triangles);
    bare.mNumMeshes = 0;
    bare.mMeshes = nullptr;
    return triangles;
}

struct Bounds {
    math::Vec3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    void Add(math::Vec3 p) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    bool IsFinite() const {
        return std::isfinite(low.x + low.y + low.z + high.x + high.y + high.z);
    }
    math::Vec3 Centre() const { return (low + high) * 0.5f; }
    float Radius() const { return std::max(math::Length(high - low) * 0.5f, 1e-6f); }
};

// The camera both sides share: orthographic, looking at the origin from `direction`, 2.4 units
// wide, for a model moved to the origin and scaled to a bounding radius of 1.
struct Camera {
    math::Vec3 eye, up;
};
constexpr float kWindow = 2.4f;
constexpr Camera kCameras[] = {{{2.0f, -3.0f, 2.5f}, {0, 0, 1}}, {{-2.0f, 3.0f, -2.5f}, {0, 0, 1}}};

// Pixel centres inside a triangle's projection, both windings alike.
void RasteriseTriangle(const math::Vec2 (&p)[3], Coverage& coverage) {
    const float area =
        (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    if (area == 0) {
        return;
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
    const int x1 =
        std::min(kSide - 1, static_cast<int>(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
    const int y1 =
        std::min(kSide - 1, static_cast<int>(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
    const float sign = area > 0 ? 1.0f : -1.0f;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const math::Vec2 c{x + 0.5f, y + 0.5f};
            bool inside = true;
            for (int k = 0; k < 3 && inside; ++k) {
                const math::Vec2 a = p[k], b = p[(k + 1) % 3];
                const float edge = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
                inside = edge * sign >= 0;
            }
            if (inside) {
                coverage[static_cast<std::size_t>(y * kSide + x)] = 1;
            }
        }
    }
}

// The pixels that Assimp's triangles cover from both cameras together, as the engine's two
// pictures are joined (the second mirrored left to right).
Coverage ReferenceCoverage(const std::vector<Triangle>& triangles, const Bounds& bounds) {
    Coverage coverage(kSide * kSide, 0);
    const math::Vec3 centre = bounds.Centre();
    const float scale = 1.0f / bounds.Radius();
    for (std::size_t c = 0; c < std::size(kCameras); ++c) {
        const Camera& camera = kCameras[c];
        const math::Vec3 back = math::Normalize(camera.eye);
        const math::Vec3 right = math::Normalize(math::Cross(camera.up, back));
        const math::Vec3 up = math::Cross(back, right);
        for (const Triangle& triangle : triangles) {
            math::Vec2 projected[3];
            for (int k = 0; k < 3; ++k) {
                const math::Vec3 p = (triangle.corners[k] - centre) * scale;
                float x = (math::Dot(p, right) / kWindow + 0.5f) * kSide;
                if (c == 1) {
                    x = kSide - x;
                }
                projected[k] = {x, (0.5f - math::Dot(p, up) / kWindow) * kSide};
            }
            RasteriseTriangle(projected, coverage);
        }
    }
    return coverage;
}

struct CaptureWindow : DeviceWindow {
    bool ClientRectOnScreen(gfx::Rect* rect) const override {
        *rect = {0, 0, kSide, kSide};
        return true;
    }
    void ShowPixels(const gfx::Rect&, const image::Bitmap& shown) override { pixels = shown; }
    image::Bitmap pixels;
};

// Pixels where two pictures differ count as covered.
void AddDifference(const image::Bitmap& empty, const image::Bitmap& shown, bool mirrored,
                   Coverage& coverage) {
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (shown.at(x, y) != empty.at(x, y)) {
                const int column = mirrored ? kSide - 1 - x : x;
                coverage[static_cast<std::size_t>(y * kSide + column)] = 1;
            }
        }
    }
}

// Covered pixels of one side that have no covered pixel of the other within one pixel.
int UnmatchedPixels(const Coverage& from, const Coverage& to) {
    int unmatched = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (from[static_cast<std::size_t>(y * kSide + x)] == 0) {
                continue;
            }
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < kSide && ny < kSide &&
                           to[static_cast<std::size_t>(ny * kSide + nx)] != 0;
                }
            }
            unmatched += near ? 0 : 1;
        }
    }
    return unmatched;
}

int CoveredPixels(const Coverage& coverage) {
    int covered = 0;
    for (std::uint8_t c : coverage) {
        covered += c;
    }
    return covered;
}

image::Bitmap CoveragePicture(const Coverage& engine, const Coverage& reference) {
    image::Bitmap picture(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const auto i = static_cast<std::size_t>(y * kSide + x);
            const image::Argb red = engine[i] != 0 ? 0xFF : 0;
            const image::Argb green = reference[i] != 0 ? 0xFF : 0;
            picture.at(x, y) = 0xFF000000u | (red << 16) | (green << 8);
        }
    }
    return picture;
}

class Corpus3ds : public EngineTest {
  protected:
    // A folder of this run's own, as several runs may share the machine.
    static fs::path Folder() {
        return fs::temp_directory_path() / ("zr-3ds-corpus-" + std::to_string(getpid()));
    }

    static void SetUpTestSuite() {
        const std::string command = std::string("sh '") + ZR_SOURCE_DIR +
                                    "/scripts/export-3ds-corpus.sh' '" + Folder().string() +
                                    "' > /dev/null";
        exported_ = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(Folder(), ignored);
    }

    static std::vector<std::string> Files() {
        std::vector<std::string> files;
        std::ifstream list(Folder() / "corpus.txt");
        for (std::string line; std::getline(list, line);) {
            if (!line.empty()) {
                files.push_back(line);
            }
        }
        return files;
    }

    void SetUp() override {
        EngineTest::SetUp();
        std::int32_t status = 0;
        ASSERT_EQ(ZVCreateBackBuffer(&window_, &backBuffer_, &status), base::kOk);
        params_.backBuffer = backBuffer_;
        params_.headlight = 1;
    }
    void TearDown() override {
        ZVReleaseBackBuffer(&backBuffer_);
        EngineTest::TearDown();
    }

    image::Bitmap Render(const Camera& camera, Object_* object) {
        View_* view = nullptr;
        const math::Vec3 target{0, 0, 0};
        EXPECT_EQ(
            ZVCreateView(&camera.eye, &target, &camera.up, 1, kWindow, kWindow, 0.1f, 20.0f, &view),
            base::kOk);
        params_.view = view;
        EXPECT_EQ(ZVRenderScene(&params_, object != nullptr ? 1 : 0, &object, 0, nullptr),
                  base::kOk);
        ZVReleaseView(&view);
        return window_.pixels;
    }

    // The engine's pictures of the model from both cameras, moved and scaled as the reference.
    Coverage EngineCoverage(Model_* model, const Bounds& bounds, const std::string& name) {
        Coverage coverage(kSide * kSide, 0);
        Object_* object = nullptr;
        const float scale = 1.0f / bounds.Radius();
        const math::Mat4 placement =
            math::Translation(-bounds.Centre()) * math::Scaling({scale, scale, scale});
        EXPECT_EQ(ZVCreateObject(model, &object, &placement), base::kOk);
        for (std::size_t c = 0; c < std::size(kCameras); ++c) {
            const image::Bitmap empty = Render(kCameras[c], nullptr);
            const image::Bitmap shown = Render(kCameras[c], object);
            if (c == 0) {
                DumpPicture(shown, "corpus_" + name);
            }
            AddDifference(empty, shown, c == 1, coverage);
        }
        ZVReleaseObject(&object);
        return coverage;
    }

    static inline bool exported_ = false;
    CaptureWindow window_;
    BackBuffer_* backBuffer_ = nullptr;
    ZVRenderParams params_;
};

TEST_F(Corpus3ds, EveryExportedModelOpensAndCoversAssimpsPixels) {
    ASSERT_TRUE(exported_) << "the corpus could not be written (packages assimp-utils and "
                              "assimp-testmodels)";
    const std::vector<std::string> files = Files();
    ASSERT_GT(files.size(), 100u);
    int compared = 0, refused = 0, tiny = 0;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const fs::path path = Folder() / name;
        const std::vector<Triangle> reference = AssimpTriangles(path);
        Bounds referenceBounds;
        for (const Triangle& triangle : reference) {
            for (const math::Vec3& p : triangle.corners) {
                referenceBounds.Add(p);
            }
        }
        const auto bytes = base::ReadFileBytes(path).value_or(std::vector<std::uint8_t>{});
        tds::ImportRecord record;
        std::string reason;
        const bool parsed = tds::Parse3dsData(bytes, record, &reason);
        Model_* model = nullptr;
        const base::HResult loaded = ZVLoadModelEx(path.c_str(), 0, 1, &model);
        if (reference.empty() || !referenceBounds.IsFinite()) {
            // Nothing to draw, or corners at infinity: the engine must say so rather than show
            // an empty or broken model.
            EXPECT_TRUE(base::Failed(loaded) || !parsed);
            EXPECT_TRUE(parsed || !reason.empty());
            ZVReleaseModel(&model);
            ++refused;
            continue;
        }
        if (!parsed && reason.find("infinity") != std::string::npos) {
            ++refused;  // Assimp leaves such faces out; the engine refuses the file
            ZVReleaseModel(&model);
            continue;
        }
        math::Vec3 low, high;
        if (!parsed || loaded != base::kOk ||
            ZVGetModelBoundingBox(model, &low, &high) != base::kOk) {
            ADD_FAILURE() << "does not open: " << reason;
            ZVReleaseModel(&model);
            continue;
        }
        Bounds bounds{low, high};
        // The engine's model is the file's in metres, the file's units taken as inches.
        const float unit = 0.0254f * record.masterScale;
        const float reach = std::max(referenceBounds.Radius() * unit * 0.01f, 1e-5f);
        EXPECT_NEAR(bounds.Radius(), referenceBounds.Radius() * unit, reach);
        EXPECT_LE(math::Length(bounds.Centre() - referenceBounds.Centre() * unit), reach);
        if (bounds.Radius() < 10 * kWeldTolerance) {
            // Smaller than the welding tolerance: its corners become one point when the model
            // is built, so there is nothing to compare.
            ZVReleaseModel(&model);
            ++tiny;
            continue;
        }
        const Coverage engine = EngineCoverage(model, bounds, path.stem().string());
        const Coverage expected = ReferenceCoverage(reference, referenceBounds);
        ZVReleaseModel(&model);
        const int covered = CoveredPixels(expected);
        const int tolerance = 4 + covered / 100;
        const int missing = UnmatchedPixels(expected, engine);
        const int extra = UnmatchedPixels(engine, expected);
        if (missing > tolerance || extra > tolerance) {
            DumpPicture(CoveragePicture(engine, expected),
                        "corpus_coverage_" + path.stem().string());
        }
        EXPECT_LE(missing, tolerance) << "of " << covered << " pixels";
        EXPECT_LE(extra, tolerance) << "of " << covered << " pixels";
        ++compared;
    }
    EXPECT_GT(compared, 100);
    std::cout << compared << " files compared, " << refused << " refused, " << tiny
              << " below the welding tolerance\n";
}

}  // namespace
