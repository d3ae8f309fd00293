// Every insaturator recipe on a 4032 x 3024 picture at strength 0 and 1, with
// libvips on 8 threads.
//
//   bench_insaturators [--benchmark_filter=nerve]   time of each recipe (Google Benchmark);
//                                                   "peak_MB" is the process's high-water mark
//                                                   over the call, reset before it
//   bench_insaturators --peak                       peak memory of one call of each recipe,
//                                                   each in a fresh process
//   bench_insaturators --one NAME M                 one call in this process: time and peak
//   bench_insaturators --save NAME M FILE           one call; the result's pixels written to FILE
//                                                   (width and height as two 32-bit integers, then
//                                                   straight RGBA bytes), to compare outputs
//                                                   before and after a change of a kernel
//
// In one long process, freed memory that the allocator keeps counts toward
// the next recipe's mark; a fresh process per call gives the call's own peak.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

extern char** environ;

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
    double peak = 0;
    bool failed = false;
    for (auto _ : state) {
        fnd::LogCapture silence;  // keep the recipes' console lines out of the table
        resetPeakMemory();
        img::Image out = engine.apply(name, picture, m);
        benchmark::DoNotOptimize(out);
        peak = std::max(peak, statusMB("VmHWM:"));
        failed |= stepFailed(silence.lines());
    }
    state.counters["peak_MB"] = peak;
    if (failed) state.SkipWithError("a step obtained no image");
}

// One call in this process; prints "name<TAB>m<TAB>ms<TAB>before_MB<TAB>peak_MB<TAB>ok".
int runOne(const std::string& name, float m) {
    const img::Image& picture = benchPicture();
    fnd::SystemRandomSource random(1);
    treatments::InsaturatorEngine engine(app::vocabularyTables().insaturatorPresetNames, random);
    const double before = statusMB("VmRSS:");
    resetPeakMemory();
    fnd::LogCapture silence;
    auto start = std::chrono::steady_clock::now();
    img::Image out = engine.apply(name, picture, m);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double peak = statusMB("VmHWM:");
    std::printf("%s\t%g\t%.0f\t%.0f\t%.0f\t%s\n", name.c_str(), m, ms, before, peak,
                stepFailed(silence.lines()) || !out.hasBitmap() ? "FAILED" : "ok");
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

// Each recipe at each strength in a fresh process of this program.
int runPeaks() {
    std::vector<std::pair<std::string, std::string>> calls = {{"none", "0"}};  // the picture and U alone
    for (const treatments::DispatchEntry& entry : treatments::insaturatorDispatchTable())
        if (entry.recipe)
            for (const char* m : {"0", "1"}) calls.emplace_back(std::string(entry.name), m);
    std::printf("recipe\tm\tms\tbefore_MB\tpeak_MB\tresult\n");
    std::fflush(stdout);
    double highest = 0;
    std::string highestName;
    for (const auto& [name, m] : calls) {
        int out[2];
        if (pipe(out) != 0) return 1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string self = "/proc/self/exe", one = "--one";
        std::vector<char*> argv = {self.data(), one.data(), const_cast<char*>(name.c_str()),
                                   const_cast<char*>(m.c_str()), nullptr};
        pid_t child = 0;
        int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string line;
        char buffer[512];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
            line.append(buffer, static_cast<std::size_t>(n));
        close(out[0]);
        if (spawned != 0) return 1;
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) line = name + "\t" + m + "\tcrashed\n";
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
    if (argc >= 2 && std::strcmp(argv[1], "--peak") == 0) return runPeaks();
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
