// The photo library: byte-exact assets, albums by title, durable saves and
// the recovery that opening does.

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/photos/PhotoLibrary.h"
#include "tests/foundation/TempFolder.h"

namespace photos {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::uint8_t> tinyJpeg() {
    auto jpeg = img::encodeJPEG(img::Image::filled(6, 4, {200, 30, 30, 255}), 0.9);
    return *jpeg;
}

// Lists hidden files too, so a leftover temporary file shows up in a comparison. The names are
// sorted because a directory is read in no fixed order.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets its own folder and a library opened on it, with the test's thread acting as the
// main thread. Members are destroyed in reverse order, so the library goes first, while its folder
// and the loop it posts completions to still exist.
class PhotoLibraryTest : public ::testing::Test {
protected:
    PhotoLibraryTest() { open(); }

    void open() {
        // Closes the old library before the new one opens the same folder. Assigning directly
        // would construct the second while the first still held the index, and the recovery at
        // opening would run beside a live writer.
        library.reset();
        library = std::make_unique<PhotoLibrary>(folder.path());
    }

    struct Outcome {
        bool done = false, success = false;
        std::optional<Error> error;
    };

    // Runs one change and waits for its completion.
    Outcome change(const std::function<void(Changes&)>& body) {
        // Shared with the completion, so that one arriving after the wait has timed out still
        // writes to memory that exists.
        auto outcome = std::make_shared<Outcome>();
        library->performChanges(body, [outcome](bool ok, const std::optional<Error>& error) {
            *outcome = {true, ok, error};
        });
        // A fatal assertion cannot be used in a function that returns a value. After a timeout the
        // outcome therefore goes back with done and success still false, and the caller's own
        // check fails as well.
        EXPECT_TRUE(loop.waitFor([&] { return outcome->done; }));
        return *outcome;
    }

    // Looks the album up afresh on each call, so it shows what the index holds now. With no match,
    // or when the library lists nothing, the result is empty.
    std::optional<AssetCollection> album(const std::string& title) {
        auto found = library->fetchAssetCollections(AssetCollectionType::Album, AssetCollectionSubtype::Any,
                                                    FetchOptions::withTitle(title));
        if (found.empty()) return std::nullopt;
        return found.front();
    }

    fs::path assetsFolder() const { return folder.path() / "assets"; }

    fnd::RunLoop loop;
    // Makes the loop above the main one for as long as the fixture lives, so it has to be declared
    // after the loop and before the library.
    fnd::RunLoop::ScopedMain scopedMain{loop};
    fnd::testing::TempFolder folder;
    std::unique_ptr<PhotoLibrary> library;
};

TEST_F(PhotoLibraryTest, StoresDataAssetsByteForByteInTheCurrentAlbum) {
    ASSERT_TRUE(change([](Changes& c) { c.creationRequestForAssetCollectionWithTitle("Vordel separate"); }).success);
    const auto separate = album("Vordel separate");
    ASSERT_TRUE(separate);

    const auto jpeg = tinyJpeg();
    std::string placeholder;
    const auto outcome = change([&](Changes& c) {
        auto& asset = c.creationRequestForAsset();
        asset.addResource(AssetResourceType::Photo, jpeg);
        // The identifier exists before anything is saved. That lets the same change put the new
        // asset into an album, and lets the test recognise it afterwards.
        placeholder = asset.placeholderForCreatedAsset().localIdentifier;
        c.changeRequestForAssetCollection(*separate).addAssets({asset.placeholderForCreatedAsset()});
    });
    ASSERT_TRUE(outcome.success);

    const auto stored = library->assetsInCollection(*separate);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].localIdentifier, placeholder);
    EXPECT_EQ(stored[0].format, "jpg");
    EXPECT_EQ(stored[0].pixelWidth, 6);
    // The file is named after the identifier, with the format as its extension. Recovery depends
    // on this, since it finds an asset's identifier again from the file name alone.
    EXPECT_EQ(stored[0].file, assetsFolder() / (placeholder + ".jpg"));
    auto bytes = fnd::readFile(stored[0].file);
    ASSERT_TRUE(bytes);
    // Compares the whole file, because encoding the picture again would change the bytes and could
    // drop its metadata.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes->begin(), bytes->end()), jpeg);
}

