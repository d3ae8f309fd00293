// Every insaturator recipe on a 4032 x 3024 picture at strength 0 and 1, with
// libvips on 8 threads.
//
//   bench_insaturators [--benchmark_filter=nerve]   time of each recipe (Google Benchmark);
//                                                   "peak_MB" is the process's high-water mark
//                                                   over the call, reset before it
//   bench_insaturators --peak [--24mp]              peak memory of one call of each recipe,
//                                                   each in a fresh process (on a 24-megapixel
//                                                   picture with --24mp)
//   bench_insaturators --one NAME M                 one call in this process: time and peak
//   bench_insaturators --hash [NAME...]            every recipe (or those named) at m = 0 and 1 in this
//                                                   process: a hash of each result's size and bytes,
//                                                   to check a change leaves every output as it was
//   bench_insaturators --save NAME M FILE           one call; the result's pixels written to FILE
//                                                   (width and height as two 32-bit integers, then
//                                                   straight RGBA bytes), to compare outputs
//                                                   before and after a change of a kernel
//
// In one long process, freed memory that the allocator keeps counts toward
// the next recipe's mark; a fresh process per call gives the call's own peak.

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/VocabularyTables.h"
#include "bench/TreatmentBench.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RandomSource.h"
#include "platform/image/Image.h"
#include "treatments/InsaturatorEngine.h"

namespace {

using bench::benchPicture, bench::resetPeakMemory, bench::statusMB;
constexpr int kThreads = 8;

bool stepFailed(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.find(": no image from ") != std::string::npos) return true;
    return false;
}

void runRecipe(benchmark::State& state, std::string name, float m) {
    const img::Image& picture = benchPicture();
    fnd::SystemRandomSource random(1);
    treatments::InsaturatorEngine engine(app::vocabularyTables().insaturatorPresetNames, random);
    double peak = 0, cpu = 0, wall = 0;
    bool failed = false;
    for (auto _ : state) {
        fnd::LogCapture silence;  // keep the recipes' console lines out of the table
        resetPeakMemory();
        const double cpu0 = bench::processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        img::Image out = engine.apply(name, picture, m);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += bench::processCpuSeconds() - cpu0;
        benchmark::DoNotOptimize(out);
        peak = std::max(peak, statusMB("VmHWM:"));
        failed |= stepFailed(silence.lines());
    }
    state.counters["peak_MB"] = peak;
    state.counters["cpu_ms"] = cpu * 1000 / static_cast<double>(state.iterations());
    state.counters["cores"] = wall > 0 ? cpu / wall : 0;
    if (failed) state.SkipWithError("a step obtained no image");
}

// One call in this process, then a second (warm) one; prints
// "name<TAB>m<TAB>ms<TAB>before_MB<TAB>peak_MB<TAB>ok<TAB>cores<TAB>warm_ms": the first call's
// time, peak and cores busy (process CPU time over wall time), then the second call's time.
int runOne(const std::string& name, float m) {
    const img::Image& picture = benchPicture();
    fnd::SystemRandomSource random(1);
    treatments::InsaturatorEngine engine(app::vocabularyTables().insaturatorPresetNames, random);
    const double before = statusMB("VmRSS:");
    resetPeakMemory();
    fnd::LogCapture silence;
    const double cpu0 = bench::processCpuSeconds();
    auto start = std::chrono::steady_clock::now();
    img::Image out = engine.apply(name, picture, m);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cores = (bench::processCpuSeconds() - cpu0) * 1000 / ms;
    const double peak = statusMB("VmHWM:");
    const bool ok = !stepFailed(silence.lines()) && out.hasBitmap();
    out = img::Image();
    start = std::chrono::steady_clock::now();
    out = engine.apply(name, picture, m);
    double warm = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s\t%g\t%.0f\t%.0f\t%.0f\t%s\t%.1f\t%.0f\n", name.c_str(), m, ms, before, peak, ok ? "ok" : "FAILED",
                cores, warm);
    return 0;
}

