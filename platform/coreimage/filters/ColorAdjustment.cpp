// Colour adjustments: colour controls, exposure, gamma, the sRGB tone curves,
// the colour matrix and white-point adaptation. All work on linear light.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/coreimage/EightPixels.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/ColorRows.h"
#include "platform/coreimage/filters/Families.h"
#include "platform/coreimage/filters/designed/Powers.h"

namespace ci {

namespace {

// Builds seven colour filters whose output pixel depends only on the input pixel at the same
// place, and enters them in a filter list. A filter function works out its constants first, as
// floats, a table or a matrix, then hands them to a lambda that runs on rows of pixels. Pixels are
// four floats with the colour premultiplied by alpha, so work that is not purely linear in the
// colour is done on the colour divided by alpha. Gamma, matrix and colour controls run a wide form
// over the pixels it can take and a narrower one over the rest, so the forms must give the same
// values.
constexpr const char* kInputImage = "inputImage";

Parameter inputImage() { return imageParameter(kInputImage, "The image to adjust."); }

// Dereferences the image without a check, so a filter function may run only when its input image
// is set.
Image input(const Filter& f) { return *f.image(kInputImage); }

// Keeps the sign, so values below zero (extended range) stay below zero.
inline float signedPow(float v, float p) { return std::copysign(std::pow(std::fabs(v), p), v); }

// --- CIColorControls ---------------------------------------------------------

std::optional<Image> colorControls(const Filter& f) {
    // The parameters are narrowed to float once here, and the lambda below keeps its own copy, so
    // no row goes back to the filter.
    const colorrows::ColorControls controls{static_cast<float>(f.number("inputSaturation")),
                                            static_cast<float>(f.number("inputBrightness")),
                                            static_cast<float>(f.number("inputContrast"))};
    return pointKernel({input(f)}, input(f).extent(),
                       [controls](const PixelRow& row) { colorrows::colorControls(controls, row); });
}

// --- CIExposureAdjust, CIGammaAdjust, tone curves ----------------------------

std::optional<Image> exposureAdjust(const Filter& f) {
    // Each stop doubles the light: 1 gives a gain of 2, 0 leaves the colour alone and -1 gives
    // 0.5.
    const float gain = static_cast<float>(std::exp2(f.number("inputEV")));
    Image in = input(f);
    // A gain on colour commutes with premultiplication: no need to undo it.
    return pointKernel({in}, in.extent(), [gain](const PixelRow& row) {
        const float* p = row.inputs[0];
        float* o = row.output;
        for (int i = 0; i < row.count; ++i, p += 4, o += 4) {
            o[0] = p[0] * gain;
            o[1] = p[1] * gain;
            o[2] = p[2] * gain;
            // Alpha is copied, not scaled: with a gain on it too, the straight colour would come
            // out unchanged.
            o[3] = p[3];
        }
    });
}

std::optional<Image> gammaAdjust(const Filter& f) {
    // The constructor fills a table of 256 powers, so it runs once per call here and not once per
    // row. Copies of the lambda share the one const table through the pointer.
    auto gamma = std::make_shared<const colorrows::Gamma>(static_cast<float>(f.number("inputPower")));
    Image in = input(f);
    return pointKernel({in}, in.extent(), [gamma](const PixelRow& row) { colorrows::gammaRow(*gamma, row); });
}

std::optional<Image> linearToSRGBToneCurve(const Filter& f) {
    // The curve is a function of one component; linear 0.5 becomes about 0.735.
    return curveKernel(input(f), [](float v) { return linearToSRGB(v); });
}

std::optional<Image> sRGBToneCurveToLinear(const Filter& f) {
    // The opposite direction of linearToSRGBToneCurve: 0.735 comes back as about 0.5.
    return curveKernel(input(f), [](float v) { return srgbToLinear(v); });
}

// --- CIColorMatrix -----------------------------------------------------------

std::optional<Image> colorMatrix(const Filter& f) {
    // The order matters: entries 0 to 3 become the matrix rows for the red, green, blue and alpha
    // outputs, and entry 4 is the bias.
    std::array<Vector, 5> v = {f.vector("inputRVector"), f.vector("inputGVector"), f.vector("inputBVector"),
                               f.vector("inputAVector"), f.vector("inputBiasVector")};
    colorrows::Matrix matrix;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col)
            matrix.m[row][col] = static_cast<float>(v[static_cast<std::size_t>(row)][col]);
        matrix.bias[row] = static_cast<float>(v[4][row]);
    }
    Image in = input(f);
    return pointKernel({in}, in.extent(), [matrix](const PixelRow& row) { colorrows::matrixRow(matrix, row); });
}

