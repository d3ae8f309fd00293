/*
 * Converts pictures between straight RGBA bytes and cairo's premultiplied surfaces, in both
 * directions. A bitmap is checked, given a fresh surface and filled row by row through
 * premultiplyRow; a surface is read back through surfaceRowsAsRGBA, which unpremultiplies ARGB32
 * rows and copies RGB24 rows as opaque. The row functions pick the widest vector code the
 * processor has and pass the leftover pixels to narrower code, down to single pixels. The widths
 * must agree to the last integer, or a pixel's value would depend on its column and on the
 * processor. Rows are shared out in bands, which works because no row depends on another.
 */
#include "platform/graphics/CairoImage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/foundation/Log.h"
#include "platform/graphics/PixelMath.h"
#include "platform/graphics/Processor.h"
#include "platform/graphics/RowBands.h"
#include "platform/image/PixelBuffers.h"

namespace cg {
using pixel::multiply255;

namespace {
// Cairo tells user data apart by the key's address, so this object's content does not matter.
const cairo_user_data_key_t kOwnedPixels{};
}  // namespace

// The pixels come from malloc uncleared, so the caller must write them all before anything reads
// the surface. The surface owns them: cairo calls free on them when its last reference goes.
Surface uninitialisedSurface(cairo_format_t format, int width, int height) {
    // Cairo answers -1 for a width it cannot take, which the stride test below turns into a null
    // surface before any size is worked out from it.
    const int stride = cairo_format_stride_for_width(format, width);
    if (width <= 0 || height <= 0 || stride <= 0) return nullptr;
    auto* data = static_cast<unsigned char*>(std::malloc(std::size_t(stride) * std::size_t(height)));
    if (!data) return nullptr;
    Surface surface(cairo_image_surface_create_for_data(data, format, width, height, stride));
    // Cairo reports failure by a surface in an error state, not by null. On either failure here
    // the pixels are not yet attached to the surface, so they are freed by hand, once, after the
    // surface that points at them is gone.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface.get(), &kOwnedPixels, data, std::free) != CAIRO_STATUS_SUCCESS) {
        surface.reset();
        std::free(data);
        return nullptr;
    }
    return surface;
}

