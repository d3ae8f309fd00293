#pragma once
// The cairo surfaces of recently drawn images, kept for every drawing context
// and the toolkit alike: a canvas draws one picture several times, a screen
// redraws the same skins. Entries last while their bitmap is held by someone
// and the cache has room (about four 12-megapixel pictures); halved copies
// are made as smaller drawings ask.

#include <vector>

#include "platform/graphics/CairoImage.h"

namespace cg {

// A reference to the surface of the image's pixels, its orientation applied
// or as stored, halved `halvings` times (as far as it goes). Null for an
// image without a bitmap or when no surface can be made. Safe on any thread.
Surface cachedSurface(const img::Image& image, bool applyOrientation, int halvings = 0);

// Lets go of the stored-pixel surfaces of these bitmaps: a canvas done with
// its pictures returns their memory, as the pictures themselves may live on.
void releaseCachedSurfaces(const std::vector<const img::Bitmap*>& bitmaps);

// Forgets every kept surface (tests of memory use).
void clearCachedSurfaces();

}  // namespace cg
