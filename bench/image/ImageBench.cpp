// Speed of the image layer, the drawing context and the helpers on a
// 12-megapixel picture (4032 x 3024), the size of a phone capture.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "capture/ImageHelpers.h"
#include "platform/graphics/Context.h"
#include "platform/image/Image.h"
#include "platform/image/Workers.h"

namespace {

// Built on the first call and shared by the benchmarks after that. The pixels are stored 4032 x
// 3024 but tagged Right, so the upright picture is 3024 x 4032, which is why layers below are
// drawn at that size.
const img::Image& photo() {
    static const img::Image image = [] {
        const int w = 4032, h = 3024;
        img::PixelBytes rgba(std::size_t(w) * h * 4, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
                // Red and green ramp from 0 to 254 across and down, while the exclusive-or gives
                // blue a fine pattern that repeats every 256 pixels.
                p[0] = std::uint8_t(x * 255 / w), p[1] = std::uint8_t(y * 255 / h), p[2] = std::uint8_t((x ^ y) & 255);
                p[3] = 255;
            }
        return img::Image::fromRGBA(w, h, std::move(rgba), 1.0, img::Orientation::Right);
    }();
    return image;
}

// Encoded once and kept, so the decoding benchmark reuses the same bytes.
const std::vector<std::uint8_t>& photoJpeg() {
    static const std::vector<std::uint8_t> bytes = *img::encodeJPEG(photo(), 0.9);
    return bytes;
}

void BM_Upright(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(photo().upright());
}
void BM_DecodeJpeg(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(img::decode(photoJpeg()));
}
void BM_EncodeJpeg(benchmark::State& state) {
    // Benchmark arguments are integers, so quality comes in hundredths: 90 means 0.9.
    const double quality = state.range(0) / 100.0;
    for (auto _ : state) benchmark::DoNotOptimize(img::encodeJPEG(photo(), quality));
}
void BM_EncodePng(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(img::encodePNG(photo()));
}
void BM_SurfaceRoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        cg::Surface surface = cg::surfaceFromBitmap(*photo().bitmap());
        benchmark::DoNotOptimize(cg::imageFromSurface(surface.get()));
    }
}
void BM_CanvasOfSoftLightLayers(benchmark::State& state) {
    // Turned upright before the loop, so the turn is not part of the timed drawing.
    img::Image up = photo().upright();
    for (auto _ : state) {
        auto canvas = cg::Context::create({4032 / 1.0, 3024 / 1.0}, 1.0, false, cg::Color::white());
        canvas->drawImage(up, cg::Rect(0, 0, 3024, 4032), cg::BlendMode::normal, 1.0);
        canvas->drawImage(up, cg::Rect(0, 0, 3024, 4032), cg::BlendMode::softLight, 0.4);
        benchmark::DoNotOptimize(canvas->makeImage());
    }
}
void BM_ScaleAndRotateHalf(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(capture::scaleAndRotateImage(photo(), 2016));
}
void BM_RotateQuarter(benchmark::State& state) {
    // Half of pi in radians, a quarter turn.
    for (auto _ : state) benchmark::DoNotOptimize(capture::rotatedImage(photo(), 1.5707963f));
}
void BM_RotateTilt(benchmark::State& state) {
    // The tag is resolved beforehand, leaving only the tilt of 0.05 radians, just under 3 degrees,
    // to be timed.
    img::Image up = photo().upright();
    for (auto _ : state) benchmark::DoNotOptimize(capture::rotatedImage(up, 0.05f));
}

