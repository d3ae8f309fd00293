// Automatic adjustment. The picture is measured on a copy of at most 512
// pixels a side, rendered to bytes; the measures are integer histograms, so
// the suggestion never depends on how the work was shared among threads.
// The suggestion is up to three filters, in this order: a highlight and
// shadow adjustment for crowded ends, a vibrance for dull colour, and a
// five-point tone curve that stretches the levels and settles the middle
// tone. The local adjustment comes first: it reads its input twice (for the
// surroundings and for itself), so it reads the picture as decoded, on which
// its amounts were measured, not the other filters' work twice over.

#include "platform/coreimage/AutoAdjustment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/coreimage/BoxShrink.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/RowGenerator.h"

namespace ci {

namespace {

constexpr int kLongestMeasuredSide = 512;

// Byte histograms of the measured copy (pixels with any opacity).
struct Measures {
    std::array<std::int64_t, 256> luma{};
    std::int64_t count = 0;
    std::int64_t chroma = 0, brightest = 0;  // sums of max - min and of max, over pixels

    double percentile(double share) const {
        const auto wanted = static_cast<std::int64_t>(std::ceil(share * static_cast<double>(count)));
        std::int64_t seen = 0;
        for (int b = 0; b < 256; ++b)
            if ((seen += luma[static_cast<std::size_t>(b)]) >= std::max<std::int64_t>(wanted, 1)) return b / 255.0;
        return 1;
    }
    double shareBelow(int byte) const {
        std::int64_t n = 0;
        for (int b = 0; b < byte; ++b) n += luma[static_cast<std::size_t>(b)];
        return count ? static_cast<double>(n) / static_cast<double>(count) : 0;
    }
    double shareAbove(int byte) const { return 1 - shareBelow(byte + 1); }
};

// The picture averaged over f x f blocks, f the least that brings the long side to the limit.
std::optional<img::Image> measuredCopy(const Image& image) {
    const PixelRect whole = PixelRect::enclosing(image.extent());
    const int f = std::max(1, (std::max(whole.width, whole.height) + kLongestMeasuredSide - 1) / kLongestMeasuredSide);
    const int wide = (whole.width + f - 1) / f, high = (whole.height + f - 1) / f;
    Image small = kernelImage(cg::Rect(0, 0, wide, high), {{image, [whole](const PixelRect&) { return whole; }}},
                              [f, wide, high](std::span<const vips::VImage> px, const PixelRect& region) {
                                  vips::VImage blocks =
                                      px[0].embed(0, 0, wide * f, high * f,
                                                  vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
                                  // The copy is a few tiles: its rows and then its columns are
                                  // reduced into memory, on every worker, each step in tiles
                                  // that cost about what a plain tile does (a pixel of either
                                  // reads f), so that no worker is left with a long last one.
                                  if (f > 1) {
                                      blocks = detail::shrinkRows(blocks, f);
                                      blocks = inMemory(blocks, f * detail::tileCount(blocks));
                                      blocks = detail::shrinkColumns(blocks, f);
                                      blocks = inMemory(blocks, f * detail::tileCount(blocks));
                                  }
                                  return placeInRegion(blocks, PixelRect{0, 0, wide, high}, region);
                              });
    return Context().render(small);
}

Measures measure(const img::Image& copy) {
    Measures m;
    const auto& rgba = copy.bitmap()->rgba;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
        if (rgba[i + 3] == 0) continue;
        ++m.count;
        ++m.luma[static_cast<std::size_t>((54 * r + 183 * g + 19 * b + 128) >> 8)];
        const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
        m.chroma += hi - lo;
        m.brightest += hi;
    }
    return m;
}

Filter vibranceFor(const Measures& m) {
    double saturation = m.brightest ? static_cast<double>(m.chroma) / static_cast<double>(m.brightest) : 0;
    double amount = std::clamp((0.35 - saturation) * 1.2, 0.0, 0.5);
    if (amount < 0.02) return {};
    Filter f = Filter::named("CIVibrance");
    if (f) f.setValue("inputAmount", amount);
    return f;
}

// Levels stretched from the 0.5th to the 99.5th percentile, but never by
// more than a tenth at the black end or an eighth at the white end; the
// middle points move the median halfway to middle grey, at most 0.06.
Filter toneCurveFor(const Measures& m) {
    const double black = std::min(m.percentile(0.005), 0.1), white = std::max(m.percentile(0.995), 0.88);
    const double span = white - black;
    const double median = (m.percentile(0.5) - black) / span;
    const double shift = std::clamp((0.5 - median) * 0.5, -0.06, 0.06);
    const std::array<double, 5> at = {0, 0.25, 0.5, 0.75, 1}, lift = {0, 0.6, 1, 0.6, 0};
    static const char* const keys[5] = {"inputPoint0", "inputPoint1", "inputPoint2", "inputPoint3", "inputPoint4"};
    Filter f = Filter::named("CIToneCurve");
    if (!f) return f;
    bool identity = true;
    for (std::size_t i = 0; i < 5; ++i) {
        Vector p(black + span * at[i], std::clamp(at[i] + shift * lift[i], 0.0, 1.0));
        identity = identity && std::fabs(p.x - p.y) < 1e-3;
        f.setValue(keys[i], p);
    }
    return identity ? Filter() : f;
}

// Shadows lifted when more than a twentieth of the picture is near black,
// highlights held back when more than three hundredths is near white.
Filter highlightShadowFor(const Measures& m) {
    const double shadows = std::clamp((m.shareBelow(38) - 0.05) * 1.5, 0.0, 0.5);
    const double highlights = 1 - std::clamp((m.shareAbove(240) - 0.03) * 1.5, 0.0, 0.4);
    if (shadows < 0.01 && highlights > 0.99) return {};
    Filter f = Filter::named("CIHighlightShadowAdjust");
    if (!f) return f;
    f.setValue("inputShadowAmount", shadows);
    f.setValue("inputHighlightAmount", highlights);
    return f;
}

}  // namespace

std::vector<Filter> autoAdjustmentFilters(const Image& image, const AutoAdjustmentOptions& options) {
    if (!options.enhance || image.isInfinite() || PixelRect::enclosing(image.extent()).isEmpty()) return {};
    auto copy = measuredCopy(image);
    if (!copy) return {};
    Measures m = measure(*copy);
    if (m.count == 0) return {};
    std::vector<Filter> filters;
    for (Filter f : {highlightShadowFor(m), vibranceFor(m), toneCurveFor(m)})
        if (f) filters.push_back(std::move(f));
    return filters;
}

}  // namespace ci
