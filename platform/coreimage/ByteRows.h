#pragma once
// The conversions at the layer's edges, a row at a time: a render encodes
// its float linear premultiplied pixels into straight sRGB bytes, a bitmap
// entering an image is decoded into floats, and a step read straight back
// (ByteRoundTrip.h) does both at once. They are most of the memory traffic
// between steps, so each has a form for wider vector units, chosen once by
// what the processor has; every form gives the same bits.

#include <cstdint>
#include <vector>

namespace ci::detail {

// `count` pixels of 4 floats at p to 4 bytes each at o, clipped to 0...1;
// pixels whose alpha is not above 0 (or NaN) are transparent black.
// `streamed` writes the bytes past the caches where the processor allows, for
// a destination too large to be in them when it is read.
void encodeRow(const float* p, std::uint8_t* o, int count, bool streamed = false);
// `count` pixels of 4 bytes at p to 4 floats each at o.
void decodeRow(const std::uint8_t* p, float* o, int count);
// What encodeRow then decodeRow give, without the bytes in between.
void roundTripRow(const float* p, float* o, int count);

// One set of the three, for the tests that hold every form this processor
// runs to the first, the pixel-by-pixel one.
struct ByteRowForm {
    const char* name;
    void (*encode)(const float* p, std::uint8_t* o, int count, bool streamed);
    void (*decode)(const std::uint8_t* p, float* o, int count);
    void (*roundTrip)(const float* p, float* o, int count);
};
std::vector<ByteRowForm> byteRowForms();

}  // namespace ci::detail