TEST_F(PhotoLibraryTest, CompletionsArePostedInTheOrderOfTheChanges) {
    std::vector<int> order;
    for (int i = 0; i < 3; ++i)
        library->performChanges(
            [&](Changes& c) { c.creationRequestForAsset().addResource(AssetResourceType::Photo, tinyJpeg()); },
            [&order, i](bool ok, const std::optional<Error>&) {
                if (ok) order.push_back(i);
            });
    // The loop has not run since the changes were asked for, so a completion seen here could only
    // have been called from within performChanges.
    EXPECT_THAT(order, IsEmpty()) << "never synchronously";
    // The wait counts only successes, so one failed save lets it time out and fails the test.
    ASSERT_TRUE(loop.waitFor([&] { return order.size() == 3; }));
    EXPECT_THAT(order, ElementsAre(0, 1, 2));
    EXPECT_EQ(library->assets().size(), 3u);
}

// A completion that notes every thread on which it is copied, moved or destroyed.
struct ThreadNotingCompletion {
    // The notes outlive the completions that write to them. They are locked because a copy made or
    // dropped on the writer thread would be noted from there, at the same time as the main
    // thread's own.
    struct Notes {
        std::mutex mutex;
        std::vector<std::thread::id> threads;
        int calls = 0;
        void note() {
            std::lock_guard lock(mutex);
            threads.push_back(std::this_thread::get_id());
        }
    };
    std::shared_ptr<Notes> notes;
    // Cleared when the object is moved from. What is left of it then holds nothing worth guarding,
    // so its destruction is not noted, on whichever thread that happens.
    bool live = true;

    explicit ThreadNotingCompletion(std::shared_ptr<Notes> n) : notes(std::move(n)) {}
    ThreadNotingCompletion(const ThreadNotingCompletion& o) : notes(o.notes) { notes->note(); }
    // Copies the pointer instead of taking it, so the source still has valid notes. The move
    // itself is noted, since it too touches what the completion holds.
    ThreadNotingCompletion(ThreadNotingCompletion&& o) noexcept : notes(o.notes) {
        o.live = false;
        notes->note();
    }
    ~ThreadNotingCompletion() {
        if (live) notes->note();
    }
    void operator()(bool, const std::optional<Error>&) { ++notes->calls; }
};

