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
#include "platform/ui/Window.h"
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
};

}  // namespace editortest
