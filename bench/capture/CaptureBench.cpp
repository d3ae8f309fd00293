// The processing after the last shot of a three-lens sequence of 12 MP
// captures (4032 x 3024, the virtual rig's sensor size), separate and multi
// outputs on, an insaturator recipe and a film on each output, the frameskin
// on both, saving to a library in a temporary home, up to the last asset
// committed:
//   Sequence        the whole: output pass, multi-photo, library commits
//                   (counters: pass, multi and commit seconds, peak RSS in MB)
//   Insaturator, Filmulator, Frameskin, JpegRoundTrip, SaveEncode
//                   one 12 MP photo through each step, to say where the time goes
// Run on eight cores: taskset -c 0-7 bench_capture.
//
//   bench_capture --once   one sequence in this process: pass, multi and commit
//                          seconds, wall and CPU seconds (all threads), peak RSS
//   bench_capture --hash   one sequence: a hash of every file it leaves (library
//                          assets in commit order, the image cache by name), to
//                          check that a change leaves every output as it was
//   bench_capture --pixel-hash   "name<TAB>hash" of the pixels of every output of the
//                          capture road here (the sequence's saved assets decoded, each
//                          frameskin, tilts and resizes)

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "bench/TreatmentBench.h"
#include "capture/ImageHelpers.h"
#include "capture/OutputRouting.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RandomSource.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/image/Metadata.h"
#include "platform/photos/PhotoLibrary.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Noise under thin lines, in the sensor's frame (4032 x 3024 stored, shown
// upright 3024 x 4032 by the quarter-turned tag).
img::Image sensorCapture(unsigned seed) {
    constexpr int w = 4032, h = 3024;
    img::PixelBytes rgba(static_cast<std::size_t>(w) * h * 4, 0);
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const std::uint32_t r = random();
        rgba[i] = static_cast<std::uint8_t>(r), rgba[i + 1] = static_cast<std::uint8_t>(r >> 8);
        rgba[i + 2] = static_cast<std::uint8_t>(r >> 16), rgba[i + 3] = 255;
    }
    for (int y = 0; y < h; y += 37)
        for (int x = 0; x < w; ++x) std::fill_n(&rgba[(static_cast<std::size_t>(y) * w + x) * 4], 3, 0);
    return img::Image::fromRGBA(w, h, std::move(rgba), 1.0, img::Orientation::Right);
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Removed last, after the settings store has written its file as it closes.
struct Folder {
    fs::path path;
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

struct Home {
    static inline int made = 0;
    Folder folder{fs::temp_directory_path() /
                  ("vordel-bench-capture-" + std::to_string(::getpid()) + "-" + std::to_string(++made))};
    const fs::path& home = folder.path;
    fnd::UserDefaults defaults{home / "settings.json"};
    fnd::RunLoop loop{std::make_shared<fnd::VirtualClock>()};
    fnd::RunLoop::ScopedMain main{loop};
    fnd::LogCapture quiet;
    fnd::SystemRandomSource random{1};  // the same draws in every run, for the hashes
    std::unique_ptr<app::ViewController> c;

