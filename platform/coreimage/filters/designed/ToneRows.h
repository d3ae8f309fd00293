#pragma once
// Rows of the tone filters, in two forms that give the same values: the
// plain one pixel by pixel, and one worked for speed. The highlight and
// shadow adjustment works phase by phase over the row (the lumas, then the
// curves, then the new colours), so that no call of the curves stands
// between one pixel's divisions and the next.

#include "platform/coreimage/Kernel.h"

namespace ci::designed {

struct HighlightShadow {
    float shadows = 0, dimming = 0;  // the shadow amount, one less the highlight amount
};

// `around` holds the blurred encoded luma of the surroundings of each of the row's pixels.
void highlightShadowRowPlain(const HighlightShadow& amounts, const float* around, const PixelRow& row);
void highlightShadowRow(const HighlightShadow& amounts, const float* around, const PixelRow& row);

class ToneTable;

// The tone curve's rows: each component through the table, pixel by pixel
// and with a pixel's components in vector lanes.
void toneCurveRowPlain(const ToneTable& table, const PixelRow& row);
void toneCurveRow(const ToneTable& table, const PixelRow& row);

}  // namespace ci::designed
