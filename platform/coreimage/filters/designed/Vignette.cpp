// Vignettes: darkening (or, with a negative intensity, brightening) toward
// the edges. CIVignette measures from the picture's own centre in units of
// its half diagonal; CIVignetteEffect draws a circle of a radius in pixels
// about a given centre.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/Curves.h"
#include "platform/coreimage/filters/designed/Families.h"
#include "platform/coreimage/filters/designed/PowerLanes.h"
#include "platform/coreimage/filters/designed/Powers.h"
#include "platform/coreimage/filters/designed/Vignette.h"
#include "platform/foundation/Log.h"

namespace ci {

namespace {

using designed::smoothStep;

// Shades a picture row by row with a gain that depends on a pixel's distance from a centre, for
// two filters that differ in how distance becomes gain. A filter function turns its parameters
// into a small constant struct and wraps it, with a chosen PowerForm, in a point kernel. The
// kernel's row function runs the sixteen- or eight-pixel loop over whole groups, then gives the
// leftover pixels to the plain row. Plain and lane loops must therefore change together, or a seam
// would show where one takes over from the other.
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
    // An infinite picture has no centre or diagonal to measure from, and an empty one can make the
    // half diagonal 0, which the scale below divides by. Intensity 0 would give a gain of 1
    // throughout, so the input itself is returned.
    if (intensity == 0 || in.isInfinite() || in.extent().isEmpty()) return in;
    // Radius 0 is an allowed parameter value; the floor keeps the scale finite. At 0.001 nearly
    // all of the picture reaches the stop limit.
    const double radius = std::max(f.number("inputRadius"), 1e-3);
    const double halfDiagonal = std::hypot(in.extent().width(), in.extent().height()) / 2;
    designed::VignetteShade shade;
    shade.cx = in.extent().midX(), shade.cy = in.extent().midY();
    // Folds half diagonal and radius into one factor. A 4000 x 3000 picture has half diagonal
    // 2500, so at radius 1 a corner gives (2000/2500)^2 + (1500/2500)^2 = 1, and at radius 2 it
    // gives 0.25.
    shade.scale = 1 / (halfDiagonal * radius);
    // The loss is a signed exponent of 2: intensity 1 gives -1.5 and a corner gain of about 0.35,
    // intensity -1 gives +1.5 and about 2.83.
    shade.loss = -intensity * kCornerStops;
    // The shade and the form are captured by value, so the kernel refers to nothing local to this
    // call. The form is asked for once here and not again for each row.
    return pointKernel({in}, in.extent(), [shade, form = designed::powerForm()](const PixelRow& row) {
        designed::vignetteRow(shade, row, form);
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
    // A NaN centre would make the distances NaN, and an infinite one would put the whole picture
    // past the ramp. The row functions do not test for either.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) {
        fnd::log("CIVignetteEffect: the centre is not a finite point; image left as it was");
        return in;
    }
    const double radius = f.number("inputRadius"), falloff = f.number("inputFalloff");
    designed::VignetteCircle circle;
    circle.cx = centre.x, circle.cy = centre.y;
    // Radius 150 and falloff 0.5 give a ramp from 75 to 225. Falloff 0 makes both ends equal, a
    // hard edge; falloff above 1 makes inner negative, so that even the centre is partly shaded.
    // The exponent is not set here and keeps the struct's own default.
    circle.inner = static_cast<float>(radius * (1 - falloff)),
    circle.outer = static_cast<float>(radius * (1 + falloff));
    circle.intensity = intensity;
    return pointKernel({in}, in.extent(), [circle, form = designed::powerForm()](const PixelRow& row) {
        designed::vignetteEffectRow(circle, row, form);
    });
}

#if defined(__x86_64__) || defined(__i386__)
// The rows below in lanes: the distance in double, the ramp, the shade, the
// power and the product as the plain row works each pixel, the same
// operations in the same order, no fused ones (each product feeding a sum
// rounded on its own). Groups all nearer than the ramp's start (d^2 <= inner^2
// gives a rounded distance of at most inner) skip the distance; pixels past
// the ramp's end (w = 1) share one factor; the power only where a pixel of
// the group is on the ramp.
#pragma GCC push_options
#pragma GCC target("avx2,fma")
// GCC warns of the undefined upper halves its own intrinsics start from.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

// CIVignette's rows in lanes: the distance and the loss in double, each
// product and sum rounded on its own as the plain row rounds it, the clamp as
// std::clamp's comparisons, 2^x by the power lanes.
int vignetteEight(const designed::VignetteShade& s, const PixelRow& row) {
    const double dy = (row.y + 0.5 - s.cy) * s.scale;
    // The vertical distance is the same along a row, so its square is worked once. The half moves
    // from a pixel's corner to its centre.
    const __m256d dy2 = _mm256_set1_pd(dy * dy), half = _mm256_set1_pd(0.5), cx = _mm256_set1_pd(s.cx);
    const __m256d scale = _mm256_set1_pd(s.scale), loss = _mm256_set1_pd(static_cast<double>(s.loss));
    const __m256d offsetsLo = _mm256_setr_pd(0, 1, 2, 3), offsetsHi = _mm256_setr_pd(4, 5, 6, 7);
    const __m256 lowest = _mm256_set1_ps(-kLargestStops), largest = _mm256_set1_ps(kLargestStops);
    const float* p = row.inputs[0];
    float* o = row.output;
    // Gives the unclamped stops of four pixels. Two square roots make q^(1/4), and q * q^(1/4) is
    // (distance / radius)^2.5 without a call to pow. The loss is multiplied by q first, as the
    // plain row's product runs left to right.
    auto stops = [&](__m256d x) {
        __m256d dx = _mm256_mul_pd(_mm256_sub_pd(_mm256_add_pd(x, half), cx), scale);
        __m256d dx2 = _mm256_mul_pd(dx, dx);
        // This block is built with fma allowed, so the square could otherwise be fused into the
        // sum that follows and differ from the plain row in its last bit.
        CI_POWER_ROUNDED(dx2);
        __m256d q = _mm256_add_pd(dx2, dy2);
        __m256d lost = _mm256_mul_pd(loss, q);
        CI_POWER_ROUNDED(lost);
        return _mm256_cvtpd_ps(_mm256_mul_pd(lost, _mm256_sqrt_pd(_mm256_sqrt_pd(q))));
    };
    int i = 0;
    // Stops before a group that would run past the row's end. A row of 19 pixels leaves i at 16,
    // and the caller works the last 3 in plain code.
    for (; i + 8 <= row.count; i += 8, p += 32, o += 32) {
        const __m256d x = _mm256_set1_pd(static_cast<double>(row.x + i));
        // _mm256_set_m128 takes the high half first, so the later four pixels come before the
        // earlier four in the call.
        const __m256 v = _mm256_set_m128(stops(_mm256_add_pd(x, offsetsHi)), stops(_mm256_add_pd(x, offsetsLo)));
        // v < lowest ? lowest : (largest < v ? largest : v)
        const __m256 high = _mm256_blendv_ps(v, largest, _mm256_cmp_ps(largest, v, _CMP_LT_OQ));
        // Both comparisons read the unclamped v. They are false for NaN, which therefore passes
        // through just as it does in std::clamp.
        const __m256 k = power::exp2Eight(_mm256_blendv_ps(high, lowest, _mm256_cmp_ps(v, lowest, _CMP_LT_OQ)));
        // Eight gains serve 32 floats, two pixels to a vector. For g = 1 the indices are 2 2 2 2 3
        // 3 3 3, so floats 8 to 15 take the gains of pixels 2 and 3.
        for (int g = 0; g < 4; ++g) {
            const __m256i pair =
                _mm256_setr_epi32(2 * g, 2 * g, 2 * g, 2 * g, 2 * g + 1, 2 * g + 1, 2 * g + 1, 2 * g + 1);
            const __m256 in = _mm256_loadu_ps(p + 8 * g);
            const __m256 out = _mm256_mul_ps(in, _mm256_permutevar8x32_ps(k, pair));
            // Mask 0x88 picks elements 3 and 7, the two alphas, from the input unchanged.
            _mm256_storeu_ps(o + 8 * g, _mm256_blend_ps(out, in, 0x88));
        }
    }
    return i;
}

// Shades whole groups of eight and returns how many pixels it did. `full` is the factor for w = 1,
// passed in so that pixels past the ramp get the very value the plain code computes.
int vignetteEffectEight(const designed::VignetteCircle& c, float full, const PixelRow& row) {
    const double dy = row.y + 0.5 - c.cy;
    const __m256d dy2 = _mm256_set1_pd(dy * dy), half = _mm256_set1_pd(0.5), cx = _mm256_set1_pd(c.cx);
    const __m256d offsetsLo = _mm256_setr_pd(0, 1, 2, 3), offsetsHi = _mm256_setr_pd(4, 5, 6, 7);
    // The shortcut needs a ramp, because with a hard edge a distance equal to inner is already
    // shaded. It also needs inner above 0, since squaring a negative inner would make pixels near
    // the centre look clear.
    const bool ramp = c.outer > c.inner, clearable = ramp && c.inner > 0;
    // The square of a float fits a double exactly, so the comparison with d^2 has no rounding of
    // its own on this side.
    const __m256d clear = _mm256_set1_pd(static_cast<double>(c.inner) * c.inner);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1), inner = _mm256_set1_ps(c.inner);
    const __m256 width = _mm256_set1_ps(c.outer - c.inner), three = _mm256_set1_ps(3), two = _mm256_set1_ps(2);
    const __m256 intensity = _mm256_set1_ps(c.intensity), exponent = _mm256_set1_ps(c.exponent);
    const __m256 largest = _mm256_set1_ps(1e12f), fully = _mm256_set1_ps(full);
    const float* p = row.inputs[0];
    float* o = row.output;
    int i = 0;
    for (; i + 8 <= row.count; i += 8, p += 32, o += 32) {
        const __m256d x = _mm256_set1_pd(static_cast<double>(row.x + i));
        const __m256d dxLo = _mm256_sub_pd(_mm256_add_pd(_mm256_add_pd(x, offsetsLo), half), cx);
        const __m256d dxHi = _mm256_sub_pd(_mm256_add_pd(_mm256_add_pd(x, offsetsHi), half), cx);
        __m256d dx2Lo = _mm256_mul_pd(dxLo, dxLo), dx2Hi = _mm256_mul_pd(dxHi, dxHi);
        CI_POWER_ROUNDED(dx2Lo);
        CI_POWER_ROUNDED(dx2Hi);
        const __m256d d2Lo = _mm256_add_pd(dx2Lo, dy2), d2Hi = _mm256_add_pd(dx2Hi, dy2);
        __m256 k = one;
        // Each mask covers four pixels. Their AND is 0xf only when all eight are clear, and k then
        // stays 1.
        const int inside = _mm256_movemask_pd(_mm256_cmp_pd(d2Lo, clear, _CMP_LE_OQ)) &
                           _mm256_movemask_pd(_mm256_cmp_pd(d2Hi, clear, _CMP_LE_OQ));
        if (!clearable || inside != 0xf) {
            const __m256 v =
                _mm256_set_m128(_mm256_cvtpd_ps(_mm256_sqrt_pd(d2Hi)), _mm256_cvtpd_ps(_mm256_sqrt_pd(d2Lo)));
            __m256 w;
            if (ramp) {
                // With a ramp from 75 to 225, a distance of 112.5 gives t = 0.25 and w = 0.0625 *
                // 2.5 = 0.15625. The division is reached only when outer exceeds inner, so the
                // width is never 0 here.
                __m256 t = _mm256_div_ps(_mm256_sub_ps(v, inner), width);
                t = _mm256_min_ps(one, _mm256_max_ps(zero, t));
                __m256 twice = _mm256_mul_ps(two, t);
                CI_POWER_ROUNDED(twice);
                w = _mm256_mul_ps(_mm256_mul_ps(t, t), _mm256_sub_ps(three, twice));
            } else {
                // Without a ramp, w is 0 nearer than inner and 1 from inner outward, which also
                // avoids dividing by a zero width.
                w = _mm256_blendv_ps(one, zero, _mm256_cmp_ps(v, inner, _CMP_LT_OQ));
            }
            // Sorts the pixels into clear (k = 1), done (k = full) and ramped, the last being the
            // ones that need a power of their own.
            const __m256 shaded = _mm256_cmp_ps(w, zero, _CMP_GT_OQ), done = _mm256_cmp_ps(w, one, _CMP_EQ_OQ);
            const __m256 ramped = _mm256_andnot_ps(done, shaded);
            k = _mm256_blendv_ps(one, fully, done);
            if (_mm256_movemask_ps(ramped) != 0) {
                __m256 darkening = _mm256_mul_ps(intensity, w);
                CI_POWER_ROUNDED(darkening);
                const __m256 shade = _mm256_max_ps(zero, _mm256_sub_ps(one, darkening));
                // Pixels off the ramp feed 1 to the power as a harmless base; the blend below
                // drops their results.
                const __m256 power = power::powEight(_mm256_blendv_ps(one, shade, ramped), exponent);
                k = _mm256_blendv_ps(k, _mm256_min_ps(largest, power), ramped);
            }
        }
        for (int g = 0; g < 4; ++g) {
            const __m256i pair =
                _mm256_setr_epi32(2 * g, 2 * g, 2 * g, 2 * g, 2 * g + 1, 2 * g + 1, 2 * g + 1, 2 * g + 1);
            const __m256 in = _mm256_loadu_ps(p + 8 * g);
            const __m256 out = _mm256_mul_ps(in, _mm256_permutevar8x32_ps(k, pair));
            _mm256_storeu_ps(o + 8 * g, _mm256_blend_ps(out, in, 0x88));
        }
    }
    return i;
}

#pragma GCC diagnostic pop
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f")
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

// The same steps as vignetteEight with sixteen pixels to a group. It returns the count done, a
// multiple of 16, and up to 15 pixels remain for the plain row.
int vignetteSixteen(const designed::VignetteShade& s, const PixelRow& row) {
    const double dy = (row.y + 0.5 - s.cy) * s.scale;
    const __m512d dy2 = _mm512_set1_pd(dy * dy), half = _mm512_set1_pd(0.5), cx = _mm512_set1_pd(s.cx);
    const __m512d scale = _mm512_set1_pd(s.scale), loss = _mm512_set1_pd(static_cast<double>(s.loss));
    const __m512d offsetsLo = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512d offsetsHi = _mm512_setr_pd(8, 9, 10, 11, 12, 13, 14, 15);
    const __m512 lowest = _mm512_set1_ps(-kLargestStops), largest = _mm512_set1_ps(kLargestStops);
    const float* p = row.inputs[0];
    float* o = row.output;
    auto stops = [&](__m512d x) {
        __m512d dx = _mm512_mul_pd(_mm512_sub_pd(_mm512_add_pd(x, half), cx), scale);
        __m512d dx2 = _mm512_mul_pd(dx, dx);
        CI_POWER_ROUNDED(dx2);
        __m512d q = _mm512_add_pd(dx2, dy2);
        __m512d lost = _mm512_mul_pd(loss, q);
        CI_POWER_ROUNDED(lost);
        return _mm512_cvtpd_ps(_mm512_mul_pd(lost, _mm512_sqrt_pd(_mm512_sqrt_pd(q))));
    };
    int i = 0;
    for (; i + 16 <= row.count; i += 16, p += 64, o += 64) {
        const __m512d x = _mm512_set1_pd(static_cast<double>(row.x + i));
        const __m256 vLo = stops(_mm512_add_pd(x, offsetsLo)), vHi = stops(_mm512_add_pd(x, offsetsHi));
        // Joins two halves of eight floats by way of double vectors, because inserting eight
        // floats directly needs AVX-512DQ and this block is built for AVX-512F alone.
        __m512 v = _mm512_castpd_ps(
            _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(vLo)), _mm256_castps_pd(vHi), 1));
        // v < lowest ? lowest : (largest < v ? largest : v)
        const __mmask16 below = _mm512_cmp_ps_mask(v, lowest, _CMP_LT_OQ);
        // This overwrites v, so `below` has to be taken from the unclamped value beforehand.
        v = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(largest, v, _CMP_LT_OQ), v, largest);
        const __m512 k = power::exp2Sixteen(_mm512_mask_blend_ps(below, v, lowest));
        // Four pixels to a vector here: for g = 2 the indices run 8 8 8 8 to 11 11 11 11, matching
        // floats 32 to 47.
        for (int g = 0; g < 4; ++g) {
            const __m512i four = _mm512_add_epi32(_mm512_set1_epi32(4 * g),
                                                  _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3));
            const __m512 in = _mm512_loadu_ps(p + 16 * g);
            // Mask 0x7777 multiplies the first three elements of each pixel and copies the fourth,
            // alpha, from `in`.
            _mm512_storeu_ps(o + 16 * g, _mm512_mask_mul_ps(in, 0x7777, in, _mm512_permutexvar_ps(four, k)));
        }
    }
    return i;
}

