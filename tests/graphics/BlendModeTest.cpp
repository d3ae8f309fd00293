// Blend modes on known pixels, against the W3C compositing formulas.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "platform/graphics/BlendKernels.h"
#include "platform/graphics/Context.h"
#include "platform/image/SchedulingPolicy.h"
#include "tests/image/ImageFixtures.h"

using cg::BlendMode;

namespace {

using Rgb = std::array<double, 3>;

// Doubles the source and picks the branch by it: multiply by 2cs up to 0.5, screen with 2cs - 1
// above. Both branches give cb at cs = 0.5, so there is no jump. With cb 0.4 and cs 0.75 the
// result is 0.4 + 0.5 - 0.2 = 0.7.
double hardLight(double cb, double cs) { return cs <= 0.5 ? cb * 2 * cs : cb + (2 * cs - 1) - cb * (2 * cs - 1); }

// B(Cb, Cs) of each separable mode, straight from the W3C text.
double separable(BlendMode mode, double cb, double cs) {
    // Modes without a formula here return -1, which lies below every real result. composite and
    // exactBlend probe with (0.5, 0.5) and take any value >= 0 as separable; difference and
    // colorBurn give exactly 0 there, so the probe must accept zero.
    switch (mode) {
    case BlendMode::normal: return cs;
    case BlendMode::multiply: return cb * cs;
    case BlendMode::screen: return cb + cs - cb * cs;
    // Overlay is hard light with the operands swapped, so the backdrop decides between multiply
    // and screen.
    case BlendMode::overlay: return hardLight(cs, cb);
    case BlendMode::darken: return std::min(cb, cs);
    case BlendMode::lighten: return std::max(cb, cs);
    // The order of the checks matters: a black backdrop stays black even under a white source, and
    // only then does cs == 1 give 1, which also keeps the division away from zero.
    case BlendMode::colorDodge: return cb == 0 ? 0 : cs == 1 ? 1 : std::min(1.0, cb / (1 - cs));
    // The mirror of the dodge: a white backdrop stays white even under a black source, and cs == 0
    // is settled before the division by cs.
    case BlendMode::colorBurn: return cb == 1 ? 1 : cs == 0 ? 0 : 1 - std::min(1.0, (1 - cb) / cs);
    case BlendMode::hardLight: return hardLight(cb, cs);
    case BlendMode::softLight: {
        if (cs <= 0.5) return cb - (1 - 2 * cs) * cb * (1 - cb);
        // The polynomial replaces the square root near black, where the root is too steep. The two
        // meet at cb = 0.25: ((4 - 12) * 0.25 + 4) * 0.25 = 0.5, the root of 0.25.
        double d = cb <= 0.25 ? ((16 * cb - 12) * cb + 4) * cb : std::sqrt(cb);
        return cb + (2 * cs - 1) * (d - cb);
    }
    case BlendMode::difference: return std::abs(cb - cs);
    case BlendMode::exclusion: return cb + cs - 2 * cb * cs;
    default: return -1;
    }
}

// The weights add up to 1, so adding the same amount to all three channels moves the luminosity by
// exactly that amount. setLum depends on this.
double lum(Rgb c) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; }
Rgb clipColor(Rgb c) {
    // Luminosity, minimum and maximum are taken once, before the loop overwrites the channels
    // through references; reading them again inside it would mix old and new values.
    double l = lum(c), n = std::min({c[0], c[1], c[2]}), x = std::max({c[0], c[1], c[2]});
    // Pulls the channels towards the luminosity until the extreme one sits on the limit, which
    // keeps the luminosity. Colours from setLum span at most 1, so they break only one limit at a
    // time. For {1.3, 0.3, 0.3} with l = 0.6 the result is {1, 0.43, 0.43}, again with luminosity
    // 0.6.
    for (double& v : c) {
        if (n < 0) v = l + (v - l) * l / (l - n);
        if (x > 1) v = l + (v - l) * (1 - l) / (x - l);
    }
    return c;
}
// Shifts the colour to luminosity l, which may push channels out of range, so clipColor has to
// follow. Red {1, 0, 0} has luminosity 0.3; raising it to 0.6 gives {1.3, 0.3, 0.3} before the
// clip.
Rgb setLum(Rgb c, double l) {
    double d = l - lum(c);
    return clipColor({c[0] + d, c[1] + d, c[2] + d});
}
double sat(Rgb c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }
// Stretches the colour so that its minimum is 0 and its maximum is s, with the middle channel kept
// in proportion. {0.2, 0.6, 1.0} with s = 0.4 becomes {0, 0.2, 0.4}. The parameter is a copy, so
// the caller's colour stays as it was.
Rgb setSat(Rgb c, double s) {
    int order[3] = {0, 1, 2};
    // Sorts channel indices rather than values, so that the references below write back to the
    // right channels.
    std::sort(order, order + 3, [&](int a, int b) { return c[a] < c[b]; });
    double& mn = c[order[0]];
    double& md = c[order[1]];
    double& mx = c[order[2]];
    if (mx > mn) {
        // The middle channel comes first, since it needs the old maximum and minimum that the next
        // assignments replace.
        md = (md - mn) * s / (mx - mn);
        mx = s;
    } else {
        // A grey has no hue to stretch, and the division would be by zero, so it becomes black;
        // setLum then brings it to the wanted grey.
        md = mx = 0;
    }
    mn = 0;
    return c;
}

