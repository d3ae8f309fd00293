// The editor's re-render of a three-lens capture of 12-megapixel photos
// (portrait 3000 x 4000, noise and thin lines) from its raw folder:
//   CachedReRender        the key's file is there and unchanged
//   CachedSwitchOffAndOn  two keys in turn, both cached (a switch flipped
//                         off and on again): the blend changes every time
//   UncachedReRender      forced: pre-step, crops, the join, a recipe, a film
//                         and the frameskin, then the cache save and the
//                         layer blend; the raw photos already decoded
//   FirstReRender         the same right after a capture: nothing in memory
// Run with the image workers at 8: VIPS_CONCURRENCY=8 taskset -c 0-7 bench_editor.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "capture/RawCaptureFolder.h"
#include "editor/PictureMemo.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace {

namespace fs = std::filesystem;

img::Image detailedPhoto(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(0, 255);
    img::PixelBytes rgba(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            const bool line = x % 37 == 0 || y % 53 == 0;
            p[0] = line ? 255 : static_cast<std::uint8_t>(noise(random));
            p[1] = line ? 255 : static_cast<std::uint8_t>((x * 255) / width);
            p[2] = line ? 255 : static_cast<std::uint8_t>((y * 255) / height);
            p[3] = 255;
        }
    return img::Image::fromRGBA(width, height, std::move(rgba));
}

struct RawCapture {
    static constexpr const char* kFolder = "image_cache/raw_captures/250314-093015";
    fs::path home = fs::temp_directory_path() / ("vordel-bench-editor-" + std::to_string(::getpid()));
    fnd::UserDefaults defaults{};
    fnd::RunLoop loop{std::make_shared<fnd::VirtualClock>()};
    fnd::RunLoop::ScopedMain main{loop};
    fnd::LogCapture quiet;
    std::unique_ptr<app::ViewController> c;

    RawCapture() {
        app::AppEnvironment environment{defaults, loop, home / "Documents", VORDEL_BUNDLE_DIR};
        c = std::make_unique<app::ViewController>(environment);
        const char* names[] = {"250314-093015", "250314-093015_2", "250314-093015_3"};
        for (unsigned n = 0; n < 3; ++n) {
            c->saveImageToCache(detailedPhoto(3000, 4000, n + 1), std::string(names[n]) + ".image", kFolder);
            c->writeCachedTextFile(std::string(names[n]) + ".image.txt", capture::photoMarkerText(1.33, "back", 1),
                                   kFolder);
        }
        const std::string series = "#orientation#1#orientation#";
        c->writeCachedTextFile(capture::kSeparateSeriesTextName, series, kFolder);
        c->writeCachedTextFile(capture::kMultiSeriesTextName, series, kFolder);
        defaults.setString(app::keys::lastPictureTakenFileFolderName, kFolder);
        c->currentFilterPresetNumber = 2;        // "dolce"
        c->currentFilmulatorIndex = 0;           // "KD T32"
        c->currentFrameskinSelectionNumber = 1;  // "paula6"
        c->currentPreLuminosityValue = 0.1;
        for (auto* b : {&c->currentPictureInsaturatorButton, &c->currentPictureFilmulatorButton,
                        &c->currentPictureFrameskinButton})
            (*b)->setSelected(true);
    }
    ~RawCapture() {
        c.reset();
        std::error_code ec;
        fs::remove_all(home, ec);
    }
};

RawCapture& capture() {
    static RawCapture made;
    return made;
}

void CachedReRender(benchmark::State& state) {
    RawCapture& r = capture();
    r.c->renderLastPictureFromSources("modified", false);
    for (auto _ : state) r.c->renderLastPictureFromSources("modified", false);
}
BENCHMARK(CachedReRender)->Unit(benchmark::kMillisecond);

void CachedSwitchOffAndOn(benchmark::State& state) {
    RawCapture& r = capture();
    ui::Button& film = *r.c->currentPictureFilmulatorButton;
    for (int i = 0; i < 2; ++i) {
        film.setSelected(!film.isSelected());
        r.c->renderLastPictureFromSources("modified", false);
    }
    for (auto _ : state) {
        film.setSelected(!film.isSelected());
        r.c->renderLastPictureFromSources("modified", false);
    }
    if (!film.isSelected()) film.setSelected(true);
}
BENCHMARK(CachedSwitchOffAndOn)->Unit(benchmark::kMillisecond);

void UncachedReRender(benchmark::State& state) {
    RawCapture& r = capture();
    r.c->renderLastPictureFromSources("modified", true);
    for (auto _ : state) r.c->renderLastPictureFromSources("modified", true);
}
BENCHMARK(UncachedReRender)->Unit(benchmark::kMillisecond)->Iterations(3);

void FirstReRender(benchmark::State& state) {
    RawCapture& r = capture();
    for (auto _ : state) {
        r.c->editorPictureMemo.reset();
        r.c->renderLastPictureFromSources("modified", true);
    }
}
BENCHMARK(FirstReRender)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
