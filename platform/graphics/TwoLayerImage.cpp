#include "platform/graphics/TwoLayerImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/graphics/CairoImage.h"
#include "platform/graphics/CairoOpacity.h"
#include "platform/graphics/PixelMath.h"
#include "platform/graphics/Processor.h"
#include "platform/graphics/RowBands.h"
#include "platform/image/PixelBuffers.h"

namespace cg {
namespace {

bool drawnPixelForPixel(const img::Image& image) {
    return image.hasBitmap() && image.orientation() == img::Orientation::Up && image.scale() == 1.0;
}

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC push_options
#pragma GCC target("avx2")

// x * a / 255 rounded, as multiply255, in sixteen 16-bit lanes (products of
// bytes and their rounding stay below 2^16).
inline __m256i multiply255Lanes(__m256i x, __m256i a) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, a), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// overThroughMask's whole eights: every channel of a pixel in a 16-bit lane,
// the pack back to bytes saturating as the sums do. How many pixels it took.
std::size_t overThroughMaskEight(const std::uint32_t* source, std::uint32_t* canvas, std::size_t count,
                                 std::uint32_t mask) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    const __m256i byMask = _mm256_set1_epi16(static_cast<short>(mask));
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(canvas + i));
        __m256i laid[2];
        for (int half = 0; half < 2; ++half) {
            const __m256i sw = half ? _mm256_unpackhi_epi8(s, zero) : _mm256_unpacklo_epi8(s, zero);
            const __m256i dw = half ? _mm256_unpackhi_epi8(d, zero) : _mm256_unpacklo_epi8(d, zero);
            const __m256i scaled = multiply255Lanes(sw, byMask);
            // Each pixel's covered alpha (its lane 3) in all four of its lanes.
            const __m256i alphas = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(scaled, 0xff), 0xff);
            laid[half] = _mm256_add_epi16(scaled, multiply255Lanes(dw, _mm256_sub_epi16(full, alphas)));
        }
        // A clear source pixel leaves the canvas as it was.
        const __m256i out = _mm256_blendv_epi8(_mm256_packus_epi16(laid[0], laid[1]), d, _mm256_cmpeq_epi32(s, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(canvas + i), out);
    }
    return i;
}

#pragma GCC pop_options
#endif

}  // namespace

void overThroughMask(const std::uint32_t* source, std::uint32_t* canvas, std::size_t count, std::uint32_t mask) {
    using pixel::multiply255;
    std::size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (hasAVX2()) i = overThroughMaskEight(source, canvas, count, mask);
#endif
    for (; i < count; ++i) {
        const std::uint32_t s = source[i];
        if (s == 0) continue;
        const std::uint32_t sa = multiply255(s >> 24, mask), uncovered = 255 - sa, d = canvas[i];
        auto channel = [&](int shift) {
            const std::uint32_t sc = shift == 24 ? sa : multiply255((s >> shift) & 0xff, mask);
            return std::min<std::uint32_t>(255, sc + multiply255((d >> shift) & 0xff, uncovered)) << shift;
        };
        canvas[i] = channel(24) | channel(16) | channel(8) | channel(0);
    }
}

std::optional<img::Image> twoLayerImage(img::Image&& under, const img::Image& over, double alpha) {
    if (!drawnPixelForPixel(under) || !drawnPixelForPixel(over) || under.pixelWidth() != over.pixelWidth() ||
        under.pixelHeight() != over.pixelHeight())
        return std::nullopt;
    alpha = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
    const std::uint32_t mask = alpha >= 1.0 ? 255 : cairoOpacity(alpha);
    const int width = under.pixelWidth(), height = under.pixelHeight();
    const std::size_t rowBytes = std::size_t(width) * 4;
    const std::uint8_t* above = over.bitmap()->rgba.data();
    // Each row is read before it is written: the pixels of an `under` held
    // nowhere else take the result, with no fresh memory to clear for it.
    img::PixelBytes rgba;
    if (under.bitmap().use_count() == 1) rgba = img::Image::takePixels(std::move(under));
    if (rgba.empty()) rgba = img::unclearedBytes(rowBytes * std::size_t(height));
    const std::uint8_t* below = under.hasBitmap() ? under.bitmap()->rgba.data() : rgba.data();
    inRowBands(0, height, width, [&](int first, int end) {
        std::vector<std::uint32_t> canvas(static_cast<std::size_t>(width)), source(static_cast<std::size_t>(width));
        for (int y = first; y < end; ++y) {
            const std::size_t at = std::size_t(y) * rowBytes;
            // The first layer on a transparent canvas is its premultiplied pixels as they are.
            premultiplyRow(below + at, canvas.data(), std::size_t(width));
            premultiplyRow(above + at, source.data(), std::size_t(width));
            if (mask > 0) overThroughMask(source.data(), canvas.data(), std::size_t(width), mask);
            unpremultiplyRow(canvas.data(), &rgba[at], std::size_t(width));
        }
    });
    return img::Image::fromRGBA(width, height, std::move(rgba));
}

}  // namespace cg
