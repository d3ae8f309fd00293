/*
 * Drawing goes onto contexts whose resulting pixels can be worked out by hand, and the image read
 * back from them is compared by single pixels, by pixel counts or by whole byte arrays. Shapes are
 * given in points and multiplied by the context's scale, while the image is read in pixels, so an
 * expected position has to be converted first. The two tests with large canvases repeat the
 * drawing with plain cairo calls and demand identical bytes, and the threaded one compares against
 * its own single-threaded run. Refusals are checked twice: no context comes back, and the log
 * gains one line per refused call.
 */
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/graphics/BlendKernels.h"
#include "platform/graphics/CairoImage.h"
#include "platform/graphics/Context.h"
#include "tests/coreimage/Fixtures.h"
#include "tests/image/ImageFixtures.h"

using cg::Color;
using cg::Context;
using cg::Rect;

namespace {

// Runs the test once on each pixel and adds its bool result as 0 or 1. Image sizes here are in
// pixels, so a 4 by 4 point canvas at scale 2 is scanned as 8 by 8.
int countPixels(const img::Image& image, const std::function<bool(img::Pixel)>& test) {
    int n = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) n += test(image.pixel(x, y));
    return n;
}

// An exact match, so an antialiased red edge pixel with partial alpha does not count. Totals taken
// with this test therefore need shapes whose edges fall on pixel boundaries.
bool isOpaqueRed(img::Pixel p) { return p == img::Pixel{255, 0, 0, 255}; }

}  // namespace

TEST(PixelRounding, RoundsToNearestWithAtLeastOnePixel) {
    struct Case {
        double points, scale;
        int pixels;
    };
    // The product is what gets rounded: 3.3 points at scale 3 is 9.9, giving 10 pixels. A positive
    // product below one half still gives 1, as 0.0001 at scale 2 does. Zero, negative and
    // non-finite input gives 0, and so does 1e12 at 1e3, since 1e15 does not fit an int.
    for (Case c : {Case{10, 1, 10}, Case{10.4, 1, 10}, Case{10.5, 1, 11}, Case{3.3, 3, 10}, Case{0.1, 1, 1},
                   Case{0.0001, 2, 1}, Case{0, 1, 0}, Case{-5, 1, 0}, Case{5, 0, 0}, Case{5, -1, 0},
                   Case{INFINITY, 1, 0}, Case{NAN, 1, 0}, Case{1e12, 1e3, 0}}) {
        EXPECT_EQ(cg::pixelsForPoints(c.points, c.scale), c.pixels) << c.points << " at " << c.scale;
    }
}

TEST(Context, SizesItselfByTheRoundingRuleAndGivesAnImageOfItsScale) {
    // The sides are rounded separately after scaling: 10.4 * 3 = 31.2 gives 31 and 3.3 * 3 = 9.9
    // gives 10.
    auto context = Context::create({10.4, 3.3}, 3.0);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->pixelWidth(), 31);
    EXPECT_EQ(context->pixelHeight(), 10);
    img::Image image = context->makeImage();
    EXPECT_EQ(image.scale(), 3.0);
    EXPECT_EQ(image.orientation(), img::Orientation::Up);
    EXPECT_EQ(image.pixel(0, 0), (img::Pixel{0, 0, 0, 0}));  // starts transparent
}

TEST(Context, DegenerateOrHugeSizesGiveNoContext) {
    // Has to exist before the refused calls, because their log lines are counted at the end.
    fnd::LogCapture log;
    // 40000 by 10 holds only 400,000 pixels, so the length of one side is enough to refuse it.
    // With 30000 by 30000 both sides are shorter than that, but the area is 900 million pixels.
    for (cg::Size size : {cg::Size{0, 10}, cg::Size{10, -1}, cg::Size{NAN, 10}, cg::Size{INFINITY, 1},
                          cg::Size{40000, 10}, cg::Size{30000, 30000}})
        EXPECT_FALSE(Context::create(size)) << size.width << " x " << size.height;
    EXPECT_FALSE(Context::create({10, 10}, 0.0));
    // Six bad sizes and one zero scale, with exactly one line logged for each.
    EXPECT_EQ(log.lines().size(), 7u);
}

