// The last-picture strip on the virtual clock, the library picture and the share sheet.

#include "platform/device/ShareSheet.h"
#include "platform/foundation/Locale.h"
#include "tests/editor/EditorFixture.h"

namespace editortest {
namespace {

TEST_F(EditorTest, TheStripStaysFiveSecondsAfterTheLatestReveal) {
    app::ViewController& c = controller();
    // At y = -168.8 with a height of 168.8 the strip's lower edge just touches the top of the
    // screen, so it starts out of sight.
    c.lastPictureTakenPreviewButton->setFrame(ui::Rect(0, -168.8, 390, 168.8));

    c.revealLastPictureTakenPreview();
    EXPECT_EQ(c.alertTextDisplayUITextView->text(), fnd::localized("no picture"));
    EXPECT_EQ(c.lastPictureTakenPreviewButton->frame().y(), -168.8) << "no picture: the strip stays out";
    EXPECT_FALSE(c.lastPictureTakenPreviewTimer.isValid());

    c.lastPictureTakenPreviewButton->setImage(img::Image::filled(4, 2, {9, 9, 9, 255}));
    c.revealLastPictureTakenPreview();
    EXPECT_EQ(c.lastPictureTakenPreviewButton->frame().y(), 0);
    EXPECT_EQ(c.appInfoButton->currentImage().pixelWidth(), 4);
    // The second reveal comes at 3 s and moves the hiding time from 5 s to 8 s. The strip is
    // therefore still down at 7.9 s and gone at 8.1 s.
    loop.runFor(3);
    c.revealLastPictureTakenPreview();  // restarts the period
    loop.runFor(4.9);
    EXPECT_EQ(c.lastPictureTakenPreviewButton->frame().y(), 0) << "5 s after the second reveal, not the first";
    loop.runFor(0.2);
    // Hiding moves the strip up by its height and 15 more, to y = -183.8, rather than back to its
    // starting place.
    EXPECT_DOUBLE_EQ(c.lastPictureTakenPreviewButton->frame().y(), -(168.8 + 15));

    // A reveal refused for want of a picture must not block the next one that has a picture.
    c.lastPictureTakenPreviewButton->setImage(img::Image());
    c.revealLastPictureTakenPreview();
    c.lastPictureTakenPreviewButton->setImage(img::Image::filled(4, 2, {9, 9, 9, 255}));
    c.revealLastPictureTakenPreview();
    EXPECT_EQ(c.lastPictureTakenPreviewButton->frame().y(), 0);
}

TEST_F(EditorTest, ALibraryPickFillsTheStripAndTheEditor) {
    app::ViewController& c = controller();
    // Left at its defaults, the info carries no usable image.
    dev::PickedMediaInfo nothing;
    c.imagePicker->present();
    c.imagePickerControllerDidFinishPickingMediaWithInfo(*c.imagePicker, nothing);
    EXPECT_FALSE(c.imagePicker->isPresented());
    EXPECT_FALSE(c.loadingFromLibrary) << "a pick without a usable image only dismisses";

    c.imagePicker->present();
    c.imagePickerControllerDidCancel(*c.imagePicker);
    EXPECT_FALSE(c.imagePicker->isPresented());
    EXPECT_EQ(c.alertTextDisplayUITextView->text(), fnd::localized("no picture"));

    // The width of 5 serves as a mark to find this picture again in both the editor and the strip.
    dev::PickedMediaInfo picked{img::Image::filled(5, 3, {40, 80, 120, 255}), "asset-1"};
    c.imagePickerControllerDidFinishPickingMediaWithInfo(*c.imagePicker, picked);
    EXPECT_TRUE(c.loadingFromLibrary);
    EXPECT_EQ(shown().pixelWidth(), 5);
    EXPECT_EQ(c.lastPictureTakenPreviewButton->currentImage().pixelWidth(), 5);
    EXPECT_TRUE(c.lastPictureTakenPreviewTimer.isValid()) << "the strip is revealed";
}

TEST_F(EditorTest, SharingHandsTheEditorPictureToTheShareSheetOncePerPress) {
    fnd::testing::TempFolder shared;
    dev::ActivityViewController::setShareFolder(shared.path());
    app::ViewController& c = controller();
    // Each sheet leaves one entry in the share folder, so counting entries counts sheets.
    const auto files = [&] {
        int n = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(shared.path())) ++n;
        return n;
    };

    ui::Button shareButton;
    c.ShareCurrentPreviewImageToOtherApp(shareButton);
    EXPECT_EQ(files(), 0) << "no picture, nothing shared";

    c.wholeScreenEditorViewButton->setImage(img::Image::filled(6, 4, {200, 100, 50, 255}));
    // A long press reports to its handler more than once, and only one of those reports may share.
    longPress([&](ui::GestureRecognizer& press) { c.ShareCurrentPreviewImageToOtherApp(press); });
    EXPECT_EQ(files(), 1) << "one sheet for one press";
    c.ShareCurrentPreviewImageToOtherApp(shareButton);
    loop.runFor(0.1);
    EXPECT_EQ(files(), 2);
    // The folder is set on the class, not on an object, so it would outlast this test and its
    // temporary folder.
    dev::ActivityViewController::setShareFolder({});
}

}  // namespace
}  // namespace editortest
