#pragma once
// The commonest small canvas of the treatments: a picture with another laid
// over it in normal mode at some alpha. Drawn on a canvas that is cleared,
// painted twice and read back; here in one pass over the rows, on the image
// workers, with the same 8-bit arithmetic, so the same bytes.

#include <optional>

#include "platform/image/Image.h"

namespace cg {

// The image of a transparent CanvasCompositor the size of `under` with
// `under` drawn pixel for pixel at alpha 1 and then `over` at `alpha`, both
// in normal mode. Nothing (draw them on a canvas then) unless both are
// upright pictures of scale 1 and the same pixel size, `under` left as it
// was. Made, the result is written over `under`'s pixels when nothing else
// holds them, and `under` is left empty.
std::optional<img::Image> twoLayerImage(img::Image&& under, const img::Image& over, double alpha);

}  // namespace cg
