// The photo looks: fixed tone curves of our own, drawn on sRGB-encoded values.
// The black-and-white looks curve a luma of their own mix; the colour looks
// curve each channel after taking a little saturation out.

#include <array>
#include <memory>
#include <vector>

#include "platform/coreimage/EightPixels.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/Curves.h"
#include "platform/coreimage/filters/designed/Families.h"
#include "platform/coreimage/filters/designed/ToneLanes.h"
#include "platform/coreimage/filters/designed/ToneRows.h"

namespace ci {

namespace {

using designed::CurvePoint;
using designed::MonotoneCurve;
using designed::ToneTable;

// One look as data. A black-and-white look has its single curve in `red` and leaves the other two
// empty; a colour look fills all three and leaves `mix` at zero, since its luma uses the standard
// weights.
struct PhotoLook {
    const char* name;
    const char* description;
    bool monochrome;
    std::array<float, 3> mix;  // luma weights of the black-and-white looks
    float saturation;          // of the colour looks, before their curves
    std::vector<CurvePoint> red, green, blue;
};

// The list is built once and not changed afterwards, so its elements keep their addresses; the
// filters declared below hold pointers to them.
const std::vector<PhotoLook>& looks() {
    static const std::vector<PhotoLook> all = {
        {"CIPhotoEffectMono",
         "Soft black and white: lifted blacks, gentle contrast, highlights held back.",
         true,
         {0.2126f, 0.7152f, 0.0722f},
         1,
         {{0, 0.045}, {0.25, 0.28}, {0.5, 0.52}, {0.75, 0.755}, {1, 0.955}},
         {},
         {}},
        {"CIPhotoEffectNoir",
         "Hard black and white: deep blacks, bright whites, a red-leaning mix.",
         true,
         {0.34f, 0.58f, 0.08f},
         1,
         {{0, 0}, {0.12, 0.012}, {0.35, 0.2}, {0.62, 0.74}, {0.86, 0.985}, {1, 1}},
         {},
         {}},
        {"CIPhotoEffectTonal",
         "Black and white of middle contrast over the whole range.",
         true,
         {0.2126f, 0.7152f, 0.0722f},
         1,
         {{0, 0}, {0.25, 0.215}, {0.5, 0.5}, {0.75, 0.785}, {1, 1}},
         {},
         {}},
        {"CIPhotoEffectInstant",
         "Faded and warm: lifted blacks, soft whites, blue held back in the light.",
         false,
         {},
         0.82f,
         {{0, 0.1}, {0.5, 0.57}, {1, 0.985}},
         {{0, 0.075}, {0.5, 0.525}, {1, 0.95}},
         {{0, 0.115}, {0.5, 0.45}, {1, 0.83}}},
        {"CIPhotoEffectProcess",
         "Cool, with teal shadows and a firm middle.",
         false,
         {},
         0.9f,
         {{0, 0}, {0.25, 0.17}, {0.5, 0.47}, {0.75, 0.775}, {1, 0.98}},
         {{0, 0.055}, {0.25, 0.265}, {0.5, 0.525}, {0.75, 0.78}, {1, 0.975}},
         {{0, 0.12}, {0.25, 0.325}, {0.5, 0.55}, {0.75, 0.765}, {1, 0.915}}},
    };
    return all;
}

// Turns the look's curves into tables once per application, before any row is drawn. The row
// function holds them by shared pointer, so they outlive this call and copies of the function
// share one set.
std::optional<Image> applyLook(const PhotoLook& look, const Filter& f) {
    auto tables = std::make_shared<designed::LookTables>();
    tables->channels[0] = ToneTable::onEncoded(MonotoneCurve(look.red));
    // The black-and-white looks have no points for these two curves, and lookChange() reads only
    // the first table for them.
    if (!look.monochrome) {
        tables->channels[1] = ToneTable::onEncoded(MonotoneCurve(look.green));
        tables->channels[2] = ToneTable::onEncoded(MonotoneCurve(look.blue));
    }
    tables->monochrome = look.monochrome;
    tables->mix = look.mix;
    tables->saturation = look.saturation;
    const Image in = *f.image("inputImage");
    return pointKernel({in}, in.extent(), [tables](const PixelRow& row) { designed::lookRow(*tables, row); });
}

}  // namespace

void declarePhotoEffectFilters(FilterList& list) {
    for (const PhotoLook& look : looks()) {
        // The lambda copies this pointer into the list's element, so the filter does not depend on
        // the loop's variable.
        const PhotoLook* l = &look;
        list.push_back({look.name,
                        look.description,
                        {imageParameter("inputImage", "The image to change.")},
                        ExtentRule::Input,
                        [l](const Filter& f) { return applyLook(*l, f); }});
    }
}

namespace designed {

namespace {

// A black-and-white look reduces the colour to one value and sends it through one curve. A colour
// look first draws each channel toward the luma: with saturation 0.82, luma 0.5 and red 0.8, the
// red curve is given 0.5 + 0.82 * 0.3 = 0.746.
void lookChange(const LookTables& look, float* c) {
    if (look.monochrome) {
        float y = look.mix[0] * c[0] + look.mix[1] * c[1] + look.mix[2] * c[2];
        c[0] = c[1] = c[2] = look.channels[0](y);
        return;
    }
    // Taken before the loop, because the loop overwrites the channels it is made from.
    float luma = luma709(c[0], c[1], c[2]);
    for (int i = 0; i < 3; ++i)
        c[i] = look.channels[static_cast<std::size_t>(i)](luma + look.saturation * (c[i] - luma));
}

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC push_options
#pragma GCC target("avx2")

// Eight pixels at once: the same operations in the same order, no fused ones.
struct LookInEights {
    const LookTables& look;
    void operator()(__m256& red, __m256& green, __m256& blue) const {
        // The kind of look is the same for all eight pixels, so an ordinary branch does and no
        // lanes need blending.
        const bool mono = look.monochrome;
        // Added up as (red + green) + blue, like the plain form's mix: another grouping could
        // round differently and break the match between the two. The colour looks take the luma709
        // weights here.
        const __m256 y =
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(mono ? look.mix[0] : 0.2126f), red),
                                        _mm256_mul_ps(_mm256_set1_ps(mono ? look.mix[1] : 0.7152f), green)),
                          _mm256_mul_ps(_mm256_set1_ps(mono ? look.mix[2] : 0.0722f), blue));
        if (mono) {
            red = green = blue = toneOfEight(look.channels[0].values(), y);
            return;
        }
        // y is already complete, so each channel can be replaced in place without disturbing those
        // after it.
        __m256* components[] = {&red, &green, &blue};
        for (int c = 0; c < 3; ++c) {
            const __m256 v =
                _mm256_add_ps(y, _mm256_mul_ps(_mm256_set1_ps(look.saturation), _mm256_sub_ps(*components[c], y)));
            *components[c] = toneOfEight(look.channels[static_cast<std::size_t>(c)].values(), v);
        }
    }
};

// Returns how many pixels of the row were done, which lookRow() needs to find where the plain form
// takes over.
int lookEight(const LookTables& look, const PixelRow& row) {
    return lanes::straightEights(row.inputs[0], row.output, row.count, LookInEights{look});
}

#pragma GCC pop_options
#endif

}  // namespace

// The reference form, and also what finishes the rows begun in eights; a change to lookChange()
// therefore has to be repeated in LookInEights, or the pixels at a row's end would differ from the
// rest.
void lookRowPlain(const LookTables& look, const PixelRow& row) {
    colorRow(row, [&look](float* c) { lookChange(look, c); });
}

void lookRow(const LookTables& look, const PixelRow& row) {
#if defined(__x86_64__) || defined(__i386__)
    // The inner call runs first and does what it can in eights; the plain form then gets only the
    // row after those pixels.
    if (lanes::hasEight()) return lookRowPlain(look, RowAfter(row, lookEight(look, row)).row());
#endif
    lookRowPlain(look, row);
}

}  // namespace designed

}  // namespace ci
