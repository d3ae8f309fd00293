// The library side of the output: metadata read back with exiv2, albums,
// authorisation answers and failed saves.

#include <future>

#include "app/SettingsKeys.h"
#include "capture/OutputRouting.h"
#include "platform/foundation/Locale.h"
#include "platform/image/Metadata.h"
#include "tests/capture/CaptureFixture.h"

namespace capturetest {
namespace {

// An unreadable file gives an empty vector, not an error, so a failed read shows up later when the
// properties are looked for.
std::vector<std::uint8_t> fileBytes(const fs::path& path) {
    const std::string text = fnd::readFile(path).value_or("");
    return {text.begin(), text.end()};
}

class LibrarySaveTest : public CaptureTest {
protected:
    // Saves a small photo as the output pass does and waits for the library's answer.
    bool saveAndWait(app::ViewController& c, const std::optional<dev::Location>& location) {
        // The log keeps the lines of earlier saves in the same test, so the answers are counted
        // before the save starts and the wait looks for one more. Counting afterwards could miss
        // an answer that had already arrived.
        const std::size_t before = log.count("Image saved successfully") + countPrefix("Error saving image: ");
        c.saveImageWithMetadata(quadrantScene(8), c.photoMetadata(location),
                                [&c](bool ok, const std::optional<photos::Error>& e) { c.logImageSaveResult(ok, e); });
        // True means that an answer came, whether success or failure; false means that the wait
        // ended without one. A test that cares about the outcome has to look at the log or the
        // assets as well.
        return loop.waitFor(
            [&] { return log.count("Image saved successfully") + countPrefix("Error saving image: ") > before; });
    }
    std::size_t countPrefix(const std::string& prefix) const {
        std::size_t n = 0;
        // rfind with position 0 matches at the start of the line and nowhere else, and the
        // comparison adds 0 or 1. Error lines carry a message after the prefix, so an exact count
        // of the line would not find them.
        for (const std::string& line : log.lines()) n += line.rfind(prefix, 0) == 0;
        return n;
    }
    std::optional<img::PhotoPropertiesReadBack> lastAssetProperties() {
        const auto assets = library().assets();
        if (assets.empty()) return std::nullopt;
        // Takes the last asset in the list as the newest, so call it after saveAndWait has
        // returned and before another save begins.
        return img::readPhotoProperties(fileBytes(assets.back().file));
    }
    static dev::Location at(double latitude, double longitude) {
        dev::Location l;
        l.coordinate = {latitude, longitude};
        return l;
    }
};

TEST_F(LibrarySaveTest, TheMetadataReadsBackWithExiv2) {
    app::ViewController& c = controller();
    // The preset number selects the row of names expected in the Software tag below; the two must
    // stay in step.
    c.currentFilterPresetNumber = 3;
    defaults.setBool(app::keys::saveGPSCoordinates, true);
    ASSERT_TRUE(saveAndWait(c, at(-33.5, 151.25)));
    auto p = lastAssetProperties();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->tags["Exif.Image.Make"], "Vordel");
    EXPECT_EQ(p->tags["Exif.Image.Model"], "1.7.9");
    EXPECT_EQ(p->tags["Exif.Image.ImageDescription"], "Vordel v 1.7.9");
    EXPECT_EQ(p->properties.exif.userComment, "Taken with Vordel photo app version 1.7.9.");
    const auto& row = c.insaturatorPresetNames[3];
    // The two names of the preset row are stored as one text in the form of a list: ["first",
    // "second"].
    EXPECT_EQ(p->tags["Exif.Image.Software"], "[\"" + row[0] + "\", \"" + row[1] + "\"]");
    ASSERT_TRUE(p->hasGpsBlock());
    // EXIF keeps the sign of a coordinate apart from its value: -33.5 is written as 33.5 with the
    // reference S. The properties read back further down join the two again, which is why they are
    // compared with the signed numbers.
    EXPECT_EQ(p->tags["Exif.GPSInfo.GPSLatitudeRef"], "S");
    EXPECT_EQ(p->tags["Exif.GPSInfo.GPSLongitudeRef"], "E");
    ASSERT_TRUE(p->properties.gps);
    EXPECT_NEAR(p->properties.gps->latitude, -33.5, 1e-6);
    EXPECT_NEAR(p->properties.gps->longitude, 151.25, 1e-6);
    EXPECT_TRUE(log.contains("gpsgps written"));
    // The log may say that a position was written but must not reveal it, so every line is
    // searched for the digits of the latitude.
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("33.5"), std::string::npos) << line;

