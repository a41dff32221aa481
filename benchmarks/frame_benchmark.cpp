// 1280 x 720 frames drawn by the engine and read back, beside the least OpenGL loop that draws
// and reads back the same lit triangles: one directional light, no multisampling on either side.
// Two scenes: the million-triangle grid file as one object, and 5,000 small objects that each
// take one draw call. The bare loop talks to OpenGL itself, since it is the yardstick for
// everything the device layer adds.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/back_buffer.h"
#include "engine/core/device_window.h"
#include "engine/geometry/model.h"
#include "engine/loaders/build_3ds.h"
#include "engine/loaders/object_loader.h"
#include "engine/picture_dump.h"
#include "engine/render/render_params.h"
#include "engine/render/view.h"
#include "engine/zv_api.h"
#include "generated_models.h"
#include "platform/gfx/gl_context.h"
#include "platform/image/bitmap.h"
#include "platform/math/matrix.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr float kAspect = static_cast<float>(kWidth) / kHeight;
// 3DS files count in inches; the engine's models are in metres.
constexpr float kUnit = tds::kInchesToMetres;
constexpr float kNear = 0.1f * kUnit;
constexpr float kFar = 200.0f * kUnit;

// The million-triangle grid file: 49 meshes of 101 x 101 cells.
constexpr int kGridMeshes = 49;
constexpr int kGridCells = 101;
// The scene of many small objects: one mesh of 12 x 12 cells (288 triangles) placed 5,000
// times, 100 to a row, 1.1 inches apart.
constexpr int kSmallCells = 12;
constexpr int kSmallColumns = 100;
constexpr int kSmallRows = 50;
constexpr float kSmallSpacing = 1.1f;

// Looking straight down the z axis at a point of the xy plane, in file units: the view is
// `height` high where it meets the plane, `distance` away from the eye.
struct TopView {
    float centreX, centreY;
    float height, distance;
};

constexpr TopView kGridView{3.8f, 3.8f, 8.0f, 9.0f};
constexpr TopView kSmallObjectsView{kSmallColumns * kSmallSpacing / 2,
                                    kSmallRows* kSmallSpacing / 2, 64.0f, 72.0f};

// Where each small object stands, in file units.
std::vector<math::Vec3> SmallObjectOffsets() {
    std::vector<math::Vec3> offsets;
    for (int row = 0; row < kSmallRows; ++row) {
        for (int column = 0; column < kSmallColumns; ++column) {
            offsets.push_back({static_cast<float>(column) * kSmallSpacing,
                               static_cast<float>(row) * kSmallSpacing, 0.0f});
        }
    }
    return offsets;
}

struct ReadBackWindow : DeviceWindow {
    bool ClientRectOnScreen(gfx::Rect* rect) const override {
        *rect = {0, 0, kWidth, kHeight};
        return true;
    }
    void ShowPixels(const gfx::Rect&, const image::Bitmap& shown) override {
        benchmark::DoNotOptimize(shown.pixels.data());
        last = shown;
    }
    image::Bitmap last;
};

// A model file placed once for every offset (none: once where it stands), seen through a
// 1280 x 720 view.
class EngineScene {
  public:
    EngineScene(const std::string& file, const TopView& top,
                const std::vector<math::Vec3>& offsets) {
        if (ZVStart(nullptr) != base::kOk) {
            return;
        }
        started_ = true;
        std::int32_t status = 0;
        const math::Vec3 eye{top.centreX * kUnit, top.centreY * kUnit, top.distance * kUnit};
        const math::Vec3 target{top.centreX * kUnit, top.centreY * kUnit, 0.0f};
        const math::Vec3 up{0, 1, 0};
        ready_ = ZVCreateBackBuffer(&window, &backBuffer, &status) == base::kOk &&
                 ZVLoadModel(file.c_str(), &model_) == base::kOk &&
                 ZVCreateView(&eye, &target, &up, 0, top.height * kUnit * kAspect,
                              top.height * kUnit, kNear, kFar, &view) == base::kOk;
        for (std::size_t i = 0; ready_ && i < std::max<std::size_t>(offsets.size(), 1); ++i) {
            const math::Mat4 placement =
                math::Translation(offsets.empty() ? math::Vec3{} : offsets[i] * kUnit);
            Object_* object = nullptr;
            ready_ = ZVCreateObject(model_, &object, &placement) == base::kOk;
            objects.push_back(object);
        }
    }
    ~EngineScene() {
        ZVReleaseView(&view);
        for (Object_*& object : objects) {
            ZVReleaseObject(&object);
        }
        ZVReleaseModel(&model_);
        ZVReleaseBackBuffer(&backBuffer);
        if (started_) {
            ZVStop();
        }
    }
    EngineScene(const EngineScene&) = delete;
    EngineScene& operator=(const EngineScene&) = delete;

    // False with the reason given to the benchmark.
    bool Ready(benchmark::State& state) const {
        if (!ready_) {
            state.SkipWithError(started_ ? "the scene could not be set up"
                                         : "the engine did not start");
        }
        return ready_;
    }