int saveOne(const std::string& name, float m, const char* path) {
    fnd::SystemRandomSource random(1);
    treatments::InsaturatorEngine engine(app::vocabularyTables().insaturatorPresetNames, random);
    fnd::LogCapture silence;
    img::Image out = engine.apply(name, benchPicture(), m);
    if (!out.hasBitmap()) return 1;
    const img::Bitmap& bitmap = *out.bitmap();
    std::ofstream file(path, std::ios::binary);
    const std::int32_t size[2] = {bitmap.width, bitmap.height};
    file.write(reinterpret_cast<const char*>(size), sizeof size);
    file.write(reinterpret_cast<const char*>(bitmap.rgba.data()), static_cast<std::streamsize>(bitmap.rgba.size()));
    return file ? 0 : 1;
}

int hashAll(int count, char** names) {
    for (const treatments::DispatchEntry& entry : treatments::insaturatorDispatchTable()) {
        if (!entry.recipe) continue;
        if (count > 0 && std::none_of(names, names + count, [&](const char* n) { return entry.name == n; })) continue;
        for (float m : {0.0f, 1.0f}) {
            fnd::SystemRandomSource random(1);
            treatments::InsaturatorEngine engine(app::vocabularyTables().insaturatorPresetNames, random);
            fnd::LogCapture silence;
            img::Image out = engine.apply(entry.name, benchPicture(), m);
            std::printf("%s\t%g\t%016llx\n", std::string(entry.name).c_str(), m,
                        out.hasBitmap() ? static_cast<unsigned long long>(bench::pixelHash(*out.bitmap())) : 0ull);
            std::fflush(stdout);
        }
    }
    return 0;
}

// Each recipe at each strength in a fresh process of this program.
int runPeaks(bool twentyFour) {
    std::vector<std::pair<std::string, std::string>> calls = {{"none", "0"}};  // the picture and U alone
    for (const treatments::DispatchEntry& entry : treatments::insaturatorDispatchTable())
        if (entry.recipe)
            for (const char* m : {"0", "1"}) calls.emplace_back(std::string(entry.name), m);
    std::printf("recipe\tm\tms\tbefore_MB\tpeak_MB\tresult\tcores\twarm_ms\n");
    std::fflush(stdout);
    double highest = 0;
    std::string highestName;
    for (const auto& [name, m] : calls) {
        std::vector<std::string> arguments = {"--one", name, m};
        if (twentyFour) arguments.emplace_back("--24mp");
        const std::string line = bench::outputOfFreshProcess(arguments).value_or(name + "\t" + m + "\tcrashed\n");
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
        // The peak is the fifth column.
        std::size_t at = 0;
        for (int tab = 0; tab < 4 && at != std::string::npos; ++tab) at = line.find('\t', at + 1);
        if (at != std::string::npos) {
            double peak = std::atof(line.c_str() + at + 1);
            if (peak > highest) highest = peak, highestName = name + " m=" + m;
        }
    }
    std::printf("highest peak: %.0f MB (%s)\n", highest, highestName.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    img::ensureVips();
    vips_concurrency_set(kThreads);
    // --24mp, given last, works with every mode.
    const bool twentyFour = argc >= 2 && std::strcmp(argv[argc - 1], "--24mp") == 0;
    if (twentyFour) {
        bench::useTwentyFourMegapixels();
        --argc;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--peak") == 0) return runPeaks(twentyFour);
    if (argc >= 2 && std::strcmp(argv[1], "--hash") == 0) return hashAll(argc - 2, argv + 2);
    if (argc >= 5 && std::strcmp(argv[1], "--save") == 0)
        return saveOne(argv[2], std::strtof(argv[3], nullptr), argv[4]);
    if (argc >= 4 && std::strcmp(argv[1], "--one") == 0) return runOne(argv[2], std::strtof(argv[3], nullptr));
    benchPicture();
    for (const treatments::DispatchEntry& entry : treatments::insaturatorDispatchTable()) {
        if (!entry.recipe) continue;  // "shuffle" and "rgb_line" run no recipe of their own
        for (float m : {0.0f, 1.0f}) {
            std::string label = std::string(entry.name) + "/m=" + (m == 0 ? "0" : "1");
            benchmark::RegisterBenchmark(label.c_str(), runRecipe, std::string(entry.name), m)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3)
                ->UseRealTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