    Home() {
        app::AppEnvironment environment{defaults, loop, home / "Documents", VORDEL_BUNDLE_DIR, random};
        c = std::make_unique<app::ViewController>(environment);
        photos::PhotoLibrary::setShared(std::make_unique<photos::PhotoLibrary>(home / "Library"));
        c->loadAppPreferences();
        loop.runFor(0.5);
        const std::string P = c->currentPresetName();
        for (const char* kind : {"multi", "separate"}) {
            defaults.setString(app::outputPresetKey(kind, app::keys::photoFilmulatorState, P), "on");
            defaults.setString(app::outputPresetKey(kind, app::keys::photoFilmulatorName, P),
                               c->outputPresetFilmulatorTypesMatrix[1][0]);
            defaults.setString(app::outputPresetKey(kind, app::keys::photoBorder, P), "skin");
        }
        defaults.setString(app::outputPresetKey("separate", app::keys::photoFileFormat, P), "jpg max");
        defaults.setString(app::keys::saveOriginalCopyPreference, "no");
        c->currentFilterPresetNumber = 1;  // a monochamber recipe: each separate photo and the whole multi-photo
        c->currentFrameskinSelectionNumber = 1;
        c->frameskinButton->setSelected(true);
        c->cameraOutputModesState = {std::string("on"), std::string("on")};
        c->cameraSide.assign(3, "back");
        c->cameraCaptureWidthHeightRatio.assign(3, 1.33);
        c->cameraOriginalWidthHeightRatio.assign(3, 4032.0 / 3024.0);
        c->photoAlbumAccessAuthorized = true;
        for (const char* title : capture::kApplicationAlbums) c->fetchOrCreatePhotoAlbum(title);
        loop.waitFor([&] { return c->photoAlbumCreationsPending.empty(); });
    }
    ~Home() {
        c.reset();
        photos::PhotoLibrary::setShared(nullptr);
    }
};

std::vector<img::Image> sensorCaptures() {
    std::vector<img::Image> captures;
    for (unsigned i = 0; i < 3; ++i) captures.push_back(sensorCapture(i + 1));
    return captures;
}

struct SequenceTimes {
    double pass = 0, multi = 0, commit = 0;
    bool committed = false;
};

// The processing after the last shot, up to the last asset committed.
SequenceTimes runSequence(Home& home, const std::vector<img::Image>& captures) {
    app::ViewController& c = *home.c;
    c.capturedImageSequence = captures;
    c.capturedImageOriginCameraNumber = {0, 1, 2};
    c.capturedImageSequenceGPSCoordinates.assign(3, std::nullopt);
    c.capturedImage = captures.back().upright();
    c.lastEditorCacheFileName = "261219-102030";

    SequenceTimes times;
    const auto t0 = Clock::now();
    double maxHeight = 0, totalWidth = 0;
    c.processCapturedImageSequence(maxHeight, totalWidth);
    const auto t1 = Clock::now();
    c.composeAndSaveMultiPhoto(maxHeight, totalWidth);
    const auto t2 = Clock::now();
    // Three separate photos, the multi-photo and its cache-file asset.
    times.committed = home.loop.waitFor([] { return photos::PhotoLibrary::shared().assets().size() >= 5; }, 120);
    const auto t3 = Clock::now();
    times.pass = std::chrono::duration<double>(t1 - t0).count();
    times.multi = std::chrono::duration<double>(t2 - t1).count();
    times.commit = std::chrono::duration<double>(t3 - t2).count();
    c.capturedImageSequence.clear();
    return times;
}

void Sequence(benchmark::State& state) {
    const std::vector<img::Image> captures = sensorCaptures();
    double pass = 0, multi = 0, commit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto home = std::make_unique<Home>();
        state.ResumeTiming();
        const SequenceTimes times = runSequence(*home, captures);
        if (!times.committed) state.SkipWithError("the library did not commit every asset");
        pass += times.pass;
        multi += times.multi;
        commit += times.commit;
        state.PauseTiming();
        home.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["pass_s"] = pass / n;
    state.counters["multi_s"] = multi / n;
    state.counters["commit_s"] = commit / n;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(Sequence)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One upright 12 MP photo (3024 x 4022, as the pass leaves it) through one step.
template <class Step>
void oneStep(benchmark::State& state, Step step) {
    Home home;
    const img::Image photo = sensorCapture(7).upright();
    for (auto _ : state) benchmark::DoNotOptimize(step(*home.c, photo));
}

void Insaturator(benchmark::State& state) {
    oneStep(state, [](app::ViewController& c, const img::Image& p) {
        return c.applyInsaturator(c.insaturatorPresetNames[1][0], p, 1.0f);
    });
}
void Filmulator(benchmark::State& state) {
    oneStep(state, [](app::ViewController& c, const img::Image& p) {
        return c.filmulateImage(p, c.outputPresetFilmulatorTypesMatrix[1][0], 1.0f);
    });
}
void Frameskin(benchmark::State& state) {
    oneStep(state, [](app::ViewController& c, const img::Image& p) {
        return c.renderFrameskin("", c.cameraFrameskinMatrix[1][0], "1", c.computeFrameSize(3024, 4032), p, "none");
    });
}
void JpegRoundTrip(benchmark::State& state) {
    oneStep(state, [](app::ViewController&, const img::Image& p) { return img::jpegRoundTrip(p, 1.0); });
}
void SaveEncode(benchmark::State& state) {
    oneStep(state, [](app::ViewController& c, const img::Image& p) {
        auto jpeg = img::encodeJPEG(p, 0.9);
        return img::writePhotoProperties(*jpeg, c.photoMetadata(std::nullopt));
    });
}
BENCHMARK(Insaturator)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Filmulator)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Frameskin)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(JpegRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(SaveEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The pixels' hash (0 for no image).
unsigned long long pixelHashOf(const std::optional<img::Image>& image) {
    return image && image->hasBitmap() ? bench::pixelHash(*image->bitmap()) : 0;
}

int hashOutputPixels() {
    auto print = [](const std::string& name, const std::optional<img::Image>& image) {
        std::printf("%s\t%016llx\n", name.c_str(), pixelHashOf(image));
        std::fflush(stdout);
    };
    {
        Home home;
        app::ViewController& c = *home.c;
        for (unsigned i = 0; i < 3; ++i) c.capturedImageSequence.push_back(sensorCapture(i + 1));
        c.capturedImageOriginCameraNumber = {0, 1, 2};
        c.capturedImageSequenceGPSCoordinates.assign(3, std::nullopt);
        c.capturedImage = c.capturedImageSequence.back().upright();
        c.lastEditorCacheFileName = "261219-102030";
        double maxHeight = 0, totalWidth = 0;
        c.processCapturedImageSequence(maxHeight, totalWidth);
        c.composeAndSaveMultiPhoto(maxHeight, totalWidth);
        if (!home.loop.waitFor([] { return photos::PhotoLibrary::shared().assets().size() >= 5; }, 120)) return 1;
        int n = 0;
        for (const photos::Asset& asset : photos::PhotoLibrary::shared().assets())
            print("sequence asset " + std::to_string(n++), photos::PhotoLibrary::shared().loadImage(asset));
    }
    Home home;
    app::ViewController& c = *home.c;
    const img::Image photo = sensorCapture(7).upright();
    for (std::size_t i = 1; i < c.cameraFrameskinMatrix.size(); ++i) {
        const std::string& skin = c.cameraFrameskinMatrix[i][0];
        print("frameskin " + skin, c.renderFrameskin("", skin, "1", c.computeFrameSize(3024, 4032), photo, "none"));
    }
    for (float tilt : {0.05f, -0.12f, 0.7f}) print("tilt " + std::to_string(tilt), capture::rotatedImage(photo, tilt));
    print("scale and rotate 2016", capture::scaleAndRotateImage(sensorCapture(5), 2016));
    print("scale and rotate 1333", capture::scaleAndRotateImage(sensorCapture(5), 1333));
    print("resized up", capture::resizedImage(photo, 3301.5, 4400.25));
    print("resized down", capture::resizedImage(photo, 1901, 2533));
    return 0;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int runOnce() {
    const std::vector<img::Image> captures = sensorCaptures();
    Home home;
    const double cpu = cpuSeconds();
    const auto start = Clock::now();
    const SequenceTimes times = runSequence(home, captures);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("pass_s %.2f multi_s %.2f commit_s %.2f wall_s %.2f cpu_s %.2f cores %.1f peak_MB %.0f%s\n", times.pass,
                times.multi, times.commit, wall, cpuSeconds() - cpu, (cpuSeconds() - cpu) / wall, peakMegabytes(),
                times.committed ? "" : " NOT COMMITTED");
    return times.committed ? 0 : 1;
}

// FNV-1a over a file's bytes.
std::uint64_t hashOf(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

void printHash(const std::string& label, const fs::path& file) {
    const std::string bytes = fnd::readFile(file).value_or("");
    std::printf("%s\t%zu\t%016llx\n", label.c_str(), bytes.size(), static_cast<unsigned long long>(hashOf(bytes)));
}

int hashOutputs() {
    const std::vector<img::Image> captures = sensorCaptures();
    Home home;
    const SequenceTimes times = runSequence(home, captures);
    home.c->waitForFrameskinCacheWrite();
    home.loop.runFor(0.5);
    if (!times.committed) std::printf("NOT COMMITTED\n");
    const std::vector<photos::Asset> assets = photos::PhotoLibrary::shared().assets();
    for (std::size_t i = 0; i < assets.size(); ++i)
        printHash("asset " + std::to_string(i) + " " + assets[i].format + " " + std::to_string(assets[i].pixelWidth) +
                      "x" + std::to_string(assets[i].pixelHeight),
                  assets[i].file);
    std::vector<fs::path> cached;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(home.home / "Documents", ec))
        if (entry.is_regular_file()) cached.push_back(entry.path());
    std::sort(cached.begin(), cached.end());
    for (const fs::path& file : cached) printHash(fs::relative(file, home.home).string(), file);
    return times.committed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--once") == 0) return runOnce();
    if (argc >= 2 && std::strcmp(argv[1], "--hash") == 0) return hashOutputs();
    if (argc >= 2 && std::strcmp(argv[1], "--pixel-hash") == 0) return hashOutputPixels();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
