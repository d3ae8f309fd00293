// The recipes from "safrano" to "cainswoe" and "example model": result
// sizes, console lines, the parameters their filters get at the ends of the
// strength's range, their random draws, and the guards on pictures and
// strengths that would leave a grid, a ratio or an offset without meaning.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "InsaturatorFixture.h"
#include "platform/foundation/NumberText.h"

namespace treatments::testing {
namespace {

using K = ScriptedRandomSource::Kind;
using T = ci::NumberType;
using fnd::numberText;

// Used as a strength in the parameter table and the grid table. A NaN compares unequal to itself,
// so a run at this strength has to be looked up by its text and not by the float.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The closing lines of a recipe on an upright picture of scale 1.
std::vector<std::string> closingLines(int w, int h, int resultW, int resultH, const std::string& name) {
    // Whole pixel counts gain ".0" by hand because the logged line prints sizes as decimals.
    // std::to_string on a double would give six digits, "64.000000" in place of "64.0".
    auto pts = [](int v) { return std::to_string(v) + ".0"; };
    return {"size of picture = <image (" + pts(w) + ", " + pts(h) + ") scale 1.0 orientation up> -> (" + pts(resultW) +
                ", " + pts(resultH) + ")",
            name + " filtered"};
}

// Returns the last n lines in their original order, so that recipes which log their own steps
// first can still be checked on how they end.
std::vector<std::string> lastLines(const RecipeOutcome& o, std::size_t n) {
    // With fewer than n lines, stepping back n from end() would pass begin(), which is undefined.
    // Handing back what there is makes the caller's comparison fail with a readable difference
    // instead.
    if (o.lines.size() < n) return o.lines;
    return std::vector<std::string>(o.lines.end() - static_cast<std::ptrdiff_t>(n), o.lines.end());
}

std::size_t countLinesStartingWith(const RecipeOutcome& o, const std::string& prefix) {
    std::size_t n = 0;
    // rfind with a start position of 0 can match at the very beginning and nowhere else, and it
    // stops there instead of scanning the whole line. The comparison adds 1 for a match and 0
    // otherwise.
    for (const auto& line : o.lines) n += line.rfind(prefix, 0) == 0;
    return n;
}

// A picture whose left and right halves (or top and bottom) are two greys.
img::Image halves(int w, int h, std::uint8_t first, std::uint8_t second, bool leftRight) {
    // Filled row by row, four bytes a pixel with full alpha, so a 64 by 48 picture ends with 12288
    // bytes. The loops must keep y outside and x inside for the bytes to match the width and
    // height given below.
    img::PixelBytes rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The split uses integer division, so an odd side gives its middle column or row to
            // the second grey: at w = 5 the first grey takes columns 0 and 1, the second 2 to 4.
            // The calls here use even sides.
            const std::uint8_t g = (leftRight ? x < w / 2 : y < h / 2) ? first : second;
            rgba.insert(rgba.end(), {g, g, g, 255});
        }
    return img::Image::fromRGBA(w, h, std::move(rgba));
}

// The common 64 by 48 input, built on the first call and shared by reference from then on.
// Expected numbers throughout the tests derive from these sides, so changing them means
// recomputing the tables.
const img::Image& landscape() {
    static const img::Image picture = gradientPicture(64, 48);
    return picture;
}

// Runs the recipes at the ends of the strength's range and compares both the pixel size and the
// closing log lines. The expected sizes are plain subtractions: 64 - 2 and 48 - 2 give 62 by 46,
// less 20 gives 44 by 28, less 40 gives 24 by 8.
TEST(RecipesB, ResultSizesAndClosingLines) {
    struct Case {
        const char* name;
        float m;
        int w, h;  // the result
    };
    // From 64 by 48: U's size, U less 2, U less 20 or U less 40 as each recipe cuts.
    const std::vector<Case> cases = {
        {"AchDr", 0, 64, 48},     {"AchDr", 1, 64, 48},         {"semi", 0, 24, 8},
        {"semi", 1, 24, 8},       {"morkmall", 0, 64, 48},      {"morkmall", 1, 64, 48},
        {"habaen", 1, 44, 28},    {"bomber baba", 0, 64, 48},   {"bomber baba", 1, 64, 48},
        {"komop", 0, 62, 46},     {"komop", 1, 62, 46},         {"isla", 0, 44, 28},
        {"isla", 1, 44, 28},      {"Ondo", 0, 64, 48},          {"Ondo", 1, 64, 48},
        {"Herate", 0, 64, 48},    {"Herate", 1, 64, 48},        {"gulbul", 0, 64, 48},
        {"gulbul", 1, 64, 48},    {"karbad bob", 0, 64, 48},    {"karbad bob", 1, 64, 48},
        {"crunneshy", 0, 44, 28}, {"crunneshy", 1, 44, 28},     {"cainswoe", 0, 44, 28},
        {"cainswoe", 1, 44, 28},  {"example model", 0, 44, 28}, {"example model", 1, 44, 28},
    };
    for (const Case& c : cases) {
        // A name and strength are put into each failure message below, since a loop over a table
        // would otherwise not show which row failed.
        RecipeOutcome o = runRecipe(c.name, landscape(), c.m);
        const std::string what = std::string(c.name) + " at m = " + numberText(c.m);
        EXPECT_EQ(o.image.pixelWidth(), c.w) << what;
        EXPECT_EQ(o.image.pixelHeight(), c.h) << what;
        EXPECT_EQ(o.image.scale(), 1.0) << what;
        // Just the last two lines are compared, because some recipes log their steps first;
        // morkmall, for one, writes a line for each grid cell. At scale 1.0 the points in the text
        // equal the pixels in the table.
        EXPECT_EQ(lastLines(o, 2), closingLines(64, 48, c.w, c.h, c.name)) << what;
    }
    // safrano cuts 10 points from each edge of its last blend, which the blur has spread.
    RecipeOutcome safrano = runRecipe("safrano", landscape(), 0);
    const int w = safrano.image.pixelWidth(), h = safrano.image.pixelHeight();
    // The exact width depends on how far the blur reaches, so it is bounded and not fixed. Cutting
    // 64 by 48 itself would leave 44, so a larger width shows that the extent had grown before the
    // cut.
    EXPECT_GT(w, 44);
    // The growth must be the same on both axes: whatever the width gains over 64, the height gains
    // over 48. A width of 70 would need a height of 54.
    EXPECT_EQ(w - 64, h - 48);
    // Compares the entire log, not its tail, so safrano may write nothing beyond the two closing
    // lines.
    EXPECT_EQ(safrano.lines, closingLines(64, 48, w, h, "safrano"));
}

// The box around a turned rectangle is larger than the rectangle: 64 by 48 turned by 0.2 radians
// needs about 72.3 across. These runs check that the result is still cut to the untilted size, for
// tilts of both signs.
TEST(RecipesB, TiltedRecipesKeepTheirSizeWhateverTheTilt) {
    for (double tilt : {-0.2, -0.13, 0.07, 0.2}) {
        // The list scripts the random draws in the order the recipe asks for them. The tilt under
        // test is morkmall's third draw, so 0.5 and 0.0 fill the two before it.
        RecipeOutcome o = runRecipe("morkmall", landscape(), 0.5f, {0.5, 0.0, tilt});
        EXPECT_EQ(o.image.pixelWidth(), 64) << "morkmall " << tilt;
        EXPECT_EQ(o.image.pixelHeight(), 48) << "morkmall " << tilt;
    }
    for (double tilt : {-0.4, -0.17, 0.05, 0.31, 0.4}) {
        RecipeOutcome o = runRecipe("komop", landscape(), 0.5f, {tilt});
        EXPECT_EQ(o.image.pixelWidth(), 62) << "komop " << tilt;
        EXPECT_EQ(o.image.pixelHeight(), 46) << "komop " << tilt;
    }
    // Ondo draws its tilt from -0.8 to 0.8, so the first and last values here are the ends of that
    // range, where the canvas has to grow the most.
    for (double tilt : {-0.8, -0.3, 0.45, 0.8}) {
        RecipeOutcome o = runRecipe("Ondo", landscape(), 0.5f, {tilt});
        EXPECT_EQ(o.image.pixelWidth(), 64) << "Ondo " << tilt;
        EXPECT_EQ(o.image.pixelHeight(), 48) << "Ondo " << tilt;
    }
}

// One listed parameter of the n-th filter of that name in a run.
struct Parameter {
    const char* recipe;
    float m;
    const char* filter;
    // Counts from 0 among the records of this filter name alone, so adding or removing a filter of
    // the same name earlier in a recipe shifts the rows after it, while filters of other names
    // don't.
    std::size_t occurrence;
    const char* key;
    double value;
    // The number type is pinned along with the value: 1 as an Int and 1.0 as a Float are different
    // expectations, so a change of literal or cast in a recipe shows up here.
    T type;
};

// Each row names one filter parameter and what it must be at a given strength. Rows sharing a
// recipe and strength are checked against a single run, and ratios are left as written, such as 48
// / 30.0 for 1.6, to show which side they come from.
TEST(RecipesB, ParametersAtBothEndsOfTheStrength) {
    // From 64 by 48: the shorter side 48, the longer 64; Ondo's tilt drawn as 0
    // leaves its canvas at 64 by 48, Herate's angles are drawn as 50 and 25.
    const double pi = std::numbers::pi;
    // An occurrence can mark the last of a series: habaen at m = 1 has 7 cells a side, hence 49
    // blurs, and number 48 is the final one. Its radius is ((1 - 1) 1.5 + 1) (64 / 7) / 6, about
    // 1.524, the same as for the first.
    const std::vector<Parameter> cases = {
        {"safrano", 0, "CIEdgeWork", 0, "inputRadius", 48 / 30.0, T::Double},
        {"safrano", 0, "CIEdgeWork", 1, "inputRadius", 48 / 50.0, T::Double},
        {"safrano", 0, "CIEdgeWork", 2, "inputRadius", 48 / 40.0, T::Double},
        {"safrano", 0, "CIEdgeWork", 3, "inputRadius", 48 / 70.0, T::Double},
        {"safrano", 0, "CIGaussianBlur", 0, "inputRadius", 4.8, T::Double},
        {"safrano", 0, "CIGaussianBlur", 1, "inputRadius", 2.5, T::Float},
        {"safrano", 0, "CIGaussianBlur", 3, "inputRadius", 2.5, T::Float},
        {"safrano", 0, "CILineScreen", 1, "inputAngle", pi / 2, T::Double},
        {"safrano", 1, "CIEdgeWork", 0, "inputRadius", 48 / 20.0, T::Double},
        {"safrano", 1, "CIEdgeWork", 1, "inputRadius", 48 / 40.0, T::Double},
        {"safrano", 1, "CIEdgeWork", 2, "inputRadius", 48 / 30.0, T::Double},
        {"safrano", 1, "CIEdgeWork", 3, "inputRadius", 48 / 60.0, T::Double},
        {"safrano", 1, "CIGaussianBlur", 1, "inputRadius", 3.5, T::Float},
        {"safrano", 1, "CIGaussianBlur", 3, "inputRadius", 3.5, T::Float},

        {"AchDr", 0, "CIBumpDistortion", 0, "inputScale", 0.01, T::Float},
        {"AchDr", 0, "CIBumpDistortion", 0, "inputRadius", 64, T::Double},
        {"AchDr", 0, "CIBloom", 0, "inputIntensity", 0.5, T::Double},
        {"AchDr", 0, "CIColorControls", 0, "inputSaturation", 1, T::Int},
        {"AchDr", 0, "CIColorControls", 0, "inputBrightness", 0.3, T::Double},
        {"AchDr", 0, "CIColorControls", 0, "inputContrast", 0.7, T::Double},
        {"AchDr", 0, "CIHighlightShadowAdjust", 0, "inputHighlightAmount", 0.1, T::Float},
        {"AchDr", 0, "CIHighlightShadowAdjust", 0, "inputShadowAmount", 0.5, T::Float},
        {"AchDr", 0, "CIEdgeWork", 0, "inputRadius", 48 / 30.0, T::Double},
        {"AchDr", 0, "CIColorControls", 1, "inputSaturation", 2, T::Int},
        {"AchDr", 0, "CIColorControls", 1, "inputBrightness", 0, T::Float},
        {"AchDr", 0, "CIColorControls", 1, "inputContrast", 1, T::Int},
        {"AchDr", 1, "CIBumpDistortion", 0, "inputScale", 0.03, T::Float},
        {"AchDr", 1, "CIHighlightShadowAdjust", 0, "inputHighlightAmount", 0.4, T::Float},
        {"AchDr", 1, "CIHighlightShadowAdjust", 0, "inputShadowAmount", 1.0, T::Float},
        {"AchDr", 1, "CIEdgeWork", 0, "inputRadius", 48 / 20.0, T::Double},
        {"AchDr", 1, "CIColorControls", 1, "inputBrightness", -0.02, T::Float},

        {"semi", 0, "CIBumpDistortion", 0, "inputScale", -0.1, T::Float},
        {"semi", 0, "CIBumpDistortion", 1, "inputScale", 0.1, T::Float},
        {"semi", 0, "CIBumpDistortion", 2, "inputScale", -0.025, T::Float},
        {"semi", 0, "CIColorControls", 0, "inputSaturation", 0.7, T::Double},
        {"semi", 0, "CIColorControls", 0, "inputContrast", 1, T::Int},
        {"semi", 1, "CIBumpDistortion", 0, "inputScale", -0.15, T::Float},
        {"semi", 1, "CIBumpDistortion", 1, "inputScale", 0.05, T::Float},
        {"semi", 1, "CIBumpDistortion", 2, "inputScale", 0.025, T::Float},

        {"morkmall", 0, "CIColorControls", 0, "inputBrightness", 0.28, T::Double},
        {"morkmall", 0, "CIColorControls", 0, "inputContrast", 0.95, T::Double},
        {"morkmall", 0, "CIColorControls", 1, "inputBrightness", 0.1, T::Double},
        {"morkmall", 0, "CIColorControls", 2, "inputContrast", 0.87, T::Double},

        // Blur radius ((1 - m) 1.5 + 1) cw / 6 with cells 64 / n wide.
        {"habaen", 1, "CIGaussianBlur", 0, "inputRadius", 64 / 7.0 / 6, T::Double},
        {"habaen", 1, "CIGaussianBlur", 48, "inputRadius", 64 / 7.0 / 6, T::Double},

        {"bomber baba", 0, "CIZoomBlur", 0, "inputAmount", 5, T::Float},
        {"bomber baba", 0, "CIZoomBlur", 1, "inputAmount", 5, T::Float},
        {"bomber baba", 1, "CIZoomBlur", 1, "inputAmount", 8, T::Float},

        {"komop", 0, "CIExposureAdjust", 0, "inputEV", 12, T::Float},
        {"komop", 0, "CIExposureAdjust", 2, "inputEV", 12, T::Float},
        {"komop", 1, "CIExposureAdjust", 1, "inputEV", 5, T::Float},

        {"isla", 0, "CIBumpDistortion", 0, "inputScale", 0.008, T::Float},
        {"isla", 0, "CIBumpDistortion", 1, "inputScale", 0.008, T::Float},
        {"isla", 0, "CIExposureAdjust", 0, "inputEV", 0.6, T::Float},
        {"isla", 0, "CIVignetteEffect", 0, "inputRadius", 24, T::Double},
        {"isla", 1, "CIBumpDistortion", 0, "inputScale", 0.008 - 0.00781, T::Float},
        {"isla", 1, "CIBumpDistortion", 1, "inputScale", 0.008 - 0.0078, T::Float},
        {"isla", 1, "CIExposureAdjust", 0, "inputEV", 1.0, T::Float},

        {"Ondo", 0, "CIColorControls", 0, "inputSaturation", 1, T::Int},
        {"Ondo", 0, "CIColorControls", 0, "inputContrast", 0.9, T::Double},
        {"Ondo", 0, "CICircularScreen", 0, "inputSharpness", 0.0405, T::Float},
        {"Ondo", 0, "CICircularScreen", 0, "inputWidth", 32, T::Double},
        {"Ondo", 0, "CICircularScreen", 1, "inputSharpness", 0.0195, T::Float},
        {"Ondo", 0, "CICircularScreen", 1, "inputWidth", 64 / 1.4, T::Double},
        {"Ondo", 1, "CICircularScreen", 0, "inputSharpness", 0.0305, T::Float},
        {"Ondo", 1, "CICircularScreen", 1, "inputSharpness", 0.0295, T::Float},

        {"Herate", 0, "CIVignette", 0, "inputIntensity", -1, T::Int},
        {"Herate", 0, "CIVignette", 2, "inputIntensity", -1, T::Int},
        {"Herate", 0, "CIVignette", 3, "inputIntensity", 1, T::Int},
        {"Herate", 0, "CIVignette", 5, "inputRadius", 1.3, T::Double},
        {"Herate", 0, "CIBumpDistortion", 0, "inputScale", 0.385, T::Float},
        {"Herate", 0, "CIBumpDistortion", 0, "inputRadius", 64, T::Double},
        {"Herate", 0, "CIBumpDistortion", 1, "inputScale", -0.88, T::Float},
        {"Herate", 0, "CIDotScreen", 0, "inputWidth", 2, T::Float},
        {"Herate", 0, "CIDotScreen", 0, "inputAngle", 0.5, T::Double},
        {"Herate", 0, "CIDotScreen", 0, "inputSharpness", 0.3, T::Double},
        {"Herate", 0, "CIHatchedScreen", 0, "inputAngle", 0.25, T::Double},
        {"Herate", 0, "CIHatchedScreen", 0, "inputWidth", 2, T::Float},
        {"Herate", 1, "CIBumpDistortion", 0, "inputScale", 0.35, T::Float},
        {"Herate", 1, "CIBumpDistortion", 1, "inputScale", -0.8, T::Float},
        {"Herate", 1, "CIDotScreen", 0, "inputWidth", 0.5, T::Float},
        {"Herate", 1, "CIHatchedScreen", 0, "inputWidth", 0.5, T::Float},

        // Edge work at S's width in points over 40, times 1.5.
        {"gulbul", 0, "CIEdgeWork", 0, "inputRadius", 2.4, T::Double},
        {"gulbul", 0, "CIEdgeWork", 2, "inputRadius", 2.4, T::Double},
        {"gulbul", 0, "CIGaussianBlur", 0, "inputRadius", 150, T::Int},
        {"gulbul", 1, "CIGaussianBlur", 2, "inputRadius", 150, T::Int},

        // Nine greyscale steps, the contrast boost, then the modulated boost.
        {"karbad bob", 0, "CIColorControls", 0, "inputSaturation", 0, T::Int},
        {"karbad bob", 0, "CIColorControls", 0, "inputBrightness", 0, T::Int},
        {"karbad bob", 0, "CIColorControls", 6, "inputSaturation", 1, T::Int},
        {"karbad bob", 0, "CIColorControls", 6, "inputBrightness", 0.5, T::Double},
        {"karbad bob", 0, "CIColorControls", 6, "inputContrast", 2, T::Int},
        {"karbad bob", 0, "CIColorControls", 10, "inputSaturation", 0.5, T::Float},
        {"karbad bob", 1, "CIColorControls", 10, "inputSaturation", 1.0, T::Float},

        {"crunneshy", 0, "CIColorControls", 0, "inputSaturation", 1.2, T::Double},
        {"crunneshy", 0, "CIColorControls", 0, "inputContrast", 4, T::Int},
        {"crunneshy", 1, "CIColorControls", 1, "inputSaturation", 2.2, T::Double},
        {"crunneshy", 1, "CIColorControls", 1, "inputBrightness", 0, T::Int},

        {"cainswoe", 0, "CIGaussianBlur", 0, "inputRadius", 100, T::Float},
        {"cainswoe", 0, "CIColorControls", 0, "inputSaturation", 0.2, T::Float},
        {"cainswoe", 0, "CIColorControls", 0, "inputBrightness", 0.1, T::Double},
        {"cainswoe", 1, "CIGaussianBlur", 0, "inputRadius", 60, T::Float},
        {"cainswoe", 1, "CIColorControls", 3, "inputSaturation", 1.0, T::Float},

        {"example model", 0, "CIVignette", 0, "inputRadius", 24, T::Double},
        {"example model", 0, "CIVignette", 0, "inputIntensity", 1, T::Int},
        {"example model", 0, "CIBumpDistortion", 0, "inputScale", -0.01, T::Float},
        {"example model", 0, "CIBumpDistortion", 0, "inputRadius", 64, T::Double},
        {"example model", 1, "CIBumpDistortion", 0, "inputScale", -0.015, T::Float},
        // A strength that is not a number counts as 0.
        {"example model", kNaN, "CIBumpDistortion", 0, "inputScale", -0.01, T::Float},
    };
    // Keeps finished runs by recipe and strength, so that the dozens of rows don't repeat whole
    // renders. The strength is stored as text because a NaN in a float key would break the
    // ordering std::map relies on.
    std::map<std::pair<std::string, std::string>, RecipeOutcome> runs;
    for (const Parameter& c : cases) {
        const std::string what = std::string(c.recipe) + " at m = " + numberText(c.m) + ", " + c.filter + " #" +
                                 std::to_string(c.occurrence) + " " + c.key;
        auto key = std::make_pair(std::string(c.recipe), numberText(c.m));
        if (!runs.count(key)) {
            const std::string recipe = c.recipe;
            // Ondo and Herate get scripted draws because listed parameters depend on them.
            // Herate's 50 appears as a dot screen angle of 0.5 and its 25 as a hatched screen
            // angle of 0.25; two different values also show which draw feeds which screen.
            runs.emplace(key, recipe == "Ondo"     ? runRecipe(c.recipe, landscape(), c.m, {0.0})
                              : recipe == "Herate" ? runRecipe(c.recipe, landscape(), c.m, {50.0, 25.0})
                                                   : runRecipe(c.recipe, landscape(), c.m));
        }
        const RecipeOutcome& o = runs.at(key);
        // A recipe that gave up partway would leave a shortened list of filters, and its
        // parameters would mean little. Checking the closing line first reports that cause
        // directly and ends the test.
        ASSERT_TRUE(o.lines.empty() || o.lines.back() == std::string(c.recipe) + " filtered") << what;
        const auto records = o.recordsOf(c.filter);
        // Has to be an ASSERT and come before the indexing below: an occurrence past the end would
        // read outside the vector.
        ASSERT_LT(c.occurrence, records.size()) << what;
        // expectNumber makes its checks in another function, where this row is unknown. The trace
        // attaches the row's text to the failures reported from there.
        SCOPED_TRACE(what);
        expectNumber(records[c.occurrence], c.key, c.value, c.type);
    }
}

// Covers what the number table can't hold: vector parameters, meaning the centres of distortions
// and blurs and the rows of colour matrices.
TEST(RecipesB, CentresAndVectorsOfTheirSteps) {
    RecipeOutcome semi = runRecipe("semi", landscape(), 0);
    const auto matrices = semi.recordsOf("CIColorMatrix");
    ASSERT_EQ(matrices.size(), 3u);
    // Each channel weighted by its own factor, fed by the others at b (0 here).
    EXPECT_EQ(vectorOf(matrices[0], "inputRVector"), ci::Vector(0.1, 0, 0, 0));
    // CIColorMatrix takes the dot product of a pixel's red, green, blue and alpha with each vector
    // to get that output channel. The red vector (0.1, 0, 0, 0) keeps a tenth of red, and this
    // green one passes green through unchanged.
    EXPECT_EQ(vectorOf(matrices[0], "inputGVector"), ci::Vector(0, 1, 0, 0));
    EXPECT_EQ(vectorOf(matrices[1], "inputRVector"), ci::Vector(1, 0, 0, 0));
    EXPECT_EQ(vectorOf(matrices[2], "inputBVector"), ci::Vector(0, 0, 1, 0));
    // The alpha vector picks alpha alone with weight 1, so the picture's opacity survives the
    // matrix.
    EXPECT_EQ(vectorOf(matrices[2], "inputAVector"), ci::Vector(0, 0, 0, 1));
    for (const auto& bump : semi.recordsOf("CIBumpDistortion"))
        EXPECT_EQ(vectorOf(bump, "inputCenter"), ci::Vector(32, 24));

    RecipeOutcome achDr = runRecipe("AchDr", landscape(), 0);
    const auto achDrMatrix = achDr.recordsOf("CIColorMatrix");
    ASSERT_EQ(achDrMatrix.size(), 1u);
    // The off-diagonal 0.2 feeds each channel from the other two. A grey of 0.5 comes out as 0.5 +
    // 0.1 + 0.1 = 0.7 in red, and the same in green.
    EXPECT_EQ(vectorOf(achDrMatrix[0], "inputRVector"), ci::Vector(1, 0.2, 0.2, 0));
    EXPECT_EQ(vectorOf(achDrMatrix[0], "inputGVector"), ci::Vector(0.2, 1, 0.2, 0));

    // gulbul's green and blue copies are made at half alpha.
    RecipeOutcome gulbul = runRecipe("gulbul", landscape(), 0);
    const auto gulbulMatrices = gulbul.recordsOf("CIColorMatrix");
    // The checks below pick matrices by position, so the total is fixed first. An extra matrix
    // would otherwise move them onto the wrong copy.
    ASSERT_EQ(gulbulMatrices.size(), 6u);
    EXPECT_EQ(vectorOf(gulbulMatrices[3], "inputAVector"), ci::Vector(0, 0, 0, 0.5));
    EXPECT_EQ(vectorOf(gulbulMatrices[4], "inputAVector"), ci::Vector(0, 0, 0, 0.5));
    EXPECT_EQ(vectorOf(gulbulMatrices[4], "inputBVector"), ci::Vector(0, 0, 1, 0));

    // bomber baba's second zoom blur is centred opposite the first about U's centre.
    RecipeOutcome bomber = runRecipe("bomber baba", landscape(), 1);
    const auto zooms = bomber.recordsOf("CIZoomBlur");
    ASSERT_EQ(zooms.size(), 2u);
    const ci::Vector first = vectorOf(zooms[0], "inputCenter"), second = vectorOf(zooms[1], "inputCenter");
    // Mirroring a point about the centre (32, 24) subtracts it from the full size: a first centre
    // of (20, 10) would need a second of (44, 38). The position of the first is left open; what
    // counts is the relation.
    EXPECT_EQ(second, ci::Vector(64 - first.x, 48 - first.y));
}

// Counts grid cells indirectly, through the traces a run leaves. Beyond the ordinary strengths it
// tries values such as 1e30, which no int can hold, so the grid size has to be limited before any
// conversion to a whole number.
TEST(RecipesB, GridsFollowTheStrengthAndNeverFallBelowOneCell) {
    struct Case {
        const char* recipe;
        float m;
        int cells;  // a side
        int w, h;   // the picture
    };
    const std::vector<Case> cases = {
        {"morkmall", 0, 18, 64, 48},
        {"morkmall", 0.5f, 15, 64, 48},
        {"morkmall", 1, 11, 64, 48},
        {"morkmall", kNaN, 18, 64, 48},
        {"morkmall", 3, 1, 64, 48},
        {"morkmall", 1e30f, 1, 64, 48},
        // Far below 0 the grid stops at the picture's pixels (here the in-range 18).
        {"morkmall", -1e30f, 18, 12, 12},
        {"habaen", 0, 14, 24, 24},
        {"habaen", 0.5f, 10, 64, 48},
        {"habaen", 1, 7, 64, 48},
        {"habaen", 3, 1, 64, 48},
        {"habaen", 1e30f, 1, 64, 48},
        // 62 by 44: cells rounded to whole points still start inside the picture at 15, 18 and 21 a side.
        {"bomber baba", 0, 15, 62, 44},
        {"bomber baba", 0.5f, 18, 62, 44},
        {"bomber baba", 1, 21, 62, 44},
        {"bomber baba", -3, 1, 62, 44},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.recipe) + " at m = " + numberText(c.m);
        RecipeOutcome o = runRecipe(c.recipe, gradientPicture(c.w, c.h), c.m);
        // The cast comes before the multiplication so that the product is formed in std::size_t,
        // matching the container sizes it is compared with. For 15 a side it is 225.
        const std::size_t cells = static_cast<std::size_t>(c.cells) * c.cells;
        // The recipes reveal their grids differently: morkmall through a log line for each cell,
        // habaen through a blur for each cell, bomber baba through its "section " lines.
        if (std::string(c.recipe) == "morkmall") {
            // One line per cell, column by column.
            ASSERT_EQ(o.lines.size(), cells + 2) << what;
            EXPECT_EQ(o.lines[0], "0 - 0") << what;
            EXPECT_EQ(o.lines[cells - 1], std::to_string(c.cells - 1) + " - " + std::to_string(c.cells - 1)) << what;
            if (c.cells > 1) {
                EXPECT_EQ(o.lines[1], "0 - 1") << what;
                EXPECT_EQ(o.lines[static_cast<std::size_t>(c.cells)], "1 - 0") << what;
            }
        } else if (std::string(c.recipe) == "habaen") {
            EXPECT_EQ(o.recordsOf("CIGaussianBlur").size(), cells) << what;
        } else {
            EXPECT_EQ(countLinesStartingWith(o, "section "), cells) << what;
        }
        EXPECT_EQ(o.lines.back(), std::string(c.recipe) + " filtered") << what;
    }
}