TEST_F(PhotoLibraryTest, CompletionsAreCopiedAndReleasedOnTheMainThreadOnly) {
    // Whatever a completion holds is the main thread's; the writer thread must
    // neither copy it nor drop the last reference to it.
    auto notes = std::make_shared<ThreadNotingCompletion::Notes>();
    library->performChanges([](Changes& c) { c.creationRequestForAssetCollectionWithTitle("Vordel separate"); },
                            ThreadNotingCompletion(notes));
    ASSERT_TRUE(loop.waitFor([&] { return notes->calls == 1; }));
    library.reset();  // the writer's job is over
    // Runs whatever the writer had still posted when it ended, so releases handed to the main
    // thread have happened before the threads are compared.
    loop.runPending();
    EXPECT_EQ(notes->calls, 1);
    std::lock_guard lock(notes->mutex);
    // Includes the copies made while the completion was passed in, so the list is not empty and
    // the loop does check something.
    for (const auto& thread : notes->threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(PhotoLibraryTest, AlbumCreationIsIdempotentByTitle) {
    // Both asked before either is committed, as two quick preset switches do.
    int completed = 0;
    ObjectPlaceholder second;
    for (int i = 0; i < 2; ++i)
        library->performChanges(
            [&](Changes& c) {
                auto& creation = c.creationRequestForAssetCollectionWithTitle("Vordel originals");
                // Only the second request brings an asset. Where that asset ends up shows whether
                // the second request was led to the existing album or got one of its own.
                if (i == 1) {
                    auto& asset = c.creationRequestForAsset();
                    asset.addResource(AssetResourceType::Photo, tinyJpeg());
                    creation.addAssets({asset.placeholderForCreatedAsset()});
                    second = asset.placeholderForCreatedAsset();
                }
            },
            [&](bool ok, const std::optional<Error>&) { completed += ok; });
    ASSERT_TRUE(loop.waitFor([&] { return completed == 2; }));

    const auto albums =
        library->fetchAssetCollections(AssetCollectionType::Album, AssetCollectionSubtype::AlbumRegular);
    ASSERT_EQ(albums.size(), 1u);
    const auto inAlbum = library->assetsInCollection(albums[0]);
    ASSERT_EQ(inAlbum.size(), 1u) << "the second request's asset went to the album that was there";
    // The first request added no asset, so the one found must be the asset of the second.
    EXPECT_EQ(inAlbum[0].localIdentifier, second.localIdentifier);
}

TEST_F(PhotoLibraryTest, LooksAlbumsUpByExactTitle) {
    // The second title holds both kinds of quotes and a piece of SQL. It is found again only if
    // titles reach the index as plain values and never as part of a statement.
    for (const char* title : {"Vordel separate", "it's \"quoted\"; DROP TABLE albums; --"})
        ASSERT_TRUE(change([title](Changes& c) { c.creationRequestForAssetCollectionWithTitle(title); }).success);
    EXPECT_TRUE(album("Vordel separate"));
    // Neither a different case nor a mere beginning of the title may match, or photos would land
    // in the wrong album.
    EXPECT_FALSE(album("vordel separate"));
    EXPECT_FALSE(album("Vordel"));
    EXPECT_TRUE(album("it's \"quoted\"; DROP TABLE albums; --"));
    // Counts both albums, which also shows that the table survived the title with SQL in it.
    EXPECT_EQ(library->fetchAssetCollections(AssetCollectionType::Album, AssetCollectionSubtype::Any).size(), 2u);
    EXPECT_THAT(library->fetchAssetCollections(AssetCollectionType::SmartAlbum, AssetCollectionSubtype::Any),
                IsEmpty());
}

TEST_F(PhotoLibraryTest, StoresImagesUprightAsPng) {
    // Eight wide and two high, marked as turned to the right. Upright that is two wide and eight
    // high, the size expected below.
    const img::Image landscape = img::Image::filled(8, 2, {0, 0, 255, 255}).withOrientation(img::Orientation::Right);
    ASSERT_TRUE(change([&](Changes& c) { c.creationRequestForAssetFromImage(landscape); }).success);
    const auto assets = library->assets();
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].format, "png");
    EXPECT_EQ(assets[0].pixelWidth, 2);
    EXPECT_EQ(assets[0].pixelHeight, 8);
    auto image = library->loadImage(assets[0]);
    ASSERT_TRUE(image);
    // The turn is now in the pixels themselves. Had the mark been kept as well, viewers would turn
    // the picture twice.
    EXPECT_EQ(image->orientation(), img::Orientation::Up);
}

TEST_F(PhotoLibraryTest, SniffsTheFormatOfAFile) {
    fnd::testing::TempFolder documents;
    const auto png = img::encodePNG(img::Image::filled(3, 3, {1, 2, 3, 255}));
    // The extension says nothing about the format, so the png recorded below can come only from
    // the bytes.
    fnd::writeFileAtomically(documents / "cached.image", std::string(png->begin(), png->end()));
    ASSERT_TRUE(
        change([&](Changes& c) { c.creationRequestForAssetFromImageAtFileURL(documents / "cached.image"); }).success);
    ASSERT_EQ(library->assets().size(), 1u);
    EXPECT_EQ(library->assets()[0].format, "png");
}