// setSat changes the luminosity, so setLum is applied last. Hue takes only the hue from the
// source, saturation only its saturation, color both of these, and luminosity only its luminosity;
// the rest comes from the backdrop.
Rgb nonSeparable(BlendMode mode, Rgb cb, Rgb cs) {
    switch (mode) {
    case BlendMode::hue: return setLum(setSat(cs, sat(cb)), lum(cb));
    case BlendMode::saturation: return setLum(setSat(cb, sat(cs)), lum(cb));
    case BlendMode::color: return setLum(cs, lum(cb));
    case BlendMode::luminosity: return setLum(cb, lum(cs));
    default: return {-1, -1, -1};
    }
}

// A colour not multiplied by its alpha, with all components in 0...1.
struct Straight {
    Rgb c;
    double a;
};
// The W3C general form: Cs' = (1 - ab) Cs + ab B(Cb, Cs), then source-over.
Straight composite(BlendMode mode, Straight d, Straight s) {
    Rgb b;
    // Asks the formula table itself whether the mode is separable, so there is no second list of
    // modes to keep in step.
    bool separableMode = separable(mode, 0.5, 0.5) >= 0;
    if (separableMode)
        for (int i = 0; i < 3; ++i) b[i] = separable(mode, d.c[i], s.c[i]);
    else b = nonSeparable(mode, d.c, s.c);
    double ao = s.a + d.a * (1 - s.a);
    Straight out{{}, ao};
    for (int i = 0; i < 3; ++i) {
        // Where the backdrop is absent the source shows unblended. Multiply with cb 0.5 at alpha
        // 0.4 and an opaque cs of 0.8 gives 0.6 * 0.8 + 0.4 * 0.4 = 0.64.
        double mixed = (1 - d.a) * s.c[i] + d.a * b[i];
        double premultiplied = s.a * mixed + d.a * d.c[i] * (1 - s.a);
        // Back to straight values for the comparison; a fully clear result has no colour to
        // recover and becomes black.
        out.c[i] = ao > 0 ? premultiplied / ao : 0;
    }
    return out;
}

img::Pixel toPixel(Straight s) {
    // Clamps before the conversion, since a value even slightly above 1 could round past 255 and
    // wrap round to a dark one.
    auto q = [](double v) { return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return {q(s.c[0]), q(s.c[1]), q(s.c[2]), q(s.a)};
}
Straight fromPixel(img::Pixel p) { return {{p.r / 255.0, p.g / 255.0, p.b / 255.0}, p.a / 255.0}; }

// A 1 x 1 canvas holding D, with S drawn over it with the mode.
img::Pixel drawn(BlendMode mode, img::Pixel d, img::Pixel s, bool asImage) {
    auto context = cg::Context::create({1, 1});
    // Copy puts D on the canvas with its own alpha, so translucent backdrops can be set up too.
    context->drawImage(img::Image::filled(1, 1, d), cg::Rect(0, 0, 1, 1), BlendMode::copy, 1.0);
    // Images and fills enter the context by different calls; a test can hold both to the same
    // expected pixel.
    if (asImage) {
        context->drawImage(img::Image::filled(1, 1, s), cg::Rect(0, 0, 1, 1), mode, 1.0);
    } else {
        context->fillRect(cg::Rect(0, 0, 1, 1), cg::Color::rgba(s.r / 255.0, s.g / 255.0, s.b / 255.0, s.a / 255.0),
                          mode);
    }
    return context->makeImage().pixel(0, 0);
}

// The expectations are non-fatal, so one failing channel doesn't hide the others.
void expectWithin(img::Pixel actual, img::Pixel expected, int tolerance) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// Each pixel tests three (Cb, Cs) channel pairs; together they reach both
// sides of every formula's branch and the ends of the range.
struct Pair {
    // d is the backdrop on the canvas, s the source drawn over it, both straight.
    img::Pixel d, s;
};
// The second pixel reaches the special cases of burn and dodge: 90 under 0, 40 under 255, and 255
// under 30. The third has a black backdrop under 240 for the dodge, and 60 under 200 for the low
// polynomial of soft light (60 / 255 = 0.235).
const std::vector<Pair> kOpaquePairs = {
    {{179, 77, 128, 255}, {51, 204, 128, 255}},
    {{90, 40, 255, 255}, {0, 255, 30, 255}},
    {{0, 255, 60, 255}, {240, 10, 200, 255}},
    {{20, 230, 140, 255}, {100, 150, 250, 255}},
};
// In order: a translucent source on an opaque canvas, an opaque source on a translucent canvas,
// and both translucent.
const std::vector<Pair> kTranslucentPairs = {
    {{179, 77, 128, 255}, {51, 204, 128, 128}},
    {{90, 40, 255, 102}, {200, 60, 30, 255}},
    {{20, 230, 140, 153}, {100, 150, 250, 77}},
};

// The modes that separable or nonSeparable has a formula for. Any other mode would be given -1 as
// its blended colour and a meaningless expectation; the Porter-Duff operators and the plus modes
// have tests of their own.
const BlendMode kBlendModes[] = {
    BlendMode::normal,    BlendMode::multiply,   BlendMode::screen,     BlendMode::overlay,
    BlendMode::darken,    BlendMode::lighten,    BlendMode::colorDodge, BlendMode::colorBurn,
    BlendMode::softLight, BlendMode::hardLight,  BlendMode::difference, BlendMode::exclusion,
    BlendMode::hue,       BlendMode::saturation, BlendMode::color,      BlendMode::luminosity,
};

}  // namespace

