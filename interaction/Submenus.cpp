// The input and output submenus: sliding in and out, their one expiry
// timer, and the choices they write to the settings store.

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "interaction/SubmenuLevels.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"
#include "platform/ui/Animation.h"
#include "platform/ui/SymbolImage.h"
#include "screen/DwarfGeometry.h"

namespace app {

namespace {

// An absent coordinate keeps its present value, so a slide along one axis leaves the other axis
// and the size alone.
void moveTo(ui::View& view, std::optional<double> x, std::optional<double> y) {
    ui::Rect frame = view.frame();
    if (x) frame.origin.x = *x;
    if (y) frame.origin.y = *y;
    view.setFrame(frame);
}

}  // namespace

void ViewController::HideInputsDownAndShowInputSubmenu() {
    // Clears the mark chooseInputRatio put on an earlier choice. The shorter of the two lists ends
    // the loop, so neither is read past its end.
    for (std::size_t k = 0; k < cameraPresetInputRatioStrings.size() && k < inputSubmenuButton.size(); ++k)
        inputSubmenuButton[k]->layer().setBorderColor(cg::Color::white());
    ui::animate(0.5, [this] {
        moveTo(*inputSwitchButtonsButton, std::nullopt, screenSize.height);
        moveTo(*inputButtonsDisplayButton, std::nullopt, screenSize.height + 10);
        moveTo(*inputSubmenuButtonsButton, 0.0, std::nullopt);
    });
    // One field for both submenus: the timer it held is replaced, not cancelled.
    submenuExpirationTimer = runLoop.schedule(5.0, false, whileAlive([this] { UnhideInputsUp(); }));
}

// Runs on expiry and also directly from stepPreset, so a pending expiry is cancelled first and
// cannot start the slide a second time.
void ViewController::UnhideInputsUp() {
    submenuExpirationTimer.invalidate();
    ui::animate(0.5, [this] {
        // The column rests on the bottom edge and the display button above it. On a screen 800
        // high, with a column of 200, a display button of 50 and iPadFactor 1, they land at 600
        // and 544.
        const double columnY = screenSize.height - inputSwitchButtonsButton->frame().height();
        moveTo(*inputSwitchButtonsButton, std::nullopt, columnY);
        moveTo(*inputButtonsDisplayButton, std::nullopt,
               columnY - inputButtonsDisplayButton->frame().height() - 6 * iPadFactor);
        moveTo(*inputSubmenuButtonsButton, -menusButtonSize, std::nullopt);
    });
}

void ViewController::HideOutputsDownAndShowOutputSubmenu() {
    // Before the first close nothing has put the topics in the list: an empty list would offer nothing.
    if (currentOutputPresetSubMenuChoicesStrings.empty())
        currentOutputPresetSubMenuChoicesStrings.assign(outputPresetSubMenuChoices1.begin(),
                                                        outputPresetSubMenuChoices1.end());
    // A border coloured by chooseOutputSetting would otherwise still mark a choice from the last
    // time the submenu was open.
    for (std::size_t k = 0; k < currentOutputPresetSubMenuChoicesStrings.size() && k < outputSubmenuButton.size(); ++k)
        outputSubmenuButton[k]->layer().setBorderColor(cg::Color::white());
    ui::animate(0.5, [this] {
        moveTo(*outputSwitchButtonsButton, std::nullopt, screenSize.height);
        moveTo(*outputButtonsDisplayButton, std::nullopt, screenSize.height + 10);
        // Lines the submenu's right edge up with the screen's: a width of 60 on a screen 400 wide
        // gives x 340. Closing moves it to x 400, just outside.
        moveTo(*outputSubmenuButtonsView, screenSize.width - outputSubmenuButtonsView->frame().width(), std::nullopt);
    });
    submenuExpirationTimer = runLoop.schedule(5.0, false, whileAlive([this] { UnhideOutputsUp(); }));
}

void ViewController::UnhideOutputsUp() {
    submenuExpirationTimer.invalidate();
    ui::animate(
        0.5,
        [this] {
            const double columnY = screenSize.height - outputSwitchButtonsButton->frame().height();
            moveTo(*outputSwitchButtonsButton, std::nullopt, columnY);
            moveTo(*outputButtonsDisplayButton, std::nullopt,
                   columnY - outputButtonsDisplayButton->frame().height() - 6 * iPadFactor);
            moveTo(*outputSubmenuButtonsView, screenSize.width, std::nullopt);
        },
        whileAlive([this] {
            // The list goes back to the topics only after the slide, so the texts do not change
            // while the submenu is leaving, and the next opening starts at the top level.
            currentOutputPresetSubMenuChoicesStrings.assign(outputPresetSubMenuChoices1.begin(),
                                                            outputPresetSubMenuChoices1.end());
            RefreshOutputSubmenuWithShowMenu(false);
        }));
}

// Entries without a value are dropped. The button texts are built from this same list, so a tapped
// index finds the entry its button shows.
StringList ViewController::shownOutputSubmenuList() const {
    StringList list;
    for (const auto& entry : currentOutputPresetSubMenuChoicesStrings)
        if (entry) list.push_back(*entry);
    return list;
}

void ViewController::RefreshOutputSubmenuWithShowMenu(bool show) {
    StringList texts;
    // Only the button texts are localized. The list keeps its plain words, which
    // chooseOutputSetting compares with "ratio", "file" and the others.
    for (const std::string& entry : shownOutputSubmenuList()) texts.push_back(fnd::localized(entry));
    refreshOutputSubmenuButtons(texts, show);
}

// Brings the submenu back in with unmarked buttons; the list and the expiry timer stay as they
// are.
void ViewController::RedisplayOutputSubmenu() {
    for (const auto& button : outputSubmenuButton) button->layer().setBorderColor(cg::Color::white());
    ui::animate(0.5, [this] {
        moveTo(*outputSubmenuButtonsView, screenSize.width - outputSubmenuButtonsView->frame().width(), std::nullopt);
    });
}

// Sets the ratio of one lens or of all, then rebuilds the lens titles and stores the ratios of the
// current preset as one text.
void ViewController::chooseInputRatio(int k) {
    if (k < 0 || k >= static_cast<int>(cameraPresetInputRatios.size())) return;
    if (k < static_cast<int>(inputSubmenuButton.size()))
        inputSubmenuButton[k]->layer().setBorderColor(selectedPreviewButtonColor);
    // Replaces the expiry set on opening, so the coloured border stays visible for about a second
    // before the submenu leaves.
    submenuExpirationTimer.invalidate();
    submenuExpirationTimer = runLoop.schedule(1.0, false, whileAlive([this] { UnhideInputsUp(); }));
    const double r = cameraPresetInputRatios[k];
    // Without setAllInputs only the previewed lens changes. If no valid lens is previewed, no
    // ratio changes, yet the titles and the stored list are still rebuilt from the present values.
    if (setAllInputs) {
        for (double& ratio : cameraCaptureWidthHeightRatio) ratio = r;
    } else if (currentPreviewCameraNumber && *currentPreviewCameraNumber >= 0 &&
               *currentPreviewCameraNumber < static_cast<int>(cameraCaptureWidthHeightRatio.size())) {
        cameraCaptureWidthHeightRatio[*currentPreviewCameraNumber] = r;
    }
    updateViewfinderRatioGuides();
    imageRatioGuideView->setAlpha(1);

    std::string list;
    // Bounds every index into the two lists: three types with two ratios give two lenses.
    const std::size_t lenses = std::min(cameraType.size(), cameraCaptureWidthHeightRatio.size());
    for (std::size_t j = 0; j < lenses; ++j) {
        // The ratio joins the list before the check below, so a lens without a button or a side is
        // still stored and later entries keep their positions.
        list += (j ? "," : "") + fnd::numberText(cameraCaptureWidthHeightRatio[j]);
        if (j >= cameraLensActivationButton.size() || j >= cameraSide.size()) continue;
        std::size_t ratioLength = 0;
        ui::AttributedString title(
            screen::normalLensTitle(cameraCaptureWidthHeightRatio[j], cameraSide[j], cameraType[j], &ratioLength));
        title.setForegroundColor(ui::Color::white());
        // The ratio part is set smaller than the rest: 12 against 17 with iPadFactor 1. A
        // ratioLength of 4 in a title of 10 gives the ranges {0, 4} and {4, 6}.
        title.setFont(ui::Font::systemFont((iPadFactor + 1) * 12 * 0.5), {0, ratioLength});
        title.setFont(ui::Font::systemFont((iPadFactor + 1) * 17 * 0.5), {ratioLength, title.length() - ratioLength});
        cameraLensActivationButton[j]->setAttributedTitle(title);
    }
    // Without a discovered lens there is nothing to store.
    if (lenses == 0) return;
    appDefaults.setString(presetKey(keys::cameraCaptureWidthHeightRatio, currentPresetName()), list);
    appDefaults.synchronize();
}

// Three things decide what a tap does: the list on show gives the level, the long-pressed output
// button gives the kind, and k gives the entry. A topic opens another list; the deeper levels
// store a value for the current preset and close the submenu.
void ViewController::chooseOutputSetting(int k) {
    if (k < static_cast<int>(outputSubmenuButton.size()))
        outputSubmenuButton[k]->layer().setBorderColor(selectedPreviewButtonColor);
    // A copy, because the topic branch replaces the member list while still reading this one: the
    // ratio topic shows it again when the kind is neither "multi" nor "separate".
    const StringList shown = shownOutputSubmenuList();
    using interaction::SubmenuLevel;
    const SubmenuLevel level = interaction::submenuLevel(
        shown,
        {outputPresetSubMenuChoices1, outputPresetSeparateOutputRatioStrings, outputPresetMultiOutputRatioStrings,
         outputPresetFileTypeStrings, outputPresetBorderTypeStrings, outputPresetFilmulatorCodes});
    const std::string K = longPressOutputButtonTapped >= 0 &&
                                  longPressOutputButtonTapped < static_cast<int>(cameraOutputFormatButtonStrings.size())
                              ? cameraOutputFormatButtonStrings[longPressOutputButtonTapped]
                              : "";
    // The kind becomes part of the settings keys below, so for any other kind the deeper levels
    // store nothing and the submenu just closes.
    const bool known = K == "multi" || K == "separate";
    const std::string P = currentPresetName();
    const std::string c = k >= 0 && k < static_cast<int>(shown.size()) ? shown[k] : "";

    if (level == SubmenuLevel::Topics) {
        auto show = [&](const char* alert, const StringList& list) {
            displayAlert(fnd::localized(alert));
            currentOutputPresetSubMenuChoicesStrings.assign(list.begin(), list.end());
            RefreshOutputSubmenuWithShowMenu(true);
        };
        if (c == "ratio")
            show("output ratio", K == "separate" ? outputPresetSeparateOutputRatioStrings
                                 : K == "multi"  ? outputPresetMultiOutputRatioStrings
                                                 : shown);
        else if (c == "file") show("file type", outputPresetFileTypeStrings);
        else if (c == "frameskin") show("output border", outputPresetBorderTypeStrings);
        else if (c == "filmulator") show("output filmulator", outputPresetFilmulatorCodes);
        // A topic only swaps the list, so this skips the save and the close. The expiry set on
        // opening keeps running.
        return;
    }
    if (level == SubmenuLevel::Ratios && known) {
        const auto& table = K == "separate" ? outputPresetSeparateOutputMinMaxAspectRatios
                                            : outputPresetMultiOutputMinMaxAspectRatios;
        // The index goes into this table and not into the shown list, so its rows must stand in
        // the same order as the ratio strings.
        if (k >= 0 && k < static_cast<int>(table.size())) {
            const std::string label = table[k].label;
            displayAlert(fnd::localized(K + " ratio") + " " + label);
            // The kind leads the key's name: "multi" writes "multiPhotoFileRatio" and "separate"
            // writes "separatePhotoFileRatio", both for the preset P.
            appDefaults.setString(presetKey(K + "PhotoFileRatio", P), label);
            (K == "separate" ? currentPresetSeparateOutputRatioNumber : currentPresetMultiOutputRatioNumber) = k;
        }
    } else if (level == SubmenuLevel::FileTypes && known) {
        displayAlert(fnd::localized(interaction::fileTypeAlertKey(K, c)));
        appDefaults.setString(presetKey(K + "PhotoFileFormat", P), c);
    } else if (level == SubmenuLevel::Borders && known) {
        // Other entries store no border and leave the switch as it was; the example is refreshed
        // either way.
        if (c == "simple" || c == "skin") {
            displayAlert(fnd::localized(c == "simple" ? "simple border" : "skin"));
            appDefaults.setString(presetKey(K + "PhotoBorder", P), c);
            // The switch shows the border now; storing its state too keeps the
            // next preset application from turning it off again.
            appDefaults.setString(presetKey(keys::frameskinButtonStateForPreset, P), "on");
            frameskinButton->setSelected(true);
            const std::string symbol = c == "simple" ? "squareshape.squareshape.dashed"
                                                     : "squareshape.dashed.squareshape";
            if (auto image =
                    ui::systemSymbolImage(symbol, frameskinButton->bounds().width(), selectedPreviewButtonColor))
                frameskinButton->setImage(*image, ui::ControlState::Selected, symbol);
        }
        refreshFrameskinFilmulatorExample();
    } else if (level == SubmenuLevel::Filmulators && known) {
        // "select" is a command, not a value: it opens the panel and leaves the stored filmulator
        // state untouched. Other entries are stored as they stand.
        if (c == "select") {
            displayAlert("set frameskin filmulator");
            RevealFrameskinFilmulatorPanel();
        } else {
            displayAlert("filmulator " + c);
            appDefaults.setString(presetKey(K + "PhotoFilmulatorState", P), c);
        }
    }
    appDefaults.synchronize();
    // Follows the writes above, so the titles are refreshed with the new choice already in place.
    refreshOutputButtonTitles();
    submenuExpirationTimer.invalidate();
    UnhideOutputsUp();
}

}  // namespace app
