/*
 * Places, styles and binds the camera screen's buttons, the countdown text and the preset page
 * control. The trigger comes first: the other buttons and the page control take their positions
 * from its frame, so a change to the trigger's frame needs their setup run again. Within a setup
 * the frame is set before the styling, because corner radii and symbol sizes are computed from the
 * width. The filter button is the exception in the order of calls, as it also reads the timer
 * button's frame, which is set after it.
 */
#include <cmath>

#include "app/ViewController.h"
#include "capture/ImageHelpers.h"
#include "platform/foundation/Log.h"
#include "platform/ui/SymbolImage.h"
#include "screen/BundlePictures.h"
#include "screen/ControllerMetrics.h"
#include "screen/ControlsGeometry.h"
#include "screen/GestureBinder.h"

namespace app {
namespace {

// A system symbol tinted and drawn in its own colours, named for descriptions.
void setSymbol(ui::Button& button, const std::string& symbol, const ui::Color& tint, ui::ControlState state) {
    // The symbol is drawn at the button's current width, so the frame must be set before this
    // call. When no image comes back for the symbol, the button keeps whatever it had for that
    // state.
    if (std::optional<img::Image> image = ui::systemSymbolImage(symbol, button.frame().width(), tint))
        button.setImage(*image, state, symbol);
}

// Shared look of the three effect buttons. The radius is a quarter of the width, so a button 60
// wide gets corners of 15; called before setFrame it would use the old width.
void styleEffectButton(ui::Button& button, const screen::Metrics& g) {
    button.setBackgroundColor(ui::Color::white().withAlpha(0.2));
    button.layer().setCornerRadius(button.frame().width() / 4);
    button.layer().setBorderColor(ui::Color::black().withAlpha(0.2));
    button.layer().setBorderWidth(g.f);
    button.setTitle("");
    button.setContentMode(ui::ContentMode::Center);
    button.imageView().setContentMode(ui::ContentMode::ScaleToFill);
}

}  // namespace

// Gives the trigger its frame, on which the other controls depend, and a first picture that
// buildCameraScreen later replaces with the one of the current skin.
void ViewController::setupTriggerButton() {
    const screen::Metrics g = screen::metricsOf(*this);
    ui::Button& trigger = *cameraTriggerButton;
    trigger.setFrame(screen::triggerFrame(g));
    const double s = trigger.frame().width();
    trigger.setBackgroundColor(ui::Color::white());
    trigger.layer().setCornerRadius(s / 2);
    trigger.layer().setBorderColor(ui::Color::black());
    trigger.layer().setBorderWidth(6 * g.f);
    trigger.setTitle("");
    const std::string name = "vicas/vordel/trigger.png";
    if (std::optional<img::Image> picture = screen::bundlePicture(bundleFolder, name)) {
        const img::Size size = picture->size();
        // Dividing both sides by k makes the longer side equal to the button's width s and keeps
        // the proportions. With s = 100, a picture of 300 by 600 gives k = 6 and becomes 50 by
        // 100.
        const double k = size.width < size.height ? size.height / s : size.width / s;
        // With k = 1 the picture already fits and is not resampled. If resizing fails, the picture
        // is used at its own size.
        if (size.width != size.width / k || size.height != size.height / k) {
            if (auto fitted = capture::resizedImage(*picture, size.width / k, size.height / k)) picture = fitted;
        }
        trigger.setImage(*picture, ui::ControlState::Normal, name);
    }
    trigger.setContentMode(ui::ContentMode::Center);
    trigger.imageView().setContentMode(ui::ContentMode::ScaleToFill);
    screen::bindGestures(*this, trigger, "cameraTriggerButton");
}

void ViewController::setupFlashToggleButton() {
    const screen::Metrics g = screen::metricsOf(*this);
    ui::Button& flash = *flashToggleButton;
    flash.setFrame(screen::flashButtonFrame(g, cameraTriggerButton->frame()));
    // The colour is read from flashToggleState once, here; a later change of the flag does not
    // recolour the button by itself.
    flash.setBackgroundColor(flashToggleState ? ui::Color::white() : ui::Color::darkGray());
    flash.layer().setCornerRadius(flash.frame().width() / 2);
    flash.layer().setBorderColor(ui::Color::black());
    flash.layer().setBorderWidth(6 * g.f);
    flash.setTitle("");
    screen::bindGestures(*this, flash, "flashToggleButton");
    cameraControlsView->insertSubviewAbove(flashToggleButton, cameraTimerButton);
}

void ViewController::setupInsaturatorButton() {
    const screen::Metrics g = screen::metricsOf(*this);
    insaturatorButton->setFrame(screen::insaturatorButtonFrame(g, cameraTriggerButton->frame()));
    styleEffectButton(*insaturatorButton, g);
    setSymbol(*insaturatorButton, "lightbulb.slash", ui::Color::white(), ui::ControlState::Normal);
    screen::bindGestures(*this, *insaturatorButton, "insaturatorButton");
}

void ViewController::setupFilmulatorButton() {
    const screen::Metrics g = screen::metricsOf(*this);
    filmulatorButton->setFrame(screen::filmulatorButtonFrame(g, cameraTriggerButton->frame()));
    styleEffectButton(*filmulatorButton, g);
    setSymbol(*filmulatorButton, "rectangle", ui::Color::white(), ui::ControlState::Normal);
    // The selected state has its own symbol and tint, so selecting the button swaps the picture
    // without running this setup again.
    setSymbol(*filmulatorButton, "film", selectedPreviewButtonColor, ui::ControlState::Selected);
    filmulatorButton->setTitleColor(ui::Color::black());
    screen::bindGestures(*this, *filmulatorButton, "filmulatorButton");
}

void ViewController::setupFrameskinButton() {
    const screen::Metrics g = screen::metricsOf(*this);
    const ui::Rect T = cameraTriggerButton->frame();
    // The filmulator button's frame supplies the size; the position it brings is overwritten by
    // setCenter below.
    frameskinButton->setFrame(screen::filmulatorButtonFrame(g, T));
    styleEffectButton(*frameskinButton, g);
    setSymbol(*frameskinButton, "squareshape", ui::Color::white(), ui::ControlState::Normal);
    setSymbol(*frameskinButton, "squareshape.dashed.squareshape", selectedPreviewButtonColor,
              ui::ControlState::Selected);
    frameskinButton->setTitleColor(ui::Color::black());
    frameskinButton->setCenter(screen::frameskinButtonCentre(T));
    // The turn comes last, after the radius and the symbols have taken their size from the frame's
    // width.
    frameskinButton->setTransform(ui::AffineTransform::rotation(screen::kFrameskinButtonTurn));
    screen::bindGestures(*this, *frameskinButton, "frameskinButton");
}

void ViewController::setupFilterButton() {
    const screen::Metrics g = screen::metricsOf(*this);
    ui::Button& filter = *cameraFilterButton;
    filter.setFrame(screen::filterButtonFrame(g, cameraTriggerButton->frame()));
    filter.layer().setCornerRadius(filter.frame().width() / 2);
    filter.imageView().layer().setCornerRadius(filter.frame().width() / 2);
    // Guards the [0] below: the number must not be negative, must lie inside the list, and its
    // entry must hold at least one name. The sign is tested before the cast, which would turn -1
    // into a huge index. Otherwise the title is blank.
    const bool known = currentFilterPresetNumber >= 0 &&
                       static_cast<std::size_t>(currentFilterPresetNumber) < insaturatorPresetNames.size() &&
                       !insaturatorPresetNames[currentFilterPresetNumber].empty();
    filter.setTitle(known ? insaturatorPresetNames[currentFilterPresetNumber][0] : "");
    filter.setTitleColor(ui::Color::black());
    // The timer button is laid out afterwards, so its height less its width is still 0 here.
    const ui::Rect timer = cameraTimerButton->frame();
    // The present insets are read first so that only the bottom edge changes.
    ui::Insets insets = filter.titleEdgeInsets();
    insets.bottom = timer.height() - timer.width() + 6 * g.f;
    filter.setTitleEdgeInsets(insets);
    filter.setBackgroundColor(ui::Color::clear());
    screen::bindGestures(*this, filter, "cameraFilterButton");
}

void ViewController::setupTimerButton() {
    const screen::Metrics g = screen::metricsOf(*this);
    ui::Button& timer = *cameraTimerButton;
    timer.setFrame(screen::timerButtonFrame(g, cameraTriggerButton->frame()));
    // Half the width as radius gives a circle when the button is square and rounded ends when it
    // is taller than wide.
    timer.layer().setCornerRadius(timer.frame().width() / 2);
    timer.setTitle("\u2303");
    timer.setTitleColor(ui::Color::white().withAlpha(0.4));
    ui::Insets insets = timer.titleEdgeInsets();
    // The inset grows with the part of the height that exceeds the width: a button 40 wide and 60
    // high with g.f = 1 gets 60 - 40 + 6 = 26.
    insets.bottom = timer.frame().height() - timer.frame().width() + 6 * g.f;
    timer.setTitleEdgeInsets(insets);
    timer.setBackgroundColor(ui::Color::black().withAlpha(0.2));
    screen::bindGestures(*this, timer, "cameraTimerButton");

    // The countdown lies over the whole view but starts with alpha 0, and with interaction off it
    // does not take the touches meant for the controls.
    ui::TextView& countdown = *cameraTimerDisplayOverlayTextView;
    countdown.setFrame(view->frame());
    countdown.setCenter(view->frame().center());
    countdown.setBackgroundColor(ui::Color::clear());
    countdown.setTextColor(ui::Color::black());
    countdown.setFont(ui::Font::named("Helvetica", 244));
    countdown.setTextAlignment(ui::TextAlignment::Center);
    countdown.setText("");
    // Called after the frame, font and text are set, since the fitting height depends on them. The
    // text is empty here, so the offset is not adjusted to any digits put in later.
    centerTextViewContentVertically(countdown);
    countdown.setClipsToBounds(false);
    countdown.layer().setShadowOpacity(0.6);
    countdown.layer().setShadowColor(ui::Color::white());
    countdown.layer().setShadowOffset({0, 0});
    countdown.setUserInteractionEnabled(false);
    countdown.setAlpha(0);
}

void ViewController::centerTextViewContentVertically(ui::TextView& v) {
    // The height of 1e9 stands for no limit, so the result is the full height of the text wrapped
    // at the view's width.
    const double fitting = v.sizeThatFits({v.bounds().width(), 1e9}).height;
    // A negative offset moves the text down by half the free height: 800 high with text of 300 at
    // zoom 1 gives -250. Text taller than the view would give a positive offset, so the maximum
    // holds it at -1.
    const double y = -std::max((v.bounds().height() - fitting * v.zoomScale()) / 2, 1.0);
    v.setContentOffset({v.contentOffset().x, y});
}

void ViewController::layoutPresetPageControl() {
    const screen::Metrics g = screen::metricsOf(*this);
    const ui::Rect T = cameraTriggerButton->frame();
    ui::PageControl& pages = *presetPageControl;
    // The number of pages is set before the current page, so the index is given against the
    // present count of presets.
    pages.setNumberOfPages(static_cast<int>(cameraPresetNames.size()));
    pages.setCurrentPage(currentCameraPresetNumber);
    pages.setFrame(screen::presetPageControlFrame(g, T));
    pages.setBackgroundColor(ui::Color::clear());
    pages.setCurrentPageIndicatorTintColor(outputDigestStrokeSelectedColor);
    pages.setPageIndicatorTintColor(presetTextBackgroundColor);
    fnd::log("preset page control centre x " + std::to_string(pages.center().x) + ", trigger centre x " +
             std::to_string(cameraTriggerButton->center().x));
}

}  // namespace app