TEST(RecipesB, MorkmallDrawsShrinkAndTiltsInOrder) {
    // The strength is 1 and each scripted value lies inside the range asked for, near neither end.
    // The values themselves are not checked here; the requests are.
    RecipeOutcome o = runRecipe("morkmall", landscape(), 1, {0.3, 0.01, -0.1});
    // Comparing the whole list fixes the number of draws, their order and their bounds. The bounds
    // are float literals because the draws are of kind Float, and 0.05f is not the same number as
    // the double 0.05.
    EXPECT_EQ(o.draws, (std::vector<ScriptedRandomSource::Draw>{
                           {K::Float, 0, 1}, {K::Float, -0.05f, 0.05f}, {K::Float, -0.2f, 0.2f}}));
}

TEST(RecipesB, BomberBabaRanksItsCellsInTwoTiers) {
    struct Case {
        float m;
        std::size_t n, firstTier, secondTier;
        bool bytesLines;
        const char* incremental;
    };
    // N cells, o = trunc((N - 1) / 1.5): the first tier 0 ... o, the second
    // o + 1 ... N - 3, byte-length saturations only at m <= 0.5.
    const std::vector<Case> cases = {
        {0, 15, 150, 73, true, "incremental = 0.0044444444444444444"},
        {0.5f, 18, 216, 106, true, "incremental = 0.0030864197530864196"},
        {1, 21, 294, 145, false, "incremental = 0.0022675736961451248"},
    };
    for (const Case& c : cases) {
        RecipeOutcome o = runRecipe("bomber baba", gradientPicture(62, 44), c.m);
        const std::size_t N = c.n * c.n;
        EXPECT_EQ(countLinesStartingWith(o, "section "), N) << c.m;
        EXPECT_EQ(countLinesStartingWith(o, "size = [["), 1u) << c.m;
        EXPECT_EQ(countLinesStartingWith(o, "thethe1 "), c.firstTier) << c.m;
        EXPECT_EQ(countLinesStartingWith(o, "thethe2 "), c.secondTier) << c.m;
        EXPECT_EQ(countLinesStartingWith(o, "the currne = "), c.bytesLines ? c.secondTier : 0) << c.m;
        // Checks the table itself: 150 + 73 = 223 = 225 - 2. A mistyped row fails here instead of
        // looking like a fault in the recipe.
        EXPECT_EQ(c.firstTier + c.secondTier, N - 2) << c.m;
        // One colour adjustment for every cell drawn; the last two stay white.
        EXPECT_EQ(o.recordsOf("CIColorControls").size(), N - 2) << c.m;
        EXPECT_TRUE(std::find(o.lines.begin(), o.lines.end(), c.incremental) != o.lines.end()) << c.m;
        // The heaviest cell comes first, at full saturation and no added brightness.
        auto first = std::find_if(o.lines.begin(), o.lines.end(),
                                  [](const std::string& l) { return l.rfind("thethe1 ", 0) == 0; });
        // The line is dereferenced next, so a log without any "thethe1 " line must stop the test
        // here.
        ASSERT_NE(first, o.lines.end());
        EXPECT_NE(first->find(" :: 0 | 3.0 | 0.0"), std::string::npos) << *first;
        EXPECT_TRUE(o.draws.empty());
    }
}

