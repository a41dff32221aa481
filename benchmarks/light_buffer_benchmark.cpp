// Baking the light buffer of a 4 x 4 floor at 256 x 256 texels under a box: one point light whose
// shadow sharpness gives 1, 4 or 16 shadow passes, and the same with ambient occlusion (196
// directions) on top.

#include <benchmark/benchmark.h>

#include "engine/geometry/model.h"
#include "engine/geometry/object.h"
#include "engine/geometry_fixtures.h"
#include "engine/render/light.h"
#include "engine/render/light_buffer.h"
#include "engine/render/light_buffer_api.h"
#include "engine/render/light_rig.h"
#include "engine/zv_api.h"
#include "platform/math/matrix.h"

namespace {

Object_* Place(GeometryArrays geometry, std::uint32_t kind, const math::Mat4& at) {
    geometry.parts[0].kind = kind;
    auto* model = new Model_();
    model->BuildFromArrays(std::move(geometry), {});
    Object_* object = nullptr;
    ZVCreateObject(model, &object, &at);
    ZVReleaseModel(&model);
    return object;
}

void BM_LightBuffer_Bake(benchmark::State& state) {
    if (ZVStart(nullptr) != base::kOk) {
        state.SkipWithError("the engine did not start");
        return;
    }
    GeometryArrays plane;
    AddQuad(plane, 0, 0, 0, nullptr);
    Object_* floor = Place(std::move(plane), 0x5000, math::Scaling({2, 2, 1}));
    Object_* box =
        Place(Cube(), 0, math::Scaling({0.5f, 0.5f, 0.5f}) * math::Translation({0.5f, 0.5f, 1}));
    LightDesc desc;
    ZVInitLightDesc(&desc);
    desc.light.type = gfx::LightType::Point;
    desc.attenuationKind = kAttenuationNone;
    desc.shadowSharpness = static_cast<float>(state.range(0)) / 100.0f;
    Light_* light = nullptr;
    ZVCreateLight(&desc, &light);
    const math::Mat4 above = math::Translation({0.5f, 0.5f, 5});
    ZVSetLightTransform(light, &above);
    ZVLightBufferOptions options;
    ZVInitLightBufferOptions(&options);
    options.resolution = 1;
    options.ambientOcclusion = state.range(1) != 0 ? 1 : 0;
    Object_* scene[] = {floor, box};
    for (auto _ : state) {
        ZVComputeLightBuffers(2, scene, 1, &light, nullptr, &options, nullptr, nullptr, false,
                              nullptr, 0);
        benchmark::DoNotOptimize(PartLightBufferTexture(*floor, 0));
    }
    if (PartLightBufferTexture(*floor, 0) == nullptr) {
        state.SkipWithError("no light buffer was made");
    }
    ZVReleaseLight(&light);
    ZVReleaseObject(&box);
    ZVReleaseObject(&floor);
    ZVStop();
}
BENCHMARK(BM_LightBuffer_Bake)
    ->ArgNames({"sharpness%", "occlusion"})
    ->Args({100, 0})
    ->Args({85, 0})
    ->Args({50, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
