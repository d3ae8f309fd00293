#pragma once
// Looking at and keying pictures by hue: the hue of a colour (HSB hexcone, a
// fraction of a turn), the most frequent hues of a picture, a colour cube that
// makes one hue range transparent, and a mask that keeps one hue of a blurred
// picture. Hue ranges never wrap around at 0 and 1. Nothing is kept between calls.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/coreimage/Filter.h"
#include "platform/graphics/Color.h"
#include "platform/image/Image.h"

namespace treatments {

// The hue of r, g, b in [0, 1], in [0, 1): red 0, green 1/3, blue 2/3; greys 0.
double hueOf(double r, double g, double b);
inline double hueOf(const cg::Color& colour) { return hueOf(colour.r, colour.g, colour.b); }

// The colour of an HSB triple (each in [0, 1]), with the alpha given.
cg::Color colorWithHue(double hue, double saturation, double brightness, double alpha = 1.0);

// The hue buckets (whole degrees) of the stored bitmap's pixels, most frequent
// first, at most n of them, each as degrees / 360. Pixels are read
// premultiplied, so a transparent one counts as black (bucket 0). Equal counts
// come lowest bucket first. Empty without a bitmap or for n of 0 or less.
std::vector<double> dominantHues(const img::Image& image, int n);

// A `CIColorCube` of 64 entries a side that maps every colour whose hue lies
// in [lo, hi] to transparent black and every other colour to itself. No
// filter when the platform has none.
ci::Filter makeHueKeyColorCube(double lo, double hi);

// The picture blurred by the radius (the spread cut back to its bitmap),
// keeping only the pixels whose hue is within the tolerance of the target,
// made opaque; the others turn transparent black. Same pixel size, scale and
// orientation as the picture; nothing without a bitmap or when a render fails.
std::optional<img::Image> hueMaskAfterBlur(const img::Image& image, double targetHue, double tolerance, double radius);

namespace detail {
// The mask's pixels of a row: each kept one written to `out`, the others
// left. One form for each vector unit this processor has, the plain one
// first and the one in use last, for the tests that hold them to each other.
struct HueMaskRow {
    const char* name;
    void (*run)(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels, double targetHue, double tolerance);
};
const std::vector<HueMaskRow>& hueMaskRows();
}  // namespace detail

}  // namespace treatments
