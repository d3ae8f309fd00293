// The recipes nerve to regerts: their sizes, console lines, step order,
// parameters at the ends of the strength range, random draws, and how they
// behave at the edges (tiny pictures, strengths out of range or not finite).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "InsaturatorFixture.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/Filter.h"
#include "platform/foundation/NumberText.h"

namespace treatments::testing {
namespace {

using ci::NumberType;
using Kind = ScriptedRandomSource::Kind;
using Draw = ScriptedRandomSource::Draw;

// These strings go to the engine as they stand, so their spelling is part of the lookup. The tests
// that sweep over the whole set, such as the ones for repeated runs, tiny pictures and strengths
// that are not finite, loop over this list. A recipe missing here drops out of those sweeps
// without a failing test, while the tables further down name their recipes themselves.
const std::vector<std::string> kRecipes = {"nerve",    "dolce", "sqare",  "booty",    "geoh",   "bewi",
                                           "ouibak",   "moop",  "dnaz",   "nethesca", "darked", "maplaid",
                                           "arguable", "rondy", "rib on", "regerts"};

// Order and repeats are kept, so comparing the result with an expected list pins how often a
// filter runs as well as where it stands.
std::vector<std::string> namesOf(const std::vector<FilterRecord>& records) {
    std::vector<std::string> names;
    for (const auto& r : records) names.push_back(r.name);
    return names;
}

// Counts the lines that report a step without an image, in the form "rib on: no image from
// croppedImage". The comparison adds 0 or 1, so a line counts once however often the text occurs
// in it. A recipe that breaks off still returns a picture, which is why tests look at this count
// as well as at the image.
std::size_t failureLines(const std::vector<std::string>& lines) {
    std::size_t n = 0;
    for (const auto& l : lines) n += l.find(": no image from ") != std::string::npos;
    return n;
}

// --- Sizes -------------------------------------------------------------------

TEST(RecipesA, ResultSizes) {
    // w, h and scale describe the picture handed in, with w and h in pixels; width and height are
    // the pixels expected back.
    struct Case {
        const char* recipe;
        int w, h;
        double scale;
        float m;
        int width, height;
    };
    // The expected sizes can be worked out by hand. booty drops 3 % of 36, which is 1.08, and the
    // 34.92 rows left touch 35 pixels; for 48 rows it is 46.56, so 47. darked has 48 + 24 - 2 x 20
    // = 32 columns and 36 + 24 - 40 = 20 rows. rib on and regerts lose 20 on each axis, so 28 by
    // 16. sqare and booty appear at 0.49 and 0.5 because they change version at one half. arguable
    // is absent, since its size depends on its draws and has its own test.
    const std::vector<Case> cases = {
        {"nerve", 48, 36, 1, 0.5f, 48, 36},
        {"dolce", 48, 36, 1, 0.5f, 48, 36},
        {"sqare", 48, 36, 1, 0.49f, 48, 36},
        {"sqare", 48, 36, 1, 0.5f, 48, 36},
        {"sqare", 48, 36, 2, 0.49f, 24, 18},  // S's size in points, at scale 1
        {"sqare", 48, 36, 2, 0.5f, 24, 18},
        // The bottom 3 % goes; the crop keeps every pixel it touches.
        {"booty", 48, 36, 1, 0.49f, 48, 35},
        {"booty", 48, 36, 1, 0.5f, 48, 35},
        {"booty", 36, 48, 1, 0.5f, 36, 47},
        {"geoh", 48, 36, 1, 0.5f, 48, 36},
        {"geoh", 48, 36, 2, 0.5f, 24, 18},
        {"bewi", 48, 36, 1, 0.5f, 48, 36},
        {"ouibak", 48, 36, 1, 0.5f, 48, 36},
        {"moop", 48, 36, 1, 0.5f, 48, 36},
        {"dnaz", 48, 36, 1, 0.5f, 48, 36},
        {"dnaz", 48, 36, 2, 0.5f, 24, 18},
        // From (15, 15) of the blend to its right and bottom edges.
        {"nethesca", 48, 36, 1, 0.5f, 33, 21},
        {"nethesca", 36, 48, 1, 0.5f, 21, 33},
        // The disc blur grows A by 24; (24 / 1.2) comes off each side.
        {"darked", 48, 36, 1, 0.5f, 32, 20},
        {"darked", 36, 48, 1, 0.5f, 20, 32},
        {"maplaid", 48, 36, 1, 0.5f, 48, 36},
        {"rondy", 48, 36, 1, 0.5f, 48, 36},
        {"rib on", 48, 36, 1, 0.5f, 28, 16},
        {"rib on", 36, 48, 1, 0.5f, 16, 28},
        {"regerts", 48, 36, 1, 0.5f, 28, 16},
        {"regerts", 36, 48, 1, 0.5f, 16, 28},
    };
    for (const Case& c : cases) {
        // No draws are given, so the recipes that ask for random numbers get the low end of their
        // ranges and the sizes stay repeatable.
        RecipeOutcome out = runRecipe(c.recipe, gradientPicture(c.w, c.h, c.scale), c.m);
        SCOPED_TRACE(std::string(c.recipe) + " m=" + std::to_string(c.m) + " scale " + std::to_string(c.scale));
        // This has to hold for the size checks to mean anything: a recipe that stops early returns
        // the picture it was given, and for many rows that picture already has the expected 48 by
        // 36 pixels.
        EXPECT_EQ(failureLines(out.lines), 0u);
        EXPECT_EQ(out.image.pixelWidth(), c.width);
        EXPECT_EQ(out.image.pixelHeight(), c.height);
        // The result has scale 1 for the scale 2 pictures too, which is why 48 by 36 pixels at
        // scale 2 come back as 24 by 18 pixels.
        EXPECT_EQ(out.image.scale(), 1.0);
        EXPECT_EQ(out.image.orientation(), img::Orientation::Up);
    }
}

// The three channels are inset by the largest border on each side, and at
// m = 0 nothing tilts, whatever the angle draws.
TEST(RecipesA, ArguableCutsTheLargestBorderAndTheTurnsGrowth) {
    // width and height are written as differences in the table, the turn's growth first and the
    // two borders of 5 last, so a failing row shows which share is off.
    struct Case {
        float m;
        int width, height;
    };
    // Borders 2, 3, 5 (M = 5); angle draws at the top of their range.
    const std::vector<Case> cases = {
        {0.0f, 48 - 10, 36 - 10},
        // m = 4 turns each channel by 4 x 0.01636246 rad: the 48 by 36 channel
        // becomes 50 by 39, so 2 and 3 more points come off.
        {4.0f, 48 - 2 - 10, 36 - 3 - 10},
    };
    for (const Case& c : cases) {
        // The draws are taken in pairs, a border and then an angle, once for each channel: borders
        // 2, 3 and 5, angles at 1.0. At m = 4 the turn is about 0.0654 rad, and a 48 by 36
        // rectangle turned that far spans 48 cos + 36 sin = 50.25 by 36 cos + 48 sin = 39.06, the
        // 50 by 39 named in the table. The result is then 48 - 2 - 10 = 36 by 36 - 3 - 10 = 23.
        RecipeOutcome out = runRecipe("arguable", gradientPicture(48, 36), c.m, {2, 1.0, 3, 1.0, 5, 1.0});
        SCOPED_TRACE(c.m);
        EXPECT_EQ(out.image.pixelWidth(), c.width);
        EXPECT_EQ(out.image.pixelHeight(), c.height);
        // Fatal on purpose: the two lines below index the vector, which is undefined if fewer
        // lines were printed.
        ASSERT_EQ(out.lines.size(), 2u);
        // The second size in the line is that of the finished cut, so it must agree with the pixel
        // size checked just above; the first is the picture as it came in.
        EXPECT_EQ(out.lines[0], "size of picture = <image (48.0, 36.0) scale 1.0 orientation up> -> (" +
                                    fnd::numberText(double(c.width)) + ", " + fnd::numberText(double(c.height)) + ")");
        EXPECT_EQ(out.lines[1], "arguable filtered");
    }
}

// --- Console lines -------------------------------------------------------------

TEST(RecipesA, ConsoleLines) {
    // Shared start of the line in which some recipes report the picture they got and the size they
    // return. The tail differs by recipe: rib on and regerts end 20 smaller on each axis, while
    // arguable, with a dry source and m = 0, draws borders of 0 and keeps 48 by 36.
    const std::string size = "size of picture = <image (48.0, 36.0) scale 1.0 orientation up> -> ";
    struct Case {
        const char* recipe;
        float m;
        std::vector<std::string> lines;
    };
    // The whole list of lines is compared, so an extra line fails as surely as a missing one.
    // sqare and booty print their strength below 0.5 and leave that line out from 0.5 on, whereas
    // bewi prints it at both strengths. geoh's line is spelled "goeh filtered". nethesca is tested
    // separately because one of its sizes is not pinned to a number.
    const std::vector<Case> cases = {
        {"nerve", 0.3f, {"nerve filtered"}},
        {"dolce", 0.3f, {"dolce filtered"}},
        {"sqare", 0.49f, {"modulation 0.49", "square filter 1.0", "sqare filtered"}},
        {"sqare", 0.0f, {"modulation 0.0", "square filter 1.0", "sqare filtered"}},
        {"sqare", 0.5f, {"square filter 1.1", "sqare filtered"}},
        // The last line is T's height: the height of the picture before the cut.
        {"booty", 0.49f, {"modulation 0.49", "booty filtered", "36.0"}},
        {"booty", 0.5f, {"booty filtered", "36.0"}},
        {"geoh", 0.3f, {"goeh filtered"}},
        {"bewi", 0.3f, {"modulation 0.3", "bewi filtered"}},
        {"bewi", 1.0f, {"modulation 1.0", "bewi filtered"}},
        {"ouibak", 0.3f, {"ouibak filtered"}},
        {"moop", 0.3f, {"moop filtered"}},
        {"dnaz", 0.3f, {"dnaz filtered"}},
        {"darked", 0.3f, {"darked filtered"}},
        {"maplaid", 0.3f, {"maplaid filtered"}},
        {"arguable", 0.0f, {size + "(48.0, 36.0)", "arguable filtered"}},
        {"rondy", 0.3f, {size + "(48.0, 36.0)", "rondy filtered"}},
        {"rib on", 0.3f, {size + "(28.0, 16.0)", "rib on filtered"}},
        {"regerts", 0.3f, {size + "(28.0, 16.0)", "regerts filtered"}},
    };
    for (const Case& c : cases) {
        RecipeOutcome out = runRecipe(c.recipe, gradientPicture(48, 36), c.m);
        EXPECT_EQ(out.lines, c.lines) << c.recipe << " m=" << c.m;
    }
}

TEST(RecipesA, NethescaPrintsThreeSizesThenItsName) {
    // The 78 by 66 frame is the 48 by 36 picture with 15 more on each side, since 48 + 30 = 78 and
    // 36 + 30 = 66.
    RecipeOutcome out = runRecipe("nethesca", gradientPicture(48, 36), 0.0f, {5});
    ASSERT_EQ(out.lines.size(), 4u);
    EXPECT_EQ(out.lines[0], "with (48.0, 36.0)");
    // The glowed framed picture, larger than the 78 by 66 frame; the first
    // hard light keeps its size.
    ASSERT_EQ(out.lines[1].rfind("worked (", 0), 0u) << out.lines[1];
    // The glow must have enlarged the framed picture; by how much is left open, so a change in the
    // glow's extent does not break the test.
    EXPECT_NE(out.lines[1], "worked (78.0, 66.0)");
    // Cutting the first 7 characters, "worked ", leaves the bracketed size. Reusing it ties the
    // third line to the second without writing the number down: both must report the same size,
    // whatever it is.
    EXPECT_EQ(out.lines[2], "filtered " + out.lines[1].substr(std::string("worked ").size()));
    EXPECT_EQ(out.lines[3], "nethesca filtered");
}

// --- Step order ------------------------------------------------------------------

TEST(RecipesA, FilterStepsInOrder) {
    // Shorthand for the filter name that recurs most in the table, which keeps the step lists
    // readable.
    const char* soft = "CISoftLightBlendMode";
    struct Case {
        const char* recipe;
        float m;
        std::vector<std::string> filters;
    };
    // Each list is the complete run, so an inserted, dropped or swapped step fails. Below 0.5
    // sqare pixellates twice and subtracts, from 0.5 on it pixellates once and goes through four
    // blends; booty runs the same nine steps in both versions and adds two more from 0.5 on.
    // regerts repeats a group of four steps for each channel, with a lighten blend after the
    // second and third group, because a blend needs two layers. bewi has its own test, as its
    // ending depends on the strength.
    const std::vector<Case> cases = {
        {"nerve",
         0.5f,
         {"CIColorControls", "CILinearToSRGBToneCurve", "CIVibrance", "CIPhotoEffectInstant", soft, soft}},
        {"dolce", 0.5f, {"CIColorControls", "CILinearToSRGBToneCurve", "CIVibrance", soft}},
        {"sqare", 0.49f, {"CIPixellate", "CIPixellate", "CISubtractBlendMode", soft}},
        {"sqare", 0.5f, {"CIPixellate", soft, "CILinearBurnBlendMode", "CIScreenBlendMode", "CIHardLightBlendMode"}},
        {"booty",
         0.49f,
         {"CIVignetteEffect", soft, "CILinearDodgeBlendMode", "CIVignetteEffect", "CIMultiplyBlendMode",
          "CIMultiplyBlendMode", "CIVignetteEffect", "CIColorDodgeBlendMode", "CIColorDodgeBlendMode"}},
        {"booty",
         0.5f,
         {"CIVignetteEffect", soft, "CILinearDodgeBlendMode", "CIVignetteEffect", "CIMultiplyBlendMode",
          "CIMultiplyBlendMode", "CIVignetteEffect", "CIColorDodgeBlendMode", "CIColorDodgeBlendMode",
          "CIColorControls", soft}},
        {"geoh", 0.5f, {"CIEdgeWork", "CIGaussianBlur", soft, soft}},
        {"ouibak",
         0.5f,
         {"CINoiseReduction", "CIExposureAdjust", "CIDotScreen", "CIPhotoEffectNoir", "CIExposureAdjust",
          "CIMultiplyCompositing", "CIPhotoEffectMono", "CIDarkenBlendMode"}},
        {"moop",
         0.5f,
         {"CIColorMonochrome", "CIExposureAdjust", "CIColorMonochrome", "CIExposureAdjust", "CILuminosityBlendMode",
          "CIColorMonochrome", "CIExposureAdjust", soft, soft, soft, "CISaturationBlendMode"}},
        {"dnaz",
         0.5f,
         {"CIExposureAdjust", "CINoiseReduction", "CIExposureAdjust", "CIColorBlendMode", soft, "CIPhotoEffectNoir",
          "CIColorBlendMode", "CIPhotoEffectMono", soft, "CIGammaAdjust"}},
        {"nethesca",
         0.5f,
         {"CIColorControls", "CIGloom", "CILineScreen", "CILineScreen", "CIHardLightBlendMode", "CIHardLightBlendMode",
          soft, "CIColorControls", soft}},
        {"darked",
         0.5f,
         {"CIExposureAdjust", "CIPhotoEffectNoir", "CIPhotoEffectProcess", "CICMYKHalftone", "CISourceAtopCompositing",
          "CIExposureAdjust", "CIColorControls", "CIColorMatrix", "CIDiscBlur", "CIPhotoEffectProcess",
          "CIColorControls", "CIColorControls", "CIColorMatrix", "CIHardLightBlendMode", "CIColorControls"}},
        {"maplaid",
         0.5f,
         {"CIColorMatrix", "CIColorControls", "CIColorBlendMode", "CIColorControls", "CIGammaAdjust", soft}},
        {"arguable",
         0.5f,
         {"CIColorMatrix", "CIColorMatrix", "CILightenBlendMode", "CIColorMatrix", "CILightenBlendMode"}},
        {"rondy",
         0.5f,
         {"CIBumpDistortion", "CIVignette", "CIZoomBlur", "CIGaussianBlur", "CIColorControls", soft, "CIBloom", soft,
          "CISharpenLuminance"}},
        {"rib on",
         0.5f,
         {"CISharpenLuminance", "CIBumpDistortion", "CIColorControls", "CIColorMatrix", soft, "CILineScreen",
          "CILineScreen", "CIGaussianBlur", "CIComicEffect", "CIBumpDistortion", "CIGaussianBlur", soft,
          "CIVignetteEffect"}},
        {"regerts",
         0.5f,
         {"CIColorMatrix",
          "CIGloom",
          "CICMYKHalftone",
          "CIColorMatrix",  // red layer
          "CIColorMatrix",
          "CIGloom",
          "CICMYKHalftone",
          "CIColorMatrix",       // green layer
          "CILightenBlendMode",  //
          "CIColorMatrix",
          "CIGloom",
          "CICMYKHalftone",
          "CIColorMatrix",  // blue layer
          "CILightenBlendMode",
          "CIColorControls",
          soft,
          "CIHighlightShadowAdjust",
          "CIGammaAdjust",
          "CIExposureAdjust",
          "CIGloom"}},
    };
    for (const Case& c : cases) {
        // 32 by 24 is small enough to be quick and still survives the insets: rib on and regerts
        // keep 12 by 4 pixels, darked 16 by 8 and nethesca 17 by 9. On a smaller picture these
        // recipes could stop at the crop and their lists would end early.
        RecipeOutcome out = runRecipe(c.recipe, gradientPicture(32, 24), c.m);
        EXPECT_EQ(namesOf(out.filters), c.filters) << c.recipe << " m=" << c.m;
    }
}

// bewi's finish changes at the single-precision 0.4 and 0.8; above 1 it has none.
TEST(RecipesA, BewiFinishesByStrength) {
    // The first six steps run at every strength in the table; the finish chosen by strength is
    // appended to them.
    const std::vector<std::string> common = {"CIColorControls",      "CIPhotoEffectMono",    "CIPhotoEffectInstant",
                                             "CISoftLightBlendMode", "CISoftLightBlendMode", "CISoftLightBlendMode"};
    const std::vector<std::string> sepia = {"CISepiaTone", "CISoftLightBlendMode", "CIColorControls"};
    struct Case {
        float m;
        std::vector<std::string> finish;
    };
    // The rows sit on both sides of each change. The f suffix matters: 0.4f is slightly more than
    // the double 0.4, and the recipe compares in single precision, so 0.4f itself already belongs
    // to the second finish and 0.8f to the third. A negative strength takes the sepia finish, 1.0
    // still has the last one, and 1.2 ends after the common steps.
    const std::vector<Case> cases = {
        {-0.5f, sepia},
        {0.0f, sepia},
        {0.39f, sepia},
        {0.4f, {"CIPhotoEffectNoir"}},
        {0.79f, {"CIPhotoEffectNoir"}},
        {0.8f, {"CIPhotoEffectMono"}},
        {1.0f, {"CIPhotoEffectMono"}},
        {1.2f, {}},
    };
    for (const Case& c : cases) {
        RecipeOutcome out = runRecipe("bewi", gradientPicture(12, 10), c.m);
        std::vector<std::string> expected = common;
        expected.insert(expected.end(), c.finish.begin(), c.finish.end());
        EXPECT_EQ(namesOf(out.filters), expected) << c.m;
    }
    RecipeOutcome sepiaRun = runRecipe("bewi", gradientPicture(12, 10), 0.0f);
    // The colour controls run twice at this strength, once as the first common step and once as
    // the end of the sepia finish. Taking the last record picks the second one; the first record
    // of that name would be the wrong step. The reference stays valid because sepiaRun is a local
    // that outlives it.
    const FilterRecord& last = sepiaRun.filters.back();
    expectNumber(last, kCIInputSaturationKey, 0.2, NumberType::Double);
    expectNumber(last, kCIInputBrightnessKey, 0, NumberType::Int);
    expectNumber(last, kCIInputContrastKey, 1, NumberType::Int);
}

// --- Parameters ------------------------------------------------------------------------

struct Pin {
    // recipe and m together select a run; filter and occurrence then select one record of it.
    const char* recipe;
    float m;
    const char* filter;
    int occurrence;  // which record of that filter, in order
    // A view does not own its text. The pins use literals and key constants, which outlive the
    // table; a temporary string here would dangle.
    std::string_view key;
    // Compared to within 1e-6, so a parameter worked out in single precision, such as -1.3,
    // matches its double spelling here.
    double value;
    // Checked exactly, next to the value: an Int 1 and a Float 1 are different results even though
    // the numbers are equal.
    NumberType type;
};

// Each recipe and strength runs once on a 32 by 24 picture with a dry random source.
void expectPins(const std::vector<Pin>& pins) {
    // Keeps one outcome for each pair of recipe and strength, so several dozen pins on the same
    // run cost one run. The strength is part of an ordered key, so it must not be NaN, which has
    // no place in that order.
    std::map<std::pair<std::string, float>, RecipeOutcome> runs;
    for (const Pin& p : pins) {
        auto key = std::make_pair(std::string(p.recipe), p.m);
        // The picture is rendered only when the pair is met for the first time; later pins read
        // the stored records.
        if (!runs.count(key)) runs.emplace(key, runRecipe(p.recipe, gradientPicture(32, 24), p.m));
        auto records = runs.at(key).recordsOf(p.filter);
        SCOPED_TRACE(std::string(p.recipe) + " m=" + std::to_string(p.m) + " " + p.filter + "#" +
                     std::to_string(p.occurrence));
        // A fatal check leaves expectPins itself, so the pins after a missing record are not
        // looked at. A wrong value or type is reported by expectNumber without stopping the loop.
        ASSERT_GT(records.size(), static_cast<std::size_t>(p.occurrence));
        expectNumber(records[static_cast<std::size_t>(p.occurrence)], p.key, p.value, p.type);
    }
}

TEST(RecipesA, ParametersAtBothEndsOfTheStrength) {
    // The type column tells how a parameter is passed, so a constant turned into a float, or a
    // float formula turned into a double one, fails here even if the number stays the same.
    const auto F = NumberType::Float, D = NumberType::Double, I = NumberType::Int;
    // Values that depend on the picture are written as formulas over its 32 by 24 size. sqare's
    // grid, for example, goes from 32 / 10 = 3.2 at m = 0 down to 32 / 66, about 0.48, at m = 1,
    // so more strength means finer blocks. booty's first radius is 24 x 0.5 x 1.2 = 14.4. Some
    // parameters fall as the strength rises, such as rib on's vignette intensity from 0.4 to 0.05
    // and regerts' exposure from 0.7 to 0.
    expectPins({
        {"nerve", 0, "CIColorControls", 0, kCIInputSaturationKey, 1.8, D},
        {"nerve", 1, "CIVibrance", 0, "inputAmount", 2, I},
        {"dolce", 0, "CIColorControls", 0, kCIInputSaturationKey, 1.4, D},
        {"dolce", 0, "CIVibrance", 0, "inputAmount", 1, F},
        {"dolce", 1, "CIVibrance", 0, "inputAmount", 2, F},
        {"sqare", 1, "CIPixellate", 0, kCIInputScaleKey, 32.0 / 66, D},
        {"sqare", 0, "CIPixellate", 0, kCIInputScaleKey, 32.0 / 10, D},
        // r0 = min(w, h) = 24: radii r0 x 0.6 and r0 x 0.55, intensity the Int 1.
        {"booty", 0, "CIVignetteEffect", 0, kCIInputRadiusKey, 24 * 0.5 * 1.2, D},
        {"booty", 1, "CIVignetteEffect", 1, kCIInputIntensityKey, 1, I},
        {"booty", 1, "CIVignetteEffect", 2, kCIInputRadiusKey, 24 * 0.5 * 1.1, D},
        {"booty", 1, "CIColorControls", 0, kCIInputBrightnessKey, 0.3, D},
        {"geoh", 0, "CIEdgeWork", 0, kCIInputRadiusKey, 32.0 / 40 * 1.5, D},
        {"geoh", 1, "CIGaussianBlur", 0, kCIInputRadiusKey, 1.0, D},
        {"ouibak", 0, "CIDotScreen", 0, "inputWidth", 0.5, F},
        {"ouibak", 1, "CIDotScreen", 0, "inputWidth", 2.0, F},
        {"ouibak", 1, "CIExposureAdjust", 0, kCIInputEVKey, 1.3, D},
        {"ouibak", 1, "CIExposureAdjust", 1, kCIInputEVKey, 4.0, D},
        {"moop", 1, "CIColorMonochrome", 1, "inputIntensity", 0.8, D},
        {"moop", 1, "CIColorMonochrome", 2, "inputIntensity", 1, I},
        // dnaz: exposure 2m + 2 then m - 2, gamma m + 0.5.
        {"dnaz", 0, "CIExposureAdjust", 0, kCIInputEVKey, 2, F},
        {"dnaz", 1, "CIExposureAdjust", 0, kCIInputEVKey, 4, F},
        {"dnaz", 0, "CIExposureAdjust", 1, kCIInputEVKey, -2, F},
        {"dnaz", 1, "CIExposureAdjust", 1, kCIInputEVKey, -1, F},
        {"dnaz", 0, "CIGammaAdjust", 0, "inputPower", 0.5, F},
        {"dnaz", 1, "CIGammaAdjust", 0, "inputPower", 1.5, F},
        {"dnaz", 1, "CINoiseReduction", 0, "inputSharpness", 30, I},
        {"nethesca", 0, "CIColorControls", 0, kCIInputSaturationKey, 2, F},
        {"nethesca", 1, "CIColorControls", 0, kCIInputSaturationKey, 4, F},
        {"nethesca", 0, "CIGloom", 0, "inputRadius", 7.5, F},
        {"nethesca", 1, "CIGloom", 0, "inputIntensity", 10, F},
        {"nethesca", 0, "CILineScreen", 0, kCIInputWidthKey, 6, F},
        {"nethesca", 1, "CILineScreen", 0, kCIInputSharpnessKey, 0.5, F},
        {"nethesca", 0, "CILineScreen", 1, kCIInputWidthKey, 1.8, F},
        {"nethesca", 1, "CILineScreen", 1, kCIInputSharpnessKey, 2.1, F},
        {"nethesca", 1, "CILineScreen", 0, kCIInputAngleKey, std::numbers::pi / 2, D},
        {"nethesca", 1, "CIColorControls", 1, kCIInputSaturationKey, 1, I},
        // darked: m only moves the first exposure, from -2 EV to -1.3 EV.
        {"darked", 0, "CIExposureAdjust", 0, kCIInputEVKey, -2, F},
        {"darked", 1, "CIExposureAdjust", 0, kCIInputEVKey, -1.3, F},
        {"darked", 1, "CIExposureAdjust", 1, kCIInputEVKey, 4, I},
        {"darked", 1, "CICMYKHalftone", 0, "inputWidth", 6, I},
        {"darked", 1, "CICMYKHalftone", 0, "inputUCR", 0.5, D},
        {"darked", 0, "CIColorControls", 0, kCIInputContrastKey, -2, I},
        {"darked", 0, "CIColorControls", 1, kCIInputContrastKey, -1.2, D},
        {"darked", 0, "CIDiscBlur", 0, "inputRadius", 12, I},
        {"maplaid", 0, "CIGammaAdjust", 0, "inputPower", 0.6, D},
        {"maplaid", 0, "CIColorControls", 0, kCIInputSaturationKey, 0, I},
        // rondy at m = 0 and 1.
        {"rondy", 0, "CIBumpDistortion", 0, kCIInputScaleKey, 0.01, F},
        {"rondy", 1, "CIBumpDistortion", 0, kCIInputScaleKey, 0.09, F},
        {"rondy", 0, "CIBumpDistortion", 0, kCIInputRadiusKey, 32, D},
        {"rondy", 0, "CIZoomBlur", 0, kCIInputAmountKey, 0.5, F},
        {"rondy", 1, "CIZoomBlur", 0, kCIInputAmountKey, 1.5, F},
        {"rondy", 0, "CIGaussianBlur", 0, kCIInputRadiusKey, 5, F},
        {"rondy", 1, "CIGaussianBlur", 0, kCIInputRadiusKey, 10, F},
        {"rondy", 0, "CIBloom", 0, kCIInputRadiusKey, 5, F},
        {"rondy", 1, "CIBloom", 0, kCIInputRadiusKey, 10, F},
        {"rondy", 0, "CIColorControls", 0, kCIInputSaturationKey, 1, F},
        {"rondy", 1, "CIColorControls", 0, kCIInputSaturationKey, 1.4, F},
        {"rondy", 0, "CISharpenLuminance", 0, kCIInputSharpnessKey, 0, F},
        {"rondy", 1, "CISharpenLuminance", 0, kCIInputSharpnessKey, 2, F},
        {"rondy", 1, "CIVignette", 0, kCIInputRadiusKey, 1, I},
        // rib on at m = 0 and 1.
        {"rib on", 0, "CISharpenLuminance", 0, kCIInputSharpnessKey, 8, F},
        {"rib on", 1, "CISharpenLuminance", 0, kCIInputSharpnessKey, 11, F},
        {"rib on", 0, "CIBumpDistortion", 0, kCIInputScaleKey, -0.01, F},
        {"rib on", 1, "CIBumpDistortion", 0, kCIInputScaleKey, -0.015, F},
        {"rib on", 0, "CIColorControls", 0, kCIInputSaturationKey, 1.7, F},
        {"rib on", 1, "CIColorControls", 0, kCIInputSaturationKey, 2, F},
        {"rib on", 0, "CIColorControls", 0, kCIInputContrastKey, 3, F},
        {"rib on", 1, "CIColorControls", 0, kCIInputContrastKey, 4, F},
        {"rib on", 0, "CILineScreen", 0, kCIInputWidthKey, 18, F},
        {"rib on", 1, "CILineScreen", 1, kCIInputWidthKey, 20, F},
        {"rib on", 0, "CILineScreen", 0, kCIInputAngleKey, 0, I},
        {"rib on", 0, "CILineScreen", 1, kCIInputAngleKey, 1.5707963f, F},
        {"rib on", 0, "CIGaussianBlur", 0, kCIInputRadiusKey, 4, F},
        {"rib on", 1, "CIGaussianBlur", 0, kCIInputRadiusKey, 6, F},
        {"rib on", 0, "CIGaussianBlur", 1, kCIInputRadiusKey, 3, F},
        {"rib on", 1, "CIGaussianBlur", 1, kCIInputRadiusKey, 6, F},
        {"rib on", 0, "CIBumpDistortion", 1, kCIInputScaleKey, 0.012, F},
        {"rib on", 1, "CIBumpDistortion", 1, kCIInputScaleKey, 0.015, F},
        {"rib on", 0, "CIVignetteEffect", 0, kCIInputIntensityKey, 0.4, F},
        {"rib on", 1, "CIVignetteEffect", 0, kCIInputIntensityKey, 0.05, F},
        {"rib on", 1, "CIVignetteEffect", 0, kCIInputRadiusKey, 32, D},
        // regerts at m = 0 and 1.
        {"regerts", 0, "CICMYKHalftone", 2, "inputWidth", 20, F},
        {"regerts", 1, "CICMYKHalftone", 0, "inputWidth", 50, F},
        {"regerts", 1, "CICMYKHalftone", 1, "inputAngle", 0, I},
        {"regerts", 0, "CIGloom", 0, "inputRadius", 7.5, F},
        {"regerts", 1, "CIGloom", 1, "inputRadius", 10, F},
        {"regerts", 0, "CIGloom", 2, "inputIntensity", 0.5, F},
        {"regerts", 1, "CIGloom", 0, "inputIntensity", 1, F},
        {"regerts", 0, "CIColorControls", 0, kCIInputBrightnessKey, 0.95, F},
        {"regerts", 1, "CIColorControls", 0, kCIInputBrightnessKey, 0.8, F},
        {"regerts", 0, "CIColorControls", 0, kCIInputContrastKey, 2.85, F},
        {"regerts", 1, "CIColorControls", 0, kCIInputContrastKey, 2.5, F},
        {"regerts", 0, "CIColorControls", 0, kCIInputSaturationKey, 0.2, D},
        {"regerts", 0, "CIHighlightShadowAdjust", 0, "inputHighlightAmount", 1, F},
        {"regerts", 1, "CIHighlightShadowAdjust", 0, "inputShadowAmount", 2, F},
        {"regerts", 0, "CIExposureAdjust", 0, kCIInputEVKey, 0.7, F},
        {"regerts", 1, "CIExposureAdjust", 0, kCIInputEVKey, 0, F},
        {"regerts", 1, "CIGammaAdjust", 0, "inputPower", 1, I},
        {"regerts", 1, "CIGloom", 3, "inputRadius", 20, I},
    });
}

// The channel gain of each halftone layer sits in that channel's own vector.
TEST(RecipesA, RegertsChannelGainsAndCellCentres) {
    struct Case {
        float m;
        double gain;
    };
    // The two ends of the strength range, where the gain goes from 0.3 to 0.45.
    for (const Case& c : {Case{0.0f, 0.3}, Case{1.0f, 0.45}}) {
        RecipeOutcome out = runRecipe("regerts", gradientPicture(32, 24), c.m);
        auto matrices = out.recordsOf("CIColorMatrix");
        // Three layers with two matrices each. The check is fatal because the loop below indexes
        // up to entry 5.
        ASSERT_EQ(matrices.size(), 6u);
        const char* keys[] = {"inputRVector", "inputGVector", "inputBVector"};
        for (int layer = 0; layer < 3; ++layer) {
            SCOPED_TRACE(std::to_string(c.m) + " layer " + std::to_string(layer));
            // The matrices alternate in the order of the steps: entry 2 x layer is the gain set
            // before the gloom and halftone, the next one gathers the result afterwards. The green
            // layer, number 1, therefore has entries 2 and 3.
            const FilterRecord& gain = matrices[static_cast<std::size_t>(2 * layer)];
            const FilterRecord& sum = matrices[static_cast<std::size_t>(2 * layer + 1)];
            for (int k = 0; k < 3; ++k) {
                ci::Vector v = vectorOf(gain, keys[k]);
                // The gain comes from a single-precision formula, so it is compared with a
                // tolerance; the zeros beside it show that no other channel leaks into the layer.
                EXPECT_NEAR(v[k], k == layer ? c.gain : 0.0, 1e-6);
                // A colour matrix computes each output channel as the product of the input with
                // that channel's vector. (1, 1, 1, 0) therefore adds red, green and blue into the
                // layer's own channel, and the zero vectors empty the other two, which lets the
                // lighten blends put the three layers together as separate channels.
                EXPECT_EQ(vectorOf(sum, keys[k]), k == layer ? ci::Vector(1, 1, 1, 0) : ci::Vector(0, 0, 0, 0));
            }
            EXPECT_EQ(vectorOf(gain, "inputAVector"), ci::Vector(0, 0, 0, 1));
        }
        // The halftones must be centred on the middle of the 32 by 24 picture, (16, 12), in all
        // three layers.
        ASSERT_EQ(out.recordsOf("CICMYKHalftone").size(), 3u);
        for (const FilterRecord& halftone : out.recordsOf("CICMYKHalftone"))
            EXPECT_EQ(vectorOf(halftone, "inputCenter"), ci::Vector(16, 12));
    }
}

// maplaid keeps one channel by the strength and colours it with its own (b, c).
TEST(RecipesA, MaplaidChannelByStrength) {
    struct Case {
        float m;
        int channel;  // 0 red, 1 green, 2 blue
        double brightness, contrast;
    };
    // The strengths stand just below and on the two changes, 0.33 and 0.66, and at both ends of
    // the range, so a shifted limit or a strict comparison in place of an inclusive one shows up.
    const std::vector<Case> cases = {
        {0.0f, 0, 0.05, 0.8},  {0.32f, 0, 0.05, 0.8}, {0.33f, 1, 0.05, 0.7},
        {0.65f, 1, 0.05, 0.7}, {0.66f, 2, 0.29, 1.2}, {1.0f, 2, 0.29, 1.2},
    };
    const char* keys[] = {"inputRVector", "inputGVector", "inputBVector"};
    for (const Case& c : cases) {
        RecipeOutcome out = runRecipe("maplaid", gradientPicture(12, 10), c.m);
        SCOPED_TRACE(c.m);
        auto matrix = out.recordsOf("CIColorMatrix");
        ASSERT_EQ(matrix.size(), 1u);
        for (int k = 0; k < 3; ++k) {
            // Starts as the vector that blanks a channel; the channel that is kept gets a 1 at its
            // own place, so it stays where it was and is neither moved nor mixed. For 0.33 the
            // green row is (0, 1, 0, 0) and the red and blue rows are zero.
            ci::Vector expected(0, 0, 0, 0);
            if (k == c.channel)
                expected = k == 0 ? ci::Vector(1, 0, 0, 0) : k == 1 ? ci::Vector(0, 1, 0, 0) : ci::Vector(0, 0, 1, 0);
            EXPECT_EQ(vectorOf(matrix[0], keys[k]), expected) << keys[k];
        }
        auto controls = out.recordsOf("CIColorControls");
        ASSERT_EQ(controls.size(), 2u);
        // Entry 0 is the earlier step with saturation 0, which removes the colour. The brightness
        // and contrast that go with the chosen channel belong to the second one.
        expectNumber(controls[1], kCIInputSaturationKey, 1, NumberType::Int);
        expectNumber(controls[1], kCIInputBrightnessKey, c.brightness, NumberType::Double);
        expectNumber(controls[1], kCIInputContrastKey, c.contrast, NumberType::Double);
    }
}

// moop's layer colours change at 0.33 and 0.66; every mode uses each colour once.
TEST(RecipesA, MoopColourOrderByStrength) {
    const ci::Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    struct Case {
        float m;
        std::vector<ci::Color> colours;
    };
    // Each band's order is the one before it turned by one place: blue, red, green becomes green,
    // blue, red and then red, green, blue. The colour sequence therefore identifies the band.
    const std::vector<Case> cases = {
        {0.0f, {blue, red, green}},  {0.32f, {blue, red, green}}, {0.33f, {green, blue, red}},
        {0.65f, {green, blue, red}}, {0.66f, {red, green, blue}}, {1.0f, {red, green, blue}},
    };
    for (const Case& c : cases) {
        RecipeOutcome out = runRecipe("moop", gradientPicture(12, 10), c.m);
        std::vector<ci::Color> colours;
        for (const FilterRecord& r : out.recordsOf("CIColorMonochrome")) {
            const ci::Value* v = r.find("inputColor");
            // Must be fatal, as the next line dereferences the pointer that color() returns.
            ASSERT_TRUE(v && v->color());
            colours.push_back(*v->color());
        }
        EXPECT_EQ(colours, c.colours) << c.m;
    }
}

// The three pixellations anchor their grid at (w / 2, w / 2), S's width on both axes.
TEST(RecipesA, SqareAnchorsEveryGridOnTheWidth) {
    // One strength for each version of sqare: two pixellations below 0.5 and one above make up the
    // three. The picture is wider than high so that (16, 16) can be told from its true centre,
    // (16, 12).
    for (float m : {0.2f, 0.7f}) {
        // The draw of 4 is used by the version below 0.5; the other one makes no draw and leaves
        // it in the source.
        RecipeOutcome out = runRecipe("sqare", gradientPicture(32, 24), m, {4});
        ASSERT_EQ(out.recordsOf("CIPixellate").size(), m < 0.5f ? 2u : 1u);
        for (const FilterRecord& r : out.recordsOf("CIPixellate"))
            EXPECT_EQ(vectorOf(r, kCIInputCenterKey), ci::Vector(16, 16)) << m;
    }
}

// --- Random draws -------------------------------------------------------------------------

TEST(RecipesA, DrawsInTheOrderTheRecipesMakeThem) {
    struct Case {
        const char* recipe;
        float m;
        std::vector<Draw> draws;
    };
    // A draw record holds its kind and the two ends of its range, not the number returned, so the
    // comparison covers what was asked for and in which order. Scripted numbers are handed out in
    // that same order, which is why a swapped pair of draws would also upset the tests that supply
    // them.
    const Draw tilt{Kind::Double, 0, 1};
    const Draw gain{Kind::Double, 0.85, 1};
    // sqare draws only in its version below 0.5, hence the empty list at 0.5. For arguable, 30m +
    // 20 gives 20 at m = 0 and 50 at m = 1 as the upper end.
    const std::vector<Case> cases = {
        {"sqare", 0.49f, {{Kind::Double, 0, 10}}},
        {"sqare", 0.5f, {}},
        {"ouibak", 0.5f, {{Kind::Double, 1, 100}}},
        {"nethesca", 0.5f, {{Kind::Double, 0, 10}}},
        // i1, r1, i2, r2, i3, r3; the borders from 0 ... Int(30m) + 20.
        {"arguable", 0.0f, {{Kind::Int, 0, 20}, tilt, {Kind::Int, 0, 20}, tilt, {Kind::Int, 0, 20}, tilt}},
        {"arguable", 1.0f, {{Kind::Int, 0, 50}, tilt, {Kind::Int, 0, 50}, tilt, {Kind::Int, 0, 50}, tilt}},
        {"rib on", 0.5f, {gain, gain, gain}},
    };
    for (const Case& c : cases) {
        RecipeOutcome out = runRecipe(c.recipe, gradientPicture(32, 24), c.m);
        EXPECT_EQ(out.draws, c.draws) << c.recipe << " m=" << c.m;
    }
}

TEST(RecipesA, RecipesWithoutDrawsGiveTheSamePictureEveryTime) {
    for (const std::string& name : kRecipes)
        for (float m : {0.0f, 1.0f}) {
            // The height of 22 leaves two rows after the 20 that rib on and regerts take off.
            RecipeOutcome first = runRecipe(name, gradientPicture(24, 22), m);
            // Whether a recipe draws is read from the run itself, not from a list, because it can
            // depend on the strength: sqare draws at m = 0 but not at m = 1, so it is skipped for
            // one and compared for the other.
            if (!first.draws.empty()) continue;
            RecipeOutcome second = runRecipe(name, gradientPicture(24, 22), m);
            EXPECT_TRUE(samePixels(first.image, second.image)) << name << " m=" << m;
            EXPECT_EQ(first.lines, second.lines) << name << " m=" << m;
        }
}

// Each draw reaches the parameter it stands for, and other draws give another picture.
TEST(RecipesA, DrawsReachTheirStepsAndChangeThePicture) {
    struct Case {
        const char* recipe;
        float m;
        std::vector<double> draws, otherDraws;  // owned: a list's array would end with the table's braces
        const char* filter;
        int occurrence;
        // An empty key means that no number is checked for the row, just that the filter ran and
        // that the pictures differ.
        std::string_view key;
        double value;  // for the first draws
    };
    // The values show how each draw is used: sqare divides the width by it, 32 / 4 = 8; ouibak
    // takes a hundredth of it as the angle, 37 giving 0.37; nethesca adds a hundredth of it to the
    // right angle of the second line screen, 5 giving 0.05.
    const std::vector<Case> cases = {
        {"sqare", 0.3f, {4}, {7}, "CIPixellate", 1, kCIInputScaleKey, 32.0 / 4},
        {"ouibak", 0.5f, {37}, {80}, "CIDotScreen", 0, "inputAngle", 0.37},
        {"nethesca", 0.5f, {5}, {0}, "CILineScreen", 1, kCIInputAngleKey, std::numbers::pi / 2 + 0.05},
        {"rib on", 0.5f, {0.9, 0.95, 1.0}, {1.0, 0.85, 0.85}, "CIColorMatrix", 0, "", 0},
        {"arguable", 1.0f, {2, 0.0, 4, 1.0, 1, 0.5}, {3, 1.0, 1, 0.0, 2, 0.2}, "CILightenBlendMode", 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe);
        RecipeOutcome out = runRecipe(c.recipe, gradientPicture(32, 24), c.m, c.draws);
        RecipeOutcome other = runRecipe(c.recipe, gradientPicture(32, 24), c.m, c.otherDraws);
        // samePixels is also false when the sizes differ. That happens for arguable, whose largest
        // border is 4 in the first run and 3 in the second; for sqare the size stays 32 by 24 and
        // the pixels themselves must change.
        EXPECT_FALSE(samePixels(out.image, other.image));
        auto records = out.recordsOf(c.filter);
        ASSERT_GT(records.size(), static_cast<std::size_t>(c.occurrence));
        if (!c.key.empty())
            expectNumber(records[static_cast<std::size_t>(c.occurrence)], c.key, c.value, NumberType::Double);
    }
    // rib on's gains scale their channels and lift them by a tenth of themselves.
    RecipeOutcome rib = runRecipe("rib on", gradientPicture(32, 24), 0.5f, {0.9, 0.95, 1.0});
    // A copy, not a reference: recordsOf returns a temporary vector, and a reference into it would
    // dangle after this statement.
    const FilterRecord matrix = rib.recordsOf("CIColorMatrix").at(0);
    EXPECT_EQ(vectorOf(matrix, "inputRVector"), ci::Vector(0.9, 0, 0, 0));
    EXPECT_EQ(vectorOf(matrix, "inputGVector"), ci::Vector(0, 0.95, 0, 0));
    EXPECT_EQ(vectorOf(matrix, "inputBVector"), ci::Vector(0, 0, 1.0, 0));
    // The bias is a tenth of the gain, so the red value c comes out as 0.9c + 0.09. The products
    // are not exact in binary, hence the small tolerance for x, y and z.
    ci::Vector bias = vectorOf(matrix, "inputBiasVector");
    EXPECT_NEAR(bias.x, 0.09, 1e-12);
    EXPECT_NEAR(bias.y, 0.095, 1e-12);
    EXPECT_NEAR(bias.z, 0.1, 1e-12);
    EXPECT_EQ(bias.w, 0);
}

// --- Edges ---------------------------------------------------------------------------------

// Insets larger than the picture end the recipe at the crop: U comes back and
// one line names the recipe and the step.
TEST(RecipesA, APictureTooSmallForTheInsetsGivesU) {
    struct Case {
        const char* recipe;
        int w, h;
        const char* line;
    };
    // The cuts leave nothing in these rows. rib on at 20 by 30 keeps 20 - 20 = 0 columns although
    // 10 rows would remain, so one empty side is enough. darked at 12 by 10 comes to 12 + 24 - 40
    // = -4, and nethesca would start at (15, 15), beyond a picture of 12 by 10.
    const std::vector<Case> cases = {
        {"rib on", 12, 10, "rib on: no image from croppedImage"},
        {"rib on", 20, 30, "rib on: no image from croppedImage"},  // exactly 20 wide leaves nothing
        {"regerts", 12, 10, "regerts: no image from croppedImage"},
        {"regerts", 3, 2, "regerts: no image from croppedImage"},
        {"darked", 12, 10, "darked: no image from croppedImage"},
        {"darked", 1, 1, "darked: no image from croppedImage"},
        {"nethesca", 12, 10, "nethesca: no image from croppedImage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.recipe) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        img::Image picture = gradientPicture(c.w, c.h);
        RecipeOutcome out = runRecipe(c.recipe, picture, 0.5f);
        // U is the picture as it was handed in, not a half-finished stage of the recipe.
        EXPECT_TRUE(samePixels(out.image, picture));
        EXPECT_EQ(failureLines(out.lines), 1u);
        // Counting the exact text, instead of comparing the whole list, leaves room for lines that
        // a recipe prints before it reaches the crop. The name line must be missing, because it
        // belongs to a completed run.
        EXPECT_EQ(std::count(out.lines.begin(), out.lines.end(), c.line), 1);
        EXPECT_EQ(std::count(out.lines.begin(), out.lines.end(), std::string(c.recipe) + " filtered"), 0);
    }
}

// A picture of a few pixels runs every other recipe through to its name line.
TEST(RecipesA, RecipesWithoutInsetsRunOnAFewPixels) {
    for (const std::string& name : kRecipes) {
        // These four cut a fixed amount and cannot finish on so few pixels. arguable may stay:
        // with a dry source its borders and angles are 0, so it cuts nothing.
        if (name == "rib on" || name == "regerts" || name == "darked" || name == "nethesca") continue;
        for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2}}) {
            RecipeOutcome out = runRecipe(name, gradientPicture(w, h), 0.5f);
            EXPECT_EQ(failureLines(out.lines), 0u) << name << " " << w << "x" << h;
            // geoh announces itself as "goeh filtered", so both spellings are counted and together
            // must give exactly one name line.
            EXPECT_EQ(std::count(out.lines.begin(), out.lines.end(), name + " filtered") +
                          std::count(out.lines.begin(), out.lines.end(), "goeh filtered"),
                      1)
                << name;
            EXPECT_TRUE(out.image.hasBitmap()) << name;
        }
    }
}