TEST(Context, StartsFilledOrOpaque) {
    auto filled = Context::create({2, 2}, 1.0, false, Color::rgba(0, 0, 1, 0.5));
    // Colours read back from an image are not multiplied by alpha: blue stays 255 at half
    // transparency, and only alpha becomes 0.5 * 255 = 127.5, rounded to 128.
    EXPECT_EQ(filled->makeImage().pixel(1, 1), (img::Pixel{0, 0, 255, 128}));
    auto opaque = Context::create({2, 2}, 1.0, true);
    EXPECT_TRUE(opaque->isOpaque());
    // Without a fill colour an opaque canvas starts black, where an ordinary one starts
    // transparent.
    EXPECT_EQ(opaque->makeImage().pixel(0, 0), (img::Pixel{0, 0, 0, 255}));
}

// A canvas large enough to be filled in bands starts with the very bytes of
// cairo painting the fill over a cleared surface of its own, for colours that
// round differently, half-transparent ones, opaque canvases and none at all.
TEST(Context, LargeCanvasesStartAsCairoPaintsThem) {
    const int width = 700, height = 400;
    // The last colour has an alpha of 0.004 * 255 = 1.02, stored as 1, so its premultiplied
    // channels can only be 0 or 1. That makes any difference in the order of rounding and
    // multiplying show up.
    const std::vector<std::optional<Color>> fills = {std::nullopt, Color::rgba(1, 1, 1, 1),
                                                     Color::rgba(0.2, 0.55, 0.9, 1), Color::rgba(0.3, 0.7, 0.1, 0.37),
                                                     Color::rgba(1, 0, 0.5, 0.004)};
    for (bool opaque : {false, true})
        for (const auto& fill : fills) {
            auto context = Context::create({double(width), double(height)}, 1.0, opaque, fill);
            ASSERT_TRUE(context);
            cairo_surface_t* reference =
                cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
            if (fill) {
                cairo_t* cr = cairo_create(reference);
                // A new cairo image surface is zeroed. On the opaque format OVER blends a
                // translucent fill onto that black, while SOURCE on the format with alpha stores
                // the fill's own alpha instead of blending it.
                cairo_set_operator(cr, opaque ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
                cairo_set_source_rgba(cr, fill->r, fill->g, fill->b, fill->a);
                cairo_paint(cr);
                cairo_destroy(cr);
            }
            const img::Image made = context->makeImage(), expected = cg::imageFromSurface(reference);
            cairo_surface_destroy(reference);
            // Stops the test before the bitmap pointer is followed in the comparison below.
            ASSERT_TRUE(made.hasBitmap());
            EXPECT_EQ(made.bitmap()->rgba, expected.bitmap()->rgba) << "opaque " << opaque << ", fill " << bool(fill);
        }
}

TEST(Context, UserSpaceIsInPointsWithYDown) {
    // The canvas is 8 by 8 pixels. The two transparent pixels checked below are the first column
    // to the right of the rectangle and the first row beneath it, so a fill one pixel too large
    // fails.
    auto context = Context::create({4, 4}, 2.0);
    context->setFillColor(Color::red());
    context->fillRect(Rect(0, 0, 1, 2));  // top left, 2 x 4 pixels
    img::Image image = context->makeImage();
    EXPECT_TRUE(isOpaqueRed(image.pixel(0, 0)));
    EXPECT_TRUE(isOpaqueRed(image.pixel(1, 3)));
    EXPECT_EQ(image.pixel(2, 0).a, 0);
    EXPECT_EQ(image.pixel(0, 4).a, 0);
    EXPECT_EQ(countPixels(image, isOpaqueRed), 8);
}

TEST(Context, TransformsComposeAndStateRestores) {
    auto context = Context::create({10, 10});
    // The state is saved before both the transform and the fill colour change, so one restore has
    // to bring back both.
    context->saveState();
    context->translate(5, 5);
    context->rotate(std::numbers::pi / 2);  // clockwise on screen: +x now points down
    context->scaleBy(2, 1);
    // The transform added last acts on a point first: (1, 0) is scaled to (2, 0), turned to (0, 2)
    // and moved to (5, 7). The tolerance is needed because the cosine of pi / 2 is not exactly
    // zero in floating point.
    EXPECT_NEAR(context->transform().apply(cg::Point{1, 0}).y, 7, 1e-12);
    context->setFillColor(Color::red());
    context->fillRect(Rect(0, 0, 2, 1));  // lands on x 4...5, y 5...9
    context->restoreState();
    EXPECT_TRUE(context->transform().isIdentity());
    context->fillRect(Rect(0, 0, 1, 1));  // the fill colour came back too: black
    img::Image image = context->makeImage();
    EXPECT_TRUE(isOpaqueRed(image.pixel(4, 5)));
    EXPECT_TRUE(isOpaqueRed(image.pixel(4, 8)));
    EXPECT_EQ(image.pixel(5, 5).a, 0);
    EXPECT_EQ(image.pixel(4, 4).a, 0);
    EXPECT_EQ(image.pixel(0, 0), (img::Pixel{0, 0, 0, 255}));
    // The 2 by 1 rectangle is scaled to 4 by 1 and then turned upright, so it covers one column
    // and four rows. The black pixel drawn after the restore is not counted.
    EXPECT_EQ(countPixels(image, isOpaqueRed), 4);
}

TEST(Context, DrawsImagesAsDisplayedForEveryOrientation) {
    for (const auto& [orientation, displayed] : imgtest::orientedLabels()) {
        SCOPED_TRACE(img::exifOrientation(orientation));
        img::Image source = imgtest::labelledImage(orientation, 2.0);
        // The displayed labels are stored as rows, so the length of the first row is the width and
        // the number of rows is the height. The canvas gets one pixel per label.
        cg::Size shown{double(displayed[0].size()), double(displayed.size())};
        auto context = Context::create(shown);
        // The target rectangle alone sets the drawn size. The source's scale of 2 must not halve
        // it, or the labels would no longer match one to one.
        context->drawImage(source, Rect({0, 0}, shown));
        EXPECT_EQ(imgtest::labels(context->makeImage()), displayed);
        EXPECT_EQ(context->makeImage().pixel(0, 0), imgtest::labelPixel(displayed[0][0]));  // exact, no blur
    }
}

TEST(Context, StretchesImagesWithoutFadingTheirEdges) {
    auto context = Context::create({9, 6});
    context->drawImage(imgtest::labelledImage(), Rect(0, 0, 9, 6));
    img::Image image = context->makeImage();
    EXPECT_EQ(image.pixel(0, 0), imgtest::labelPixel(0));
    EXPECT_EQ(image.pixel(8, 5), imgtest::labelPixel(5));
    // The expected labels fit a picture three labels wide and two high, each stretched to a 3 by 3
    // block. This pixel is the middle of the block for label 1, which spans x 3 to 5 and y 0 to 2.
    EXPECT_EQ(image.pixel(4, 1), imgtest::labelPixel(1));
    // Smooth scaling that mixed in transparent pixels from beyond the picture would leave its
    // border partly transparent. No pixel may have an alpha below 255.
    EXPECT_EQ(countPixels(image, [](img::Pixel p) { return p.a != 255; }), 0);
}

TEST(Context, ClipLimitsDrawingUntilRestored) {
    auto context = Context::create({4, 1});
    // Set before the state is saved, so the restore removes the clip but keeps red for the second
    // fill.
    context->setFillColor(Color::red());
    context->saveState();
    context->clipToRect(Rect(1, 0, 2, 1));
    context->fillRect(Rect(0, 0, 4, 1));
    context->restoreState();
    img::Image clipped = context->makeImage();
    // The clip spans x 1 to 3, so two of the four filled pixels remain.
    EXPECT_EQ(countPixels(clipped, isOpaqueRed), 2);
    EXPECT_EQ(clipped.pixel(0, 0).a, 0);
    context->fillRect(Rect(0, 0, 4, 1));
    EXPECT_EQ(countPixels(context->makeImage(), isOpaqueRed), 4);
}

TEST(Context, StrokesFollowWidthDashesAndHairlines) {
    auto context = Context::create({20, 5});
    context->setStrokeColor(Color::red());
    // A stroke lies half on each side of its path: width 2 along y = 1 covers y 0 to 2, which is
    // exactly rows 0 and 1.
    context->setLineWidth(2);
    context->setLineDash(0, {4, 4});
    cg::Path line;
    line.moveTo({0, 1});
    line.lineTo({20, 1});
    context->stroke(line);
    // The dash pattern is part of the context's state and would otherwise break up the hairline
    // too, spoiling the full row of 20 pixels counted below.
    context->setLineDash(0, {});
    context->setLineWidth(0);  // the thinnest visible line
    cg::Path hairline;
    // The half puts the line through the middle of row 3. Along y = 3 it would straddle rows 2 and
    // 3 and could touch both.
    hairline.moveTo({0, 3.5});
    hairline.lineTo({20, 3.5});
    context->stroke(hairline);
    img::Image image = context->makeImage();
    EXPECT_TRUE(isOpaqueRed(image.pixel(1, 0)));
    EXPECT_TRUE(isOpaqueRed(image.pixel(2, 1)));
    EXPECT_EQ(image.pixel(6, 1).a, 0);  // a gap of the dash
    EXPECT_TRUE(isOpaqueRed(image.pixel(9, 1)));
    // Dashes 0-4, 8-12, 16-20 on two rows, and one full row of hairline.
    EXPECT_EQ(countPixels(image, [](img::Pixel p) { return p.a > 0; }), 12 * 2 + 20);
}

TEST(Context, FillsEllipsesArcsAndCurves) {
    auto context = Context::create({20, 20});
    context->setFillColor(Color::red());
    context->fillEllipse(Rect(0, 0, 20, 20));
    img::Image image = context->makeImage();
    EXPECT_TRUE(isOpaqueRed(image.pixel(10, 10)));
    EXPECT_EQ(image.pixel(0, 0).a, 0);
    const int inside = countPixels(image, [](img::Pixel p) { return p.a > 127; });
    // Counting pixels that are at least about half covered approximates the area of a circle of
    // radius 10, which is about 314. The tolerance of 8 absorbs the stair-stepped edge.
    EXPECT_NEAR(inside, std::numbers::pi * 100, 8);

    // A half disc, clockwise from the left through the top.
    auto half = Context::create({20, 20});
    cg::Path arc;
    // With y pointing down, the angle 3 pi / 2, halfway along this arc, lies at (10, 0), the top.
    // Sweeping the other way would fill the lower half instead and move the bounding box to y 10
    // to 20.
    arc.addArc({10, 10}, 10, std::numbers::pi, 2 * std::numbers::pi, true);
    arc.closeSubpath();
    half->fill(arc);
    img::Image halfImage = half->makeImage();
    EXPECT_EQ(halfImage.pixel(10, 5).a, 255);
    EXPECT_EQ(halfImage.pixel(10, 15).a, 0);
    EXPECT_EQ(arc.boundingBox(), Rect(0, 0, 20, 10));
}

TEST(Context, TextDrawsInsideItsRectAndMeasuresConsistently) {
    cg::Font font = cg::Font::system(12);
    cg::Size one = cg::measureText("Vordel", font);
    EXPECT_GT(one.width, 10);
    EXPECT_GT(one.height, 10);
    EXPECT_LT(one.height, 24);
    // One and a half times the width of the first word leaves no room for the second word beside
    // it, so the text has to wrap while staying within the limit.
    cg::Size two = cg::measureText("Vordel vintage camera", font, one.width * 1.5);
    EXPECT_LE(two.width, one.width * 1.5);
    EXPECT_GT(two.height, one.height * 1.5);  // wrapped onto more lines
    cg::Size bold = cg::measureText({cg::TextRun{"Vordel", cg::Font::boldSystem(12), Color::black()}});
    EXPECT_GT(bold.width, one.width);

    auto context = Context::create({100, 40}, 2.0);
    context->drawText("Vordel", Rect(10, 10, 80, 20), font, Color::red());
    img::Image image = context->makeImage();
    int inked = 0, outside = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            img::Pixel p = image.pixel(x, y);
            if (p.a == 0) continue;
            ++inked;
            // Antialiased glyph edges have partial alpha, but their colour must still be pure red.
            // A fringe from colour-based smoothing or a wrong division by alpha would fail here.
            EXPECT_EQ(p.r, 255);
            EXPECT_EQ(p.g, 0);
            // The rectangle in pixels at scale 2: x from 10 to 90 points becomes 20 to 180, and y
            // from 10 to 30 becomes 20 to 60.
            bool inRect = x >= 20 && x < 180 && y >= 20 && y < 60;
            // Ink must also stay within the measured size, with one point of slack, or two pixels,
            // to the right and below. This ties what is measured to what is drawn.
            bool inText = x < 20 + (one.width + 1) * 2 && y < 20 + (one.height + 1) * 2;
            outside += !(inRect && inText);
        }
    EXPECT_GT(inked, 100);
    EXPECT_EQ(outside, 0);
}