    ReadBackWindow window;
    BackBuffer_* backBuffer = nullptr;
    std::vector<Object_*> objects;
    View_* view = nullptr;

  private:
    Model_* model_ = nullptr;
    bool started_ = false;
    bool ready_ = false;
};

void RunEngineFrames(benchmark::State& state, EngineScene& scene, const char* dumpName) {
    if (!scene.Ready(state)) {
        return;
    }
    ZVRenderParams params;
    params.backBuffer = scene.backBuffer;
    params.view = scene.view;
    params.headlight = 1;
    const auto count = static_cast<std::uint32_t>(scene.objects.size());
    // One frame first, untimed, as on the bare loop's side: the first draws compile the
    // driver's code for their programs, which a steady frame does not pay.
    if (ZVRenderScene(&params, count, scene.objects.data(), 0, nullptr) != base::kOk) {
        state.SkipWithError("the frame failed");
        return;
    }
    for (auto _ : state) {
        if (ZVRenderScene(&params, count, scene.objects.data(), 0, nullptr) != base::kOk) {
            state.SkipWithError("the frame failed");
            break;
        }
    }
    state.counters["objects"] = count;
    DumpPicture(scene.window.last, dumpName);
}

void BM_Frame_Zenor(benchmark::State& state) {
    EngineScene scene(bench::GridFile3ds(kGridMeshes, kGridCells), kGridView, {});
    RunEngineFrames(state, scene, "bench_frame_engine");
}

void BM_FrameSmallObjects_Zenor(benchmark::State& state) {
    EngineScene scene(bench::GridFile3ds(1, kSmallCells), kSmallObjectsView, SmallObjectOffsets());
    RunEngineFrames(state, scene, "bench_frame_small_engine");
}

// One pick through the middle of the grid's view, to set beside a frame of it. A frame is drawn
// first, as in the program, so that the pick reads the buffers as they are once drawn.
void BM_Pick_Zenor(benchmark::State& state) {
    EngineScene scene(bench::GridFile3ds(kGridMeshes, kGridCells), kGridView, {});
    if (!scene.Ready(state)) {
        return;
    }
    ZVRenderParams params;
    params.backBuffer = scene.backBuffer;
    params.view = scene.view;
    params.headlight = 1;
    if (ZVRenderScene(&params, 1, scene.objects.data(), 0, nullptr) != base::kOk) {
        state.SkipWithError("the frame failed");
        return;
    }
    const math::Vec3 point{0.1f, -0.2f, 0};
    for (auto _ : state) {
        PickResult result;
        if (ZVPickObjects(false, scene.view, 0, 0, nullptr, 1, scene.objects.data(), &point, 0,
                          &result) != base::kOk ||
            result.hit == 0) {
            state.SkipWithError("the pick missed the grid");
            break;
        }
        ZVReleaseMaterial(&result.material);
    }
}

// The grid file's meshes as plain arrays: position and normal per vertex, three indices per
// triangle.
struct GridArrays {
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
};

GridArrays BuildGridArrays(int meshes, int cells) {
    GridArrays grid;
    const int side = cells + 1;
    for (int mesh = 0; mesh < meshes; ++mesh) {
        const auto first = static_cast<std::uint32_t>(grid.vertices.size() / 6);
        for (int row = 0; row < side; ++row) {
            for (int column = 0; column < side; ++column) {
                const bench::GridPoint p = bench::RippledGridPoint(mesh, cells, column, row);
                grid.vertices.insert(grid.vertices.end(),
                                     {p.x * kUnit, p.y * kUnit, p.z * kUnit, p.nx, p.ny, p.nz});
            }
        }
        for (int row = 0; row < cells; ++row) {
            for (int column = 0; column < cells; ++column) {
                for (std::uint32_t index : bench::GridCellTriangles(cells, column, row)) {
                    grid.indices.push_back(first + index);
                }
            }
        }
    }
    return grid;
}

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 viewProjection;
uniform mat4 world;
out vec3 shadedNormal;
void main() {
    shadedNormal = mat3(world) * normal;
    gl_Position = viewProjection * world * vec4(position, 1.0);
})";

constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 shadedNormal;
out vec4 colour;
void main() {
    float lit = max(dot(normalize(shadedNormal), vec3(0.0, 0.0, 1.0)), 0.0);
    colour = vec4(vec3(0.2) + vec3(0.7, 0.6, 0.5) * lit, 1.0);
})";

GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The least OpenGL that draws lit triangles into a 1280 x 720 frame and reads it back: one
// framebuffer, one vertex and one index buffer, one program.
class BareLoop {
  public:
    BareLoop(const GridArrays& grid, const TopView& top) {
        display_ = gfx::gl::Display::Open(&error);
        context_ = display_ ? gfx::gl::Context::Create(display_, &error) : nullptr;
        if (context_ == nullptr || !context_->MakeCurrent()) {
            return;
        }
        ready = true;
        indexCount_ = static_cast<GLsizei>(grid.indices.size());
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depth_);

