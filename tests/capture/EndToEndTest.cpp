// A trigger tap shoots three lenses of the virtual rig; the raw-capture
// folder is read back as the editor reads it.

#include "app/SettingsKeys.h"
#include "capture/OutputRouting.h"
#include "platform/image/Metadata.h"
#include "tests/capture/CaptureFixture.h"

namespace capturetest {
namespace {

using ::testing::UnorderedElementsAre;

// A missing file gives a text that no expectation matches, so the comparison fails and shows it,
// instead of an empty optional being read.
std::string fileText(const fs::path& path) { return fnd::readFile(path).value_or("<unreadable>"); }

TEST_F(CaptureTest, ATriggerTapLeavesOneRawFolderOfThreeUprightPhotos) {
    app::ViewController& c = startWithCamera({kUltraWide, kWide, kFront});
    c.loadAppPreferences();  // the defaults the series text reads
    // The preset application that follows the load reads the lens ratios from the store.
    c.appDefaults.setString(app::presetKey(app::keys::cameraCaptureWidthHeightRatio, "preset1"), "1.33,1.0,1.5,1.33");
    // Indexed by lens number. The three lenses that shoot have different ratios (1.33, 1.0 and
    // 1.5), so each description file below can be matched to its lens.
    c.cameraCaptureWidthHeightRatio = {1.33, 1.0, 1.5, 1.33};
    // Widened to double, 0.7f is 0.69999998..., so the expected "0.7" holds only if the text is
    // made from the float or rounded.
    c.variatorSliderValue = 0.7f;
    // The tele lens is not among the active ones, so finding it as the preview at the end shows
    // that the sequence put it back.
    c.selectPreviewCamera(kTele, false);

    c.TriggerPhotoCapture();
    runUntilIdle();

    // The wall clock follows the virtual loop from 10:20:30. The first shot falls in second 30 and
    // the other two both in second 31, so the third gets the suffix _2 to keep its name unique.
    const std::string s1 = "261219-102030", s2 = "261219-102031", s3 = "261219-102031_2";
    const std::string folderName = "image_cache/raw_captures/" + s1;
    const fs::path folder = documents() / folderName;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(documents() / "image_cache/raw_captures"))
        files.push_back(entry.path().filename().string());
    EXPECT_THAT(files, UnorderedElementsAre(s1)) << "one folder, named by the first stamp";
    files.clear();
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename().string());
    // The match is exact in content but not in order, since a directory is listed in no fixed
    // order. A leftover temporary file would fail it as well as a missing one.
    EXPECT_THAT(files, UnorderedElementsAre(s1 + ".image", s2 + ".image", s3 + ".image", s1 + ".image.txt.txt",
                                            s2 + ".image.txt.txt", s3 + ".image.txt.txt",
                                            "original_filtering_choices_separate.txt.txt",
                                            "original_filtering_choices_multi.txt.txt"));

    EXPECT_EQ(fileText(folder / (s1 + ".image.txt.txt")),
              "#whr#1.33#whr#\n#side#back#side#\n#orientation#1#orientation#");
    EXPECT_EQ(fileText(folder / (s2 + ".image.txt.txt")),
              "#whr#1.0#whr#\n#side#back#side#\n#orientation#1#orientation#");
    EXPECT_EQ(fileText(folder / (s3 + ".image.txt.txt")),
              "#whr#1.5#whr#\n#side#front#side#\n#orientation#1#orientation#");
    // The parts that depend on default choices are read from the controller and the store, so a
    // new default does not break the test. The text carries a single camera side for the whole
    // series, back, although the third shot is from the front.
    const std::string series = "#insaturator#none#insaturator#\n#filmulator#" +
                               c.outputPresetFilmulatorTypesMatrix[c.currentFilmulatorIndex][0] +
                               "#filmulator#\n#frameskin_state#0#frameskin_state#\n#frameskin_type#" +
                               defaults.stringForKey("multiPhotoBorder_preset1").value_or("?") +
                               "#frameskin_type#\n#frameskin#" +
                               c.cameraFrameskinMatrix[c.currentFrameskinSelectionNumber][0] +
                               "#frameskin#\n#variator#0.7#variator#\n#camera_side#back#camera_side#\n"
                               "#orientation#1#orientation#";
    // Both files start out with the same text, one for the separate photos and one for the
    // multi-photo.
    EXPECT_EQ(fileText(folder / "original_filtering_choices_separate.txt.txt"), series);
    EXPECT_EQ(fileText(folder / "original_filtering_choices_multi.txt.txt"), series);