TEST(Context, TextAlignsWithinTheRect) {
    // Finds the first and last columns holding any ink. A blank image gives its width and -1, here
    // 200 and -1, which fails both the left and the right check below.
    auto inkSpan = [](const img::Image& image) {
        int first = image.pixelWidth(), last = -1;
        for (int y = 0; y < image.pixelHeight(); ++y)
            for (int x = 0; x < image.pixelWidth(); ++x)
                if (image.pixel(x, y).a > 0) first = std::min(first, x), last = std::max(last, x);
        return std::pair{first, last};
    };
    // Alignment must hold both for wrapped text and for text that is only clipped.
    for (cg::LineBreak lineBreak : {cg::LineBreak::wordWrap, cg::LineBreak::clip}) {
        std::pair<int, int> spans[3];
        int i = 0;
        for (cg::TextAlignment alignment :
             {cg::TextAlignment::left, cg::TextAlignment::center, cg::TextAlignment::right}) {
            auto context = Context::create({200, 30});
            context->drawText("Hi", Rect(0, 0, 200, 30), cg::Font::system(16), Color::black(), {alignment, lineBreak});
            spans[i++] = inkSpan(context->makeImage());
        }
        EXPECT_LT(spans[0].first, 10);
        // Compares the middle of the ink, not of the measured text, with the middle of the canvas.
        // The tolerance leaves room for the blank space beside the glyphs.
        EXPECT_NEAR((spans[1].first + spans[1].second) / 2.0, 100, 6);
        EXPECT_GT(spans[2].second, 190);
    }
}

