// The bottom picker of insaturators, filmulators and frameskins: opened by a
// long press, filled from the tables, and a tap on an item applies and stores
// the choice in the current preset.

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "interaction/CustomCollectionViewCell.h"
#include "interaction/OutputStates.h"
#include "interaction/PickerItems.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/SymbolImage.h"
#include "screen/BundlePictures.h"

namespace app {

namespace {

constexpr double kPickerSlideSeconds = 0.5;
constexpr double kPickerExpirySeconds = 8.0;

// The controller's answers to the picker. It goes with the controller, and
// the picker (which the view tree may still hold) forgets it then.
class FilterCollectionViewSource final : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    // The view receives plain pointers to this object, which is why the destructor has to take
    // them back.
    FilterCollectionViewSource(ViewController& controller, const std::shared_ptr<ui::CollectionView>& view)
        : controller_(controller), view_(view) {
        view->setDataSource(this);
        view->setDelegate(this);
    }
    // The view may already be gone, in which case there is nothing to undo. Otherwise both
    // pointers are cleared, or the view would later call into a destroyed object.
    ~FilterCollectionViewSource() override {
        if (auto view = view_.lock()) {
            view->setDataSource(nullptr);
            view->setDelegate(nullptr);
        }
    }
    int numberOfItemsInSection(ui::CollectionView& view, int section) override {
        return controller_.collectionViewNumberOfItemsInSection(view, section);
    }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& path) override {
        return controller_.collectionViewCellForItemAtIndexPath(view, path);
    }
    void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) override {
        controller_.collectionViewDidSelectItemAtIndexPath(view, path);
    }

private:
    // A reference without any check: the callbacks need the controller to be alive, so this object
    // must not outlive it.
    ViewController& controller_;
    std::weak_ptr<ui::CollectionView> view_;
};

// A long press reports further states after Began, such as Ended on release. Accepting Began alone
// opens the picker once for a press.
bool beganLongPress(const ui::GestureRecognizer& sender) {
    return dynamic_cast<const ui::LongPressGestureRecognizer*>(&sender) && sender.state() == ui::GestureState::Began;
}

interaction::PickerTables pickerTables(const ViewController& c) {
    // Filled by position, so the order here has to follow the members of PickerTables.
    return {c.insaturatorPresetNames, c.outputPresetFilmulatorTypesMatrix, c.cameraFrameskinMatrix};
}

bool editorIsOpen(const ViewController& c) {
    // A missing button counts as a closed editor. The comparison is exact, so an editor button
    // that is only partly faded in counts as closed too.
    return c.wholeScreenEditorViewButton && c.wholeScreenEditorViewButton->alpha() == 1.0;
}

bool outputIsOn(const ViewController& c, const std::string& kind) {
    return interaction::outputKindIsOn(c.cameraOutputFormatButtonStrings, c.cameraOutputModesState, kind);
}

// The bundle's sample photo, filmed with the current film and framed with `frameskin`.
std::optional<img::Image> frameskinExample(ViewController& c, const std::string& frameskin) {
    const std::optional<img::Image> sample = screen::bundlePicture(c.bundleFolder, "back_wide.jpg");
    if (!sample) {
        fnd::log("no sample photo for the frameskin example");
        return std::nullopt;
    }
    // Column 0 of the current row is the code that the filmulator picker also stores, so the
    // example follows currentFilmulatorIndex as it stands at the call.
    const std::string code = interaction::tableCell(c.outputPresetFilmulatorTypesMatrix, c.currentFilmulatorIndex, 0);
    // The sample is filmed first, and the filmed picture is what renderFrameskin receives.
    return c.renderFrameskin("", frameskin, "1", 400, c.filmulateImage(*sample, code, c.variatorSliderValue), "auto");
}

}  // namespace

void ViewController::connectFilterCollectionView() {
    if (!collectionView) return;
    // The identifier must be the one the cell callback later asks for, and the class has to be
    // registered before the picker requests its first cell.
    collectionView->registerClass<interaction::CustomCollectionViewCell>(
        interaction::CustomCollectionViewCell::kReuseIdentifier);
    // Kept in a member because the view holds no ownership of its source; a local pointer would
    // destroy it at the end of this method.
    filterCollectionViewSource = std::make_shared<FilterCollectionViewSource>(*this, collectionView);
}

