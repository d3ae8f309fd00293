// The editor's handlers: pre-adjustment buttons, page moves, opening.

#include "editor/EditorPages.h"
#include "tests/editor/EditorFixture.h"

namespace editortest {
namespace {

// Taps accumulate over the rows, so each text is read after that many taps in total. The value is
// a running sum of 0.1 in double, shown with the digits it needs: three taps give
// 0.30000000000000004. Tap 30 would take 2.9000000000000012 just past 3, so the exact 3.0 expected
// there comes from the bound.
TEST_F(EditorTest, LuminosityStepsShowTheirTextAndRefreshAtTheBound) {
    app::ViewController& c = controller();
    const std::pair<int, const char*> shownAt[] = {
        {1, "lum = 0.1"},  {2, "lum = 0.2"}, {3, "lum = 0.30000000000000004"}, {29, "lum = 2.9000000000000012"},
        {30, "lum = 3.0"}, {31, "lum = 3.0"}};
    int taps = 0;
    // The comma keeps the counter in step with the handler; the row for 29 adds 26 taps to the 3
    // already made.
    for (const auto& [upTo, text] : shownAt) {
        while (taps < upTo) c.IncreasePreLuminosityValue(), ++taps;
        EXPECT_EQ(c.alertTextDisplayUITextView->text(), text);
    }
    EXPECT_EQ(log.count("refreshing last picture taken wip modified"), 31u) << "a tap at the bound still refreshes";
    EXPECT_EQ(c.currentPreLuminosityValue, 3.0);
}

TEST_F(EditorTest, ContrastStepsAndResets) {
    app::ViewController& c = controller();
    EXPECT_EQ(c.currentPreContrastValue, 0.0) << "the contrast starts at 0.0, not its reset value";
    c.DecreasePreContrastValue();
    EXPECT_EQ(c.currentPreContrastValue, -0.1);
    for (int i = 0; i < 3; ++i) c.IncreasePreLuminosityValue();
    for (int i = 0; i < 3; ++i) c.DecreasePreLuminosityValue();
    // Nothing is rounded between steps: 0.30000000000000004 less three times 0.1 leaves this
    // residue, not zero.
    EXPECT_EQ(c.currentPreLuminosityValue, 2.7755575615628914e-17);

    log.clear();
    int reports = 0;
    longPress([&](ui::GestureRecognizer& press) {
        ++reports;
        c.ResetPreContrastValueAndRefreshWithSender(press);
        if (reports == 1) {
            EXPECT_EQ(c.currentPreContrastValue, 1.0);
        }
        c.currentPreContrastValue = 2.0;  // what a later report would overwrite
    });
    EXPECT_GE(reports, 2) << "the recogniser reports the beginning and the end";
    // The handler runs at each report, so this count shows that only one of those calls went
    // through the reset.
    EXPECT_EQ(log.count("resetting pre-contrast value"), 1u) << "once, when the press begins";
    EXPECT_EQ(log.count("refreshing pic"), 1u);
    EXPECT_EQ(c.currentPreContrastValue, 2.0) << "a report after the beginning stores nothing";
    EXPECT_EQ(events(dev::FeedbackEvent::Kind::Selection, 0), 1);

    // The luminosity resets to 0.0, unlike the contrast with 1.0, and the reset also clears the
    // residue left by the steps above.
    longPress([&](ui::GestureRecognizer& press) { c.ResetPreLuminosityValueAndRefreshWithSender(press); });
    EXPECT_EQ(c.currentPreLuminosityValue, 0.0);
}

TEST(EditorPagesTest, PageMovesAndBarFrames) {
    struct Move {
        int current;
        std::optional<int> next, previous;
    };
    // The ends give no page instead of wrapping round, with 3 as the page count.
    const Move moves[] = {{0, 1, std::nullopt}, {1, 2, 0}, {2, std::nullopt, 1}};
    for (const Move& m : moves) {
        EXPECT_EQ(editor::nextEditorPage(m.current, 3), m.next) << m.current;
        EXPECT_EQ(editor::previousEditorPage(m.current), m.previous) << m.current;
    }
    // The bar is three screens wide and shifted left by one screen per page: x is -2 * 390 and the
    // width 3 * 390. Its height is 60 and its top 120 above the screen's bottom, both times the
    // iPad factor, hence 768 - 240 = 528 in the next case.
    EXPECT_EQ(editor::editorBarFrame(2, 390, 844, 1), cg::Rect(-780, 724, 1170, 60));
    EXPECT_EQ(editor::editorBarFrame(0, 1024, 768, 2), cg::Rect(0, 528, 3072, 120));
    // Page 1 spans 390 to 780 within the bar, so its centre is 390 + 195.
    EXPECT_EQ(editor::planeCentreX(1, 390), 585);
}

TEST_F(EditorTest, SwipesAnimateAndThePageControlMovesAtOnce) {
    app::ViewController& c = controller();
    c.screenSize = {390, 844};
    c.wholeScreenEditorViewButton->setFrame(ui::Rect(0, 0, c.screenSize.width, c.screenSize.height));
    EXPECT_EQ(c.editorPageControl->currentPage(), 2);
    // The bar is placed again because its offset depends on the screen width set just above.
    c.MoveEditorToolsToNumber(2);
    const double S = c.screenSize.width;
    EXPECT_EQ(c.editorMenuAllSubBarButton->frame().x(), -2 * S);

    log.clear();
    c.GoToNextEditorPage();
    EXPECT_TRUE(log.contains("no change"));
    EXPECT_EQ(c.editorPageControl->currentPage(), 2);

    c.GoToPreviousEditorPage();
    EXPECT_EQ(c.editorPageControl->currentPage(), 1);
    // The loop has not run since the move, so the frame already holds its final value while the
    // animation is pending.
    EXPECT_EQ(c.editorMenuAllSubBarButton->frame().x(), -S);
    EXPECT_EQ(c.editorPageControl->frame().y(), c.editorMenuAllSubBarButton->frame().y() +
                                                    c.editorMenuAllSubBarButton->frame().height() + 5 * c.iPadFactor);

    c.editorPageControl->setCurrentPage(0);
    // The handler takes the page from the control, which is why the page is set first.
    c.EditorPageControlHandleWithSender(*c.editorPageControl);
    EXPECT_EQ(c.editorMenuAllSubBarButton->frame().x(), 0);
    log.clear();
    c.GoToPreviousEditorPage();
    EXPECT_TRUE(log.contains("no change"));
}

TEST_F(EditorTest, OpeningCopiesTheMainSwitches) {
    app::ViewController& c = controller();
    // The bypass is the inverse of the editor's switch: bypassed means not selected. The second
    // opening, with no close between, shows that the copy is made at each opening.
    c.inputSaturatorBypass = true;
    c.revealLastPictureWholeScreen();
    EXPECT_EQ(c.wholeScreenEditorViewButton->alpha(), 1);
    EXPECT_FALSE(c.currentPictureInsaturatorButton->isSelected());
    c.inputSaturatorBypass = false;
    c.revealLastPictureWholeScreen();
    EXPECT_TRUE(c.currentPictureInsaturatorButton->isSelected());
    c.hideLastPictureWholeScreen();
    EXPECT_EQ(c.wholeScreenEditorViewButton->alpha(), 0);
    EXPECT_EQ(c.editorRendersComputed, 0) << "opening starts no render";
}

}  // namespace
}  // namespace editortest
