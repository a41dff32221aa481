// Draw calls through the fixed-function device: what a frame of many small parts costs when
// only the world matrix changes, when a material changes too, and when the stage set-up
// alternates between two programs.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "platform/gfx/device.h"
#include "platform/gfx/driver.h"

namespace {

struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
};

class Scene {
  public:
    Scene() {
        std::string error;
        driver_ = gfx::Driver::Open(&error);
        gfx::PresentParameters parameters;
        parameters.backBufferWidth = 256;
        parameters.backBufferHeight = 256;
        driver_->CreateDevice(0, gfx::DeviceType::Hardware, 0, parameters, &device_);
        const Vertex quad[4] = {{-0.01f, 0.01f, 0.5f, 0, 0, -1, 0, 0},
                                {0.01f, 0.01f, 0.5f, 0, 0, -1, 1, 0},
                                {0.01f, -0.01f, 0.5f, 0, 0, -1, 1, 1},
                                {-0.01f, -0.01f, 0.5f, 0, 0, -1, 0, 1}};
        device_->CreateVertexBuffer(sizeof(quad), 0, 0, gfx::Pool::Managed, &buffer_);
        void* data = nullptr;
        buffer_->Lock(0, 0, &data);
        std::memcpy(data, quad, sizeof(quad));
        buffer_->Unlock();
        device_->SetFvf(gfx::fvf::kXyz | gfx::fvf::kNormal | gfx::fvf::kTex1);
        device_->SetStreamSource(buffer_, 0, sizeof(Vertex));
        gfx::Light light;
        light.diffuse = {1, 1, 1, 1};
        light.direction = {0, 0, 1};
        device_->SetLight(0, light);
        device_->LightEnable(0, true);
        device_->CreateTexture(64, 64, 0, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &texture_);
        device_->SetTexture(0, texture_);
    }
    gfx::Device& device() { return *device_; }

    void Frame(benchmark::State& state, bool changeMaterial, bool alternateStages) {
        gfx::Material material;
        device_->Clear({}, gfx::clear::kTarget | gfx::clear::kDepth, 0, 1, 0);
        for (int i = 0; i < state.range(0); ++i) {
            math::Mat4 world;
            world[3][0] = static_cast<float>(i % 50) * 0.04f - 1;
            world[3][1] = static_cast<float>(i / 50 % 50) * 0.04f - 1;
            device_->SetTransform(gfx::TransformState::World, world);
            if (changeMaterial) {
                material.diffuse = {static_cast<float>(i % 7) / 7, 0.5f, 0.5f, 1};
                device_->SetMaterial(material);
            }
            if (alternateStages) {
                device_->SetTextureStageState(
                    0, gfx::StageState::ColorOp,
                    i % 2 ? gfx::TextureOp::Modulate : gfx::TextureOp::SelectArg1);
            }
            device_->DrawPrimitive(gfx::PrimitiveType::TriangleFan, 0, 2);
        }
    }

  private:
    std::shared_ptr<gfx::Driver> driver_;
    std::unique_ptr<gfx::Device> device_;
    std::shared_ptr<gfx::VertexBuffer> buffer_;
    std::shared_ptr<gfx::Texture> texture_;
};

Scene& SharedScene() {
    static Scene scene;
    return scene;
}

void Run(benchmark::State& state, bool changeMaterial, bool alternateStages) {
    Scene& scene = SharedScene();
    for (auto _ : state) {
        scene.Frame(state, changeMaterial, alternateStages);
        // Presenting one pixel waits for the frame to finish.
        gfx::Rect one = {0, 0, 1, 1};
        struct Sink : gfx::PresentTarget {
            void ShowPixels(const gfx::Rect&, const image::Bitmap& pixels) override {
                benchmark::DoNotOptimize(pixels.pixels.data());
            }
        } sink;
        scene.device().Present(&one, nullptr, &sink);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DrawWorldOnly(benchmark::State& state) {
    Run(state, false, false);
}
void BM_DrawWithMaterials(benchmark::State& state) {
    Run(state, true, false);
}
void BM_DrawAlternatingPrograms(benchmark::State& state) {
    Run(state, true, true);
}

BENCHMARK(BM_DrawWorldOnly)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawWithMaterials)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawAlternatingPrograms)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