// The vignette's centre depends on a ratio of the horizontal to the vertical light difference. The
// pictures make that ratio 0 / 0, a number over 0, and 0 over a number, and the centre must be
// finite in all three.
TEST(RecipesB, IslaLogsTheQuartersAndCentresItsVignetteByTheLight) {
    const double Uw = 64, Uh = 48;
    struct Case {
        const char* what;
        img::Image picture;
        ci::Vector centre;
    };
    // In the last row the ratio is 0 and the centre moves along y by 64 / 10, from 24 to 30.4. The
    // other two rows have a vertical difference of 0, so the offset is dropped and the centre
    // stays at (32, 24).
    const std::vector<Case> cases = {
        // Equal halves every way: no ratio, the vignette sits at the centre.
        {"uniform", img::Image::filled(64, 48, {120, 120, 120, 255}), ci::Vector(Uw / 2, Uh / 2)},
        // Top and bottom alike (their difference would round to 5.6e-17 summed
        // in the other order), left and right not: no finite ratio either.
        {"top-bottom symmetric", halves(64, 48, 10, 90, true), ci::Vector(Uw / 2, Uh / 2)},
        // Left and right alike: ratio 0, the centre a tenth of U's width below the middle.
        {"left-right symmetric", halves(64, 48, 10, 90, false), ci::Vector(Uw / 2, Uh / 2 + Uw / 10)},
    };
    for (const Case& c : cases) {
        RecipeOutcome o = runRecipe("isla", c.picture, 0.5f);
        // Two lines of isla's own and the two closing ones. A run that gave up early would differ,
        // and the indexing below relies on the count.
        ASSERT_EQ(o.lines.size(), 4u) << c.what;
        EXPECT_EQ(o.lines[0].rfind("color = [", 0), 0u) << c.what;
        EXPECT_EQ(o.lines[1].rfind("differential = h ", 0), 0u) << c.what;
        const auto vignette = o.recordsOf("CIVignetteEffect");
        ASSERT_EQ(vignette.size(), 1u) << c.what;
        const ci::Vector centre = vectorOf(vignette[0], "inputCenter");
        // A separate check so that a NaN or infinite centre is reported as such, and not just as a
        // distance from the expected point.
        EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y)) << c.what;
        EXPECT_NEAR(centre.x, c.centre.x, 1e-9) << c.what;
        EXPECT_NEAR(centre.y, c.centre.y, 1e-9) << c.what;
        EXPECT_EQ(o.image.pixelWidth(), 44) << c.what;
    }
    // The lines as they stand, on a uniform grey of 0.2.
    RecipeOutcome grey = runRecipe("isla", img::Image::filled(64, 48, {51, 51, 51, 255}), 0);
    // Luminosity is the square root of the weighted squares of the channels. 51 / 255 is 0.2 with
    // square 0.04, and the weights add up to 1, so the result is about 0.2. It is computed and not
    // typed because rounding may alter its last digits, which the log prints.
    const std::string L = numberText(std::sqrt(0.299 * 0.04 + 0.587 * 0.04 + 0.114 * 0.04));
    EXPECT_EQ(grey.lines[0], "color = [0.2, 0.2, 0.2, 1.0] - luminosity = " + L + " = " + L + " = " + L + " = " + L);
    // Equal halves give differences of 0 and a logged ratio of 0 / 0, so "nan" is the expected
    // text here, while the vignette's centre is kept clear of it.
    EXPECT_EQ(grey.lines[1], "differential = h 0.0 = v 0.0 - ratio nan - mean lum " + L);
}

