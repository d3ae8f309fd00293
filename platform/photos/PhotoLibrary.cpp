#include "platform/photos/PhotoLibrary.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/photos/SerialWorker.h"

namespace photos {

namespace {

std::unique_ptr<PhotoLibrary>& sharedSlot() {
    static std::unique_ptr<PhotoLibrary> library;
    return library;
}

Error accessDenied() { return Error{kErrorDomain, kErrorAccessUserDenied, "access to the photo library is denied"}; }

}  // namespace

PhotoLibrary& PhotoLibrary::shared() {
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_unique<PhotoLibrary>(fnd::Paths::library());
    return *slot;
}

void PhotoLibrary::setShared(std::unique_ptr<PhotoLibrary> library) { sharedSlot() = std::move(library); }

PhotoLibrary::PhotoLibrary(const std::filesystem::path& folder)
    : folder_(folder), writer_(std::make_unique<detail::SerialWorker>()) {
    std::string error;
    store_ = detail::LibraryStore::open(folder, error);
    if (!store_) fnd::log("photo library unavailable: " + error);
}

PhotoLibrary::~PhotoLibrary() { writer_.reset(); }

bool PhotoLibrary::hasAccess() const {
    const AuthorizationStatus status = status_;
    return status == AuthorizationStatus::Authorized || status == AuthorizationStatus::Limited;
}

void PhotoLibrary::requestAuthorization(std::function<void(AuthorizationStatus)> handler) {
    if (status_ == AuthorizationStatus::NotDetermined) status_ = answer_.load();
    if (handler)
        fnd::RunLoop::main().post([handler = std::move(handler), status = status_.load()] { handler(status); });
}

void PhotoLibrary::setFaultHook(FaultHook hook) {
    faultHook_ = hook ? std::make_shared<FaultHook>(std::move(hook)) : nullptr;
}

void PhotoLibrary::performChanges(const std::function<void(Changes&)>& body, Completion completion) {
    fnd::RunLoop* loop = &fnd::RunLoop::main();
    // The completion is moved, never copied, into the posted block: the writer
    // thread then holds nothing of the caller's, neither a copy nor the last reference.
    auto report = [loop, completion = std::move(completion)](bool ok, std::optional<Error> error) mutable {
        if (completion)
            loop->post([completion = std::move(completion), ok, error = std::move(error)] { completion(ok, error); });
    };
    if (!hasAccess()) {
        report(false, accessDenied());
        return;
    }
    auto changes = std::make_shared<Changes>();
    if (body) body(*changes);
    if (!store_) {
        report(false, Error{kErrorDomain, kErrorStorage, "the photo library is unavailable"});
        return;
    }
    // The job reaches the worker by this pointer, never through writer_: the
    // destructor empties writer_ while it waits for the job to end.
    detail::SerialWorker* worker = writer_.get();
    worker->enqueue([this, worker, changes, hook = faultHook_, report = std::move(report)]() mutable {
        auto result = store_->commit(*changes, hook ? *hook : FaultHook{});
        if (result.killed) {
            worker->abandon();
            return;
        }
        report(result.ok, result.error);
    });
}

std::vector<AssetCollection> PhotoLibrary::fetchAssetCollections(AssetCollectionType type,
                                                                 AssetCollectionSubtype subtype,
                                                                 const FetchOptions& options) const {
    const bool regular = subtype == AssetCollectionSubtype::Any || subtype == AssetCollectionSubtype::AlbumRegular;
    if (!store_ || !hasAccess() || type != AssetCollectionType::Album || !regular) return {};
    return store_->albums(options.titleEquals);
}

std::vector<Asset> PhotoLibrary::assets() const {
    if (!store_ || !hasAccess()) return {};
    return store_->assets();
}

std::vector<Asset> PhotoLibrary::assetsInCollection(const AssetCollection& album) const {
    if (!store_ || !hasAccess()) return {};
    return store_->assetsInAlbum(album.localIdentifier);
}

std::optional<Asset> PhotoLibrary::assetWithLocalIdentifier(const std::string& id) const {
    if (!store_ || !hasAccess()) return std::nullopt;
    return store_->asset(id);
}

std::optional<img::Image> PhotoLibrary::loadImage(const Asset& asset) const {
    if (!hasAccess()) return std::nullopt;
    return img::decodeFile(asset.file.string());
}

}  // namespace photos