    // Upright: the scene's red corner top left, blue bottom left, in portrait.
    for (const std::string& stamp : {s1, s2, s3}) {
        SCOPED_TRACE(stamp);
        const std::optional<img::Image> saved = img::decodeFile((folder / (stamp + ".image")).string());
        ASSERT_TRUE(saved);
        // The stored pixels may be turned, with the orientation kept in the metadata, so the size
        // and corners are compared only after it has been applied.
        const img::Image upright = saved->upright();
        // The full 64 by 48 sensor turned to portrait, for ratios 1.0 and 1.5 too: the ratio is
        // noted in the text file and not cut into the raw photo.
        EXPECT_EQ(upright.pixelWidth(), 48);
        EXPECT_EQ(upright.pixelHeight(), 64);
        // Samples lie four pixels in from the corners: 47 - 4 = 43 across and 63 - 4 = 59 down.
        // Three corners tell a turned picture from a mirrored one, and near() allows for loss in
        // the compression.
        EXPECT_TRUE(near(upright.pixel(4, 4), {255, 0, 0, 255}));
        EXPECT_TRUE(near(upright.pixel(43, 4), {0, 255, 0, 255}));
        EXPECT_TRUE(near(upright.pixel(4, 59), {0, 0, 255, 255}));
    }

    // The stored folder name is relative to the documents folder, while the editor's name is the
    // bare stamp of the first shot.
    EXPECT_EQ(defaults.stringForKey(app::keys::lastPictureTakenFileFolderName), folderName);
    EXPECT_EQ(c.lastEditorCacheFileName, s1);
    EXPECT_FALSE(c.multiPhotoTakingStarted);
    EXPECT_EQ(c.currentPreviewCameraNumber, kTele);
    EXPECT_EQ(c.captureSession.inputs()[0]->device(), c.allCameras[kTele]);
    EXPECT_TRUE(c.captureSequenceCameraNumbers.empty());
}

TEST_F(CaptureTest, AThreeLensSequenceEndsInTheLibrary) {
    app::ViewController& c = startWithCamera({kUltraWide, kWide, kFront});
    c.loadAppPreferences();
    defaults.setString(key("outputStates"), "on,on");
    defaults.setString(key("separatePhotoFileFormat"), "jpg med");
    defaults.setString(app::keys::saveOriginalCopyPreference, "full_size");
    defaults.setBool(app::keys::saveGPSCoordinates, true);
    // Granted before the updates start, and the position is set and the loop run before the
    // trigger, so the coordinates can reach the photos' metadata.
    location.setAuthorizationStatus(dev::LocationAuthorizationStatus::AuthorizedWhenInUse);
    c.locationManager.startUpdatingLocation();
    location.setPosition(dev::Coordinate{48.85, 2.35});
    loop.runPending();
    c.cameraOutputModesState = {std::string("on"), std::string("on")};
    for (const char* title : capture::kApplicationAlbums) c.fetchOrCreatePhotoAlbum(title);
    // Albums are made asynchronously. All of them must exist before the shots are filed, and the
    // lookup below dereferences its result.
    ASSERT_TRUE(loop.waitFor([&] { return c.photoAlbumCreationsPending.empty(); }));

    c.TriggerPhotoCapture();
    runUntilIdle();
    // Three separate photos, three copies, the multi-photo and its cache-file asset.
    ASSERT_TRUE(loop.waitFor([&] { return library().assets().size() >= 8; }));
    // The wait ends as soon as eight assets are there; the extra half second gives a surplus one
    // time to appear before the exact count.
    loop.runFor(0.5);
    EXPECT_EQ(library().assets().size(), 8u);

    auto album = [&](const char* title) { return library().assetsInCollection(*c.photoAlbumWithTitle(title)); };
    auto properties = [](const photos::Asset& a) {
        const std::string text = fnd::readFile(a.file).value_or("");
        return img::readPhotoProperties(std::vector<std::uint8_t>(text.begin(), text.end()));
    };
    // The order within the album matters below: the multi-photo's cache file arrives after the
    // three photos and is therefore the last element.
    const auto separate = album(capture::kSeparateAlbum);
    const auto multi = album(capture::kMultiPhotosAlbum);
    const auto originals = album(capture::kOriginalsAlbum);
    ASSERT_EQ(separate.size(), 4u) << "three photos and the multi-photo's cache file";
    ASSERT_EQ(multi.size(), 1u);
    ASSERT_EQ(originals.size(), 3u);
    EXPECT_TRUE(album(capture::kDualPhotosAlbum).empty());
    for (const auto* list : {&separate, &multi, &originals})
        for (const photos::Asset& a : *list) {
            SCOPED_TRACE(a.file.string());
            EXPECT_TRUE(img::decodeFile(a.file.string()));
            const auto p = properties(a);
            ASSERT_TRUE(p);
            // Recognised by address, which works because both loops go over the vectors themselves
            // and not over copies.
            const bool fromCache = list == &separate && &a == &separate.back();
            EXPECT_EQ(p->tags.count("Exif.Image.Make") > 0, !fromCache);
            // The cache file has no camera tags, and at() would throw on a missing one.
            if (fromCache) continue;
            EXPECT_EQ(p->tags.at("Exif.Image.Make"), "Vordel");
            EXPECT_EQ(p->tags.at("Exif.GPSInfo.GPSLatitudeRef"), "N");
        }
    // The library's multi-photo is capped to the last capture's longer side.
    EXPECT_EQ(std::max(multi[0].pixelWidth, multi[0].pixelHeight), 64);
    // The width is therefore the longer side, the one capped to 64.
    EXPECT_GT(multi[0].pixelWidth, multi[0].pixelHeight) << "three portraits side by side";

    const std::string s1 = "261219-102030";
    EXPECT_EQ(c.lastEditorCacheFileName, s1);
    EXPECT_TRUE(fs::exists(documents() / "image_cache" / (s1 + ".image")));
    EXPECT_TRUE(fs::exists(documents() / "image_cache/last_photo_taken_preview.image"));
    const auto cached = img::decodeFile((documents() / "image_cache" / (s1 + ".image")).string());
    ASSERT_TRUE(cached);
    // The cache file and its asset in the separate album have the same width, above 64, so the cap
    // applies only to the copy in the multi-photo album.
    EXPECT_EQ(cached->pixelWidth(), separate.back().pixelWidth);
    EXPECT_GT(cached->pixelWidth(), 64) << "the cache keeps the full size";
}

