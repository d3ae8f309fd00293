#pragma once
// The commonest small canvas of the treatments: a picture with another laid
// over it in normal mode at some alpha. Drawn on a canvas that is cleared,
// painted twice and read back; here in one pass over the rows, on the image
// workers, with the same 8-bit arithmetic, so the same bytes.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/image/Image.h"

namespace cg {

// pixman's OVER of premultiplied `source` through a solid mask of `mask` onto
// a transparent-capable (ARGB32) `canvas`: the source scaled by the mask, then
// added to the canvas scaled by what the source leaves uncovered, saturating.
// With mask cairoOpacity(alpha) (255 for alpha 1), the bytes of cairo painting
// the source at that alpha.
void overThroughMask(const std::uint32_t* source, std::uint32_t* canvas, std::size_t count, std::uint32_t mask);

// The image of a transparent CanvasCompositor the size of `under` with
// `under` drawn pixel for pixel at alpha 1 and then `over` at `alpha`, both
// in normal mode. Nothing (draw them on a canvas then) unless both are
// upright pictures of scale 1 and the same pixel size, `under` left as it
// was. Made, the result is written over `under`'s pixels when nothing else
// holds them, and `under` is left empty.
std::optional<img::Image> twoLayerImage(img::Image&& under, const img::Image& over, double alpha);

}  // namespace cg
