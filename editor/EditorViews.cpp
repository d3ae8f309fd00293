// Building the last-picture strip and the whole-screen editor with its tool
// bar of three pages of round buttons, once at start-up.

#include "app/ViewController.h"
#include "editor/EditorGestureBindings.h"
#include "editor/EditorPages.h"
#include "platform/foundation/Log.h"
#include "platform/ui/SymbolImage.h"
#include "screen/ControllerMetrics.h"

namespace app {

namespace {

// A named symbol tinted and drawn in its own colours for a state, named for descriptions.
void setToolSymbol(ui::Button& button, const std::string& symbol, const cg::Color& tint, ui::ControlState state) {
    // The symbol is drawn at the button's width, so the frame must be set before this call. When
    // no symbol of that name is found, the state keeps the image it had.
    if (std::optional<img::Image> image = ui::systemSymbolImage(symbol, button.frame().width(), tint))
        button.setImage(*image, state, symbol);
}

// Gives both states their picture up front, so later code switches the look with setSelected
// alone.
void setToolSymbols(ui::Button& button, const std::string& normal, const cg::Color& normalTint,
                    const std::string& selected, const cg::Color& selectedTint) {
    setToolSymbol(button, normal, normalTint, ui::ControlState::Normal);
    setToolSymbol(button, selected, selectedTint, ui::ControlState::Selected);
}

// A picture that fills as much of the button as it can without being cut.
void showPictureScaledToFit(ui::Button& button) {
    // Filling in both directions gives the image view the whole button; the aspect-fit mode then
    // keeps the picture's proportions inside it.
    button.setContentHorizontalAlignment(ui::ContentAlignment::Fill);
    button.setContentVerticalAlignment(ui::ContentAlignment::Fill);
    button.imageView().setContentMode(ui::ContentMode::ScaleAspectFit);
}

}  // namespace

// Builds the strip and then, through the two calls at the end, the whole editor.
void ViewController::setupLastPicturePreviewButton() {
    const screen::Metrics g = screen::metricsOf(*this);
    ui::Button& strip = *lastPictureTakenPreviewButton;
    editor::bindEditorGestures(*this, strip, strip.name());
    // The strip starts just above the screen's top edge, out of sight: with H 800 it lies from y
    // -160 to 0.
    strip.setFrame(ui::Rect(0, -g.H / 5, g.W, g.H / 5));
    strip.setBackgroundColor(cg::Color::black().withAlpha(0.5));
    showPictureScaledToFit(strip);
    view->addSubview(lastPictureTakenPreviewButton);

    // The order counts: the menu bar reads the editor's frame and becomes its subview, so the
    // editor must be set up first.
    setupWholeScreenEditorView();
    buildEditorMenuBar();
}

// The editor is a single button as large as the screen, which shows the picture and carries the
// tools as subviews. It is built once and from then on shown and hidden by its alpha.
void ViewController::setupWholeScreenEditorView() {
    const screen::Metrics g = screen::metricsOf(*this);
    ui::Button& editorView = *wholeScreenEditorViewButton;
    editorView.setFrame(ui::Rect(0, 0, g.W, g.H));
    editorView.setBackgroundColor(cg::Color::black());
    showPictureScaledToFit(editorView);
    editor::bindEditorGestures(*this, editorView, editorView.name());
    // Starts invisible; revealLastPictureWholeScreen fades it in.
    editorView.setAlpha(0);

    ui::ActivityIndicatorView& busy = *editorProcessActivityIndicator;
    busy.setColor(cg::Color::white());
    busy.setBackgroundColor(cg::Color::black().withAlpha(0.3));
    // Radius and centre are taken from frames, so they follow the indicator's and the view's size
    // at this moment.
    busy.layer().setCornerRadius(busy.frame().width() / 3);
    busy.setCenter(view->frame().center());

    ui::Slider& slider = *currentPictureVariatorSlider;
    editor::bindEditorGestures(*this, slider, slider.name());
    slider.setContinuous(true);
    slider.setMinimumTrackTintColor(cg::Color::darkGray());
    slider.setMaximumTrackTintColor(cg::Color::darkGray());
    // The range is set before the value, so variatorSliderValue is placed on the scale from 0 to
    // 1.
    slider.setMinimumValue(0);
    slider.setMaximumValue(1);
    slider.setValue(variatorSliderValue);
    const cg::Color thumbTint = cg::Color::white().withAlpha(0.8);
    // The thumb is 60f at rest and 40f while highlighted, so it shrinks when held. If the symbol
    // cannot be made, the slider keeps the thumb it has.
    if (std::optional<img::Image> thumb = ui::systemSymbolImage("repeat.circle.fill", 60 * g.f, thumbTint))
        slider.setThumbImage(*thumb, ui::ControlState::Normal);
    if (std::optional<img::Image> thumb = ui::systemSymbolImage("repeat.circle.fill", 40 * g.f, thumbTint))
        slider.setThumbImage(*thumb, ui::ControlState::Highlighted);
    slider.setBackgroundColor(cg::Color::white(0, 0.02));
    slider.setFrame(editor::editorSliderFrame(g.W, g.H, g.f));

    // The x of 0 is provisional: the next line moves the centre to W / 2, so with W 400 the
    // control spans 100 to 300. Slider and page control both start at 0.8 H;
    // MoveEditorToolsToNumber later sets one above the bar and the other below it.
    editorPageControl->setFrame(ui::Rect(0, 0.8 * g.H, 200, 20 * g.f));
    editorPageControl->setCenter({g.W / 2, editorPageControl->center().y});

    editorView.addSubview(editorProcessActivityIndicator);
    editorView.addSubview(currentPictureVariatorSlider);
    editorView.addSubview(editorPageControl);
    // Over the camera screen, under the overlays (alert text, info window) and the strip.
    view->insertSubviewBelow(wholeScreenEditorViewButton, overlayPageView.get());
}

// Lays the bar out for page 0 in portrait, three screen widths long, then fills it. The page
// builders need the bar's place in the editor and the editor's frame, so they run last.
void ViewController::buildEditorMenuBar() {
    const screen::Metrics g = screen::metricsOf(*this);
    ui::Button& bar = *editorMenuAllSubBarButton;
    const double S = g.W;
    // The same frame as editorBarFrame gives for page 0. With an editor 800 high and f 1 the bar
    // covers y 680 to 740, which leaves 60 below it for the page control.
    bar.setFrame(ui::Rect(0, wholeScreenEditorViewButton->frame().height() - 120 * g.f, 3 * S, 60 * g.f));
    bar.setBackgroundColor(cg::Color::white().withAlpha(0.1));
    editor::bindEditorGestures(*this, bar, bar.name());
    wholeScreenEditorViewButton->addSubview(editorMenuAllSubBarButton);

    // The order of these calls does not decide the order of the pages; each builder looks its
    // place up in editorMenusOrder.
    buildVicaSettingsPage();
    buildPreImageSettingsPage();
    buildImageLayersPage();
}

namespace {

// Places a page plane on the bar at its page's index and styles it; false for a page the table lacks.
bool placeEditorPlane(const ViewController& c, ui::Button& bar, const std::shared_ptr<ui::Button>& plane,
                      const char* page, const cg::Color& colour) {
    const screen::Metrics g = screen::metricsOf(c);
    // The text must equal a name in the page table. Reordering the table moves the page without a
    // change here.
    const std::optional<int> index = editor::editorPageIndex(c.editorMenusOrder, page);
    if (!index) {
        fnd::log(std::string("no place for the editor page ") + page);
        return false;
    }
    // Index 1 with W 400 gives x 440 and width 320, a margin of 40 on either side within the page.
    plane->setFrame(editor::editorPlaneFrame(*index, g.W, g.f));
    plane->setBackgroundColor(colour.withAlpha(0.4));
    plane->layer().setBorderColor(cg::Color::black().withAlpha(0.2));
    plane->layer().setBorderWidth(g.f);
    // Half of the plane's height of 60f, which makes its ends round.
    plane->layer().setCornerRadius(30 * g.f);
    bar.addSubview(plane);
    return true;
}

}  // namespace

void ViewController::buildVicaSettingsPage() {
    ui::Button& plane = *currentPictureBackgroundVicaSettingsPlaneButton;
    // Without a place for the plane the method stops here, and the page's buttons get no frame, no
    // gestures and no parent.
    if (!placeEditorPlane(*this, *editorMenuAllSubBarButton, currentPictureBackgroundVicaSettingsPlaneButton,
                          "VicaSettings", cg::Color::green()))
        return;
    editor::bindEditorGestures(*this, plane, plane.name());
    const cg::Color white = cg::Color::white();
    // Each button is built before its symbols are set, because the symbol's size is read from the
    // button's frame. With W 400 and f 1, slot 3 spans 200 to 260 and the close button 260 to 320.
    buildEditorToolButton(currentPictureInsaturatorButton, plane, 0);
    setToolSymbols(*currentPictureInsaturatorButton, "lightbulb.slash", white, "lightbulb", selectedPreviewButtonColor);
    buildEditorToolButton(currentPictureFrameskinButton, plane, 1);
    setToolSymbols(*currentPictureFrameskinButton, "squareshape", white, "squareshape.dashed.squareshape",
                   selectedPreviewButtonColor);
    buildEditorToolButton(currentPictureFilmulatorButton, plane, 2);
    setToolSymbols(*currentPictureFilmulatorButton, "rectangle", white, "film", selectedPreviewButtonColor);
    buildEditorToolButton(currentPictureShareButton, plane, 3);
    setToolSymbol(*currentPictureShareButton, "square.and.arrow.up", white, ui::ControlState::Normal);
    buildEditorCloseButton(currentPictureCloseButton, plane);
}

// Slots 0 and 1 raise and lower the luminosity, slots 2 and 3 the contrast; as on the first page,
// a missing place ends the method early.
void ViewController::buildPreImageSettingsPage() {
    ui::Button& plane = *currentPictureBackgroundPreImageSettingsPlaneButton;
    if (!placeEditorPlane(*this, *editorMenuAllSubBarButton, currentPictureBackgroundPreImageSettingsPlaneButton,
                          "PreImageSettings", cg::Color::red()))
        return;
    editor::bindEditorGestures(*this, plane, plane.name());
    const cg::Color white = cg::Color::white();
    // A reference to the controller's colour, kept only to shorten the lines below.
    const cg::Color& on = selectedPreviewButtonColor;
    buildEditorToolButton(currentPictureUpLuminosityButton, plane, 0);
    setToolSymbols(*currentPictureUpLuminosityButton, "lightbulb.fill", white, "arrow.up.circle.fill", on);
    buildEditorToolButton(currentPictureDownLuminosityButton, plane, 1);
    setToolSymbols(*currentPictureDownLuminosityButton, "lightbulb", white, "arrow.down.circle.fill", on);
    buildEditorToolButton(currentPictureUpContrastButton, plane, 2);
    setToolSymbols(*currentPictureUpContrastButton, "rectangle.portrait.arrowtriangle.2.outward", white,
                   "arrow.up.backward.and.arrow.down.forward.circle.fill", on);
    buildEditorToolButton(currentPictureDownContrastButton, plane, 3);
    setToolSymbols(*currentPictureDownContrastButton, "rectangle.portrait.arrowtriangle.2.inward", white,
                   "arrow.down.forward.and.arrow.up.backward.circle.fill", on);
    buildEditorCloseButton(currentPictureCloseButton2, plane);
}

void ViewController::buildImageLayersPage() {
    ui::Button& plane = *currentPictureBackgroundImageLayersPlaneButton;
    if (!placeEditorPlane(*this, *editorMenuAllSubBarButton, currentPictureBackgroundImageLayersPlaneButton,
                          "ImageLayers", cg::Color::yellow()))
        return;
    // The plane's long press clears the layers wherever on the page it is held.
    editor::bindEditorGestures(*this, plane, plane.name());
    buildEditorToolButton(currentPictureLayer1Button, plane, 0);
    // Both states use the layer's own colour, so only the filled symbol tells a selected layer
    // from an unselected one.
    setToolSymbols(*currentPictureLayer1Button, "1.square", layer1ButtonColor, "1.square.fill", layer1ButtonColor);
    buildEditorToolButton(currentPictureLayer2Button, plane, 1);
    setToolSymbols(*currentPictureLayer2Button, "2.square", layer2ButtonColor, "2.square.fill", layer2ButtonColor);
    buildEditorToolButton(currentPictureLayer3Button, plane, 2);
    setToolSymbols(*currentPictureLayer3Button, "3.square", layer3ButtonColor, "3.square.fill", layer3ButtonColor);
    const cg::Color black = cg::Color::black();
    buildEditorToolButton(currentPictureTransmodifierButton, plane, 3);
    // Here too the colour stays the same and the filled symbol marks the selected state.
    setToolSymbols(*currentPictureTransmodifierButton, "rectangle.stack", black, "rectangle.stack.fill", black);
    // Built by hand rather than with buildEditorCloseButton, which draws its cross in white; on
    // this yellow plane the cross is black.
    buildEditorToolButton(currentPictureCloseButton3, plane, editor::kRightEdgeSlot);
    setToolSymbol(*currentPictureCloseButton3, "xmark.circle", black, ui::ControlState::Normal);
}

// Each page has a close button object of its own, bound under its own name, since a view can lie
// in only one plane.
void ViewController::buildEditorCloseButton(const std::shared_ptr<ui::Button>& button, ui::Button& plane) {
    buildEditorToolButton(button, plane, editor::kRightEdgeSlot);
    setToolSymbol(*button, "xmark.circle", cg::Color::white(), ui::ControlState::Normal);
}

// Shared by the buttons of all three pages. The editor and the plane must already have their
// frames, since both widths go into the button's position.
void ViewController::buildEditorToolButton(const std::shared_ptr<ui::Button>& button, ui::Button& plane, int slot) {
    const screen::Metrics g = screen::metricsOf(*this);
    ui::Button& b = *button;
    // Slots are sixths of the editor's width, not of the plane's, but x counts from the plane's
    // left edge: with a width of 400, slot 1 starts about 67 into the plane.
    b.setFrame(
        editor::editorToolButtonFrame(slot, wholeScreenEditorViewButton->frame().width(), plane.frame().width(), g.f));
    b.setBackgroundColor(cg::Color::white().withAlpha(0.2));
    b.layer().setBorderColor(cg::Color::black().withAlpha(0.2));
    b.layer().setBorderWidth(g.f);
    // Half of the 60f side, so the square button appears as a circle.
    b.layer().setCornerRadius(30 * g.f);
    b.setContentHorizontalAlignment(ui::ContentAlignment::Fill);
    b.setContentVerticalAlignment(ui::ContentAlignment::Fill);
    b.setAlpha(1);
    // The button's name picks its rows in the gesture table; a button whose name has no row there
    // would be drawn but do nothing.
    editor::bindEditorGestures(*this, b, b.name());
    plane.addSubview(button);
}

}  // namespace app
