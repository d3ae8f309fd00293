// The image-filter layer on a 12-megapixel picture: point filters, blends,
// blurs and a canvas of blended layers, each rendered to a bitmap as the
// treatment recipes do. Run by hand: bench_coreimage [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/TreatmentBench.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/Filter.h"
#include "platform/graphics/CanvasCompositor.h"
#include "platform/graphics/Context.h"
#include "platform/image/Image.h"

namespace {

constexpr int kWidth = 4032, kHeight = 3024;

// A picture with detail everywhere: smooth gradients crossed by fine stripes.
img::Image picture(int seed) {
    img::PixelBytes rgba(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
    std::size_t i = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            rgba[i++] = static_cast<std::uint8_t>((x * 255 / kWidth + seed * 40) & 255);
            rgba[i++] = static_cast<std::uint8_t>((y * 255 / kHeight) ^ ((x + seed) & 15));
            rgba[i++] = static_cast<std::uint8_t>(128 + 100 * std::sin((x + y * seed) * 0.01));
            rgba[i++] = 255;
        }
    return img::Image::fromRGBA(kWidth, kHeight, std::move(rgba));
}

const img::Image& first() {
    static const img::Image p = picture(1);
    return p;
}
const img::Image& second() {
    static const img::Image p = picture(2);
    return p;
}

void renderFilter(benchmark::State& state, ci::Filter filter) {
    ci::Context context;
    for (auto _ : state) {
        auto out = context.render(*filter.outputImage());
        benchmark::DoNotOptimize(out);
        if (!out) state.SkipWithError("no render");
    }
}

void BM_PlainRender(benchmark::State& state) {
    auto image = *ci::Image::fromImage(first());
    ci::Context context;
    for (auto _ : state) benchmark::DoNotOptimize(context.render(image));
}

void BM_ColorControls(benchmark::State& state) {
    renderFilter(state, ci::Filter::named("CIColorControls", {{"inputImage", *ci::Image::fromImage(first())},
                                                              {"inputSaturation", 1.8},
                                                              {"inputBrightness", 0.5},
                                                              {"inputContrast", 1.4}}));
}

// A channel-mixing matrix, as the channel recipes use: every output takes all inputs.
void BM_ColorMatrix(benchmark::State& state) {
    renderFilter(state, ci::Filter::named("CIColorMatrix", {{"inputImage", *ci::Image::fromImage(first())},
                                                            {"inputRVector", ci::Vector(0.8, 0.2, 0, 0)},
                                                            {"inputGVector", ci::Vector(0.1, 0.6, 0.1, 0)},
                                                            {"inputBVector", ci::Vector(0.1, 0, 0.5, 0)},
                                                            {"inputBiasVector", ci::Vector(0.02, 0, 0, 0)}}));
}

void BM_SoftLightBlend(benchmark::State& state) {
    renderFilter(
        state, ci::Filter::named("CISoftLightBlendMode", {{"inputImage", *ci::Image::fromImage(first())},
                                                          {"inputBackgroundImage", *ci::Image::fromImage(second())}}));
}

void BM_GaussianBlur(benchmark::State& state) {
    renderFilter(state, ci::Filter::named("CIGaussianBlur", {{"inputImage", *ci::Image::fromImage(first())},
                                                             {"inputRadius", static_cast<double>(state.range(0))}}));
}

void BM_DiscBlur12(benchmark::State& state) {
    renderFilter(
        state, ci::Filter::named("CIDiscBlur", {{"inputImage", *ci::Image::fromImage(first())}, {"inputRadius", 12}}));
}

// A 64-sided colour cube that swaps the components and keys out a slab of
// greens, as the hue-keying recipes' cubes do.
void BM_ColorCube(benchmark::State& state) {
    constexpr int side = 64;
    std::vector<float> table;
    for (int b = 0; b < side; ++b)
        for (int g = 0; g < side; ++g)
            for (int r = 0; r < side; ++r) {
                const float a = g > 40 && r < 20 ? 0.0f : 1.0f;
                for (float v : {g / 63.0f * a, b / 63.0f * a, r / 63.0f * a, a}) table.push_back(v);
            }
    renderFilter(state, ci::Filter::named("CIColorCube", {{"inputImage", *ci::Image::fromImage(first())},
                                                          {"inputCubeDimension", side},
                                                          {"inputCubeData", ci::Data::fromFloats(table)}}));
}

// A cell of a 14 x 14 grid over the picture, as the grid recipes cut them.
const img::Image& cell() {
    static const img::Image c = [] {
        const img::Bitmap& whole = *first().bitmap();
        constexpr int w = kWidth / 14, h = kHeight / 14;
        img::PixelBytes rgba(static_cast<std::size_t>(w) * h * 4, 0);
        for (int y = 0; y < h; ++y)
            std::copy_n(&whole.rgba[static_cast<std::size_t>(y) * kWidth * 4], w * 4,
                        &rgba[static_cast<std::size_t>(y) * w * 4]);
        return img::Image::fromRGBA(w, h, std::move(rgba));
    }();
    return c;
}

void BM_SmallRender(benchmark::State& state) {
    auto image = *ci::Image::fromImage(cell());
    ci::Context context;
    for (auto _ : state) benchmark::DoNotOptimize(context.render(image));
}

// The average colour of a cell as encoded components: tone curve, area average, tone curve back.
void BM_SmallAreaAverage(benchmark::State& state) {
    auto image = *ci::Image::fromImage(cell());
    ci::Context context;
    for (auto _ : state) {
        auto encoded = *ci::Filter::named("CILinearToSRGBToneCurve", {{"inputImage", image}}).outputImage();
        const cg::Rect& e = encoded.extent();
        auto average = *ci::Filter::named(
                            "CIAreaAverage",
                            {{"inputImage", encoded}, {"inputExtent", ci::Vector(e.x(), e.y(), e.width(), e.height())}})
                            .outputImage();
        auto linear = *ci::Filter::named("CISRGBToneCurveToLinear", {{"inputImage", average}}).outputImage();
        benchmark::DoNotOptimize(context.render(linear));
    }
}

// A cell blurred by a sixth of its width: the output grows to about a megapixel.
void BM_CellBlur(benchmark::State& state) {
    renderFilter(state, ci::Filter::named("CIGaussianBlur",
                                          {{"inputImage", *ci::Image::fromImage(cell())}, {"inputRadius", 120.0}}));
}

// Ten pictures drawn into one canvas with blend modes and alphas, on the
// canvas the recipes' canvas steps draw on.
// CPU time of every thread of the process over the loop ("cpu_ms" a call)
// and its ratio to wall time ("cores"): the main thread's CPU time, the
// column beside wall time, leaves out the workers.
void reportAllThreads(benchmark::State& state, double cpu0, std::chrono::steady_clock::time_point start) {
    const double cpu = bench::processCpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["cpu_ms"] = cpu * 1000 / double(state.iterations());
    state.counters["cores"] = wall > 0 ? cpu / wall : 0;
}

void BM_TenLayerCanvas(benchmark::State& state) {
    const cg::BlendMode modes[] = {cg::BlendMode::normal,     cg::BlendMode::multiply,  cg::BlendMode::screen,
                                   cg::BlendMode::overlay,    cg::BlendMode::softLight, cg::BlendMode::hardLight,
                                   cg::BlendMode::difference, cg::BlendMode::color,     cg::BlendMode::luminosity,
                                   cg::BlendMode::normal};
    const double cpu0 = bench::processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto canvas = cg::CanvasCompositor::create({kWidth, kHeight}, 1.0, false, cg::Color::white());
        for (int i = 0; i < 10; ++i)
            canvas->drawImage(i % 2 ? second() : first(), cg::Rect(0, 0, kWidth, kHeight), modes[i], 0.6);
        benchmark::DoNotOptimize(canvas->makeImage());
    }
    reportAllThreads(state, cpu0, start);
}

