/*
 * Applies the two lens column layouts to the buttons and turns the editor when the device turns.
 * Both layouts work in the same order: the buttons first, then the column, then the triangle,
 * which is placed from the column's new frame. The orientation handler also redraws the output
 * digest, whose rectangles depend on how the device is held.
 */
#include <cmath>

#include "app/ViewController.h"
#include "platform/device/Device.h"
#include "platform/foundation/Log.h"
#include "screen/ControllerMetrics.h"
#include "screen/DwarfGeometry.h"

namespace app {
namespace {

template <class T>
const T* at(const std::vector<T>& list, std::size_t i) {
    return i < list.size() ? &list[i] : nullptr;
}

}  // namespace

// Shrinks from the present frames, so it should run once for each change to the dwarfed layout.
// The column itself isn't divided by shrink here: its frame must already have the reduced size,
// and is then just moved.
void ViewController::layoutDwarfedLensButtons(double shrink) {
    const screen::Metrics g = screen::metricsOf(*this);
    for (std::size_t i = 0; i < cameraLensActivationButton.size(); ++i) {
        ui::Button& button = *cameraLensActivationButton[i];
        button.setFrame(screen::dwarfedLensButtonFrame(button.frame(), shrink, static_cast<int>(i)));
        // Half the new width makes a square button round, so the radius must follow the frame.
        button.layer().setCornerRadius(button.frame().width() / 2);
        // A lens without a known type gets an empty title, and one without a known ratio shows 0.
        const std::string type = at(cameraType, i) ? cameraType[i] : "";
        const double ratio = at(cameraCaptureWidthHeightRatio, i) ? cameraCaptureWidthHeightRatio[i] : 0.0;
        ui::AttributedString title(screen::dwarfedLensTitle(type, ratio));
        title.setForegroundColor(ui::Color::white());
        title.setAlignment(ui::TextAlignment::Right);
        title.setFont(ui::Font::boldSystemFont(button.frame().width() / 6));
        button.setAttributedTitle(title);
    }
    inputSwitchButtonsButton->setFrame(screen::dwarfedColumnFrame(g, inputSwitchButtonsButton->frame()));
    inputButtonsDisplayButton->setFrame(
        screen::triangleAboveColumn(g, inputSwitchButtonsButton->frame(), inputButtonsDisplayButton->frame().size));
}

// Undoes the dwarfed layout: sizes come from the metrics and the column's height from length, so
// nothing of the shrunken frames is carried over but each button's x.
void ViewController::layoutNormalLensButtons(double length) {
    const screen::Metrics g = screen::metricsOf(*this);
    for (std::size_t i = 0; i < cameraLensActivationButton.size(); ++i) {
        ui::Button& button = *cameraLensActivationButton[i];
        button.setFrame(screen::normalLensButtonFrame(g, button.frame(), static_cast<int>(i)));
        button.layer().setCornerRadius(button.frame().width() / 2);
        std::size_t ratioLength = 0;
        const double ratio = at(cameraCaptureWidthHeightRatio, i) ? cameraCaptureWidthHeightRatio[i] : 0.0;
        ui::AttributedString title(screen::normalLensTitle(ratio, at(cameraSide, i) ? cameraSide[i] : "",
                                                           at(cameraType, i) ? cameraType[i] : "", &ratioLength));
        title.setForegroundColor(ui::Color::white());
        // The ratio stands first in the title, so its length splits the text into two ranges: the
        // ratio in the smaller font, and the line feed, side and type in the larger one.
        title.setFont(ui::Font::systemFont((g.f + 1) * 6), {0, ratioLength});
        title.setFont(ui::Font::systemFont((g.f + 1) * 8.5), {ratioLength, title.length() - ratioLength});
        button.setAttributedTitle(title);
    }
    inputSwitchButtonsButton->setFrame(screen::normalColumnFrame(g, length));
    inputButtonsDisplayButton->setFrame(
        screen::triangleAboveColumn(g, inputSwitchButtonsButton->frame(), inputButtonsDisplayButton->frame().size));
}

void ViewController::dwarfUndwarfOutputs() { fnd::log("dwarfing outputs"); }

void ViewController::logText(const std::string& text) { fnd::log(text); }

void ViewController::DeviceChangedOrientation() {
    const dev::DeviceOrientation o = dev::Device::current().orientation();
    // Lying flat or unknown counts as portrait here.
    const bool landscape = o == dev::DeviceOrientation::LandscapeLeft || o == dev::DeviceOrientation::LandscapeRight;
    fnd::log(std::string(landscape ? "Landscape" : "Portrait") +
             " UI update - editor page = " + std::to_string(editorPageControl->currentPage()));
    // Redrawn while the output column is fully transparent; otherwise the digest waits for its
    // next refresh.
    if (outputSwitchButtonsButton->alpha() == 0) refreshOutputDigest();
    // The rest concerns the full screen editor and is skipped unless that is fully shown.
    if (wholeScreenEditorViewButton->alpha() != 1) return;
    // Both landscape sides turn the editor the same way.
    wholeScreenEditorViewButton->setTransform(
        ui::AffineTransform::rotation(landscape ? M_PI / 2 : 0).concat(ui::AffineTransform::translation(0, 0)));
    const screen::Metrics g = screen::metricsOf(*this);
    // Set after the transform, so that the turned editor still covers the whole screen.
    wholeScreenEditorViewButton->setFrame(ui::Rect(0, 0, g.W, g.H));
    MoveEditorToolsToNumber(editorPageControl->currentPage());
    // Width and height change places with the quarter turn: W = 390 and H = 844 put the indicator
    // at 422, 195 in landscape and at 195, 422 in portrait.
    editorProcessActivityIndicator->setCenter(landscape ? ui::Point{g.H / 2, g.W / 2} : ui::Point{g.W / 2, g.H / 2});
}

}  // namespace app
