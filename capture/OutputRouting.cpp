/*
 * Picks the save route, album and on/off state from plain values; an empty photo set is treated
 * like a single photo and goes to the separate album.
 */
#include "capture/OutputRouting.h"

namespace capture {

SeparatePhotoRoute separatePhotoRoute(const std::string& fileFormat) {
    return fileFormat == "png" ? SeparatePhotoRoute::PlainImage : SeparatePhotoRoute::JpegWithMetadata;
}

const char* multiPhotoAlbum(std::size_t photoCount) {
    if (photoCount <= 1) return kSeparateAlbum;
    return photoCount == 2 ? kDualPhotosAlbum : kMultiPhotosAlbum;
}

bool outputKindIsOn(const std::vector<std::string>& kinds, const std::vector<std::optional<std::string>>& states,
                    const std::string& kind) {
    // The first entry equal to the kind decides, and a state without a value compares unequal to
    // "on". The shorter list ends the search.
    for (std::size_t i = 0; i < kinds.size() && i < states.size(); ++i)
        if (kinds[i] == kind) return states[i] == "on";
    return false;
}

}  // namespace capture
