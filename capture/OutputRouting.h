#pragma once
// Where each finished photo goes: the application's albums, and how a
// separate photo is saved for its file-format setting.

#include <optional>
#include <string>
#include <vector>

namespace capture {

// The documents folder of the cached images.
inline constexpr const char* kImageCacheFolder = "image_cache";

inline constexpr const char* kSeparateAlbum = "Vordel separate";
inline constexpr const char* kDualPhotosAlbum = "Vordel dualphotos";
inline constexpr const char* kMultiPhotosAlbum = "Vordel multiphotos";
inline constexpr const char* kOriginalsAlbum = "Vordel originals";
// The four albums in the order the preset application asks for them.
inline constexpr const char* kApplicationAlbums[] = {kSeparateAlbum, kDualPhotosAlbum, kMultiPhotosAlbum,
                                                     kOriginalsAlbum};

enum class SeparatePhotoRoute {
    JpegWithMetadata,  // every "jpg" kind and any other value, all at one quality
    PlainImage,        // "png": the image alone, no metadata
};
SeparatePhotoRoute separatePhotoRoute(const std::string& fileFormat);

// The multi-photo's album by the number of photos in it.
const char* multiPhotoAlbum(std::size_t photoCount);

// Whether the output kind ("multi", "separate") is "on" in the states kept
// parallel to the kinds; a kind without a state is off.
bool outputKindIsOn(const std::vector<std::string>& kinds, const std::vector<std::optional<std::string>>& states,
                    const std::string& kind);

}  // namespace capture
