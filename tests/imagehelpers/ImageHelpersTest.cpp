/*
 * Checks the capture image helpers for scaling, resizing, turning, cropping, bordering, joining
 * and decoding on small pictures whose pixels tell where they came from. Labelled and coordinate
 * pictures let a test read the geometry straight off the result, while a grainy picture is
 * compared byte for byte with the same turn drawn on a canvas. Sizes passed to the helpers are
 * mostly in points, and the expected sizes in pixels, so the scale of each source matters to the
 * numbers. A last table runs input that can give no picture and expects an empty result with one
 * log line each time.
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "capture/ImageHelpers.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/CanvasCompositor.h"
#include "platform/graphics/Context.h"
#include "tests/image/ImageFixtures.h"

using img::Image;
using img::Orientation;

namespace {

using Grid = imgtest::Grid;

// A w x h image of scale 1 whose pixels encode their own coordinates.
Image coordinateImage(int w, int h, double scale = 1.0, Orientation o = Orientation::Up) {
    // Red holds x and green holds y, so a pixel of a cropped piece names its own source position.
    // A byte wraps after 255, so sides above 256 would make positions ambiguous; the largest used
    // here is 200.
    img::PixelBytes rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rgba.insert(rgba.end(), {std::uint8_t(x), std::uint8_t(y), 0, 255});
    return Image::fromRGBA(w, h, std::move(rgba), scale, o);
}

std::pair<int, int> pixelSize(const Image& image) { return {image.pixelWidth(), image.pixelHeight()}; }

// The labelled 3 x 2 picture with every label a k x k block of pixels.
Image blockImage(int k, Orientation o) {
    Image small = imgtest::labelledImage();
    img::PixelBytes rgba;
    // Integer division maps each run of k pixels to one label. With k = 8 the picture is 24 x 16,
    // and x = 0...7 reads label column 0, 8...15 column 1 and 16...23 column 2.
    for (int y = 0; y < 2 * k; ++y)
        for (int x = 0; x < 3 * k; ++x) {
            img::Pixel p = small.pixel(x / k, y / k);
            rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
        }
    return Image::fromRGBA(3 * k, 2 * k, std::move(rgba), 1.0, o);
}

// The label at the middle of each block of a picture resampled from the
// labelled one (resampling blends only near the blocks' edges).
Grid blockLabels(const Image& image, int columns, int rows) {
    Grid grid(rows, std::vector<int>(columns));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            grid[r][c] = imgtest::labelOf(image.pixel((2 * c + 1) * image.pixelWidth() / (2 * columns),
                                                      (2 * r + 1) * image.pixelHeight() / (2 * rows)));
    return grid;
}

// Grain in every component, a thin bright line every third row, and a clear,
// a translucent and four opaque pixels in every six of a row.
Image detailedImage(int w, int h, double scale, Orientation o) {
    img::PixelBytes rgba;
    // A fixed seed and unsigned arithmetic, which wraps modulo 2^32, give the same grain on every
    // run and platform, so a failing byte comparison can be repeated.
    std::uint32_t k = 987654321;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // One step feeds the whole pixel from different bits: the top byte is the grain, the
            // next one the translucent alpha and the one below it blue. The lowest byte is left
            // out, since the low bits of such a generator repeat after few steps.
            k = k * 1664525u + 1013904223u;
            const auto noise = std::uint8_t(k >> 24);
            const std::uint8_t alpha = x % 6 == 0 ? 0 : x % 6 == 1 ? std::uint8_t(k >> 16) : 255;
            rgba.insert(rgba.end(), {y % 3 == 1 ? std::uint8_t(255) : noise, noise, std::uint8_t(k >> 8), alpha});
        }
    return Image::fromRGBA(w, h, std::move(rgba), scale, o);
}

// A turn as a canvas draws it: the picture's rect turned about the centre of
// a transparent canvas of the floored bounding box, through the context.
Image turnedOnCanvas(const Image& image, double radians) {
    const img::Size size = image.size();
    // The box is taken in points, so a picture of scale 2 is drawn at half its pixel size.
    // Flooring, not rounding up, matches the size the helper is expected to give: 111.73 x 91.82
    // becomes 111 x 91.
    const cg::Rect box = cg::AffineTransform::rotation(radians).apply(cg::Rect(0, 0, size.width, size.height));
    const cg::Size canvas{std::floor(box.width()), std::floor(box.height())};
    std::optional<cg::CanvasCompositor> c = cg::CanvasCompositor::create(canvas, 1.0, false, std::nullopt);
    // An image without a bitmap stands for failure here, and the caller checks hasBitmap() before
    // it reads the reference.
    if (!c) return Image();
    // The move must come before the turn. It puts the origin at the canvas's centre, and the
    // picture is then drawn from minus half to plus half its size, so it turns about its own
    // middle; in the other order the offset itself would be turned.
    c->context().translate(canvas.width * 0.5, canvas.height * 0.5);
    c->context().rotate(radians);
    c->context().drawImage(image, cg::Rect(-size.width * 0.5, -size.height * 0.5, size.width, size.height));
    return c->makeImage();
}

}  // namespace

TEST(ScaleAndRotateImage, TurnsEveryOrientationUprightAtScaleOne) {
    for (const auto& [orientation, displayed] : imgtest::orientedLabels()) {
        SCOPED_TRACE(img::exifOrientation(orientation));
        // The labelled picture is 3 x 2 pixels, so a maximum of 3 asks for no shrinking and every
        // label must come through unblended. The source scale of 2 shows that the result's scale
        // of 1 is set and not inherited.
        auto upright = capture::scaleAndRotateImage(imgtest::labelledImage(orientation, 2.0), 3);
        ASSERT_TRUE(upright);
        EXPECT_EQ(upright->orientation(), Orientation::Up);
        EXPECT_EQ(upright->scale(), 1.0);
        EXPECT_EQ(imgtest::labels(*upright), displayed);
    }
}

TEST(ScaleAndRotateImage, ScalesTheLongerSideDownToTheMaximum) {
    for (const auto& [orientation, displayed] : imgtest::orientedLabels()) {
        SCOPED_TRACE(img::exifOrientation(orientation));
        auto half = capture::scaleAndRotateImage(blockImage(8, orientation), 12);  // 24 x 16 to 12 x 8
        ASSERT_TRUE(half);
        // The expected shape comes from the displayed grid, not the stored one, because a
        // quarter-turning tag swaps the sides. Each block shrinks from 8 to 4 pixels, so three
        // columns by two rows give 12 x 8 and two by three give 8 x 12.
        const int columns = int(displayed[0].size()), rows = int(displayed.size());
        EXPECT_EQ(pixelSize(*half), (std::pair{4 * columns, 4 * rows}));
        EXPECT_EQ(blockLabels(*half, columns, rows), displayed);
    }
    auto wide = capture::scaleAndRotateImage(coordinateImage(40, 30), 20);
    EXPECT_EQ(pixelSize(*wide), (std::pair{20, 15}));
    // The tag makes the stored 40 x 30 display as 30 x 40, so the limit of 20 applies to the
    // displayed height and the result is 15 x 20.
    auto turned = capture::scaleAndRotateImage(coordinateImage(40, 30, 1.0, Orientation::Right), 20);
    EXPECT_EQ(pixelSize(*turned), (std::pair{15, 20}));
}

TEST(ResizedImage, SameSizeGivesTheSameImageElseAnUprightOneAtTheSourceScale) {
    Image right = imgtest::labelledImage(Orientation::Right, 2.0);  // 1 x 1.5 points
    // The size asked for equals the displayed size in points, so the very same bitmap is expected
    // back with its tag still on it, not a redrawn upright copy.
    auto same = capture::resizedImage(right, 1.0, 1.5);
    EXPECT_EQ(same->bitmap(), right.bitmap());
    EXPECT_EQ(same->orientation(), Orientation::Right);

    // The size is in points and the source scale of 2 is kept, so 6 x 9 points make 12 x 18
    // pixels. The labels are read in displayed order, two columns by three rows, since the tag is
    // now drawn into the pixels.
    auto enlarged = capture::resizedImage(right, 6.0, 9.0);
    EXPECT_EQ(enlarged->orientation(), Orientation::Up);
    EXPECT_EQ(enlarged->scale(), 2.0);
    EXPECT_EQ(pixelSize(*enlarged), (std::pair{12, 18}));
    EXPECT_EQ(blockLabels(*enlarged, 2, 3), (Grid{{3, 0}, {4, 1}, {5, 2}}));

    auto squashed = capture::resizedImage(imgtest::labelledImage(), 3, 1);  // aspect not kept
    EXPECT_EQ(pixelSize(*squashed), (std::pair{3, 1}));
}

TEST(RotatedImage, QuarterTurnsAreExactTransposes) {
    Image up = imgtest::labelledImage();
    struct Case {
        float angle;
        Grid expected;
    };
    // A float can't hold a quarter or half turn exactly, so these angles are only close to one.
    // They must still be taken as whole quarter turns, because a turn by the literal angle would
    // blend neighbouring pixels and fail the colour check below.
    const std::vector<Case> cases = {
        {1.5707963f, {{3, 0}, {4, 1}, {5, 2}}},   // clockwise
        {-1.5707963f, {{2, 5}, {1, 4}, {0, 3}}},  // anticlockwise
        {3.1415925f, {{5, 4, 3}, {2, 1, 0}}},    {-3.1415925f, {{5, 4, 3}, {2, 1, 0}}},
        {6.283185f, {{0, 1, 2}, {3, 4, 5}}},     {0.0f, {{0, 1, 2}, {3, 4, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        auto turned = capture::rotatedImage(up, c.angle);
        ASSERT_TRUE(turned);
        EXPECT_EQ(imgtest::labels(*turned), c.expected);
        for (int y = 0; y < turned->pixelHeight(); ++y)  // exact colours: nothing resampled
            for (int x = 0; x < turned->pixelWidth(); ++x)
                EXPECT_EQ(turned->pixel(x, y), imgtest::labelPixel(c.expected[y][x]));
    }
}

TEST(RotatedImage, TurnsThePictureAsDisplayed) {
    // A picture tagged Right turned back a quarter is the stored bitmap.
    auto back = capture::rotatedImage(imgtest::labelledImage(Orientation::Right), -1.5707963f);
    EXPECT_EQ(imgtest::labels(*back), (Grid{{0, 1, 2}, {3, 4, 5}}));
}

TEST(RotatedImage, QuarterTurnOfAPhotoSizeSwapsItsSides) {
    auto turned = capture::rotatedImage(Image::filled(3024, 4032, {1, 2, 3, 255}), 1.5707963f);
    EXPECT_EQ(pixelSize(*turned), (std::pair{4032, 3024}));
}

TEST(RotatedImage, ResultHasScaleOneWhateverTheSource) {
    // The source is 200 x 100 pixels at scale 2, so 100 x 50 points. The result has one pixel for
    // each point, so even an angle of zero halves the pixel size instead of handing the source
    // back.
    auto turned = capture::rotatedImage(Image::filled(200, 100, {10, 20, 30, 255}, 2.0), 0.0f);
    EXPECT_EQ(pixelSize(*turned), (std::pair{100, 50}));
    EXPECT_EQ(turned->scale(), 1.0);
    EXPECT_EQ(turned->pixel(50, 25), (img::Pixel{10, 20, 30, 255}));
    auto quarter = capture::rotatedImage(Image::filled(200, 100, {10, 20, 30, 255}, 2.0), 1.5707963f);
    EXPECT_EQ(pixelSize(*quarter), (std::pair{50, 100}));
}

TEST(RotatedImage, OtherAnglesTakeTheFlooredBoundingBox) {
    auto turned = capture::rotatedImage(Image::filled(100, 50, {255, 0, 0, 255}), 0.5f);
    // |100 cos .5| + |50 sin .5| = 111.73..., |100 sin .5| + |50 cos .5| = 91.82...
    EXPECT_EQ(pixelSize(*turned), (std::pair{111, 91}));
    // The point (55, 45) is the middle of the 111 x 91 result, which the turned picture covers at
    // any angle; the corners of the bounding box lie outside it.
    EXPECT_EQ(turned->pixel(55, 45), (img::Pixel{255, 0, 0, 255}));  // centre covered
    EXPECT_EQ(turned->pixel(0, 0).a, 0);                             // corners transparent
}

// A turn of a large picture is laid and made straight row by row, never on a
// canvas of its own: the bytes are the canvas's, whatever the angle, scale or
// orientation, and so are those of a picture too small for that.
TEST(RotatedImage, TurnsGiveTheBytesOfTheTurnDrawnOnACanvas) {
    struct Case {
        const char* name;
        float angle;
        int w, h;
        double scale;
        Orientation orientation;
    };
    // The angles fall in different quarters and both directions, and the tags add a quarter turn
    // and a mirroring. The size in the last row is the one meant to be too small for the row by
    // row way, so both ways are held to the same reference.
    const Case cases[] = {
        {"slight turn", 0.013f, 640, 480, 1, Orientation::Up},
        {"negative turn", -0.41f, 640, 480, 1, Orientation::Up},
        {"past a quarter turn", 1.93f, 480, 640, 1, Orientation::Up},
        {"past a half turn", -2.8f, 640, 480, 1, Orientation::Up},
        {"scale two", 0.3f, 1100, 900, 2, Orientation::Up},
        {"turned by its tag", 0.7f, 640, 480, 1, Orientation::Right},
        {"mirrored by its tag", -0.22f, 640, 480, 1, Orientation::DownMirrored},
        {"too small to lay in bands", 0.5f, 40, 30, 1, Orientation::Up},
    };
    for (const Case& c : cases) {
        const Image picture = detailedImage(c.w, c.h, c.scale, c.orientation);
        const auto turned = capture::rotatedImage(picture, c.angle);
        const Image reference = turnedOnCanvas(picture, c.angle);
        ASSERT_TRUE(turned && reference.hasBitmap()) << c.name;
        // Sizes are settled first with an assertion, so a mismatch ends the test before buffers of
        // different shapes are compared.
        ASSERT_EQ(pixelSize(*turned), pixelSize(reference)) << c.name;
        EXPECT_EQ(turned->scale(), 1.0) << c.name;
        // Comparing inside EXPECT_TRUE reports only the case's name on a mismatch, not the
        // contents of two large pixel buffers.
        EXPECT_TRUE(turned->bitmap()->rgba == reference.bitmap()->rgba) << c.name;
    }
}

TEST(CroppedImage, CutsTheStoredBitmapInPixelsAndKeepsScaleAndOrientation) {
    Image image = coordinateImage(200, 200, 2.0, Orientation::Left);
    // The rectangle is given in points and multiplied by the scale: an origin of 10 becomes pixel
    // 20, and a side of 50 becomes 100 pixels. It addresses the stored bitmap, so the Left tag
    // doesn't move it and the first pixel reads (20, 20).
    auto piece = capture::croppedImage(image, 10, 10, 50, 50);
    ASSERT_TRUE(piece);
    EXPECT_EQ(pixelSize(*piece), (std::pair{100, 100}));
    EXPECT_EQ(piece->pixel(0, 0), (img::Pixel{20, 20, 0, 255}));
    EXPECT_EQ(piece->scale(), 2.0);
    EXPECT_EQ(piece->orientation(), Orientation::Left);
}

TEST(CroppedImage, RectanglesAreMadeIntegralAndClipped) {
    Image image = coordinateImage(10, 8);
    struct Case {
        double x, y, w, h;
        int left, top, width, height;
    };
    // In the first row x runs from 1.5 to 4.5, which becomes 1 to 5 and so 4 wide, and y from 2.25
    // to 4.75, which becomes 2 to 5 and so 3 high. Rounding the size alone would give 3 wide and
    // lose part of the last column. With a size of -2 the span from 5 reaches back to 3.
    const std::vector<Case> cases = {
        {1.5, 2.25, 3.0, 2.5, 1, 2, 4, 3},  // floor the origin, ceil the far edge
        {-3, -2, 6, 5, 0, 0, 3, 3},         // clipped at the top left
        {8, 6, 10, 10, 8, 6, 2, 2},         // clipped at the bottom right
        {5, 5, -2, -2, 3, 3, 2, 2},         // a negative size spans back from the origin
        {0.2, 0.2, 0.1, 0.1, 0, 0, 1, 1},   // a sliver inside one pixel is that pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.w << "," << c.h);
        auto piece = capture::croppedImage(image, c.x, c.y, c.w, c.h);
        ASSERT_TRUE(piece);
        EXPECT_EQ(pixelSize(*piece), (std::pair{c.width, c.height}));
        EXPECT_EQ(piece->pixel(0, 0), (img::Pixel{std::uint8_t(c.left), std::uint8_t(c.top), 0, 255}));
    }
    // A rectangle that still covers everything after clipping is expected to share the source's
    // bitmap, not copy it.
    auto whole = capture::croppedImage(image, -1, -1, 20, 20);
    EXPECT_EQ(whole->bitmap(), image.bitmap());
}

TEST(ImageFromData, DecodesAtScaleOne) {
    // The PNG carries the orientation through to the decoded image, but the source's scale of 3
    // must not reappear: decoding is expected to give 1.
    auto bytes = img::encodePNG(imgtest::labelledImage(Orientation::Down, 3.0));
    auto image = capture::imageFromData(*bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 1.0);
    EXPECT_EQ(image->orientation(), Orientation::Down);
    fnd::LogCapture log;
    std::vector<std::uint8_t> junk = {1, 2, 3};
    EXPECT_FALSE(capture::imageFromData(junk));
}

TEST(ImageWithBorder, FillsTheFrameAndShrinksThePictureInside) {
    Image image = Image::filled(200, 120, {255, 0, 0, 255}, 2.0);  // 100 x 60 points
    // The border is in points and is taken out of the picture's own area, so the outer size stays
    // 200 x 120 pixels. Ten points a side leave 80 x 40 of 100 x 60, so the picture's proportions
    // change slightly.
    auto bordered = capture::imageWithBorder(cg::Color::white(), 10, image);
    ASSERT_TRUE(bordered);
    EXPECT_EQ(pixelSize(*bordered), (std::pair{200, 120}));
    EXPECT_EQ(bordered->scale(), 2.0);
    const img::Pixel white{255, 255, 255, 255}, red{255, 0, 0, 255};
    // The picture lands on (10, 10, 80, 40) points: pixels 20...179 by 20...99.
    EXPECT_EQ(bordered->pixel(19, 60), white);
    EXPECT_EQ(bordered->pixel(20, 60), red);
    EXPECT_EQ(bordered->pixel(179, 99), red);
    EXPECT_EQ(bordered->pixel(180, 60), white);
    EXPECT_EQ(bordered->pixel(100, 100), white);
}

TEST(ImageWithBorder, AppliesTheOrientation) {
    // With no border the picture fills the frame, so the labels show the drawn orientation without
    // any shrinking.
    auto framed = capture::imageWithBorder(cg::Color::white(), 0, imgtest::labelledImage(Orientation::Right));
    EXPECT_EQ(imgtest::labels(*framed), (Grid{{3, 0}, {4, 1}, {5, 2}}));
}

TEST(JoinImagesSideBySide, EnlargesTheLowerImageToTheHigherOnesHeight) {
    Image low = Image::filled(100, 50, {255, 0, 0, 255});
    Image high = Image::filled(100, 100, {0, 0, 255, 255}, 2.0);  // 50 x 50 points
    Image tall = Image::filled(100, 100, {0, 0, 255, 255});

    // The low picture is doubled to 200 x 100 to match the height of 100, and the tall one adds
    // 100 columns, which gives 300. Pixels 199 and 200 are the two sides of the seam.
    auto lowFirst = capture::joinImagesSideBySide(low, tall);
    EXPECT_EQ(pixelSize(*lowFirst), (std::pair{300, 100}));
    EXPECT_EQ(lowFirst->pixel(199, 99), (img::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(lowFirst->pixel(200, 0), (img::Pixel{0, 0, 255, 255}));

    // The order of the arguments is the order from left to right, whichever picture is enlarged,
    // so the seam moves to between 99 and 100.
    auto highFirst = capture::joinImagesSideBySide(tall, low);
    EXPECT_EQ(pixelSize(*highFirst), (std::pair{300, 100}));
    EXPECT_EQ(highFirst->pixel(99, 0), (img::Pixel{0, 0, 255, 255}));
    EXPECT_EQ(highFirst->pixel(100, 99), (img::Pixel{255, 0, 0, 255}));

    // Equal heights in points: the second image's scale is taken.
    auto equal = capture::joinImagesSideBySide(Image::filled(50, 50, {255, 0, 0, 255}), high);
    // Both pictures are 50 points high, so neither is enlarged; the widths add up to 100 points,
    // drawn at the second picture's scale of 2.
    EXPECT_EQ(equal->scale(), 2.0);
    EXPECT_EQ(equal->size(), (img::Size{100, 50}));
}

TEST(JoinImagesSideBySide, TransparentPicturesShowWhiteBehind) {
    // The joined picture is 4 x 2, so pixel (3, 1) is the last one of the second half, where only
    // the background can show.
    auto joined = capture::joinImagesSideBySide(Image::filled(2, 2, {0, 0, 0, 0}), Image::filled(2, 2, {0, 0, 0, 0}));
    EXPECT_EQ(joined->pixel(3, 1), (img::Pixel{255, 255, 255, 255}));
}

TEST(ImageHelpers, DegenerateInputGivesNoImageAndOneLogLine) {
    Image none;
    Image image = imgtest::labelledImage();
    // Each call is wrapped so that it runs inside the loop below, under its own log capture, and
    // not while the table is being built.
    struct Case {
        const char* name;
        std::function<std::optional<Image>()> call;
    };
    // Some rows fail only by their numbers. A 1 x 1 picture at scale 2 is half a point wide, and
    // turned by 0.3 its box is about 0.63 points, which floors to 0. A border of 1 on a picture 2
    // points high leaves 2 - 2 = 0 points for it.
    const std::vector<Case> cases = {
        {"scale no bitmap", [&] { return capture::scaleAndRotateImage(none, 10); }},
        {"scale zero maximum", [&] { return capture::scaleAndRotateImage(image, 0); }},
        {"scale negative maximum", [&] { return capture::scaleAndRotateImage(image, -5); }},
        {"resize no bitmap", [&] { return capture::resizedImage(none, 1, 1); }},
        {"resize zero", [&] { return capture::resizedImage(image, 0, 2); }},
        {"resize negative", [&] { return capture::resizedImage(image, 3, -2); }},
        {"resize infinite", [&] { return capture::resizedImage(image, INFINITY, 2); }},
        {"resize enormous", [&] { return capture::resizedImage(image, 1e9, 1e9); }},
        {"rotate no bitmap", [&] { return capture::rotatedImage(none, 0.5f); }},
        {"rotate not a number", [&] { return capture::rotatedImage(image, NAN); }},
        {"rotate below a point", [&] { return capture::rotatedImage(Image::filled(1, 1, {}, 2.0), 0.3f); }},
        {"crop no bitmap", [&] { return capture::croppedImage(none, 0, 0, 1, 1); }},
        {"crop outside", [&] { return capture::croppedImage(image, 5, 5, 2, 2); }},
        {"crop empty", [&] { return capture::croppedImage(image, 1, 1, 0, 1); }},
        {"crop not finite", [&] { return capture::croppedImage(image, NAN, 0, 1, 1); }},
        {"border no bitmap", [&] { return capture::imageWithBorder(cg::Color::white(), 1, none); }},
        {"border half a side", [&] { return capture::imageWithBorder(cg::Color::white(), 1, image); }},
        {"join no bitmap", [&] { return capture::joinImagesSideBySide(image, none); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each row keeps the count of one line from including those of earlier
        // rows.
        fnd::LogCapture log;
        EXPECT_FALSE(c.call());
        EXPECT_EQ(log.lines().size(), 1u);
    }
}
