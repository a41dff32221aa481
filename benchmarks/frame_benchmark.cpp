// A 1280 x 720 frame of the million-triangle grid file, drawn by the engine and read back,
// beside the least OpenGL loop that draws and reads back the same lit triangles: one vertex
// buffer, one index buffer, one directional light, no multisampling on either side. The bare
// loop talks to OpenGL itself, since it is the yardstick for everything the device layer adds.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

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

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kMeshes = 49;
constexpr int kCells = 101;
// 3DS files count in inches; the engine's models are in metres.
constexpr float kUnit = tds::kInchesToMetres;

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

// The grid file loaded into one object, seen from above through a 1280 x 720 view.
class GridScene {
  public:
    GridScene() {
        if (ZVStart(nullptr) != base::kOk) {
            return;
        }
        started_ = true;
        std::int32_t status = 0;
        const math::Vec3 eye{3.8f * kUnit, 3.8f * kUnit, 9.0f * kUnit};
        const math::Vec3 target{3.8f * kUnit, 3.8f * kUnit, 0.0f};
        const math::Vec3 up{0, 1, 0};
        ready_ = ZVCreateBackBuffer(&window, &backBuffer, &status) == base::kOk &&
                 ZVLoadModel(bench::GridFile3ds(kMeshes, kCells).c_str(), &model_) == base::kOk &&
                 ZVCreateObject(model_, &object, nullptr) == base::kOk &&
                 ZVCreateView(&eye, &target, &up, 0, 8.0f * kUnit * kWidth / kHeight, 8.0f * kUnit,
                              0.1f * kUnit, 100.0f * kUnit, &view) == base::kOk;
    }
    ~GridScene() {
        ZVReleaseView(&view);
        ZVReleaseObject(&object);
        ZVReleaseModel(&model_);
        ZVReleaseBackBuffer(&backBuffer);
        if (started_) {
            ZVStop();
        }
    }
    GridScene(const GridScene&) = delete;
    GridScene& operator=(const GridScene&) = delete;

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
    Object_* object = nullptr;
    View_* view = nullptr;

  private:
    Model_* model_ = nullptr;
    bool started_ = false;
    bool ready_ = false;
};

void BM_Frame_Zenor(benchmark::State& state) {
    GridScene scene;
    if (!scene.Ready(state)) {
        return;
    }
    ZVRenderParams params;
    params.backBuffer = scene.backBuffer;
    params.view = scene.view;
    params.headlight = 1;
    for (auto _ : state) {
        if (ZVRenderScene(&params, 1, &scene.object, 0, nullptr) != base::kOk) {
            state.SkipWithError("the frame failed");
            break;
        }
    }
    DumpPicture(scene.window.last, "bench_frame_engine");
}

// One pick through the middle of the same view, to set beside a frame of it.
void BM_Pick_Zenor(benchmark::State& state) {
    GridScene scene;
    if (!scene.Ready(state)) {
        return;
    }
    const math::Vec3 point{0.1f, -0.2f, 0};
    for (auto _ : state) {
        PickResult result;
        if (ZVPickObjects(false, scene.view, 0, 0, nullptr, 1, &scene.object, &point, 0, &result) !=
                base::kOk ||
            result.hit == 0) {
            state.SkipWithError("the pick missed the grid");
            break;
        }
        ZVReleaseMaterial(&result.material);
    }
}

// The same grid as plain arrays: position and normal per vertex, three indices per triangle.
struct GridArrays {
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
};

GridArrays BuildGridArrays() {
    GridArrays grid;
    const int side = kCells + 1;
    for (int mesh = 0; mesh < kMeshes; ++mesh) {
        const auto first = static_cast<std::uint32_t>(grid.vertices.size() / 6);
        for (int row = 0; row < side; ++row) {
            for (int column = 0; column < side; ++column) {
                const bench::GridPoint p = bench::RippledGridPoint(mesh, kCells, column, row);
                grid.vertices.insert(grid.vertices.end(),
                                     {p.x * kUnit, p.y * kUnit, p.z * kUnit, p.nx, p.ny, p.nz});
            }
        }
        for (int row = 0; row < kCells; ++row) {
            for (int column = 0; column < kCells; ++column) {
                for (std::uint32_t index : bench::GridCellTriangles(kCells, column, row)) {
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
out vec3 shadedNormal;
void main() {
    shadedNormal = normal;
    gl_Position = viewProjection * vec4(position, 1.0);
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

void BM_Frame_BareOpenGl(benchmark::State& state) {
    std::string error;
    auto display = gfx::gl::Display::Open(&error);
    auto context = display ? gfx::gl::Context::Create(display, &error) : nullptr;
    if (context == nullptr || !context->MakeCurrent()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const GridArrays grid = BuildGridArrays();

    GLuint framebuffer = 0, colour = 0, depth = 0, array = 0, buffers[2] = {};
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);

    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.vertices.size() * sizeof(float)),
                 grid.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(grid.indices.size() * sizeof(std::uint32_t)),
                 grid.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));

    const GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragmentShader));
    glLinkProgram(program);
    glUseProgram(program);
    // Looking down the z axis at the grid's centre from 9 units, 8 units high in view.
    const float f = 9.0f / 4.0f;  // cot(half the vertical field) for a height of 8 at 9 units
    const float aspect = static_cast<float>(kWidth) / kHeight;
    const float nearZ = 0.1f * kUnit, farZ = 100.0f * kUnit;
    const float viewProjection[16] = {
        f / aspect,
        0,
        0,
        0,
        0,
        f,
        0,
        0,
        0,
        0,
        (farZ + nearZ) / (nearZ - farZ),
        -1,
        -3.8f * kUnit * f / aspect,
        -3.8f * kUnit * f,
        -9.0f * kUnit * (farZ + nearZ) / (nearZ - farZ) + 2 * farZ * nearZ / (nearZ - farZ),
        9.0f * kUnit};
    glUniformMatrix4fv(glGetUniformLocation(program, "viewProjection"), 1, GL_FALSE,
                       viewProjection);
    glEnable(GL_DEPTH_TEST);
    glViewport(0, 0, kWidth, kHeight);

    std::vector<std::uint8_t> pixels(std::size_t{kWidth} * kHeight * 4);
    for (auto _ : state) {
        glClearColor(58 / 255.0f, 110 / 255.0f, 165 / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(grid.indices.size()), GL_UNSIGNED_INT,
                       nullptr);
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    image::Bitmap shown(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {  // OpenGL's rows run from the bottom
        std::memcpy(&shown.at(0, kHeight - 1 - y), &pixels[std::size_t{4} * kWidth * y],
                    std::size_t{4} * kWidth);
    }
    DumpPicture(shown, "bench_frame_bare");
    glDeleteProgram(program);
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &array);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &depth);
    glDeleteFramebuffers(1, &framebuffer);
}

BENCHMARK(BM_Frame_Zenor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Frame_BareOpenGl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pick_Zenor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
