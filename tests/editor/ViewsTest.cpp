// The built editor: its views in the tree description by their field names,
// their frames on a phone and a tablet, and every binding reaching its handler
// through injected touches.

#include <algorithm>
#include <cmath>
#include <set>

#include "editor/EditorGestureBindings.h"
#include "platform/device/Device.h"
#include "platform/device/ShareSheet.h"
#include "tests/editor/EditorFixture.h"
#include "tests/screen/RecognizerKinds.h"

namespace editortest {
namespace {

using screen::Gesture;
using screentest::recognizersOf;
using ui::SwipeDirection;

// Searches depth first and returns the first match, or null if there is none. The pointer leads
// into the caller's tree, which must therefore be kept in a variable while the result is used.
// Each visited entry needs a "children" key, since operator[] on a const JSON object may not be
// used with a missing one.
const nlohmann::json* findNamed(const nlohmann::json& entry, const std::string& name) {
    if (entry.value("name", std::string()) == name) return &entry;
    for (const auto& child : entry["children"])
        if (const nlohmann::json* found = findNamed(child, name)) return found;
    return nullptr;
}

// Rounds to thousandths before printing, so a frame computed as 614.4 - 120 matches a written
// 494.4 despite the last bits of the double. Comparing texts also shows both full frames when a
// row fails.
std::string rectText(const ui::Rect& r) {
    auto n = [](double v) { return std::to_string(std::round(v * 1000) / 1000); };
    return "(" + n(r.x()) + ", " + n(r.y()) + ", " + n(r.width()) + ", " + n(r.height()) + ")";
}

// A screen to build the editor for. W and H are its size, and f multiplies the fixed lengths such
// as button sides: 60 on the phone, 120 on the tablet.
struct Device {
    const char* name;
    double W, H, f;
};
constexpr Device kPhone{"phone", 390, 844, 1};
constexpr Device kTablet{"tablet", 768, 1024, 2};

// Expected frames of one view, looked up by its field name in the tree.
struct FrameRow {
    const char* field;
    ui::Rect phone, tablet;  // in the superview's coordinates, after the layout at the first page
};

TEST_F(EditorTest, BuiltEditorFramesOnPhoneAndTablet) {
    // S = W; bar at page 2: x = -2S, y = H - 120f; planes at S i + 0.1 S; slots at k W / 6 and plane width - 60f.
    const FrameRow rows[] = {
        {"lastPictureTakenPreviewButton", {0, -168.8, 390, 168.8}, {0, -204.8, 768, 204.8}},
        {"wholeScreenEditorViewButton", {0, 0, 390, 844}, {0, 0, 768, 1024}},
        {"editorMenuAllSubBarButton", {-780, 724, 1170, 60}, {-1536, 784, 2304, 120}},
        {"currentPictureBackgroundImageLayersPlaneButton", {39, 0, 312, 60}, {76.8, 0, 614.4, 120}},
        {"currentPictureBackgroundPreImageSettingsPlaneButton", {429, 0, 312, 60}, {844.8, 0, 614.4, 120}},
        {"currentPictureBackgroundVicaSettingsPlaneButton", {819, 0, 312, 60}, {1612.8, 0, 614.4, 120}},
        {"currentPictureInsaturatorButton", {0, 0, 60, 60}, {0, 0, 120, 120}},
        {"currentPictureFrameskinButton", {65, 0, 60, 60}, {128, 0, 120, 120}},
        {"currentPictureFilmulatorButton", {130, 0, 60, 60}, {256, 0, 120, 120}},
        {"currentPictureShareButton", {195, 0, 60, 60}, {384, 0, 120, 120}},
        {"currentPictureCloseButton", {252, 0, 60, 60}, {494.4, 0, 120, 120}},
        {"currentPictureUpLuminosityButton", {0, 0, 60, 60}, {0, 0, 120, 120}},
        {"currentPictureDownLuminosityButton", {65, 0, 60, 60}, {128, 0, 120, 120}},
        {"currentPictureUpContrastButton", {130, 0, 60, 60}, {256, 0, 120, 120}},
        {"currentPictureDownContrastButton", {195, 0, 60, 60}, {384, 0, 120, 120}},
        {"currentPictureCloseButton2", {252, 0, 60, 60}, {494.4, 0, 120, 120}},
        {"currentPictureLayer1Button", {0, 0, 60, 60}, {0, 0, 120, 120}},
        {"currentPictureLayer2Button", {65, 0, 60, 60}, {128, 0, 120, 120}},
        {"currentPictureLayer3Button", {130, 0, 60, 60}, {256, 0, 120, 120}},
        {"currentPictureTransmodifierButton", {195, 0, 60, 60}, {384, 0, 120, 120}},
        {"currentPictureCloseButton3", {252, 0, 60, 60}, {494.4, 0, 120, 120}},
        // The slider 45f above the bar, the page control 5f below it, both centred on the editor.
        {"currentPictureVariatorSlider", {95, 679, 200, 20}, {284, 694, 200, 40}},
        {"editorPageControl", {95, 789, 200, 20}, {284, 914, 200, 40}},
    };
    for (const Device& d : {kPhone, kTablet}) {
        SCOPED_TRACE(d.name);
        // The controller of the previous pass goes first, so each device is measured on a freshly
        // built screen.
        TearDownController();
        app::ViewController& c = buildScreenWithEditor(d.W, d.H, d.f);
        // Held for the whole pass because the entries found below point into it.
        const nlohmann::json t = tree();
        for (const FrameRow& row : rows) {
            const nlohmann::json* entry = findNamed(t, row.field);
            // Stops here on a missing view, as the next lines read through the pointer.
            ASSERT_NE(entry, nullptr) << row.field;
            const auto& r = (*entry)["frame"];
            const ui::Rect frame(r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>());
            EXPECT_EQ(rectText(frame), rectText(d.f == 1 ? row.phone : row.tablet)) << row.field;
        }
        ASSERT_NE(findNamed(t, "editorProcessActivityIndicator"), nullptr);
        EXPECT_EQ(c.editorProcessActivityIndicator->center(), c.view->frame().center());
        EXPECT_EQ(c.editorPageControl->currentPage(), 2);
        EXPECT_EQ(c.wholeScreenEditorViewButton->alpha(), 0) << "the editor starts closed";
        // A radius of 30f is half the button's side of 60f, which makes the button round.
        EXPECT_EQ(c.currentPictureInsaturatorButton->layer().cornerRadius(), 30 * d.f);
        EXPECT_EQ(c.currentPictureInsaturatorButton->layer().borderWidth(), d.f);
    }
}

TEST_F(EditorTest, ATurnedTabletLaysTheBarOutAlongTheScreenHeight) {
    app::ViewController& c = buildScreenWithEditor(kTablet.W, kTablet.H, kTablet.f);
    c.revealLastPictureWholeScreen();
    dev::Device::current().setOrientation(dev::DeviceOrientation::LandscapeLeft);
    c.DeviceChangedOrientation();
    const ui::Rect bar = c.editorMenuAllSubBarButton->frame();
    EXPECT_EQ(bar.height(), 120) << "tall enough for its planes";
    // The bar is laid out along the longer side: three pages of 1024, moved left by two of them.
    // The centre of the third plane is then 2 * 1024 + 512 = 2560, or 1024 * 2.5.
    EXPECT_EQ(bar.width(), 3 * 1024);
    EXPECT_EQ(bar.x(), -2 * 1024);
    EXPECT_EQ(c.currentPictureBackgroundVicaSettingsPlaneButton->center().x, 1024 * 2.5);
    EXPECT_EQ(c.currentPictureBackgroundVicaSettingsPlaneButton->frame().height(), 120);
    // Turning back must undo the layout completely, and the handler is called by hand after each
    // change of orientation.
    dev::Device::current().setOrientation(dev::DeviceOrientation::Portrait);
    c.DeviceChangedOrientation();
    EXPECT_EQ(c.editorMenuAllSubBarButton->frame().width(), 3 * 768);
}

TEST_F(EditorTest, PagesHoldTheirButtonsInSlotOrderAndTheStripLiesAboveEverything) {
    app::ViewController& c = buildScreenWithEditor();
    // Each plane is paired with its buttons from left to right. The order counts, because the
    // names are compared as lists.
    const std::pair<std::shared_ptr<ui::Button>, std::vector<std::string>> pages[] = {
        {c.currentPictureBackgroundVicaSettingsPlaneButton,
         {"currentPictureInsaturatorButton", "currentPictureFrameskinButton", "currentPictureFilmulatorButton",
          "currentPictureShareButton", "currentPictureCloseButton"}},
        {c.currentPictureBackgroundPreImageSettingsPlaneButton,
         {"currentPictureUpLuminosityButton", "currentPictureDownLuminosityButton", "currentPictureUpContrastButton",
          "currentPictureDownContrastButton", "currentPictureCloseButton2"}},
        {c.currentPictureBackgroundImageLayersPlaneButton,
         {"currentPictureLayer1Button", "currentPictureLayer2Button", "currentPictureLayer3Button",
          "currentPictureTransmodifierButton", "currentPictureCloseButton3"}},
    };
    for (const auto& [plane, buttons] : pages) {
        EXPECT_EQ(plane->superview(), c.editorMenuAllSubBarButton.get());
        std::vector<std::string> names;
        // Subviews that are not buttons are passed over, so a plane may hold other views without
        // upsetting the slot order.
        for (const auto& child : plane->subviews())
            if (dynamic_cast<const ui::Button*>(child.get())) names.push_back(child->name());
        EXPECT_EQ(names, buttons) << plane->name();
    }
    // Later subviews are drawn over earlier ones, so the last one is topmost.
    EXPECT_EQ(c.view->subviews().back(), c.lastPictureTakenPreviewButton);
    const auto& top = c.view->subviews();
    // Gives a view's place in the drawing order. The searches share one container, which is what
    // lets their iterators be compared.
    const auto at = [&](const std::shared_ptr<ui::View>& v) { return std::find(top.begin(), top.end(), v); };
    EXPECT_LT(at(c.cameraControlsView), at(c.wholeScreenEditorViewButton));
    EXPECT_LT(at(c.wholeScreenEditorViewButton), at(c.overlayPageView)) << "alerts show over the editor";
    EXPECT_EQ(c.currentPictureInsaturatorButton->image(ui::ControlState::Selected).hasBitmap(), true);
    // The thumb narrows from 60 to 40 while it is held.
    EXPECT_EQ(c.currentPictureVariatorSlider->thumbImage(ui::ControlState::Normal).size().width, 60);
    EXPECT_EQ(c.currentPictureVariatorSlider->thumbImage(ui::ControlState::Highlighted).size().width, 40);
}

TEST_F(EditorTest, EveryEditorControlCarriesItsTablesRecognisers) {
    app::ViewController& c = buildScreenWithEditor();
    // A set, because one control can have several rows in the table and needs checking only once.
    std::set<std::string> controls;
    for (const screen::GestureBinding& row : editor::editorGestureBindings()) {
        controls.insert(row.control);
        // The table names its handlers by text, so a misspelt name would show up only when looked
        // up, as here.
        EXPECT_NE(editor::editorGestureHandler(row.handler), nullptr) << row.handler;
    }
    for (const std::string& control : controls) {
        SCOPED_TRACE(control);
        std::vector<std::pair<Gesture, int>> expected;
        for (const screen::GestureBinding& row : editor::editorGestureBindingsOf(control)) {
            // These three are control events rather than gesture recognisers, so they have no
            // counterpart in the list read from the view.
            if (row.gesture == Gesture::TouchUpInside || row.gesture == Gesture::AllEvents ||
                row.gesture == Gesture::ValueChanged)
                continue;
            // Both long press kinds use the same recogniser and differ in which reports reach the
            // handler. They are therefore expected as one kind, along with their number of taps.
            expected.emplace_back(row.gesture == Gesture::LongPressEveryReport ? Gesture::LongPress : row.gesture,
                                  row.taps);
        }
        ui::View* view = c.view->findViewNamed(control);
        ASSERT_NE(view, nullptr);
        // Compares kinds, tap counts and order, so recognisers must be attached in the order of
        // the rows.
        EXPECT_EQ(recognizersOf(*view), expected);
    }
}

// A swipe down keeps the strip past its hiding time; a swipe up sends it away.
TEST_F(EditorTest, TheStripsVerticalSwipesKeepItOrSendItAway) {
    app::ViewController& c = buildScreenWithEditor();
    // Without a picture the reveal would only show an alert and the strip would stay out of reach
    // of the swipes.
    c.lastPictureTakenPreviewButton->setImage(img::Image::filled(8, 4, {90, 90, 90, 255}));
    c.revealLastPictureTakenPreview();
    swipeNamed("lastPictureTakenPreviewButton", SwipeDirection::Down);
    EXPECT_TRUE(log.contains("swiped down preview button"));
    EXPECT_FALSE(c.lastPictureTakenPreviewTimer.isValid());
    // Longer than the 5 s hiding period, so a timer left running would have fired by now.
    loop.runFor(6);
    EXPECT_EQ(c.lastPictureTakenPreviewButton->frame().y(), 0) << "still there after 5 s";
    EXPECT_EQ(c.wholeScreenEditorViewButton->alpha(), 0) << "a swipe does not open the editor";

    swipeNamed("lastPictureTakenPreviewButton", SwipeDirection::Up);
    EXPECT_TRUE(log.contains("swiped up preview button"));
    // Leaves time for the slide to end before the frame is read.
    loop.runFor(0.6);
    EXPECT_LT(c.lastPictureTakenPreviewButton->frame().maxY(), 0) << "slid out above the screen";
}

TEST_F(EditorTest, TouchesOpenTheEditorStepPagesAndReachTheTools) {
    app::ViewController& c = buildScreenWithEditor();
    // Opening the editor takes over the camera's switches. The bypass is the reverse of the
    // insaturator button, so true must leave that button unselected, while frameskin carries over
    // as it is.
    c.inputSaturatorBypass = true;
    c.frameskinButton->setSelected(true);
    c.lastPictureTakenPreviewButton->setImage(img::Image::filled(8, 4, {90, 90, 90, 255}));
    c.revealLastPictureTakenPreview();
    tapNamed("lastPictureTakenPreviewButton");
    EXPECT_EQ(c.wholeScreenEditorViewButton->alpha(), 1) << "the strip's tap opens the editor";
    EXPECT_FALSE(c.currentPictureInsaturatorButton->isSelected()) << "the bypass is on";
    EXPECT_TRUE(c.currentPictureFrameskinButton->isSelected());

    // The first page shown is "VicaSettings" (page 2 of 3): a swipe left changes nothing.
    log.clear();
    // The last page has nothing after it, so the swipe must be refused and the page number kept.
    swipeNamed("currentPictureBackgroundVicaSettingsPlaneButton", SwipeDirection::Left);
    EXPECT_TRUE(log.contains("no change"));
    EXPECT_EQ(c.editorPageControl->currentPage(), 2);

    tapNamed("currentPictureInsaturatorButton");
    EXPECT_TRUE(c.currentPictureInsaturatorButton->isSelected());
    EXPECT_TRUE(log.contains("switching editor insaturator"));
    tapNamed("currentPictureFilmulatorButton");
    EXPECT_TRUE(log.contains("switching editor filmulator"));
    tapNamed("currentPictureFrameskinButton");
    EXPECT_FALSE(c.currentPictureFrameskinButton->isSelected());

    // A swipe on the bar between the planes animates it to the next page in
    // 0.5 s; the dots move at once.
    swipeBar(SwipeDirection::Right);
    EXPECT_EQ(c.editorPageControl->currentPage(), 1);
    loop.runFor(0.6);
    // The bar's x is minus the page number times 390. At page 2 the middle plane lay at 429 - 780
    // = -351, off the screen; now it is at 429 - 390 = 39 and its buttons can be touched.
    EXPECT_EQ(c.editorMenuAllSubBarButton->frame().x(), -390);
    tapNamed("currentPictureUpLuminosityButton");
    tapNamed("currentPictureUpLuminosityButton");
    EXPECT_DOUBLE_EQ(c.currentPreLuminosityValue, 0.2);
    tapNamed("currentPictureDownLuminosityButton");
    EXPECT_DOUBLE_EQ(c.currentPreLuminosityValue, 0.1);
    tapNamed("currentPictureUpContrastButton");
    EXPECT_DOUBLE_EQ(c.currentPreContrastValue, 0.1);
    tapNamed("currentPictureDownContrastButton");
    EXPECT_DOUBLE_EQ(c.currentPreContrastValue, 0.0);
    longPressNamed("currentPictureDownLuminosityButton");
    // Compared exactly, because a reset sets the value to zero instead of stepping towards it and
    // leaving a rounding remainder.
    EXPECT_EQ(c.currentPreLuminosityValue, 0.0) << "a long press resets";
    // One line for the whole press, although the recogniser reports more than once.
    EXPECT_EQ(log.count("resetting pre-luminosity value"), 1u);
    longPressNamed("currentPictureUpContrastButton");
    EXPECT_EQ(log.count("resetting pre-contrast value"), 1u);

    // The page control's tap on its left half moves back a page, at once.
    touch().tap(c.editorPageControl->convertPoint({10, 10}, nullptr));
    // The touch at x = 10 falls in the left half of a control 200 wide, and the null target turns
    // it into window coordinates for the injector.
    touch().settle();
    EXPECT_EQ(c.editorPageControl->currentPage(), 0);
    EXPECT_EQ(c.editorMenuAllSubBarButton->frame().x(), 0) << "laid out without animation";

    tapNamed("currentPictureLayer2Button");
    EXPECT_TRUE(log.contains("switching button 2"));
    tapNamed("currentPictureTransmodifierButton");
    // Emptied so that the lines checked next can come only from the long press, not from the taps
    // before it.
    log.clear();
    longPressNamed("currentPictureTransmodifierButton");
    EXPECT_TRUE(log.contains("clear layers for transmodifying")) << "the plane's long press, over a button";
    EXPECT_FALSE(c.currentPictureTransmodifierButton->isSelected());
    log.clear();
    // This button has a long press of its own, which must win over the one of the plane beneath
    // it.
    longPressNamed("currentPictureLayer1Button");
    EXPECT_TRUE(log.contains("hop")) << "the layer's own long press stores the picture";
    EXPECT_FALSE(log.contains("clear layers for transmodifying"));

    // A long press on the picture exports the preset link at each report of its recogniser.
    log.clear();
    // The point is at mid-width and well above the slider at 679 and the bar at 724, so the press
    // lands on the picture itself.
    touch().longPress(ui::Point{195, 300});
    touch().settle();
    EXPECT_GE(log.count("exporting"), 2u);
    log.clear();
    tapNamed("currentPictureCloseButton3");
    EXPECT_EQ(c.wholeScreenEditorViewButton->alpha(), 0);
    EXPECT_EQ(c.editorPageControl->currentPage(), 0) << "the page survives closing";
}

TEST_F(EditorTest, TheStripsLongPressAndTheShareButtonShareTheEditorPicture) {
    fnd::testing::TempFolder shared;
    dev::ActivityViewController::setShareFolder(shared.path());
    const auto files = [&] {
        int n = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(shared.path())) ++n;
        return n;
    };
    app::ViewController& c = buildScreenWithEditor();
    // The editor's picture is the one that gets shared; the strip needs its own so that it can be
    // revealed and pressed.
    c.wholeScreenEditorViewButton->setImage(img::Image::filled(6, 4, {200, 100, 50, 255}));
    c.lastPictureTakenPreviewButton->setImage(img::Image::filled(6, 4, {200, 100, 50, 255}));
    c.revealLastPictureTakenPreview();
    longPressNamed("lastPictureTakenPreviewButton");
    EXPECT_EQ(files(), 1) << "one sheet for one press on the strip";
    EXPECT_EQ(c.wholeScreenEditorViewButton->alpha(), 0) << "the press is no tap";
    // The share button lies inside the closed editor, so the strip's tap has to open it first.
    tapNamed("lastPictureTakenPreviewButton");
    tapNamed("currentPictureShareButton");
    loop.runFor(0.1);
    EXPECT_EQ(files(), 2);
    // Clears the class-wide folder setting before the temporary folder is removed at the end of
    // the test.
    dev::ActivityViewController::setShareFolder({});
}

}  // namespace
}  // namespace editortest
