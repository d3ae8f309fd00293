#pragma once
// The requests a library change collects: assets to create (from JPEG data,
// an image or a file) and albums to create or add to. The change body makes
// them; the library commits them together, or none of them.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "platform/image/Image.h"
#include "platform/photos/PhotoTypes.h"

namespace photos {

enum class AssetResourceType { Photo = 1 };
struct AssetResourceCreationOptions {};

class AssetCreationRequest {
public:
    struct FromData {
        std::vector<std::uint8_t> bytes;
    };  // stored byte for byte
    struct FromImage {
        img::Image image;
    };  // stored as PNG
    struct FromFile {
        std::filesystem::path path;
    };  // copied; JPEG or PNG, sniffed
    using Source = std::variant<std::monostate, FromData, FromImage, FromFile>;

    ObjectPlaceholder placeholderForCreatedAsset() const { return placeholder_; }
    // The photo resource of a request made by creationRequestForAsset.
    void addResource(AssetResourceType type, std::vector<std::uint8_t> data,
                     const AssetResourceCreationOptions& options = {});

    const Source& source() const { return source_; }

private:
    friend class Changes;
    AssetCreationRequest(ObjectPlaceholder placeholder, Source source)
        : placeholder_(std::move(placeholder)), source_(std::move(source)) {}
    ObjectPlaceholder placeholder_;
    Source source_;
};

class AssetCollectionChangeRequest {
public:
    // Placeholders of assets created in the same change.
    void addAssets(const std::vector<ObjectPlaceholder>& assets);
    ObjectPlaceholder placeholderForCreatedAssetCollection() const { return album_; }

    // The album: its identifier, or the placeholder of one created in this change.
    const ObjectPlaceholder& album() const { return album_; }
    const std::string& titleToCreate() const { return title_; }  // empty for an existing album
    const std::vector<ObjectPlaceholder>& addedAssets() const { return added_; }

private:
    friend class Changes;
    AssetCollectionChangeRequest(ObjectPlaceholder album, std::string title)
        : album_(std::move(album)), title_(std::move(title)) {}
    ObjectPlaceholder album_;
    std::string title_;
    std::vector<ObjectPlaceholder> added_;
};

// What one change body asks for, in the order it asked.
class Changes {
public:
    AssetCreationRequest& creationRequestForAsset();
    AssetCreationRequest& creationRequestForAssetFromImage(const img::Image& image);
    AssetCreationRequest& creationRequestForAssetFromImageAtFileURL(const std::filesystem::path& file);
    AssetCollectionChangeRequest& creationRequestForAssetCollectionWithTitle(const std::string& title);
    AssetCollectionChangeRequest& changeRequestForAssetCollection(const AssetCollection& album);

    const std::deque<AssetCreationRequest>& assetRequests() const { return assets_; }
    const std::deque<AssetCollectionChangeRequest>& albumRequests() const { return albums_; }
    bool empty() const { return assets_.empty() && albums_.empty(); }

private:
    // Deques keep the references handed out valid while the body adds more.
    std::deque<AssetCreationRequest> assets_;
    std::deque<AssetCollectionChangeRequest> albums_;
};

// A new identifier for an asset or an album: an upper-case UUID.
std::string makeLocalIdentifier();

}  // namespace photos
