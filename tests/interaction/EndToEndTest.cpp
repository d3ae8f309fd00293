// Sessions on the built phone screen through touches only: choices made in
// the submenu and the panel, then a triple tap on the trigger, checked in the
// settings store, the raw folder and the library.

#include "InteractionFixture.h"
#include "capture/OutputRouting.h"

namespace interactiontest {
namespace {

TEST_F(InteractionTest, ASubmenuRatioThenATripleTapLeavesTheStoreAndOneRawFolder) {
    app::ViewController& c = start({0, 1});
    touch().longPress(*c.cameraLensActivationButton[1]);
    loop.runFor(0.6);
    touch().tap(*c.inputSubmenuButton[0]);  // "square"
    touch().settle();
    touch().settle();
    loop.runFor(1.5);
    EXPECT_EQ(defaults.stringForKey("cameraCaptureWidthHeightRatio_preset1"), "1.33,1.0,1.33,1.33");

    touch().tap(*c.cameraTriggerButton, 3);
    touch().settle();
    loop.runFor(0.3);
    EXPECT_EQ(c.currentCameraPresetNumber, 2);
    runUntilIdle();
    EXPECT_EQ(c.currentCameraPresetNumber, 0) << "back to the preset the triple tap left";
    EXPECT_EQ(c.presetPageControl->currentPage(), 0);

    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(documents() / "image_cache/raw_captures"))
        folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 1u) << "one sequence, one folder";
    int images = 0;
    for (const auto& entry : fs::directory_iterator(folders[0])) images += entry.path().extension() == ".image";
    EXPECT_EQ(images, 2) << "both active lenses shot";
    EXPECT_EQ(defaults.stringForKey(app::keys::lastPictureTakenFileFolderName),
              "image_cache/raw_captures/" + folders[0].filename().string());

    // Both photos in the separate album with the dual photo's cache file; the dual photo in its own.
    photos::PhotoLibrary& library = photos::PhotoLibrary::shared();
    ASSERT_TRUE(loop.waitFor([&] { return library.assets().size() >= 4; }));
    loop.runFor(0.5);
    auto album = [&](const char* title) {
        const auto found = c.photoAlbumWithTitle(title);
        return found ? library.assetsInCollection(*found) : std::vector<photos::Asset>{};
    };
    EXPECT_EQ(album(capture::kSeparateAlbum).size(), 3u);
    EXPECT_EQ(album(capture::kDualPhotosAlbum).size(), 1u);
    EXPECT_TRUE(album(capture::kMultiPhotosAlbum).empty());
    EXPECT_EQ(library.assets().size(), 4u);
    for (const photos::Asset& a : library.assets()) EXPECT_TRUE(img::decodeFile(a.file.string())) << a.file;
}