// The picker's reveal methods differ only in the mode they pass on; that mode later decides which
// table the data callbacks serve.
void ViewController::RevealFilterCollectionViewInsaturatorsWithGesture(ui::GestureRecognizer& sender) {
    if (!beganLongPress(sender)) return;
    hapticFeedback("select");
    showFilterCollectionView(std::string(interaction::kInsaturatorsPicker));
}

void ViewController::RevealFilterCollectionViewFilmulatorsWithGesture(ui::GestureRecognizer& sender) {
    if (!beganLongPress(sender)) return;
    hapticFeedback("select");
    showFilterCollectionView(std::string(interaction::kFilmulatorsPicker));
}

void ViewController::RevealFilterCollectionViewFrameskinsWithGesture(ui::GestureRecognizer& sender) {
    if (!beganLongPress(sender)) return;
    hapticFeedback("select");
    showFilterCollectionView(std::string(interaction::kFrameskinsPicker));
}

// The editor's variants check the state but not the recognizer's type, so other recognizers that
// report Began open the picker as well.
void ViewController::revealInsaturatorSelectorForEditorWithSender(ui::GestureRecognizer& sender) {
    if (sender.state() != ui::GestureState::Began) return;
    hapticFeedback("select");
    showFilterCollectionView(std::string(interaction::kInsaturatorsPicker));
}

void ViewController::revealFrameskinsSelectorForEditorWithSender(ui::GestureRecognizer& sender) {
    if (sender.state() != ui::GestureState::Began) return;
    hapticFeedback("select");
    showFilterCollectionView(std::string(interaction::kFrameskinsPicker));
}

// Unlike its two neighbours this one remembers that it has opened the picker: while the flag is
// set, another Began does nothing, and Ended clears it for the next press.
void ViewController::revealFilmulatorsSelectorForEditorWithSender(ui::GestureRecognizer& sender) {
    if (sender.state() == ui::GestureState::Began && !triggerLongPressStarted) {
        hapticFeedback("select");
        showFilterCollectionView(std::string(interaction::kFilmulatorsPicker));
        triggerLongPressStarted = true;
    } else if (sender.state() == ui::GestureState::Ended) {
        triggerLongPressStarted = false;
    }
}

void ViewController::showFilterCollectionView(const std::string& mode) {
    // Must be set before reloadData, since the item count and the cells are both worked out from
    // this mode.
    currentFilterCollectionMode = mode;
    // A single shot that hides the picker after eight seconds. It is started even when there is no
    // picker, which HideFilterCollectionView allows for by checking again.
    bottomCollectionMenuTimer =
        runLoop.schedule(kPickerExpirySeconds, false, whileAlive([this] { HideFilterCollectionView(); }));
    if (!collectionView) {
        fnd::log("no picker to show");
        return;
    }
    // Reloaded before the slide, so that the picker comes up with the items of the new mode and
    // not those of the previous one.
    collectionView->reloadData();
    ui::animate(kPickerSlideSeconds, [this] {
        ui::Rect frame = collectionView->frame();
        // Rests the picker on the bottom edge: a view 800 high and a picker 120 high give y = 680.
        frame.origin.y = view->frame().height() - frame.height();
        collectionView->setFrame(frame);
        wholeScreenMenuInterpositionButton->setAlpha(1);
    });
}

// Reached from the expiry timer and from a tap on an item. The picker is moved to y = the view's
// height, just below the visible area, and the timer is invalidated once the slide has completed.
void ViewController::HideFilterCollectionView() {
    ui::animate(
        kPickerSlideSeconds,
        [this] {
            if (collectionView) {
                ui::Rect frame = collectionView->frame();
                frame.origin.y = view->frame().height();
                collectionView->setFrame(frame);
            }
            wholeScreenMenuInterpositionButton->setAlpha(0);
        },
        whileAlive([this] { bottomCollectionMenuTimer.invalidate(); }));
}

int ViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int section) {
    // The picker has a single section; a request for another one gets zero items.
    return section == 0 ? interaction::pickerItemCount(currentFilterCollectionMode, pickerTables(*this)) : 0;
}