    // The opposite signs cover the other two references, N and W.
    ASSERT_TRUE(saveAndWait(c, at(12.5, -70.25)));
    p = lastAssetProperties();
    EXPECT_EQ(p->tags["Exif.GPSInfo.GPSLatitudeRef"], "N");
    EXPECT_EQ(p->tags["Exif.GPSInfo.GPSLongitudeRef"], "W");

    // The setting is still on here, so the missing location alone has to leave out the GPS block.
    ASSERT_TRUE(saveAndWait(c, std::nullopt));
    EXPECT_FALSE(lastAssetProperties()->hasGpsBlock()) << "no location known: no GPS block";

    defaults.setBool(app::keys::saveGPSCoordinates, false);
    // This is the same location as in the first save, so the setting alone makes the difference.
    // The Make tag checked below shows that the rest of the metadata is still written.
    ASSERT_TRUE(saveAndWait(c, at(-33.5, 151.25)));
    p = lastAssetProperties();
    EXPECT_FALSE(p->hasGpsBlock()) << "saving locations off: no GPS block";
    EXPECT_EQ(p->tags["Exif.Image.Make"], "Vordel");
    EXPECT_TRUE(log.contains("gps prefs are false"));
}

TEST_F(LibrarySaveTest, AnImageWithoutAPictureIsError101) {
    app::ViewController& c = controller();
    // An empty image is refused before anything reaches the library, and the callback runs within
    // this call: the log and the alert are checked right after it without running the loop.
    c.saveImageWithMetadata(img::Image(), c.photoMetadata(std::nullopt),
                            [&c](bool ok, const std::optional<photos::Error>& e) { c.logImageSaveResult(ok, e); });
    EXPECT_TRUE(log.contains("Error saving image: Unable to create CIImage"));
    EXPECT_EQ(c.alertTextDisplayUITextView->text(), fnd::localized("photo not saved"));
}

TEST_F(LibrarySaveTest, AFailedSaveAlertsAndLosesNothingSavedBefore) {
    app::ViewController& c = controller();
    ASSERT_TRUE(saveAndWait(c, std::nullopt));
    // Clears the alert, so the text found later can only come from the second save.
    c.alertTextDisplayUITextView->setText("");
    // The hook goes in after the first save, which has to succeed to leave an asset that the
    // failure could damage. From here on each fault point of the library reports a failure.
    library().setFaultHook([](photos::FaultPoint) { return photos::FaultAction::Fail; });
    // True here still means just that an answer came; the next line shows that it was an error.
    ASSERT_TRUE(saveAndWait(c, std::nullopt));
    EXPECT_EQ(countPrefix("Error saving image: "), 1u);
    EXPECT_EQ(c.alertTextDisplayUITextView->text(), fnd::localized("photo not saved"));
    const auto assets = library().assets();
    // One asset means that the failed save left no entry behind, and decoding its file shows that
    // the earlier photo is still whole.
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_TRUE(img::decodeFile(assets[0].file.string()));
}

TEST(LibrarySaveTexts, TheFailedSaveAlertIsInBothLanguages) {
    fnd::Localization& tables = fnd::Localization::shared();
    for (const char* language : {"en", "fr"}) {
        tables.load(fs::path(VORDEL_SOURCE_DIR) / "resources", std::string(language));
        EXPECT_TRUE(tables.has("photo not saved")) << language;
    }
    // The tables are shared by the whole process, so whatever the loop loaded would otherwise stay
    // in place for tests that run later.
    tables.load(fs::path(VORDEL_SOURCE_DIR) / "no-bundle", std::nullopt);
}

