// The designed filters on a 12-megapixel picture (4032 x 3024) with eight
// libvips workers, each at the heaviest values the recipes and films give
// it: the filter's output rendered to a bitmap, as a recipe step does. The
// plain render is the floor every step pays (decoding and encoding).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <vips/vips.h>

#include "capture/ImageAnalysis.h"
#include "platform/coreimage/AutoAdjustment.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/Filter.h"
#include "platform/coreimage/filters/designed/BlurredField.h"
#include "platform/coreimage/filters/designed/Halftone.h"
#include "platform/coreimage/filters/designed/NoiseReduction.h"
#include "platform/coreimage/filters/designed/PixelBuffer.h"
#include "platform/coreimage/filters/designed/ZoomBlur.h"

namespace {

// Each timing here is set up outside its measured loop: synthetic pictures are built once on first
// use and shared, and kernel parameters are derived before the loop starts. Whole-picture runs
// build a filter, render it through a new context and report the CPU time of the process beside
// wall time. Kernel runs call row or tile functions directly on a short float strip cut from the
// photo, in plain and vector forms, and report pixels per second. registerAll names all the cases
// at run time, so it has to run before the benchmark library is told to run them; libvips is set
// up before either.
constexpr int kWidth = 4032, kHeight = 3024;

// The function-local static builds the picture on the first call and hands out the same object
// afterwards. Callers fetch it before their timed loop, so building its 4032 x 3024 x 4 =
// 48,771,072 bytes is not measured.
const img::Image& photo() {
    static const img::Image picture = [] {
        img::PixelBytes rgba(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // The grain is a hash of the coordinates, not a random generator, so each run
                // measures identical pixels. The casts come before the multiplications because
                // unsigned products wrap, while overflowing int products would be undefined.
                std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                                  static_cast<std::uint32_t>(y) * 668265263u;
                h = (h ^ (h >> 13)) * 1274126177u;
                // The top byte is used because the high bits of a product depend on the bits below
                // them. It reduces to 0..20, so grain lies in -10..10.
                int grain = static_cast<int>((h >> 24) % 21) - 10;
                // Tiles of 300 x 200 pixels, one in three marked along diagonals: x = 300, y = 400
                // gives 1 + 2 = 3 and is marked, while x = 650, y = 450 gives 2 + 2 = 4 and is
                // not. They put hard edges into otherwise smooth ramps.
                bool block = (x / 300 + y / 200) % 3 == 0;
                std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
                // The ramp runs from 0 to 254, so grain can carry it past either end. Without the
                // clamp the cast to a byte would wrap, turning near-black into near-white.
                p[0] = static_cast<std::uint8_t>(std::clamp(x * 255 / kWidth + grain, 0, 255));
                p[1] = static_cast<std::uint8_t>(std::clamp((block ? 220 : y * 255 / kHeight) + grain, 0, 255));
                p[2] = static_cast<std::uint8_t>(std::clamp(110 + 2 * grain, 0, 255));
                p[3] = 255;
            }
        return img::Image::fromRGBA(kWidth, kHeight, std::move(rgba));
    }();
    return picture;
}

// A picture that draws all three automatic adjustments: dull colour, a
// dark third (shadows lifted) and a bright corner (highlights held back).
const img::Image& darkPhoto() {
    static const img::Image picture = [] {
        img::PixelBytes rgba(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                                  static_cast<std::uint32_t>(y) * 668265263u;
                h = (h ^ (h >> 13)) * 1274126177u;
                int grain = static_cast<int>((h >> 24) % 21) - 10;
                // The top 1008 rows sit at 12; below them the base climbs from 90 at the left edge
                // to 149 at the right.
                int base = y < kHeight / 3 ? 12 : 90 + 60 * x / kWidth;
                // This comes after the line above because it overrides it: columns past 3225 in
                // rows past 2419 become 250.
                if (x > kWidth * 4 / 5 && y > kHeight * 4 / 5) base = 250;
                std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
                // The fixed offsets of +8, 0 and -6 give a faint warm cast, which keeps saturation
                // low. Both clamp ends are reached: 250 + 8 + 10 = 268 becomes 255 here, and 12 -
                // 6 - 10 = -4 becomes 0 in blue.
                p[0] = static_cast<std::uint8_t>(std::clamp(base + 8 + grain, 0, 255));
                p[1] = static_cast<std::uint8_t>(std::clamp(base + grain, 0, 255));
                p[2] = static_cast<std::uint8_t>(std::clamp(base - 6 + grain, 0, 255));
                p[3] = 255;
            }
        return img::Image::fromRGBA(kWidth, kHeight, std::move(rgba));
    }();
    return picture;
}

using Values = std::vector<std::pair<std::string, ci::Value>>;

// The picture's top rows as the kernels see them (linear, premultiplied),
// with every seventh pixel translucent.
constexpr int kStripRows = 24;
// Holds 24 rows of 4032 pixels, four floats each, with no padding, so row y starts at y * kWidth *
// 4. The kernel benchmarks point straight into this memory, and the static keeps it alive for
// them.
const std::vector<float>& strip() {
    static const std::vector<float> pixels = [] {
        const img::Bitmap& b = *photo().bitmap();
        std::vector<float> px(static_cast<std::size_t>(kWidth) * kStripRows * 4);
        for (std::size_t i = 0; i < px.size() / 4; ++i) {
            // 4032 is a multiple of 7, so the translucent pixels fall in the same columns on each
            // row. Colour is multiplied by the same alpha that is stored, which keeps the
            // premultiplied form consistent.
            const float a = i % 7 == 0 ? 0.6f : 1.0f;
            for (int c = 0; c < 3; ++c) px[i * 4 + c] = ci::byteToLinear(b.rgba[i * 4 + c]) * a;
            px[i * 4 + 3] = a;
        }
        return px;
    }();
    return pixels;
}

// The four-colour screen's rows on one thread, in one of the forms.
void cmykRows(benchmark::State& state, const ci::designed::ScreenRowForm& form) {
    // The filter gets no input image: it serves only to carry parameters, which are turned into
    // screens once, before timing.
    ci::Filter f = ci::Filter::named("CICMYKHalftone");
    f.setValue("inputAngle", 0.3);
    const ci::designed::CmykScreens screens = ci::designed::cmykScreens(f);
    std::vector<float> out(strip().size());
    for (auto _ : state)
        for (int y = 0; y < kStripRows; ++y) {
            // The kernel takes an array of input row pointers, here with a single entry. The
            // position passed after the width is x = 0 and the row number y, so the screen pattern
            // moves on from row to row.
            const float* in[] = {strip().data() + static_cast<std::size_t>(y) * kWidth * 4};
            form.cmyk(screens, {in, out.data() + static_cast<std::size_t>(y) * kWidth * 4, kWidth, 0, y});
        }
    // One iteration covers 4032 x 24 = 96,768 pixels. The 64-bit iteration count comes first, so
    // the whole product is computed in 64 bits.
    state.SetItemsProcessed(state.iterations() * kWidth * kStripRows);
}

// A grey screen's rows on one thread, in one of the forms.
void greyRows(benchmark::State& state, ci::designed::ScreenShape shape, const ci::designed::ScreenRowForm& form) {
    // Line, dot and hatched shapes all read their parameters from the dot screen filter; the shape
    // passed to greyScreen tells them apart. Only the non-circular ones are given an angle.
    ci::Filter f = ci::Filter::named(shape == ci::designed::ScreenShape::Circular ? "CICircularScreen" : "CIDotScreen");
    if (shape != ci::designed::ScreenShape::Circular) f.setValue("inputAngle", 0.5);
    f.setValue("inputWidth", 2.0);
    const ci::designed::GreyScreen screen = ci::designed::greyScreen(f, shape);
    std::vector<float> out(strip().size());
    for (auto _ : state)
        for (int y = 0; y < kStripRows; ++y) {
            const float* in[] = {strip().data() + static_cast<std::size_t>(y) * kWidth * 4};
            form.grey(screen, {in, out.data() + static_cast<std::size_t>(y) * kWidth * 4, kWidth, 0, y});
        }
    state.SetItemsProcessed(state.iterations() * kWidth * kStripRows);
}

// The noise reduction's tiles on one thread, plain or in vector lanes, at
// the recipes' level and at a fine one.
void bilateralTiles(benchmark::State& state, float level, bool vector) {
    const ci::designed::Bilateral b(level, 0.5f);
    // A tile reads reach extra pixels on each side, so the strip's 24 rows yield 24 - 2 * reach
    // output rows. Reach must therefore stay below 12.
    constexpr int reach = ci::designed::Bilateral::kReach, side = 128;
    std::vector<float> out(static_cast<std::size_t>(side) * side * 4);
    // The loop stops while a full tile and both margins still fit in the row, so no read crosses
    // the right edge. Input strides are a whole strip row, output strides one tile row, and each
    // tile overwrites the last one's output.
    for (auto _ : state)
        for (int x = 0; x + side + 2 * reach <= kWidth; x += side) {
            const ci::PixelTile t{strip().data() + x * 4, kWidth * 4, out.data(), side * 4, side,
                                  kStripRows - 2 * reach, reach};
            vector ? ci::designed::bilateralTile(b, t) : ci::designed::bilateralTilePlain(b, t);
        }
    // This counts output pixels without margins. 4032 / 128 gives 31 tiles, and the loop above
    // also runs 31 times as long as 2 * reach is at most 64; a larger tile side could make the two
    // differ.
    state.SetItemsProcessed(state.iterations() * (kWidth / side) * side * (kStripRows - 2 * reach));
}

// A blurred field's rows read back on one thread, plain or in vector lanes:
// the strip's colours (four bands) or one band of them, at the radii of
// gloom (a field of a quarter of the columns) and of highlight and shadow.
void fieldRows(benchmark::State& state, bool colour, double sigma, bool vector) {
    const std::vector<float>& px = strip();
    // libvips borrows this memory without copying it, which works because the strip is static. The
    // const_cast only satisfies the parameter type.
    vips::VImage image = vips::VImage::new_from_memory(const_cast<float*>(px.data()), px.size() * sizeof(float), kWidth,
                                                       kStripRows, 4, VIPS_FORMAT_FLOAT);
    // Keeps band 1, the premultiplied linear green, as a one-band image.
    if (!colour) image = image[1];
    // The field is blurred and stored here, outside the loop, so only reading rows back is timed.
    const auto field = ci::designed::BlurredField::make(image, {0, 0, kWidth, kStripRows}, sigma);
    // Four floats per pixel are enough for either band count, and each row reuses the buffer.
    std::vector<float> out(static_cast<std::size_t>(kWidth) * 4);
    for (auto _ : state)
        for (int y = 0; y < kStripRows; ++y) {
            vector ? field->sampleRow(0, y, kWidth, out.data()) : field->sampleRowPlain(0, y, kWidth, out.data());
            benchmark::DoNotOptimize(out.data());
        }
    state.SetItemsProcessed(state.iterations() * kWidth * kStripRows);
}

// One zoom pass of four taps over the strip on one thread, plain or in vector lanes.
void zoomRows(benchmark::State& state, bool vector) {
    const std::vector<float>& px = strip();
    const ci::PixelRect rect{0, 0, kWidth, kStripRows};
    const vips::VImage image = vips::VImage::new_from_memory(const_cast<float*>(px.data()), px.size() * sizeof(float),
                                                             kWidth, kStripRows, 4, VIPS_FORMAT_FLOAT);
    // The pass reads its source from the shared pixel buffer given here. That is why the rows
    // below carry an empty input list. The centre is the strip's own, (2016, 12).
    const ci::designed::ZoomPass pass(std::make_shared<const ci::designed::PixelBuffer>(image, rect), rect,
                                      kWidth / 2.0, kStripRows / 2.0, 0.999, 4);
    std::vector<float> out(static_cast<std::size_t>(kWidth) * 4);
    for (auto _ : state)
        for (int y = 0; y < kStripRows; ++y) {
            const ci::PixelRow row{{}, out.data(), kWidth, 0, y};
            vector ? pass.row(row) : pass.rowPlain(row);
            benchmark::DoNotOptimize(out.data());
        }
    state.SetItemsProcessed(state.iterations() * kWidth * kStripRows);
}

// CPU time of every thread of the process, so that the work done shows even
// when other programs share the cores (wall time then overstates it).
double processSeconds() {
    // User and system time are added, whole seconds apart from microseconds: 2 s 500,000 us of
    // user and 250,000 us of system time give 2.75.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Measures by scope: the start is read when the object is created and the counter is written when
// it is destroyed. Declare it after the setup and just before the loop, or setup work is charged
// to the iterations. It holds a reference, so the state must outlive it.
struct WorkCounter {
    benchmark::State& state;
    double start = processSeconds();
    ~WorkCounter() {
        // The division happens here because a plain counter is reported as given: 3 s of CPU over
        // 10 iterations shows as 300 ms. The floor of 1 avoids dividing by zero when no iteration
        // ran.
        state.counters["all_threads_cpu_ms"] =
            benchmark::Counter((processSeconds() - start) * 1e3 /
                               static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)));
    }
};