namespace {

// Four pixels of 8-bit channels; an opaque pixel of either form is the other
// with its first and third bytes swapped (ARGB32 words are stored B G R A on
// a little-endian machine).
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
// The four-pixel code relies on alpha being the fourth byte in memory of an ARGB32 word. Where
// this is false, the row functions go pixel by pixel with shifts, which work in either byte order.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// True (and `out` written) when all four pixels at `in` are opaque. Whole
// words shifted and masked: a byte shuffle has no one instruction here.
using Words4 = std::uint32_t __attribute__((vector_size(16)));
// Works in both directions, since exchanging two bytes is its own inverse. On false, `out` is
// untouched and the caller must convert the four pixels itself.
inline bool swapOpaqueFour(const void* in, void* out) {
    Words4 w;
    std::memcpy(&w, in, sizeof w);
    // The AND of the four words has a top byte of 255 only if each alpha is 255; a single 254
    // clears a bit.
    if (((w[0] & w[1] & w[2] & w[3]) >> 24) != 255) return false;
    // Bytes 10 20 30 ff (hex) load as 0xff302010 and become 0xff102030: alpha and green stay under
    // the mask while the outer colours trade places.
    const Words4 swapped = (w & 0xff00ff00u) | ((w & 0xffu) << 16) | ((w >> 16) & 0xffu);
    std::memcpy(out, &swapped, sizeof swapped);
    return true;
}

// Four translucent pixels at once, component by component as multiply255 and
// unpremultiply work them out (the same integers): a keyed picture is mostly
// transparent or half covered, not opaque.
using Words16 = std::uint16_t __attribute__((vector_size(32)));
using Words32 = std::uint32_t __attribute__((vector_size(64)));

// Takes any mix of alphas, opaque ones included, so one translucent pixel among four needs no
// separate handling.
inline void premultiplyFour(const std::uint8_t* rgba, std::uint32_t* argb) {
    Bytes16 v;
    std::memcpy(&v, rgba, sizeof v);
    const Words16 w = __builtin_convertvector(v, Words16);
    constexpr Words16 kFull = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    // Colours by their alpha, the alpha by 255 (itself).
    const Words16 by = __builtin_shufflevector(w, kFull, 3, 3, 3, 16, 7, 7, 7, 16, 11, 11, 11, 16, 15, 15, 15, 16);
    // Sixteen bits are enough: the largest sum is 255 * 255 + 128 = 65153, and adding its own high
    // byte, 254, gives 65407. For colour 200 and alpha 128, t is 25728 and m is (25728 + 100) >> 8
    // = 100.
    const Words16 t = w * by + 128;
    const Words16 m = (t + (t >> 8)) >> 8;
    // Swaps red and blue of each pixel on the way out. The values are at most 255 by now, so
    // narrowing loses nothing.
    const Bytes16 out = __builtin_convertvector(
        __builtin_shufflevector(m, m, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15), Bytes16);
    std::memcpy(argb, &out, sizeof out);
}

// Multiplies by a 16.16 fixed-point reciprocal of the alpha instead of dividing. `inverse` must be
// the table from pixel::reciprocals(), indexed by alpha.
inline void unpremultiplyFour(const std::uint32_t* argb, std::uint8_t* rgba,
                              const std::array<std::uint32_t, 256>& inverse) {
    Bytes16 v;
    std::memcpy(&v, argb, sizeof v);
    const Words32 w = __builtin_convertvector(v, Words32);
    // inverse[0] is 0 (transparent gives black) and inverse[255] is 65536
    // (opaque colours stay), as for the alpha itself.
    const std::uint32_t k0 = inverse[v[3]], k1 = inverse[v[7]], k2 = inverse[v[11]], k3 = inverse[v[15]];
    // Alpha's factor 65536 is one in this fixed point, so alpha passes through unchanged. Even 255
    // * 65536 is far beyond 16 bits, hence the 32-bit lanes.
    const Words32 by = {k0, k0, k0, 65536, k1, k1, k1, 65536, k2, k2, k2, 65536, k3, k3, k3, 65536};
    const Words32 straight = (w * by + 32768) >> 16;
    constexpr Words32 kMost = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    // A colour byte greater than its alpha would come out above 255. Narrowing keeps just the low
    // eight bits, so without the clamp 300 would wrap to 44.
    const Words32 clamped = straight < kMost ? straight : kMost;
    const Bytes16 out = __builtin_convertvector(
        __builtin_shufflevector(clamped, clamped, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15), Bytes16);
    std::memcpy(rgba, &out, sizeof out);
}

// The plain form of the conversion, used for the last pixels of a row and for whole rows where the
// vector code does not apply. It builds the word by value, so byte order plays no part.
void premultiplyPixel(const std::uint8_t* rgba, std::uint32_t* argb) {
    const std::uint32_t a = rgba[3];
    if (a == 255) {
        *argb = 0xff000000u | (std::uint32_t(rgba[0]) << 16) | (std::uint32_t(rgba[1]) << 8) | rgba[2];
    } else {
        *argb = (a << 24) | (multiply255(rgba[0], a) << 16) | (multiply255(rgba[1], a) << 8) | multiply255(rgba[2], a);
    }
}

// Counterpart of premultiplyPixel. Rounding in the premultiplied form loses detail at low alpha,
// so a round trip need not give back the colours that went in.
void unpremultiplyPixel(std::uint32_t p, std::uint8_t* rgba, const std::array<std::uint32_t, 256>& inverse) {
    const std::uint32_t a = p >> 24;
    const std::uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    if (a == 255) {
        rgba[0] = std::uint8_t(r), rgba[1] = std::uint8_t(g), rgba[2] = std::uint8_t(b);
    } else if (a == 0) {
        // Nothing can be recovered at zero alpha, so the colours become black whatever the word
        // held.
        rgba[0] = rgba[1] = rgba[2] = 0;
    } else {
        rgba[0] = std::uint8_t(pixel::unpremultiply(r, a, inverse));
        rgba[1] = std::uint8_t(pixel::unpremultiply(g, a, inverse));
        rgba[2] = std::uint8_t(pixel::unpremultiply(b, a, inverse));
    }
    rgba[3] = std::uint8_t(a);
}

#if defined(__x86_64__)
// Eight pixels at once where the processor has AVX2 (chosen at run time: the
// build targets processors without it), with the same integers as the four
// at a time: a byte shuffle swaps opaque pixels, 16-bit lanes premultiply
// and a gather of the reciprocals unpremultiplies.
#pragma GCC push_options
#pragma GCC target("avx2")

// Bytes 0 and 2 of every pixel exchanged (either way between the forms).
inline __m256i swappedEight(__m256i v) {
    // The byte shuffle looks up indexes within each 128-bit half, so the same sixteen indexes are
    // given twice.
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7,
                                           10, 9, 8, 11, 14, 13, 12, 15);
    return _mm256_shuffle_epi8(v, order);
}