TEST_F(LibrarySaveTest, AlbumsAreCreatedOnceAndAnswersComeBackOnTheMainLoop) {
    app::ViewController& c = controller();
    // The library's writer is held until the pending state has been looked
    // at: a writer that ran first would make the album before the second call.
    std::promise<void> release;
    // A shared future can be copied into the hook and waited on any number of times, so each fault
    // point the writer reaches can block on the same signal. Once the promise is set, later waits
    // return at once.
    std::shared_future<void> released = release.get_future().share();
    library().setFaultHook([released](photos::FaultPoint) {
        released.wait();
        return photos::FaultAction::Continue;
    });
    EXPECT_TRUE(c.fetchOrCreatePhotoAlbum(capture::kSeparateAlbum));
    // True comes back although no album exists yet. This second call must not start another
    // creation; the count of one album further down proves it.
    EXPECT_TRUE(c.fetchOrCreatePhotoAlbum(capture::kSeparateAlbum)) << "the creation still pending";
    EXPECT_FALSE(c.assetCollection) << "unchanged while the album is missing";
    // The release has to come before the wait below: the writer is blocked in the hook until then,
    // and the pending list could not empty.
    release.set_value();
    library().setFaultHook(nullptr);
    // The creation's answer is handled on the main loop, so the loop must run before the pending
    // entry goes away.
    ASSERT_TRUE(loop.waitFor([&] { return c.photoAlbumCreationsPending.empty(); }));
    EXPECT_EQ(library()
                  .fetchAssetCollections(photos::AssetCollectionType::Album, photos::AssetCollectionSubtype::Any,
                                         photos::FetchOptions::withTitle(capture::kSeparateAlbum))
                  .size(),
              1u);
    // The album exists now, so this call finds it and makes it the current collection, which the
    // two earlier calls could not do.
    EXPECT_TRUE(c.fetchOrCreatePhotoAlbum(capture::kSeparateAlbum));
    ASSERT_TRUE(c.assetCollection);
    EXPECT_EQ(c.assetCollection->localizedTitle, capture::kSeparateAlbum);

    // Not determined: the request's answer sets the flag on a later turn of the main loop.
    c.photoAlbumAccessAuthorized = false;
    library().setAuthorizationStatus(photos::AuthorizationStatus::NotDetermined);
    library().setRequestAnswer(photos::AuthorizationStatus::Authorized);
    // The call returns false without waiting for the user's answer. The flag stays false until
    // runPending has run the handler, so code that follows this call directly cannot count on
    // access.
    EXPECT_FALSE(c.fetchOrCreatePhotoAlbum(capture::kOriginalsAlbum));
    EXPECT_TRUE(log.contains("error phalbum"));
    EXPECT_FALSE(c.photoAlbumAccessAuthorized);
    loop.runPending();
    EXPECT_TRUE(c.photoAlbumAccessAuthorized);
    c.photoLibraryAuthorizationHandler(photos::AuthorizationStatus::Denied);
    EXPECT_FALSE(c.photoAlbumAccessAuthorized);
    // The flag is already false from the denial, so this shows that Limited does not set it.
    c.photoLibraryAuthorizationHandler(photos::AuthorizationStatus::Limited);
    EXPECT_FALSE(c.photoAlbumAccessAuthorized) << "a higher status leaves the flag";
}

TEST_F(LibrarySaveTest, TheCachedMultiPhotoJoinsTheCurrentAlbumAndNoCacheAlbumIsMade) {
    app::ViewController& c = controller();
    // The albums are made up front, and the wait lets their creations finish, so that the list of
    // titles at the end is complete and a fifth album would stand out.
    for (const char* title : capture::kApplicationAlbums) c.fetchOrCreatePhotoAlbum(title);
    ASSERT_TRUE(loop.waitFor([&] { return c.photoAlbumCreationsPending.empty(); }));
    // Sets the current album by hand, because the photo below is expected to join whichever album
    // is current.
    c.assetCollection = c.photoAlbumWithTitle(capture::kSeparateAlbum);
    ASSERT_TRUE(c.saveImageToCache(quadrantScene(8), "shot.image", "image_cache"));
    // The name is passed without the ".image" it was stored under. True comes back before the
    // library has finished; the log line awaited below marks the end.
    EXPECT_TRUE(c.addCachedImageFileToAlbum("shot", "image_cache", "test"));
    ASSERT_TRUE(loop.waitFor([&] { return log.contains("yeah"); }));
    EXPECT_EQ(c.assetCollection->localizedTitle, capture::kSeparateAlbum) << "no album \"test\": unchanged";
    EXPECT_EQ(library().assetsInCollection(*c.assetCollection).size(), 1u);
    std::vector<std::string> titles;
    for (const auto& album :
         library().fetchAssetCollections(photos::AssetCollectionType::Album, photos::AssetCollectionSubtype::Any))
        titles.push_back(album.localizedTitle);
    EXPECT_THAT(titles, ::testing::UnorderedElementsAre("Vordel separate", "Vordel dualphotos", "Vordel multiphotos",
                                                        "Vordel originals"));
}

}  // namespace
}  // namespace capturetest