// One picture drawn over another with one blend mode: which modes the canvas spends its time on.
void BM_CanvasOneLayer(benchmark::State& state) {
    auto mode = static_cast<cg::BlendMode>(state.range(0));
    state.SetLabel(std::string(cg::blendModeName(mode)));
    const double cpu0 = bench::processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto canvas = cg::CanvasCompositor::create({kWidth, kHeight}, 1.0, false, cg::Color::white());
        canvas->drawImage(first(), cg::Rect(0, 0, kWidth, kHeight), mode, 0.6);
        benchmark::DoNotOptimize(canvas->makeImage());
    }
    reportAllThreads(state, cpu0, start);
}

}  // namespace

BENCHMARK(BM_PlainRender)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorControls)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorMatrix)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SoftLightBlend)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussianBlur)->Arg(3)->Arg(10)->Arg(50)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DiscBlur12)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorCube)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmallRender)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmallAreaAverage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CellBlur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TenLayerCanvas)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CanvasOneLayer)
    ->Arg(static_cast<int>(cg::BlendMode::normal))
    ->Arg(static_cast<int>(cg::BlendMode::multiply))
    ->Arg(static_cast<int>(cg::BlendMode::softLight))
    ->Arg(static_cast<int>(cg::BlendMode::luminosity))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    img::ensureVips();
    vips_concurrency_set(getenv("CI_THREADS") ? atoi(getenv("CI_THREADS")) : 8);
    first();
    second();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