TEST(BlendModes, OpaquePixelsFollowTheW3CFormulasWithinOneLevel) {
    for (BlendMode mode : kBlendModes) {
        for (const Pair& p : kOpaquePairs) {
            // Failures are reported from inside expectWithin, so the trace is what names the mode.
            SCOPED_TRACE(std::string(cg::blendModeName(mode)));
            img::Pixel expected = toPixel(composite(mode, fromPixel(p.d), fromPixel(p.s)));
            expectWithin(drawn(mode, p.d, p.s, true), expected, 1);
            expectWithin(drawn(mode, p.d, p.s, false), expected, 1);
        }
    }
}

TEST(BlendModes, TranslucentPixelsFollowTheGeneralCompositingForm) {
    // Straight values of translucent pixels carry the 8-bit premultiplied
    // rounding of both operands, hence the wider margin.
    for (BlendMode mode : kBlendModes) {
        for (const Pair& p : kTranslucentPairs) {
            SCOPED_TRACE(std::string(cg::blendModeName(mode)));
            img::Pixel expected = toPixel(composite(mode, fromPixel(p.d), fromPixel(p.s)));
            expectWithin(drawn(mode, p.d, p.s, true), expected, 3);
        }
    }
}

TEST(BlendModes, OpaqueLayersDrawnAtAnAlphaMixTheModesResultWithTheCanvas) {
    // The common layer of a canvas: an opaque picture at alpha 0.6 over an opaque canvas.
    for (BlendMode mode : kBlendModes) {
        for (const Pair& p : kOpaquePairs) {
            SCOPED_TRACE(std::string(cg::blendModeName(mode)));
            Straight s = fromPixel(p.s);
            // The layer alpha stands in for the source's own. On an opaque canvas the result is
            // 0.6 B + 0.4 D: multiply of 179 and 51 gives B = 35.8, hence 21.5 + 71.6 = 93.
            s.a = 0.6;
            img::Pixel expected = toPixel(composite(mode, fromPixel(p.d), s));
            auto context = cg::Context::create({1, 1});
            context->drawImage(img::Image::filled(1, 1, p.d), cg::Rect(0, 0, 1, 1), BlendMode::copy, 1.0);
            context->drawImage(img::Image::filled(1, 1, p.s), cg::Rect(0, 0, 1, 1), mode, 0.6);
            expectWithin(context->makeImage().pixel(0, 0), expected, 1);
        }
    }
}

