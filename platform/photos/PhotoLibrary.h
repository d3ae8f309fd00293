#pragma once
// The photo library: authorisation, albums looked up by title, and changes
// that create assets and albums. A change body runs at once on the calling
// (main) thread and only collects requests; they are committed on the
// library's one writer thread, in order, and the completion is posted to the
// main loop. Completions therefore never race the main thread's fields.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/image/Image.h"
#include "platform/photos/Changes.h"
#include "platform/photos/LibraryStore.h"
#include "platform/photos/PhotoTypes.h"

namespace photos {

namespace detail {
class SerialWorker;
}

class PhotoLibrary {
public:
    // The library of the program: <home>/Library, opened on first use.
    static PhotoLibrary& shared();
    // Tests and the program's start-up choose the library; none reopens the default.
    static void setShared(std::unique_ptr<PhotoLibrary> library);

    // Opens (creating) the library in `folder`; see LibraryStore for the
    // recovery that opening does. A library that cannot be opened is logged,
    // lists nothing and fails every change.
    explicit PhotoLibrary(const std::filesystem::path& folder);
    // Finishes the queued writes first.
    ~PhotoLibrary();
    PhotoLibrary(const PhotoLibrary&) = delete;
    PhotoLibrary& operator=(const PhotoLibrary&) = delete;

    bool isAvailable() const { return store_ != nullptr && !store_->isDamaged(); }
    const std::filesystem::path& folder() const { return folder_; }

    // Authorised on a desktop; tests script the other answers.
    AuthorizationStatus authorizationStatus() const { return status_; }
    // A status not yet determined becomes the scripted answer; the handler
    // receives the status on a later turn of the main loop.
    void requestAuthorization(std::function<void(AuthorizationStatus)> handler);
    void setAuthorizationStatus(AuthorizationStatus status) { status_ = status; }
    void setRequestAnswer(AuthorizationStatus answer) { answer_ = answer; }

    using Completion = std::function<void(bool success, const std::optional<Error>& error)>;
    // Reported successful only once every file is flushed and renamed into
    // place and the rows are committed; a failed change leaves nothing behind.
    void performChanges(const std::function<void(Changes&)>& body, Completion completion);

    // Queries; empty without access.
    std::vector<AssetCollection> fetchAssetCollections(AssetCollectionType type, AssetCollectionSubtype subtype,
                                                       const FetchOptions& options = {}) const;
    std::vector<Asset> assets() const;                                          // oldest first
    std::vector<Asset> assetsInCollection(const AssetCollection& album) const;  // in the order added
    std::optional<Asset> assetWithLocalIdentifier(const std::string& id) const;
    std::optional<img::Image> loadImage(const Asset& asset) const;

    // Tests break a commit on purpose (see FaultPoint).
    void setFaultHook(FaultHook hook);

private:
    bool hasAccess() const;

    std::filesystem::path folder_;
    std::atomic<AuthorizationStatus> status_{AuthorizationStatus::Authorized};
    std::atomic<AuthorizationStatus> answer_{AuthorizationStatus::Authorized};
    std::unique_ptr<detail::LibraryStore> store_;
    std::shared_ptr<FaultHook> faultHook_;
    std::unique_ptr<detail::SerialWorker> writer_;  // last: stopped first
};

}  // namespace photos
