/*
 * Builds the buttons of the input and output submenus, binds their gestures and puts them in a
 * column view whose frame depends on the number of entries. The build methods also attach the
 * column to cameraControlsView; the refresh method does not, so it counts on the output column
 * having been built. The vector of output buttons is shared state: building empties it, refreshing
 * extends it and reuses what it holds.
 */
#include "app/ViewController.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "screen/ControllerMetrics.h"
#include "screen/GestureBinder.h"
#include "screen/SubmenuGeometry.h"

namespace app {
namespace {

std::shared_ptr<ui::Button> submenuButton(const ui::Rect& frame, int tag, const std::string& title, double f,
                                          const std::string& name) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setName(name);
    // Half the width as radius turns a square frame into a circle: a width of 60 gives 30.
    button->layer().setCornerRadius(frame.width() / 2);
    button->setBackgroundColor(ui::Color::black().withAlpha(0.5));
    button->layer().setBorderColor(ui::Color::white());
    button->layer().setBorderWidth(3 * f);
    button->setTag(tag);
    button->setTitle(title);
    button->titleLabel().setFont(ui::defaultButtonFont());
    return button;
}

}  // namespace

void ViewController::buildInputSubmenuButtons(const StringList& labels) {
    const screen::Metrics g = screen::metricsOf(*this);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const int k = static_cast<int>(i);
        // Input tags run from 20 and output tags from 30, so the two ranges stay apart for up to
        // ten input buttons; an eleventh would take 20 + 10 = 30, the first output tag.
        auto button = submenuButton(screen::inputSubmenuButtonFrame(g, k), 20 + k, fnd::localized(labels[i]), g.f,
                                    "inputSubmenuButton[" + std::to_string(i) + "]");
        screen::bindGestures(*this, *button, "inputSubmenuButton[]");
        inputSubmenuButton.push_back(button);
        inputSubmenuButtonsButton->insertSubview(button, 1);
    }
    const double h = inputSubmenuButton.empty() ? g.m : inputSubmenuButton.back()->frame().height();
    inputSubmenuButtonsButton->setFrame(
        screen::inputSubmenuColumnFrame(g, h, static_cast<int>(cameraPresetInputRatioStrings.size())));
    cameraControlsView->insertSubview(inputSubmenuButtonsButton, 10);
}

void ViewController::buildOutputSubmenuButtons(const StringList& choices) {
    const screen::Metrics g = screen::metricsOf(*this);
    outputSubmenuButton.clear();
    currentOutputPresetSubMenuChoicesStrings.assign(choices.begin(), choices.end());
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const int k = static_cast<int>(i);
        auto button = submenuButton(screen::outputSubmenuButtonFrame(g, k), 30 + k, fnd::localized(choices[i]), g.f,
                                    "outputSubmenuButton[" + std::to_string(i) + "]");
        screen::bindGestures(*this, *button, "outputSubmenuButton[]");
        outputSubmenuButton.push_back(button);
        outputSubmenuButtonsView->insertSubview(button, 1000);
    }
    // With no button to measure, the side comes from the same m / f rule that sizes the buttons,
    // for example 60 / 1.5 = 40.
    const double b = outputSubmenuButton.empty() ? screen::outputSubmenuButtonSide(g)
                                                 : outputSubmenuButton.back()->frame().height();
    outputSubmenuButtonsView->setFrame(screen::outputSubmenuColumnFrame(g, b, static_cast<int>(choices.size())));
    cameraControlsView->insertSubview(outputSubmenuButtonsView, 100);
}

// Retitles the column in place. Only positions not yet in outputSubmenuButton get a new button, so
// with three buttons and five choices the loop runs for 3 and 4; with fewer choices the surplus
// buttons stay in the vector untouched.
void ViewController::refreshOutputSubmenuButtons(const StringList& choices, bool redisplay) {
    // Returning here also keeps N - 1 below from wrapping round, as N is unsigned.
    if (choices.empty()) {
        fnd::log("an empty output submenu list changes nothing");
        return;
    }
    const screen::Metrics g = screen::metricsOf(*this);
    const std::size_t N = choices.size();
    for (std::size_t i = outputSubmenuButton.size(); i < N; ++i) {
        const int k = static_cast<int>(i);
        auto button = submenuButton(screen::outputSubmenuButtonFrame(g, k), 30 + k, choices[i], g.f,
                                    "outputSubmenuButton[" + std::to_string(i) + "]");
        screen::bindGestures(*this, *button, "outputSubmenuButton[]");
        outputSubmenuButton.push_back(button);
        outputSubmenuButtonsView->insertSubview(button, 1000);
    }
    const double h = outputSubmenuButton[N - 1]->frame().height();
    const ui::Rect parked = screen::outputSubmenuColumnFrame(g, h, static_cast<int>(N));
    ui::Rect frame = outputSubmenuButtonsView->frame();
    // Position and height follow the new count, while the view keeps the width it already has.
    outputSubmenuButtonsView->setFrame(ui::Rect(parked.x(), parked.y(), frame.width(), parked.height()));
    for (std::size_t i = 0; i < N; ++i) outputSubmenuButton[i]->setTitle(choices[i]);
    if (redisplay) RedisplayOutputSubmenu();
}

}  // namespace app
