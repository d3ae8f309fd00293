#pragma once
// Sampling an image at computed places, bilinearly: the distortions' engine.
// The pixels are those libvips' mapim makes with its bilinear interpolator of
// an index image of the places, bit for bit, but the places are computed tile
// by tile in the same pass, not kept in an image of their own, and each sample
// is a few vector operations, not a call through the interpolator.

#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

#include <vips/vips8>

namespace ci::detail {

// The places of `count` output pixels from (column, row) of the output image
// (row 0 at the top): x, y pairs in pixels of the input from its top-left
// corner, y down. Called concurrently.
using PlaceRow = std::function<void(float* places, int count, int column, int row)>;

// A width x height image of `input` (4 float bands) sampled at the places.
// A place's pixel is the bilinear mix of the four input pixels about it, those
// beyond the input's edges transparent; it is transparent where the place is
// more than a pixel left of or above the input, a pixel or more right of or
// below it, or NaN. An input that libvips takes as having an alpha to
// premultiply, or not of 4 float bands, goes through indexMapped instead:
// libvips treats it differently.
vips::VImage sampledAt(const vips::VImage& input, int width, int height, PlaceRow places);

// The places as a 2-band float index image through libvips' mapim with its
// bilinear interpolator, as the distortions once sampled: what sampledAt is
// held to.
vips::VImage indexMapped(const vips::VImage& input, int width, int height, const PlaceRow& places);

// The part of the input a tile samples (4 floats a pixel; rows top to
// bottom, `stride` floats apart): columns left ... left + width - 1 and rows
// top ... top + height - 1 of an input of inputWidth x inputHeight pixels.
struct SampledPixels {
    const float* pixels;
    std::ptrdiff_t stride;
    int left, top, width, height;
    int inputWidth, inputHeight;
};

// `count` output pixels (4 floats each) at `places` (x, y pairs) from the
// pixels about them; every place's four pixels that lie inside the input lie
// inside the part given.
using SampleRowFunction = void (*)(const SampledPixels& in, const float* places, float* out, int count);

// The least and most x and y of the places that sample the input (not more
// than a pixel outside it, nor NaN), widening `bounds`: what part of the
// input a tile reads. None: least above most.
struct PlaceBounds {
    float minX = std::numeric_limits<float>::infinity(), minY = std::numeric_limits<float>::infinity();
    float maxX = -std::numeric_limits<float>::infinity(), maxY = -std::numeric_limits<float>::infinity();
};
using BoundsFunction = void (*)(const SampledPixels& in, const float* places, int count, PlaceBounds& bounds);

// The bump distortion's places: a pixel at distance d < radius from the
// centre samples the input at the centre plus its offset times
// (1 - scale (1 - d / radius))^2, in double, each place then rounded to
// float. The centre is in filter coordinates (y up); the input's pixels start
// at column inputLeft, and its top row lies below inputTop.
struct Bump {
    double centreX, centreY, radius, scale;
    int inputLeft, inputTop;
};
// The places of `count` pixels of a row, the first with its left edge at
// filter x = firstX, all with their centres at filter y = y.
using BumpRowFunction = void (*)(const Bump& bump, float* places, int count, int firstX, double y);
void bumpPlaces(const Bump& bump, float* places, int count, int firstX, double y);

// The forms of the three row functions this processor runs, the plain one
// first, for the tests that hold every form to it; the others use wider
// vector units and give the same bits.
struct PlaceSamplingForm {
    const char* name;
    SampleRowFunction sample;
    BumpRowFunction bump;
    BoundsFunction bounds;
};
std::vector<PlaceSamplingForm> placeSamplingForms();

}  // namespace ci::detail
