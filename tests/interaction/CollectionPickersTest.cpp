// The bottom picker of insaturators, filmulators and frameskins, opened by
// long presses and chosen from by taps.

#include "InteractionFixture.h"
#include "app/VocabularyTables.h"
#include "interaction/CustomCollectionViewCell.h"
#include "interaction/PickerItems.h"
#include "platform/ui/LongPressGestureRecognizer.h"

namespace interactiontest {
namespace {

using interaction::CustomCollectionViewCell;

// The tables go in by position, so their order here has to match the one PickerTables expects:
// insaturators, filmulators, frameskins.
interaction::PickerTables tables() {
    const app::VocabularyTables& t = app::vocabularyTables();
    return {t.insaturatorPresetNames, t.outputPresetFilmulatorTypesMatrix, t.cameraFrameskinMatrix};
}

// Items count what the picker shows, rows index the tables behind it. Insaturators and frameskins
// leave out row 0, so item 0 is row 1 and the last frameskin, item 19, is row 20. Filmulators
// start at row 0, so there item and row agree. An unknown mode offers zero items.
TEST(PickerItems, EachModeOffersItsRowsAndMarksTheCurrentOne) {
    EXPECT_EQ(interaction::pickerItemCount("insaturators", tables()), 31);
    EXPECT_EQ(interaction::pickerItemCount("filmulators", tables()), 21);
    EXPECT_EQ(interaction::pickerItemCount("frameskins", tables()), 20);
    EXPECT_EQ(interaction::pickerItemCount("skins", tables()), 0);

    // These are rows, not items, in the order insaturator, filmulator, frameskin. Insaturator row
    // 5 therefore marks item 4, filmulator row 3 marks item 3 and frameskin row 1 marks item 0.
    const interaction::PickerChoice current{5, 3, 1};
    struct Case {
        const char* mode;
        int item;
        int row;
        std::string label, thumbnail;
        bool marked;
    };
    const std::vector<Case> cases = {
        {"insaturators", 0, 1, "nerve", "insaturators/insaturator_nerve.png", false},
        {"insaturators", 4, 5, app::vocabularyTables().insaturatorPresetNames[5][0], "", true},
        {"insaturators", 30, 31, "shuffle", "insaturators/insaturator_shuffle.png", false},
        {"filmulators", 0, 0, "Teem 3200", "filmulators/kaddo/logo.jpg", false},
        {"filmulators", 3, 3, "DCC", "filmulators/monique/logo.jpg", true},
        {"filmulators", 20, 20, "shuffle", "filmulators/shuffle/logo.jpg", false},
        {"frameskins", 0, 1, "paula6", "frameskins/paula6/1/tlc.png", true},
        {"frameskins", 19, 20, "blubble", "frameskins/blubble/1/tlc.png", false},
    };
    for (const Case& k : cases) {
        const auto item = interaction::pickerItem(k.mode, k.item, tables(), current);
        ASSERT_TRUE(item) << k.mode << " " << k.item;
        EXPECT_EQ(item->row, k.row) << k.mode << " " << k.item;
        EXPECT_EQ(item->label, k.label) << k.mode << " " << k.item;
        // An empty thumbnail in a case means that the path is not compared; the row, label and
        // mark still are.
        if (!k.thumbnail.empty()) {
            EXPECT_EQ(item->thumbnail, k.thumbnail) << k.mode << " " << k.item;
        }
        EXPECT_EQ(item->marked, k.marked) << k.mode << " " << k.item;
    }
    // Past either end, and in an unknown mode, there is no item.
    for (const auto& [mode, item] : std::vector<std::pair<const char*, int>>{
             {"insaturators", -1}, {"insaturators", 31}, {"filmulators", 21}, {"frameskins", 20}, {"skins", 0}})
        EXPECT_FALSE(interaction::pickerItemRow(mode, item, tables())) << mode << " " << item;
}

// Adds picker helpers to the shared fixture. They judge the picker by its frame and its cells and
// choose through real touches, so a test passes only if the item can be reached on the screen.
class PickerTest : public InteractionTest {
protected:
    ui::CollectionView& picker() { return *c().collectionView; }
    // The screen is 844 high. The picker counts as shown when its bottom edge rests on that line,
    // so a picker still sliding in does not pass.
    bool pickerShown() { return picker().frame().y() == 844 - picker().frame().height(); }
    // Away needs both halves: the picker's top edge at the bottom of the screen, and the button
    // that lies over the rest of the screen fully transparent.
    bool pickerAway() { return picker().frame().y() == 844 && c().wholeScreenMenuInterpositionButton->alpha() == 0; }