// The input image is wrapped once, but the filter and the context are made anew in each iteration,
// so the figure includes setting the values and nothing held by either object carries over.
void renderFilter(benchmark::State& state, const std::string& name, const Values& values) {
    ci::Image in = *ci::Image::fromImage(photo());
    WorkCounter work{state};
    for (auto _ : state) {
        ci::Filter f = ci::Filter::named(name);
        f.setValue("inputImage", in);
        for (const auto& [key, value] : values) f.setValue(key, value);
        auto out = f.outputImage();
        // Checked before the dereference below. After SkipWithError the loop must be left, and the
        // return still runs the work counter's destructor.
        if (!out) {
            state.SkipWithError("no output");
            return;
        }
        auto bitmap = ci::Context().render(*out);
        benchmark::DoNotOptimize(bitmap);
    }
}

// Uses a new context per iteration just as renderFilter does, so the two figures can be compared
// directly.
void plainRender(benchmark::State& state) {
    ci::Image in = *ci::Image::fromImage(photo());
    WorkCounter work{state};
    for (auto _ : state) benchmark::DoNotOptimize(ci::Context().render(in));
}

void autoEnhance(benchmark::State& state, const img::Image& picture) {
    std::string names;
    // The label lists which filters the picture draws. This extra analysis comes before the work
    // counter and the loop, so it counts towards neither time.
    for (const ci::Filter& f : ci::autoAdjustmentFilters(*ci::Image::fromImage(picture))) names += f.name() + " ";
    state.SetLabel(names);
    WorkCounter work{state};
    for (auto _ : state) benchmark::DoNotOptimize(capture::autoEnhancedImage(picture));
}

