#pragma once
// Block averages of a float image, for the reduced copies that wide blurs
// and picture measures work on.

#include <vips/vips8>

namespace ci::detail {

// Each run of f rows (f columns) from the top (left) averaged into one; the
// height (width) must be a multiple of f. These are the values of libvips'
// shrinkv (shrinkh) on float pixels, each sum taken in double in order and
// divided once, and shrinkColumns(shrinkRows(image, f), f) those of its
// shrink by (f, f). But the input is read in blocks of many rows: libvips'
// own reads it a row at a time, which sends every row through the whole
// graph behind it, one small region at a time.
vips::VImage shrinkRows(const vips::VImage& input, int f);
vips::VImage shrinkColumns(const vips::VImage& input, int f);

}  // namespace ci::detail
