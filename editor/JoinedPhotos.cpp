/*
 * Joins photos from left to right by one of two routes. If placedAsTheyAre accepts them all,
 * rowsSideBySide copies their bytes straight into one buffer; otherwise they are joined one after
 * another through capture::joinImagesSideBySide. The opacity check and the row copy are split into
 * bands that run in parallel.
 */
#include "editor/JoinedPhotos.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "capture/ImageHelpers.h"
#include "platform/image/PixelBuffers.h"
#include "platform/image/Workers.h"

namespace editor {

namespace {

// Needs a photo with a bitmap; placedAsTheyAre tests hasBitmap first.
bool opaque(const img::Image& photo) {
    const img::PixelBytes& rgba = photo.bitmap()->rgba;
    const int bands = img::workerCount();
    std::atomic<bool> seeThrough{false};
    img::inParallel(bands, [&](int band, int) {
        const std::size_t pixels = rgba.size() / 4;
        // The bands meet without gap or overlap: 10 pixels in 4 bands split at 2, 5 and 7. The
        // shared flag lets the other bands stop early.
        for (std::size_t i = pixels * band / bands; i < pixels * (band + 1) / bands && !seeThrough; ++i)
            if (rgba[i * 4 + 3] != 255) seeThrough = true;
    });
    return !seeThrough;
}

bool placedAsTheyAre(const std::vector<img::Image>& photos) {
    return std::all_of(photos.begin(), photos.end(), [&](const img::Image& p) {
        return p.hasBitmap() && p.scale() == 1.0 && p.orientation() == img::Orientation::Up &&
               p.pixelHeight() == photos.front().pixelHeight() && opaque(p);
    });
}

img::Image rowsSideBySide(const std::vector<img::Image>& photos) {
    const int height = photos.front().pixelHeight();
    int width = 0;
    for (const img::Image& p : photos) width += p.pixelWidth();
    // The buffer may start uncleared because the photos' widths add up to the full row, so every
    // byte is overwritten.
    img::PixelBytes rgba = img::unclearedBytes(static_cast<std::size_t>(width) * height * 4);
    const int bands = std::min(height, img::workerCount());
    img::inParallel(bands, [&](int band, int) {
        for (int y = height * band / bands; y < height * (band + 1) / bands; ++y) {
            std::uint8_t* to = &rgba[static_cast<std::size_t>(y) * width * 4];
            for (const img::Image& p : photos) {
                const std::size_t row = static_cast<std::size_t>(p.pixelWidth()) * 4;
                std::memcpy(to, &p.bitmap()->rgba[y * row], row);
                to += row;
            }
        }
    });
    return img::Image::fromRGBA(width, height, std::move(rgba));
}

}  // namespace

img::Image joinedSideBySide(const std::vector<img::Image>& photos) {
    if (photos.size() > 1 && placedAsTheyAre(photos)) return rowsSideBySide(photos);
    // An empty list gives this empty picture, and a photo whose join fails is left out.
    img::Image joined;
    for (const img::Image& photo : photos) {
        if (joined.pixelWidth() == 0) {
            joined = photo;
        } else if (std::optional<img::Image> both = capture::joinImagesSideBySide(joined, photo)) {
            joined = *both;
        }
    }
    return joined;
}

}  // namespace editor