// The measuring alone: the shrunk copy, its histograms and the suggested filters.
void autoAdjustmentFilters(benchmark::State& state) {
    ci::Image in = *ci::Image::fromImage(photo());
    WorkCounter work{state};
    for (auto _ : state) benchmark::DoNotOptimize(ci::autoAdjustmentFilters(in));
}

void registerAll() {
    // Held as doubles so that the fractions of the picture's size below are not cut to integers: w
    // / 66 is about 61.1, not 61.
    const double w = kWidth, h = kHeight, shortSide = std::min(w, h);
    const ci::Vector mid(w / 2, h / 2);
    // A list of pairs, not a map, so a filter may appear more than once and the order is kept. An
    // empty value list sets nothing but the input image.
    const std::vector<std::pair<std::string, Values>> cases = {
        {"CIPhotoEffectInstant", {}},
        {"CIPhotoEffectMono", {}},
        {"CIPhotoEffectNoir", {}},
        {"CIPhotoEffectProcess", {}},
        {"CIPhotoEffectTonal", {}},
        {"CIVibrance", {{"inputAmount", 2}}},
        {"CIColorMonochrome", {{"inputColor", ci::Color{1, 0, 0, 1}}, {"inputIntensity", 0.8}}},
        {"CISepiaTone", {}},
        {"CIHighlightShadowAdjust", {{"inputHighlightAmount", 2.0f}, {"inputShadowAmount", 2.0f}}},
        {"CIToneCurve", {{"inputPoint1", ci::Vector(0.25, 0.2)}, {"inputPoint3", ci::Vector(0.75, 0.8)}}},
        {"CIVignette", {{"inputRadius", 1}, {"inputIntensity", 4}}},
        {"CIVignetteEffect", {{"inputCenter", mid}, {"inputIntensity", 0.4f}, {"inputRadius", w}}},
        {"CIZoomBlur", {{"inputCenter", mid}, {"inputAmount", 8.0f}}},
        {"CIBloom", {{"inputRadius", std::max(w, h) / 20}, {"inputIntensity", 0.5}}},
        {"CIGloom", {{"inputRadius", 20}, {"inputIntensity", 10.0f}}},
        {"CISharpenLuminance", {{"inputSharpness", 11.0f}}},
        {"CINoiseReduction", {{"inputNoiseLevel", 4}, {"inputSharpness", 30}}},
        {"CIPixellate", {{"inputCenter", ci::Vector(w / 2, w / 2)}, {"inputScale", w / 66}}},
        {"CILineScreen", {{"inputCenter", mid}, {"inputWidth", 20.0f}, {"inputSharpness", 0.5f}}},
        {"CIDotScreen", {{"inputCenter", mid}, {"inputAngle", 0.5}, {"inputWidth", 2.0f}, {"inputSharpness", 0.3}}},
        {"CIHatchedScreen", {{"inputCenter", mid}, {"inputAngle", 0.5}, {"inputWidth", 2.0f}, {"inputSharpness", 0.3}}},
        {"CICircularScreen", {{"inputCenter", mid}, {"inputWidth", w * 0.5}, {"inputSharpness", 0.03f}}},
        {"CICMYKHalftone",
         {{"inputWidth", 6}, {"inputAngle", 0}, {"inputSharpness", 0.7}, {"inputGCR", 1}, {"inputUCR", 0.5}}},
        {"CIComicEffect", {}},
        {"CIEdges", {}},
        {"CIEdgeWork", {{"inputRadius", w / 40 * 1.5}}},
        {"CIEdgeWork", {{"inputRadius", shortSide / 20}}},
        {"CIToneCurve", {}},
    };
    // The lambdas run after this function has returned, so they copy name and values instead of
    // referring to the local table. Real time is used because the libvips workers do much of the
    // work, and the main thread's CPU time would miss it.
    for (const auto& [name, values] : cases)
        benchmark::RegisterBenchmark(name.c_str(),
                                     [name, values](benchmark::State& s) { renderFilter(s, name, values); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    // The row kernels run on the calling thread, so these keep the default CPU time. The form is
    // copied into each lambda, as it is needed after the loop has ended.
    for (const ci::designed::ScreenRowForm& form : ci::designed::screenRowForms()) {
        const std::string name = std::string(" (") + form.name + ")";
        benchmark::RegisterBenchmark(("cmyk rows" + name).c_str(), [form](benchmark::State& s) {
            cmykRows(s, form);
        })->Unit(benchmark::kMillisecond);
        using ci::designed::ScreenShape;
        for (const auto& [shape, title] :
             {std::pair{ScreenShape::Line, "line"}, std::pair{ScreenShape::Dot, "dot"},
              std::pair{ScreenShape::Hatched, "hatched"}, std::pair{ScreenShape::Circular, "circular"}})
            benchmark::RegisterBenchmark((std::string(title) + " screen rows" + name).c_str(),
                                         [form, shape](benchmark::State& s) { greyRows(s, shape, form); })
                ->Unit(benchmark::kMillisecond);
    }
    for (bool vector : {false, true}) {
        const std::string form = vector ? " (vector)" : " (plain)";
        // std::to_string prints six decimals, so a name reads "bilateral tiles 0.004000 (plain)";
        // a benchmark filter has to match that text.
        for (float level : {0.004f, 0.02f})
            benchmark::RegisterBenchmark(("bilateral tiles " + std::to_string(level) + form).c_str(),
                                         [vector, level](benchmark::State& s) { bilateralTiles(s, level, vector); })
                ->Unit(benchmark::kMillisecond);
        for (bool colour : {false, true})
            for (double sigma : {10.0, 61.0})
                benchmark::RegisterBenchmark(
                    ("field rows " + std::string(colour ? "4 bands" : "1 band") + " sigma " +
                     std::to_string(static_cast<int>(sigma)) + form)
                        .c_str(),
                    [vector, colour, sigma](benchmark::State& s) { fieldRows(s, colour, sigma, vector); })
                    ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("zoom rows" + form).c_str(), [vector](benchmark::State& s) {
            zoomRows(s, vector);
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("plain render", plainRender)->Unit(benchmark::kMillisecond)->UseRealTime();
    // photo() is called inside the lambda, so the picture is built when this benchmark runs, not
    // while registering.
    benchmark::RegisterBenchmark("autoEnhancedImage", [](benchmark::State& s) { autoEnhance(s, photo()); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("autoAdjustmentFilters", autoAdjustmentFilters)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("autoEnhancedImage dark", [](benchmark::State& s) { autoEnhance(s, darkPhoto()); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

}  // namespace

// The library is set up before the worker count is set. The count is fixed at eight so that
// results do not follow the machine's number of cores. Registration comes before the run, which
// only sees benchmarks already registered.
int main(int argc, char** argv) {
    img::ensureVips();
    vips_concurrency_set(8);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