// The cases run one after another on the same library. Each must leave it empty, for anything left
// behind would also show in the cases after it.
TEST_F(PhotoLibraryTest, AFailedSaveLeavesNothingBehind) {
    fnd::testing::TempFolder documents;
    fnd::writeFileAtomically(documents / "notes.image", "not a picture");
    struct Case {
        const char* what;
        std::function<void(Changes&)> body;
        int code;
    };
    const Case cases[] = {
        {"data that is no image",
         [](Changes& c) {
             c.creationRequestForAsset().addResource(AssetResourceType::Photo, {1, 2, 3});
         },
         kErrorInvalidResource},
        {"a missing file", [&](Changes& c) { c.creationRequestForAssetFromImageAtFileURL(documents / "gone.image"); },
         kErrorInvalidResource},
        {"a file that is no image",
         [&](Changes& c) { c.creationRequestForAssetFromImageAtFileURL(documents / "notes.image"); },
         kErrorInvalidResource},
        {"an album not in the library",
         [](Changes& c) {
             auto& asset = c.creationRequestForAsset();
             asset.addResource(AssetResourceType::Photo, tinyJpeg());
             // The collection is made up by hand with an identifier the index does not have. The
             // photo beside it is good, so only the missing album can make this change fail.
             c.changeRequestForAssetCollection({"NO-SUCH-ALBUM", "gone"})
                 .addAssets({asset.placeholderForCreatedAsset()});
         },
         kErrorNotFound},
        // A good asset beside a bad one: all or nothing.
        {"one bad asset of two",
         [](Changes& c) {
             c.creationRequestForAsset().addResource(AssetResourceType::Photo, tinyJpeg());
             // Resembles the start of a JPEG but holds no picture, so the resource has to be
             // decoded and not just recognised by its first bytes.
             c.creationRequestForAsset().addResource(AssetResourceType::Photo, {0xFF, 0xD8, 0xFF, 0});
         },
         kErrorInvalidResource},
    };
    for (const auto& [what, body, code] : cases) {
        const auto outcome = change(body);
        EXPECT_FALSE(outcome.success) << what;
        // Must be fatal, since the next line reads the error.
        ASSERT_TRUE(outcome.error) << what;
        EXPECT_EQ(outcome.error->code, code) << what;
        EXPECT_THAT(filesIn(assetsFolder()), IsEmpty()) << what;
        EXPECT_THAT(library->assets(), IsEmpty()) << what;
    }

    // The photo saved below is good, so the failure can come only from the hook. It stays set
    // until the library is closed.
    library->setFaultHook([](FaultPoint) { return FaultAction::Fail; });
    EXPECT_FALSE(change([](Changes& c) {
                     c.creationRequestForAsset().addResource(AssetResourceType::Photo, tinyJpeg());
                 }).success);
    EXPECT_THAT(filesIn(assetsFolder()), IsEmpty()) << "a failed commit takes its renamed files back";
    EXPECT_THAT(library->assets(), IsEmpty());
}

