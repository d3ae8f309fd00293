// Opening and closing the editor, and moving its tool bar between pages.

#include "app/ViewController.h"
#include "editor/EditorGestureBindings.h"
#include "editor/EditorPages.h"
#include "platform/device/Device.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Animation.h"
#include "screen/ControllerMetrics.h"

namespace app {

namespace {

// Every orientation other than the two landscape ones, an undetermined one included, counts as
// portrait here.
bool deviceIsLandscape() {
    const dev::DeviceOrientation o = dev::Device::current().orientation();
    return o == dev::DeviceOrientation::LandscapeLeft || o == dev::DeviceOrientation::LandscapeRight;
}

}  // namespace

void ViewController::setUpEditorPageControl() {
    editorPageControl->setNumberOfPages(3);
    // Pages count from 0, so 2 is the last of the three.
    editorPageControl->setCurrentPage(2);
    editorPageControl->setBackgroundColor(cg::Color::clear());
    editorPageControl->setCurrentPageIndicatorTintColor(outputDigestStrokeSelectedColor);
    editorPageControl->setPageIndicatorTintColor(presetTextBackgroundColor);
    editor::bindEditorGestures(*this, *editorPageControl, editorPageControl->name());
}

// Fades the editor in and takes the three switches afresh from the camera screen, so choices
// toggled during an earlier visit to the editor are overwritten.
void ViewController::revealLastPictureWholeScreen() {
    ui::animate(0.5, [this] { wholeScreenEditorViewButton->setAlpha(1); });
    // The camera side stores a bypass, the button shows the opposite: bypass false means selected.
    currentPictureInsaturatorButton->setSelected(!inputSaturatorBypass);
    // A camera button that does not exist counts as switched off.
    currentPictureFilmulatorButton->setSelected(filmulatorButton && filmulatorButton->isSelected());
    currentPictureFrameskinButton->setSelected(frameskinButton && frameskinButton->isSelected());
}

// Only the alpha changes; the view keeps its place, its subviews and its current page for the next
// opening.
void ViewController::hideLastPictureWholeScreen() {
    ui::animate(0.5, [this] { wholeScreenEditorViewButton->setAlpha(0); });
}

// At the last page there is no target, so the method ends before anything moves: with three pages
// and page 2 shown, 2 + 1 reaches the count.
void ViewController::GoToNextEditorPage() {
    const std::optional<int> page =
        editor::nextEditorPage(editorPageControl->currentPage(), static_cast<int>(howManyEditorSubMenus));
    if (!page) {
        fnd::log("no change");
        return;
    }
    MoveEditorToolsToNumber(*page);
}

// The same at the other end: page 0 has none before it.
void ViewController::GoToPreviousEditorPage() {
    const std::optional<int> page = editor::previousEditorPage(editorPageControl->currentPage());
    if (!page) {
        fnd::log("no change");
        return;
    }
    MoveEditorToolsToNumber(*page);
}

// When the sender is editorPageControl itself, the target equals its current page, so the move
// below takes its first branch and places the bar at once, without a slide.
void ViewController::EditorPageControlHandleWithSender(const ui::PageControl& sender) {
    fnd::log("editor page " + std::to_string(sender.currentPage()));
    MoveEditorToolsToNumber(sender.currentPage());
}

// A move to the page already current lays the bar and its planes out anew, which also fits them to
// a changed orientation; a move to another page only slides the bar sideways.
void ViewController::MoveEditorToolsToNumber(int page) {
    fnd::log("current editor page number = " + std::to_string(editorPageControl->currentPage()) + " going to " +
             std::to_string(page));
    const screen::Metrics g = screen::metricsOf(*this);
    const bool landscape = deviceIsLandscape();
    // In landscape the bar runs along the screen's H, and the editor's width becomes the extent
    // across it.
    const double S = landscape ? g.H : g.W;
    const ui::Rect editorFrame = wholeScreenEditorViewButton->frame();
    const double side = landscape ? editorFrame.size.width : editorFrame.size.height;
    const ui::Rect barFrame = editor::editorBarFrame(page, S, side, g.f);

    if (page == editorPageControl->currentPage()) {
        editorMenuAllSubBarButton->setFrame(barFrame);
        const std::pair<const char*, std::shared_ptr<ui::Button>> planes[] = {
            {"VicaSettings", currentPictureBackgroundVicaSettingsPlaneButton},
            {"PreImageSettings", currentPictureBackgroundPreImageSettingsPlaneButton},
            {"ImageLayers", currentPictureBackgroundImageLayersPlaneButton}};
        for (const auto& [name, plane] : planes) {
            // Only the centre's x changes. A plane whose name the page table lacks stays where it
            // is.
            if (const std::optional<int> index = editor::editorPageIndex(editorMenusOrder, name))
                plane->setCenter({editor::planeCentreX(*index, S), plane->center().y});
        }
    } else {
        // Starts from the present frame, so height, width and y survive the slide.
        ui::Rect moved = editorMenuAllSubBarButton->frame();
        moved.origin.x = barFrame.origin.x;
        ui::animate(
            0.5, [this, moved] { editorMenuAllSubBarButton->setFrame(moved); }, whileAlive([this, S] {
                editorPageControl->setCenter({S / 2, editorPageControl->center().y});
            }));
    }

    // Only y and height are used from this frame. The slide leaves both alone, so it need not have
    // finished.
    const ui::Rect bar = editorMenuAllSubBarButton->frame();
    const double alongBar = landscape ? wholeScreenEditorViewButton->center().y
                                      : wholeScreenEditorViewButton->center().x;
    ui::Rect control = editorPageControl->frame();
    // With the bar at y 680, 60 high, and f 1, the page control goes to 745 and the slider to 635.
    control.origin.y = bar.origin.y + bar.size.height + 5 * g.f;
    editorPageControl->setFrame(control);
    editorPageControl->setCenter({alongBar, editorPageControl->center().y});
    ui::Rect slider = currentPictureVariatorSlider->frame();
    slider.origin.y = bar.origin.y - 45 * g.f;
    currentPictureVariatorSlider->setFrame(slider);
    currentPictureVariatorSlider->setCenter({alongBar, currentPictureVariatorSlider->center().y});
    // Must come last: until here the control still holds the page being left, which the branch
    // above compares with.
    editorPageControl->setCurrentPage(page);
}

}  // namespace app