// CPU time of every thread of this process.
double processCpuSeconds() {
    // The clock adds up all threads, so it can run ahead of wall time: eight threads busy for 10
    // ms count as 80 ms.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The same canvas draw through the context (resampled in bands on the
// workers) or through cairo alone (one thread), for the CPU and wall time
// of each side by side: a tilt as rotatedImage turns, a stretch up, and a
// stretched soft-light layer at 0.4 (through the context only).
enum class Draw { tilt, stretch, softLight };

// The cairo branch takes neither `mode` nor `alpha`, so it can only stand beside the tilt and the
// stretch, which draw in normal mode at full alpha.
void drawOnCanvas(benchmark::State& state, Draw draw, bool byCairo) {
    const img::Image up = photo().upright();
    const double w = up.pixelWidth(), h = up.pixelHeight();
    double cpu = 0;
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        // A new canvas for each pass, so no draw lands on the last one's result; its creation
        // counts equally on both paths. Soft light gets a white ground to blend with.
        auto canvas = cg::Context::create({w, h}, 1.0, false,
                                          draw == Draw::softLight ? std::optional(cg::Color::white()) : std::nullopt);
        cg::Rect rect(0, 0, w, h);
        if (draw == Draw::tilt) {
            // Moves the origin to the canvas's centre before turning, and the rectangle is then
            // centred on that origin, so the picture turns about its middle instead of a corner.
            canvas->translate(w * 0.5, h * 0.5);
            canvas->rotate(0.05);
            rect = cg::Rect(-w * 0.5, -h * 0.5, w, h);
        } else {
            // Enlarges by 1.2 and lets a tenth hang over on each side. With w = 3024 the rectangle
            // runs from -302.4 to 3326.4, so the draw must both resample and clip.
            rect = cg::Rect(-w * 0.1, -h * 0.1, w * 1.2, h * 1.2);
        }
        const cg::BlendMode mode = draw == Draw::softLight ? cg::BlendMode::softLight : cg::BlendMode::normal;
        const double alpha = draw == Draw::softLight ? 0.4 : 1.0;
        if (!byCairo) {
            canvas->drawImage(up, rect, mode, alpha);
        } else {
            cairo_t* cr = canvas->cairo();
            cg::Surface picture = canvas->storedSurface(up);  // as the context's own draw takes it
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture.get());
            cairo_matrix_t m;
            // A pattern's matrix maps canvas to picture, the inverse of the drawing direction, and
            // the translation added last is applied first. For the stretch, x = -302.4 becomes 0
            // and x = 3326.4 becomes 3628.8 / 1.2 = 3024, the picture's right edge.
            cairo_matrix_init_scale(&m, w / rect.width(), h / rect.height());
            cairo_matrix_translate(&m, -rect.x(), -rect.y());
            cairo_pattern_set_matrix(pattern, &m);
            // Samples beyond the picture repeat its edge pixels, so the filter does not mix
            // transparency into the border. Padding has no end, so the clip below is what keeps
            // the paint inside the rectangle.
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
            cairo_save(cr);
            cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
            cairo_clip(cr);
            cairo_set_source(cr, pattern);
            cairo_paint(cr);
            cairo_restore(cr);
            // Drops our own reference; the context held one of its own while the pattern was its
            // source.
            cairo_pattern_destroy(pattern);
        }
        benchmark::DoNotOptimize(canvas->cairoSurface());
        cpu += processCpuSeconds() - cpu0;
    }
    state.counters["cpu_ms"] = cpu * 1000 / double(state.iterations());
}
void BM_TiltInBands(benchmark::State& state) { drawOnCanvas(state, Draw::tilt, false); }
void BM_TiltByCairo(benchmark::State& state) { drawOnCanvas(state, Draw::tilt, true); }
void BM_StretchInBands(benchmark::State& state) { drawOnCanvas(state, Draw::stretch, false); }
void BM_StretchByCairo(benchmark::State& state) { drawOnCanvas(state, Draw::stretch, true); }
void BM_SoftLightStretchInBands(benchmark::State& state) { drawOnCanvas(state, Draw::softLight, false); }

}  // namespace

BENCHMARK(BM_Upright)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);
// Qualities 1.0, 0.9 and 0.
BENCHMARK(BM_EncodeJpeg)->Arg(100)->Arg(90)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SurfaceRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasOfSoftLightLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleAndRotateHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateQuarter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateTilt)->Unit(benchmark::kMillisecond);
// Wall time is needed here: by default the library goes by the CPU time of the main thread, which
// misses what the workers do.
BENCHMARK(BM_TiltInBands)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TiltByCairo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StretchInBands)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StretchByCairo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SoftLightStretchInBands)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {
void BM_DrawLayer(benchmark::State& state) {
    const auto mode = cg::BlendMode(state.range(0));
    img::Image up = photo().upright();
    // One canvas serves all iterations, so each layer is blended onto the result of the ones
    // before it.
    auto canvas = cg::Context::create({3024, 4032}, 1.0, false, cg::Color::white());
    for (auto _ : state) canvas->drawImage(up, cg::Rect(0, 0, 3024, 4032), mode, 0.7);
    state.SetLabel(std::string(cg::blendModeName(mode)));
}
void BM_MakeImage(benchmark::State& state) {
    auto canvas = cg::Context::create({3024, 4032}, 1.0, false, cg::Color::white());
    for (auto _ : state) benchmark::DoNotOptimize(canvas->makeImage());
}
}  // namespace
// Both ends are included, so this runs each value from 0 to plusLighter; a mode numbered after
// that would need the upper end moved.
BENCHMARK(BM_DrawLayer)->DenseRange(0, int(cg::BlendMode::plusLighter))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeImage)->Unit(benchmark::kMillisecond);