// --- CITemperatureAndTint ----------------------------------------------------

using Matrix3 = std::array<std::array<double, 3>, 3>;

// Used on column vectors, the product applies b first and then a, so chains of calls read from
// right to left.
Matrix3 multiply(const Matrix3& a, const Matrix3& b) {
    // The braces zero the result, which the loop below needs because it only adds to it.
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

std::array<double, 3> apply(const Matrix3& m, const std::array<double, 3>& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Divides the transposed cofactors by the determinant, so m must not be singular; the callers here
// pass two fixed invertible matrices. For a diagonal of 2, 4, 5 the determinant is 40 and the
// first entry is 20 / 40 = 0.5.
Matrix3 inverse(const Matrix3& m) {
    double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                 m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Matrix3 r{};
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return r;
}

// Chromaticity (CIE 1960 u, v) of the Planckian locus at a temperature in
// kelvin, by the cubic-spline approximation of the locus in x, y.
std::array<double, 2> planckianUV(double kelvin) {
    // The spline pieces hold only between these temperatures, so anything outside takes the value
    // of the nearer end.
    double t = std::clamp(kelvin, 1667.0, 25000.0);
    double x = t <= 4000 ? -0.2661239e9 / (t * t * t) - 0.2343589e6 / (t * t) + 0.8776956e3 / t + 0.179910
                         : -3.0258469e9 / (t * t * t) + 2.1070379e6 / (t * t) + 0.2226347e3 / t + 0.240390;
    // y is a cubic in x, not in the temperature, so x must come first. Its pieces change at 2222 K
    // and 4000 K, while those of x change at 4000 K alone.
    double y = t <= 2222   ? -1.1063814 * x * x * x - 1.34811020 * x * x + 2.18555832 * x - 0.20219683
               : t <= 4000 ? -0.9549476 * x * x * x - 1.37418593 * x * x + 2.09137015 * x - 0.16748867
                           : 3.0817580 * x * x * x - 5.87338670 * x * x + 3.75112997 * x - 0.37001483;
    // The standard projection from x, y to u, v. At 6500 K, x is about 0.3135 and y about 0.3237,
    // so d is about 6.257, u about 0.200 and v about 0.310.
    double d = -2 * x + 12 * y + 3;
    return {4 * x / d, 6 * y / d};
}

// The white point (XYZ, Y = 1) of a temperature and a tint. The tint moves the
// point across the locus in steps of 1/3000 in u, v: positive toward magenta,
// negative toward green, as camera white balance counts it.
std::array<double, 3> whitePoint(double kelvin, double tint) {
    auto uv = planckianUV(kelvin);
    // Two points 20 K apart on the locus give its direction at this temperature by their
    // difference.
    auto warmer = planckianUV(kelvin - 10), cooler = planckianUV(kelvin + 10);
    double du = cooler[0] - warmer[0], dv = cooler[1] - warmer[1];
    double length = std::hypot(du, dv);
    // The unit normal pointing to larger v (the green side of the locus).
    double nu = -dv / length, nv = du / length;
    // A perpendicular can point either way; flipping it when v falls fixes the side, so the sign
    // of the tint means the same at every temperature.
    if (nv < 0) {
        nu = -nu;
        nv = -nv;
    }
    // Subtracting moves a positive tint toward smaller v. A tint of 30 is a step of 30 / 3000 =
    // 0.01 along the unit normal.
    double u = uv[0] - nu * tint / 3000.0, v = uv[1] - nv * tint / 3000.0;
    // Back from u, v to x, y, the inverse of the last step in planckianUV: 0.2004, 0.3104 gives x
    // about 0.3135 and y about 0.3237 again.
    double d = 2 * u - 8 * v + 4;
    double x = 3 * u / d, y = 2 * v / d;
    // Dividing by y scales the white to Y = 1, so adapting between two whites changes their colour
    // and not their luminance. For 6500 K without tint this is about (0.969, 1, 1.121).
    return {x / y, 1.0, (1 - x - y) / y};
}

// Linear sRGB to linear sRGB: colours lit like `from` are shown as if lit like `to` (Bradford).
Matrix3 adaptation(const std::array<double, 3>& from, const std::array<double, 3>& to) {
    const Matrix3 bradford = {{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
    const Matrix3 rgbToXYZ = {
        {{0.4124564, 0.3575761, 0.1804375}, {0.2126729, 0.7151522, 0.0721750}, {0.0193339, 0.1191920, 0.9503041}}};
    auto coneFrom = apply(bradford, from), coneTo = apply(bradford, to);
    Matrix3 gain{};
    // The gains act on each cone response separately and take the source white exactly onto the
    // target one. With equal whites they are all 1, and the whole matrix is the identity up to
    // rounding.
    for (int i = 0; i < 3; ++i) gain[i][i] = coneTo[i] / coneFrom[i];
    Matrix3 xyz = multiply(inverse(bradford), multiply(gain, bradford));
    // Read from the right: linear RGB to XYZ, to cone responses, the gains, back to XYZ, back to
    // linear RGB. Folding it all into one matrix leaves nine products per pixel.
    return multiply(inverse(rgbToXYZ), multiply(xyz, rgbToXYZ));
}

std::optional<Image> temperatureAndTint(const Filter& f) {
    Vector neutral = f.vector("inputNeutral"), target = f.vector("inputTargetNeutral");
    // In both vectors x is the temperature in kelvin and y the tint.
    Matrix3 m = adaptation(whitePoint(neutral.x, neutral.y), whitePoint(target.x, target.y));
    // The matrix is worked out in double and rounded to float only here, at the end; the lambda
    // captures the array by copy.
    float k[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) k[i][j] = static_cast<float>(m[i][j]);
    Image in = input(f);
    // A linear map of colour commutes with premultiplication.
    return pointKernel({in}, in.extent(), [=](const PixelRow& row) {
        const float* p = row.inputs[0];
        float* o = row.output;
        for (int i = 0; i < row.count; ++i, p += 4, o += 4) {
            // All three inputs are read before any output is written, since each output needs all
            // of them.
            float r = p[0], g = p[1], b = p[2];
            o[0] = k[0][0] * r + k[0][1] * g + k[0][2] * b;
            o[1] = k[1][0] * r + k[1][1] * g + k[1][2] * b;
            o[2] = k[2][0] * r + k[2][1] * g + k[2][2] * b;
            o[3] = p[3];
        }
    });
}

}  // namespace

// The parameter names must match the strings the filter functions read. The defaults of the
// filters with parameters besides the image leave the picture as it is, apart from rounding: a
// gain of 2 to the 0, a power of 1, an identity matrix, equal whites.
void declareColorAdjustmentFilters(FilterList& list) {
    list.push_back(
        {"CIColorControls",
         "Saturation, then brightness, then contrast.",
         {inputImage(),
          numberParameter("inputSaturation", 1, {.minimum = 0, .sliderMinimum = 0, .sliderMaximum = 2},
                          "Mix between the Rec. 709 luma (0) and the colour (1); above 1 saturates."),
          numberParameter("inputBrightness", 0, {.sliderMinimum = -1, .sliderMaximum = 1}, "Added to every component."),
          numberParameter("inputContrast", 1, {.sliderMinimum = 0.25, .sliderMaximum = 4},
                          "Scales every component about 0.5.")},
         ExtentRule::Input,
         colorControls});
    list.push_back({"CIExposureAdjust",
                    "Multiplies the colour by 2 to the power of the exposure value.",
                    {inputImage(), numberParameter("inputEV", 0, {.sliderMinimum = -10, .sliderMaximum = 10},
                                                   "Exposure value in stops.")},
                    ExtentRule::Input,
                    exposureAdjust});
    list.push_back(
        {"CIGammaAdjust",
         "Raises every colour component to a power.",
         {inputImage(), numberParameter("inputPower", 1, {.sliderMinimum = 0.25, .sliderMaximum = 4}, "The exponent.")},
         ExtentRule::Input,
         gammaAdjust});
    list.push_back({"CILinearToSRGBToneCurve",
                    "Applies the sRGB transfer curve to linear values.",
                    {inputImage()},
                    ExtentRule::Input,
                    linearToSRGBToneCurve});
    list.push_back({"CISRGBToneCurveToLinear",
                    "Undoes the sRGB transfer curve.",
                    {inputImage()},
                    ExtentRule::Input,
                    sRGBToneCurveToLinear});
    list.push_back({"CIColorMatrix",
                    "Each output component is the dot product of the colour with its vector, plus the bias.",
                    {inputImage(), vectorParameter("inputRVector", {1, 0, 0, 0}, "Weights of the red output."),
                     vectorParameter("inputGVector", {0, 1, 0, 0}, "Weights of the green output."),
                     vectorParameter("inputBVector", {0, 0, 1, 0}, "Weights of the blue output."),
                     vectorParameter("inputAVector", {0, 0, 0, 1}, "Weights of the alpha output."),
                     vectorParameter("inputBiasVector", {0, 0, 0, 0}, "Added to each output component.")},
                    ExtentRule::Input,
                    colorMatrix});
    list.push_back({"CITemperatureAndTint",
                    "Adapts the white point given as (temperature, tint) to the target one (Bradford).",
                    {inputImage(), vectorParameter("inputNeutral", {6500, 0}, "Source white: kelvin and tint."),
                     vectorParameter("inputTargetNeutral", {6500, 0}, "Target white: kelvin and tint.")},
                    ExtentRule::Input,
                    temperatureAndTint});
}

namespace colorrows {

// The matrix by columns: the four results at once, each summed in the same
// order as row by row (the same values).
Gamma::Gamma(float p) : power(p) {
    // Entry b is the power of byte b decoded to linear light, made by the same signedPow the row
    // functions fall back on, so a table hit and a computed power agree.
    for (int b = 0; b < 256; ++b)
        table[static_cast<std::size_t>(b)] = signedPow(byteToLinear(static_cast<std::uint8_t>(b)), power);
}

void gammaRowPlain(const Gamma& gamma, const PixelRow& row) {
    colorRow(row, [&gamma](float* c) {
        for (int i = 0; i < 3; ++i) {
            // The table serves only an opaque pixel's component that is exactly a decoded byte; -1
            // sends anything else to signedPow. The choice is made per component, so one pixel may
            // use both.
            const int b = c[3] == 1 ? decodedByte(c[i]) : -1;
            c[i] = b >= 0 ? gamma.table[static_cast<std::size_t>(b)] : signedPow(c[i], gamma.power);
        }
    });
}

// As the plain row, but with the powers taken a row at a time by the power
// lanes (std::pow's bits): opaque runs of decoded bytes first, then each
// other pixel's straight colour, all its components that are no decoded
// byte of an opaque pixel raised at once, and each pixel premultiplied again.
void gammaRow(const Gamma& gamma, const PixelRow& row) {
    const float* in = row.inputs[0];
    // The count of leading pixels already written; the input, the output and the remaining count
    // all move on by it.
    const int done = detail::tabledByteEights(gamma.table, in, row.output, row.count);
    in += 4 * done;
    float* out = row.output + 4 * done;
    const int count = row.count - done;
    // One block holds three arrays, ten floats a pixel: four of straight colour, then room for
    // three bases and three exponents. For 5 pixels they start at 0, 20 and 35.
    std::vector<float> scratch(static_cast<std::size_t>(count) * 10);
    float* straight = scratch.data();
    float* bases = straight + 4 * count;
    float* powers = bases + 3 * count;
    // For each packed base, the index in straight it came from, so that the result can find its
    // way back. Three a pixel is the most there can be, as alpha is never raised.
    std::vector<int> at(static_cast<std::size_t>(count) * 3);
    int raised = 0;
    for (int i = 0; i < count; ++i) {
        float* c = straight + 4 * i;
        const float* p = in + 4 * i;
        // An opaque pixel is copied bit for bit, so its components can still match decoded bytes
        // exactly.
        if (p[3] == 1) std::copy(p, p + 4, c);
        else unpremultiply(p, c);
        for (int k = 0; k < 3; ++k) {
            const int b = c[3] == 1 ? decodedByte(c[k]) : -1;
            if (b >= 0) {
                c[k] = gamma.table[static_cast<std::size_t>(b)];
            } else {
                // Only the magnitude goes to the power, since a negative base with a fractional
                // exponent gives NaN. The signed value stays in straight until the result is
                // written over it.
                bases[raised] = std::fabs(c[k]);
                // Pixel 2's blue, for example, is noted as 4 * 2 + 2 = 10.
                at[static_cast<std::size_t>(raised++)] = 4 * i + k;
            }
        }
    }
    // Picked once, on the first call, and kept for later rows; initialising a local static is
    // thread-safe.
    static const designed::PowerForm form = designed::powerForm();
    std::fill(powers, powers + raised, gamma.power);
    // The results overwrite the bases in place, so bases[j] below is already a power.
    designed::powers(form, bases, powers, bases, raised);
    for (int j = 0; j < raised; ++j) {
        float& c = straight[at[static_cast<std::size_t>(j)]];
        // c still holds the value from before the power, and its sign goes onto the result: -0.5
        // squared gives -0.25.
        c = std::copysign(bases[j], c);
    }
    for (int i = 0; i < count; ++i) {
        const float* c = straight + 4 * i;
        if (c[3] == 1) std::copy(c, c + 4, out + 4 * i);
        else premultiply(c, out + 4 * i);
    }
}

// Works on the straight colour, because the bias and the alpha row do not commute with
// premultiplication, and premultiplies again by the new alpha.
void matrixRowPlain(const Matrix& matrix, const PixelRow& row) {
    Float4 column[4];
    for (int col = 0; col < 4; ++col)
        column[col] = Float4{matrix.m[0][col], matrix.m[1][col], matrix.m[2][col], matrix.m[3][col]};
    const Float4 offset{matrix.bias[0], matrix.bias[1], matrix.bias[2], matrix.bias[3]};
    const float* p = row.inputs[0];
    float* o = row.output;
    for (int i = 0; i < row.count; ++i, p += 4, o += 4) {
        const float a = p[3];
        // Alpha 0.5 gives 2, so a stored 0.25 becomes a straight 0.5. Zero alpha gives 0 rather
        // than a division by zero, and the pixel's result is then the bias alone: a bias of (0.2,
        // 0, 0, 1) turns it into opaque dark red.
        const float k = a == 1 ? 1.0f : a > 0 ? 1.0f / a : 0.0f;
        const float c0 = p[0] * k, c1 = p[1] * k, c2 = p[2] * k;
        // The terms are added from left to right, red to alpha and then the bias. matrixEight adds
        // in the same order, and a change to one alone could alter the last bits from one part of
        // a row to another.
        const Float4 r = column[0] * c0 + column[1] * c1 + column[2] * c2 + column[3] * a + offset;
        const Float4 premultiplied = r * r[3];
        o[0] = premultiplied[0];
        o[1] = premultiplied[1];
        o[2] = premultiplied[2];
        // Taken from r, because the fourth lane of premultiplied is alpha times itself.
        o[3] = r[3];
    }
}

// Saturation, then brightness, then contrast.
void colorControlsPlain(const ColorControls& controls, const PixelRow& row) {
    const float saturation = controls.saturation, brightness = controls.brightness, contrast = controls.contrast;
    colorRow(row, [=](float* c) {
        // Taken before the loop, which overwrites the components it is made of.
        float luma = luma709(c[0], c[1], c[2]);
        for (int i = 0; i < 3; ++i) {
            // With luma 0.4, a component of 0.6 and saturation 1.5 this gives 0.7; brightness 0.1
            // makes it 0.8, and contrast 2 makes it 1.1. Nothing is clamped, so values may leave 0
            // to 1.
            float v = luma + saturation * (c[i] - luma);
            v += brightness;
            c[i] = (v - 0.5f) * contrast + 0.5f;
        }
    });
}

namespace {

// The lanes form: a pixel's components side by side.
void colorControlsLanes(const ColorControls& controls, const PixelRow& row) {
    const float saturation = controls.saturation, brightness = controls.brightness, contrast = controls.contrast;
    laneRow(row, [=](Float4& c) {
        // The luma is copied to every lane before c changes. The arithmetic runs on all four
        // lanes, so c[3] is altered as well.
        const Float4 luma = splat(luma709(c[0], c[1], c[2]));
        Float4 v = luma + saturation * (c - luma);
        v += brightness;
        c = (v - 0.5f) * contrast + 0.5f;
    });
}

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC push_options
#pragma GCC target("avx2")

// Eight pixels at once, a component a register: the same operations in the
// same order as the lanes form, no fused ones.
struct ControlsInEights {
    __m256 saturation, brightness, contrast;
    void operator()(__m256& red, __m256& green, __m256& blue) const {
        const __m256 half = _mm256_set1_ps(0.5f);
        // The weights and the order of the sums, red and green first and then blue, have to stay
        // those of luma709, or the pixels done here would differ from the rest of the row.
        const __m256 luma = _mm256_add_ps(
            _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.2126f), red), _mm256_mul_ps(_mm256_set1_ps(0.7152f), green)),
            _mm256_mul_ps(_mm256_set1_ps(0.0722f), blue));
        // Changes the three registers in place; each step needs only its own component and the
        // luma, so the order of the components is free.
        for (__m256* c : {&red, &green, &blue}) {
            __m256 v = _mm256_add_ps(luma, _mm256_mul_ps(saturation, _mm256_sub_ps(*c, luma)));
            v = _mm256_add_ps(v, brightness);
            *c = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(v, half), contrast), half);
        }
    }
};

