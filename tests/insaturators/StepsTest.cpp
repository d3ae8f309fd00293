/*
 * Checks the step methods of RecipeRun one at a time, on small pictures whose sizes and pixels can
 * be worked out by hand. The fixture holds one run wired to a scripted random source and to an
 * observer that stores what each filter step reports, so a test can compare the picture, the
 * records and the log. Some tests render step by step, others chain steps as ci::Image values that
 * become a bitmap at a later render. A run keeps its first failure and the steps after it yield
 * nothing, so a test that needs a second failure needs a new run.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "InsaturatorFixture.h"
#include "tests/coreimage/Fixtures.h"
#include "treatments/InsaturatorSteps.h"

namespace treatments::testing {
namespace {

// Member order matters: run is built from picture, random and the address of observer, so they
// must be declared before it. The observer writes into records through this. GoogleTest builds a
// new fixture for each test, so records starts empty and no failure carries over.
struct StepsTest : ::testing::Test {
    img::Image picture = gradientPicture(8, 6);
    ScriptedRandomSource random;
    std::vector<FilterRecord> records;
    FilterObserver observer = [this](const FilterRecord& r) { records.push_back(r); };
    RecipeRun run{"tester", picture, picture, 0.5f, random, &observer};
};

TEST_F(StepsTest, FilterStepRendersAndReportsTheListedParametersWithTheirTypes) {
    img::Image out =
        run.filter("CIColorControls", picture,
                   {{kCIInputSaturationKey, 1.8}, {kCIInputBrightnessKey, 0}, {kCIInputContrastKey, 1.5f}});
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(out.pixelWidth(), 8);
    EXPECT_EQ(out.pixelHeight(), 6);
    EXPECT_EQ(out.scale(), 1.0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "CIColorControls");
    // The number type follows the C++ literal in the list: 1.8 is recorded as Double, 0 as Int and
    // 1.5f as Float. A conversion to one common type on the way would break these comparisons.
    EXPECT_EQ(records[0].number(kCIInputSaturationKey), (ci::Number{1.8, ci::NumberType::Double}));
    EXPECT_EQ(records[0].number(kCIInputBrightnessKey), (ci::Number{0, ci::NumberType::Int}));
    EXPECT_EQ(records[0].number(kCIInputContrastKey), (ci::Number{1.5, ci::NumberType::Float}));
}

// A picture blended with itself reads as one image under both keys: the
// bytes are those of a blend of two separate copies, translucent pixels,
// grain and thin lines included.
TEST_F(StepsTest, ABlendWithItselfGivesTheBytesOfABlendWithACopy) {
    constexpr int kWidth = 7, kHeight = 5;
    img::PixelBytes rgba;
    std::uint32_t h = 7;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Unsigned arithmetic wraps, so the fixed seed gives the same grain on every run.
            // Column 3 overrides red and blue to form a thin line, and row 1 takes its alpha from
            // the low eight bits of h >> 20, while the other rows are opaque.
            h = h * 1664525u + 1013904223u;
            const bool line = x == 3;
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(line ? 250 : h >> 24),
                                     static_cast<std::uint8_t>(h >> 16), static_cast<std::uint8_t>(line ? 5 : h >> 8),
                                     static_cast<std::uint8_t>(y == 1 ? h >> 20 : 255)});
        }
    const img::Image grain = img::Image::fromRGBA(kWidth, kHeight, rgba);
    const img::Image copy = img::Image::fromRGBA(kWidth, kHeight, rgba);
    for (const char* mode :
         {"CISoftLightBlendMode", "CIColorDodgeBlendMode", "CIHueBlendMode", "CIAdditionCompositing"}) {
        const img::Image itself = run.blendWithItself(mode, grain);
        const img::Image withCopy = run.blend(mode, grain, copy);
        ASSERT_TRUE(run.ok()) << mode;
        EXPECT_TRUE(samePixels(itself, withCopy)) << mode;
        // Guards against an empty pass: two blends that both returned the grain untouched would
        // also match each other.
        EXPECT_FALSE(samePixels(itself, grain)) << mode << " changed nothing";
    }
}

// Steps handed on in tiles give the bytes of the same steps rendered one
// by one, translucent and clear pixels, grain and thin lines included, with
// the same records; a blend may read a chained picture under both keys.
TEST_F(StepsTest, ChainedStepsGiveTheBytesOfStepsRenderedOneByOne) {
    const img::Image grain = citest::detailedPicture(9, 7);
    // Both branches must list the same steps with the same values in the same order, since pixels
    // and record names are compared. The chained branch passes ci::Image from step to step and
    // gets a bitmap from the closing render.
    const auto steps = [&](RecipeRun& r, bool chained) {
        const FilterParameters controls = {
            {kCIInputSaturationKey, 1.8}, {kCIInputBrightnessKey, 0.1}, {kCIInputContrastKey, 1.4}};
        if (!chained) {
            img::Image I = r.filter("CIColorControls", grain, controls);
            I = r.filter("CIVibrance", I, {{"inputAmount", 2}});
            I = r.blend("CISoftLightBlendMode", I, grain);
            I = r.blendWithItself("CIHardLightBlendMode", I);
            ci::Filter F = r.setUp("CIPhotoEffectInstant", I);
            return r.render(F);
        }
        ci::Image I = r.chainedFilter("CIColorControls", grain, controls);
        I = r.chainedFilter("CIVibrance", I, {{"inputAmount", 2}});
        I = r.chainedBlend("CISoftLightBlendMode", I, grain);
        I = r.chainedBlend("CIHardLightBlendMode", I, I);
        ci::Filter F = r.setUp("CIPhotoEffectInstant", I);
        return r.render(F);
    };
    std::vector<FilterRecord> chainedRecords;
    // A separate observer keeps the two sequences of records apart, so they can be compared entry
    // by entry.
    FilterObserver chainedObserver = [&](const FilterRecord& r) { chainedRecords.push_back(r); };
    RecipeRun chainedRun{"tester", picture, picture, 0.5f, random, &chainedObserver};
    const img::Image oneByOne = steps(run, false);
    const img::Image chained = steps(chainedRun, true);
    ASSERT_TRUE(run.ok());
    ASSERT_TRUE(chainedRun.ok());
    EXPECT_TRUE(samePixels(chained, oneByOne));
    EXPECT_FALSE(samePixels(chained, grain));
    // Must stop the test on a mismatch, because the loop below indexes both lists with the size of
    // one.
    ASSERT_EQ(chainedRecords.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(chainedRecords[i].name, records[i].name);
}

// A chained step has no bitmap to lack, so its failure shows as an empty extent. Three steps fail
// here, yet only the first is kept as the failed step and logged.
TEST_F(StepsTest, AChainedStepThatObtainsNoImageFailsAndSoDoesWhatReadsIt) {
    fnd::LogCapture log;
    ci::Image I = run.chainedFilter("CINoSuchFilter", picture);
    EXPECT_TRUE(I.extent().isEmpty());
    EXPECT_EQ(run.failedStep(), "CINoSuchFilter");
    EXPECT_FALSE(run.filter("CIColorControls", I).hasBitmap());
    EXPECT_TRUE(run.chainedBlend("CISoftLightBlendMode", I, picture).extent().isEmpty());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"tester: no image from CINoSuchFilter"});
}

TEST_F(StepsTest, AFailedStepEndsTheRunWithOneLineAndSilencesTheRest) {
    fnd::LogCapture log;
    // A value is left waiting so that a draw by uniform would show up in draws(). After the
    // failure uniform returns 0.0 and takes nothing from the script.
    random.push(0.7);
    img::Image a = run.filter("CINoSuchFilter", picture);
    EXPECT_FALSE(a.hasBitmap());
    EXPECT_FALSE(run.ok());
    EXPECT_EQ(run.failedStep(), "CINoSuchFilter");
    // Every later step falls through without drawing, logging or rendering.
    EXPECT_FALSE(run.filter("CIColorControls", picture).hasBitmap());
    EXPECT_FALSE(run.canvas({4, 4}, cg::Color::white(), {{picture}}).hasBitmap());
    EXPECT_EQ(run.uniform(0, 1), 0.0);
    run.log("tester filtered");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"tester: no image from CINoSuchFilter"});
    EXPECT_TRUE(random.draws().empty());
    EXPECT_TRUE(records.empty());
}

TEST_F(StepsTest, EveryStepThatObtainsNoImageFails) {
    // The step text is both the label in failure messages and the exact name expected from
    // failedStep() and the log.
    struct Case {
        const char* step;
        std::function<img::Image(RecipeRun&, const img::Image&)> make;
    };
    // Each case gives input that leaves nothing to draw: a crop starting at 20, 20 outside the 8
    // by 6 bitmap, a zero or negative side, a border whose doubled width of 3 equals the height of
    // 6, or an image without a bitmap.
    const std::vector<Case> cases = {
        {"bitmap crop", [](RecipeRun& r, const img::Image& p) { return r.bitmapCrop(p, 20, 20, 4, 4); }},
        {"croppedImage", [](RecipeRun& r, const img::Image& p) { return r.cropped(p, 0, 0, -2, 4); }},
        {"centre crop", [](RecipeRun& r, const img::Image& p) { return r.centreCropped(p, 0, 3); }},
        {"resizedImage", [](RecipeRun& r, const img::Image& p) { return r.resized(p, 0, 4); }},
        {"imageWithBorder", [](RecipeRun& r, const img::Image& p) { return r.withBorder(cg::Color::white(), 3, p); }},
        {"canvas",
         [](RecipeRun& r, const img::Image&) {
             return r.canvas({0, 5}, std::nullopt, {});
         }},
        {"canvas layer",
         [](RecipeRun& r, const img::Image&) {
             return r.canvas({4, 4}, std::nullopt, {{img::Image()}});
         }},
        {"CIColorControls", [](RecipeRun& r, const img::Image&) { return r.filter("CIColorControls", img::Image()); }},
    };
    for (const Case& c : cases) {
        fnd::LogCapture log;
        // Each case needs its own run, as a failed one would keep reporting the first case's step.
        RecipeRun fresh{"tester", picture, picture, 0, random};
        EXPECT_FALSE(c.make(fresh, picture).hasBitmap()) << c.step;
        EXPECT_EQ(fresh.failedStep(), c.step);
        // The service may say why in a line of its own; the run adds the one naming recipe and step.
        ASSERT_FALSE(log.lines().empty()) << c.step;
        EXPECT_EQ(log.lines().back(), std::string("tester: no image from ") + c.step);
        EXPECT_LE(log.lines().size(), 2u) << c.step;
    }
}

TEST_F(StepsTest, BitmapCropIsClippedToTheStoredBitmap) {
    img::Image turned = gradientPicture(8, 6, 2.0, img::Orientation::Right);
    // The rectangle is in stored pixels, unaffected by orientation or scale. From 2, 1 only 8 - 2
    // = 6 columns and 6 - 1 = 5 rows remain, and the result comes out upright at scale 1.
    img::Image z = run.bitmapCrop(turned, 2, 1, 8, 6);
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(z.pixelWidth(), 6);
    EXPECT_EQ(z.pixelHeight(), 5);
    EXPECT_EQ(z.scale(), 1.0);
    EXPECT_EQ(z.orientation(), img::Orientation::Up);
    EXPECT_EQ(z.pixel(0, 0), turned.pixel(2, 1));
}

TEST_F(StepsTest, CentreCropCutsAboutTheMiddle) {
    img::Image wide = gradientPicture(12, 10);
    img::Image c = run.centreCropped(wide, picture);
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(c.pixelWidth(), 8);
    EXPECT_EQ(c.pixelHeight(), 6);
    // The margins are split evenly: (12 - 8) / 2 = 2 and (10 - 6) / 2 = 2, so the cut starts at
    // pixel 2, 2.
    EXPECT_EQ(c.pixel(0, 0), wide.pixel(2, 2));
}

TEST_F(StepsTest, CanvasFillsThenDrawsLayersInOrder) {
    img::Image red = img::Image::filled(2, 2, {255, 0, 0, 255});
    img::Image c =
        run.canvas({4, 4}, cg::Color::white(),
                   {{red, cg::BlendMode::normal, 1.0, cg::Rect(0, 0, 2, 2)}, {red, cg::BlendMode::normal, 0.0}});
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(c.pixel(0, 0), (img::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(c.pixel(3, 3), (img::Pixel{255, 255, 255, 255}));
    img::Image clear = run.canvas({4, 4}, std::nullopt, {});
    EXPECT_EQ(clear.pixel(1, 1).a, 0);
}

// Only size and scale are compared, since JPEG is lossy and pixel values may shift.
TEST_F(StepsTest, JpegCopyKeepsTheSizeAtScaleOne) {
    img::Image j = run.jpegCopy(gradientPicture(16, 12, 2.0));
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(j.pixelWidth(), 16);
    EXPECT_EQ(j.pixelHeight(), 12);
    EXPECT_EQ(j.scale(), 1.0);
}

TEST_F(StepsTest, PointSizeCopyIsSItselfAtScaleOneAndUprightOtherwise) {
    EXPECT_EQ(run.pointSizeCopy(picture).bitmap(), picture.bitmap());
    // At scale 2 the 8 by 6 bitmap measures 4 by 3 points, and the quarter turn swaps the sides to
    // 3 by 4.
    img::Image doubled = gradientPicture(8, 6, 2.0, img::Orientation::Right);
    img::Image p = run.pointSizeCopy(doubled);
    ASSERT_TRUE(run.ok());
    // S measures 3 by 4 points; P is drawn upright at 1.5 by 2 points at scale 2,
    // so its bitmap has S's point size in pixels.
    EXPECT_EQ(p.pixelWidth(), 3);
    EXPECT_EQ(p.pixelHeight(), 4);
    EXPECT_EQ(p.scale(), 2.0);
    EXPECT_EQ(p.orientation(), img::Orientation::Up);
}

TEST_F(StepsTest, ConsoleFormsOfSizesAndPictures) {
    EXPECT_EQ(sizeText({1000, 750.5}), "(1000.0, 750.5)");
    EXPECT_EQ(imageDescription(gradientPicture(8, 6, 2.0)), "<image (4.0, 3.0) scale 2.0 orientation up>");
    fnd::LogCapture log;
    // The logged line describes the run's own 8 by 6 picture first, then gives the size of the
    // argument, 5 by 4.
    run.logSizeOfPicture(gradientPicture(5, 4));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"size of picture = <image (8.0, 6.0) scale 1.0 orientation up> -> (5.0, 4.0)"});
}

}  // namespace
}  // namespace treatments::testing
