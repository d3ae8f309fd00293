/*
 * Checks the file helpers against real files in a temporary home: images and texts cached under
 * the documents folder, read-only texts and paths in the bundle, and the hex names made from MD5
 * digests. Most tests call the free functions with an explicit root folder and compare both the
 * result and the captured log, since the log lines are part of the expected behaviour. A last test
 * goes through the controller to show that it passes its own folders on to the same operations.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/BundleFiles.h"
#include "app/CacheFiles.h"
#include "app/Md5Names.h"
#include "app/PlaceholderImage.h"
#include "platform/foundation/Log.h"

namespace {

namespace fs = std::filesystem;
using apptest::writeFile;
using Lines = std::vector<std::string>;

// Does without a controller or run loop. The two folder functions only compose paths; nothing
// exists below the home until a test or the code under test creates it, and some tests rely on
// that.
class Files : public ::testing::Test {
protected:
    fs::path documents() const { return home.path() / "Documents"; }
    fs::path bundle() const { return home.path() / "bundle"; }

    // Directory iteration has no fixed order, so the names are sorted before they are compared
    // with a list. The folder must exist, because this iterator throws when it cannot open it.
    std::vector<std::string> namesIn(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Searching backwards from position 0 can match only at the very start, so the rest of the
    // text is not scanned.
    static bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

    apptest::TempHome home;
};

// 4 x 2 pixels of distinct, saturated colours.
img::Image tinyImage() {
    // 4 x 2 pixels of four bytes make 32 values. Each alpha byte is 255, so a JPEG, which stores
    // no alpha, can give the same alpha back.
    const std::uint8_t rgba[] = {
        255, 0, 0, 255, 0,   255, 0, 255, 0, 0,   255, 255, 255, 255, 255, 255,
        0,   0, 0, 255, 255, 255, 0, 255, 0, 255, 255, 255, 128, 128, 128, 255,
    };
    return img::Image::fromRGBA(4, 2, img::PixelBytes(std::begin(rgba), std::end(rgba)));
}

TEST_F(Files, ExistsAndNotEmptyLogsTheSizeOrTheError) {
    writeFile(documents() / "image_cache" / "empty.image", "");
    writeFile(documents() / "image_cache" / "three.image", "abc");
    // The capture starts after the files are laid down, so the line counts below cover only the
    // calls under test.
    fnd::LogCapture log;

    EXPECT_FALSE(app::cachedFileExistsAndNotEmpty(documents(), "missing.image", "image_cache"));
    // An assertion that stops the test, because the next line indexes the first entry. Only the
    // prefix is compared there, as the rest of the error text is left open.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(startsWith(log.lines()[0], "Error: ")) << log.lines()[0];
    log.clear();

    EXPECT_FALSE(app::cachedFileExistsAndNotEmpty(documents(), "empty.image", "image_cache"));
    EXPECT_EQ(log.lines(), (Lines{"file size = 0"}));
    log.clear();

    EXPECT_TRUE(app::cachedFileExistsAndNotEmpty(documents(), "three.image", "image_cache"));
    EXPECT_EQ(log.lines(), (Lines{"file size = 3"}));
}

// A missing file, an empty one, bytes that are no picture, a missing folder and a missing
// documents root all end in the same result, so callers get a drawable image in each of these
// cases and need no error path.
TEST_F(Files, EveryFailedLoadReturnsTheSamePlaceholder) {
    writeFile(documents() / "image_cache" / "empty.image", "");
    writeFile(documents() / "image_cache" / "garbage.image", "this is no picture");
    const img::Image& placeholder = app::placeholderImage();
    // Without a bitmap here, the comparisons below could match on two empty images and prove
    // nothing.
    ASSERT_TRUE(placeholder.hasBitmap());

    fnd::LogCapture log;
    const img::Image missing = app::loadCachedImage(documents(), "never-saved.image", "image_cache");
    EXPECT_TRUE(log.contains("file does not exist"));
    EXPECT_FALSE(log.contains("file exists"));
    EXPECT_EQ(missing.bitmap(), placeholder.bitmap());

    EXPECT_EQ(app::loadCachedImage(documents(), "empty.image", "image_cache").bitmap(), placeholder.bitmap());
    EXPECT_EQ(app::loadCachedImage(documents(), "garbage.image", "image_cache").bitmap(), placeholder.bitmap());
    EXPECT_EQ(app::loadCachedImage(documents(), "x.image", "no/such/folder").bitmap(), placeholder.bitmap());
    EXPECT_EQ(app::loadCachedImage(home.path() / "nowhere", "x.image", "image_cache").bitmap(), placeholder.bitmap());
}

TEST_F(Files, SavedImageLoadsBackFromJpegOfFullQuality) {
    const img::Image image = tinyImage();
    ASSERT_TRUE(app::saveImageToCache(documents(), image, "multiImage.image", "image_cache"));

    const std::optional<std::string> bytes = fnd::readFile(documents() / "image_cache" / "multiImage.image");
    // Checks the optional before it is read, and the length before the first two bytes are looked
    // at.
    ASSERT_TRUE(bytes && bytes->size() > 2);
    EXPECT_EQ(static_cast<unsigned char>((*bytes)[0]), 0xFF);  // JPEG, whatever the name says
    EXPECT_EQ(static_cast<unsigned char>((*bytes)[1]), 0xD8);

    fnd::LogCapture log;
    const img::Image loaded = app::loadCachedImage(documents(), "multiImage.image", "image_cache");
    EXPECT_TRUE(log.contains("file exists"));
    ASSERT_EQ(loaded.pixelWidth(), 4);
    ASSERT_EQ(loaded.pixelHeight(), 2);
    // A failed load also returns an image with a bitmap, so the result has to be told apart from
    // the placeholder.
    EXPECT_NE(loaded.bitmap(), app::placeholderImage().bitmap());
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            const img::Pixel want = image.pixel(x, y), got = loaded.pixel(x, y);
            // JPEG is lossy even at full quality, hence a margin of 8 per channel. It is still
            // tight enough to notice colour being averaged across neighbouring pixels, which
            // differ strongly in this picture.
            EXPECT_NEAR(got.r, want.r, 8) << x << "," << y;
            EXPECT_NEAR(got.g, want.g, 8) << x << "," << y;
            EXPECT_NEAR(got.b, want.b, 8) << x << "," << y;
            EXPECT_EQ(got.a, 255);
        }
    }
    // The write went through a temporary file that is gone now.
    EXPECT_EQ(namesIn(documents() / "image_cache"), (std::vector<std::string>{"multiImage.image"}));
}

// Not even the documents folder exists at the start, so the first save has to create the whole
// chain of folders.
TEST_F(Files, SavingIntoANewFolderCreatesItOnceThenFindsIt) {
    const std::string folder = "image_cache/raw_captures/250101-120000";
    const std::string path = (documents() / "image_cache" / "raw_captures" / "250101-120000").string();
    fnd::LogCapture log;
    ASSERT_TRUE(app::saveImageToCache(documents(), tinyImage(), "a.image", folder));
    EXPECT_EQ(log.count("creating path " + path), 1u);
    EXPECT_TRUE(fs::is_directory(path));
    log.clear();

    // The trailing slash must not make a different folder: the logged path has none, and both
    // files end up side by side.
    ASSERT_TRUE(app::saveImageToCache(documents(), tinyImage(), "b.image", folder + "/"));
    EXPECT_EQ(log.lines(), (Lines{"path already exists " + path}));
    EXPECT_EQ(namesIn(path), (std::vector<std::string>{"a.image", "b.image"}));
}

// The failure must also leave no file behind, since an empty one would pass a plain existence
// check later.
TEST_F(Files, SavingAnImageWithoutBitmapFails) {
    EXPECT_FALSE(app::saveImageToCache(documents(), img::Image(), "none.image", "image_cache"));
    EXPECT_FALSE(fs::exists(documents() / "image_cache" / "none.image"));
}

// The suffix is added even to a name that already ends in it, so "multi.txt" is stored as
// "multi.txt.txt". Reader and writer apply the same rule, and changing one of them alone would
// make saved texts unreadable.
TEST_F(Files, TextFilesGetTxtAddedAndReadBackThroughTheSameRule) {
    const std::string folder = "image_cache/raw_captures/250101-120000";
    // The text writer does not create folders, unlike the image saver, so the test has to.
    fs::create_directories(documents() / folder);
    const std::string text = "#orientation#up#orientation#\n#lens#0#lens#\n";

    fnd::LogCapture log;
    app::writeCachedTextFile(documents(), "original_filtering_choices_multi.txt", text, folder);
    EXPECT_EQ(log.lines(), (Lines{"text file saved ok", "thththt " + text}));
    EXPECT_EQ(namesIn(documents() / folder), (std::vector<std::string>{"original_filtering_choices_multi.txt.txt"}));
    EXPECT_EQ(app::readCachedTextFile(documents(), "original_filtering_choices_multi.txt", folder), text);

    // The second text is shorter than the first, so any tail left over from the old contents would
    // show up in the reading.
    app::writeCachedTextFile(documents(), "original_filtering_choices_multi.txt", "second", folder);
    EXPECT_EQ(app::readCachedTextFile(documents(), "original_filtering_choices_multi.txt", folder), "second");
}

// Empty text with no log line is the answer for a missing file, so a caller cannot tell it from a
// file that is empty.
TEST_F(Files, ReadingAMissingTextFileGivesEmptyTextSilently) {
    fnd::LogCapture log;
    EXPECT_EQ(app::readCachedTextFile(documents(), "nothing.txt", "image_cache"), "");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(fs::is_directory(documents()));  // the reader makes the documents folder
}

TEST_F(Files, TextThatIsNoUtf8ReadsAsEmpty) {
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte, so the text is
    // malformed. The doubled suffix is the name the reader looks for.
    writeFile(documents() / "image_cache" / "bad.txt.txt", std::string("\xC3\x28", 2));
    EXPECT_EQ(app::readCachedTextFile(documents(), "bad.txt", "image_cache"), "");
}

TEST_F(Files, WritingIntoAMissingFolderLogsTheFailure) {
    fnd::LogCapture log;
    app::writeCachedTextFile(documents(), "marker.txt", "x", "image_cache/raw_captures/none");
    ASSERT_EQ(log.lines().size(), 1u);
    // The message names the final path with the added suffix. What follows "Error: " is left open,
    // as it depends on the cause.
    const std::string expected = "Failed writing to URL: file://" +
                                 (documents() / "image_cache/raw_captures/none/marker.txt.txt").string() + ", Error: ";
    EXPECT_TRUE(startsWith(log.lines()[0], expected)) << log.lines()[0];
    EXPECT_FALSE(fs::exists(documents() / "image_cache/raw_captures/none"));
}

// Subfolders go together with their files, and loose files go too, while the folder itself and its
// neighbours in image_cache stay.
TEST_F(Files, RemovingEmptiesTheFolderAndKeepsIt) {
    const fs::path raw = documents() / "image_cache" / "raw_captures";
    writeFile(raw / "250101-120000" / "a.image", "a");
    writeFile(raw / "250101-120000" / "a.image.txt.txt", "t");
    writeFile(raw / "stray.image", "s");
    writeFile(documents() / "image_cache" / "multiImage.image", "m");

    fnd::LogCapture log;
    app::removeAllCachedFiles(documents(), "image_cache/raw_captures/");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(fs::is_directory(raw));
    EXPECT_TRUE(fs::is_empty(raw));
    EXPECT_TRUE(fs::exists(documents() / "image_cache" / "multiImage.image"));

    app::removeAllCachedFiles(documents(), "image_cache/raw_captures/");  // empty: nothing to do
    EXPECT_TRUE(log.lines().empty());
}

// The parent folder exists and holds a file, so this also shows that a missing target does not
// make the removal fall back to the level above.
TEST_F(Files, RemovingFromAMissingFolderLogsAndDeletesNothing) {
    writeFile(documents() / "image_cache" / "multiImage.image", "m");
    fnd::LogCapture log;
    app::removeAllCachedFiles(documents(), "image_cache/raw_captures/");
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(fs::exists(documents() / "image_cache" / "multiImage.image"));
}

TEST_F(Files, RemovingRefusesEveryFolderNotBelowTheDocuments) {
    writeFile(home.path() / "x" / "precious", "p");
    writeFile(documents() / "image_cache" / "multiImage.image", "m");
    // The cases climb out directly, climb out after a valid first step, are absolute, or name the
    // documents folder itself. The last kind is refused too, because emptying it would delete
    // everything the app has saved.
    for (const char* folder : {"../x", "..", "image_cache/../../x", "/tmp", "", "/", ".", "./"}) {
        // A new capture for each folder, so that one line per refusal can be checked.
        fnd::LogCapture log;
        app::removeAllCachedFiles(documents(), folder);
        ASSERT_EQ(log.lines().size(), 1u) << folder;
        EXPECT_TRUE(startsWith(log.lines()[0], "refusing")) << log.lines()[0];
    }
    EXPECT_TRUE(fs::exists(home.path() / "x" / "precious"));
    EXPECT_TRUE(fs::exists(documents() / "image_cache" / "multiImage.image"));
}

TEST_F(Files, NamesAndFoldersThatLeaveTheDocumentsAreRefused) {
    // These files lie outside the documents but exist, so a path that was followed would find
    // something: "../settings.json" plus the added suffix leads exactly to this one.
    writeFile(home.path() / "settings.json.txt", "secret");
    writeFile(home.path() / "outside.image", "abc");
    fnd::LogCapture log;
    EXPECT_FALSE(app::saveImageToCache(documents(), tinyImage(), "../../escape.image", "image_cache"));
    EXPECT_FALSE(app::saveImageToCache(documents(), tinyImage(), "escape.image", "../.."));
    EXPECT_FALSE(fs::exists(home.path() / "escape.image"));
    EXPECT_FALSE(fs::exists(documents()));  // nothing was created for a refused path
    EXPECT_EQ(app::readCachedTextFile(documents(), "../settings.json", ""), "");
    EXPECT_FALSE(app::cachedFileExistsAndNotEmpty(documents(), "../outside.image", ""));
    EXPECT_FALSE(app::cachedFileExistsLocally(documents(), "outside.image", ".."));
    // The outside file holds no picture, so the placeholder alone would not prove a refusal; the
    // log checks at the end do.
    EXPECT_EQ(app::loadCachedImage(documents(), "../outside.image", "").bitmap(), app::placeholderImage().bitmap());
    app::writeCachedTextFile(documents(), "../../written", "x", "image_cache");
    EXPECT_FALSE(fs::exists(home.path() / "written.txt"));
    for (const std::string& line : log.lines()) EXPECT_TRUE(startsWith(line, "refusing")) << line;
    // Seven calls above leave the documents folder, two saves, one text read, two existence
    // checks, one image load and one text write, and each must log exactly one refusal.
    EXPECT_EQ(log.lines().size(), 7u);
}

// The file is empty on purpose: this check asks only for presence, whereas
// cachedFileExistsAndNotEmpty would answer false for it.
TEST_F(Files, ExistsLocallyLogsEitherWay) {
    writeFile(documents() / "image_cache" / "shot.image", "");
    fnd::LogCapture log;
    EXPECT_TRUE(app::cachedFileExistsLocally(documents(), "shot.image", "image_cache"));
    EXPECT_FALSE(app::cachedFileExistsLocally(documents(), "other.image", "image_cache"));
    EXPECT_EQ(log.lines(), (Lines{"photo is local", "file does not exist locally"}));
}

TEST_F(Files, BundleTextsAndPaths) {
    writeFile(bundle() / "frameskins" / "paula6" / "1" / "info.txt", "Paula six\n");
    writeFile(bundle() / "frameskins" / "paula6" / "1" / "top.png", "png");
    // Neither 0xFF nor 0xFE can occur in UTF-8. The length is given so that exactly these two
    // bytes are written.
    writeFile(bundle() / "broken.txt", std::string("\xFF\xFE", 2));
    // A folder with a text file's name, used to show that only regular files count as resources.
    fs::create_directories(bundle() / "folder.txt");

    fnd::LogCapture log;
    EXPECT_EQ(app::readBundleTextFile(bundle(), "frameskins/paula6/1/info"), "Paula six\n");
    EXPECT_EQ(log.lines(), (Lines{"going to read frameskins/paula6/1/info"}));
    log.clear();

    // A missing text gives "---" without an error line, while malformed text below gives the same
    // result and does log one, so only the log tells them apart.
    EXPECT_EQ(app::readBundleTextFile(bundle(), "frameskins/none/1/info"), "---");
    EXPECT_EQ(log.lines(), (Lines{"going to read frameskins/none/1/info"}));
    log.clear();

    EXPECT_EQ(app::readBundleTextFile(bundle(), "broken"), "---");
    EXPECT_EQ(log.lines(), (Lines{"going to read broken", "error reading text file"}));
    EXPECT_EQ(app::readBundleTextFile(bundle(), "folder"), "---");

    EXPECT_EQ(app::bundleResourcePath(bundle(), "frameskins/paula6/1/top", "png"),
              (bundle() / "frameskins" / "paula6" / "1" / "top.png").string());
    EXPECT_EQ(app::bundleResourcePath(bundle(), "frameskins/paula6/1/top", "jpg"), "none");
    // An empty extension means that the name is already complete, so no dot is added.
    EXPECT_EQ(app::bundleResourcePath(bundle(), "frameskins/paula6/1/top.png", ""),
              (bundle() / "frameskins" / "paula6" / "1" / "top.png").string());
    EXPECT_EQ(app::bundleResourcePath(bundle(), "folder", "txt"), "none");
    // The target exists inside the bundle, yet the path is turned down because it steps out
    // through "..".
    EXPECT_EQ(app::bundleResourcePath(bundle(), "../bundle/broken", "txt"), "none");
}

TEST(Md5Names, HexTextOfDigests) {
    app::Md5Digest digest{};
    // 10 needs a leading zero to fill two digits, and 0xff in the last place shows that the bytes
    // are written in index order with lowercase letters.
    digest[0] = 10;
    digest[15] = 0xff;
    const std::string hex = app::hexStringOfDigest(digest);
    EXPECT_EQ(hex.size(), 32u);
    EXPECT_EQ(hex.substr(0, 2), "0a");
    EXPECT_EQ(hex, "0a0000000000000000000000000000ff");

    std::string running = "x";
    // The number is an index into the digest, not a value: byte 15 is 0xff, so "ff" is appended to
    // the text already there.
    app::appendHexByte(running, 15, digest);
    EXPECT_EQ(running, "xff");

    const std::string settings = "abc";
    const app::Md5Digest abc =
        app::md5OfBytes({reinterpret_cast<const std::uint8_t*>(settings.data()), settings.size()});
    EXPECT_EQ(app::hexStringOfDigest(abc), "900150983cd24fb0d6963f7d28e17f72");
    // These are static members, so the controller's versions can be checked without building one.
    EXPECT_EQ(app::ViewController::hexStringOfDigest(app::ViewController::md5OfBytes({})),
              "d41d8cd98f00b204e9800998ecf8427e");
}

using ControllerFiles = apptest::AppTest;

// The rules themselves are tested above on the free functions; here one call of each kind shows
// that the controller supplies the right root, documents for the cache and bundle for the
// resources.
TEST_F(ControllerFiles, OperationsWorkOnTheControllersFolders) {
    app::ViewController& vc = controller();
    fs::create_directories(documents() / "image_cache");
    writeFile(bundle() / "filmulators" / "kaddo" / "info.txt", "film");

    ASSERT_TRUE(vc.saveImageToCache(tinyImage(), "last_photo_taken_preview.image", "image_cache"));
    EXPECT_TRUE(fs::exists(documents() / "image_cache" / "last_photo_taken_preview.image"));
    EXPECT_TRUE(vc.cachedFileExistsAndNotEmpty("last_photo_taken_preview.image", "image_cache"));
    EXPECT_TRUE(vc.cachedFileExistsLocally("last_photo_taken_preview.image", "image_cache"));
    EXPECT_EQ(vc.loadCachedImage("last_photo_taken_preview.image", "image_cache").pixelWidth(), 4);

    vc.writeCachedTextFile("note.txt", "hello", "image_cache");
    EXPECT_EQ(vc.readCachedTextFile("note.txt", "image_cache"), "hello");
    EXPECT_EQ(vc.readBundleTextFile("filmulators/kaddo/info"), "film");
    EXPECT_EQ(vc.bundleResourcePath("filmulators/kaddo/info", "txt"),
              (bundle() / "filmulators" / "kaddo" / "info.txt").string());

    writeFile(documents() / "image_cache" / "raw_captures" / "s" / "a.image", "a");
    vc.removeAllCachedFiles("image_cache/raw_captures/");
    EXPECT_TRUE(fs::is_empty(documents() / "image_cache" / "raw_captures"));
}

}  // namespace