TEST(BlendModes, PorterDuffOperatorsOnPremultipliedValues) {
    // D = grey 0.6 at alpha 0.6, S = red at alpha 0.4 (premultiplied, 0...1).
    const img::Pixel d{153, 153, 153, 153}, s{255, 0, 0, 102};
    const double da = 0.6, sa = 0.4;
    // D is 0.6 straight at alpha 0.6, so 0.36 premultiplied; only the red of S is non-zero.
    const Rgb dp = {0.6 * 0.6, 0.6 * 0.6, 0.6 * 0.6}, sp = {0.4, 0, 0};
    // colour maps the premultiplied source and canvas channel to the premultiplied result; alpha
    // is the result's coverage. Some of the lambdas refer to sa and da, so the cases must not
    // outlive this scope.
    struct Case {
        BlendMode mode;
        std::function<double(double, double)> colour;
        double alpha;
    };
    const std::vector<Case> cases = {
        {BlendMode::clear, [](double, double) { return 0.0; }, 0},
        {BlendMode::copy, [](double s_, double) { return s_; }, sa},
        {BlendMode::sourceIn, [&](double s_, double) { return s_ * da; }, sa * da},
        {BlendMode::sourceOut, [&](double s_, double) { return s_ * (1 - da); }, sa * (1 - da)},
        {BlendMode::sourceAtop, [&](double s_, double d_) { return s_ * da + d_ * (1 - sa); }, da},
        {BlendMode::destinationOver, [&](double s_, double d_) { return d_ + s_ * (1 - da); }, da + sa * (1 - da)},
        {BlendMode::destinationIn, [&](double, double d_) { return d_ * sa; }, da * sa},
        {BlendMode::destinationOut, [&](double, double d_) { return d_ * (1 - sa); }, da * (1 - sa)},
        {BlendMode::destinationAtop, [&](double s_, double d_) { return s_ * (1 - da) + d_ * sa; }, sa},
        {BlendMode::xor_, [&](double s_, double d_) { return s_ * (1 - da) + d_ * (1 - sa); },
         sa * (1 - da) + da * (1 - sa)},
        {BlendMode::plusLighter, [](double s_, double d_) { return std::min(1.0, s_ + d_); }, std::min(1.0, sa + da)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(cg::blendModeName(c.mode)));
        img::Pixel r = drawn(c.mode, d, s, true);
        EXPECT_NEAR(r.a, c.alpha * 255, 1.5);
        for (int i = 0; i < 3; ++i) {
            double premultiplied = c.colour(sp[i], dp[i]);
            // The canvas is read back as straight values, so the expected channel is divided by
            // its alpha. For the red of sourceAtop: 0.4 * 0.6 + 0.36 * 0.6 = 0.456, over 0.6 gives
            // 0.76, or about 194.
            double straight = c.alpha > 0 ? premultiplied / c.alpha : 0;
            int channel = i == 0 ? r.r : i == 1 ? r.g : r.b;
            // Leaves out colours at almost no coverage, where they carry no information. Among
            // these cases that is only clear; the next lowest alpha is sourceOut's 0.16.
            if (c.alpha > 0.05) {
                EXPECT_NEAR(channel, straight * 255, 3) << "channel " << i;
            }
        }
    }
}

// On opaque pixels the formula comes down to D + S - 255, not below 0: 200 + 100 - 255 = 45, 100 +
// 200 - 255 = 45 and 255 + 30 - 255 = 30.
TEST(BlendModes, PlusDarkerOnOpaqueAndTransparentPixels) {
    // max(0, 1 - ((1 - D) + (1 - S))) per channel.
    expectWithin(drawn(BlendMode::plusDarker, {200, 100, 255, 255}, {100, 200, 30, 255}, true), {45, 45, 30, 255}, 1);
    expectWithin(drawn(BlendMode::plusDarker, {200, 100, 255, 255}, {100, 200, 30, 255}, false), {45, 45, 30, 255}, 1);
    // A transparent source leaves the canvas; a transparent canvas takes the source.
    expectWithin(drawn(BlendMode::plusDarker, {200, 100, 50, 255}, {9, 9, 9, 0}, true), {200, 100, 50, 255}, 0);
    expectWithin(drawn(BlendMode::plusDarker, {0, 0, 0, 0}, {100, 200, 30, 255}, true), {100, 200, 30, 255}, 1);
}

TEST(BlendModes, AlphaScalesTheSource) {
    // Half of white over black in normal mode, and copy keeps only the scaled source.
    auto context = cg::Context::create({2, 1}, 1.0, false, cg::Color::black());
    context->drawImage(img::Image::filled(1, 1, {255, 255, 255, 255}), cg::Rect(0, 0, 1, 1), BlendMode::normal, 0.5);
    // Copy drops the opaque black below it: the alpha falls to about 128 while the straight colour
    // stays white. Normal mode in the other pixel keeps the canvas opaque and turns grey instead.
    context->drawImage(img::Image::filled(1, 1, {255, 255, 255, 255}), cg::Rect(1, 0, 1, 1), BlendMode::copy, 0.5);
    img::Image image = context->makeImage();
    expectWithin(image.pixel(0, 0), {128, 128, 128, 255}, 1);
    expectWithin(image.pixel(1, 0), {255, 255, 255, 128}, 1);
}

TEST(BlendModes, ModesThatActOnTheWholeAreaStayInsideTheDrawnRect) {
    // Most of these modes change the canvas even where the source is clear, so an operation that
    // ran over the whole canvas would erase or alter pixels outside the rect.
    for (BlendMode mode : {BlendMode::sourceIn, BlendMode::sourceOut, BlendMode::destinationIn,
                           BlendMode::destinationAtop, BlendMode::copy, BlendMode::clear, BlendMode::plusDarker}) {
        SCOPED_TRACE(std::string(cg::blendModeName(mode)));
        auto context = cg::Context::create({3, 3}, 1.0, false, cg::Color::rgba(0.2, 0.4, 0.6, 1));
        // The image covers only the centre and the fill below only the top left corner, so both
        // drawing paths are checked on one canvas. The pixels compared afterwards lie outside both
        // rects and must be exactly the background, 0.2, 0.4 and 0.6 of 255.
        context->drawImage(img::Image::filled(1, 1, {255, 0, 0, 128}), cg::Rect(1, 1, 1, 1), mode, 1.0);
        context->setFillColor(cg::Color::green());
        context->setBlendMode(mode);
        context->fillRect(cg::Rect(0, 0, 1, 1));
        img::Image image = context->makeImage();
        for (auto [x, y] : {std::pair{2, 0}, {0, 2}, {2, 2}, {1, 0}, {0, 1}})
            EXPECT_EQ(image.pixel(x, y), (img::Pixel{51, 102, 153, 255})) << x << "," << y;
    }
}