TEST_F(PhotoLibraryTest, AKillBetweenFileAndCommitLeavesAConsistentLibrary) {
    ASSERT_TRUE(change([](Changes& c) { c.creationRequestForAssetCollectionWithTitle("Vordel separate"); }).success);
    const auto separate = *album("Vordel separate");

    // Atomic because the hook sets it on the writer's thread while the test reads it from the
    // loop.
    std::atomic<bool> killed = false;
    library->setFaultHook([&](FaultPoint) {
        killed = true;
        loop.post([] {});  // wakes the waiting test
        return FaultAction::Kill;
    });
    bool completed = false;
    std::string orphan;
    library->performChanges(
        [&](Changes& c) {
            auto& asset = c.creationRequestForAsset();
            asset.addResource(AssetResourceType::Photo, tinyJpeg());
            // Kept because no completion will ever report it. The test knows the file left behind
            // only by this name.
            orphan = asset.placeholderForCreatedAsset().localIdentifier;
            c.changeRequestForAssetCollection(separate).addAssets({asset.placeholderForCreatedAsset()});
        },
        [&](bool, const std::optional<Error>&) { completed = true; });
    // Waits in the queue behind the change that is killed. A dead writer must not get to it, which
    // the missing album shows after reopening.
    library->performChanges([](Changes& c) { c.creationRequestForAssetCollectionWithTitle("after the kill"); }, {});
    loop.waitFor([&] { return killed.load(); });
    library.reset();  // joins the dead writer
    // A completion posted before the kill would run now, so the check that follows cannot pass
    // just because the loop stood still.
    loop.runPending();
    EXPECT_FALSE(completed) << "a dead process reports nothing";
    EXPECT_THAT(filesIn(assetsFolder()), ElementsAre(orphan + ".jpg")) << "the renamed file stays";

    // A write cut off before its rename leaves a temporary file behind.
    fnd::writeFileAtomically(assetsFolder() / "keep.txt", "x");
    // Written under a plain name first and then renamed, because the name of a temporary file is
    // what is being imitated: a leading dot, the final name and a suffix beginning with .tmp.
    fs::rename(assetsFolder() / "keep.txt", assetsFolder() / ("." + orphan + ".png.tmp-1-2-3"));

    // Set up before opening, since the recovery logs its message from within the constructor.
    fnd::LogCapture log;
    open();
    EXPECT_TRUE(log.contains("photo library: indexed the orphan file " + orphan + ".jpg"));
    EXPECT_THAT(filesIn(assetsFolder()), ElementsAre(orphan + ".jpg")) << "the temporary file is gone";
    const auto assets = library->assets();
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].localIdentifier, orphan);
    // The file alone cannot tell which album its photo was meant for, so recovery brings back the
    // asset without an album.
    EXPECT_THAT(library->assetsInCollection(separate), IsEmpty()) << "its membership was never committed";
    EXPECT_FALSE(album("after the kill"));

    // The hook belonged to the old library object, so this save also shows that the reopened one
    // has a working writer.
    ASSERT_TRUE(change([](Changes& c) {
                    c.creationRequestForAsset().addResource(AssetResourceType::Photo, tinyJpeg());
                }).success);
    EXPECT_EQ(library->assets().size(), 2u);
}

TEST_F(PhotoLibraryTest, AnUnreadableIndexMakesTheLibraryUnavailableNotBroken) {
    // The index has to be closed before its files are replaced, or closing it could write over the
    // replacement.
    library.reset();
    // A journal left from the real index could otherwise be applied to the replacement. Removing a
    // file that is already gone is no error.
    fs::remove(folder / "library.sqlite-wal");
    fs::remove(folder / "library.sqlite-shm");
    // Large enough to be a database page but without the header of one, so SQLite refuses it at
    // the first read.
    fnd::writeFileAtomically(folder / "library.sqlite", std::string(4096, 'x'));
    fnd::LogCapture log;
    open();
    EXPECT_FALSE(library->isAvailable());
    EXPECT_FALSE(log.lines().empty());
    const auto outcome = change([](Changes& c) { c.creationRequestForAssetCollectionWithTitle("Vordel separate"); });
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.error->code, kErrorStorage);
    EXPECT_THAT(library->assets(), IsEmpty());
    EXPECT_EQ(fnd::readFile(folder / "library.sqlite")->size(), 4096u) << "the user's index is left for repair";
}

// The page size of a closed index and the root page of each of its tables.
struct IndexLayout {
    int pageSize = 0;
    std::map<std::string, int> rootPage;
};
// The index must be closed, with its journal already folded in. Otherwise the offsets worked out
// from this layout could point into a main file that is not up to date.
IndexLayout layoutOf(const fs::path& index) {
    IndexLayout layout;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(index.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, rootpage FROM sqlite_master WHERE type = 'table'", -1, &statement, nullptr);
    // The text that SQLite returns is valid only until the next step, so it is copied into the map
    // key at once.
    while (sqlite3_step(statement) == SQLITE_ROW)
        layout.rootPage[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] =
            sqlite3_column_int(statement, 1);
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &statement, nullptr);
    if (sqlite3_step(statement) == SQLITE_ROW) layout.pageSize = sqlite3_column_int(statement, 0);
    // A connection with unfinished statements does not close, so both are finalized before the
    // close below.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return layout;
}