TEST(Context, TextHonoursAlphaAndMaxLines) {
    auto context = Context::create({100, 30});
    context->setAlpha(0.5);
    context->drawText("MMMM", Rect(0, 0, 100, 30), cg::Font::system(20), Color::black());
    // Glyph edges are fainter than their insides, so the strongest pixel is the one that shows the
    // context's alpha. The large letters are there to cover at least one pixel completely.
    int maxAlpha = 0;
    img::Image image = context->makeImage();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x) maxAlpha = std::max<int>(maxAlpha, image.pixel(x, y).a);
    EXPECT_NEAR(maxAlpha, 128, 1);

    cg::Font font = cg::Font::system(12);
    cg::Size oneLine = cg::measureText("word", font);
    // Two words and a space fit into 2.5 word widths but three words do not, so five words need
    // three lines. The limit of 2 must cut the measured height to two lines.
    cg::Size limited = cg::measureText({cg::TextRun{"word word word word word", font, Color::black()}},
                                       {cg::TextAlignment::left, cg::LineBreak::truncateTail, 2}, oneLine.width * 2.5);
    EXPECT_NEAR(limited.height, oneLine.height * 2, 1);
}

TEST(Context, MovedContextsKeepDrawing) {
    auto context = Context::create({2, 2});
    // Both objects are destroyed at the end of the test, so only the new one may still own the
    // cairo handle and release it.
    Context moved = std::move(*context);
    moved.setFillColor(Color::red());
    moved.fillRect(Rect(0, 0, 2, 2));
    EXPECT_TRUE(isOpaqueRed(moved.makeImage().pixel(1, 1)));
    EXPECT_NE(moved.cairo(), nullptr);
}