TEST(RecipesB, OndoLogsItsCellsAndLeansItsScreensTowardTheLight) {
    // A uniform blue: every cell the same colour and luminosity.
    RecipeOutcome blue = runRecipe("Ondo", img::Image::filled(64, 48, {0, 0, 255, 255}), 0, {0.0});
    // With red and green at 0 the luminosity is sqrt(0.114), about 0.338, and the hue of pure blue
    // is 240 / 360 = 2 / 3. Both are formatted by numberText so that their digits match the log's.
    const std::string c = "RGBA 0.0 0.0 1.0 1.0", L = numberText(std::sqrt(0.114));
    // The nine equal entries are a grid of three by three, logged in groups of three. The whole
    // log is compared, so the order of the lines counts too.
    EXPECT_EQ(blue.lines,
              (std::vector<std::string>{
                  "colllooooorrrrsss " + c + " " + c + " " + c + " - " + c + " " + c + " " + c + " - " + c + " " + c +
                      " " + c,
                  "hue " + numberText(2.0 / 3),
                  "color = [0.0, 0.0, 1.0, 1.0] - luminosity = " + L + " " + L + " " + L + " | " + L + " " + L + " " +
                      L + " | " + L + " " + L + " " + L,
                  "max value is " + L, "hue " + numberText(2.0 / 3),
                  "size of picture = <image (64.0, 48.0) scale 1.0 orientation up> -> (64.0, 48.0)", "Ondo filtered"}));
    EXPECT_EQ(blue.draws, (std::vector<ScriptedRandomSource::Draw>{{K::Float, -0.8f, 0.8f}}));

    struct Case {
        const char* what;
        img::Image picture;
        int lean;  // -1 left, 0 centred, 1 right
    };
    const std::vector<Case> cases = {
        // No light anywhere: no offsets, both screens at the canvas centre.
        {"black", img::Image::filled(64, 48, {0, 0, 0, 255}), 0},
        {"lighter on the right", halves(64, 48, 20, 200, true), 1},
        {"lighter on the left", halves(64, 48, 200, 20, true), -1},
    };
    for (const Case& k : cases) {
        // A tilt of 0 keeps the canvas at 64 by 48, which makes (32, 24) the point from which the
        // leans below are measured.
        RecipeOutcome o = runRecipe("Ondo", k.picture, 0.5f, {0.0});
        ASSERT_EQ(o.lines.back(), "Ondo filtered") << k.what;
        const auto screens = o.recordsOf("CICircularScreen");
        ASSERT_EQ(screens.size(), 2u) << k.what;
        const ci::Vector first = vectorOf(screens[0], "inputCenter"), second = vectorOf(screens[1], "inputCenter");
        EXPECT_TRUE(std::isfinite(first.x) && std::isfinite(second.x)) << k.what;
        // Equal top and bottom: no vertical lean.
        EXPECT_NEAR(first.y, 24, 1e-9) << k.what;
        EXPECT_NEAR(second.y, 24, 1e-9) << k.what;
        if (k.lean == 0) {
            EXPECT_NEAR(first.x, 32, 1e-9) << k.what;
            EXPECT_NEAR(second.x, 32, 1e-9) << k.what;
        } else {
            // Multiplying by the sign folds both directions into one check: with a lean of -1, a
            // centre at x = 25 gives (25 - 32) * -1 = 7, which is above 0.
            EXPECT_GT((first.x - 32) * k.lean, 0) << k.what;
            // Both screens lean to the same side, the first 1.7 times as far as the second. If the
            // second sits at 35, the first must sit at 37.1.
            EXPECT_NEAR(first.x - 32, 1.7 * (second.x - 32), 1e-9) << k.what;
        }
    }
}

