// Vignettes: darkening (or, with a negative intensity, brightening) toward
// the edges. CIVignette measures from the picture's own centre in units of
// its half diagonal; CIVignetteEffect draws a circle of a radius in pixels
// about a given centre.

#include <algorithm>
#include <cmath>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/Curves.h"
#include "platform/coreimage/filters/designed/Families.h"
#include "platform/foundation/Log.h"

namespace ci {

namespace {

using designed::smoothStep;

Parameter inputImage() { return imageParameter("inputImage", "The image to shade."); }

// Gains far past black or white are all the same to a render; kept finite.
constexpr float kLargestStops = 40;

// --- CIVignette --------------------------------------------------------------

// The corners (distance 1) lose 1.5 stops per unit of intensity at radius 1;
// the loss grows with (distance / radius)^2.5, so a larger radius keeps more
// of the picture clear and a small one closes in on the centre.
constexpr float kCornerStops = 1.5f;

std::optional<Image> vignette(const Filter& f) {
    Image in = *f.image("inputImage");
    const float intensity = static_cast<float>(f.number("inputIntensity"));
    if (intensity == 0 || in.isInfinite() || in.extent().isEmpty()) return in;
    const double radius = std::max(f.number("inputRadius"), 1e-3);
    const double cx = in.extent().midX(), cy = in.extent().midY();
    const double halfDiagonal = std::hypot(in.extent().width(), in.extent().height()) / 2;
    const double scale = 1 / (halfDiagonal * radius);
    return pointKernel({in}, in.extent(), [=](const PixelRow& row) {
        const float* p = row.inputs[0];
        float* o = row.output;
        const double dy = (row.y + 0.5 - cy) * scale;
        for (int i = 0; i < row.count; ++i, p += 4, o += 4) {
            double dx = (row.x + i + 0.5 - cx) * scale;
            double q = dx * dx + dy * dy;  // (distance / radius)^2
            float stops = std::clamp(static_cast<float>(-intensity * kCornerStops * q * std::sqrt(std::sqrt(q))),
                                     -kLargestStops, kLargestStops);
            float k = std::exp2(stops);
            o[0] = p[0] * k;
            o[1] = p[1] * k;
            o[2] = p[2] * k;
            o[3] = p[3];
        }
    });
}

// --- CIVignetteEffect --------------------------------------------------------

// Clear inside radius x (1 - falloff), fully shaded past radius x (1 +
// falloff), a smooth ramp between. The shade is 1 - intensity on encoded
// values, so the ramp looks even; intensity past 1 widens the black.
std::optional<Image> vignetteEffect(const Filter& f) {
    Image in = *f.image("inputImage");
    const float intensity = static_cast<float>(f.number("inputIntensity"));
    const Vector centre = f.vector("inputCenter");
    if (intensity == 0 || in.isInfinite()) return in;
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) {
        fnd::log("CIVignetteEffect: the centre is not a finite point; image left as it was");
        return in;
    }
    const double radius = f.number("inputRadius"), falloff = f.number("inputFalloff");
    const float inner = static_cast<float>(radius * (1 - falloff)), outer = static_cast<float>(radius * (1 + falloff));
    return pointKernel({in}, in.extent(), [=](const PixelRow& row) {
        const float* p = row.inputs[0];
        float* o = row.output;
        const double dy = row.y + 0.5 - centre.y;
        for (int i = 0; i < row.count; ++i, p += 4, o += 4) {
            double dx = row.x + i + 0.5 - centre.x;
            float w = smoothStep(inner, outer, static_cast<float>(std::sqrt(dx * dx + dy * dy)));
            float k = 1;
            if (w > 0) {
                float shade = std::max(1 - intensity * w, 0.0f);
                k = std::min(std::pow(shade, 2.2f), 1e12f);
            }
            o[0] = p[0] * k;
            o[1] = p[1] * k;
            o[2] = p[2] * k;
            o[3] = p[3];
        }
    });
}

}  // namespace

void declareVignetteFilters(FilterList& list) {
    list.push_back({"CIVignette",
                    "Darkens toward the corners, measured from the picture's centre.",
                    {inputImage(),
                     numberParameter("inputIntensity", 0, {.sliderMinimum = -1, .sliderMaximum = 1},
                                     "Stops lost at the corners, in units of 1.5; negative brightens."),
                     numberParameter("inputRadius", 1, {.minimum = 0, .sliderMinimum = 0, .sliderMaximum = 2},
                                     "The clear area, in half diagonals of the picture.")},
                    ExtentRule::Input,
                    vignette});
    list.push_back({"CIVignetteEffect",
                    "Shades everything outside a circle about a centre.",
                    {inputImage(), vectorParameter("inputCenter", Vector(150, 150), "Centre of the circle."),
                     numberParameter("inputRadius", 150, {.minimum = 0, .sliderMinimum = 0, .sliderMaximum = 2000},
                                     "Radius of the circle in pixels."),
                     numberParameter("inputIntensity", 1, {.sliderMinimum = -1, .sliderMaximum = 1},
                                     "1 shades to black; negative brightens."),
                     numberParameter("inputFalloff", 0.5, {.minimum = 0, .sliderMinimum = 0, .sliderMaximum = 1},
                                     "Width of the soft edge, as a share of the radius on each side.")},
                    ExtentRule::Input,
                    vignetteEffect});
}

}  // namespace ci
