// Every film on a 4032 x 3024 picture at strength 0.5, with libvips on 8
// threads, the textures of the built bundle already decoded in the cache
// ("cached") and read from their files on every call ("uncached"). Random
// films always draw their first file here, so a cached run finds its texture.
// Besides the time, each run reports the peak resident memory of one call
// ("peak_MB"): the kernel's high-water mark is reset before the call and read
// after it. Times are wall times; "cpu_ms" is the CPU time of the whole
// process over the call (every thread), "cores" the two's ratio.
//
//   bench_filmulators [--bundle DIR] [--benchmark_filter=KD_T32/cached]
//   bench_filmulators [--bundle DIR] --fresh     each film's first call in a fresh
//                                                process of this program, textures
//                                                read from their files
//   bench_filmulators [--bundle DIR] --one CODE  that first call in this process

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/VocabularyTables.h"
#include "bench/TreatmentBench.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RandomSource.h"
#include "platform/image/Image.h"
#include "treatments/FilmulatorEngine.h"
#include "treatments/FilmulatorFilms.h"
#include "treatments/TextureCache.h"

namespace {

using bench::benchPicture, bench::resetPeakMemory;

std::filesystem::path bundleFolder = VORDEL_BUNDLE_DIR;

double peakMemoryMB() { return bench::statusMB("VmHWM:"); }

void runFilm(benchmark::State& state, std::string code, bool cached) {
    const img::Image& picture = benchPicture();
    fnd::ScriptedRandomSource firstFile;  // dry: every draw gives file 1
    treatments::TextureCache textures;
    treatments::FilmulatorEngine engine(app::vocabularyTables().outputPresetFilmulatorTypesMatrix, bundleFolder,
                                        firstFile, textures);
    bool failed = false;
    auto call = [&] {
        fnd::LogCapture silence;  // keep the engine's console lines out of the table
        img::Image out = engine.filmulate(picture, code, 0.5f);
        benchmark::DoNotOptimize(out);
        for (const std::string& line : silence.lines()) failed |= line.find(": no image from ") != std::string::npos;
    };
    if (cached) call();
    double peak = 0, cpu = 0, wall = 0;
    for (auto _ : state) {
        if (!cached) textures.clear();
        resetPeakMemory();
        const double cpu0 = bench::processCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        call();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        cpu += bench::processCpuSeconds() - cpu0;
        peak = std::max(peak, peakMemoryMB());
    }
    state.counters["peak_MB"] = peak;
    state.counters["cpu_ms"] = cpu * 1e3 / static_cast<double>(state.iterations());
    state.counters["cores"] = wall > 0 ? cpu / wall : 0;
    if (failed) state.SkipWithError("a step obtained no image");
}

// The first call of one film in this process: "code<TAB>ms<TAB>cpu_ms<TAB>peak_MB".
int runOne(const std::string& code) {
    const img::Image& picture = benchPicture();
    fnd::ScriptedRandomSource firstFile;
    treatments::TextureCache textures;
    treatments::FilmulatorEngine engine(app::vocabularyTables().outputPresetFilmulatorTypesMatrix, bundleFolder,
                                        firstFile, textures);
    fnd::LogCapture silence;
    resetPeakMemory();
    const double cpu0 = bench::processCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    img::Image out = engine.filmulate(picture, code, 0.5f);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = bench::processCpuSeconds() - cpu0;
    benchmark::DoNotOptimize(out);
    std::printf("%s\t%.1f\t%.1f\t%.0f\n", code.c_str(), wall * 1e3, cpu * 1e3, peakMemoryMB());
    return out.hasBitmap() ? 0 : 1;
}

// Every film's first call, each in a fresh process of this program.
int runFresh() {
    std::printf("film\tms\tcpu_ms\tpeak_MB\n");
    std::fflush(stdout);
    std::vector<double> times;
    for (const treatments::films::Film& film : treatments::filmulatorFilms()) {
        const std::string code(film.code);
        std::optional<std::string> printed =
            bench::outputOfFreshProcess({"--bundle", bundleFolder.string(), "--one", code});
        const std::string line = printed.value_or(code + "\tfailed\n");
        if (const std::size_t tab = line.find('\t'); printed && tab != std::string::npos)
            times.push_back(std::atof(line.c_str() + tab + 1));
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        std::printf("median %.1f ms, slowest %.1f ms\n", times[times.size() / 2], times.back());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--bundle") == 0) bundleFolder = argv[i + 1];
    img::ensureVips();
    vips_concurrency_set(8);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fresh") == 0) return runFresh();
        if (std::strcmp(argv[i], "--one") == 0 && i + 1 < argc) return runOne(argv[i + 1]);
    }
    benchPicture();
    for (const treatments::films::Film& film : treatments::filmulatorFilms()) {
        for (bool cached : {true, false}) {
            std::string label = std::string(film.code) + (cached ? "/cached" : "/uncached");
            std::replace(label.begin(), label.end(), ' ', '_');
            benchmark::RegisterBenchmark(label.c_str(), runFilm, std::string(film.code), cached)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5)
                ->UseRealTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
