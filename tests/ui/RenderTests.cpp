/*
 * Renders the test window into images and compares single pixels with the colours that the layout
 * should give there. The tests build views and layers on a white root, render at a chosen scale
 * and look up spots given in points. Colours are compared with a small tolerance, because blending
 * and scaling round. An image shows the window as it was when rendered, so a test that changes a
 * view or lets time pass renders again before it looks.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Path.h"
#include "platform/ui/Render.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/VideoPreviewLayer.h"

namespace ui {
namespace {

class RenderTest : public testing::WindowTest {
protected:
    // On a white root, a spot that nothing covers reads as white, which is how clipped, hidden and
    // transparent parts are recognised below.
    RenderTest() { root->setBackgroundColor(Color::white()); }
    img::Pixel at(const img::Image& image, double x, double y) {
        // Turns points into pixels: at scale 2 the point (60, 11) is read at pixel (120, 22). The
        // cast drops any fraction, and the spot must lie inside the image.
        return image.pixel(static_cast<int>(x * image.scale()), static_cast<int>(y * image.scale()));
    }
};

::testing::AssertionResult near(img::Pixel p, img::Pixel q, int tolerance = 3) {
    auto d = [](int a, int b) { return std::abs(a - b); };
    // The limit is inclusive and holds for each channel by itself, alpha included: with a
    // tolerance of 3, 51 matches 54 but not 55.
    if (d(p.r, q.r) <= tolerance && d(p.g, q.g) <= tolerance && d(p.b, q.b) <= tolerance && d(p.a, q.a) <= tolerance)
        return ::testing::AssertionSuccess();
    // The channels are cast to int so that they print as numbers and not as characters.
    return ::testing::AssertionFailure() << "(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a)
                                         << ") vs (" << int(q.r) << "," << int(q.g) << "," << int(q.b) << ","
                                         << int(q.a) << ")";
}

const img::Pixel kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

TEST_F(RenderTest, FillsBordersRoundsAndFadesBackgrounds) {
    auto box = add<View>(Rect(10, 10, 100, 100));
    box->setBackgroundColor(Color::red());
    box->layer().setCornerRadius(20);
    box->layer().setBorderWidth(4);
    box->layer().setBorderColor(Color::blue());
    auto faded = add<View>(Rect(200, 10, 50, 50));
    faded->setBackgroundColor(Color::black());
    faded->setAlpha(0.5);
    auto hidden = add<View>(Rect(300, 10, 50, 50));
    hidden->setBackgroundColor(Color::black());
    hidden->setHidden(true);

    img::Image shot = window->render(2.0);
    // An assertion, since the pixel lookups that follow would mean nothing at another size: 800
    // pixels at scale 2 make a window 400 points wide.
    ASSERT_EQ(shot.pixelWidth(), 800);
    EXPECT_TRUE(near(at(shot, 60, 60), kRed));
    // The box starts at y 10 and its border is 4 wide, so it covers 10 to 14; a border drawn
    // outside the bounds would leave red here.
    EXPECT_TRUE(near(at(shot, 60, 11), kBlue)) << "the border lies inside the bounds";
    // The corner's arc has its centre at (30, 30) and a radius of 20. This spot is about 26.9 away
    // from it, outside the curve though inside the box's frame.
    EXPECT_TRUE(near(at(shot, 11, 11), kWhite)) << "the rounded corner leaves the background";
    // Half-transparent black over white gives 127.5 per channel, which the tolerance takes as 128.
    EXPECT_TRUE(near(at(shot, 225, 35), {128, 128, 128, 255}));
    EXPECT_TRUE(near(at(shot, 325, 35), kWhite));
}

TEST_F(RenderTest, SublayersDrawInZOrderAndClippingCutsChildren) {
    auto low = add<View>(Rect(10, 10, 50, 50));
    low->setBackgroundColor(Color::red());
    low->layer().setZPosition(5);
    auto high = add<View>(Rect(30, 30, 50, 50));
    high->setBackgroundColor(Color::blue());
    auto frame = add<View>(Rect(100, 100, 50, 50));
    frame->setClipsToBounds(true);
    auto child = std::make_shared<View>(Rect(25, 25, 100, 100));
    child->setBackgroundColor(Color::black());
    frame->addSubview(child);

    img::Image shot = window->render(1.0);
    // The boxes overlap from 30 to 60. The blue one was added later and would cover this spot if
    // the z position did not come before the order of adding.
    EXPECT_TRUE(near(at(shot, 40, 40), kRed)) << "z position 5 draws over a later sibling";
    EXPECT_TRUE(near(at(shot, 70, 70), kBlue));
    // The child's frame is in its parent's coordinates, so it runs from 125 to 225 in the window,
    // while the parent ends at 150. The spot at 140 lies in both, the one at 160 in the child
    // alone.
    EXPECT_TRUE(near(at(shot, 140, 140), kBlack));
    EXPECT_TRUE(near(at(shot, 160, 160), kWhite)) << "clipped at the parent's bounds";
}

TEST_F(RenderTest, TransformsTurnTheDrawing) {
    auto bar = add<View>(Rect(100, 190, 200, 20));
    bar->setBackgroundColor(Color::black());
    bar->setTransform(AffineTransform::rotation(-1.5707963267948966));
    img::Image shot = window->render(1.0);
    // The bar turns about its centre (200, 200), from 200 x 20 to 20 x 200 points, and now covers
    // x 190 to 210 and y 100 to 300. The second spot was covered before the turn and must be free
    // after it.
    EXPECT_TRUE(near(at(shot, 200, 110), kBlack));
    EXPECT_TRUE(near(at(shot, 120, 200), kWhite));
}

TEST_F(RenderTest, AMaskOfFourBandsDarkensEvenlyWhereBandsMeet) {
    // The capture-ratio mask: the screen outside a centred rectangle, one path.
    auto guides = add<View>(Rect(0, 0, 400, 800));
    Rect hole(100, 200, 200, 300);
    Path path;
    // The top and bottom bands take the full width and the side bands the full height, so they
    // overlap in the four corners of the screen.
    path.addRect(Rect(0, 0, 400, hole.minY()));
    path.addRect(Rect(0, hole.maxY(), 400, 800 - hole.maxY()));
    path.addRect(Rect(0, 0, hole.minX(), 800));
    path.addRect(Rect(hole.maxX(), 0, 400 - hole.maxX(), 800));
    auto mask = std::make_shared<ShapeLayer>();
    mask->setPath(path);
    mask->setStrokeColor(Color::clear());
    mask->setFillColor(Color::black().withAlpha(0.8));
    guides->layer().addSublayer(mask);

    img::Image shot = window->render(1.0);
    img::Pixel band = at(shot, 200, 100), corner = at(shot, 50, 100), inside = at(shot, 200, 300);
    // Black at 0.8 leaves a fifth of the white: 0.2 x 255 = 51. Where two bands overlap, blending
    // twice would leave about 10, so the corner check tells one fill from two.
    EXPECT_TRUE(near(band, {51, 51, 51, 255}));
    EXPECT_TRUE(near(corner, band)) << "overlapping bands of one path are filled once";
    EXPECT_TRUE(near(inside, kWhite));
}

TEST_F(RenderTest, ShapeLayersStrokeWithDashesAndPhase) {
    auto host = add<View>(Rect(0, 0, 400, 100));
    Path line;
    line.moveTo({0, 50});
    line.lineTo({400, 50});
    auto black = std::make_shared<ShapeLayer>(), white = std::make_shared<ShapeLayer>();
    for (auto& s : {black, white}) {
        s->setPath(line);
        // Without a fill only the stroke is drawn, 4 points wide around y 50, so the samples at
        // that height lie in its middle.
        s->setFillColor(std::nullopt);
        s->setLineWidth(4);
        s->setLineDashPattern({10, 10});
        host->layer().addSublayer(s);
    }
    black->setStrokeColor(Color::black());
    // Red can be told from the root's white, so a gap in both layers would not pass for a dash of
    // this one.
    white->setStrokeColor(Color::red());
    // The pattern starts 10 points in, at its gap. The first layer draws 0 to 10 and 20 to 30,
    // this one 10 to 20, and the samples at 5, 15 and 25 fall in the middle of those dashes.
    white->setLineDashPhase(10);
    img::Image shot = window->render(1.0);
    EXPECT_TRUE(near(at(shot, 5, 50), kBlack));
    EXPECT_TRUE(near(at(shot, 15, 50), kRed)) << "the phase shifts the second layer into the gaps";
    EXPECT_TRUE(near(at(shot, 25, 50), kBlack));
}

TEST_F(RenderTest, ImagesFollowTheirContentModeAndVideoIsAspectFitted) {
    img::Image wide = img::Image::filled(4, 2, {0, 0, 255, 255});
    auto fit = add<ImageView>(Rect(0, 0, 100, 100));
    fit->setImage(wide);
    fit->setContentMode(ContentMode::ScaleAspectFit);
    auto fill = add<ImageView>(Rect(100, 0, 100, 100));
    fill->setImage(wide);
    fill->setContentMode(ContentMode::ScaleAspectFill);
    auto centre = add<ImageView>(Rect(200, 0, 100, 100));
    centre->setImage(wide);
    centre->setContentMode(ContentMode::Center);
    auto host = add<View>(Rect(0, 200, 100, 100));
    auto video = std::make_shared<VideoPreviewLayer>();
    video->setFrame(Rect(0, 0, 100, 100));
    video->displayFrame(img::Image::filled(2, 4, {255, 0, 0, 255}));
    host->layer().addSublayer(video);

    img::Image shot = window->render(1.0);
    // The 4 x 2 picture is enlarged 25 times to 100 x 50, which covers y 25 to 75 and leaves y 10
    // white.
    EXPECT_TRUE(near(at(shot, 50, 50), kBlue));
    EXPECT_TRUE(near(at(shot, 50, 10), kWhite)) << "letterboxed above";
    // To fill the square it is enlarged 50 times to 200 x 100; y 5 is covered here but would be
    // white with the fitted mode.
    EXPECT_TRUE(near(at(shot, 150, 5), kBlue)) << "filled to the edges";
    EXPECT_TRUE(near(at(shot, 250, 50), kBlue));
    EXPECT_TRUE(near(at(shot, 250, 45), kWhite)) << "unscaled: 4 x 2 points in the middle";
    EXPECT_TRUE(near(at(shot, 50, 250), kRed));
    EXPECT_TRUE(near(at(shot, 10, 250), kWhite)) << "the portrait frame is pillarboxed";
    // The 2 x 4 frame becomes 50 x 100 with 25 points free on either side. The rectangle is in the
    // layer's own coordinates and does not include the host's y of 200.
    EXPECT_EQ(video->videoRect(), Rect(25, 0, 50, 100));
}

TEST_F(RenderTest, LargePicturesShrinkToTheirAverageAndKeepTheirOrientation) {
    // One-pixel black and white stripes drawn 64 times smaller read as grey.
    const int side = 1024;
    // Four bytes per pixel, all 255, make opaque white. The loop then clears the first three bytes
    // in the even columns and leaves alpha alone, so the black stripes are opaque too.
    img::PixelBytes rgba(side * side * 4, 255);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; x += 2) std::fill_n(&rgba[(y * side + x) * 4], 3, 0);
    auto stripes = add<ImageView>(Rect(0, 0, 16, 16));
    stripes->setImage(img::Image::fromRGBA(side, side, std::move(rgba)));
    // Each point stands for 64 x 64 stored pixels, half of them black, so their average is 127.5.
    // Picking single pixels instead of averaging would give plain black or white.
    img::Pixel grey = at(window->render(1.0), 8, 8);
    EXPECT_TRUE(near(grey, {128, 128, 128, 255}, 8));

    // Stored sideways, shown upright: the red top row of the stored bitmap ends on the right.
    img::PixelBytes tall(4 * 2 * 4, 255);
    // Only the first row of the 4 x 2 bitmap loses green and blue, which leaves it red; the second
    // row stays white.
    for (int x = 0; x < 4; ++x) tall[x * 4 + 1] = tall[x * 4 + 2] = 0;
    auto turned = add<ImageView>(Rect(100, 0, 20, 40));
    // Shown upright, the bitmap is 2 wide and 4 high and fills the 20 x 40 view at 10 points a
    // pixel. The red row becomes the right column, x 110 to 120, and the white one the left.
    turned->setImage(img::Image::fromRGBA(4, 2, std::move(tall), 1.0, img::Orientation::Right));
    img::Image shot = window->render(1.0);
    EXPECT_TRUE(near(at(shot, 115, 20), kRed));
    EXPECT_TRUE(near(at(shot, 101, 20), kWhite));
}

TEST_F(RenderTest, ShadowsDarkenBesideTheLayer) {
    auto card = add<View>(Rect(100, 100, 100, 100));
    // The card is as white as the root, so anything darker in the picture comes from the shadow.
    card->setBackgroundColor(Color::white());
    card->layer().setShadowOpacity(1);
    card->layer().setShadowOffset({0, 10});
    card->layer().setShadowRadius(4);
    img::Image shot = window->render(1.0);
    // Moved down by 10, the shadow runs from y 110 to 210. The spot at 205 is below the card,
    // which ends at 200; the one at 95 lies 15 points above the shadow, out of reach of its blur.
    EXPECT_LT(at(shot, 150, 205).r, 200) << "the shadow falls below the card";
    EXPECT_TRUE(near(at(shot, 150, 95), kWhite));
    EXPECT_TRUE(near(at(shot, 150, 150), kWhite));
}

TEST_F(RenderTest, AnimationsAreDrawnAtTheirValueOfTheMoment) {
    auto box = add<View>(Rect(0, 0, 100, 100));
    box->setBackgroundColor(Color::black());
    // The view's own alpha is 0 from here on, yet half a second later the box is drawn half faded:
    // drawing follows the running animation, while hit-testing goes by the final values.
    animate(1.0, [&] { box->setAlpha(0); });
    loop.runFor(0.5);
    EXPECT_TRUE(near(at(window->render(1.0), 50, 50), {128, 128, 128, 255}, 4));
    // Brings the total to 1.1 seconds, past the end of the animation, so the box has gone.
    loop.runFor(0.6);
    EXPECT_TRUE(near(at(window->render(1.0), 50, 50), kWhite));
}

TEST_F(RenderTest, ButtonsShowTheirStateImageAndWriteToPNG) {
    auto button = add<Button>(Rect(0, 0, 100, 100));
    // Set without a state, this is the image of the normal button; the next call adds one that
    // shows only while the button is selected.
    button->setImage(img::Image::filled(10, 10, {0, 0, 255, 255}));
    button->setImage(img::Image::filled(10, 10, {255, 0, 0, 255}), ControlState::Selected);
    EXPECT_TRUE(near(at(window->render(1.0), 50, 50), kBlue));
    button->setSelected(true);
    EXPECT_TRUE(near(at(window->render(1.0), 50, 50), kRed));
    // The 10 x 10 image covers 45 to 55, so 40 lies just outside; a stretched image would be red
    // here.
    EXPECT_TRUE(near(at(window->render(1.0), 40, 40), kWhite)) << "an image at its own size, centred";

    // The process id keeps test processes that run at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("ui-render-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(window->writeScreenshot(dir / "shot.png", 1.0));
    auto decoded = img::decodeFile((dir / "shot.png").string());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelWidth(), 400);
    // The directory "missing" does not exist, and the writer reports the failure by returning
    // false; it does not create the directory.
    EXPECT_FALSE(writePNG(window->render(1.0), dir / "missing" / "shot.png"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ui