    // Layout runs first so that the cells for the current mode and scroll position exist. The
    // result is null when the picker has no cell for the item, so callers check it before using
    // it.
    std::shared_ptr<CustomCollectionViewCell> cell(int item) {
        c().view->layoutIfNeeded();
        return std::dynamic_pointer_cast<CustomCollectionViewCell>(picker().cellForItemAtIndexPath({0, item}));
    }
    // Where item `item` shows inside the picker, in window coordinates.
    ui::Point itemPoint(int item) {
        auto shown = cell(item);
        if (!shown) return {-1, -1};
        // Both rectangles are converted to window coordinates and intersected, because a cell may
        // be partly scrolled out. The centre of what remains can be touched, while the centre of
        // the whole cell might lie outside the picker. Without a cell, the point (-1, -1) is off
        // the screen.
        const ui::Rect visible =
            shown->convertRect(shown->bounds(), nullptr).intersection(picker().convertRect(picker().bounds(), nullptr));
        return {visible.midX(), visible.midY()};
    }
    void longPress(const std::shared_ptr<ui::Button>& button) {
        touch().longPress(visiblePointOf(*button));
        touch().settle();
    }
    // Needs an open picker with the item in view; it does not scroll to it.
    void choose(int item) {
        touch().tap(itemPoint(item));
        touch().settle();
    }
    // Reads the log since it was last cleared, so a test that expects no rendering has to clear it
    // first or an older entry would count.
    bool reRendered() { return log.contains("refreshing last picture taken wip modified"); }
};

// The three buttons share one picker, so each pass must replace the mode, the item count and the
// cells of the pass before, and put the picker away for the next long press.
TEST_F(PickerTest, EachButtonsLongPressSlidesItsPickerIn) {
    app::ViewController& c = start();
    ASSERT_TRUE(pickerAway());
    struct Case {
        std::shared_ptr<ui::Button> button;
        std::string mode;
        int count;
        std::string firstLabel;
    };
    for (const Case& k : std::vector<Case>{{c.insaturatorButton, "insaturators", 31, "nerve"},
                                           {c.filmulatorButton, "filmulators", 21, "Teem 3200"},
                                           {c.frameskinButton, "frameskins", 20, "paula6"}}) {
        // Start-up and the previous pass may have played haptics; cleared here, the count of 1
        // belongs to this long press.
        haptics->clear();
        longPress(k.button);
        EXPECT_EQ(c.currentFilterCollectionMode, k.mode);
        EXPECT_TRUE(pickerShown()) << k.mode;
        EXPECT_EQ(c.wholeScreenMenuInterpositionButton->alpha(), 1) << k.mode;
        EXPECT_EQ(picker().numberOfItemsInSection(0), k.count) << k.mode;
        ASSERT_TRUE(cell(0)) << k.mode;
        EXPECT_EQ(cell(0)->myLabel->text(), k.firstLabel);
        EXPECT_EQ(selections(), 1) << k.mode;
        // A tap outside the picker, on the button behind it, puts it away at once.
        touch().tap({20, 100});
        touch().settle();
        EXPECT_TRUE(pickerAway()) << k.mode;
        EXPECT_EQ(c.currentFilterCollectionMode, k.mode) << "the mode stays while the picker is away";
    }
}

// Follows one choice through store, controller, button image and the next opening. Item and row
// differ by one here: preset 5 marks item 4, and choosing item 6 stores and applies preset 7.
TEST_F(PickerTest, AnInsaturatorChoiceIsStoredAppliedAndMarkedNextTime) {
    app::ViewController& c = start();
    c.applyInsaturatorPreset(5);
    longPress(c.insaturatorButton);
    for (int item = 0; item < 8; ++item) {
        ASSERT_TRUE(cell(item)) << item;
        EXPECT_EQ(*cell(item)->contentView().backgroundColor(), item == 4 ? ui::Color::yellow() : ui::Color::white())
            << item;
    }
    haptics->clear();
    choose(6);
    EXPECT_EQ(defaults.integerForKey("insaturator_0"), 7);
    EXPECT_EQ(c.currentFilterPresetNumber, 7);
    EXPECT_EQ(c.cameraFilterButton->currentImageName(),
              "insaturators/insaturator_" + c.insaturatorPresetNames[7][0] + ".png");
    EXPECT_EQ(selections(), 1);
    EXPECT_TRUE(pickerAway());
    EXPECT_FALSE(reRendered()) << "the editor is closed";

    longPress(c.insaturatorButton);
    // The mark comes from the current preset at the time of opening, so it has moved from item 4
    // to item 6.
    EXPECT_EQ(*cell(6)->contentView().backgroundColor(), ui::Color::yellow());
    EXPECT_EQ(*cell(4)->contentView().backgroundColor(), ui::Color::white()) << "a reused cell turns white again";
}

// A film is stored per output, and only for outputs whose state is "on". A missing state counts as
// off, as the last case shows. The controller's current index changes in each case, whichever
// outputs are on.
TEST_F(PickerTest, AFilmChoiceIsStoredForTheOutputsThatAreOn) {
    app::ViewController& c = start();
    using S = std::optional<std::string>;
    struct Case {
        S multi, separate;
        bool multiStored, separateStored;
    };
    for (const Case& k : std::vector<Case>{{"on", "off", true, false},
                                           {"on", "on", true, true},
                                           {"off", "on", false, true},
                                           {"on", S{}, true, false}}) {
        const std::string multiKey = key("multiPhotoFilmulatorName"), separateKey = key("separatePhotoFilmulatorName");
        // Both keys start from a known text, so an output that must be left alone shows "before",
        // and one that was written shows the film's code.
        defaults.setString(multiKey, "before");
        defaults.setString(separateKey, "before");
        c.cameraOutputModesState = {k.multi, k.separate};
        longPress(c.filmulatorButton);
        choose(5);
        EXPECT_EQ(c.currentFilmulatorIndex, 5);
        // The first column of the film's row is what gets stored. Filmulator items equal their
        // rows, so item 5 is row 5 with no shift.
        const std::string code = c.outputPresetFilmulatorTypesMatrix[5][0];
        EXPECT_EQ(defaults.stringForKey(multiKey), k.multiStored ? code : "before");
        EXPECT_EQ(defaults.stringForKey(separateKey), k.separateStored ? code : "before");
        EXPECT_EQ(c.filmulatorLogoButton->currentImageName(), "filmulators/kaddo/logo.jpg");
        EXPECT_TRUE(pickerAway());
    }
}

// The editor counts as open only at full opacity: 1.0 renders, while 0.99, 0.5 and 0 do not. Each
// button is tried on both sides of that, with the same item, so opacity is the one thing that
// differs.
TEST_F(PickerTest, AChoiceReRendersTheEditedPictureOnlyWhileTheEditorIsOpen) {
    app::ViewController& c = start();
    struct Case {
        std::shared_ptr<ui::Button> button;
        int item;
        double editorAlpha;
        bool rendered;
    };
    for (const Case& k : std::vector<Case>{{c.insaturatorButton, 2, 1.0, true},
                                           {c.insaturatorButton, 2, 0.5, false},
                                           {c.filmulatorButton, 1, 1.0, true},
                                           {c.filmulatorButton, 1, 0.0, false},
                                           {c.frameskinButton, 3, 1.0, true},
                                           {c.frameskinButton, 3, 0.99, false}}) {
        longPress(k.button);
        // Opened after the long press: the open editor covers the camera screen's buttons.
        c.wholeScreenEditorViewButton->setAlpha(k.editorAlpha);
        // Cleared after the picker has opened, so that a rendering found below comes from the
        // choice and not from the long press.
        log.clear();
        choose(k.item);
        EXPECT_EQ(reRendered(), k.rendered) << c.currentFilterCollectionMode << " " << k.editorAlpha;
        // Closed again before the next pass, whose long press could not reach the camera screen's
        // button under an open editor.
        c.wholeScreenEditorViewButton->setAlpha(0);
        loop.runFor(0.5);
    }
}

// Choosing a skin and switching the border on are separate acts: the choice stores the skin and
// redraws the samples, and the stored border must come out as it went in.
TEST_F(PickerTest, AFrameskinChoiceShowsTheSampleFramedWithItWithoutSwitchingTheBorderOn) {
    app::ViewController& c = start();
    // Kept as an optional, so that a border that was never stored must also still be missing at
    // the end.
    const std::optional<std::string> border = defaults.stringForKey(key("multiPhotoBorder"));
    longPress(c.frameskinButton);
    const int current = c.currentFrameskinSelectionNumber;
    // Frameskin row n is item n - 1, so a current row below 1 would ask for a negative item in the
    // next check.
    ASSERT_GE(current, 1);
    ASSERT_TRUE(cell(current - 1));
    EXPECT_EQ(*cell(current - 1)->contentView().backgroundColor(), ui::Color::yellow());
    // Both images are emptied first; a bitmap found after the choice must then have been drawn by
    // it.
    c.frameskinFilmulatorExamplePhotoButton->setImage(img::Image());
    c.frameskinFilmulatorPreviewImageView->setImage(img::Image());
    choose(2);
    EXPECT_EQ(c.currentFrameskinSelectionNumber, 3);
    EXPECT_EQ(defaults.stringForKey(key("frameFilmSkin")), c.cameraFrameskinMatrix[3][0]);
    const img::Image example = c.frameskinFilmulatorExamplePhotoButton->currentImage();
    const img::Image preview = c.frameskinFilmulatorPreviewImageView->image();
    ASSERT_TRUE(example.hasBitmap());
    ASSERT_TRUE(preview.hasBitmap());
    // The sample photo framed: larger than the 48-pixel sample by the frame.
    EXPECT_GT(example.size().width, 48);
    // Both views show the sample at the same framed size, so neither may keep the bare photo.
    EXPECT_EQ(example.size(), preview.size());
    EXPECT_EQ(defaults.stringForKey(key("multiPhotoBorder")), border);
    EXPECT_TRUE(pickerAway());
}

// Times are measured from the moment the picker opens. The checks at 7.9 and 8.1 seconds bracket
// the expiry of eight, with a scroll in between to show that it does not extend the time.
TEST_F(PickerTest, AnUntouchedPickerGoesAwayAfterEightSeconds) {
    app::ViewController& c = start();
    // The press begins, and the picker opens, half a second after the finger comes down.
    const double opened = loop.now() + ui::kLongPressMinimumDuration;
    // Uses up clock time of its own in holding and settling, which is why the opening time is
    // worked out before it and the later waits run to absolute times.
    longPress(c.insaturatorButton);
    loop.runUntil(opened + 7.0);
    EXPECT_TRUE(pickerShown());
    // Scrolling does not restart the expiry.
    const ui::Point from = itemPoint(4);
    touch().drag(from, {from.x, from.y - 60});
    // Checks the drag itself: had it missed the list, the next checks would say nothing about
    // scrolling.
    EXPECT_NE(picker().contentOffset().y, -12) << "the picker scrolled";
    loop.runUntil(opened + 7.9);
    EXPECT_TRUE(pickerShown());
    loop.runUntil(opened + 8.1);
    EXPECT_TRUE(pickerAway());
    loop.runFor(0.6);
    EXPECT_FALSE(c.bottomCollectionMenuTimer.isValid());

    // A second opening replaces the timer without cancelling the first, which still puts it away.
    c.showFilterCollectionView("filmulators");
    loop.runFor(4);
    c.showFilterCollectionView("filmulators");
    // By now 8.01 seconds have passed since the first opening but only 4.01 since the second, so
    // it is the first timer that has closed the picker.
    loop.runFor(4.01);
    EXPECT_TRUE(pickerAway());
}

// Calls the three editor handlers through a real long press, since they take the recognizer as
// their sender. Member pointers let one loop serve them all.
TEST_F(PickerTest, TheEditorsButtonsOpenTheirPickers) {
    app::ViewController& c = start();
    using Handler = void (app::ViewController::*)(ui::GestureRecognizer&);
    struct Case {
        Handler handler;
        std::string mode;
    };
    for (const Case& k :
         std::vector<Case>{{&app::ViewController::revealInsaturatorSelectorForEditorWithSender, "insaturators"},
                           {&app::ViewController::revealFrameskinsSelectorForEditorWithSender, "frameskins"},
                           {&app::ViewController::revealFilmulatorsSelectorForEditorWithSender, "filmulators"}}) {
        // A stand-in for the editor's button with its long press, over the screen.
        auto button = std::make_shared<ui::View>(ui::Rect(100, 300, 80, 80));
        // The handler captures the controller and the case by reference; both outlive the button,
        // which leaves the screen at the end of the pass.
        button->addGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>(
            [&c, &k](ui::GestureRecognizer& g) { (c.*k.handler)(g); }));
        c.view->addSubview(button);
        haptics->clear();
        touch().longPress(ui::Point{140, 340}, 3.0);
        touch().settle();
        EXPECT_EQ(c.currentFilterCollectionMode, k.mode);
        EXPECT_TRUE(pickerShown()) << k.mode;
        EXPECT_EQ(selections(), 1) << k.mode;
        // The next pass puts its button on the same spot, so this one has to go, and the picker is
        // closed so that the next opening is seen to happen.
        button->removeFromSuperview();
        c.HideFilterCollectionView();
    }
}

// The finger is held, moved a little and lifted, which gives the handler further chances to run.
// triggerLongPressStarted stays set until the press ends, and the single haptic shows that the
// picker was opened once.
TEST_F(PickerTest, TheEditorsFilmButtonHeldForSecondsOpensThePickerOnce) {
    app::ViewController& c = start();
    // A stand-in for the editor's button with its long press, over the screen.
    auto button = std::make_shared<ui::View>(ui::Rect(100, 300, 80, 80));
    auto press = std::make_shared<ui::LongPressGestureRecognizer>(
        [&c](ui::GestureRecognizer& g) { c.revealFilmulatorsSelectorForEditorWithSender(g); });
    button->addGestureRecognizer(press);
    c.view->addSubview(button);
    touch().down({140, 340});
    touch().wait(1);
    touch().move({143, 341});
    touch().wait(2);
    EXPECT_TRUE(c.triggerLongPressStarted);
    touch().up();
    touch().settle();
    EXPECT_EQ(selections(), 1);
    EXPECT_EQ(c.currentFilterCollectionMode, "filmulators");
    EXPECT_TRUE(pickerShown());
    EXPECT_FALSE(c.triggerLongPressStarted) << "cleared when the press ends";
}

// Builds its own controller, as the bundle folder must be empty here. The controller is declared
// last and so destroyed first, while the folders, the defaults and the loop it was given still
// exist.
TEST(PickerCells, AThumbnailMissingFromTheBundleShowsTheUnknownSymbol) {
    fnd::testing::TempFolder home, bundle;
    fnd::UserDefaults defaults;
    fnd::RunLoop loop{std::make_shared<fnd::VirtualClock>()};
    fnd::RunLoop::ScopedMain main{loop};
    app::ViewController c({defaults, loop, home.path(), bundle.path()});
    c.view->setFrame(ui::Rect(0, 0, 390, 844));
    c.screenSize = {390, 844};
    c.createBottomCollectionView();
    c.showFilterCollectionView("insaturators");
    c.view->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<CustomCollectionViewCell>(c.collectionView->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->myLabel->text(), "nerve");
    // The name comes from the table and still shows; only the picture falls back to a symbol, so
    // the cell is never left without an image.
    EXPECT_EQ(cell->myImageView->imageName(), "camera.metering.unknown");
    EXPECT_TRUE(cell->myImageView->hasImage());
}

// The label takes the bottom 20 points and the thumbnail the rest: 168 - 20 = 148. Clearing on
// reuse matters because a yellow mark would otherwise travel with the cell to another item.
TEST(CustomCollectionViewCell, LaysOutItsThumbnailAboveItsNameAndClearsOnReuse) {
    CustomCollectionViewCell cell(ui::Rect(0, 0, 78, 168));
    cell.layoutIfNeeded();
    EXPECT_EQ(cell.myLabel->frame(), ui::Rect(0, 148, 78, 20));
    EXPECT_EQ(cell.myImageView->frame(), ui::Rect(0, 0, 78, 148));
    EXPECT_EQ(cell.myLabel->text(), "custom");
    EXPECT_EQ(cell.myImageView->imageName(), "house");
    cell.contentView().setBackgroundColor(ui::Color::yellow());
    cell.prepareForReuse();
    EXPECT_EQ(cell.myLabel->text(), "");
    EXPECT_EQ(*cell.contentView().backgroundColor(), ui::Color::white());
}

}  // namespace
}  // namespace interactiontest
