#pragma once
// A controller on a temporary home with the built bundle (the engines read
// their films from it) and raw-capture folders written by code.

#include <string>
#include <vector>

#include "app/SettingsKeys.h"
#include "capture/RawCaptureFolder.h"
#include "editor/CacheKey.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/TreeDescription.h"
#include "platform/ui/Window.h"
#include "screen/ScreenMetrics.h"
#include "tests/capture/CaptureFixture.h"

namespace editortest {

namespace fs = std::filesystem;

struct RawPhoto {
    std::string name;
    img::Image image;
    std::string markerText;
};

inline RawPhoto rawPhoto(const std::string& name, img::Image image, double ratio, int orientation = 1) {
    return {name, std::move(image), capture::photoMarkerText(ratio, "back", orientation)};
}

class EditorTest : public capturetest::CaptureTest {
protected:
    static constexpr const char* kFolder = "image_cache/raw_captures/250314-093015";

    EditorTest() {
        fs::create_directory_symlink(VORDEL_BUNDLE_DIR, home.path() / "bundle");
        controller();
    }

    void writeRawCapture(const std::vector<RawPhoto>& photos, const std::string& seriesText) {
        app::ViewController& c = controller();
        for (const RawPhoto& p : photos) {
            ASSERT_TRUE(c.saveImageToCache(p.image, p.name + ".image", kFolder));
            c.writeCachedTextFile(p.name + ".image.txt", p.markerText, kFolder);
        }
        fs::create_directories(documents() / kFolder);
        c.writeCachedTextFile(capture::kSeparateSeriesTextName, seriesText, kFolder);
        c.writeCachedTextFile(capture::kMultiSeriesTextName, seriesText, kFolder);
        defaults.setString(app::keys::lastPictureTakenFileFolderName, kFolder);
    }

    // Red, then blue, both 8 x 6 and portrait-captured at ratio 1: each crops to 6 x 6.
    void writeTwoPhotoCapture() {
        writeRawCapture({rawPhoto("250314-093015", img::Image::filled(6, 8, {220, 30, 30, 255}), 1.0),
                         rawPhoto("250314-093015_2", img::Image::filled(6, 8, {30, 30, 220, 255}), 1.0)},
                        "#variator#1.0#variator#\n#orientation#1#orientation#");
    }

    // The key of the controller's current settings.
    std::string currentKeyText() {
        app::ViewController& c = controller();
        return editor::cacheKeyText(
            {kFolder,
             editor::keyedTreatmentName(c.insaturatorPresetNames[c.currentFilterPresetNumber][0],
                                        c.lastShuffleInsaturatorName),
             c.currentPictureInsaturatorButton->isSelected(),
             editor::keyedTreatmentName(c.outputPresetFilmulatorTypesMatrix[c.currentFilmulatorIndex][0],
                                        c.lastShuffleFilmulatorName),
             c.currentPictureFilmulatorButton->isSelected(),
             c.cameraFrameskinMatrix[c.currentFrameskinSelectionNumber][0],
             c.currentPictureFrameskinButton->isSelected(), c.currentPictureVariatorSlider->value(),
             c.currentPreLuminosityValue, c.currentPreContrastValue});
    }

    // A press held on a button whose long-press recogniser calls the handler
    // at every report (began, ended).
    void longPress(std::function<void(ui::GestureRecognizer&)> handler) {
        auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 400, 800), &loop);
        auto root = std::make_shared<ui::View>();
        window->setRootView(root);
        auto button = std::make_shared<ui::View>();
        button->setFrame(ui::Rect(100, 100, 60, 60));
        root->addSubview(button);
        button->addGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>(std::move(handler)));
        ui::TouchInjector touch(*window);
        touch.longPress(*button);
        touch.settle();
    }

    fs::path cacheFile(const std::string& digestName) const {
        return documents() / "image_cache" / editor::cacheFileName(digestName);
    }

    void render(bool force = false) {
        controller().scheduleLastPictureRender("modified", force);
        loop.runFor(0.2);
    }

    img::Image shown() { return controller().wholeScreenEditorViewButton->image(ui::ControlState::Normal); }

    // The camera screen and the editor as start-up builds them on a device of
    // that size, the bar laid out at its first page as the preset application
    // leaves it, in a window that injected touches reach.
    app::ViewController& buildScreenWithEditor(double W = 390, double H = 844, double f = 1) {
        app::ViewController& c = controller();
        c.screenSize = {W, H};
        c.iPadFactor = f;
        c.menusButtonSize = screen::menusButtonSizeFor(W, f);
        c.buildCameraScreen();
        c.setupInputOutputDisplayButtons();
        c.setupLastPicturePreviewButton();
        c.MoveEditorToolsToNumber(2);
        window_ = std::make_unique<ui::Window>(ui::Rect(0, 0, W, H), &loop);
        window_->setRootView(c.view);
        touch_ = std::make_unique<ui::TouchInjector>(*window_);
        return c;
    }
    ui::TouchInjector& touch() { return *touch_; }
    nlohmann::json tree() { return ui::describeViewTree(*controller().view); }
    ui::View& viewNamed(const std::string& name) {
        ui::View* found = controller().view->findViewNamed(name);
        if (!found) throw std::runtime_error("no view " + name);
        return *found;
    }
    // A point of `view` that no other view covers (its centre when none is found).
    ui::Point visiblePointOf(const ui::View& view) {
        const ui::Rect r = view.convertRect(view.bounds(), nullptr);
        for (double fy : {0.5, 0.25, 0.75, 0.1, 0.9})
            for (double fx : {0.5, 0.25, 0.75, 0.1, 0.9}) {
                const ui::Point p{r.x() + fx * r.width(), r.y() + fy * r.height()};
                if (controller().view->hitTest(p).get() == &view) return p;
            }
        return ui::TouchInjector::centreOf(view);
    }
    // Taps the control of that field name where it shows and lets the gesture settle.
    void tapNamed(const std::string& name) {
        touch().tap(visiblePointOf(viewNamed(name)));
        touch().settle();
    }
    void longPressNamed(const std::string& name) {
        touch().longPress(viewNamed(name));
        touch().settle();
    }
    void swipeNamed(const std::string& name, ui::SwipeDirection direction) {
        touch().swipe(visiblePointOf(viewNamed(name)), direction);
        touch().settle();
    }
    // Swipes the editor's tool bar from its gap beside the page shown, across the screen.
    void swipeBar(ui::SwipeDirection direction) {
        const ui::Button& bar = *controller().editorMenuAllSubBarButton;
        const double S = controller().screenSize.width;
        const double x = direction == ui::SwipeDirection::Left ? S - 15 : 15;
        touch().swipe(bar.convertPoint({-bar.frame().x() + x, bar.frame().height() / 2}, nullptr), direction);
        touch().settle();
    }

    ~EditorTest() override {
        touch_.reset();
        window_.reset();
    }

private:
    std::unique_ptr<ui::Window> window_;
    std::unique_ptr<ui::TouchInjector> touch_;
};

}  // namespace editortest
