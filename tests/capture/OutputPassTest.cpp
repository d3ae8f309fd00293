// The per-image output pass on captures handed in directly: turns, original
// copies, the routes of the separate photo and the previews.

#include <algorithm>
#include <random>

#include "app/SettingsKeys.h"
#include "capture/ImageHelpers.h"
#include "capture/OutputRouting.h"
#include "platform/image/Metadata.h"
#include "tests/capture/CaptureFixture.h"

namespace capturetest {
namespace {

// Feeds hand-made captures through the output pass, so no camera or sequence has to run. A test
// calls ready for a controller with its lens vectors filled, adds captures to the parallel
// sequence vectors, then runs processCapturedImageSequence, which turns and crops them, sends them
// to the albums and previews, and returns the strip's measures through its two arguments. Saves
// finish on the loop, so the library is read after waiting for a number of assets. The last tests
// call the strip's composing and saving directly.
class OutputPassTest : public CaptureTest {
protected:
    // A controller with `lenses` back lenses of native and capture ratio 4/3,
    // the four albums made, every treatment off and the separate output on.
    app::ViewController& ready(int lenses) {
        app::ViewController& c = controller();
        // Discovery does not run here, so the vectors that the pass indexes by lens number are
        // filled by hand, one entry per lens.
        c.cameraSide.assign(lenses, "back");
        c.cameraCaptureWidthHeightRatio.assign(lenses, 4.0 / 3.0);
        c.cameraOriginalWidthHeightRatio.assign(lenses, 4.0 / 3.0);
        // The first entry belongs to the multi output, the second to the separate one.
        c.cameraOutputModesState = {std::string("off"), std::string("on")};
        for (const char* kind : {"multi", "separate"})
            defaults.setString(app::outputPresetKey(kind, app::keys::photoFilmulatorState, "preset1"), "off");
        c.photoAlbumAccessAuthorized = true;
        for (const char* title : capture::kApplicationAlbums) c.fetchOrCreatePhotoAlbum(title);
        // Albums are created on the loop. Until they exist a save has no album to go to, so no
        // capture is handed over before this.
        EXPECT_TRUE(loop.waitFor([&] { return c.photoAlbumCreationsPending.empty(); }));
        return c;
    }
    // A capture as the camera delivers it: the quadrant scene in the sensor's
    // frame (40 x 30 stored) under the quarter-turned tag, shown 30 x 40.
    void addCapture(app::ViewController& c, int lens) {
        const img::Image upright = quadrantScene(40);
        img::Image portrait = sensorFrameCapture(upright);
        // The three vectors share one index: picture, lens and coordinates of a capture are found
        // at the same position, so they must grow together.
        c.capturedImageSequence.push_back(portrait);
        c.capturedImageOriginCameraNumber.push_back(lens);
        c.capturedImageSequenceGPSCoordinates.push_back(std::nullopt);
        c.capturedImage = portrait.upright();
    }
    static img::Image sensorFrameCapture(const img::Image& scene) {
        // 30 x 40 upright, then stored turned: bitmap 40 x 30 with tag Right.
        img::PixelBytes rgba;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 30; ++x) {
                // Squeezes 40 columns into 30 and keeps all four quadrants. Column 14 reads 14 *
                // 40 / 30 = 18 and column 15 reads 20, so the colours still change in the middle.
                const img::Pixel p = scene.pixel(x * 40 / 30, y);
                rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
            }
        const img::Image upright = img::Image::fromRGBA(30, 40, std::move(rgba));
        // The first tag makes upright turn the pixels by a quarter, giving 40 x 30. The Right tag
        // then asks for the opposite turn, so the picture is shown as the 30 x 40 scene again.
        return upright.withOrientation(img::Orientation::Left).upright().withOrientation(img::Orientation::Right);
    }
    std::vector<photos::Asset> album(app::ViewController& c, const char* title) {
        // An album that is not there counts as empty, so a test can check for no saves without a
        // special case.
        const auto a = c.photoAlbumWithTitle(title);
        return a ? library().assetsInCollection(*a) : std::vector<photos::Asset>{};
    }
    void waitForSaves(std::size_t count) {
        // Counts the assets of the whole library, not of one album.
        ASSERT_TRUE(loop.waitFor([&] { return library().assets().size() >= count; }));
    }
};

TEST_F(OutputPassTest, FaceUpCapturesAreDrawnUprightWithTheirOwnShape) {
    app::ViewController& c = ready(1);
    // A device lying flat gives no direction to turn to, so the capture has to keep its own
    // portrait shape.
    device.setOrientation(dev::DeviceOrientation::FaceUp);
    c.currentPresetSeparateOutputRatioNumber = 0;  // IG: 0.8 to 1.91
    addCapture(c, 0);
    double maxHeight = 0, totalWidth = 0;
    c.processCapturedImageSequence(maxHeight, totalWidth);
    EXPECT_EQ(c.capturedImageSequence[0].orientation(), img::Orientation::Up);
    EXPECT_EQ(c.capturedImageSequence[0].size(), (img::Size{30, 40}));
    // Portrait shape 0.75 < 0.8: side margins on a 32 x 40 canvas, the picture upright in the middle.
    const img::Image shown = c.wholeScreenEditorViewButton->image(ui::ControlState::Normal);
    // 40 * 0.8 = 32, which leaves (32 - 30) / 2 = 1 white column on each side.
    EXPECT_EQ(shown.pixelWidth(), 32);
    EXPECT_EQ(shown.pixelHeight(), 40);
    EXPECT_TRUE(near(shown.pixel(0, 20), {255, 255, 255, 255})) << "white margin";
    EXPECT_TRUE(near(shown.pixel(4, 4), {255, 0, 0, 255})) << "red top left";
    EXPECT_TRUE(near(shown.pixel(4, 35), {0, 0, 255, 255})) << "blue bottom left";
}

TEST_F(OutputPassTest, OriginalCopiesAreTurnedLikeThePhoto) {
    app::ViewController& c = ready(1);
    device.setOrientation(dev::DeviceOrientation::LandscapeLeft);
    // With both outputs off, the original copies are the only assets, one from each round.
    c.cameraOutputModesState = {std::string("off"), std::string("off")};
    for (const char* copies : {"full_size", "cropped"}) {
        defaults.setString(app::keys::saveOriginalCopyPreference, copies);
        // Only the pictures are cleared. The lens list keeps growing, but its first entry is still
        // lens 0, which is the one the new first picture needs.
        c.capturedImageSequence.clear();
        addCapture(c, 0);
        double maxHeight = 0, totalWidth = 0;
        c.processCapturedImageSequence(maxHeight, totalWidth);
    }
    waitForSaves(2);
    const auto copies = album(c, capture::kOriginalsAlbum);
    ASSERT_EQ(copies.size(), 2u);
    for (const photos::Asset& a : copies) {
        // Turned upright after decoding, so it does not matter whether the file stores turned
        // pixels or an orientation tag.
        const img::Image saved = img::decodeFile(a.file.string())->upright();
        EXPECT_EQ(saved.pixelWidth(), 40) << "landscape, as the photo";
        EXPECT_EQ(saved.pixelHeight(), 30);
        EXPECT_EQ(c.capturedImageSequence.back().size(), (img::Size{40, 30}));
    }
}

TEST_F(OutputPassTest, EveryFileFormatOfTheSeparatePhoto) {
    struct Case {
        const char* format;
        const char* stored;
        bool metadata;
    };
    // Both JPEG settings carry the camera's tags, while the PNG is saved without them.
    for (const Case& k : {Case{"png", "png", false}, Case{"jpg max", "jpg", true}, Case{"jpg min", "jpg", true}}) {
        SCOPED_TRACE(k.format);
        app::ViewController& c = ready(3);
        defaults.setString(app::outputPresetKey("separate", app::keys::photoFileFormat, "preset1"), k.format);
        for (int lens = 0; lens < 3; ++lens) addCapture(c, lens);
        log.clear();
        double maxHeight = 0, totalWidth = 0;
        c.processCapturedImageSequence(maxHeight, totalWidth);
        waitForSaves(3);
        const auto saved = album(c, capture::kSeparateAlbum);
        ASSERT_EQ(saved.size(), 3u);
        for (const photos::Asset& a : saved) {
            EXPECT_EQ(a.format, k.stored);
            const std::string text = fnd::readFile(a.file).value_or("");
            const auto props = img::readPhotoProperties(std::vector<std::uint8_t>(text.begin(), text.end()));
            // The properties may be absent altogether, so their presence is tested before the tag
            // is looked up.
            EXPECT_EQ(props.has_value() && props->tags.count("Exif.Image.Make") > 0, k.metadata);
            EXPECT_TRUE(img::decodeFile(a.file.string()));
        }
        EXPECT_EQ(log.count("alert: separate photo"), 3u);
        EXPECT_EQ(maxHeight, 0) << "the multi output is off";
        // Both buttons must share one bitmap, not hold two equal pictures.
        EXPECT_EQ(c.lastPictureTakenPreviewButton->image(ui::ControlState::Normal).bitmap(),
                  c.wholeScreenEditorViewButton->image(ui::ControlState::Normal).bitmap())
            << "both show the last photo";
        TearDownController();
        // Each format gets an empty library of its own, so the next wait for 3 assets cannot be
        // met by those saved here. The controller is gone before the library is replaced.
        photos::PhotoLibrary::setShared(std::make_unique<photos::PhotoLibrary>(home.path() / k.format));
    }
}

TEST_F(OutputPassTest, TheReadBackCheckReadsThePhotoAboutToBeSaved) {
    app::ViewController& c = ready(1);
    defaults.setString(app::keys::saveOriginalCopyPreference, "cropped");
    addCapture(c, 0);
    c.capturedImage = img::Image();  // the last capture has no JPEG form: it does not stop the photos
    double maxHeight = 0, totalWidth = 0;
    c.processCapturedImageSequence(maxHeight, totalWidth);
    // One asset is the separate photo and the other its cropped original; each must reach its own
    // album.
    waitForSaves(2);
    EXPECT_EQ(album(c, capture::kSeparateAlbum).size(), 1u);
    EXPECT_EQ(album(c, capture::kOriginalsAlbum).size(), 1u);
}

TEST_F(OutputPassTest, ANoRatioCaptureKeepsItsPictureAndClearsTheFlag) {
    app::ViewController& c = ready(2);
    // A ratio of 1.0 would cut 30 x 40 down to 30 x 30, so a crop that should not happen shows in
    // the size.
    c.cameraCaptureWidthHeightRatio = {1.0, 1.0};
    defaults.setString(app::keys::saveOriginalCopyPreference, "full_size");
    c.cameraOutputModesState = {std::string("on"), std::string("off")};
    c.noRatioTriggerFlag = true;
    addCapture(c, 0);
    addCapture(c, 1);
    double maxHeight = 0, totalWidth = 0;
    c.processCapturedImageSequence(maxHeight, totalWidth);
    EXPECT_FALSE(c.noRatioTriggerFlag);
    // The second picture is checked because the flag has to hold for the whole sequence. Cleared
    // after the first capture, it would let this one be cropped.
    EXPECT_EQ(c.capturedImageSequence[1].size(), (img::Size{30, 40})) << "no crop to 1.0";
    EXPECT_EQ(maxHeight, 40);
    // The widths add up, 30 + 30, while the height is the largest one.
    EXPECT_EQ(totalWidth, 60);
    // There is no save to wait for, so the loop gets half a second in which an unwanted copy would
    // appear.
    loop.runFor(0.5);
    EXPECT_TRUE(album(c, capture::kOriginalsAlbum).empty()) << "no copies";

    c.capturedImageSequence.clear();
    addCapture(c, 0);
    maxHeight = totalWidth = 0;
    c.processCapturedImageSequence(maxHeight, totalWidth);
    // With the flag gone the same capture is cut to 1.0, which keeps the width of 30.
    EXPECT_EQ(c.capturedImageSequence[0].size(), (img::Size{30, 30})) << "the next capture is cropped";
}

TEST_F(OutputPassTest, TheStripIsComposedAtItsOwnOrTheOutputSize) {
    app::ViewController& c = controller();
    c.capturedImageSequence = {img::Image::filled(30, 40, {255, 0, 0, 255}),
                               img::Image::filled(40, 30, {0, 0, 255, 255})};
    // maxHeight 40; the second photo is drawn 53 wide (round(53.33)) from x = 30.
    struct Case {
        cg::Size canvas;
        int redUpTo;
    };
    // The first canvas is the strip's own size, 30 + 53 by 40. The second is twice as high, so
    // everything is scaled by 80 / 40 = 2 and the seam moves from 30 to 60.
    for (const Case& k : {Case{{83, 40}, 30}, Case{{166, 80}, 60}}) {
        const img::Image M = c.composeMultiPhotoSideBySide(k.canvas, cg::Color::white(), 40);
        EXPECT_EQ(M.size(), (img::Size{k.canvas.width, k.canvas.height}));
        EXPECT_TRUE(near(M.pixel(k.redUpTo - 1, 5), {255, 0, 0, 255}));
        // One column past the seam is skipped, since scaling may blend the two colours there.
        EXPECT_TRUE(near(M.pixel(k.redUpTo + 1, 5), {0, 0, 255, 255}));
    }
}

// The multi-photo's cache file is its best JPEG and joins the library first;
// then its copy, capped to the last capture's longer side, read back and
// saved with the metadata. Lines and assets come in that order.
TEST_F(OutputPassTest, TheMultiPhotoIsCachedThenItsCopySavedInThatOrder) {
    app::ViewController& c = ready(2);
    // Noise makes the files of quality 1.0 and 0.9 differ clearly, so the byte comparisons below
    // can tell them apart.
    img::PixelBytes rgba(60 * 40 * 4, 0);
    std::mt19937 random(5);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = i % 4 == 3 ? 255 : std::uint8_t(random());
    const img::Image M = img::Image::fromRGBA(60, 40, std::move(rgba));
    c.capturedImageSequence = {img::Image::filled(30, 40, {255, 0, 0, 255}),
                               img::Image::filled(30, 40, {0, 0, 255, 255})};
    // Its longer side of 40 caps the copy: 60 x 40 becomes 40 x 26.67, rounded to the 27 in the
    // log line.
    c.capturedImage = c.capturedImageSequence.back();
    c.lastEditorCacheFileName = "261219-102030";
    log.clear();
    c.saveMultiPhoto(M);
    waitForSaves(2);

    const std::string cacheFile = fnd::readFile(documents() / "image_cache/261219-102030.image").value_or("");
    const auto best = img::encodeJPEG(M, 1.0);
    EXPECT_EQ(cacheFile, std::string(best->begin(), best->end()));

    const std::vector<std::string> lines = log.lines();
    // A line that is not found gives the number of lines, one past the last valid position.
    auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    const auto order = {at("could save last image 261219-102030"), at("multi photo reads back as 40 x 27"),
                        at("gpsgps none"), at("gps prefs are false")};
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << "the lines in their order";
    // Missing lines at the end would still count as sorted, so the largest position must also lie
    // inside the log.
    EXPECT_LT(*std::max_element(order.begin(), order.end()), static_cast<std::ptrdiff_t>(lines.size()));

    const std::vector<photos::Asset> assets = library().assets();
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(fnd::readFile(assets[0].file).value_or(""), cacheFile) << "the cache file first";
    const img::Image copy = *capture::scaleAndRotateImage(M, 40);
    // Repeats the save step by step: one pass through a JPEG at 1.0, the final encoding at 0.9,
    // then the metadata. Leaving out the first pass would change the bytes.
    const auto saved =
        img::writePhotoProperties(*img::encodeJPEG(*img::jpegRoundTrip(copy, 1.0), 0.9), c.photoMetadata(std::nullopt));
    EXPECT_EQ(fnd::readFile(assets[1].file).value_or(""), std::string(saved->begin(), saved->end()));
}

}  // namespace
}  // namespace capturetest