TEST(BlendModes, StrokesWithAreaModesOnlyTouchTheStroke) {
    auto context = cg::Context::create({10, 10}, 1.0, false, cg::Color::rgba(0.2, 0.4, 0.6, 1));
    context->setBlendMode(BlendMode::sourceIn);
    context->setStrokeColor(cg::Color::red());
    // Width 2 round y = 5 covers rows 4 and 5 completely, with no partly covered edge. Inside,
    // sourceIn of opaque red on an opaque canvas is plain red, so (5, 4) can be compared exactly,
    // while row 1 must keep the background.
    context->setLineWidth(2);
    cg::Path line;
    line.moveTo({0, 5});
    line.lineTo({10, 5});
    context->stroke(line);
    img::Image image = context->makeImage();
    EXPECT_EQ(image.pixel(5, 1), (img::Pixel{51, 102, 153, 255}));
    EXPECT_EQ(image.pixel(5, 4), (img::Pixel{255, 0, 0, 255}));
}

TEST(BlendModes, NamesRoundTripAndUnknownNamesGiveNoMode) {
    // Walks the enum by number up to plusLighter; a mode placed after it would need a new upper
    // bound here.
    for (int i = 0; i <= int(BlendMode::plusLighter); ++i) {
        auto mode = BlendMode(i);
        EXPECT_EQ(cg::blendModeFromName(cg::blendModeName(mode)), mode);
    }
    // The name has no underscore although the enumerator needs one, xor being a C++ keyword.
    EXPECT_EQ(cg::blendModeFromName("xor"), BlendMode::xor_);
    EXPECT_EQ(cg::blendModeFromName("softLight"), BlendMode::softLight);
    // Lookup is case-sensitive.
    EXPECT_FALSE(cg::blendModeFromName("SoftLight"));
    EXPECT_FALSE(cg::blendModeFromName("linearBurn"));
    EXPECT_FALSE(cg::blendModeFromName(""));
}

TEST(BlendModes, BlendedImagesKeepOrientationClipAndPlacement) {
    // Multiply over white shows the picture itself, wherever and however it is drawn.
    for (const auto& [orientation, displayed] : imgtest::orientedLabels()) {
        SCOPED_TRACE(img::exifOrientation(orientation));
        // The size comes from the labels as displayed, so the rect has the shape of the upright
        // picture.
        const int w = int(displayed[0].size()), h = int(displayed.size());
        // One column wider than the picture, which is drawn from x = 1; column 0 must stay white,
        // so a shifted picture shows up.
        auto context = cg::Context::create({double(w + 1), double(h)}, 1.0, false, cg::Color::white());
        context->drawImage(imgtest::labelledImage(orientation), cg::Rect(1, 0, w, h), BlendMode::multiply, 1.0);
        img::Image image = context->makeImage();
        EXPECT_EQ(image.pixel(0, 0), (img::Pixel{255, 255, 255, 255}));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) expectWithin(image.pixel(x + 1, y), imgtest::labelPixel(displayed[y][x]), 1);
    }
    auto clipped = cg::Context::create({3, 2}, 1.0, false, cg::Color::white());
    // Only the middle column may change. The pixels (0, 0) and (2, 1) lie under the picture but
    // outside the clip and stay white; inside, darken over white gives the picture.
    clipped->clipToRect(cg::Rect(1, 0, 1, 2));
    clipped->drawImage(imgtest::labelledImage(), cg::Rect(0, 0, 3, 2), BlendMode::darken, 1.0);
    img::Image image = clipped->makeImage();
    EXPECT_EQ(image.pixel(0, 0), (img::Pixel{255, 255, 255, 255}));
    EXPECT_EQ(image.pixel(2, 1), (img::Pixel{255, 255, 255, 255}));
    expectWithin(image.pixel(1, 1), imgtest::labelPixel(4), 1);
}

