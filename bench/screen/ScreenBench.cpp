// Drawing the whole built camera screen of the phone (390 x 844, a skin
// applied) at scale 2 (780 x 1688): every frame in full, a frame where only
// the preview's picture changed, and each part of the screen on its own to
// show where the time goes. Run on one core: taskset -c 0 bench_screen.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/ViewController.h"
#include "capture/ImageHelpers.h"
#include "platform/camera/CaptureDevice.h"
#include "platform/camera/VirtualRig.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Render.h"
#include "screen/ScreenMetrics.h"

namespace {

namespace fs = std::filesystem;

// The phone's screen as start-up builds it with the virtual rig's back wide lens
// running, dressed in a skin. For the frames where the preview changes, the
// preview layer alternates two pictures of the rig's preview size.
struct BuiltPhone {
    fs::path home = fs::temp_directory_path() / ("vordel-bench-screen-" + std::to_string(::getpid()));
    fnd::UserDefaults defaults{};
    fnd::RunLoop loop{std::make_shared<fnd::VirtualClock>()};
    fnd::RunLoop::ScopedMain main{loop};
    fnd::LogCapture quiet;
    std::shared_ptr<av::VirtualRig> rig;
    std::unique_ptr<app::ViewController> c;
    img::Image frames[2];
    int framesDrawn = 0;

    BuiltPhone() {
        c = std::make_unique<app::ViewController>(
            app::AppEnvironment{defaults, loop, home / "Documents", VORDEL_BUNDLE_DIR});
        rig = std::make_shared<av::VirtualRig>(av::RigConfiguration::standard(VORDEL_BUNDLE_DIR));
        av::setCaptureBackend(rig);
        auto found = av::CaptureDeviceDiscoverySession::discoverySession({av::DeviceType::BuiltInWideAngleCamera},
                                                                         av::MediaType::Video, av::Position::Back);
        if (!found.devices().empty()) {
            c->captureSession.addInput(av::CaptureDeviceInput::deviceInputWithDevice(found.devices()[0]));
            c->captureSession.startRunning();
        }
        c->thereIsNoCamera = false;
        c->cameraType = {"wide"};
        c->cameraSide = {"back"};
        c->cameraCaptureState = {"active"};
        c->cameraPreviewState = {"active"};
        c->currentPreviewCameraNumber = 0;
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

void BM_WholeScreen(benchmark::State& state) {
    BuiltPhone& p = phone();
    for (auto _ : state) benchmark::DoNotOptimize(ui::renderView(*p.c->view, 2.0));
}
BENCHMARK(BM_WholeScreen)->Unit(benchmark::kMillisecond);

// The preview layer shows the other picture at every frame.
void alternatePreview(BuiltPhone& p) {
    p.c->cameraLivePreviewLayer->setFrameSource(
        [&p] { return std::optional<img::Image>(p.frames[++p.framesDrawn % 2]); });
}

void BM_OnlyThePreviewChanged(benchmark::State& state) {
    BuiltPhone& p = phone();
    alternatePreview(p);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui::renderView(*p.c->view, 2.0));
    }
}
BENCHMARK(BM_OnlyThePreviewChanged)->Unit(benchmark::kMillisecond);

// What redrawing the preview layer alone costs: the least a frame whose only change is the preview needs.
void BM_PreviewLayerAlone(benchmark::State& state) {
    BuiltPhone& p = phone();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 780, 1688);
    alternatePreview(p);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        ui::drawLayerTree(cr, *p.c->cameraLivePreviewLayer, 0);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_PreviewLayerAlone)->Unit(benchmark::kMillisecond);

// Each child of the root view drawn alone at scale 2, in stacking order.
void BM_RootChild(benchmark::State& state) {
    BuiltPhone& p = phone();
    const auto& children = p.c->view->subviews();
    const std::size_t i = static_cast<std::size_t>(state.range(0));
    if (i >= children.size()) {
        state.SkipWithError("no such child");
        return;
    }
    state.SetLabel(children[i]->name());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 780, 1688);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        ui::drawLayerTree(cr, children[i]->layer(), 0);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_RootChild)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// Parts of the two costly children, by name.
const char* const kParts[] = {"viewfinderSkinUnderneathImage",
                              "viewfinderSkinImage",
                              "cameraTriggerButton",
                              "inputSwitchButtonsButton",
                              "outputSwitchButtonsButton",
                              "variatorSlider",
                              "inputSubmenuButtonsButton",
                              "frameskinFilmulatorPanelPreviewView",
                              "presetPageControl",
                              "flashToggleButton"};

void BM_Part(benchmark::State& state) {
    BuiltPhone& p = phone();
    const char* name = kParts[state.range(0)];
    ui::View* view = p.c->view->findViewNamed(name);
    if (!view) {
        state.SkipWithError("no such view");
        return;
    }
    state.SetLabel(name);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 780, 1688);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        ui::drawLayerTree(cr, view->layer(), 0);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_Part)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