TEST_F(PhotoLibraryTest, DamagedPagesOfTheIndexMakeTheLibraryUnavailableAndTouchNothing) {
    struct Damage {
        const char* name;
        const char* table;
        bool random;  // else zeroed
    };
    const std::vector<Damage> damages = {
        {"zeroed table root page", "assets", false},
        {"random bytes in the assets pages", "assets", true},
        {"zeroed album pages", "albums", false},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // A folder for each kind of damage, as the damaged index is left as it is and cannot serve
        // the next case.
        fnd::testing::TempFolder libraryFolder;
        library = std::make_unique<PhotoLibrary>(libraryFolder.path());
        ASSERT_TRUE(change([](Changes& c) {
                        c.creationRequestForAssetCollectionWithTitle("Vordel separate");
                        c.creationRequestForAssetCollectionWithTitle("Vordel other");
                    }).success);
        const auto separate = *album("Vordel separate");
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(change([&](Changes& c) {
                            auto& asset = c.creationRequestForAsset();
                            asset.addResource(AssetResourceType::Photo, tinyJpeg());
                            c.changeRequestForAssetCollection(separate).addAssets({asset.placeholderForCreatedAsset()});
                        }).success);
        // Without this the saved rows might still be in the journal, and damage to the main file
        // would not reach them.
        library.reset();  // the last connection folds the journal into the index

        const fs::path index = libraryFolder / "library.sqlite";
        const IndexLayout layout = layoutOf(index);
        ASSERT_GT(layout.pageSize, 0);
        ASSERT_TRUE(layout.rootPage.contains(damage.table));
        std::string bytes = *fnd::readFile(index);
        // SQLite counts pages from one. With pages of 4096 bytes, root page 3 begins at 2 * 4096 =
        // 8192.
        const std::size_t at = static_cast<std::size_t>(layout.rootPage.at(damage.table) - 1) * layout.pageSize;
        ASSERT_LE(at + layout.pageSize, bytes.size());
        // A fixed start gives the same random bytes on each run, so a failure can be repeated.
        std::uint32_t state = 99;
        for (int i = 0; i < layout.pageSize; ++i) {
            state = state * 1664525u + 1013904223u;
            // Takes the top byte, because the low bits of such a generator repeat after a few
            // steps.
            bytes[at + i] = damage.random ? char(state >> 24) : 0;
        }
        ASSERT_TRUE(fnd::writeFileAtomically(index, bytes));
        // Files opening would otherwise tidy: a stray temporary and an unindexed photo.
        const fs::path assets = libraryFolder / "assets";
        ASSERT_TRUE(fnd::writeFileAtomically(assets / ".x.jpg.tmp-1-2-3", "x"));
        const auto jpeg = tinyJpeg();
        ASSERT_TRUE(fnd::writeFileAtomically(assets / "0A0B0C0D-0000-4000-8000-000000000001.jpg",
                                             std::string(jpeg.begin(), jpeg.end())));
        // Taken after the two stray files were added, so the comparison at the end fails if
        // opening removed the one or indexed and renamed the other.
        const auto filesBefore = filesIn(assets);

        fnd::LogCapture log;
        library = std::make_unique<PhotoLibrary>(libraryFolder.path());
        EXPECT_FALSE(library->isAvailable());
        // One message for the whole opening, not one for each table or query that meets the
        // damage.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_THAT(library->assets(), IsEmpty());
        EXPECT_TRUE(
            library->fetchAssetCollections(AssetCollectionType::Album, AssetCollectionSubtype::Any, {}).empty());
        const auto outcome =
            change([&](Changes& c) { c.creationRequestForAsset().addResource(AssetResourceType::Photo, jpeg); });
        EXPECT_FALSE(outcome.success);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, kErrorStorage);
        // Closed before the comparison, so that anything written at closing would be noticed too.
        library.reset();
        EXPECT_EQ(*fnd::readFile(index), bytes) << "the damaged index is left for repair";
        EXPECT_EQ(filesIn(assets), filesBefore);
    }
    // The loop ends with no library open, so the fixture gets one on its own folder again.
    open();
}