#include "platform/graphics/BlendKernels.h"
namespace {
void BM_BlendKernel(benchmark::State& state) {
    const auto mode = cg::BlendMode(state.range(0));
    const bool translucent = state.range(1);
    const std::size_t n = 4032 * 3024;
    std::vector<std::uint32_t> src(n), dst(n);
    for (std::size_t i = 0; i < n; ++i) {
        // 178 is 0.7 of 255, rounded down.
        const std::uint32_t a = translucent ? 178 : 255;
        // Colours are premultiplied and may not exceed alpha, hence the remainder by a + 1. For i
        // = 100 and a = 178 the channels are 700 % 179 = 163, 1300 % 179 = 47 and 2900 % 179 = 36.
        src[i] = (a << 24) | ((i * 7 % (a + 1)) << 16) | ((i * 13 % (a + 1)) << 8) | (i * 29 % (a + 1));
        dst[i] = 0xff000000u | std::uint32_t(i * 31 % 0xffffff);
    }
    for (auto _ : state) {
        // The whole picture goes through as one long row on the calling side, and dst carries its
        // result into the next pass.
        cg::blendRow(mode, src.data(), dst.data(), n, false);
        // Makes the compiler treat the written pixels as read, so the blend cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(cg::blendModeName(mode)) + (translucent ? " translucent" : " opaque"));
}
}  // namespace
// Four modes, each with an opaque and a translucent source: eight runs.
BENCHMARK(BM_BlendKernel)->ArgsProduct({{1, 8, 14, 26}, {0, 1}})->Unit(benchmark::kMillisecond);

namespace {
// The same layer through pixman's own operator, for comparison with our kernels.
void BM_PixmanLayer(benchmark::State& state) {
    const auto op = cairo_operator_t(state.range(0));
    cg::Surface source = cg::surfaceFromImage(photo());
    cg::Surface target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3024, 4032));
    cairo_t* cr = cairo_create(target.get());
    // The white ground is painted once, before the loop sets another operator; later layers pile
    // up on it.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (auto _ : state) {
        cairo_set_operator(cr, op);
        cairo_set_source_surface(cr, source.get(), 0, 0);
        cairo_paint_with_alpha(cr, 0.7);
        // Completes any drawing cairo still holds back, so it falls within the iteration that
        // asked for it.
        cairo_surface_flush(target.get());
    }
    cairo_destroy(cr);
}
}  // namespace
BENCHMARK(BM_PixmanLayer)
    ->Arg(CAIRO_OPERATOR_MULTIPLY)
    ->Arg(CAIRO_OPERATOR_SOFT_LIGHT)
    ->Arg(CAIRO_OPERATOR_HSL_COLOR)
    ->Unit(benchmark::kMillisecond);

namespace {
// What a call on the image workers costs beyond its tasks: a call of one short
// task a worker, back to back (the first wakes the workers from sleep), with
// `range(0)` microseconds of work a task.
void BM_WorkersCall(benchmark::State& state) {
    // With 0 a task ends at its first look at the clock, leaving the cost of the call itself. With
    // 1000, whatever the call takes beyond 1000 microseconds is overhead, if each worker gets one
    // task.
    const auto work = std::chrono::microseconds(state.range(0));
    const int tasks = img::workerCount();
    for (auto _ : state)
        img::inParallel(tasks, [&](int, int) {
            // Spins instead of sleeping, so the worker keeps its core busy as real work would.
            const auto until = std::chrono::steady_clock::now() + work;
            while (std::chrono::steady_clock::now() < until) {
            }
        });
    state.counters["workers"] = tasks;
}
}  // namespace

BENCHMARK(BM_WorkersCall)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

namespace {
// A call made once the workers sleep, as between a treatment's steps: how
// long until the last of them has joined (`lastJoin_us`), and the whole
// call, of 32 tasks of 20 microseconds a worker.
void BM_WorkersWake(benchmark::State& state) {
    const int workers = img::workerCount();
    double lastJoin = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Gives the workers time to fall asleep, with the benchmark's timer stopped so the pause
        // is not counted.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        // Sized at construction, because atomics can be neither copied nor moved and the vector
        // could not grow.
        std::vector<std::atomic<std::int64_t>> joined(static_cast<std::size_t>(workers));
        for (auto& j : joined) j.store(0);
        const auto start = std::chrono::steady_clock::now();
        state.ResumeTiming();
        // Many short tasks keep the call open long enough for late wakers to find one. Eight
        // workers get 256 tasks, about 640 microseconds of work each when shared evenly.
        img::inParallel(32 * workers, [&](int, int worker) {
            const auto now = std::chrono::steady_clock::now();
            std::int64_t none = 0;
            // Succeeds only while the slot is still 0, so each worker records the start of its
            // first task and later ones leave it alone.
            joined[static_cast<std::size_t>(worker)].compare_exchange_strong(none, (now - start).count());
            const auto until = now + std::chrono::microseconds(20);
            while (std::chrono::steady_clock::now() < until) {
            }
        });
        std::int64_t last = 0;
        // A worker that got no task leaves 0 here and does not affect the maximum; the figure
        // covers those that joined.
        for (auto& j : joined) last = std::max(last, j.load());
        lastJoin += static_cast<double>(last) / 1000.0;
    }
    // Divides the sum by the iterations, giving the mean time of the last join.
    state.counters["lastJoin_us"] = benchmark::Counter(lastJoin, benchmark::Counter::kAvgIterations);
}
}  // namespace

// The count is fixed because the pauses are not in the measured time: 200 iterations already sleep
// for 0.6 seconds.
BENCHMARK(BM_WorkersWake)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(200);