// The strip count is read from the number of CIColorMonochrome records, one for each strip.
// Landscape pictures get more strips than portrait ones at the same strength, and a higher
// strength gives more.
TEST(RecipesB, CainswoeStripsFollowTheAspectRatio) {
    struct Case {
        const char* what;
        int w, h;
        float m;
        std::size_t strips;
    };
    // In the small 4:3 row, strips 5 points wide laid side by side put the thirteenth at 60 and
    // would put the fourteenth at 65, outside a picture 64 wide. That is why 13 are expected where
    // the larger 4:3 picture gets 14.
    const std::vector<Case> cases = {
        {"4:3 at m = 0", 140, 105, 0, 8},
        {"4:3 at m = 1", 140, 105, 1, 14},
        {"3:4 at m = 0", 105, 140, 0, 4},
        {"3:4 at m = 1", 105, 140, 1, 8},
        // Fourteen strips of 5 points would end past 64: the last one is not cut.
        {"small 4:3 at m = 1", 64, 48, 1, 13},
        // Far taller than wide: still one strip.
        {"tall and narrow", 24, 200, 0, 1},
    };
    for (const Case& c : cases) {
        RecipeOutcome o = runRecipe("cainswoe", gradientPicture(c.w, c.h), c.m);
        EXPECT_EQ(o.recordsOf("CIColorMonochrome").size(), c.strips) << c.what;
        // Two tilts a strip, the toned copy's first.
        ASSERT_EQ(o.draws.size(), 2 * c.strips) << c.what;
        // The ranges differ, 0.04 against 0.015, so swapping the two draws of a strip would be
        // noticed.
        EXPECT_EQ(o.draws[0], (ScriptedRandomSource::Draw{K::Float, -0.04f, 0.04f})) << c.what;
        EXPECT_EQ(o.draws[1], (ScriptedRandomSource::Draw{K::Float, -0.015f, 0.015f})) << c.what;
        // The log holds nothing but the closing lines, whatever the number of strips. The result
        // loses 10 points at each edge, so 140 by 105 gives 120 by 85.
        EXPECT_EQ(o.lines, closingLines(c.w, c.h, c.w - 20, c.h - 20, "cainswoe")) << c.what;
    }
}

