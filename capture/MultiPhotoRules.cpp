/*
 * Pure arithmetic on sizes, with no shared state: a 3000 x 4000 photo is 1500 wide in a strip 2000
 * high, and its preview for a button 100 wide is 75 x 100.
 */
#include "capture/MultiPhotoRules.h"

#include <cmath>

namespace capture {

std::vector<double> multiStripWidths(const std::vector<cg::Size>& photos, double maxHeight) {
    std::vector<double> widths;
    widths.reserve(photos.size());
    for (const cg::Size& p : photos) widths.push_back(std::round(p.width * maxHeight / p.height));
    return widths;
}

cg::Size previewSize(cg::Size photo, double buttonWidth) {
    if (!(buttonWidth > 0) || photo.height <= 0) return photo;
    const double longer = photo.width / photo.height > 1 ? photo.width : photo.height;
    const double f = longer / buttonWidth;
    if (f == 1) return photo;
    return {photo.width / f, photo.height / f};
}

}  // namespace capture