std::shared_ptr<ui::CollectionViewCell> ViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& picker, const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<interaction::CustomCollectionViewCell>(
        picker.dequeueReusableCell(interaction::CustomCollectionViewCell::kReuseIdentifier, path));
    // The cast also fails when the dequeued cell is of another class, and then there is nothing to
    // fill.
    if (!cell) return nullptr;
    // The current selections travel with the request, and the returned item says whether it is to
    // be marked.
    const interaction::PickerChoice current{currentFilterPresetNumber, currentFilmulatorIndex,
                                            currentFrameskinSelectionNumber};
    const std::optional<interaction::PickerItem> item =
        interaction::pickerItem(currentFilterCollectionMode, path.item, pickerTables(*this), current);
    // Without an item for this position the picker still gets a valid cell, only with no label,
    // picture or marking set here.
    if (!item) return cell;
    cell->myLabel->setText(item->label);
    // A thumbnail missing from the bundle shows the unknown-item symbol.
    if (!screen::showBundlePicture(*cell->myImageView, bundleFolder, item->thumbnail)) {
        if (auto unknown = ui::systemSymbolImage("camera.metering.unknown", cell->bounds().width()))
            cell->myImageView->setImage(*unknown, "camera.metering.unknown");
    }
    // Set in both cases, because a reused cell may have been yellow for the item it showed before.
    cell->contentView().setBackgroundColor(item->marked ? ui::Color::yellow() : ui::Color::white());
    return cell;
}

void ViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) {
    // Copied, so that the whole handler works with one mode even if the member changes during the
    // calls below.
    const std::string mode = currentFilterCollectionMode;
    const std::optional<int> row = interaction::pickerItemRow(mode, path.item, pickerTables(*this));
    // A position that belongs to no table row changes no setting; the tap merely closes the
    // picker.
    if (!row) {
        HideFilterCollectionView();
        return;
    }
    const std::string& P = currentPresetName();
    if (mode == interaction::kInsaturatorsPicker) {
        hapticFeedback("select");
        storeAndApplyInsaturator(*row);
    } else if (mode == interaction::kFilmulatorsPicker) {
        hapticFeedback("select");
        // Set before the refreshes and the render below, so that they run with the new film
        // already current.
        currentFilmulatorIndex = *row;
        const std::string code = interaction::tableCell(outputPresetFilmulatorTypesMatrix, *row, 0);
        // The code is stored for the output kinds that are on. With both off, only
        // currentFilmulatorIndex changes and neither setting is written.
        if (outputIsOn(*this, "separate")) appDefaults.setString(presetKey(keys::separatePhotoFilmulatorName, P), code);
        if (outputIsOn(*this, "multi")) appDefaults.setString(presetKey(keys::multiPhotoFilmulatorName, P), code);
        refreshFilmulatorPanelInfo();
        refreshOutputButtonTitles();
    } else {
        // Reached for any mode that is neither of the two above, so a new picker mode needs its
        // own branch before this one.
        hapticFeedback("select");
        currentFrameskinSelectionNumber = *row;
        const std::string name = interaction::tableCell(cameraFrameskinMatrix, *row, 0);
        // Without the sample photo the button keeps its old picture, but the choice is still
        // stored and applied.
        if (auto example = frameskinExample(*this, name)) frameskinFilmulatorExamplePhotoButton->setImage(*example);
        appDefaults.setString(presetKey(keys::frameFilmSkin, P), name);
        // Comes after the store, so that a render reading the setting finds the new frameskin.
        if (editorIsOpen(*this)) scheduleLastPictureRender("modified", true);
        // Made again: the render of the first example selected the multi output's film.
        const std::string stored = appDefaults.stringForKey(presetKey(keys::frameFilmSkin, P)).value_or("");
        if (auto example = frameskinExample(*this, stored)) frameskinFilmulatorPreviewImageView->setImage(*example);
        // This branch has already scheduled its render; returning here keeps the shared ending
        // below from scheduling it a second time.
        HideFilterCollectionView();
        return;
    }
    // Shared by the insaturator and filmulator branches: the last picture is rendered again only
    // while the editor is open.
    if (editorIsOpen(*this)) scheduleLastPictureRender("modified", true);
    HideFilterCollectionView();
}

}  // namespace app