// A row blends each pixel as it would alone, whatever runs of pixels the
// kernel takes at once: opaque and translucent runs broken by each other and
// by clear pixels, colours that push the luminosity correction past black
// and white, translucent canvases.
TEST(BlendModes, RowsBlendEachPixelAsAlone) {
    std::uint32_t seed = 77;
    // Unsigned arithmetic wraps by definition, and the fixed seed gives the same pixels on each
    // run, so a failure can be repeated. Callers take the top byte, as the low bits of such a
    // generator repeat after short periods.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    // 1031 is odd, so a kernel that takes pixels in groups of four or eight is left with a
    // remainder at the end.
    std::vector<std::uint32_t> src(1031), canvas(src.size());
    for (std::size_t i = 0; i < src.size(); ++i) {
        // Runs of five pixels in a cycle of seven kinds: 3 is a translucent source, 5 a clear one,
        // 6 a translucent canvas, the others opaque on both sides.
        const std::uint32_t kind = (i / 5) % 7;
        const std::uint32_t a = kind == 3 ? next() >> 24 : kind == 5 ? 0 : 255;
        auto premultiplied = [&](std::uint32_t alpha) {
            // The division rounds down, so no component exceeds its alpha, as premultiplied pixels
            // require: 200 at alpha 100 becomes 78.
            const std::uint32_t r = (next() >> 24) * alpha / 255, g = (next() >> 24) * alpha / 255,
                                b = (next() >> 24) * alpha / 255;
            return alpha << 24 | r << 16 | g << 8 | b;
        };
        // Opaque white and black are scattered at steps of 11 and 13, which don't line up with the
        // runs of five, so they also break up translucent and clear runs.
        src[i] = i % 11 == 0 ? 0xffffffffu : i % 13 == 0 ? 0xff000000u : premultiplied(a);
        canvas[i] = premultiplied(kind == 6 ? next() >> 24 : 255);
    }
    for (BlendMode mode : {BlendMode::color, BlendMode::luminosity, BlendMode::hue, BlendMode::saturation,
                           BlendMode::multiply, BlendMode::screen, BlendMode::overlay, BlendMode::darken,
                           BlendMode::lighten, BlendMode::colorDodge, BlendMode::colorBurn, BlendMode::hardLight,
                           BlendMode::softLight, BlendMode::difference, BlendMode::exclusion, BlendMode::plusDarker})
        for (bool opaque : {false, true})
            for (std::uint32_t alpha : {255u, 200u, 1u}) {
                // blendRow writes over its destination, so each combination starts from fresh
                // copies of the canvas.
                std::vector<std::uint32_t> row = canvas, alone = canvas;
                cg::blendRow(mode, src.data(), row.data(), row.size(), opaque, alpha);
                for (std::size_t i = 0; i < alone.size(); ++i) cg::blendRow(mode, &src[i], &alone[i], 1, opaque, alpha);
                EXPECT_EQ(row, alone) << cg::blendModeName(mode) << (opaque ? " opaque" : "") << " alpha " << alpha;
            }
}

// A large block blends each row as a lone row does (its opaque pixels take
// a table already mixed by the alpha): opaque, translucent and clear runs of
// a detailed picture over a canvas translucent in places.
TEST(BlendModes, LargeBlocksBlendAsTheirRowsDo) {
    // The size follows the policy constant, so the block keeps up when it changes. The division
    // rounds down: the block holds exactly that many pixels only if the constant is a multiple of
    // 1024.
    const int width = 1024, height = int(img::policy::kPixelsForMixedBlendTable / width);
    std::uint32_t seed = 5;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    auto premultiplied = [&](std::uint32_t alpha) {
        const std::uint32_t r = (next() >> 24) * alpha / 255, g = (next() >> 24) * alpha / 255,
                            b = (next() >> 24) * alpha / 255;
        return alpha << 24 | r << 16 | g << 8 | b;
    };
    std::vector<std::uint32_t> src(std::size_t(width) * height), canvas(src.size());
    for (std::size_t i = 0; i < src.size(); ++i) {
        // Runs of six pixels in a cycle of nine kinds: 2 is a translucent source, 4 a clear one, 7
        // a translucent canvas.
        const std::uint32_t kind = (i / 6) % 9;
        src[i] = kind == 4 ? 0 : premultiplied(kind == 2 ? next() >> 24 : 255);
        canvas[i] = premultiplied(kind == 7 ? next() >> 24 : 255);
    }
    for (BlendMode mode : {BlendMode::softLight, BlendMode::colorBurn, BlendMode::overlay, BlendMode::hardLight})
        for (bool opaque : {false, true})
            for (std::uint32_t alpha : {153u, 1u}) {
                std::vector<std::uint32_t> block = canvas, rows = canvas;
                // Both buffers are passed as bytes, with strides of four bytes a pixel.
                cg::blendRows(mode,
                              {reinterpret_cast<const unsigned char*>(src.data()), width * 4, 0, 0,
                               reinterpret_cast<unsigned char*>(block.data()), width * 4, 0, 0, width, height},
                              opaque, alpha);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; x += 3) {  // runs too short for the four-pixel paths
                        const std::size_t at = std::size_t(y) * width + x;
                        // 1024 is 341 * 3 + 1, so the last piece of each row is a single pixel;
                        // the min keeps it from running into the next row.
                        cg::blendRow(mode, &src[at], &rows[at], std::size_t(std::min(3, width - x)), opaque, alpha);
                    }
                EXPECT_EQ(block, rows) << cg::blendModeName(mode) << (opaque ? " opaque" : "") << " alpha " << alpha;
            }
}

