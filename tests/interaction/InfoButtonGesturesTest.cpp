// The app info button: taps and long presses open the last picture or the
// info pages; vertical swipes switch the composition guides and step their mode.

#include "InteractionFixture.h"
#include "interaction/GuideModes.h"
#include "platform/foundation/Locale.h"

namespace interactiontest {
namespace {

TEST(GuideModes, StepInARing) {
    struct Case {
        int index, next;
    };
    // In a ring of five, 3 goes to 4 and 4 goes back to 0. The indices -7 and 9 lie outside the
    // ring and restart it at 0.
    for (const Case& k : std::vector<Case>{{0, 1}, {3, 4}, {4, 0}, {-1, 0}, {-7, 0}, {9, 0}})
        EXPECT_EQ(interaction::nextGuideModeIndex(k.index, 5), k.next) << k.index;
    // An empty ring gives 0, so the step must not divide by the count before checking it.
    EXPECT_EQ(interaction::nextGuideModeIndex(0, 0), 0);
}

class InfoButtonTest : public InteractionTest {
protected:
    // Looked up again on each call, because the preview strip and the info pages come and go
    // during a test and can change which point of the button is free.
    ui::Point infoButton() { return visiblePointOf(*c().appInfoButton); }
    // Both conditions matter: the page text can remain in a hidden view, and a visible view could
    // hold another page.
    bool welcomePageShown() {
        return c().infoWindowWebView->alpha() == 1 &&
               c().infoWindowWebView->html().find("<title>Vordel — welcome</title>") != std::string::npos;
    }
    // The strip away above the screen, with a picture or none.
    void putPreviewStripAway(bool withPicture) {
        // At y -200 with a height of 168 the strip ends at -32, wholly above the screen.
        c().lastPictureTakenPreviewButton->setFrame(ui::Rect(0, -200, 390, 168));
        // Without a picture the button's image is left alone rather than removed, so a loop over
        // both cases has to take false first.
        if (withPicture) c().lastPictureTakenPreviewButton->setImage(img::Image::filled(4, 3, {255, 0, 0, 255}));
    }
};

TEST_F(InfoButtonTest, ATapShowsTheLastPictureOrElseTheInfoPages) {
    app::ViewController& c = start();
    for (bool picture : {false, true}) {
        // The round without a picture opens the info pages, which would otherwise still be up when
        // the next round taps.
        c.HideInfoWebView();
        // visiblePointOf falls back to the centre when the button is covered, so this stops the
        // test before a tap lands on something else.
        ASSERT_EQ(c.view->hitTest(infoButton()).get(), c.appInfoButton.get());
        putPreviewStripAway(picture);
        touch().tap(infoButton());
        touch().settle();
        EXPECT_TRUE(log.contains("short press"));
        EXPECT_TRUE(log.contains(picture ? "image taken" : "no image taken")) << picture;
        EXPECT_EQ(welcomePageShown(), !picture) << picture;
        EXPECT_EQ(c.lastPictureTakenPreviewButton->frame().y() == 0, picture) << "the strip slides in";
        EXPECT_EQ(c.lastPictureTakenPreviewTimer.isValid(), picture) << "and its hide timer starts";
        // Without this, lines from the first round could satisfy the contains() checks of the
        // second.
        log.clear();
    }
}

TEST_F(InfoButtonTest, ALongPressOpensTheInfoPagesOncePerPressEvenWithAPicture) {
    app::ViewController& c = start();
    for (bool picture : {false, true}) {
        c.HideInfoWebView();
        putPreviewStripAway(picture);
        // The press is split into down, wait and up so that the page and the log can be checked
        // while the finger still rests on the button.
        touch().down(infoButton());
        touch().wait(2);
        EXPECT_TRUE(welcomePageShown()) << picture;
        // Two seconds of holding must not start the action a second time.
        EXPECT_EQ(log.count("start"), 1u);
        EXPECT_FALSE(log.contains("end"));
        touch().up();
        touch().settle();
        EXPECT_EQ(log.count("start"), 1u);
        EXPECT_EQ(log.count("end"), 1u);
        EXPECT_TRUE(log.contains(picture ? "image taken" : "no image taken")) << picture;
        EXPECT_FALSE(log.contains("short press")) << "the press is no tap";
        EXPECT_NE(c.lastPictureTakenPreviewButton->frame().y(), 0) << "the strip stays away";
        log.clear();
    }
}

TEST_F(InfoButtonTest, VerticalSwipesSwitchTheGuidesAndStepTheirModePerPreset) {
    app::ViewController& c = start();
    const std::string modeKey = key("referenceOverlayGuide");
    // Joined by hand, with the preset name directly after the base name, unlike the mode key,
    // which comes from presetKey.
    const std::string visibilityKey = "referenceOverlayGuideVisibility" + c.currentPresetName();
    c.referenceOverlayGuideView->setAlpha(0);
    c.activeReferenceOverlayGuideModeCurrentIndex = 0;
    // With both keys absent, an empty result after the first swipe proves that showing the guides
    // stored no mode.
    defaults.removeObjectForKey(modeKey);
    defaults.removeObjectForKey(visibilityKey);
    const std::string on = fnd::localized("ref guides on"), off = fnd::localized("ref guides off");
    const std::string guides = " " + fnd::localized("ref");
    using S = std::optional<std::string>;
    struct Step {
        SwipeDirection swipe;
        double alpha;
        std::string mode;  // activeReferenceOverlayGuideMode afterwards
        // An empty optional means that the key is absent from the store.
        S storedMode, storedVisibility;
        std::string alert;
    };
    const std::vector<Step> steps = {
        // Hidden guides only show, with the mode they had; the mode is not stored.
        {SwipeDirection::Down, 1, "3rd", S{}, "visible", on},
        {SwipeDirection::Down, 1, "4th", "4th", "visible", "4th" + guides},
        {SwipeDirection::Down, 1, "5th", "5th", "visible", "5th" + guides},
        {SwipeDirection::Down, 1, "x", "x", "visible", "x" + guides},
        {SwipeDirection::Down, 1, "xx", "xx", "visible", "xx" + guides},
        {SwipeDirection::Down, 1, "3rd", "3rd", "visible", "3rd" + guides},
        {SwipeDirection::Up, 0, "3rd", "3rd", "invisible", off},
        {SwipeDirection::Left, 0, "3rd", "3rd", "invisible", off},
        {SwipeDirection::Right, 0, "3rd", "3rd", "invisible", off},
        {SwipeDirection::Down, 1, "3rd", "3rd", "visible", on},
    };
    // The steps build on one another, so their order is part of the test: the mode goes from "3rd"
    // once round the ring, is kept while the guides are hidden, and is still "3rd" when they
    // return.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        touch().swipe(infoButton(), s.swipe);
        touch().settle();
        EXPECT_EQ(c.referenceOverlayGuideView->alpha(), s.alpha) << i;
        EXPECT_EQ(c.activeReferenceOverlayGuideMode, s.mode) << i;
        EXPECT_EQ(defaults.stringForKey(modeKey), s.storedMode) << i;
        EXPECT_EQ(defaults.stringForKey(visibilityKey), s.storedVisibility) << i;
        EXPECT_EQ(c.alertTextDisplayUITextView->text(), s.alert) << i;
    }
    // The guides were already hidden when the sideways swipes came, so alpha, mode and alert could
    // not show that they were noticed; the log does.
    EXPECT_TRUE(log.contains("swiped left"));
    EXPECT_TRUE(log.contains("swiped right"));

    // A swipe up on hidden guides still says so and stores "invisible".
    c.referenceOverlayGuideView->setAlpha(0);
    // Removing the key and blanking the alert makes both results below fresh ones, not leftovers
    // from the steps above.
    defaults.removeObjectForKey(visibilityKey);
    c.displayAlert("");
    touch().swipe(infoButton(), SwipeDirection::Up);
    touch().settle();
    EXPECT_EQ(c.alertTextDisplayUITextView->text(), off);
    EXPECT_EQ(defaults.stringForKey(visibilityKey), "invisible");
    EXPECT_EQ(selections(), 0) << "swipes play no haptic";
}

}  // namespace
}  // namespace interactiontest
