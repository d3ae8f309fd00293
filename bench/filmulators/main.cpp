// Every film on a 4032 x 3024 picture at strength 0.5, with libvips on 8
// threads, the textures of the built bundle already decoded in the cache
// ("cached") and read from their files on every call ("uncached"). Random
// films always draw their first file here, so a cached run finds its texture.
// Besides the time, each run reports the peak resident memory of one call
// ("peak_MB"): the kernel's high-water mark is reset before the call and read
// after it.
//
//   bench_filmulators [--bundle DIR] [--benchmark_filter=KD_T32/cached]

#include <benchmark/benchmark.h>
#include <vips/vips.h>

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
    double peak = 0;
    for (auto _ : state) {
        if (!cached) textures.clear();
        resetPeakMemory();
        call();
        peak = std::max(peak, peakMemoryMB());
    }
    state.counters["peak_MB"] = peak;
    if (failed) state.SkipWithError("a step obtained no image");
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--bundle") == 0) bundleFolder = argv[i + 1];
    img::ensureVips();
    vips_concurrency_set(8);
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
