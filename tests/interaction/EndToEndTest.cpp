// A session on the built phone screen through touches only: a lens ratio set
// in the submenu, then a triple tap on the trigger.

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

}  // namespace
}  // namespace interactiontest
