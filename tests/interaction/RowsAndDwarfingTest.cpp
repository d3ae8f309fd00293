// Hiding and revealing the lens and output columns by their triangles and
// digests, and the lens column dwarfed after the quiet time.

#include <cmath>

#include "InteractionFixture.h"
#include "interaction/ColumnGeometry.h"
#include "platform/foundation/NotificationCenter.h"

namespace interactiontest {
namespace {

// Drives the built controller with taps, long presses, direct calls and timed waits, then checks
// what each column shows and what is stored. A column's state is read from several places that
// must agree: frame, alpha, the triangle's transform, the digest and the string kept in defaults.
// Every test obtains its controller from start(), and the fixture's helpers read that same
// controller through c(), so start() has to come first. The dwarf tests write their preference
// before start() and then either step the loop's clock past three seconds or call
// goToQuiescentUI() to shrink the column at once.
constexpr double W = 390, H = 844;

class RowsTest : public InteractionTest {
protected:
    // Alpha decides, not position: a dwarfed column at alpha 0.5 still counts as shown, and just a
    // fully transparent one counts as hidden.
    bool inputsShown() { return c().inputSwitchButtonsButton->alpha() != 0; }
    bool outputsShown() { return c().outputSwitchButtonsButton->alpha() != 0; }
    // Recovers the rotation from the first row of the affine transform. atan2 answers between -pi
    // and pi, so an angle beyond half a turn comes back reduced by a full turn.
    double turn(const ui::View& v) { return std::atan2(v.transform().b, v.transform().a); }
    void dwarfMode() { defaults.setString(app::keys::autoHideInputsPreference, "dwarf"); }
    // The lens column of the normal layout: four lenses of m + 6 each, down to the bottom edge.
    ui::Rect normalColumn() {
        // The six points after each button are part of the length, the last one's included. With m
        // = 50 the length is 4 * 56 = 224 and the column starts at y = 844 - 224 = 620.
        const double m = c().menusButtonSize, length = 4 * (m + 6);
        return ui::Rect(0, H - length, m, length);
    }
    // The lens column at rest: hidden (slid out, turned-over triangle, key "hidden") or shown.
    void expectLensColumnHidden(const ui::Rect& column) {
        // Named vc because a local called c would hide the c() method inside its own initializer.
        app::ViewController& vc = c();
        EXPECT_EQ(vc.inputSwitchButtonsButton->alpha(), 0);
        // Hiding moves the column exactly one button width past the left edge and leaves its y
        // alone, so a later reveal just has to slide it back.
        EXPECT_EQ(vc.inputSwitchButtonsButton->frame().x(), -vc.menusButtonSize);
        EXPECT_EQ(vc.inputSwitchButtonsButton->frame().y(), column.y());
        // The size is compared with the full-size column, so a column that was hidden while still
        // dwarfed fails here.
        EXPECT_EQ(vc.inputSwitchButtonsButton->frame().size, column.size);
        EXPECT_NEAR(vc.inputButtonsDisplayButton->frame().maxY(), H - 6, 1e-9);
        // The triangle stays centred where the shown column was. The column passed in is the shown
        // one, as the real frame has already slid out by now.
        EXPECT_NEAR(vc.inputButtonsDisplayButton->frame().midX(), column.midX(), 1e-9);
        // The constant is more than half a turn while turn() cannot exceed pi, hence the full turn
        // taken off before comparing.
        EXPECT_NEAR(turn(*vc.inputButtonsDisplayButton), interaction::kHiddenInputTriangleAngle - 2 * M_PI, 1e-12);
        EXPECT_EQ(defaults.stringForKey(key(app::keys::inputButtonsVisible)), "hidden");
    }
};

TEST_F(RowsTest, TheInputTriangleHidesAndRevealsTheLensColumn) {
    app::ViewController& c = start();
    ASSERT_TRUE(inputsShown());
    const ui::Rect column = c.inputSwitchButtonsButton->frame();
    // Plants a running quiet timer before the tap, so that finding it invalid afterwards proves
    // that hiding cancels it.
    c.lastTouchedTimerForDwarf = loop.schedule(3, false, [] {});

    touch().tap(*c.inputButtonsDisplayButton);
    touch().settle();
    expectLensColumnHidden(column);
    EXPECT_EQ(c.inputDigestButton->alpha(), 1) << "the digest is drawn in its place";
    // The digest's drawing lives in sublayers: present while the column is hidden, and removed
    // again after the reveal, not merely made transparent.
    EXPECT_FALSE(c.inputDigestButton->layer().sublayers().empty());
    EXPECT_FALSE(c.lastTouchedTimerForDwarf.isValid()) << "no quiet time while hidden";
    EXPECT_TRUE(outputsShown());

    // Keeps the two taps 0.6 s apart, because a double tap on a triangle has its own meaning and
    // acts on both columns.
    loop.runFor(0.6);
    touch().tap(*c.inputButtonsDisplayButton);
    touch().settle();
    EXPECT_EQ(c.inputSwitchButtonsButton->frame(), column);
    EXPECT_EQ(c.inputSwitchButtonsButton->alpha(), 1);
    EXPECT_TRUE(c.inputButtonsDisplayButton->transform().isIdentity());
    // Above a shown lens column the triangle keeps a gap of 10 points; the output triangle below
    // uses 6.
    EXPECT_NEAR(c.inputButtonsDisplayButton->frame().maxY(), column.y() - 10, 1e-9);
    EXPECT_EQ(defaults.stringForKey(key(app::keys::inputButtonsVisible)), "visible");
    EXPECT_EQ(c.inputDigestButton->alpha(), 0);
    EXPECT_EQ(c.inputDigestTextView->alpha(), 0);
    EXPECT_TRUE(c.inputDigestButton->layer().sublayers().empty());
    EXPECT_TRUE(c.lastTouchedTimerForDwarf.isValid()) << "a new quiet time starts";
}

// The mirror image of the lens test, except that the reveal goes through the digest instead of the
// triangle, so both controls are exercised.
TEST_F(RowsTest, TheOutputTriangleAndDigestHideAndRevealTheOutputColumn) {
    app::ViewController& c = start();
    const ui::Rect column = c.outputSwitchButtonsButton->frame();
    touch().tap(*c.outputButtonsDisplayButton);
    touch().settle();
    EXPECT_EQ(c.outputSwitchButtonsButton->alpha(), 0);
    // Hidden means one button width beyond the right edge. With m = 50 the column goes from x =
    // 340 when shown to x = 440 when hidden.
    EXPECT_EQ(c.outputSwitchButtonsButton->frame().x(), W + c.menusButtonSize);
    EXPECT_EQ(c.outputSwitchButtonsButton->frame().y(), column.y());
    EXPECT_NEAR(c.outputButtonsDisplayButton->frame().maxY(), H - 6, 1e-9);
    // This angle is compared as it stands, without taking a full turn off as for the lens
    // triangle.
    EXPECT_NEAR(turn(*c.outputButtonsDisplayButton), interaction::kHiddenOutputTriangleAngle, 1e-12);
    EXPECT_EQ(defaults.stringForKey(key(app::keys::outputButtonsVisible)), "hidden");
    EXPECT_EQ(c.outputDigestButton->alpha(), 1);
    EXPECT_TRUE(inputsShown());

    loop.runFor(0.6);
    touch().tap(visiblePointOf(*c.outputDigestButton));
    touch().settle();
    EXPECT_EQ(c.outputSwitchButtonsButton->alpha(), 1);
    EXPECT_EQ(c.outputSwitchButtonsButton->frame().x(), W - c.menusButtonSize);
    EXPECT_TRUE(c.outputButtonsDisplayButton->transform().isIdentity());
    EXPECT_NEAR(c.outputButtonsDisplayButton->frame().maxY(), column.y() - 6, 1e-9);
    EXPECT_EQ(defaults.stringForKey(key(app::keys::outputButtonsVisible)), "visible");
    EXPECT_EQ(c.outputDigestButton->alpha(), 0);
    EXPECT_TRUE(c.outputDigestButton->layer().sublayers().empty());
}

// A triangle looks at its own column, while either digest looks at the lens column. Whatever state
// the deciding column has, both columns end in the opposite one, so a pair that disagreed is
// brought into line.
TEST_F(RowsTest, ADoubleTapHidesOrRevealsBothColumnsAsOneOfThemDecides) {
    enum class Target { InputTriangle, OutputTriangle, InputDigest, OutputDigest };
    struct Case {
        bool inputsShown, outputsShown;
        Target target;
        bool shownAfter;
        const char* what;
    };
    // Each digest is tapped in cases where its own column is hidden, since a digest is transparent
    // while its column is shown. In the last case the outputs are hidden, yet the shown lens
    // column decides, so the result is that both hide.
    const std::vector<Case> cases = {
        {false, false, Target::OutputDigest, true, "both hidden: the output digest reveals both"},
        {false, true, Target::OutputTriangle, false, "only the outputs shown: the output triangle hides both"},
        {true, false, Target::InputTriangle, false, "only the lenses shown: the input triangle hides both"},
        {false, true, Target::InputDigest, true, "the lens column decides for the input digest"},
        {true, false, Target::OutputDigest, false, "the lens column decides for the output digest"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        app::ViewController& c = start();
        // The starting state is set by direct calls on a fresh controller, which keeps the double
        // tap the one gesture under test.
        k.inputsShown ? c.RevealInputs() : c.HideInputs();
        k.outputsShown ? c.RevealOutputs() : c.HideOutputs();
        loop.runFor(0.6);
        ui::View* target = k.target == Target::InputTriangle    ? c.inputButtonsDisplayButton.get()
                           : k.target == Target::OutputTriangle ? c.outputButtonsDisplayButton.get()
                           : k.target == Target::InputDigest    ? c.inputDigestButton.get()
                                                                : c.outputDigestButton.get();
        touch().tap(visiblePointOf(*target), 2);
        touch().settle();
        EXPECT_EQ(inputsShown(), k.shownAfter);
        EXPECT_EQ(outputsShown(), k.shownAfter);
        const char* stored = k.shownAfter ? "visible" : "hidden";
        // Both keys must be written, including the one of the column that already had the final
        // state.
        EXPECT_EQ(defaults.stringForKey(key(app::keys::inputButtonsVisible)), stored);
        EXPECT_EQ(defaults.stringForKey(key(app::keys::outputButtonsVisible)), stored);
    }
}

TEST_F(RowsTest, ThePresetApplicationHidesTheColumnsItsPresetStoresHidden) {
    // Written before start(), so that the first preset application finds them. The keys are
    // spelled out in full, which also pins the stored key format.
    defaults.setString("inputButtonsVisible_preset1", "hidden");
    defaults.setString("outputButtonsVisible_preset1", "hidden");
    app::ViewController& c = start();
    EXPECT_FALSE(inputsShown());
    EXPECT_FALSE(outputsShown());
    EXPECT_EQ(c.inputDigestButton->alpha(), 1);
    EXPECT_EQ(c.outputDigestButton->alpha(), 1);
}

TEST_F(RowsTest, WithoutTheDwarfSettingTheColumnNeverShrinks) {
    app::ViewController& c = start();
    const ui::Rect column = c.inputSwitchButtonsButton->frame();
    touch().longPress(*c.cameraLensActivationButton[0]);
    EXPECT_FALSE(c.lastTouchedTimerForDwarf.isValid()) << "the press only cancels the quiet time";
    // Ten seconds is well past the three-second quiet time, so a timer started by mistake would
    // have fired by now.
    loop.runFor(10);
    EXPECT_FALSE(c.dwarfedInterface);
    EXPECT_EQ(c.inputSwitchButtonsButton->alpha(), 1);
    EXPECT_EQ(c.inputSwitchButtonsButton->frame().size, column.size);
}

TEST_F(RowsTest, TheLensColumnDwarfsAfterTheQuietTimeAndALongPressRestoresIt) {
    dwarfMode();
    app::ViewController& c = start();
    // Computed from the layout rule rather than read from the view, so the later checks do not
    // depend on the state the column is in at this point.
    const ui::Rect column = normalColumn();
    const double m = c.menusButtonSize;
    // Hidden and revealed again: the quiet time starts.
    touch().tap(*c.inputButtonsDisplayButton);
    touch().settle();
    loop.runFor(0.6);
    touch().tap(*c.inputButtonsDisplayButton);
    touch().settle();
    // The two waits bracket the three-second mark: still full size after 2.9 s, dwarfed after 3.1
    // s.
    loop.runFor(2.9);
    EXPECT_FALSE(c.dwarfedInterface);
    loop.runFor(0.2);
    ASSERT_TRUE(c.dwarfedInterface);
    EXPECT_EQ(c.inputSwitchButtonsButton->alpha(), 0.5);
    const ui::Rect dwarfed = c.inputSwitchButtonsButton->frame();
    // Everything shrinks by 1.5. With m = 60 the column goes from 60 by 264 to 40 by 176, a third
    // of its width (13.3) hangs off the left edge, and its bottom rests at 834.
    EXPECT_NEAR(dwarfed.width(), column.width() / 1.5, 1e-9);
    EXPECT_NEAR(dwarfed.height(), column.height() / 1.5, 1e-9);
    EXPECT_NEAR(dwarfed.x(), -dwarfed.width() / 3, 1e-9);
    EXPECT_NEAR(dwarfed.maxY(), H - 10, 1e-9);
    EXPECT_NEAR(c.cameraLensActivationButton[1]->frame().width(), m / 1.5, 1e-9);
    // The dwarfed lenses are spaced with a gap of 10 before scaling, not the 6 of the full layout.
    // With m = 60 the second lens sits at 70 / 1.5 = 46.7, against 66 at full size.
    EXPECT_NEAR(c.cameraLensActivationButton[1]->frame().y(), 10 / 1.5 + m / 1.5, 1e-9);
    EXPECT_FALSE(c.lastTouchedTimerForDwarf.isValid()) << "dwarfed, nothing more to wait for";

    // A long press on a lens brings it back and starts the quiet time again,
    // so it dwarfs again 3 s later even with the input submenu open.
    touch().longPress(visiblePointOf(*c.cameraLensActivationButton[0]));
    EXPECT_FALSE(c.dwarfedInterface);
    EXPECT_EQ(c.inputSwitchButtonsButton->alpha(), 1);
    EXPECT_EQ(c.inputSwitchButtonsButton->frame().size, column.size);
    EXPECT_EQ(c.cameraLensActivationButton[1]->frame().y(), m + 6);
    // The same press also opens the input submenu, whose open position is x = 0.
    EXPECT_EQ(c.inputSubmenuButtonsButton->frame().x(), 0);
    EXPECT_TRUE(c.lastTouchedTimerForDwarf.isValid());
    // A flat 3.0 s is enough here, because the timer was already running when the long press
    // returned.
    loop.runFor(3.0);
    EXPECT_TRUE(c.dwarfedInterface);
}

TEST_F(RowsTest, HidingRestoresTheColumnFirstAndNoDwarfingHappensWhileHidden) {
    dwarfMode();
    app::ViewController& c = start();
    const ui::Rect column = normalColumn();
    // Shrinks the column directly, without waiting for the quiet timer.
    c.goToQuiescentUI();
    ASSERT_TRUE(c.dwarfedInterface);
    touch().tap(visiblePointOf(*c.inputButtonsDisplayButton));
    touch().settle();
    EXPECT_FALSE(c.dwarfedInterface);
    // This expects the full size, so the restore has to happen before the column slides out;
    // hiding it while shrunk would store the wrong geometry in the frame.
    expectLensColumnHidden(column);
    EXPECT_FALSE(c.lastTouchedTimerForDwarf.isValid());
    loop.runFor(10);
    EXPECT_FALSE(c.dwarfedInterface);
}

// A restore of a column its preset stores hidden gives it its full size back
// but leaves it where hiding put it, invisible.
TEST_F(RowsTest, RestoringAHiddenColumnKeepsItHidden) {
    dwarfMode();
    app::ViewController& c = start();
    const ui::Rect column = normalColumn();
    struct Case {
        // The restore closures capture the controller by reference and run later in the loop,
        // after the column has been hidden.
        const char* what;
        std::function<void()> restore;
        bool timerAfter;
    };
    const std::vector<Case> cases = {
        {"a quiet timer that fires while hidden", [&] { c.goToQuiescentUI(); }, false},
        {"a forced restore with the submenu timer pending",
         [&] {
             // The pending submenu timer is the one difference from the foreground case, which
             // makes the same call. With it the quiet timer restarts; without it no timer is left
             // running.
             c.submenuExpirationTimer = loop.schedule(5, false, [] {});
             c.dwarfUndwarfInputsWithForceUndwarf(true, false);
         },
         true},
        {"the foreground return", [&] { c.dwarfUndwarfInputsWithForceUndwarf(true, false); }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The previous case leaves the column hidden, and dwarfing needs it shown again first.
        c.RevealInputs();
        c.goToQuiescentUI();
        ASSERT_TRUE(c.dwarfedInterface);
        // The preset application hides the column while it is dwarfed.
        c.HideInputs();
        loop.runFor(0.6);
        // Drops the timer planted by the forced-restore case. It runs for 5 s and little more than
        // a second has passed, so it would still be pending in the next case and change the
        // expected result.
        c.submenuExpirationTimer.invalidate();
        k.restore();
        loop.runFor(0.6);
        EXPECT_FALSE(c.dwarfedInterface);
        expectLensColumnHidden(column);
        EXPECT_EQ(c.cameraLensActivationButton[0]->frame().width(), c.menusButtonSize);
        EXPECT_EQ(c.lastTouchedTimerForDwarf.isValid(), k.timerAfter);
        EXPECT_EQ(c.inputDigestButton->alpha(), 1);
    }
}

TEST_F(RowsTest, LeavingTheApplicationRestoresAShownColumnOnly) {
    dwarfMode();
    app::ViewController& c = start();
    const ui::Rect column = normalColumn();
    c.goToQuiescentUI();
    ASSERT_TRUE(c.dwarfedInterface);
    // The handler is called directly with a hand-made notification, so nothing is posted and no
    // other observer takes part.
    c.ApplicationWillResignActiveWithNotification({fnd::kApplicationWillResignActive, {}});
    EXPECT_FALSE(c.dwarfedInterface);
    EXPECT_EQ(c.inputSwitchButtonsButton->frame(), column);
    EXPECT_EQ(c.inputSwitchButtonsButton->alpha(), 1);
    EXPECT_TRUE(c.lastTouchedTimerForDwarf.isValid()) << "dwarfed again after the quiet time on return";

    c.HideInputs();
    loop.runFor(0.6);
    // Clears the timer so that finding it invalid after the second call shows that the handler
    // started none.
    c.lastTouchedTimerForDwarf.invalidate();
    const ui::Rect hidden = c.inputSwitchButtonsButton->frame();
    c.ApplicationWillResignActiveWithNotification({fnd::kApplicationWillResignActive, {}});
    EXPECT_EQ(c.inputSwitchButtonsButton->frame(), hidden);
    EXPECT_FALSE(c.lastTouchedTimerForDwarf.isValid()) << "nothing happens to a hidden column";
    // The restore on leaving is temporary: the user's dwarf preference must survive it.
    EXPECT_EQ(defaults.stringForKey(app::keys::autoHideInputsPreference), "dwarf");
}

TEST_F(RowsTest, ATouchOnTheViewfinderFocusesThere) {
    app::ViewController& c = start();
    c.thereIsNoCamera = false;
    const ui::Rect guide = c.imageRatioGuideView->frame();
    const ui::Point centre{guide.midX(), guide.midY()};
    touch().tap(centre);
    touch().settle();
    const int lens = c.currentPreviewCameraNumber.value_or(0);
    // Focus points are fractions of the picture, so the middle is 0.5, 0.5. The tolerance of 0.05
    // allows for a small offset between the guide and the preview.
    EXPECT_NEAR(c.cameraFocusPoint[lens].x, 0.5, 0.05);
    EXPECT_NEAR(c.cameraFocusPoint[lens].y, 0.5, 0.05);
}

}  // namespace
}  // namespace interactiontest