TEST(RecipesB, RecipesWithoutDrawsRepeatThemselvesAndTheOthersFollowTheirDraws) {
    struct Case {
        const char* recipe;
        // The length of draws is also the number of draws the recipe is expected to make, so a
        // recipe that gains a random step needs another value in both lists.
        std::vector<double> draws, otherDraws;  // empty: the recipe draws nothing
    };
    const std::vector<Case> cases = {
        {"safrano", {}, {}},
        {"AchDr", {}, {}},
        {"semi", {}, {}},
        {"habaen", {}, {}},
        {"bomber baba", {}, {}},
        {"isla", {}, {}},
        {"gulbul", {}, {}},
        {"karbad bob", {}, {}},
        {"crunneshy", {}, {}},
        {"example model", {}, {}},
        {"morkmall", {0.5, 0.02, 0.1}, {0.9, -0.03, -0.15}},
        {"komop", {0.2}, {-0.3}},
        {"Ondo", {0.3}, {-0.6}},
        {"Herate", {20, 80}, {70, 5}},
    };
    // Strength 0.5 (habaen's grid at 1 keeps the run short; Herate's screens
    // are finest at 1, where their angles hardly show).
    auto run = [](const char* recipe, const std::vector<double>& draws) {
        // A new harness for each call means that no scripted value or recorded draw carries over
        // between runs; otherwise equal pictures would prove little. The values are pushed before
        // the recipe is applied, as it draws them while running.
        EngineHarness h;
        for (double d : draws) h.random.push(d);
        fnd::LogCapture log;
        img::Image out = h.apply(recipe, landscape(), std::string(recipe) == "habaen" ? 1.0f : 0.5f);
        return std::make_pair(out, h.random.draws().size());
    };
    for (const Case& c : cases) {
        auto [first, drawn] = run(c.recipe, c.draws);
        auto [second, drawnAgain] = run(c.recipe, c.draws);
        // Checked for both runs. For an empty list this demands 0 draws, so a recipe listed as
        // fixed can't take a random number unnoticed.
        EXPECT_EQ(drawn, c.draws.size()) << c.recipe;
        EXPECT_EQ(drawnAgain, c.draws.size()) << c.recipe;
        EXPECT_TRUE(samePixels(first, second)) << c.recipe;
        if (!c.otherDraws.empty()) {
            // Equal draws giving equal pictures would also hold if the draws were ignored. A
            // second set of values must change the pixels, which shows that they reach the result.
            EXPECT_FALSE(samePixels(first, run(c.recipe, c.otherDraws).first)) << c.recipe;
        }
    }
}