// A draw of 0 would make sqare's second grid infinitely coarse; it stays finite.
TEST(RecipesA, SqareRandomScaleNeverDividesByZero) {
    // The scripted 0 is the divisor of the second grid's scale, the same draw that gives 32 / 4 =
    // 8 elsewhere.
    RecipeOutcome out = runRecipe("sqare", gradientPicture(32, 24), 0.2f, {0.0});
    auto grids = out.recordsOf("CIPixellate");
    ASSERT_EQ(grids.size(), 2u);
    // Makes sure the number exists before the next line dereferences it.
    ASSERT_TRUE(grids[1].number(kCIInputScaleKey));
    double scale = grids[1].number(kCIInputScaleKey)->value;
    EXPECT_TRUE(std::isfinite(scale));
    // 32 x 10 = 320 corresponds to a divisor of 0.1, so the divisor used in place of 0 may be at
    // most that. The exact lower limit is left open.
    EXPECT_GE(scale, 32.0 * 10);  // coarser than the picture: one mean per quarter about the anchor
    EXPECT_EQ(failureLines(out.lines), 0u);
    EXPECT_EQ(out.image.pixelWidth(), 32);
    EXPECT_EQ(out.image.pixelHeight(), 24);
}

// arguable's border range Int(30m) + 21 never falls below one value, and a
// strength far out of range neither overflows nor ends the recipe early.
TEST(RecipesA, ArguableAlwaysHasABorderRange) {
    struct Case {
        float m;
        double highest;
    };
    // At -0.69 the product 30m is -20.7, which is cut towards zero to -20, and -20 + 20 gives an
    // upper end of 0. At -5 the sum would be -130 and is held at 0, so the range still contains
    // one value. -1e30 does not fit into an integer at all and must be limited before the
    // conversion. At 2 the formula runs on past the usual range: 60 + 20 = 80.
    const std::vector<Case> cases = {{-0.69f, 0}, {-0.7f, 0}, {-5.0f, 0}, {-1e30f, 0}, {2.0f, 80}};
    for (const Case& c : cases) {
        RecipeOutcome out = runRecipe("arguable", gradientPicture(24, 20), c.m);
        SCOPED_TRACE(c.m);
        ASSERT_EQ(out.draws.size(), 6u);
        // The even entries are the borders; the odd ones between them are the angle draws, whose
        // range does not depend on m.
        for (std::size_t k = 0; k < 6; k += 2) EXPECT_EQ(out.draws[k], (Draw{Kind::Int, 0, c.highest}));
        EXPECT_TRUE(out.image.hasBitmap());
    }
    // 30 x 1e30 is finite as a float but far beyond a 64-bit integer. The test asks for a positive
    // upper end and a finished picture, and leaves open where the limit lies.
    RecipeOutcome huge = runRecipe("arguable", gradientPicture(24, 20), 1e30f);
    ASSERT_EQ(huge.draws.size(), 6u);
    EXPECT_GT(huge.draws[0].high, 0);
    EXPECT_TRUE(huge.image.hasBitmap());
}