// The sixteen-pixel counterpart of vignetteEffectEight, with the same classes of pixel and the
// same order of rounding; a change to one has to be made in the other and in the plain row.
int vignetteEffectSixteen(const designed::VignetteCircle& c, float full, const PixelRow& row) {
    const double dy = row.y + 0.5 - c.cy;
    const __m512d dy2 = _mm512_set1_pd(dy * dy), half = _mm512_set1_pd(0.5), cx = _mm512_set1_pd(c.cx);
    const __m512d offsetsLo = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512d offsetsHi = _mm512_setr_pd(8, 9, 10, 11, 12, 13, 14, 15);
    const bool ramp = c.outer > c.inner, clearable = ramp && c.inner > 0;
    const __m512d clear = _mm512_set1_pd(static_cast<double>(c.inner) * c.inner);
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1), inner = _mm512_set1_ps(c.inner);
    const __m512 width = _mm512_set1_ps(c.outer - c.inner), three = _mm512_set1_ps(3), two = _mm512_set1_ps(2);
    const __m512 intensity = _mm512_set1_ps(c.intensity), exponent = _mm512_set1_ps(c.exponent);
    const __m512 largest = _mm512_set1_ps(1e12f), fully = _mm512_set1_ps(full);
    const float* p = row.inputs[0];
    float* o = row.output;
    int i = 0;
    for (; i + 16 <= row.count; i += 16, p += 64, o += 64) {
        const __m512d x = _mm512_set1_pd(static_cast<double>(row.x + i));
        const __m512d dxLo = _mm512_sub_pd(_mm512_add_pd(_mm512_add_pd(x, offsetsLo), half), cx);
        const __m512d dxHi = _mm512_sub_pd(_mm512_add_pd(_mm512_add_pd(x, offsetsHi), half), cx);
        __m512d dx2Lo = _mm512_mul_pd(dxLo, dxLo), dx2Hi = _mm512_mul_pd(dxHi, dxHi);
        CI_POWER_ROUNDED(dx2Lo);
        CI_POWER_ROUNDED(dx2Hi);
        const __m512d d2Lo = _mm512_add_pd(dx2Lo, dy2), d2Hi = _mm512_add_pd(dx2Hi, dy2);
        __m512 k = one;
        const __mmask8 inside = _mm512_cmp_pd_mask(d2Lo, clear, _CMP_LE_OQ) &
                                _mm512_cmp_pd_mask(d2Hi, clear, _CMP_LE_OQ);
        // The distances are skipped only if all sixteen pixels are clear, eight in each mask. One
        // pixel outside sends the whole group through the full work, where the clear ones come out
        // with w = 0 and k = 1.
        if (!clearable || inside != 0xff) {
            const __m256 vLo = _mm512_cvtpd_ps(_mm512_sqrt_pd(d2Lo)), vHi = _mm512_cvtpd_ps(_mm512_sqrt_pd(d2Hi));
            const __m512 v = _mm512_castpd_ps(
                _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(vLo)), _mm256_castps_pd(vHi), 1));
            __m512 w;
            if (ramp) {
                __m512 t = _mm512_div_ps(_mm512_sub_ps(v, inner), width);
                t = _mm512_min_ps(one, _mm512_max_ps(zero, t));
                __m512 twice = _mm512_mul_ps(two, t);
                CI_POWER_ROUNDED(twice);
                w = _mm512_mul_ps(_mm512_mul_ps(t, t), _mm512_sub_ps(three, twice));
            } else {
                w = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(v, inner, _CMP_LT_OQ), one, zero);
            }
            const __mmask16 done = _mm512_cmp_ps_mask(w, one, _CMP_EQ_OQ);
            // The complement widens the mask to int, hence the cast back to sixteen bits.
            const __mmask16 ramped = static_cast<__mmask16>(_mm512_cmp_ps_mask(w, zero, _CMP_GT_OQ) & ~done);
            k = _mm512_mask_blend_ps(done, one, fully);
            if (ramped != 0) {
                __m512 darkening = _mm512_mul_ps(intensity, w);
                CI_POWER_ROUNDED(darkening);
                const __m512 shade = _mm512_max_ps(zero, _mm512_sub_ps(one, darkening));
                const __m512 power = power::powSixteen(_mm512_mask_blend_ps(ramped, one, shade), exponent);
                // `largest` comes first because the minimum returns its second operand when one is
                // NaN, which agrees with std::min in shadedBy.
                k = _mm512_mask_blend_ps(ramped, k, _mm512_min_ps(largest, power));
            }
        }
        for (int g = 0; g < 4; ++g) {
            const __m512i four = _mm512_add_epi32(_mm512_set1_epi32(4 * g),
                                                  _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3));
            const __m512 in = _mm512_loadu_ps(p + 16 * g);
            // Red, green and blue by their pixel's k; alpha as it came.
            _mm512_storeu_ps(o + 16 * g, _mm512_mask_mul_ps(in, 0x7777, in, _mm512_permutexvar_ps(four, k)));
        }
    }
    return i;
}

