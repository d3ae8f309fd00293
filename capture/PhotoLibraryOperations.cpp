// The photo library side of the output: the authorisation flag, the
// application's albums and the current album, and the saves with their
// metadata. The library runs the changes on its own writer and answers on
// the main loop, so the fields below are only ever touched there.

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "capture/PhotoMetadata.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/photos/PhotoLibrary.h"

namespace app {
namespace {

// The quality the JPEG writer uses when it is given none.
constexpr double kJPEGWriterDefaultQuality = 0.9;

// The first field stays empty; code and message tell the failures apart.
photos::Error saveError(int code, const char* message) { return photos::Error{"", code, message}; }

}  // namespace

// Refreshes photoAlbumAccessAuthorized. Access already granted is set before this returns;
// otherwise the flag keeps its old value until the library answers the request, so a caller that
// reads it straight away can still see the earlier state.
void ViewController::checkPhotoLibraryAuthorization() {
    photos::PhotoLibrary& library = photos::PhotoLibrary::shared();
    switch (library.authorizationStatus()) {
    case photos::AuthorizationStatus::Authorized: photoAlbumAccessAuthorized = true; return;
    case photos::AuthorizationStatus::NotDetermined:
    case photos::AuthorizationStatus::Restricted:
    case photos::AuthorizationStatus::Denied:
        library.requestAuthorization(
            [alive = std::weak_ptr<const void>(lifetime_), this](photos::AuthorizationStatus status) {
                // The answer can come after the controller is gone, so the lifetime token is
                // tested before `this` is used.
                if (alive.lock()) photoLibraryAuthorizationHandler(status);
            });
        return;
    default: return;
    }
}

void ViewController::photoLibraryAuthorizationHandler(photos::AuthorizationStatus status) {
    const int value = static_cast<int>(status);
    // A status outside 0 to 3 leaves the flag as it was; within that range anything but Authorized
    // clears it.
    if (value >= 0 && value <= 3) photoAlbumAccessAuthorized = status == photos::AuthorizationStatus::Authorized;
}

// Asks the library afresh on each call and leaves the query in fetchOptions. Album titles need not
// be unique, so the first match is taken.
std::optional<photos::AssetCollection> ViewController::photoAlbumWithTitle(const std::string& title) {
    fetchOptions = photos::FetchOptions::withTitle(title);
    const auto albums = photos::PhotoLibrary::shared().fetchAssetCollections(
        photos::AssetCollectionType::Album, photos::AssetCollectionSubtype::Any, fetchOptions);
    if (albums.empty()) return std::nullopt;
    return albums.front();
}

// Makes the album with this title the current one, asking the library to create it if needed. The
// result tells whether access was granted, not whether the album is there: while a creation is
// unanswered it is true and assetCollection still holds its earlier value.
bool ViewController::fetchOrCreatePhotoAlbum(const std::string& title) {
    checkPhotoLibraryAuthorization();
    if (!photoAlbumAccessAuthorized) {
        fnd::log("error phalbum");
        return false;
    }
    std::optional<photos::AssetCollection> album = photoAlbumWithTitle(title);
    if (!album) {
        // One creation per title until the library answers it.
        if (photoAlbumCreationsPending.insert(title).second) {
            photos::PhotoLibrary::shared().performChanges(
                [title](photos::Changes& changes) { changes.creationRequestForAssetCollectionWithTitle(title); },
                [alive = std::weak_ptr<const void>(lifetime_), this, title](bool success,
                                                                            const std::optional<photos::Error>& error) {
                    if (!success) fnd::log("error creating album: " + (error ? error->localizedDescription : ""));
                    // Erased after a failure too, so that a later call can ask for the album
                    // again.
                    if (alive.lock()) photoAlbumCreationsPending.erase(title);
                });
        }
        // Looked up again in case the library already has the new album; if not, a later call
        // picks it up once it exists.
        album = photoAlbumWithTitle(title);
        if (!album) return true;
    }
    assetCollection = album;
    return true;
}

img::PhotoProperties ViewController::photoMetadata(const std::optional<dev::Location>& location) const {
    static const StringList noRow;
    // A preset number outside the table selects the empty row, and the software text is then [].
    const bool rowExists = currentFilterPresetNumber >= 0 &&
                           currentFilterPresetNumber < static_cast<int>(insaturatorPresetNames.size());
    return capture::photoProperties(appVersion, rowExists ? insaturatorPresetNames[currentFilterPresetNumber] : noRow,
                                    location, appDefaults.boolForKey(keys::saveGPSCoordinates));
}

// Does both halves of a save in one go: preparePhotoSave makes the bytes, commitPhotoSave stores
// them or reports why there are none.
void ViewController::saveImageWithMetadata(const img::Image& image, const img::PhotoProperties& metadata,
                                           ImageSaveCompletion completion) {
    commitPhotoSave(preparePhotoSave(image, metadata), std::move(completion));
}

// Builds the finished JPEG in memory and changes nothing in the controller or the library. A step
// that fails sets the failure code and returns at once, so the bytes are filled only when every
// step succeeded.
ViewController::PreparedPhotoSave ViewController::preparePhotoSave(const img::Image& image,
                                                                   const img::PhotoProperties& metadata) const {
    PreparedPhotoSave prepared;
    if (!image.hasBitmap()) {
        prepared.failure = 101;
        return prepared;
    }
    prepared.gpsWritten = metadata.gps.has_value();
    // The picture is encoded first because the properties are written into finished JPEG data.
    std::optional<std::vector<std::uint8_t>> jpeg = img::encodeJPEG(image, kJPEGWriterDefaultQuality);
    if (!jpeg) {
        prepared.failure = 103;
        return prepared;
    }
    // The setting is read again here, so coordinates put into the metadata earlier are taken out
    // if saving them is off by now.
    prepared.saveLocations = appDefaults.boolForKey(keys::saveGPSCoordinates);
    img::PhotoProperties properties = metadata;
    if (!prepared.saveLocations) properties.gps.reset();
    std::optional<std::vector<std::uint8_t>> withProperties = img::writePhotoProperties(*jpeg, properties);
    if (!withProperties) {
        prepared.failure = 102;
        return prepared;
    }
    prepared.bytes = std::move(*withProperties);
    return prepared;
}

// Reports a failed preparation or hands the bytes to the library. The checks follow the order of
// the preparation's steps, so the log shows how far it got: no line for 101, one for 103, both for
// 102. On a failure the completion is called before this method returns; otherwise it is passed on
// to the library.
void ViewController::commitPhotoSave(PreparedPhotoSave prepared, ImageSaveCompletion completion) {
    if (prepared.failure == 101) {
        completion(false, saveError(101, "Unable to create CIImage"));
        return;
    }
    // The coordinates stay out of the log.
    fnd::log(std::string("gpsgps ") + (prepared.gpsWritten ? "written" : "none"));
    if (prepared.failure == 103) {
        completion(false, saveError(103, "Unable to create image data with EXIF, TIFF, and GPS"));
        return;
    }
    fnd::log(std::string("gps prefs are ") + (prepared.saveLocations ? "true" : "false"));
    if (prepared.failure == 102) {
        completion(false, saveError(102, "Unable to finalize image destination"));
        return;
    }
    const std::optional<photos::AssetCollection> album = assetCollection;  // the target at the call
    // The block owns the bytes and gives them away when it runs, so it can supply the photo only
    // once.
    photos::PhotoLibrary::shared().performChanges(
        [bytes = std::move(prepared.bytes), album](photos::Changes& changes) mutable {
            photos::AssetCreationRequest& asset = changes.creationRequestForAsset();
            asset.addResource(photos::AssetResourceType::Photo, std::move(bytes));
            // The new asset does not exist until the change is committed, so its placeholder is
            // added to the album within the same change.
            if (album) changes.changeRequestForAssetCollection(*album).addAssets({asset.placeholderForCreatedAsset()});
        },
        std::move(completion));
}

// Saves the image without adding the application's metadata; with no album given it goes to the
// library alone.
void ViewController::saveImageToAlbum(const img::Image& image, const std::optional<photos::AssetCollection>& album) {
    photos::PhotoLibrary::shared().performChanges(
        [image, album](photos::Changes& changes) {
            photos::AssetCreationRequest& asset = changes.creationRequestForAssetFromImage(image);
            if (album) changes.changeRequestForAssetCollection(*album).addAssets({asset.placeholderForCreatedAsset()});
        },
        [alive = std::weak_ptr<const void>(lifetime_), this](bool success, const std::optional<photos::Error>& error) {
            // Success stays silent here, while a failure needs the living controller to show its
            // alert.
            if (!success && alive.lock()) logImageSaveResult(success, error);
        });
}

// Saves a cached image file to the library and an album. False means that access is missing; true
// means only that the change was asked for, and a later failure shows as an alert.
bool ViewController::addCachedImageFileToAlbum(const std::string& fileName, const std::string& folder,
                                               const std::string& albumTitle) {
    checkPhotoLibraryAuthorization();
    if (!photoAlbumAccessAuthorized) {
        fnd::log("error phalbum");
        return false;
    }
    // The body runs here, on the main thread, before the library's writer
    // commits what it asked for. The cache folder gets no album of its own.
    photos::PhotoLibrary& library = photos::PhotoLibrary::shared();
    // Since the body runs at once it can use `this` directly; the completion comes later and needs
    // the lifetime token.
    library.performChanges(
        [this, &library, fileName, folder, albumTitle](photos::Changes& changes) {
            // If no album has the title, assetCollection keeps its value and the asset goes there,
            // or into no album when it is empty.
            if (std::optional<photos::AssetCollection> album = photoAlbumWithTitle(albumTitle)) assetCollection = album;
            const std::string name = fileName + ".image";
            const std::filesystem::path path = documentsFolder / folder / name;
            fnd::log("path " + path.string());
            const photos::AuthorizationStatus status = library.authorizationStatus();
            // The library is asked again instead of relying on the flag. An undecided status
            // brings up the request, but its answer is not waited for, and this save is given up
            // with an empty change.
            if (status == photos::AuthorizationStatus::NotDetermined) {
                library.requestAuthorization([](photos::AuthorizationStatus) {});
                return;
            }
            // Tested before any creation request is made, so a missing file creates no asset.
            if (status != photos::AuthorizationStatus::Authorized || !cachedFileExistsLocally(name, folder)) return;
            photos::AssetCreationRequest& asset = changes.creationRequestForAssetFromImageAtFileURL(path);
            if (assetCollection)
                changes.changeRequestForAssetCollection(*assetCollection)
                    .addAssets({asset.placeholderForCreatedAsset()});
            fnd::log("saved " + asset.placeholderForCreatedAsset().localIdentifier);
        },
        [alive = std::weak_ptr<const void>(lifetime_), this](bool success, const std::optional<photos::Error>& error) {
            if (success) {
                fnd::log("yeah");
                return;
            }
            fnd::log("error creating image+met asset: " + (error ? error->localizedDescription : std::string()));
            // The failure is logged in either case, but the alert needs the controller.
            if (alive.lock()) displayAlert(fnd::localized("photo not saved"));
        });
    return true;
}

void ViewController::logImageSaveResult(bool success, const std::optional<photos::Error>& error) {
    if (success) {
        fnd::log("Image saved successfully");
        return;
    }
    fnd::log("Error saving image: " + (error ? error->localizedDescription : std::string("Unknown error")));
    displayAlert(fnd::localized("photo not saved"));
}

}  // namespace app