// A strength that is not a number counts as 0: the same picture, lines and parameters.
TEST(RecipesA, NonFiniteStrengthRunsAsZero) {
    const float nonFinite[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
    for (const std::string& name : kRecipes) {
        // One run at 0 serves as the reference for the three strengths that are not finite.
        RecipeOutcome zero = runRecipe(name, gradientPicture(24, 20), 0.0f);
        for (float m : nonFinite) {
            RecipeOutcome out = runRecipe(name, gradientPicture(24, 20), m);
            SCOPED_TRACE(name + " m=" + std::to_string(m));
            EXPECT_TRUE(samePixels(out.image, zero.image));
            // sqare and bewi print their strength, so equal lines also show that the value was
            // replaced before it was printed and not just inside the formulas.
            EXPECT_EQ(out.lines, zero.lines);
            // Covers the ranges derived from the strength, such as arguable's borders, which must
            // be 0 to 20 as at m = 0.
            EXPECT_EQ(out.draws, zero.draws);
        }
    }
}

// The strength reaches the formulas as it is handed in, inside the range and out of it.
TEST(RecipesA, StrengthIsUsedUnchanged) {
    // Two strengths inside 0 to 1 and one on either side of it; a clamp to that range would pass
    // the first two and fail the others.
    for (float m : {0.3f, 0.77f, 2.0f, -0.5f}) {
        SCOPED_TRACE(m);
        RecipeOutcome dolce = runRecipe("dolce", gradientPicture(12, 10), m);
        // The formula comes to m + 1: a strength of 2 must give 3 and -0.5 must give 0.5. With a
        // clamp they would be 2 and 1.
        expectNumber(dolce.recordsOf("CIVibrance").at(0), "inputAmount", (0.5f * m + 0.5f) * 2.0f, NumberType::Float);
        RecipeOutcome rondy = runRecipe("rondy", gradientPicture(12, 10), m);
        expectNumber(rondy.recordsOf("CIBumpDistortion").at(0), kCIInputScaleKey, 0.08f * m + 0.01f, NumberType::Float);
        // regerts takes 20 off each axis, so it gets the larger picture; the 12 by 10 one used
        // above would end at its crop.
        RecipeOutcome regerts = runRecipe("regerts", gradientPicture(32, 24), m);
        expectNumber(regerts.recordsOf("CICMYKHalftone").at(0), "inputWidth", 30.0f * m + 20.0f, NumberType::Float);
    }
    RecipeOutcome bewi = runRecipe("bewi", gradientPicture(12, 10), 0.3f);
    // The single-precision 0.3 is printed in its short form, not with the digits it has as a
    // double.
    EXPECT_EQ(bewi.lines.front(), "modulation 0.3");
}

// booty's last colour dodge has no backdrop: it lays K over transparent, which is K.
TEST(RecipesA, ColourDodgeWithoutBackdropGivesItsInput) {
    img::Image picture = gradientPicture(6, 4);
    ci::Filter dodge = ci::Filter::named("CIColorDodgeBlendMode");
    ASSERT_TRUE(dodge);
    auto input = ci::Image::fromImage(picture);
    ASSERT_TRUE(input);
    // The input image is the one value set; the background stays unset, which is the case this
    // test is about.
    dodge.setValue(kCIInputImageKey, *input);
    auto output = dodge.outputImage();
    ASSERT_TRUE(output);
    auto rendered = ci::Context().render(*output);
    ASSERT_TRUE(rendered);
    // The bytes must match exactly after rendering. The gradient is opaque throughout, so storing
    // it premultiplied does not round its colours and cannot hide or cause a difference.
    EXPECT_TRUE(samePixels(*rendered, picture));

    // And booty's run goes on from it at K's size, in both versions.
    for (float m : {0.2f, 0.8f}) {
        // One strength for each version of booty. The last line printed is the height before the
        // cut, 20.0, and it appears in both versions only if the run got past the dodge to its
        // end.
        RecipeOutcome out = runRecipe("booty", gradientPicture(24, 20), m);
        EXPECT_EQ(failureLines(out.lines), 0u) << m;
        EXPECT_EQ(out.lines.back(), "20.0") << m;
    }
}

}  // namespace
}  // namespace treatments::testing