#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

}  // namespace

namespace designed {

namespace {

// The factor of a pixel shaded by w > 0.
float shadedBy(const VignetteCircle& c, float w) {
    // Held at 0 because a negative base with a fractional exponent gives NaN. With intensity 2 the
    // shade reaches 0 at w = 0.5, halfway along the ramp; with intensity -1 it rises to 2 at w =
    // 1.
    float shade = std::max(1 - c.intensity * w, 0.0f);
    // A strongly negative intensity could overflow the power to infinity, and infinity times a
    // black channel is NaN; the cap keeps the factor finite.
    return std::min(std::pow(shade, c.exponent), 1e12f);
}

}  // namespace

// The reference for the lane versions, which also finishes their rows. Positions are worked in
// double and only the finished stops are narrowed to float, a point at which the lanes round too.
void vignetteRowPlain(const VignetteShade& s, const PixelRow& row) {
    const float* p = row.inputs[0];
    float* o = row.output;
    const double dy = (row.y + 0.5 - s.cy) * s.scale;
    for (int i = 0; i < row.count; ++i, p += 4, o += 4) {
        double dx = (row.x + i + 0.5 - s.cx) * s.scale;
        double q = dx * dx + dy * dy;  // (distance / radius)^2
        const float k = std::exp2(
            std::clamp(static_cast<float>(s.loss * q * std::sqrt(std::sqrt(q))), -kLargestStops, kLargestStops));
        o[0] = p[0] * k;
        o[1] = p[1] * k;
        o[2] = p[2] * k;
        o[3] = p[3];
    }
}

void vignetteRow(const VignetteShade& shade, const PixelRow& row, PowerForm form) {
#if defined(__x86_64__) || defined(__i386__)
    // The lane function runs first, and its returned count tells RowAfter where the plain row
    // takes over. The RowAfter temporary lives until the end of the full expression, so the row
    // taken from it stays valid during the call.
    if (form == PowerForm::Sixteen) return vignetteRowPlain(shade, RowAfter(row, vignetteSixteen(shade, row)).row());
    if (form == PowerForm::Eight) return vignetteRowPlain(shade, RowAfter(row, vignetteEight(shade, row)).row());
#endif
    (void)form;
    vignetteRowPlain(shade, row);
}

void vignetteEffectRowPlain(const VignetteCircle& c, const PixelRow& row) {
    const float* p = row.inputs[0];
    float* o = row.output;
    const double dy = row.y + 0.5 - c.cy;
    for (int i = 0; i < row.count; ++i, p += 4, o += 4) {
        double dx = row.x + i + 0.5 - c.cx;
        // The distance is narrowed to float before the ramp, as in the lanes; narrowing later
        // would change the rounding of w.
        float w = smoothStep(c.inner, c.outer, static_cast<float>(std::sqrt(dx * dx + dy * dy)));
        float k = 1;
        // Skips the power for clear pixels, whose factor is exactly 1.
        if (w > 0) k = shadedBy(c, w);
        o[0] = p[0] * k;
        o[1] = p[1] * k;
        o[2] = p[2] * k;
        o[3] = p[3];
    }
}

// Works like vignetteRow: lanes for the whole groups, plain code for the rest, and plain code
// alone for other forms or processors.
void vignetteEffectRow(const VignetteCircle& circle, const PixelRow& row, PowerForm form) {
#if defined(__x86_64__) || defined(__i386__)
    // Past the ramp every pixel has the same factor; worked here in plain code.
    const float full = shadedBy(circle, 1);
    if (form == PowerForm::Sixteen)
        return vignetteEffectRowPlain(circle, RowAfter(row, vignetteEffectSixteen(circle, full, row)).row());
    if (form == PowerForm::Eight)
        return vignetteEffectRowPlain(circle, RowAfter(row, vignetteEffectEight(circle, full, row)).row());
#endif
    vignetteEffectRowPlain(circle, row);
}

}  // namespace designed

// The parameter names must match the strings the filter functions read. The 1.5 in the intensity's
// description is kCornerStops, so the two change together. ExtentRule::Input agrees with the
// kernels, which are built over the input's own extent.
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
    // By default the circle is centred at (150, 150), clear to 75 pixels and black from 225
    // outward.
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