// Two shots file the combined picture under dual photos and leave the multi-photo album empty, the
// reverse of the three-lens case.
TEST_F(CaptureTest, ATwoLensSequenceOfPngPhotosEndsInTheDualPhotosAlbum) {
    app::ViewController& c = startWithCamera({kWide, kFront});
    c.loadAppPreferences();
    defaults.setString(key("outputStates"), "on,on");
    defaults.setString(key("separatePhotoFileFormat"), "png");
    defaults.setString(app::keys::saveOriginalCopyPreference, "cropped");
    c.cameraOutputModesState = {std::string("on"), std::string("on")};
    for (const char* title : capture::kApplicationAlbums) c.fetchOrCreatePhotoAlbum(title);
    ASSERT_TRUE(loop.waitFor([&] { return c.photoAlbumCreationsPending.empty(); }));

    c.TriggerPhotoCapture();
    runUntilIdle();
    // Two plain photos, two cropped copies, the multi-photo and its cache-file asset.
    ASSERT_TRUE(loop.waitFor([&] { return library().assets().size() >= 6; }));
    loop.runFor(0.5);
    EXPECT_EQ(library().assets().size(), 6u);

    auto album = [&](const char* title) { return library().assetsInCollection(*c.photoAlbumWithTitle(title)); };
    // An unreadable file would also give false here, so "carries none" means something only
    // together with the decoding of each asset at the end.
    auto metadata = [](const photos::Asset& a) {
        const std::string text = fnd::readFile(a.file).value_or("");
        const auto p = img::readPhotoProperties(std::vector<std::uint8_t>(text.begin(), text.end()));
        return p && p->tags.count("Exif.Image.Make") > 0;
    };
    const auto separate = album(capture::kSeparateAlbum);
    const auto dual = album(capture::kDualPhotosAlbum);
    const auto originals = album(capture::kOriginalsAlbum);
    ASSERT_EQ(separate.size(), 3u) << "two photos and the multi-photo's cache file";
    ASSERT_EQ(dual.size(), 1u);
    ASSERT_EQ(originals.size(), 2u);
    EXPECT_TRUE(album(capture::kMultiPhotosAlbum).empty());
    // The first two are the photos in shooting order; the cache file comes third and is checked on
    // its own below.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(separate[i].format, "png");
        EXPECT_FALSE(metadata(separate[i])) << "a png photo carries none";
        // The copies keep their metadata even though the separate photos are set to png.
        EXPECT_TRUE(metadata(originals[i]));
    }
    // The png setting applies to the separate photos only, not to the multi-photo's cache file.
    EXPECT_EQ(separate[2].format, "jpg");
    EXPECT_FALSE(metadata(separate[2])) << "the cache file's asset carries none";
    EXPECT_TRUE(metadata(dual[0]));
    for (const auto* list : {&separate, &dual, &originals})
        for (const photos::Asset& a : *list) EXPECT_TRUE(img::decodeFile(a.file.string())) << a.file;
    EXPECT_TRUE(fs::exists(documents() / "image_cache" / (c.lastEditorCacheFileName + ".image")));
    EXPECT_EQ(c.lastEditorCacheFileName, "261219-102030");
}