inline bool allOpaque(__m256i v) {
    const __m256i top = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    // The comparison fills a matching pixel with ones and movemask takes one bit per byte, so -1,
    // all 32 bits set, means that all eight alphas are 255.
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(v, top), top)) == -1;
}

// Four pixels in 16-bit lanes: colours by their alpha, the alpha by 255,
// rounded as multiply255 does, then red and blue exchanged.
inline __m256i premultipliedWords(__m256i w) {
    // 0xff repeats word 3 of each pixel, its alpha, over the pixel's four words. The blend mask
    // 0x88 then puts 255 in words 3 and 7 of each half, the alphas' own places.
    __m256i by = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(w, 0xff), 0xff);
    by = _mm256_blend_epi16(by, _mm256_set1_epi16(255), 0x88);
    // mullo keeps the low 16 bits, which hold the whole product. The lanes are unsigned, so the
    // shifts that follow must be the logical ones.
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(w, by), _mm256_set1_epi16(128));
    const __m256i m = _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
    // 0xc6 picks words 2, 1, 0, 3: red and blue trade places, green and alpha stay.
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(m, 0xc6), 0xc6);
}

// Takes any count, going from eights to a four and then single pixels. It must be called only
// where AVX2 is present. The loads and stores are unaligned ones, because a row or the rest of one
// may start at any pixel.
void premultiplyEight(const std::uint8_t* rgba, std::uint32_t* argb, std::size_t count) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rgba + 4 * i));
        __m256i out;
        // One translucent pixel sends all eight through the multiplication, which leaves the
        // opaque ones among them as they are.
        if (allOpaque(v)) {
            out = swappedEight(v);
        } else {
            // Pixels 0 1 4 5 | 2 3 6 7 after packing the halves: put back in order.
            const __m256i low = premultipliedWords(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(v)));
            const __m256i high = premultipliedWords(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1)));
            // 0xd8 picks the 64-bit pairs of pixels 0, 2, 1, 3, which undoes the interleaving by
            // halves.
            out = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xd8);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(argb + i), out);
    }
    for (; i + 4 <= count; i += 4)
        if (!swapOpaqueFour(rgba + 4 * i, argb + i)) premultiplyFour(rgba + 4 * i, argb + i);
    for (; i < count; ++i) premultiplyPixel(rgba + 4 * i, argb + i);
}