// A context can draw straight into a surface made elsewhere (a layer's
// backing store, a window's frame): its pixels land there, at its scale.
TEST(Context, WrapsAnExistingSurface) {
    cg::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 10));
    {
        // The surface's 20 by 10 pixels at scale 2 make a context of 10 by 5 points. The inner
        // block ends the context's life before the surface is read and its references are counted.
        auto context = Context::wrap(surface.get(), 2.0);
        ASSERT_TRUE(context);
        EXPECT_EQ(context->size(), (cg::Size{10, 5}));
        context->setFillColor(Color::red());
        // Points 5 to 10 are pixels 10 to 20, the right half of the surface.
        context->fillRect(Rect(5, 0, 5, 5));
    }
    img::Image drawn = cg::imageFromSurface(surface.get());
    EXPECT_TRUE(isOpaqueRed(drawn.pixel(15, 5)));
    EXPECT_EQ(drawn.pixel(5, 5).a, 0) << "the left half was not drawn";
    EXPECT_EQ(cairo_surface_get_reference_count(surface.get()), 1u) << "the context let go of the surface";

    cg::Surface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4));
    fnd::LogCapture log;
    // A surface with only an alpha channel is refused, as are a zero scale and a null surface, and
    // each refusal logs one line.
    EXPECT_FALSE(Context::wrap(mask.get()));
    EXPECT_FALSE(Context::wrap(surface.get(), 0.0));
    EXPECT_FALSE(Context::wrap(nullptr));
    EXPECT_EQ(log.lines().size(), 3u);
}