// Returns the number of pixels done, from which colorControls carries on with the lanes form.
int colorControlsEight(const ColorControls& controls, const PixelRow& row) {
    const ControlsInEights change{_mm256_set1_ps(controls.saturation), _mm256_set1_ps(controls.brightness),
                                  _mm256_set1_ps(controls.contrast)};
    return lanes::straightEights(row.inputs[0], row.output, row.count, change);
}

// Eight pixels of the matrix at once, a component a register; 1 / 1 is 1,
// so an opaque pixel needs no case of its own.
int matrixEight(const Matrix& matrix, const PixelRow& row) {
    // Each coefficient fills a register of its own, set up once per row before the loop.
    __m256 m[4][4], bias[4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) m[r][c] = _mm256_set1_ps(matrix.m[r][c]);
        bias[r] = _mm256_set1_ps(matrix.bias[r]);
    }
    const float* in = row.inputs[0];
    float* out = row.output;
    int i = 0;
    // Takes whole groups of eight only, 32 floats each. A row of 21 pixels stops at 16 and leaves
    // 5 to the plain form.
    for (; i + 8 <= row.count; i += 8, in += 32, out += 32) {
        const lanes::Eight p = lanes::transposed(in);
        const __m256 k = lanes::unpremultiplier(p.alpha);
        const __m256 c0 = _mm256_mul_ps(p.red, k), c1 = _mm256_mul_ps(p.green, k), c2 = _mm256_mul_ps(p.blue, k);
        __m256 result[4];
        for (int r = 0; r < 4; ++r)
            result[r] = _mm256_add_ps(
                _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m[r][0], c0), _mm256_mul_ps(m[r][1], c1)),
                                            _mm256_mul_ps(m[r][2], c2)),
                              _mm256_mul_ps(m[r][3], p.alpha)),
                bias[r]);
        // The colours are multiplied by the new alpha, result[3], and not by the one that was
        // read.
        lanes::store(out, {_mm256_mul_ps(result[0], result[3]), _mm256_mul_ps(result[1], result[3]),
                           _mm256_mul_ps(result[2], result[3]), result[3]});
    }
    // The number of pixels written, a multiple of eight and 0 for a row shorter than that.
    return i;
}

#pragma GCC pop_options
#endif

}  // namespace

void matrixRow(const Matrix& matrix, const PixelRow& row) {
#if defined(__x86_64__) || defined(__i386__)
    // The wide form runs first, as an argument, and its count tells RowAfter where the plain form
    // goes on. The check must come before it, since a processor without these instructions would
    // fault on them. The temporary lives until the call ends, so the row taken from it stays
    // valid.
    if (lanes::hasEight()) return matrixRowPlain(matrix, RowAfter(row, matrixEight(matrix, row)).row());
#endif
    matrixRowPlain(matrix, row);
}

void colorControls(const ColorControls& controls, const PixelRow& row) {
#if defined(__x86_64__) || defined(__i386__)
    // The same hand-over as in matrixRow, with the four-lane form finishing the row.
    if (lanes::hasEight()) return colorControlsLanes(controls, RowAfter(row, colorControlsEight(controls, row)).row());
#endif
    // Reached for the whole row when the processor lacks the wide instructions, or on other
    // architectures.
    colorControlsLanes(controls, row);
}

}  // namespace colorrows

}  // namespace ci