// Mirrors premultiplyEight, with the same steps down to single pixels and the same need for AVX2.
void unpremultiplyEight(const std::uint32_t* argb, std::uint8_t* rgba, std::size_t count,
                        const std::array<std::uint32_t, 256>& inverse) {
    const __m256i low = _mm256_set1_epi32(0xff), most = _mm256_set1_epi32(255), half = _mm256_set1_epi32(32768);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(argb + i));
        __m256i out;
        if (allOpaque(w)) {
            out = swappedEight(w);
        } else {
            // inverse[0] is 0 and inverse[255] 65536: clear and opaque pixels need no case of their own.
            const __m256i a = _mm256_srli_epi32(w, 24);
            // The index is an alpha byte, 0 to 255, so each lookup stays inside the 256 entries;
            // the last argument is the size of an entry in bytes.
            const __m256i k = _mm256_i32gather_epi32(reinterpret_cast<const int*>(inverse.data()), a, 4);
            auto straight = [&](__m256i c) {
                // The shift and the minimum are unsigned, as in unpremultiplyFour: a product with
                // its top bit set must not count as negative.
                return _mm256_min_epu32(_mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(c, k), half), 16), most);
            };
            const __m256i r = straight(_mm256_and_si256(_mm256_srli_epi32(w, 16), low));
            const __m256i g = straight(_mm256_and_si256(_mm256_srli_epi32(w, 8), low));
            const __m256i b = straight(_mm256_and_si256(w, low));
            // Red goes to the lowest byte and blue to the third, which lies in memory as R G B A.
            // Alpha is put back without being multiplied.
            out = _mm256_or_si256(_mm256_or_si256(r, _mm256_slli_epi32(g, 8)),
                                  _mm256_or_si256(_mm256_slli_epi32(b, 16), _mm256_slli_epi32(a, 24)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rgba + 4 * i), out);
    }
    for (; i + 4 <= count; i += 4)
        if (!swapOpaqueFour(argb + i, rgba + 4 * i)) unpremultiplyFour(argb + i, rgba + 4 * i, inverse);
    for (; i < count; ++i) unpremultiplyPixel(argb[i], rgba + 4 * i, inverse);
}

#pragma GCC pop_options

// Sixteen pixels at once where the processor has AVX-512 with byte and word
// lanes: the eights' integers, twice as wide.
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")
// The intrinsics' headers leave lanes undefined on purpose, which these warn of.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

inline __m512i swappedSixteen(__m512i v) {
    const __m512i order = _mm512_broadcast_i32x4(_mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15));
    return _mm512_shuffle_epi8(v, order);
}

inline bool allOpaqueSixteen(__m512i v) {
    const __m512i top = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    // The comparison gives one bit per pixel, so sixteen opaque pixels make 0xffff.
    return _mm512_cmpeq_epi32_mask(_mm512_and_si512(v, top), top) == 0xffff;
}

// Eight pixels in 16-bit lanes, as premultipliedWords.
inline __m512i premultipliedWordsSixteen(__m512i w) {
    // As for the eights, but the blend mask has one bit per word of the whole register: each 8 in
    // 0x88888888 marks the alpha of one pixel.
    __m512i by = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(w, 0xff), 0xff);
    by = _mm512_mask_blend_epi16(0x88888888u, by, _mm512_set1_epi16(255));
    const __m512i t = _mm512_add_epi16(_mm512_mullo_epi16(w, by), _mm512_set1_epi16(128));
    const __m512i m = _mm512_srli_epi16(_mm512_add_epi16(t, _mm512_srli_epi16(t, 8)), 8);
    return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(m, 0xc6), 0xc6);
}

// Converts whole groups of sixteen and returns how many pixels that was. The caller must finish
// the remainder, up to 15 pixels, from that offset.
std::size_t premultiplySixteen(const std::uint8_t* rgba, std::uint32_t* argb, std::size_t count) {
    // The packs work within each quarter: pixels 0 1 8 9 | 2 3 10 11 | ..., put back in order.
    const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i v = _mm512_loadu_si512(rgba + 4 * i);
        __m512i out;
        if (allOpaqueSixteen(v)) {
            out = swappedSixteen(v);
        } else {
            const __m512i low = premultipliedWordsSixteen(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(v)));
            const __m512i high = premultipliedWordsSixteen(_mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(v, 1)));
            // After packing, the even 64-bit pairs come from `low` and the odd ones from `high`.
            // Taking 0, 2, 4, 6 and then 1, 3, 5, 7 restores pixels 0 to 7 followed by 8 to 15.
            out = _mm512_permutexvar_epi64(order, _mm512_packus_epi16(low, high));
        }
        _mm512_storeu_si512(argb + i, out);
    }
    return i;
}

