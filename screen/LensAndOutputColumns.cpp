/*
 * Builds the lens column with its order badges, the output-format column and the upright slider
 * beside the latter. The builders append to parallel lists in which one index means one lens or
 * one format, so they expect to start from empty lists. buildOutputButtons has to run before
 * setupVariatorSlider, which places the slider from the output column's frame.
 * refreshLensOrderBadges later rewrites the badge texts from cameraLensActivationOrder without
 * touching the buttons.
 */
#include "app/ViewController.h"
#include "capture/ImageHelpers.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "screen/ControllerMetrics.h"
#include "screen/ControlsGeometry.h"
#include "screen/GestureBinder.h"

namespace app {
namespace {

void styleColumnButton(ui::Button& button, const screen::Metrics& g) {
    // Half the width as radius makes a square button round, so the frame has to be set before
    // styling.
    button.layer().setCornerRadius(button.frame().width() / 2);
    button.setBackgroundColor(ui::Color::black().withAlpha(0.5));
    button.layer().setBorderColor(ui::Color::white());
    button.layer().setBorderWidth(3 * g.f);
    button.titleLabel().setLineBreakMode(ui::LineBreakMode::WordWrap);
    // Zero lifts the line limit, which the three-line titles of the output buttons need.
    button.titleLabel().setNumberOfLines(0);
}

}  // namespace

void ViewController::buildInputLensButtons() {
    const screen::Metrics g = screen::metricsOf(*this);
    for (int i = 0; i < cameraNumberForRealOrSimulator; ++i) {
        fnd::log("eee " + std::to_string(i));
        auto button = std::make_shared<ui::Button>(screen::lensButtonFrame(g, i));
        button->setName("cameraLensActivationButton[" + std::to_string(i) + "]");
        styleColumnButton(*button, g);
        // The tag carries the lens index, while the name given to bindGestures is the same for the
        // whole column.
        button->setTag(i);
        if (!thereIsNoCamera) screen::bindGestures(*this, *button, "cameraLensActivationButton[]");
        cameraLensActivationButton.push_back(button);
        // The order starts out as the lens number itself, so lens 0 comes first until something
        // changes the list.
        cameraLensActivationOrder.push_back(i);
        cameraOriginalCaptureSize.push_back({0, 0});

        // With a camera the title is a "-" placeholder. Without one it comes from the simulator
        // list, and "-" also fills in where that list is shorter than the lens count.
        const std::string title =
            thereIsNoCamera && static_cast<std::size_t>(i) < simulatorLensSeries.size() ? simulatorLensSeries[i] : "-";
        ui::AttributedString text(title);
        text.setForegroundColor(ui::Color::white());
        text.setAlignment(ui::TextAlignment::Center);
        text.setFont(ui::Font::systemFont((g.f + 1) * 6), {0, 4});
        // Ranges are start and length: seven characters get four in the small font and {4, 3} in
        // the large one. The guard keeps the second length above zero for short titles such as
        // "-".
        if (text.length() > 4) text.setFont(ui::Font::systemFont((g.f + 1) * 8.5), {4, text.length() - 4});
        button->setAttributedTitle(text);
        fnd::log("lens title length " + std::to_string(text.length()));

        if (thereIsNoCamera) {
            // A list that is too short yields an empty string, so cameraSide and cameraType still
            // grow by one per lens and their indexes stay aligned.
            auto entry = [](const StringList& list, int k) {
                return static_cast<std::size_t>(k) < list.size() ? list[k] : std::string();
            };
            cameraCaptureState.push_back("inactive");
            cameraPreviewState.push_back("inactive");
            cameraOriginalWidthHeightRatio.push_back(1.33);
            cameraCaptureWidthHeightRatio.push_back(1.33);
            cameraSide.push_back(entry(simulatorLensSeriesSide, i));
            cameraType.push_back(entry(simulatorLensSeriesType, i));
            // Index 0, not i: without a camera the first lens is the one tinted as active, and
            // later passes just set the same colour again.
            cameraLensActivationButton[0]->setBackgroundColor(activeCaptureButtonColor.withAlpha(0.5));
        } else {
            // The rest of the lens's entries come from lens discovery.
            cameraOriginalWidthHeightRatio.push_back(1.0);
            cameraCaptureWidthHeightRatio.push_back(1.0);
        }
        for (const std::string& preset : cameraPresetNames) {
            const std::string key = "cameraLensActivationOrder" + std::to_string(i) + "_" + preset;
            // The default is written only where nothing is stored, so an order saved earlier for
            // this preset survives a rebuild.
            if (!appDefaults.stringForKey(key)) appDefaults.setInteger(key, i);
        }

        auto badge = std::make_shared<ui::TextView>(screen::lensOrderBadgeFrame(g, button->frame()));
        badge->setName("inputSwitchButtonOrderNumberTextView[" + std::to_string(i) + "]");
        badge->layer().setCornerRadius(badge->frame().width() / 2);
        badge->setBackgroundColor(ui::Color::clear());
        // The order counts from zero and the badge from one: order 0 reads "1".
        badge->setText(std::to_string(cameraLensActivationOrder[i] + 1));
        badge->setTextColor(ui::Color::white());
        badge->setTextAlignment(ui::TextAlignment::Center);
        badge->setEditable(false);
        inputSwitchButtonOrderNumberTextView.push_back(badge);

        inputSwitchButtonsButton->insertSubview(button, 2);
        inputSwitchButtonsButton->insertSubview(badge, 1);
        fnd::log("how many buttons for inputs: " + std::to_string(cameraLensActivationButton.size()) + " - text " +
                 std::to_string(inputSwitchButtonOrderNumberTextView.size()));
    }
    // Without a preview camera lens 0 gets the selected border. The range check covers a negative
    // number and an empty column.
    const int preview = currentPreviewCameraNumber.value_or(0);
    if (preview >= 0 && static_cast<std::size_t>(preview) < cameraLensActivationButton.size())
        cameraLensActivationButton[preview]->layer().setBorderColor(selectedPreviewButtonColor);
    // Sized after the loop, because the height depends on how many buttons were really added.
    inputSwitchButtonsButton->setFrame(
        screen::inputColumnFrame(g, static_cast<int>(cameraLensActivationButton.size())));
    inputSwitchButtonsButton->setBackgroundColor(ui::Color::clear());
}

void ViewController::refreshLensOrderBadges() {
    // Stops at the shorter list, so a badge without an order entry keeps its old text.
    for (std::size_t i = 0; i < inputSwitchButtonOrderNumberTextView.size() && i < cameraLensActivationOrder.size();
         ++i)
        inputSwitchButtonOrderNumberTextView[i]->setText(std::to_string(cameraLensActivationOrder[i] + 1));
}

void ViewController::buildOutputButtons() {
    const screen::Metrics g = screen::metricsOf(*this);
    // A provisional frame, replaced after the loop by one that fits the number of formats.
    outputSwitchButtonsButton->setFrame(ui::Rect(g.W - g.m, g.H - 1.2 * g.W / 3, g.m, g.W / 3));
    for (std::size_t j = 0; j < cameraOutputFormatButtonStrings.size(); ++j) {
        fnd::log("output button " + std::to_string(j));
        auto button = std::make_shared<ui::Button>(screen::outputButtonFrame(g, static_cast<int>(j)));
        button->setName("cameraOutputFormatButton[" + std::to_string(j) + "]");
        styleColumnButton(*button, g);
        // Output tags start at 10 to stay apart from the lens tags, which start at 0; this holds
        // for up to ten lenses.
        button->setTag(10 + static_cast<int>(j));
        // With a camera the title starts empty, and refreshOutputButtonTitles supplies the full
        // text.
        ui::AttributedString title(thereIsNoCamera ? fnd::localized(cameraOutputFormatButtonStrings[j]) : "");
        title.setForegroundColor(ui::Color::white());
        title.setFont(ui::Font::systemFont((g.f + 1) * 8.5));
        title.setAlignment(ui::TextAlignment::Center);
        button->setAttributedTitle(title);
        if (!thereIsNoCamera) screen::bindGestures(*this, *button, "cameraOutputFormatButton[]");
        cameraOutputFormatButton.push_back(button);
        cameraOutputModesState.push_back("off");
        outputSwitchButtonsButton->insertSubview(button, 1);
    }
    outputSwitchButtonsButton->setFrame(
        screen::outputColumnFrame(g, static_cast<int>(cameraOutputFormatButtonStrings.size())));
    // The format list may be empty, in which case there is no first button to mark as active.
    if (!cameraOutputFormatButton.empty()) {
        cameraOutputFormatButton[0]->layer().setBorderColor(ui::Color::white());
        cameraOutputFormatButton[0]->setBackgroundColor(activeCaptureButtonColor.withAlpha(0.5));
    }
    outputSwitchButtonsButton->setBackgroundColor(ui::Color::clear());
}

void ViewController::setupVariatorSlider() {
    const screen::Metrics g = screen::metricsOf(*this);
    ui::Slider& slider = *variatorSlider;
    screen::bindGestures(*this, slider, "variatorSlider");
    slider.setContinuous(true);
    slider.setMinimumTrackTintColor(ui::Color::darkGray());
    slider.setMaximumTrackTintColor(ui::Color::darkGray());
    slider.setMinimumValue(0);
    slider.setMaximumValue(1);
    slider.setValue(variatorSliderValue);
    // This first frame is given while the slider still lies flat, with its length across and 20f
    // as thickness. The frame set after the rotation is in upright terms, so the three steps have
    // to keep their order.
    const ui::Rect T = cameraTriggerButton->frame();
    slider.setFrame(ui::Rect(T.maxX(), T.midY(), screen::kVariatorSliderLength, 20 * g.f));
    // Turned upright, its minimum at the bottom.
    slider.setTransform(ui::AffineTransform::rotation(-M_PI / 2));
    slider.setFrame(screen::variatorSliderFrame(g, outputSwitchButtonsButton->frame()));
    // Records the orientation set by the rotation above, so the two have to change together.
    variatorCurrentPosition = "vertical";
    cameraControlsView->insertSubviewAbove(variatorSlider, cameraTimerButton);
}

}  // namespace app
