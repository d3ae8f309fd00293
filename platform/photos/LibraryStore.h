#pragma once
// The library on disk: <folder>/assets/<id>.<ext> and the index
// <folder>/library.sqlite (albums, assets, memberships; WAL journal, full
// sync). Internal to the photos layer: PhotoLibrary serialises the writes.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/photos/Changes.h"
#include "platform/photos/PhotoTypes.h"

struct sqlite3;

namespace photos {

// Where a test may break a commit: after the change's files are renamed into
// place and before its rows are committed.
enum class FaultPoint { BetweenFilesAndCommit };
enum class FaultAction {
    Continue,
    Fail,  // the commit fails: the change is undone and reported
    Kill,  // the process dies here: nothing is undone and nothing more runs
};
using FaultHook = std::function<FaultAction(FaultPoint)>;

namespace detail {

class LibraryStore {
public:
    // Opens or creates the library. Opening removes stray temporary files of
    // interrupted writes and indexes asset files that have no row (a save cut
    // off between its rename and its commit), so the index matches the folder.
    static std::unique_ptr<LibraryStore> open(const std::filesystem::path& folder, std::string& error);
    ~LibraryStore();

    // Reads, from any thread (one reader connection, serialised).
    std::vector<AssetCollection> albums(const std::optional<std::string>& title) const;
    std::vector<Asset> assets() const;
    std::vector<Asset> assetsInAlbum(const std::string& albumId) const;
    std::optional<Asset> asset(const std::string& id) const;

    struct CommitResult {
        bool ok = false;
        std::optional<Error> error;
        bool killed = false;  // a fault hook ended the "process"
    };
    // The writer's thread only. Files first, each flushed and renamed into
    // place, then the rows in one transaction; on any failure the files of the
    // change are removed again and no row stays.
    CommitResult commit(const Changes& changes, const FaultHook& hook);

    const std::filesystem::path& folder() const { return folder_; }

    // Whether a statement found the index damaged since it opened; from then
    // on nothing is read or written.
    bool isDamaged() const { return damaged_; }

    struct Connection;

private:
    LibraryStore() = default;
    bool sweepAssetsFolder();  // false when the index cannot be read
    // One line for a failed statement; the first sign of damage makes the store unavailable.
    void noteFailure(bool damaged, const std::string& message) const;
    std::vector<Asset> queryAssets(const char* sql, const std::string* parameter) const;

    std::filesystem::path folder_;
    std::unique_ptr<Connection> writer_;
    std::unique_ptr<Connection> reader_;
    mutable std::atomic<bool> damaged_{false};
};

// Whether a name in the assets folder is one of the library's asset files,
// and whether it is a temporary file left by an interrupted write.
bool isAssetFileName(const std::string& name);
bool isStrayTemporaryName(const std::string& name);

}  // namespace detail
}  // namespace photos
