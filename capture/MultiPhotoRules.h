#pragma once
// The measures of the multi-photo: each photo's width in the strip at the
// common height, and the size of its preview.

#include <vector>

#include "platform/graphics/Geometry.h"

namespace capture {

// round(w x maxHeight / h), halves away from zero, for each photo in order.
std::vector<double> multiStripWidths(const std::vector<cg::Size>& photos, double maxHeight);

// The photo scaled so that its longer side is the preview button's width;
// its own size when that factor is exactly 1 or the width is not positive.
cg::Size previewSize(cg::Size photo, double buttonWidth);

}  // namespace capture
