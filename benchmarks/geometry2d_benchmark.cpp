// The 2D side: containment on large polygons, and the stroke renderer on the sheet of all line
// types, smoothed (every type through the renderer) and aliased (dash types on plain pens).

#include <benchmark/benchmark.h>

#include <cmath>

#include "geometry2d/line_sheet.h"
#include "geometry2d/poly2d.h"

namespace {

void BM_PolygonContainment(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<math::Vec2> star(count);
    for (std::size_t i = 0; i < count; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
        const float radius = i % 2 ? 40.0f : 100.0f;
        star[i] = {radius * std::cos(angle), radius * std::sin(angle)};
    }
    const geometry2d::CPoly2D polygon(star, false);
    float x = -100;
    for (auto _ : state) {
        benchmark::DoNotOptimize(polygon.IsInside({x, 3.5f}));
        x = x > 100 ? -100 : x + 0.37f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PolygonContainment)->Arg(16)->Arg(1024);

void BM_LineSheet(benchmark::State& state) {
    const auto smoothing =
        state.range(0) ? image::SmoothingMode::kAntiAlias : image::SmoothingMode::kNone;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sheet::Render(smoothing).pixels.data());
    }
}
BENCHMARK(BM_LineSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