// When a step yields no image, the input must come back pixel for pixel with a single failure
// line, and without the line that announces success.
TEST(RecipesB, PicturesTooSmallForARecipeGiveUWithOneLine) {
    struct Case {
        const char* recipe;
        int w, h;
        const char* step;
    };
    // Several sizes are exactly what the recipe cuts away, leaving an empty rectangle: semi takes
    // 40 from 40, komop 2 from 2, and isla, habaen, crunneshy, cainswoe and example model 20 from
    // 20.
    const std::vector<Case> cases = {
        {"safrano", 2, 2, "croppedImage"},         {"AchDr", 1, 1, "croppedImage"},
        {"semi", 40, 40, "croppedImage"},          {"habaen", 20, 20, "croppedImage"},
        {"isla", 20, 20, "croppedImage"},          {"komop", 2, 2, "croppedImage"},
        {"bomber baba", 6, 6, "croppedImage"},     {"Ondo", 2, 2, "croppedImage"},
        {"crunneshy", 20, 20, "croppedImage"},     {"cainswoe", 20, 20, "croppedImage"},
        {"example model", 20, 20, "croppedImage"},
    };
    for (const Case& c : cases) {
        const img::Image picture = gradientPicture(c.w, c.h);
        RecipeOutcome o = runRecipe(c.recipe, picture, 0.5f);
        EXPECT_TRUE(samePixels(o.image, picture)) << c.recipe;
        const std::string failure = std::string(c.recipe) + ": no image from " + c.step;
        std::size_t failures = 0;
        // Counts failure lines from any step, so a recipe that carries on after the first failure
        // and reports another is caught as well. The exact text is looked for separately below.
        for (const auto& line : o.lines) failures += line.find(": no image from ") != std::string::npos;
        EXPECT_EQ(failures, 1u) << c.recipe;
        EXPECT_TRUE(std::find(o.lines.begin(), o.lines.end(), failure) != o.lines.end()) << c.recipe;
        EXPECT_TRUE(std::find(o.lines.begin(), o.lines.end(), std::string(c.recipe) + " filtered") == o.lines.end())
            << c.recipe;
    }
}

}  // namespace
}  // namespace treatments::testing