// Threads that lay out and draw text at once (the art tool, a render thread
// next to the main loop) share cairo's font caches; each must get the same
// pixels it would get alone.
TEST(Context, TextFromManyThreadsAtOnceDrawsAsFromOne) {
    // The remainders by 2, 41, 3 and 4 repeat together only after 492 drawings, so all 160 differ
    // in font or scale. Sizes run from 6 to 16 in quarter steps and scales from 1 to 2.5. The
    // measured size is dropped: that call only adds text layout to the work going on at once.
    auto draw = [](int i) {
        cg::Font font{i % 2 ? "serif" : "sans-serif", 6.0 + (i % 41) * 0.25, i % 3 == 0};
        cg::measureText("Vordel " + std::to_string(i), font, 60);
        auto context = Context::create({64, 24}, 1.0 + (i % 4) * 0.5);
        context->drawText("Vordel " + std::to_string(i), Rect(0, 0, 64, 24), font, Color::black());
        return context->makeImage();
    };
    constexpr int kDrawings = 160;
    std::vector<img::Image> alone;
    for (int i = 0; i < kDrawings; ++i) alone.push_back(draw(i));

    // Sized in advance so that each thread writes only to its own elements and the vector never
    // reallocates while they run.
    std::vector<img::Image> together(kDrawings);
    std::vector<std::thread> threads;
    std::atomic<int> next{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // The atomic counter gives out each index exactly once, whichever thread is faster.
            // Every thread stops at its first index of 160 or more, so the counter ends at 168.
            for (int i = next++; i < kDrawings; i = next++) together[i] = draw(i);
        });
    // Joining makes all the results visible to this thread, and the threads must not outlive the
    // locals they captured by reference.
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < kDrawings; ++i)
        EXPECT_TRUE(together[i].bitmap()->rgba == alone[i].bitmap()->rgba) << "drawing " << i;
}