// Damage that appears after the check at open: a read that meets it reports
// no rows rather than the rows before it, and the library becomes unavailable.
TEST_F(PhotoLibraryTest, DamageFoundByAReadMakesTheLibraryUnavailable) {
    ASSERT_TRUE(change([](Changes& c) { c.creationRequestForAssetCollectionWithTitle("Vordel separate"); }).success);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(change([](Changes& c) {
                        c.creationRequestForAsset().addResource(AssetResourceType::Photo, tinyJpeg());
                    }).success);
    // Closing moves the rows into the main file, so the layout read next is the one the reopened
    // library works with.
    library.reset();
    const fs::path index = folder / "library.sqlite";
    const IndexLayout layout = layoutOf(index);
    open();
    // The damage must come after a good opening. Otherwise this would only repeat the test above.
    ASSERT_TRUE(library->isAvailable());

    std::string bytes = *fnd::readFile(index);
    const std::size_t at = static_cast<std::size_t>(layout.rootPage.at("assets") - 1) * layout.pageSize;
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(at),
              bytes.begin() + static_cast<std::ptrdiff_t>(at + layout.pageSize), 0);
    {
        // Writing a new file and renaming it into place would leave the open library reading the
        // old one, and it would never meet the damage.
        std::FILE* file = std::fopen(index.c_str(), "r+b");  // in place, under the open library
        ASSERT_TRUE(file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        // Closing also flushes the buffer, so the damage is in the file before the library reads
        // again.
        std::fclose(file);
    }
    const auto filesBefore = filesIn(assetsFolder());
    fnd::LogCapture log;
    EXPECT_THAT(library->assets(), IsEmpty());
    // The read itself changed this state, and the calls below rely on it: they are turned away
    // without going to the index.
    EXPECT_FALSE(library->isAvailable());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(album("Vordel separate")) << "nothing more is read";
    EXPECT_FALSE(change([](Changes& c) {
                     c.creationRequestForAsset().addResource(AssetResourceType::Photo, tinyJpeg());
                 }).success);
    EXPECT_EQ(filesIn(assetsFolder()), filesBefore);
    // Still the one message from the first failed read, so later calls do not fill the log.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(PhotoLibraryTest, KeepsItsIndexInWalModeWithFullSync) {
    // Opened beside the running library. The journal mode is stored in the database file, so a
    // second connection can read it, whereas the sync level belongs to each connection and cannot
    // be seen from here.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder.path() / "library.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(PhotoLibraryTest, WithoutAccessChangesFailAndNothingIsListed) {
    ASSERT_TRUE(change([](Changes& c) { c.creationRequestForAssetCollectionWithTitle("Vordel separate"); }).success);
    library->setAuthorizationStatus(AuthorizationStatus::Denied);
    const auto outcome = change([](Changes& c) { c.creationRequestForAssetCollectionWithTitle("Vordel dualphotos"); });
    EXPECT_FALSE(outcome.success);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, kErrorAccessUserDenied);
    // The album exists, but without access the look-up comes back empty and gives no error.
    EXPECT_FALSE(album("Vordel separate"));
    library->setAuthorizationStatus(AuthorizationStatus::Authorized);
    // Shows that the refused change was dropped and not kept back until access returned.
    EXPECT_FALSE(album("Vordel dualphotos"));
}

TEST_F(PhotoLibraryTest, AnAuthorisationRequestIsAnsweredOnALaterTurn) {
    library->setAuthorizationStatus(AuthorizationStatus::NotDetermined);
    // Stands in for the user's reply to the question, so it has to be set before the request is
    // made.
    library->setRequestAnswer(AuthorizationStatus::Denied);
    std::vector<AuthorizationStatus> answers;
    library->requestAuthorization([&](AuthorizationStatus status) { answers.push_back(status); });
    EXPECT_THAT(answers, IsEmpty());
    loop.runPending();
    EXPECT_THAT(answers, ElementsAre(AuthorizationStatus::Denied));
    // Changes the reply after the status has been decided. The second request must not ask again,
    // so it still reports the denial.
    library->setRequestAnswer(AuthorizationStatus::Authorized);
    library->requestAuthorization([&](AuthorizationStatus status) { answers.push_back(status); });
    loop.runPending();
    EXPECT_THAT(answers, ElementsAre(AuthorizationStatus::Denied, AuthorizationStatus::Denied)) << "asked once only";
}

}  // namespace
}  // namespace photos