// Like premultiplySixteen, stops at the last whole sixteen and returns the pixels done; a count
// below 16 gives 0.
std::size_t unpremultiplySixteen(const std::uint32_t* argb, std::uint8_t* rgba, std::size_t count,
                                 const std::array<std::uint32_t, 256>& inverse) {
    const __m512i low = _mm512_set1_epi32(0xff), most = _mm512_set1_epi32(255), half = _mm512_set1_epi32(32768);
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i w = _mm512_loadu_si512(argb + i);
        __m512i out;
        if (allOpaqueSixteen(w)) {
            out = swappedSixteen(w);
        } else {
            const __m512i a = _mm512_srli_epi32(w, 24);
            const __m512i k = _mm512_i32gather_epi32(a, reinterpret_cast<const int*>(inverse.data()), 4);
            auto straight = [&](__m512i c) {
                // The clamp has to come before the channels are joined, or an excess bit would
                // spill into the neighbouring byte.
                return _mm512_min_epu32(_mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(c, k), half), 16), most);
            };
            const __m512i r = straight(_mm512_and_si512(_mm512_srli_epi32(w, 16), low));
            const __m512i g = straight(_mm512_and_si512(_mm512_srli_epi32(w, 8), low));
            const __m512i b = straight(_mm512_and_si512(w, low));
            out = _mm512_or_si512(_mm512_or_si512(r, _mm512_slli_epi32(g, 8)),
                                  _mm512_or_si512(_mm512_slli_epi32(b, 16), _mm512_slli_epi32(a, 24)));
        }
        _mm512_storeu_si512(rgba + 4 * i, out);
    }
    return i;
}

#pragma GCC diagnostic pop
#pragma GCC pop_options

#endif

}  // namespace

// Four at a time: opaque pixels, most of a photograph, by a byte swap alone.
void premultiplyRow(const std::uint8_t* rgba, std::uint32_t* argb, std::size_t count) {
#if defined(__x86_64__)
    // Processors with AVX-512 also have AVX2, so the remainder can go to premultiplyEight without
    // a second test. Of 31 pixels, 16 are done here, then 8, 4 and 3 single ones.
    if (hasAVX512BW()) {
        const std::size_t done = premultiplySixteen(rgba, argb, count);
        return premultiplyEight(rgba + 4 * done, argb + done, count - done);
    }
    if (hasAVX2()) return premultiplyEight(rgba, argb, count);
#endif
    std::size_t i = 0;
    if constexpr (kLittleEndian)
        for (; i + 4 <= count; i += 4)
            if (!swapOpaqueFour(rgba + 4 * i, argb + i)) premultiplyFour(rgba + 4 * i, argb + i);
    for (; i < count; ++i) premultiplyPixel(rgba + 4 * i, argb + i);
}

// For ARGB32 rows only: the alpha byte of an RGB24 word has no meaning, and dividing by it would
// spoil the colours. The reciprocals are fetched once for the row and handed down.
void unpremultiplyRow(const std::uint32_t* argb, std::uint8_t* rgba, std::size_t count) {
    const auto& inverse = pixel::reciprocals();
#if defined(__x86_64__)
    if (hasAVX512BW()) {
        const std::size_t done = unpremultiplySixteen(argb, rgba, count, inverse);
        return unpremultiplyEight(argb + done, rgba + 4 * done, count - done, inverse);
    }
    if (hasAVX2()) return unpremultiplyEight(argb, rgba, count, inverse);
#endif
    std::size_t i = 0;
    if constexpr (kLittleEndian)
        for (; i + 4 <= count; i += 4)
            if (!swapOpaqueFour(argb + i, rgba + 4 * i)) unpremultiplyFour(argb + i, rgba + 4 * i, inverse);
    for (; i < count; ++i) unpremultiplyPixel(argb[i], rgba + 4 * i, inverse);
}