TEST_F(CaptureTest, ASequenceOfTheSameSecondAsAnEarlierOneGetsItsOwnFolder) {
    app::ViewController& c = startWithCamera({kWide});
    // Stands in for an earlier sequence and takes the name that the first stamp, at second 30,
    // would give.
    fs::create_directories(documents() / "image_cache/raw_captures/261219-102030");
    c.TriggerPhotoCapture();
    runUntilIdle();
    // The suffix goes to the folder and to the photo inside it alike, so the two names stay equal.
    const std::string name = "261219-102030_2";
    EXPECT_TRUE(fs::exists(documents() / "image_cache/raw_captures" / name / (name + ".image")));
    EXPECT_EQ(defaults.stringForKey(app::keys::lastPictureTakenFileFolderName), "image_cache/raw_captures/" + name);
    EXPECT_EQ(c.lastEditorCacheFileName, name);
    EXPECT_TRUE(fs::is_empty(documents() / "image_cache/raw_captures/261219-102030")) << "the earlier folder untouched";
}

TEST_F(CaptureTest, ThePhotoIsTurnedByHowTheDeviceIsHeld) {
    for (auto held : {dev::DeviceOrientation::LandscapeLeft, dev::DeviceOrientation::LandscapeRight,
                      dev::DeviceOrientation::PortraitUpsideDown, dev::DeviceOrientation::Unknown}) {
        SCOPED_TRACE(static_cast<int>(held));
        device.setOrientation(held);
        app::ViewController& c = startWithCamera({kWide, kFront});
        c.TriggerPhotoCapture();
        runUntilIdle();
        // The clock runs on from round to round, so the stamp differs each time and the folder
        // name is read back rather than written out.
        const std::string folder = *defaults.stringForKey(app::keys::lastPictureTakenFileFolderName);
        for (const auto& entry : fs::directory_iterator(documents() / folder)) {
            // The description files lie in the same folder and are not pictures.
            if (entry.path().extension() != ".image") continue;
            const img::Image saved = img::decodeFile(entry.path().string())->upright();
            if (held == dev::DeviceOrientation::Unknown) {
                EXPECT_EQ(saved.pixelHeight(), 64) << "saved as received";
                continue;
            }
            // The world as the rig's lens saw it, turned back upright: red top left.
            const bool sideways = held != dev::DeviceOrientation::PortraitUpsideDown;
            // Held sideways, the 64 by 48 sensor picture stays landscape; upside down it becomes a
            // 48 by 64 portrait, turned so that red is again top left.
            EXPECT_EQ(saved.pixelWidth(), sideways ? 64 : 48) << entry.path();
            EXPECT_TRUE(near(saved.pixel(3, 3), {255, 0, 0, 255})) << entry.path();
        }
        // The orientation is written as the enum's number and closes the text. Unknown is recorded
        // too, although the picture is then not turned.
        EXPECT_THAT(fileText(documents() / folder / "original_filtering_choices_multi.txt.txt"),
                    ::testing::EndsWith("#orientation#" + std::to_string(static_cast<int>(held)) + "#orientation#"));
        TearDownController();
        // The store still names this round's folder. With the folder gone, a next round that saved
        // nothing would fail on the missing directory instead of reading these photos again.
        fs::remove_all(documents() / "image_cache");
    }
}

}  // namespace
}  // namespace capturetest