// A stretched picture drawn over a large canvas in a mode with a blend
// kernel goes through a group as large as the canvas (whose pages are made
// present before it is drawn on): the bytes of the picture painted by cairo
// into a surface of its own, each row of that layer then blended by hand.
// Twice over, the second group on memory the first gave back.
TEST(Context, LargeStretchedLayersInBlendModesGiveThePlainLayersBytes) {
    const int width = 560, height = 480;  // a group above the size whose pages are made present first
    const img::Image background = citest::detailedPicture(width, height);
    // The sizes are those of the source picture. It is always drawn onto the full 560 by 480
    // canvas, so the difference between the two is what forces the stretching.
    struct Case {
        const char* name;
        int pictureWidth, pictureHeight;
        cg::BlendMode mode;
        double alpha;
    };
    // The source pictures measure 560 by 481, 280 by 240 and 840 by 600 pixels. The first is
    // almost the canvas size, yet the one extra row still has to be resampled.
    const std::vector<Case> cases = {
        {"a pixel taller, colour", width, height + 1, cg::BlendMode::color, 0.7},
        {"a pixel taller, luminosity", width, height + 1, cg::BlendMode::luminosity, 0.4},
        {"doubled, soft light", width / 2, height / 2, cg::BlendMode::softLight, 1.0},
        {"shrunk, difference", width * 3 / 2, height * 5 / 4, cg::BlendMode::difference, 0.55},
    };
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            const img::Image picture = citest::detailedPicture(c.pictureWidth, c.pictureHeight);
            auto context = Context::create({double(width), double(height)});
            ASSERT_TRUE(context);
            // Drawn at its own size and full alpha, so the reference below can copy the background
            // without any scaling.
            context->drawImage(background, Rect(0, 0, width, height), cg::BlendMode::normal, 1.0);
            context->drawImage(picture, Rect(0, 0, width, height), c.mode, c.alpha);
            const img::Image drawn = context->makeImage();

            cg::Surface canvas(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
            cg::Surface layer(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
            const cg::Surface backgroundPixels = cg::surfaceFromImage(background),
                              picturePixels = cg::surfaceFromImage(picture);
            cairo_t* cr = cairo_create(canvas.get());
            cairo_set_source_surface(cr, backgroundPixels.get(), 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
            cr = cairo_create(layer.get());
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picturePixels.get());
            cairo_matrix_t m;
            // A pattern matrix maps from the canvas to the picture, the inverse of the visible
            // scaling. For the doubled picture it is 280 / 560 = 0.5, for the shrunk one 840 / 560
            // = 1.5.
            cairo_matrix_init_scale(&m, double(c.pictureWidth) / width, double(c.pictureHeight) / height);
            cairo_pattern_set_matrix(pattern, &m);
            // Repeats the edge pixels outward. Without it, samples beyond the picture would be
            // transparent and the layer's border would fade.
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
            cairo_set_source(cr, pattern);
            // The alpha goes into the layer here, before any blending, which is why it is not
            // passed to the row blending below.
            cairo_paint_with_alpha(cr, c.alpha);
            cairo_pattern_destroy(pattern);
            cairo_destroy(cr);
            // Pending drawing has to reach the pixel memory before that memory is read and written
            // directly.
            cairo_surface_flush(canvas.get());
            cairo_surface_flush(layer.get());
            // The stride counts bytes, so the row offset is added to the byte pointer before the
            // cast to 32-bit pixels. The blended result replaces the canvas row in place.
            for (int y = 0; y < height; ++y)
                cg::blendRow(
                    c.mode,
                    reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(layer.get()) +
                                                           std::size_t(y) *
                                                               cairo_image_surface_get_stride(layer.get())),
                    reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(canvas.get()) +
                                                     std::size_t(y) * cairo_image_surface_get_stride(canvas.get())),
                    std::size_t(width), false, 255);
            // Tells cairo that the pixels were changed behind its back, so that it drops anything
            // it has cached about the surface before it is used again.
            cairo_surface_mark_dirty(canvas.get());
            const img::Image expected = cg::imageFromSurface(canvas.get());
            ASSERT_TRUE(drawn.hasBitmap()) << c.name;
            EXPECT_EQ(drawn.bitmap()->rgba, expected.bitmap()->rgba) << c.name << ", round " << round;
        }
}
