// The camera screen as built: what lies where, in which order, and how it
// answers a touch. Read from the tree description, as a script would.

#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "platform/device/Device.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Window.h"

namespace screentest {
namespace {

// A child without a name is listed by its class. The class is looked up even when there is a name,
// because the fallback argument is evaluated first, so each entry of the tree must carry one.
// Unnamed pieces therefore show up in the lists below instead of vanishing.
std::vector<std::string> childNames(const nlohmann::json& entry) {
    std::vector<std::string> names;
    for (const auto& child : entry["children"]) names.push_back(child.value("name", child["class"].get<std::string>()));
    return names;
}

TEST_F(ScreenTest, RootAndControlsStackInTheirOrder) {
    built(kPhone);
    // The description is a copy of the moment. Tests that change the screen afterwards have to
    // take a new one to see the change.
    const nlohmann::json t = tree();
    EXPECT_EQ(childNames(t),
              (std::vector<std::string>{"cameraViewfinderSkinImage", "cameraViewfinderTitleOnSkinImage",
                                        "simulatorFalsePreviewFrontWideImage", "cameraViewfinderView",
                                        "viewfinderGuidesView", "cameraControlsView", "overlayPageView"}));
    EXPECT_EQ(
        childNames(*findNamed(t, "cameraControlsView")),
        (std::vector<std::string>{
            "flashToggleButton", "cameraFilterButton", "cameraTimerButton", "variatorSlider", "cameraTriggerButton",
            "frameskinButton", "filmulatorButton", "insaturatorButton", "cameraSequenceCaptureProcessActivityIndicator",
            "capturingPhotoProcessActivityIndicator", "cameraTimerDisplayOverlayTextView", "inputSubmenuButtonsButton",
            "inputSwitchButtonsButton", "outputSwitchButtonsButton", "outputSubmenuButtonsView",
            "inputButtonsDisplayButton", "outputButtonsDisplayButton"}));
    // The viewfinder's children by z position: underneath 0, preview 1, panel preview 4 and 5, frame 10, page
    // control 20.
    const nlohmann::json& viewfinder = *findNamed(t, "cameraViewfinderView");
    std::map<std::string, double> z;
    for (const auto& child : viewfinder["children"]) z[child.value("name", std::string())] = child["z"].get<double>();
    EXPECT_EQ(z["viewfinderSkinUnderneathImage"], 0);
    EXPECT_EQ(z["cameraLivePreviewLayer"], 1);
    EXPECT_EQ(z["frameskinFilmulatorPanelPreviewView"], 4);
    EXPECT_EQ(z["frameskinFilmulatorPreviewImageView"], 5);
    EXPECT_EQ(z["viewfinderSkinImage"], 10);
    EXPECT_EQ(z["presetPageControl"], 20);
    EXPECT_EQ(z["inputDigestButton"], 50);
    EXPECT_EQ(findNamed(t, "cameraTriggerButton")->at("z"), 6);
    EXPECT_EQ(findNamed(t, "cameraTimerDisplayOverlayTextView")->at("z"), 60);
    // The frame's eight pieces, in drawing order.
    EXPECT_EQ(
        childNames(*findNamed(t, "viewfinderSkinImage")),
        (std::vector<std::string>{"viewfinderSkinTLC", "viewfinderSkinTB", "viewfinderSkinTRC", "viewfinderSkinRB",
                                  "viewfinderSkinBRC", "viewfinderSkinBB", "viewfinderSkinBLC", "viewfinderSkinLB"}));
}

// One row of the tables of positions. The rectangle is in screen coordinates, not in those of the
// parent, so a nested piece has the offsets of its parents added in, as the sums in some rows
// show.
struct BuiltCase {
    Device device;
    const char* name;
    screen::Rect screenRect;
};

TEST_F(ScreenTest, PhoneScreenPiecesAsBuilt) {
    built(kPhone);
    const nlohmann::json t = tree();
    // The frame is as wide as the screen and 4/3 as high, 390 by 520, centred at (844 - 520) / 2 =
    // 162. A lens button is a quarter of the width, 97.5, and the trigger a third, 130. Both
    // switch columns end at the bottom edge: 527.5 + 316.5 = 844 and 631 + 213 = 844. The submenu
    // columns wait just outside, one ending at x 0 and the other starting at x 390. The slider
    // ends where the output column begins, 431 + 200 = 631.
    const BuiltCase cases[] = {
        {kPhone, "viewfinderSkinImage", {0, 162, 390, 520}},
        {kPhone, "viewfinderSkinUnderneathImage", {0, 162, 390, 520}},
        // Until a skin is applied the preview fills the screen.
        {kPhone, "cameraLivePreviewLayer", {0, 0, 390, 844}},
        {kPhone, "cameraViewfinderTitleOnSkinImage", {97.5, 112, 195, 30}},
        {kPhone, "cameraTriggerButton", {130, 688, 130, 130}},
        {kPhone, "cameraLensActivationButton[2]", {0, 527.5 + 213, 97.5, 97.5}},
        {kPhone, "inputSwitchButtonsButton", {0, 527.5, 97.5, 316.5}},
        {kPhone, "outputSwitchButtonsButton", {292.5, 631, 97.5, 213}},
        {kPhone, "variatorSlider", {370, 431, 20, 200}},
        {kPhone, "inputSubmenuButtonsButton", {-97.5, 217, 97.5, 627}},
        {kPhone, "outputSubmenuButtonsView", {390, 424, 97.5, 420}},
        {kPhone, "frameskinFilmulatorPanelView", {18, -261, 354, 339.25}},
        {kPhone, "closeFrameskinFilmulatorPanelButton", {18 + 154.875, -261 + 293.25, 44.25, 24}},
        {kPhone, "appInfoButton", {171, 36, 48, 48}},
        {kPhone, "alertTextDisplayUITextView", {0, 382, 390, 66}},
        {kPhone, "viewfinderSkinTLC", {0, 162, 20, 20}},
        {kPhone, "imageRatioCacheGuideView", {0, 0, 390, 844}},
        {kPhone, "inputButtonsDisplayButton", {36.5625, 497.125, 24.375, 24.375}},
    };
    for (const BuiltCase& c : cases) {
        SCOPED_TRACE(c.name);
        const nlohmann::json* entry = findNamed(t, c.name);
        // findNamed answers null for a name that is not in the tree, so this must be fatal before
        // the entry is read; the trace then tells which row stopped the test.
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(sameRect(rectOf(entry->at("screen")), c.screenRect));
    }
    // The capturing indicator stands 6f under the alert text.
    EXPECT_DOUBLE_EQ(rectOf(findNamed(t, "capturingPhotoProcessActivityIndicator")->at("screen")).y(), 382 + 66 + 6);
    // The simulated lenses' titles and the pictures shown.
    EXPECT_EQ(findNamed(t, "cameraLensActivationButton[0]")->at("text"), "1.33\nback ultrawide");
    EXPECT_EQ(findNamed(t, "cameraLensActivationButton[0]")->at("tag"), 0);
    // Output buttons count their tags from 10 and lens buttons from 0, so the second output has
    // 11. The submenu test below finds 21 and 35 for its columns, which keeps the groups apart.
    EXPECT_EQ(findNamed(t, "cameraOutputFormatButton[1]")->at("tag"), 11);
    EXPECT_EQ(findNamed(t, "cameraTriggerButton")->at("image"), "vicas/vordel/trigger.png");
    EXPECT_EQ(findNamed(t, "cameraViewfinderSkinImage")->at("image"), "vicas/vordel/back.jpg");
    EXPECT_EQ(findNamed(t, "viewfinderSkinBRC")->at("image"), "vicas/vordel/viewfinder/brc.png");
    EXPECT_EQ(findNamed(t, "simulatorFalsePreviewFrontWideImage")->at("image"), "back_wide.jpg");
    EXPECT_EQ(findNamed(t, "cameraFilterButton")->at("text"), "none");
    // Hidden or transparent at the end of the build.
    for (const char* name : {"alertTextDisplayUITextView", "cameraTimerDisplayOverlayTextView",
                             "frameskinFilmulatorPanelView", "inputDigestButton", "outputDigestTextView"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(findNamed(t, name)->at("alpha"), 0);
    }
    // This indicator is switched off by its hidden flag, unlike the five pieces above, which are
    // there with alpha 0. Code that brings a piece back has to undo the right one of the two.
    EXPECT_TRUE(findNamed(t, "cameraSequenceCaptureProcessActivityIndicator")->at("hidden").get<bool>());
    EXPECT_EQ(findNamed(t, "frameskinFilmulatorPanelPreviewView")->at("alpha"), 0.5);
}

// The tablet screen is 768 by 1024, already 3 to 4, so the frame covers it whole and starts at 0.
// Fixed sizes double against the phone, such as the corner from 20 to 40 and the info button from
// 48 to 96, while others come from the width: the trigger is 768 / 3 = 256 and a column 768 / 6 =
// 128.
TEST_F(ScreenTest, TabletBuildsTwoSimulatedLensesAtDoubleSizes) {
    app::ViewController& c = built(kTablet);
    const nlohmann::json t = tree();
    // Fatal, as the first button is indexed below. The absent third button is checked by name too,
    // so it is missing from the tree and not just from the vector.
    ASSERT_EQ(c.cameraLensActivationButton.size(), 2u);
    EXPECT_EQ(findNamed(t, "cameraLensActivationButton[1]")->at("text"), "1.33\nback wide");
    EXPECT_EQ(findNamed(t, "cameraLensActivationButton[2]"), nullptr);
    // Without a camera no lens or output button reacts.
    EXPECT_TRUE(c.cameraLensActivationButton[0]->gestureRecognizers().empty());
    // The edges fit together as on the phone: the columns end at 732 + 292 = 1024, the slider ends
    // at 532 + 200 = 732 where the output column starts, and the submenu waits at x 768, just past
    // the right edge.
    const BuiltCase cases[] = {
        {kTablet, "viewfinderSkinImage", {0, 0, 768, 1024}},
        {kTablet, "viewfinderSkinTLC", {0, 0, 40, 40}},
        {kTablet, "cameraTriggerButton", {256, 716.8, 256, 256}},
        {kTablet, "inputSwitchButtonsButton", {0, 732, 128, 292}},
        {kTablet, "outputSwitchButtonsButton", {640, 732, 128, 292}},
        {kTablet, "variatorSlider", {728, 532, 40, 200}},
        {kTablet, "appInfoButton", {336, 72, 96, 96}},
        {kTablet, "outputSubmenuButtonsView", {768, 708, 64, 316}},
        {kTablet, "frameskinFilmulatorPanelView", {36, -432, 696, 593}},
    };
    for (const BuiltCase& bc : cases) {
        SCOPED_TRACE(bc.name);
        const nlohmann::json* entry = findNamed(t, bc.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(sameRect(rectOf(entry->at("screen")), bc.screenRect));
    }
}

// A camera whose lens table holds more lenses than the screen has buttons for,
// and whose session runs no camera yet (a format of 0 x 0).
void fillLensTable(app::ViewController& c, int lenses) {
    // The four lists run in parallel, indexed by the lens number, so each turn adds one entry to
    // each of them. The types go round in the order wide, ultrawide, tele. Lens 0 alone is the
    // preview lens, and the current preview number is set to agree with that.
    c.thereIsNoCamera = false;
    for (int i = 0; i < lenses; ++i) {
        c.cameraType.push_back(i % 3 == 0 ? "wide" : i % 3 == 1 ? "ultrawide" : "tele");
        c.cameraSide.push_back("back");
        c.cameraCaptureState.push_back("active");
        c.cameraPreviewState.push_back(i == 0 ? "active" : "inactive");
    }
    c.currentPreviewCameraNumber = 0;
}

TEST_F(ScreenTest, AFormatWithoutASizeKeepsThePreviousFramesAndTheLensCountStopsAtNine) {
    app::ViewController& c = controller(kPhone);
    // The table must be filled before the screen is built, because the build makes the buttons
    // from it. Twelve lenses are offered and nine buttons come out.
    fillLensTable(c, 12);
    fnd::LogCapture log;
    built(kPhone);
    EXPECT_EQ(c.cameraNumberForRealOrSimulator, 9);
    EXPECT_EQ(c.cameraLensActivationButton.size(), 9u);
    // The frame view stays over the whole preview layer; the guides are not refreshed.
    EXPECT_TRUE(sameRect(c.viewfinderSkinImage->frame(), {0, 0, 390, 844}));
    // The frame is compared with itself before and after the call, since what matters is that the
    // refresh stops early and leaves the guide alone, not where the guide happens to lie.
    const ui::Rect before = c.imageRatioGuideView->frame();
    c.updateViewfinderRatioGuides();
    EXPECT_EQ(c.imageRatioGuideView->frame(), before);
    EXPECT_TRUE(log.contains("no preview format or preview lens: the viewfinder guides are not refreshed"));
    // With a camera, lens and output buttons carry their recognisers.
    EXPECT_EQ(c.cameraLensActivationButton[0]->gestureRecognizers().size(), 6u);
    EXPECT_EQ(c.cameraOutputFormatButton[0]->gestureRecognizers().size(), 3u);
}

TEST_F(ScreenTest, StoredActivationOrdersAreKeptAndTheBadgesFollowThem) {
    app::ViewController& c = controller(kPhone);
    // Written before the build, which fills in the orders that are not stored yet. This one must
    // survive with its 2, while the same lens in preset 2 has nothing stored and receives its own
    // number, 1.
    defaults().setInteger("cameraLensActivationOrder1_preset1", 2);
    built(kPhone);
    EXPECT_EQ(defaults().integerForKey("cameraLensActivationOrder1_preset1"), 2);
    EXPECT_EQ(defaults().integerForKey("cameraLensActivationOrder1_preset2"), 1);
    // A badge shows the order plus one. Right after the build lens 1 still shows 2, from its own
    // number, and not 3 from the stored order: the store reaches the badges only when the orders
    // are loaded.
    EXPECT_EQ(c.inputSwitchButtonOrderNumberTextView[1]->text(), "2");
    // Loading the orders refreshes the badges.
    c.cameraLensActivationOrder = {1, 2, 0};
    c.refreshLensOrderBadges();
    // The orders 1, 2, 0 appear as 2, 3, 1, so the people using the screen count from one while
    // the store counts from zero.
    EXPECT_EQ(c.inputSwitchButtonOrderNumberTextView[0]->text(), "2");
    EXPECT_EQ(c.inputSwitchButtonOrderNumberTextView[1]->text(), "3");
    EXPECT_EQ(c.inputSwitchButtonOrderNumberTextView[2]->text(), "1");
}

TEST_F(ScreenTest, GuidesFollowTheCaptureRatioOfThePreviewLens) {
    app::ViewController& c = built(kPhone);
    c.currentPreviewCameraNumber = 1;
    // The preview state has to name the same lens as the current preview number, here lens 1,
    // whose ratio the cases then change.
    c.cameraPreviewState = {"inactive", "active", "inactive"};
    struct Case {
        double ratio;
        screen::Rect rectangle;
        double alpha;
        std::size_t bands;
    };
    // The ratio is height by width, fitted into the frame of 390 by 520 at y 162. Ratio 1 gives
    // 390 by 390, moved down by (520 - 390) / 2 = 65 to 227, with bands above and below. Ratio 2
    // gives 260 by 520, moved in by (390 - 260) / 2 = 65, with bands left and right. Ratio 4/3
    // fills the frame, so nothing is left to cover and the guide has alpha 0.
    for (const Case& k : {Case{1.0, {0, 227, 390, 390}, 1, 2}, Case{2.0, {65, 162, 260, 520}, 1, 2},
                          Case{4.0 / 3, {0, 162, 390, 520}, 0, 0}}) {
        SCOPED_TRACE(k.ratio);
        c.cameraCaptureWidthHeightRatio[1] = k.ratio;
        c.updateViewfinderRatioGuides();
        const nlohmann::json t = tree();
        EXPECT_TRUE(sameRect(rectOf(findNamed(t, "imageRatioGuideView")->at("screen")), k.rectangle));
        EXPECT_EQ(findNamed(t, "imageRatioGuideView")->at("alpha"), k.alpha);
        EXPECT_TRUE(sameRect(rectOf(findNamed(t, "referenceOverlayGuideView")->at("screen")),
                             c.simulatorFalsePreviewFrontWideImage->frame()));
        // One mask layer, made of the non-empty bands.
        const nlohmann::json& mask = *findNamed(t, "imageRatioCacheGuideView");
        // The three cases refresh the same screen one after another, so this also shows that a
        // refresh replaces the mask instead of adding a second one.
        ASSERT_EQ(mask["children"].size(), 1u);
        EXPECT_EQ(mask["children"][0]["name"], "imageRatioGuideCacheShape");
        std::size_t rects = 0;
        // Each rectangle of the path begins with one move, so counting the moves counts the bands.
        for (const auto& element : c.imageRatioGuideCachePath.elements()) rects += element.kind == cg::Path::Kind::move;
        EXPECT_EQ(rects, k.bands);
    }
}

TEST_F(ScreenTest, TeleGuideShowsOnlyForAnActiveTeleOnTheWidePreviewsSide) {
    app::ViewController& c = built(kPhone);
    // Simulated lenses: ultrawide, wide, wide; all on the back, lens 2 a tele.
    c.cameraSide = {"back", "back", "back"};
    // The simulated table has no tele lens, so the third one is turned into a tele. Its ratio of 1
    // differs from the 4/3 of the others, and the wide lens 1 is made the preview.
    c.cameraType[2] = "tele";
    c.cameraSide[2] = "back";
    c.cameraCaptureWidthHeightRatio[2] = 1.0;
    c.currentPreviewCameraNumber = 1;
    struct Case {
        const char* name;
        const char* state;
        const char* side;
        double alpha;
    };
    // The guide needs both conditions: the first case meets them, and each of the others breaks
    // exactly one, the state or the side.
    for (const Case& k : {Case{"active back tele", "active", "back", 1}, Case{"inactive tele", "inactive", "back", 0},
                          Case{"tele on the other side", "active", "front", 0}}) {
        SCOPED_TRACE(k.name);
        c.cameraCaptureState[2] = k.state;
        c.cameraSide[2] = k.side;
        c.updateViewfinderRatioGuides();
        EXPECT_EQ(c.teleOnWideInfiniteGuideRatioView->alpha(), k.alpha);
        EXPECT_EQ(c.teleOnUltrawideInfiniteGuideView->alpha(), 0);
    }
    // Over the ultra-wide preview no tele guide shows.
    c.cameraCaptureState[2] = "active";
    // The last case left the lens on the front. Putting it back to an active tele on the back
    // means that the preview lens is the only thing that differs from the case that showed the
    // guide.
    c.cameraSide[2] = "back";
    c.currentPreviewCameraNumber = 0;
    c.updateViewfinderRatioGuides();
    EXPECT_EQ(c.teleOnWideInfiniteGuideView->alpha(), 0);
}

TEST_F(ScreenTest, DigestsAreDrawnAndReachedThroughTheFullScreenContainers) {
    app::ViewController& c = built(kPhone);
    // Lenses 0 and 2 take pictures, while lens 1 only feeds the preview. The digest text therefore
    // has two lines, ultrawide and wide, although three cones are drawn.
    c.cameraCaptureState = {"active", "inactive", "active"};
    c.cameraPreviewState = {"inactive", "active", "inactive"};
    c.cameraOutputModesState = {"on", "on"};
    // Both outputs get the same settings, so the two lines of the output text differ only in the
    // name of the output. The stored "=" appears unchanged in the text, and "skin" comes out as
    // "skin border".
    for (const char* kind : {"multi", "separate"}) {
        defaults().setString(std::string(kind) + "PhotoFileRatio_preset1", "=");
        defaults().setString(std::string(kind) + "PhotoFileFormat_preset1", "jpg max");
        defaults().setString(std::string(kind) + "PhotoBorder_preset1", "skin");
    }
    // The columns are hidden, as their hide operations leave them.
    c.inputSwitchButtonsButton->setAlpha(0);
    c.outputSwitchButtonsButton->setAlpha(0);
    c.refreshInputDigest();
    c.refreshOutputDigest();
    const nlohmann::json t = tree();
    const nlohmann::json& input = *findNamed(t, "inputDigestButton");
    EXPECT_EQ(input["alpha"], 1);
    EXPECT_EQ(input["children"].size(), 3u);  // one cone per lens
    // The output digest draws into a single layer even with both outputs on, unlike the input
    // digest with its layer for each lens.
    EXPECT_EQ(findNamed(t, "outputDigestButton")->at("children").size(), 1u);
    EXPECT_EQ(findNamed(t, "inputDigestTextView")->at("text"), "back ultrawide 1.33\nback wide 1.33\n");
    EXPECT_EQ(findNamed(t, "outputDigestTextView")->at("text"),
              "multi = jpg max skin border\nseparate = jpg max skin border\n");
    EXPECT_TRUE(sameRect(rectOf(input["screen"]), {0, 783.0625, 97.5, 97.5}));

    for (const char* name : {"inputDigestButton", "outputDigestButton"}) {
        SCOPED_TRACE(name);
        // The input digest reaches below the screen, from 783.0625 to 880.5625 on a height of 844.
        // Its centre, at 831.8125, is still on the screen, so it can be hit.
        const ui::Rect digest = rectOf(findNamed(t, name)->at("screen"));
        // The search starts at the root view, so it has to find its way through the containers
        // that cover the whole screen. One that kept touches for itself would come back here in
        // place of the digest.
        std::shared_ptr<ui::View> hit = c.view->hitTest(digest.center());
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->name(), name);
    }
    // The controls still take their own touches.
    EXPECT_EQ(c.view->hitTest(c.cameraTriggerButton->center())->name(), "cameraTriggerButton");
    EXPECT_EQ(c.view->hitTest(c.appInfoButton->center())->name(), "appInfoButton");
    // Through the window, a finger on the output digest presses it.
    ui::Window window(ui::Rect(0, 0, 390, 844), &loop());
    window.setRootView(c.view);
    // The centre is converted out of the button's own coordinates first, because touchDown takes a
    // point of the window.
    window.touchDown(c.outputDigestButton->convertPoint(c.outputDigestButton->bounds().center(), nullptr));
    EXPECT_TRUE(c.outputDigestButton->isHighlighted());
    // Ends the touch without lifting the finger in the button, so no press is left open when the
    // window goes away.
    window.touchCancel();
    // A second refresh binds nothing more.
    c.refreshOutputDigest();
    // The digest has been refreshed twice by now. A recogniser added by each refresh would make
    // one tap count several times.
    EXPECT_EQ(c.outputDigestButton->gestureRecognizers().size(), 1u);
}

TEST_F(ScreenTest, AnOutputOnWithoutAnActiveLensDrawsNothing) {
    app::ViewController& c = built(kPhone);
    // One output is on while the lenses keep the states of the build, in which none is active. The
    // layer is still added but its path stays empty, and the console line is the only sign of why
    // nothing is seen.
    c.cameraOutputModesState = {"on", "off"};
    fnd::LogCapture log;
    c.refreshOutputDigest();
    const nlohmann::json t = tree();
    const nlohmann::json& digest = *findNamed(t, "outputDigestButton");
    ASSERT_EQ(digest["children"].size(), 1u);
    EXPECT_TRUE(c.outputDigestButton->layer().sublayers().size() == 1);
    EXPECT_TRUE(
        static_cast<const ui::ShapeLayer&>(*c.outputDigestButton->layer().sublayers()[0]).path().elements().empty());
    EXPECT_TRUE(log.contains("outputs are on but no lens is active: the output digest draws nothing"));
}

// The cast is not checked, so the layer at this index must really be a shape. An index past the
// end throws from at(), which fails the test instead of reading beyond the list.
const ui::ShapeLayer& shapeAt(const ui::View& view, std::size_t i) {
    return static_cast<const ui::ShapeLayer&>(*view.layer().sublayers().at(i));
}

TEST_F(ScreenTest, InputDigestConesAreColouredByCaptureAndPreviewState) {
    app::ViewController& c = built(kPhone);
    // Lens 0 active and the preview lens, lens 1 inactive and the preview lens, lens 2 inactive.
    c.cameraCaptureState = {"active", "inactive", "inactive"};
    // Two lenses are marked as preview, which lets the colours be checked apart. The stroke
    // follows the preview state and the fill follows the capture state, so lens 1 has the selected
    // stroke around a clear inside.
    c.cameraPreviewState = {"active", "active", "inactive"};
    c.refreshInputDigest();
    ASSERT_EQ(c.inputDigestButton->layer().sublayers().size(), 3u);
    EXPECT_EQ(shapeAt(*c.inputDigestButton, 0).strokeColor(), c.inputDigestStrokeSelectedColor);
    EXPECT_EQ(shapeAt(*c.inputDigestButton, 0).fillColor(), c.inputDigestFillColor.withAlpha(0.6));
    EXPECT_EQ(shapeAt(*c.inputDigestButton, 1).strokeColor(), c.inputDigestStrokeSelectedColor);
    EXPECT_EQ(shapeAt(*c.inputDigestButton, 1).fillColor(), ui::Color::clear());
    // Neither active nor previewed: the cone keeps a half transparent white outline, so the lens
    // can still be seen as available.
    EXPECT_EQ(shapeAt(*c.inputDigestButton, 2).strokeColor(), ui::Color::white().withAlpha(0.5));
    EXPECT_EQ(shapeAt(*c.inputDigestButton, 2).fillColor(), ui::Color::clear());
    // Only inactive lenses: every cone is drawn, the text is empty.
    c.cameraCaptureState = {"inactive", "inactive", "inactive"};
    // The second refresh has to clear the cones of the first, or there would be six layers. The
    // text lists active lenses only, yet the digest itself stays visible without any.
    c.refreshInputDigest();
    EXPECT_EQ(c.inputDigestButton->layer().sublayers().size(), 3u);
    EXPECT_EQ(c.inputDigestTextView->text(), "");
    EXPECT_EQ(c.inputDigestButton->alpha(), 1);
}

TEST_F(ScreenTest, OutputDigestWithNoOutputOnAndFlatOnATable) {
    app::ViewController& c = built(kPhone);
    // With no output on there is no layer at all, in contrast to the empty layer drawn when an
    // output is on but no lens is active. Button and text are still made visible.
    c.cameraOutputModesState = {"off", "off"};
    c.refreshOutputDigest();
    EXPECT_TRUE(c.outputDigestButton->layer().sublayers().empty());
    EXPECT_EQ(c.outputDigestTextView->text(), "");
    EXPECT_EQ(c.outputDigestButton->alpha(), 1);
    EXPECT_EQ(c.outputDigestTextView->alpha(), 1);
    // Face up draws as portrait, with one console line.
    c.cameraCaptureState = {"active", "inactive", "inactive"};
    c.cameraOutputModesState = {"off", "on"};
    // The device is shared by the whole process, so the orientation is set outright rather than
    // taken as given, and the box drawn in portrait is kept as the measure for the others.
    dev::Device::current().setOrientation(dev::DeviceOrientation::Portrait);
    c.refreshOutputDigest();
    const ui::Rect portrait = shapeAt(*c.outputDigestButton, 0).path().boundingBox();
    fnd::LogCapture log;
    dev::Device::current().setOrientation(dev::DeviceOrientation::FaceUp);
    c.refreshOutputDigest();
    EXPECT_EQ(shapeAt(*c.outputDigestButton, 0).path().boundingBox(), portrait);
    EXPECT_TRUE(log.contains("no orientation"));
    // Landscape must give a different box. Without this check the match between face up and
    // portrait would also hold for a drawing that ignores the orientation.
    dev::Device::current().setOrientation(dev::DeviceOrientation::LandscapeLeft);
    c.refreshOutputDigest();
    EXPECT_NE(shapeAt(*c.outputDigestButton, 0).path().boundingBox(), portrait);
    // Puts the shared device back, so that the tests after this one start in portrait.
    dev::Device::current().setOrientation(dev::DeviceOrientation::Portrait);
}

TEST_F(ScreenTest, AnOrientationChangeRedrawsTheOutputDigestOnlyWhileTheOutputsAreHidden) {
    app::ViewController& c = built(kPhone);
    c.cameraCaptureState = {"active", "inactive", "inactive"};
    c.cameraOutputModesState = {"on", "off"};
    dev::Device::current().setOrientation(dev::DeviceOrientation::LandscapeRight);
    // The output column is still shown, so the change of orientation must leave the digest undrawn
    // and at alpha 0.
    c.DeviceChangedOrientation();
    EXPECT_TRUE(c.outputDigestButton->layer().sublayers().empty()) << "the output column is shown";
    EXPECT_EQ(c.outputDigestButton->alpha(), 0);
    // Alpha 0 is how the column counts as hidden. The same call with the same orientation now
    // draws the digest, so the visibility alone decides.
    c.outputSwitchButtonsButton->setAlpha(0);
    c.DeviceChangedOrientation();
    EXPECT_EQ(c.outputDigestButton->layer().sublayers().size(), 1u);
    EXPECT_EQ(c.outputDigestButton->alpha(), 1);
    dev::Device::current().setOrientation(dev::DeviceOrientation::Portrait);
}

TEST_F(ScreenTest, OutputTitlesShowTheStoredSettingsOrTheirDefaults) {
    // Nothing is stored for this output yet, so its title is made of defaults. The three lines are
    // ratio and format, the kind of output, then border and filmulator state.
    app::ViewController& c = built(kPhone);
    EXPECT_EQ(c.cameraOutputFormatButton[0]->currentAttributedTitle()->string(), "= jpg max\nmulti\nskin - no");
    defaults().setString("multiPhotoFileRatio_preset1", "3/2");
    defaults().setString("multiPhotoFileFormat_preset1", "png");
    defaults().setString("multiPhotoBorder_preset1", "simple");
    defaults().setString("multiPhotoFilmulatorState_preset1", "on");
    // Storing the settings does not change the title by itself; the refresh reads them again.
    c.refreshOutputButtonTitles();
    const ui::AttributedString title = *c.cameraOutputFormatButton[0]->currentAttributedTitle();
    EXPECT_EQ(title.string(), "3/2 png\nmulti\nsimple - on");
    EXPECT_EQ(title.fontAt(0)->size(), 11);
    // The first line "3/2 png" with its line break takes 8 characters, so index 8 is the m of
    // multi. That line takes 6 more, which puts the s of simple at 14, back in the small font.
    EXPECT_EQ(title.fontAt(8)->size(), 17);
    EXPECT_EQ(title.fontAt(14)->size(), 11);
}

TEST_F(ScreenTest, OutputTitleFontRangesFollowTheLocalisedTexts) {
    app::ViewController& c = built(kPhone);
    // Loads the French table into the shared localisation, which is why it has to be undone at the
    // end of the test.
    fnd::Localization::shared().load(VORDEL_BUNDLE_DIR, "fr");
    c.refreshOutputButtonTitles();
    const ui::AttributedString title = *c.cameraOutputFormatButton[1]->currentAttributedTitle();
    // The kind is "s\u00e9par\u00e9es" (8 characters, 10 bytes), the border "peau".
    EXPECT_EQ(title.string(), "= jpg max\ns\u00e9par\u00e9es\npeau - no");
    // The first line takes 10 characters with its break, so the kind covers 10 to 17, the break is
    // 18, and the border starts at 19. A range measured in bytes would be two too long and would
    // reach the p at 19 with the large font.
    EXPECT_EQ(title.fontAt(10)->size(), 17);
    EXPECT_EQ(title.fontAt(17)->size(), 17);
    EXPECT_EQ(title.fontAt(19)->size(), 11);
    EXPECT_EQ(title.fontAt(title.length() - 1)->size(), 11);
    // Back to the tables' keys for the other tests.
    fnd::Localization::shared().load(home() / "no-bundle", std::nullopt);
}

TEST_F(ScreenTest, SubmenuOutputColumnGrowsAndShrinksWithItsList) {
    app::ViewController& c = built(kPhone);
    // Six entries make the column 6 * 103.5 + 6 = 627 high, and four make it 4 * 103.5 + 6 = 420.
    // The bottom stays at 844, so only the top moves.
    c.refreshOutputSubmenuButtons({"a", "b", "c", "d", "e", "f"}, false);
    ASSERT_EQ(c.outputSubmenuButton.size(), 6u);
    EXPECT_EQ(c.outputSubmenuButton[5]->tag(), 35);
    EXPECT_TRUE(sameRect(c.outputSubmenuButtonsView->frame(), {390, 844 - 627, 97.5, 627}));
    c.refreshOutputSubmenuButtons({"ratio", "file", "frameskin", "filmulator"}, false);
    // A shorter list shrinks the column but keeps the six buttons. The two left over hold their
    // old titles, so code that walks the vector must not take its size for the length of the
    // current list.
    EXPECT_EQ(c.outputSubmenuButton.size(), 6u);
    EXPECT_TRUE(sameRect(c.outputSubmenuButtonsView->frame(), {390, 424, 97.5, 420}));
    EXPECT_EQ(c.outputSubmenuButton[0]->currentTitle(), "ratio");
    EXPECT_EQ(c.outputSubmenuButton[5]->currentTitle(), "f");
    EXPECT_EQ(c.inputSubmenuButton[1]->tag(), 21);
}

TEST_F(ScreenTest, DwarfedAndNormalLayoutsOfTheBuiltColumn) {
    app::ViewController& c = built(kPhone);
    ui::Rect column = c.inputSwitchButtonsButton->frame();
    // The dwarfed layout expects the column to be scaled already, so the test does this first:
    // 97.5 / 1.5 = 65 wide and 316.5 / 1.5 = 211 high.
    c.inputSwitchButtonsButton->setFrame(ui::Rect(column.x(), column.y(), column.width() / 1.5, column.height() / 1.5));
    c.layoutDwarfedLensButtons(1.5);
    EXPECT_TRUE(sameRect(c.cameraLensActivationButton[1]->frame(), {0, 10 / 1.5 + 65, 65, 65}));
    EXPECT_EQ(c.cameraLensActivationButton[1]->currentAttributedTitle()->string(), "w\n1.33");
    // The dwarfed column is pushed out to the left by a third of its width and stands 10 above the
    // bottom, 844 - 211 - 10 = 623. Its buttons use the short title with the type first.
    EXPECT_TRUE(sameRect(c.inputSwitchButtonsButton->frame(), {-65.0 / 3, 844 - 221, 65, 211}));
    // The argument is the height of the column, three rows of 103.5. The third button therefore
    // starts at 2 * 103.5 = 207, and the column ends at the bottom again, without the gap of 10.
    c.layoutNormalLensButtons(103.5 * 3);
    EXPECT_TRUE(sameRect(c.cameraLensActivationButton[2]->frame(), {0, 207, 97.5, 97.5}));
    EXPECT_EQ(c.cameraLensActivationButton[2]->currentAttributedTitle()->string(), "1.33\nback wide");
    EXPECT_TRUE(sameRect(c.inputSwitchButtonsButton->frame(), {0, 844 - 310.5, 97.5, 310.5}));
}

TEST_F(ScreenTest, TabletDwarfedAndNormalLayoutsWithTheirTitleFonts) {
    app::ViewController& c = built(kTablet);
    const ui::Rect column = c.inputSwitchButtonsButton->frame();
    c.inputSwitchButtonsButton->setFrame(ui::Rect(column.x(), column.y(), column.width() / 1.5, column.height() / 1.5));
    c.layoutDwarfedLensButtons(1.5);
    // The top margin shrinks along with the button: 10 / 1.5 + 128 / 1.5 = 92.
    EXPECT_TRUE(sameRect(c.cameraLensActivationButton[1]->frame(), {0, 92, 128 / 1.5, 128 / 1.5}));
    const ui::AttributedString dwarfed = *c.cameraLensActivationButton[1]->currentAttributedTitle();
    EXPECT_EQ(dwarfed.string(), "w\n1.33");
    // fontAt may give nothing, so its presence is made fatal before the font is looked into.
    ASSERT_TRUE(dwarfed.fontAt(0));
    EXPECT_TRUE(dwarfed.fontAt(0)->isBold());
    // The size follows the shrunken button, a sixth of its width, about 14.2, whereas the normal
    // layout below gives 18 and 25.5.
    EXPECT_DOUBLE_EQ(dwarfed.fontAt(0)->size(), 128 / 1.5 / 6);
    EXPECT_TRUE(
        sameRect(c.inputSwitchButtonsButton->frame(), {-128 / 4.5, 1024 - 292 / 1.5 - 10, 128 / 1.5, 292 / 1.5}));
    // Two rows of 140 make 280, so the second button starts at 140 and the column at 1024 - 280 =
    // 744.
    c.layoutNormalLensButtons(140 * 2);
    EXPECT_TRUE(sameRect(c.cameraLensActivationButton[1]->frame(), {0, 140, 128, 128}));
    const ui::AttributedString normal = *c.cameraLensActivationButton[1]->currentAttributedTitle();
    // The second simulated lens is the front wide one.
    EXPECT_EQ(normal.string(), "1.33\nfront wide");
    EXPECT_DOUBLE_EQ(normal.fontAt(0)->size(), 18);
    // "1.33" and the line break take five characters, so index 5 is the first letter of the lens
    // name, which has the larger font.
    EXPECT_DOUBLE_EQ(normal.fontAt(5)->size(), 25.5);
    EXPECT_TRUE(sameRect(c.inputSwitchButtonsButton->frame(), {0, 744, 128, 280}));
    // The button is a quarter of the column's width, 128 / 4 = 32, and centred over it at (128 -
    // 32) / 2 = 48.
    EXPECT_TRUE(sameRect(c.inputButtonsDisplayButton->frame(), {48, 692, 32, 32}));
}

TEST_F(ScreenTest, ThePresetApplicationLoadsTheActivationOrdersIntoTheBadges) {
    app::ViewController& c = built(kPhone);
    // The three orders differ from the lens numbers in each place, so no badge can be right by
    // still showing its own number plus one. Stored as 2, 0, 1 they must appear as 3, 1, 2.
    defaults().setInteger("cameraLensActivationOrder0_preset1", 2);
    defaults().setInteger("cameraLensActivationOrder1_preset1", 0);
    defaults().setInteger("cameraLensActivationOrder2_preset1", 1);
    // This call brings the stored orders into the controller and on to the badges. The tree is
    // read after it, as an earlier description would still hold the old texts.
    c.DoThingsOnceAppPreferencesAreLoaded();
    const nlohmann::json t = tree();
    EXPECT_EQ(findNamed(t, "inputSwitchButtonOrderNumberTextView[0]")->at("text"), "3");
    EXPECT_EQ(findNamed(t, "inputSwitchButtonOrderNumberTextView[1]")->at("text"), "1");
    EXPECT_EQ(findNamed(t, "inputSwitchButtonOrderNumberTextView[2]")->at("text"), "2");
}

TEST_F(ScreenTest, OrientationTurnsTheOpenEditorTheSameWayOnBothSides) {
    app::ViewController& c = built(kPhone);
    // Alpha 1 makes the editor count as open.
    c.wholeScreenEditorViewButton->setAlpha(1);
    struct Case {
        dev::DeviceOrientation orientation;
        double angle;
        ui::Point indicator;
    };
    // Both landscape orientations turn the editor by the same quarter turn, not by opposite ones.
    // The indicator then goes to 422, 195, the centre of a screen of 844 by 390. Face up comes
    // last, so it also shows that the editor turns back upright and the indicator returns to 195,
    // 422.
    for (const Case& k : {Case{dev::DeviceOrientation::LandscapeLeft, M_PI / 2, {422, 195}},
                          Case{dev::DeviceOrientation::LandscapeRight, M_PI / 2, {422, 195}},
                          Case{dev::DeviceOrientation::FaceUp, 0, {195, 422}}}) {
        dev::Device::current().setOrientation(k.orientation);
        c.DeviceChangedOrientation();
        // In a rotation matrix b is the sine of the angle, 1 for the quarter turn and 0 for none.
        // The small tolerance leaves room for rounding, and the sign would show a turn the other
        // way.
        EXPECT_NEAR(c.wholeScreenEditorViewButton->transform().b, std::sin(k.angle), 1e-12);
        EXPECT_EQ(c.editorProcessActivityIndicator->center(), k.indicator);
    }
    dev::Device::current().setOrientation(dev::DeviceOrientation::Portrait);
}

}  // namespace
}  // namespace screentest