namespace {

// The premultiplied ARGB32 pixel of straight components (0...255) at alpha a.
std::uint32_t premultipliedPixel(int a, const std::array<int, 3>& straight) {
    std::uint32_t p = std::uint32_t(a) << 24;
    // Channel 0 goes to bits 16 to 23, channel 1 to 8 to 15 and channel 2 to the lowest byte.
    // Rounds to nearest: 100 at alpha 128 is 50.2, stored as 50.
    for (int c = 0; c < 3; ++c) p |= std::uint32_t(std::lround(straight[std::size_t(c)] * a / 255.0)) << (16 - 8 * c);
    return p;
}

// The W3C general form on premultiplied pixels, in double precision, with
// the source drawn at `alpha`: components 0...255, not rounded.
std::array<double, 4> exactBlend(BlendMode mode, std::uint32_t s, std::uint32_t d, int alpha) {
    auto component = [](std::uint32_t p, int c) { return double((p >> (16 - 8 * c)) & 0xff); };
    // The layer alpha scales only the source's coverage; its straight colour below is still
    // divided by the pixel's own alpha.
    const double sa = (s >> 24) / 255.0 * alpha / 255.0, da = (d >> 24) / 255.0;
    Rgb cs, cb;
    for (int c = 0; c < 3; ++c) {
        // The colour is recovered from the rounded pixel, not from the values it was made of, so
        // the expectation starts from the same input as the kernel. 100 at alpha 128 is stored as
        // 50 and read as 50 / 128 = 0.391 rather than 0.392. A clear pixel counts as black.
        cs[std::size_t(c)] = (s >> 24) ? component(s, c) / (s >> 24) : 0;
        cb[std::size_t(c)] = (d >> 24) ? component(d, c) / (d >> 24) : 0;
    }
    Rgb b;
    if (separable(mode, 0.5, 0.5) >= 0)
        for (std::size_t c = 0; c < 3; ++c) b[c] = separable(mode, cb[c], cs[c]);
    else b = nonSeparable(mode, cb, cs);
    std::array<double, 4> out{};
    // Adds the three parts of the pixel: source alone, canvas alone, and the overlap, where the
    // blended colour applies. It is composite's sum without the final division by alpha. The clamp
    // removes floating-point overshoot from the blended colour.
    for (std::size_t c = 0; c < 3; ++c)
        out[c] = 255 * (sa * cs[c] * (1 - da) + da * cb[c] * (1 - sa) + sa * da * std::clamp(b[c], 0.0, 1.0));
    out[3] = 255 * (sa + da - sa * da);
    return out;
}

}  // namespace

TEST(BlendModes, TranslucentPixelsOfEveryModeAreWithinALevelOfTheFormulas) {
    // Straight values from black to white with steps near both ends, where
    // the dodge and burn divide by what is left; every pair of them, on
    // coverages from faint to opaque and at several layer alphas.
    const int values[] = {0, 2, 30, 100, 128, 190, 240, 253, 255};
    // Nine values on each side make 81 pairs, or 27 pixels of three channels for each mode and
    // choice of alphas.
    std::vector<std::pair<int, int>> pairs;
    for (int cb : values)
        for (int cs : values) pairs.emplace_back(cb, cs);
    const int coverages[] = {20, 64, 128, 200, 255};
    const BlendMode modes[] = {BlendMode::multiply,   BlendMode::screen,     BlendMode::overlay,   BlendMode::darken,
                               BlendMode::lighten,    BlendMode::colorDodge, BlendMode::colorBurn, BlendMode::softLight,
                               BlendMode::hardLight,  BlendMode::difference, BlendMode::exclusion, BlendMode::hue,
                               BlendMode::saturation, BlendMode::color,      BlendMode::luminosity};
    for (BlendMode mode : modes) {
        for (int sa : coverages)
            for (int da : coverages)
                for (int alpha : {255, 128, 51}) {
                    if (sa == 255 && da == 255) continue;  // opaque pairs are tested above
                    // Three (cb, cs) pairs a pixel.
                    for (std::size_t k = 0; k < pairs.size(); k += 3) {
                        std::array<int, 3> b{}, s{};
                        for (std::size_t c = 0; c < 3; ++c) {
                            // The source value varies fastest, so k = 3 gives cb 0 with cs 100,
                            // 128 and 190. The min would repeat the last pair if the count stopped
                            // being a multiple of three.
                            const auto& [cb, cs] = pairs[std::min(k + c, pairs.size() - 1)];
                            b[c] = cb, s[c] = cs;
                        }
                        const std::uint32_t source = premultipliedPixel(sa, s), canvas = premultipliedPixel(da, b);
                        std::uint32_t out = canvas;
                        // Checks single pixels against the formulas; the tests that compare rows
                        // with lone pixels carry the result over to longer runs.
                        cg::blendRow(mode, &source, &out, 1, false, std::uint32_t(alpha));
                        const std::array<double, 4> exact = exactBlend(mode, source, canvas, alpha);
                        // The same order as exactBlend returns: red, green, blue, alpha.
                        const double got[4] = {double((out >> 16) & 0xff), double((out >> 8) & 0xff),
                                               double(out & 0xff), double(out >> 24)};
                        for (std::size_t c = 0; c < 4; ++c) {
                            // The exact value is not rounded, so for 93.08 the kernel may give 93
                            // or 94, but 92 is off by 1.08 and fails. The alpha has index 3, which
                            // the message wraps to channel 0 for its cb and cs.
                            const double off = std::abs(got[c] - exact[c]);
                            if (off > 1)
                                ADD_FAILURE()
                                    << cg::blendModeName(mode) << " component " << c << ": got " << got[c] << ", exact "
                                    << exact[c] << " (S alpha " << sa << ", D alpha " << da << ", layer alpha " << alpha
                                    << ", cb " << b[c % 3] << ", cs " << s[c % 3] << ")";
                        }
                    }
                }
    }
}