        glGenVertexArrays(1, &array_);
        glBindVertexArray(array_);
        glGenBuffers(2, buffers_);
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.vertices.size() * sizeof(float)),
                     grid.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(grid.indices.size() * sizeof(std::uint32_t)),
                     grid.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));

        program_ = glCreateProgram();
        glAttachShader(program_, Compile(GL_VERTEX_SHADER, kVertexShader));
        glAttachShader(program_, Compile(GL_FRAGMENT_SHADER, kFragmentShader));
        glLinkProgram(program_);
        glUseProgram(program_);
        worldLocation_ = glGetUniformLocation(program_, "world");
        SetView(top);
        glEnable(GL_DEPTH_TEST);
        glViewport(0, 0, kWidth, kHeight);
    }
    ~BareLoop() {
        if (!ready) {
            return;
        }
        glDeleteProgram(program_);
        glDeleteBuffers(2, buffers_);
        glDeleteVertexArrays(1, &array_);
        glDeleteRenderbuffers(1, &colour_);
        glDeleteRenderbuffers(1, &depth_);
        glDeleteFramebuffers(1, &framebuffer_);
    }
    BareLoop(const BareLoop&) = delete;
    BareLoop& operator=(const BareLoop&) = delete;

    // One frame: the buffers drawn once at each offset (given in file units), then read back.
    void Frame(const std::vector<math::Vec3>& offsets) {
        glClearColor(58 / 255.0f, 110 / 255.0f, 165 / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        for (const math::Vec3& offset : offsets) {
            const float world[16] = {1,
                                     0,
                                     0,
                                     0,
                                     0,
                                     1,
                                     0,
                                     0,
                                     0,
                                     0,
                                     1,
                                     0,
                                     offset.x * kUnit,
                                     offset.y * kUnit,
                                     offset.z * kUnit,
                                     1};
            glUniformMatrix4fv(worldLocation_, 1, GL_FALSE, world);
            glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
        }
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels_.data());
        benchmark::DoNotOptimize(pixels_.data());
    }

    void Dump(const char* name) const {
        image::Bitmap shown(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {  // OpenGL's rows run from the bottom
            std::memcpy(&shown.at(0, kHeight - 1 - y), &pixels_[std::size_t{4} * kWidth * y],
                        std::size_t{4} * kWidth);
        }
        DumpPicture(shown, name);
    }

    bool ready = false;
    std::string error;

  private:
    // A perspective projection whose window is `height` high at the xy plane, in OpenGL's
    // column order.
    void SetView(const TopView& top) {
        const float f = 2.0f * top.distance / top.height;  // cot(half the vertical field)
        const float depth = (kFar + kNear) / (kNear - kFar);
        const float eyeX = top.centreX * kUnit, eyeY = top.centreY * kUnit;
        const float eyeZ = top.distance * kUnit;
        const float viewProjection[16] = {f / kAspect,
                                          0,
                                          0,
                                          0,
                                          0,
                                          f,
                                          0,
                                          0,
                                          0,
                                          0,
                                          depth,
                                          -1,
                                          -eyeX * f / kAspect,
                                          -eyeY * f,
                                          -eyeZ * depth + 2 * kFar * kNear / (kNear - kFar),
                                          eyeZ};
        glUniformMatrix4fv(glGetUniformLocation(program_, "viewProjection"), 1, GL_FALSE,
                           viewProjection);
    }

    std::shared_ptr<gfx::gl::Display> display_;
    std::unique_ptr<gfx::gl::Context> context_;
    GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0, array_ = 0, buffers_[2] = {};
    GLuint program_ = 0;
    GLint worldLocation_ = -1;
    GLsizei indexCount_ = 0;
    std::vector<std::uint8_t> pixels_ =
        std::vector<std::uint8_t>(std::size_t{kWidth} * kHeight * 4);
};

void RunBareFrames(benchmark::State& state, BareLoop& loop, const std::vector<math::Vec3>& offsets,
                   const char* dumpName) {
    if (!loop.ready) {
        state.SkipWithError(loop.error.c_str());
        return;
    }
    // One frame first, untimed, as on the engine's side: the first draw compiles the driver's
    // code for the program.
    loop.Frame(offsets);
    for (auto _ : state) {
        loop.Frame(offsets);
    }
    state.counters["objects"] = static_cast<double>(offsets.size());
    loop.Dump(dumpName);
}

void BM_Frame_BareOpenGl(benchmark::State& state) {
    BareLoop loop(BuildGridArrays(kGridMeshes, kGridCells), kGridView);
    RunBareFrames(state, loop, {math::Vec3{}}, "bench_frame_bare");
}

void BM_FrameSmallObjects_BareOpenGl(benchmark::State& state) {
    BareLoop loop(BuildGridArrays(1, kSmallCells), kSmallObjectsView);
    RunBareFrames(state, loop, SmallObjectOffsets(), "bench_frame_small_bare");
}

BENCHMARK(BM_Frame_Zenor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Frame_BareOpenGl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameSmallObjects_Zenor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameSmallObjects_BareOpenGl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pick_Zenor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