// The third preset is set up by touches, left for the first, then shot by the
// triple tap: its lens ratio shapes the photo, its film is the panel's, its
// insaturator the picker's.
TEST_F(InteractionTest, ChoicesMadeInTheThirdPresetAreShotByTheTripleTap) {
    app::ViewController& c = start({0, 1});
    auto swipeTrigger = [&](SwipeDirection direction, int times) {
        for (int i = 0; i < times; ++i) {
            touch().swipe(visiblePointOf(*c.cameraTriggerButton), direction);
            loop.runFor(0.6);
        }
    };
    swipeTrigger(SwipeDirection::Left, 2);
    ASSERT_EQ(c.currentCameraPresetNumber, 2);

    // Lens 1 square, from its submenu.
    touch().longPress(visiblePointOf(*c.cameraLensActivationButton[1]));
    loop.runFor(0.6);
    touch().tap(visiblePointOf(*c.inputSubmenuButton[0]));  // "square"
    touch().settle();
    touch().settle();
    loop.runFor(1.5);
    EXPECT_EQ(defaults.stringForKey("cameraCaptureWidthHeightRatio_preset3"), "1.33,1.0,1.33,1.33");

    // The next film, from the panel: stepped on its logo, switched on by closing.
    touch().longPress(visiblePointOf(*c.cameraFilterButton));
    touch().settle();
    loop.runFor(0.6);
    ASSERT_EQ(c.frameskinFilmulatorPanelView->alpha(), 1.0);
    const int film = (c.currentFilmulatorIndex + 1) % static_cast<int>(c.outputPresetFilmulatorTypesMatrix.size());
    touch().swipe(visiblePointOf(*c.filmulatorLogoButton), SwipeDirection::Left);
    loop.runFor(0.2);
    touch().tap(visiblePointOf(*c.closeFrameskinFilmulatorPanelButton));
    touch().settle();
    loop.runFor(0.6);
    ASSERT_EQ(c.frameskinFilmulatorPanelView->alpha(), 0.0);
    const std::string& code = c.outputPresetFilmulatorTypesMatrix[film][0];
    for (const char* kind : {"multi", "separate"}) {
        EXPECT_EQ(defaults.stringForKey(app::outputPresetKey(kind, "PhotoFilmulatorName", "preset3")), code) << kind;
        EXPECT_EQ(defaults.stringForKey(app::outputPresetKey(kind, "PhotoFilmulatorState", "preset3")), "on") << kind;
    }

    // An insaturator from the picker: the seventh item, row 7 of the table.
    touch().longPress(visiblePointOf(*c.insaturatorButton));
    touch().settle();
    ASSERT_EQ(c.currentFilterCollectionMode, "insaturators");
    touch().tap(pickerItemPoint(6));
    touch().settle();
    EXPECT_EQ(defaults.integerForKey("insaturator_2"), 7);
    EXPECT_EQ(c.currentFilterPresetNumber, 7);
    EXPECT_EQ(c.collectionView->frame().y(), 844) << "the choice puts the picker away";
    const auto firstInsaturator = defaults.integerForKey("insaturator_0");

    swipeTrigger(SwipeDirection::Right, 2);
    ASSERT_EQ(c.currentCameraPresetNumber, 0);
    EXPECT_NE(c.currentFilterPresetNumber, 7) << "the first preset has its own insaturator";
    touch().tap(visiblePointOf(*c.cameraTriggerButton), 3);
    touch().settle();
    loop.runFor(0.3);
    EXPECT_EQ(c.currentCameraPresetNumber, 2);
    runUntilIdle();
    EXPECT_EQ(c.currentCameraPresetNumber, 0);
    EXPECT_EQ(defaults.stringForKey("cameraCaptureWidthHeightRatio_preset1").value_or("").substr(0, 10), "1.33,1.33,")
        << "the first preset keeps its own ratios";
    EXPECT_EQ(defaults.integerForKey("insaturator_0"), firstInsaturator);
    EXPECT_EQ(defaults.integerForKey("insaturator_2"), 7);

    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(documents() / "image_cache/raw_captures"))
        folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 1u);
    int images = 0;
    for (const auto& entry : fs::directory_iterator(folders[0])) images += entry.path().extension() == ".image";
    EXPECT_EQ(images, 2);

    photos::PhotoLibrary& library = photos::PhotoLibrary::shared();
    ASSERT_TRUE(loop.waitFor([&] { return library.assets().size() >= 4; }));
    loop.runFor(0.5);
    const auto album = c.photoAlbumWithTitle(capture::kSeparateAlbum);
    ASSERT_TRUE(album);
    const std::vector<photos::Asset> separate = library.assetsInCollection(*album);
    ASSERT_EQ(separate.size(), 3u) << "both photos and the dual photo's cache file";
    // The stills are 4:3: lens 0 keeps that shape, lens 1 was made square in the third preset.
    EXPECT_EQ(separate[0].pixelWidth * 4, separate[0].pixelHeight * 3);
    EXPECT_EQ(separate[1].pixelWidth, separate[1].pixelHeight);
    for (const photos::Asset& a : library.assets()) EXPECT_TRUE(img::decodeFile(a.file.string())) << a.file;
}

}  // namespace
}  // namespace interactiontest