// The non-separable modes take long opaque and translucent runs many pixels
// at once: each pixel still gets what it gets alone. A detailed picture as
// both layers (grain, a thin bright line every third row, greys, black and
// white, a translucent or clear pixel now and then, rows of soft coverage,
// edges faded as a mask fades a layer's), rows of odd widths started at every
// offset, several alphas.
TEST(BlendModes, NonSeparableRunsBlendEachPixelAsAlone) {
    std::uint32_t seed = 2024;
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
    // The canvas flag changes the periods of the alpha patterns, so that translucent pixels of the
    // two layers meet in varying combinations instead of always together.
    auto layer = [&](int width, int height, bool canvas) {
        std::vector<std::uint32_t> px(std::size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The conditions below overwrite each other in order, so a later one wins: white
                // over black over grey for the colour, then edge, soft row, scattered alpha and
                // clear for the coverage.
                std::uint32_t r = next(), g = next(), b = next(), a = 255;
                if (y % 3 == 1) r = g = 255;                 // a thin line
                if ((x + 2 * y) % 17 == 5) r = g = b;        // grey: the correction meets its limits
                if ((x + y) % 19 == 7) r = g = b = 0;        // black
                if ((x * 3 + y) % 23 == 4) r = g = b = 255;  // white
                // Distance to the nearer side: the outermost pixels get alpha 60, the next 120,
                // then 180, and from the fourth on the edge leaves them opaque.
                const int fade = std::min(x, width - 1 - x);
                if (fade < 3) a = std::uint32_t(60 + 60 * fade);                            // a masked edge
                // Coverages from 20 to 249 along a whole row. With nine rows these are 2 and 6 in
                // the source and 2 and 7 in the canvas, so only row 2 is soft in both.
                if (y % (canvas ? 5 : 4) == 2) a = std::uint32_t(20 + (x * 37 + y) % 230);  // a soft row
                if ((x * 7 + y * (canvas ? 5 : 3)) % (canvas ? 31 : 13) == 0) a = next();
                if (!canvas && (x * 5 + y) % 29 == 3) a = 0;
                px[std::size_t(y) * width + x] = a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
            }
        return px;
    };
    // With the offsets below, the runs are between 32 and 203 pixels long and leave different
    // remainders for any grouping.
    for (int width : {37, 61, 203}) {
        const int height = 9;
        const std::vector<std::uint32_t> src = layer(width, height, false), canvas = layer(width, height, true);
        for (BlendMode mode : {BlendMode::hue, BlendMode::saturation, BlendMode::color, BlendMode::luminosity})
            for (bool opaque : {false, true})
                for (std::uint32_t alpha : {255u, 204u, 77u, 1u})
                    for (int offset : {0, 1, 3, 5}) {
                        std::vector<std::uint32_t> rows = canvas, alone = canvas;
                        for (int y = 0; y < height; ++y) {
                            // The offset moves the first pixel in both layers, which also changes
                            // the memory alignment of the run. The pixels before it are touched in
                            // neither copy, so the whole buffers can be compared.
                            const std::size_t at = std::size_t(y) * width + std::size_t(offset);
                            cg::blendRow(mode, &src[at], &rows[at], std::size_t(width - offset), opaque, alpha);
                            for (std::size_t i = at; i < std::size_t(y + 1) * width; ++i)
                                cg::blendRow(mode, &src[i], &alone[i], 1, opaque, alpha);
                        }
                        EXPECT_EQ(rows, alone) << cg::blendModeName(mode) << (opaque ? " opaque" : "") << " alpha "
                                               << alpha << " width " << width << " from " << offset;
                    }
    }
}
