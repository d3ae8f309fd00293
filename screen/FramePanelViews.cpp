/*
 * Builds the frame and film panel once, then refreshes it and the frameskin buttons from the
 * current preset. createFrameFilmPanelView lays out the views, nests them in the panel and binds
 * their gestures, but leaves the panel transparent and its texts empty. The refresh methods fill
 * in content later from the app defaults, currentFilmulatorIndex and
 * outputPresetFilmulatorTypesMatrix. When a setting or film row they need is absent they return
 * early, and what is on screen stays as it was.
 */
#include "app/ViewController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/SymbolImage.h"
#include "screen/BundlePictures.h"
#include "screen/ControllerMetrics.h"
#include "screen/GestureBinder.h"
#include "screen/MarkerText.h"
#include "screen/PanelGeometry.h"

namespace app {

// Every view used here is dereferenced without a test, so the controller must have created them
// all first, overlayPageView and infoWindowWebView included. Each run makes and adds new
// recognisers, so this is a build step and not a way to refresh the panel.
void ViewController::createFrameFilmPanelView() {
    const screen::Metrics g = screen::metricsOf(*this);
    const screen::PanelFrames p = screen::framePanelFrames(g);
    fnd::log("creating frame film panel view");

    ui::View& panel = *frameskinFilmulatorPanelView;
    panel.setFrame(p.panel);
    panel.setBackgroundColor(ui::Color::black().withAlpha(0.8));
    panel.setAlpha(0);
    panel.layer().setBorderWidth(1);
    panel.layer().setBorderColor(ui::Color::white().withAlpha(0.3));
    panel.layer().setCornerRadius(12);

    ui::Button& photo = *frameskinFilmulatorExamplePhotoButton;
    photo.setFrame(p.examplePhoto);
    photo.setBackgroundColor(ui::Color::black());
    photo.setTitle("meu");
    photo.setTitleColor(ui::Color::black());

    // Text grows more slowly than the scale factor: f = 1 gives 9 points and f = 2 gives 13.5, not
    // 18.
    const ui::Font panelFont = ui::Font::systemFont((g.f + 1) * 4.5);
    ui::TextView& frameskinText = *frameskinDescriptionTextView;
    frameskinText.setFrame(p.frameskinText);
    frameskinText.setBackgroundColor(ui::Color::white().withAlpha(0.8));
    frameskinText.setTextColor(ui::Color::black());
    frameskinText.setFont(panelFont);
    frameskinText.setText("");
    frameskinText.setAlpha(1);
    frameskinText.setEditable(false);
    frameskinText.setSelectable(false);

    ui::Button& logo = *filmulatorLogoButton;
    logo.setFrame(p.logo);
    logo.setBackgroundColor(ui::Color::white());
    // A fixed starting picture; refreshFilmulatorPanelInfo replaces it with the logo of the
    // selected film.
    screen::showBundlePicture(logo, bundleFolder, "filmulators/monique/logo.jpg");

    ui::TextView& filmText = *filmulatorDescriptionTextView;
    filmText.setFrame(p.filmulatorText);
    filmText.setBackgroundColor(ui::Color::white().withAlpha(0.8));
    filmText.setFont(panelFont);
    filmText.setEditable(false);
    filmText.setSelectable(false);
    filmText.setText("");

    panel.addSubview(frameskinFilmulatorExamplePhotoButton);
    panel.addSubview(frameskinDescriptionTextView);
    panel.addSubview(filmulatorLogoButton);
    panel.addSubview(filmulatorDescriptionTextView);

    ui::Button& close = *closeFrameskinFilmulatorPanelButton;
    close.setFrame(p.closeButton);
    close.setBackgroundColor(ui::Color::gray());
    close.setTitle("x");
    close.setTitleColor(ui::Color::black());
    // Reads the logo's frame, so the logo must be placed before this. A logo 40 high gives a
    // radius of 10.
    close.layer().setCornerRadius(logo.frame().height() / 4);
    // Added after the other four children, which keeps the close button in front where frames
    // overlap.
    panel.addSubview(closeFrameskinFilmulatorPanelButton);

    // Only the height changes here; origin and width stay those of p.panel, and the children keep
    // the frames they were given above.
    ui::Rect grown = panel.frame();
    grown.size.height = p.finalHeight;
    panel.setFrame(grown);

    // Below the info pages' web view, which stays the overlay's top child.
    overlayPageView->insertSubviewBelow(frameskinFilmulatorPanelView, infoWindowWebView);
    // The strings must equal the control names in the binding table. A name without rows binds
    // nothing and logs nothing.
    screen::bindGestures(*this, photo, "frameskinFilmulatorExamplePhotoButton");
    screen::bindGestures(*this, logo, "filmulatorLogoButton");
    screen::bindGestures(*this, close, "closeFrameskinFilmulatorPanelButton");
}

// Renders the sample photo with the current film inside the preset's frameskin. Both the stored
// skin and the sample are needed; without either, the method leaves before touching an image or
// the preview's visibility.
void ViewController::refreshFrameskinFilmulatorExample() {
    const std::string& P = currentPresetName();
    const std::optional<std::string> frameskin = appDefaults.stringForKey("frameFilmSkin_" + P);
    const std::optional<img::Image> sample = screen::bundlePicture(bundleFolder, "back_wide.jpg");
    if (!frameskin || !sample) {
        fnd::log("no frameskin for the preset or no sample photo: the examples are left as they are");
        return;
    }
    // The frameskin render selects the multi output's film, so the second example may differ from the first.
    auto example = [&] {
        // The row must exist and hold an entry before [0] is read. With three rows, index 2 is
        // accepted while 3 and -1 are not.
        const bool known = currentFilmulatorIndex >= 0 &&
                           static_cast<std::size_t>(currentFilmulatorIndex) <
                               outputPresetFilmulatorTypesMatrix.size() &&
                           !outputPresetFilmulatorTypesMatrix[currentFilmulatorIndex].empty();
        const std::string code = known ? outputPresetFilmulatorTypesMatrix[currentFilmulatorIndex][0] : "";
        return renderFrameskin("", *frameskin, "1", 400, filmulateImage(*sample, code, variatorSliderValue), "auto");
    };
    // Keep two separate renders in this order: storing one result for both views would lose the
    // difference the second one can show.
    frameskinFilmulatorExamplePhotoButton->setImage(example());
    frameskinFilmulatorPreviewImageView->setImage(example());

    // Searches two parallel lists only as far as the shorter one reaches. The first entry of the
    // asked kind decides, and a kind that is not listed counts as off.
    auto isOn = [&](const std::string& kind) {
        for (std::size_t i = 0; i < cameraOutputFormatButtonStrings.size() && i < cameraOutputModesState.size(); ++i)
            if (cameraOutputFormatButtonStrings[i] == kind)
                return cameraOutputModesState[i] == std::optional<std::string>("on");
        return false;
    };
    auto border = [&](const std::string& kind) { return appDefaults.stringForKey(kind + "PhotoBorder_" + P); };
    // The skin border and the switched-on output must belong to the same kind: multi set to "skin"
    // but off, with separate on but set to "simple", hides the preview.
    const bool shown = (border("multi") == std::optional<std::string>("skin") && isOn("multi")) ||
                       (border("separate") == std::optional<std::string>("skin") && isOn("separate"));
    frameskinFilmulatorPreviewImageView->setAlpha(shown ? 1 : 0);
}

// Needs a row of at least two entries, one more than the example render asks for. A row {"a", "b"}
// reads filmulators/b/logo.jpg and filmulators/b/a/info.
void ViewController::refreshFilmulatorPanelInfo() {
    if (currentFilmulatorIndex < 0 ||
        static_cast<std::size_t>(currentFilmulatorIndex) >= outputPresetFilmulatorTypesMatrix.size() ||
        outputPresetFilmulatorTypesMatrix[currentFilmulatorIndex].size() < 2) {
        fnd::log("no filmulator row " + std::to_string(currentFilmulatorIndex));
        return;
    }
    const StringList& row = outputPresetFilmulatorTypesMatrix[currentFilmulatorIndex];
    screen::showBundlePicture(*filmulatorLogoButton, bundleFolder, "filmulators/" + row[1] + "/logo.jpg");
    const std::string info = readBundleTextFile("filmulators/" + row[1] + "/" + row[0] + "/info");
    filmulatorDescriptionTextView->setText(screen::markerValue(info, "description").value_or("-"));
}

// Follows the border setting of the multi output alone. An unset border, or a value other than the
// three below, leaves both buttons unchanged.
void ViewController::refreshFrameskinButtons() {
    const std::optional<std::string> border = appDefaults.stringForKey("multiPhotoBorder_" + currentPresetName());
    if (!border) return;
    auto selectBoth = [&](bool selected) {
        currentPictureFrameskinButton->setSelected(selected);
        frameskinButton->setSelected(selected);
    };
    // The symbol is sized from the button's current width, so the button must be laid out first.
    // If no image can be made, the previous one stays.
    auto selectedSymbol = [&](const std::string& symbol) {
        if (auto image = ui::systemSymbolImage(symbol, frameskinButton->bounds().width(), selectedPreviewButtonColor))
            frameskinButton->setImage(*image, ui::ControlState::Selected, symbol);
    };
    if (*border == "none") {
        selectBoth(false);
    } else if (*border == "simple") {
        selectBoth(true);
        selectedSymbol("squareshape.squareshape.dashed");
    } else if (*border == "skin") {
        selectBoth(true);
        selectedSymbol("squareshape.dashed.squareshape");
    }
}

}  // namespace app