// Ignores the top byte, which RGB24 leaves undefined, and writes 255 in its place. The colours are
// already straight and need only reordering.
void opaqueRow(const std::uint32_t* xrgb, std::uint8_t* rgba, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, rgba += 4) {
        const std::uint32_t p = xrgb[i];
        rgba[0] = std::uint8_t(p >> 16), rgba[1] = std::uint8_t(p >> 8), rgba[2] = std::uint8_t(p), rgba[3] = 255;
    }
}

// Copies the pixels, so the surface does not depend on the bitmap afterwards. Gives null for an
// empty bitmap, for a byte count that does not fit its size, and when no surface can be made.
Surface surfaceFromBitmap(const img::Bitmap& bitmap) {
    // The exact byte count is what keeps the row pointers below inside the buffer. The product is
    // worked out in size_t, so a large picture does not overflow int.
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.rgba.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height * 4)
        return nullptr;
    Surface surface = uninitialisedSurface(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    if (!surface) {
        fnd::log("no drawing surface of " + std::to_string(bitmap.width) + " x " + std::to_string(bitmap.height) +
                 " pixels");
        return nullptr;
    }
    // Cairo asks for a flush before its pixels are touched directly and for mark_dirty once they
    // have been changed.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.width) * 4;
    // Bands write separate rows, so they need no locking between them. Source rows are packed at
    // width * 4 bytes while the surface's rows follow cairo's stride, so the two offsets are
    // worked out separately.
    inRowBands(0, bitmap.height, bitmap.width, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            premultiplyRow(&bitmap.rgba[y * rowBytes], reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride),
                           bitmap.width);
    });
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

Surface surfaceFromImage(const img::Image& image, bool applyOrientation) {
    if (!image.hasBitmap()) return nullptr;
    if (!applyOrientation || image.orientation() == img::Orientation::Up) return surfaceFromBitmap(*image.bitmap());
    // If upright() returns a temporary image, it lives until the end of this statement, long
    // enough for its pixels to be copied.
    return surfaceFromBitmap(*image.upright().bitmap());
}

// Gives an empty image for a null or failed surface, one that is not an image surface, a format
// other than ARGB32 or RGB24, or an empty size. `scale` is passed on and does not change the
// pixels.
img::Image imageFromSurface(cairo_surface_t* surface, double scale) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return img::Image();
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
        fnd::log("drawing surface format " + std::to_string(int(format)) + " has no image form");
        return img::Image();
    }
    // Brings pending drawing into the pixel memory before it is read.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    if (width <= 0 || height <= 0) return img::Image();
    // The bytes start out unset, so the bands together must cover each row from 0 to height - 1.
    img::PixelBytes rgba = img::unclearedBytes(static_cast<std::size_t>(width) * height * 4);
    inRowBands(0, height, width, [&](int first, int end) { surfaceRowsAsRGBA(surface, first, end, rgba.data()); });
    return img::Image::fromRGBA(width, height, std::move(rgba), scale);
}

// `rgba` is the start of the whole picture, not of row `first`, so bands can share one buffer. The
// caller must have flushed the surface and checked its format: anything but ARGB32 is read here as
// RGB24.
void surfaceRowsAsRGBA(cairo_surface_t* surface, int first, int end, std::uint8_t* rgba) {
    const bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    const int width = cairo_image_surface_get_width(surface), stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = first; y < end; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        // Output rows are packed without padding: at width 10, row 3 starts at byte 120. Casting y
        // first keeps the product out of int.
        std::uint8_t* out = rgba + std::size_t(y) * width * 4;
        if (alpha) unpremultiplyRow(row, out, width);
        else opaqueRow(row, out, width);
    }
}

}  // namespace cg
