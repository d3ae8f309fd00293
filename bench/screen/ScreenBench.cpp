// Drawing the whole built camera screen of the phone (390 x 844, a skin
// applied, the virtual rig's preview running) at scale 2 (780 x 1688), on the
// committing, caching renderer:
//   FirstFrame          a fresh renderer draws the committed screen whole
//   FullFrame           the kept renderer draws every pixel again
//   PreviewFrame        the preview shows the other picture: commit, then the frame
//   PreviewCommit       the main loop's share of that frame
//   FirstCommit         every layer's picture drawn (the screen's first commit)
//   FullFrameWithout/i  FullFrame with one part hidden: what each part costs
// Run on one core: taskset -c 0 bench_screen.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>

#include "app/ViewController.h"
#include "capture/ImageHelpers.h"
#include "platform/camera/VirtualRig.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/LayerSnapshot.h"
#include "platform/ui/Render.h"
#include "screen/ScreenMetrics.h"

namespace {

namespace fs = std::filesystem;

// The phone's screen as start-up builds it with the virtual rig's back wide lens
// running, dressed in a skin. For the frames where the preview changes, the
// preview layer alternates two pictures of the rig's preview size.
struct BuiltPhone {
    static inline int made = 0;
    fs::path home = fs::temp_directory_path() /
                    ("vordel-bench-screen-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    fnd::UserDefaults defaults{};
    fnd::RunLoop loop{std::make_shared<fnd::VirtualClock>()};
    fnd::RunLoop::ScopedMain main{loop};
    fnd::LogCapture quiet;
    std::shared_ptr<av::VirtualRig> rig;
    std::unique_ptr<app::ViewController> c;
    img::Image frames[2];
    int framesDrawn = 0;

    BuiltPhone() {
        rig = std::make_shared<av::VirtualRig>(av::RigConfiguration::standard(VORDEL_BUNDLE_DIR));
        app::AppEnvironment environment{defaults, loop, home / "Documents", VORDEL_BUNDLE_DIR};
        environment.services.camera = rig;
        c = std::make_unique<app::ViewController>(environment);
        c->discoverCameras();
        c->attachPreviewCameraToSession();
        c->captureSession.startRunning();
        c->screenSize = {390, 844};
        c->iPadFactor = 1;
        c->menusButtonSize = screen::menusButtonSizeFor(390, 1);
        c->buildCameraScreen();
        c->setupInputOutputDisplayButtons();
        c->refreshOutputButtonTitles();
        c->applyViCaSkin("monique_m3");
        c->updateViewfinderRatioGuides();
        frames[0] = c->cameraLivePreviewLayer->currentFrame();
        // The same picture in a bitmap of its own, so nothing drawn from the first is reused.
        if (frames[0].hasBitmap())
            frames[1] = img::Image(std::make_shared<img::Bitmap>(*frames[0].bitmap()), frames[0].scale(),
                                   frames[0].orientation());
    }
    ~BuiltPhone() {
        c.reset();
        av::setCaptureBackend(nullptr);
        std::error_code ec;
        fs::remove_all(home, ec);
    }
};

BuiltPhone& phone() {
    static BuiltPhone built;
    return built;
}

std::shared_ptr<const ui::LayerTreeSnapshot> commit(BuiltPhone& p) {
    return ui::commitLayerTree(p.c->view->layer(), 2.0, p.loop.now());
}

// The preview layer shows the other picture at every commit.
void alternatePreview(BuiltPhone& p) {
    p.c->cameraLivePreviewLayer->setFrameSource(
        [&p] { return std::optional<img::Image>(p.frames[++p.framesDrawn % 2]); });
}

void BM_FirstFrame(benchmark::State& state) {
    BuiltPhone& p = phone();
    auto tree = commit(p);
    for (auto _ : state) {
        ui::Renderer renderer;
        renderer.renderFrame(*tree, 0, 2.0);
        benchmark::DoNotOptimize(renderer.frame());
    }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond);

void BM_FullFrame(benchmark::State& state) {
    BuiltPhone& p = phone();
    auto tree = commit(p);
    ui::Renderer renderer;
    renderer.renderFrame(*tree, 0, 2.0);
    for (auto _ : state) {
        renderer.invalidate();
        renderer.renderFrame(*tree, 0, 2.0);
        benchmark::DoNotOptimize(renderer.frame());
    }
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond);

void BM_PreviewFrame(benchmark::State& state) {
    BuiltPhone& p = phone();
    alternatePreview(p);
    ui::Renderer renderer;
    renderer.renderFrame(*commit(p), 0, 2.0);
    long pixels = 0;
    for (auto _ : state) {
        renderer.renderFrame(*commit(p), 0, 2.0);
        pixels = 0;
        for (const ui::PixelRect& r : renderer.lastDamage()) pixels += r.area();
    }
    state.counters["damaged_pixels"] = static_cast<double>(pixels);
}
BENCHMARK(BM_PreviewFrame)->Unit(benchmark::kMillisecond);

void BM_PreviewCommit(benchmark::State& state) {
    BuiltPhone& p = phone();
    alternatePreview(p);
    for (auto _ : state) benchmark::DoNotOptimize(commit(p));
}
BENCHMARK(BM_PreviewCommit)->Unit(benchmark::kMillisecond);

// A screen built afresh for each run (not timed), then its first commit.
void BM_FirstCommit(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<BuiltPhone>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(commit(*fresh));
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstCommit)->Unit(benchmark::kMillisecond)->Iterations(5);

// The root's children, then the larger pieces of the controls.
const char* const kParts[] = {"cameraViewfinderSkinImage",
                              "cameraViewfinderTitleOnSkinImage",
                              "cameraViewfinderView",
                              "viewfinderGuidesView",
                              "cameraControlsView",
                              "overlayPageView",
                              "cameraTimerDisplayOverlayTextView",
                              "inputSwitchButtonsButton",
                              "outputSwitchButtonsButton",
                              "cameraTriggerButton",
                              "cameraFilterButton",
                              "variatorSlider",
                              "inputButtonsDisplayButton",
                              "flashToggleButton",
                              "insaturatorButton",
                              "filmulatorButton",
                              "frameskinButton",
                              "inputSubmenuButtonsButton",
                              "outputSubmenuButtonsView"};
constexpr int kPartCount = static_cast<int>(std::size(kParts));

void BM_FullFrameWithout(benchmark::State& state) {
    BuiltPhone& p = phone();
    ui::View* part = p.c->view->findViewNamed(kParts[state.range(0)]);
    if (!part) {
        state.SkipWithError("no such view");
        return;
    }
    state.SetLabel(std::string("without ") + kParts[state.range(0)]);
    part->setHidden(true);
    auto tree = commit(p);
    part->setHidden(false);
    ui::Renderer renderer;
    renderer.renderFrame(*tree, 0, 2.0);
    for (auto _ : state) {
        renderer.invalidate();
        renderer.renderFrame(*tree, 0, 2.0);
    }
}
BENCHMARK(BM_FullFrameWithout)->DenseRange(0, kPartCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
