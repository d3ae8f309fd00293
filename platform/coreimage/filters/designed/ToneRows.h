#pragma once
// The rows of the tone curve, the photo looks, toning and vibrance: pixel by pixel,
// and the same values eight pixels at a time where the processor has the
// lanes for it.
// The rows of the highlight and shadow adjustment: pixel by pixel, and the
// same values worked phase by phase over the row (the lumas, then the
// curves, their powers of 2 and powers eight or sixteen at once, then the
// new colours), so that no call of the curves stands between one pixel's
// divisions and the next.

#include <array>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/Curves.h"

namespace ci::designed {

void toneCurveRowPlain(const ToneTable& tones, const PixelRow& row);
void toneCurveRow(const ToneTable& tones, const PixelRow& row);
void vibranceRowPlain(float amount, const PixelRow& row);
void vibranceRow(float amount, const PixelRow& row);

// The photo looks' tables: a black-and-white look curves its own mix of the
// channels with the first; a colour look curves each channel after taking
// some saturation out.
struct LookTables {
    std::array<ToneTable, 3> channels;
    bool monochrome = false;
    std::array<float, 3> mix{};
    float saturation = 1;
};
void lookRowPlain(const LookTables& look, const PixelRow& row);
void lookRow(const LookTables& look, const PixelRow& row);

// Toned black and white: the tint's linear colour and its luma, and how far
// the picture goes toward its toned form.
struct Toning {
    float tint[3] = {};
    float tintLuma = 0;
    float intensity = 1;
};
void tonedRowPlain(const Toning& toning, const PixelRow& row);
void tonedRow(const Toning& toning, const PixelRow& row);

struct HighlightShadow {
    float shadows = 0, dimming = 0;  // the shadow amount, one less the highlight amount
};

// `around` holds the blurred encoded luma of the surroundings of each of the row's pixels.
void highlightShadowRowPlain(const HighlightShadow& amounts, const float* around, const PixelRow& row);
void highlightShadowRow(const HighlightShadow& amounts, const float* around, const PixelRow& row);

}  // namespace ci::designed
