// The skin frame, the panel, the digests, the guides and mask, and the dwarfed
// column, as tables of inputs and frames.

#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "screen/DigestGeometry.h"
#include "screen/DwarfGeometry.h"
#include "screen/GuidesGeometry.h"
#include "screen/PanelGeometry.h"
#include "screen/SkinGeometry.h"

namespace screentest {
namespace {

using screen::Metrics;
using screen::Rect;

// The fields are screen width, height, scale factor f and the unit m that sizes buttons and
// columns. Here m is a quarter of the width, 390 / 4 = 97.5.
const Metrics kPhoneMetrics{390, 844, 1, 97.5};
// Here m is a sixth of the width, 768 / 6 = 128, and f = 2, so a gap that scales with f doubles
// while a fixed one stays put. The tablet cases tell the two apart.
const Metrics kTabletMetrics{768, 1024, 2, 128};

// The size check comes first because the loop indexes both vectors by the length of `actual`.
// ASSERT_EQ leaves only this helper, so a caller goes on to its next check after a mismatch.
void expectRects(const std::vector<Rect>& actual, const std::vector<Rect>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("rectangle " + std::to_string(i));
        EXPECT_TRUE(sameRect(actual[i], expected[i]));
    }
}

// The pieces run clockwise from the top left corner. Each corner takes one side from its neighbour
// and the other from its picture's ratio: phone t = 20 gives A = 20 * 30 / 60 = 10, D = 10 and G =
// 10 * 20 / 40 = 5. The sides fill what is left: 390 - 20 - 10 = 360 across and 520 - 10 - 5 = 505
// down.
TEST(SkinFrame, EightPiecesFromTheThreeCornerPictures) {
    struct Case {
        const char* name;
        screen::Size frameView;
        int t;
        std::vector<Rect> pieces;  // tlc tb trc rb brc bb blc lb
    };
    // tlc 60 x 30 gives A = t/2, trc 30 x 30 gives D = A, brc 40 x 20 gives G = D/2.
    const Case cases[] = {
        {"phone",
         {390, 520},
         20,
         {{0, 0, 20, 10},
          {20, 0, 360, 10},
          {380, 0, 10, 10},
          {380, 10, 10, 505},
          {380, 515, 10, 5},
          {20, 515, 360, 5},
          {0, 515, 20, 5},
          {0, 10, 20, 505}}},
        {"tablet",
         {768, 1024},
         40,
         {{0, 0, 40, 20},
          {40, 0, 708, 20},
          {748, 0, 20, 20},
          {748, 20, 20, 994},
          {748, 1014, 20, 10},
          {40, 1014, 708, 10},
          {0, 1014, 40, 10},
          {0, 20, 40, 994}}},
        // Only the frame view's size is cut to whole points; A, D and G stay fractional.
        {"fractional",
         {390.9, 520.7},
         20,
         {{0, 0, 20, 10},
          {20, 0, 360, 10},
          {380, 0, 10, 10},
          {380, 10, 10, 505},
          {380, 515, 10, 5},
          {20, 515, 360, 5},
          {0, 515, 20, 5},
          {0, 10, 20, 505}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three sizes are the top left, top right and bottom right pictures. No bottom left
        // picture is passed, since that corner follows from t and G.
        auto pieces = screen::viewfinderFramePieces(c.frameView, c.t, {60, 30}, {30, 30}, {40, 20});
        ASSERT_TRUE(pieces);
        expectRects({pieces->begin(), pieces->end()}, c.pieces);
    }
    // Ratios that do not divide evenly show the chain from corner to corner: A = 20 * 20 / 30,
    // then D = A * 20 / 30, then G = D * 20 / 30. Index 4 is the bottom right corner, which
    // depends on all three steps.
    auto thirds = screen::viewfinderFramePieces({390, 520}, 20, {30, 20}, {20, 30}, {30, 20});
    ASSERT_TRUE(thirds);
    // A = 40/3, D = 80/9, G = 160/27.
    EXPECT_TRUE(sameRect((*thirds)[4], {390 - 80.0 / 9, 520 - 160.0 / 27, 80.0 / 9, 160.0 / 27}));
}

// The zero sides chosen here are the divisors of the chain: the width of the top left picture, the
// height of the top right one and the width of the bottom right one. An empty result stands in for
// a division by zero.
TEST(SkinFrame, AMissingCornerPictureGivesNoLayout) {
    EXPECT_FALSE(screen::viewfinderFramePieces({390, 520}, 20, {0, 0}, {30, 30}, {40, 20}));
    EXPECT_FALSE(screen::viewfinderFramePieces({390, 520}, 20, {60, 30}, {30, 0}, {40, 20}));
    EXPECT_FALSE(screen::viewfinderFramePieces({390, 520}, 20, {60, 30}, {30, 30}, {0, 20}));
    // The preview is drawn in by 5 points on every side, so its width and height lose 10: 390
    // becomes 380 and 520 becomes 510.
    EXPECT_TRUE(sameRect(screen::insetPreviewFrame({0, 162, 390, 520}), {5, 167, 380, 510}));
}

TEST(PanelGeometry, CardAndContents) {
    struct Case {
        const char* name;
        Metrics g;
        // The y is minus the panel's own height, so the panel starts just above the top edge of
        // the screen. Its side margins are 18f: 388 - 36 = 352 on the phone, 768 - 72 = 696 on the
        // tablet.
        Rect panel;
        // This is the close button's bottom plus 22f, not the height of `panel`: 292 + 24 + 22 =
        // 338 for the first phone, 501 + 48 + 44 = 593 for the tablet.
        double finalHeight;
        // These are in the panel's own coordinates. The photo and text are squares sharing the
        // width inside fixed margins of 24: (352 - 48) / 2 = 152. The logo is half a square wide
        // and a quarter high, 76 x 38, and the film text takes the remaining 228. The close button
        // is an eighth of the panel wide and centred: (352 - 44) / 2 = 154.
        Rect photo, text, logo, film, close;
    };
    const Case cases[] = {
        {"phone 388",
         {388, 844, 1, 97},
         {18, -260, 352, 260},
         338,
         {24, 90, 152, 152},
         {176, 90, 152, 152},
         {24, 248, 76, 38},
         {100, 248, 228, 38},
         {154, 292, 44, 24}},
        {"phone",
         kPhoneMetrics,
         {18, -261, 354, 261},
         339.25,
         {24, 90, 153, 153},
         {177, 90, 153, 153},
         {24, 249, 76.5, 38.25},
         {100.5, 249, 229.5, 38.25},
         {154.875, 293.25, 44.25, 24}},
        {"tablet",
         kTabletMetrics,
         {36, -432, 696, 432},
         593,
         {24, 72, 324, 324},
         {348, 72, 324, 324},
         {24, 408, 162, 81},
         {186, 408, 486, 81},
         {304.5, 501, 87, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frames follow from the metrics alone. The rows below the photo are stacked with gaps
        // of 6f, so a change to the square's side moves the logo, the film text, the close button
        // and finalHeight together: 90 + 152 + 6 = 248, then 248 + 38 + 6 = 292.
        const screen::PanelFrames p = screen::framePanelFrames(c.g);
        EXPECT_TRUE(sameRect(p.panel, c.panel));
        EXPECT_DOUBLE_EQ(p.finalHeight, c.finalHeight);
        EXPECT_TRUE(sameRect(p.examplePhoto, c.photo));
        EXPECT_TRUE(sameRect(p.frameskinText, c.text));
        EXPECT_TRUE(sameRect(p.logo, c.logo));
        EXPECT_TRUE(sameRect(p.filmulatorText, c.film));
        EXPECT_TRUE(sameRect(p.closeButton, c.close));
    }
}

TEST(DigestGeometry, TrianglesAndButtonsStandOverTheirColumns) {
    // Phone, three simulated lenses: the lens column (0, 527.5, 97.5, 316.5).
    const Rect lensColumn(0, 527.5, 97.5, 316.5), outputColumn(292.5, 631, 97.5, 213);
    // The triangle is m / 4 = 24.375 on a side, centred across its column and 6f above it: x =
    // (97.5 - 24.375) / 2 = 36.5625 and y = 527.5 - 24.375 - 6 = 497.125.
    EXPECT_TRUE(sameRect(screen::columnTriangleFrame(kPhoneMetrics, lensColumn), {36.5625, 497.125, 24.375, 24.375}));
    EXPECT_TRUE(
        sameRect(screen::columnTriangleFrame(kPhoneMetrics, outputColumn), {329.0625, 600.625, 24.375, 24.375}));
    // u = m / 4: the input digest's top lies 1.5u + the triangle's height above the bottom.
    EXPECT_TRUE(sameRect(screen::inputDigestButtonFrame(kPhoneMetrics, 3, 24.375), {0, 783.0625, 97.5, 97.5}));
    // The output button takes no lens count. Its top lies 1.5m plus the triangle's height above
    // the bottom: 844 - 146.25 - 24.375 = 673.375.
    EXPECT_TRUE(sameRect(screen::outputDigestButtonFrame(kPhoneMetrics, 24.375), {292.5, 673.375, 97.5, 97.5}));
    // The two digest texts split the screen width in half, 768 / 2 = 384, and are m high. The
    // second argument comes back as their y.
    EXPECT_TRUE(sameRect(screen::inputDigestTextFrame(kTabletMetrics, 72), {0, 72, 384, 128}));
    EXPECT_TRUE(sameRect(screen::outputDigestTextFrame(kTabletMetrics, 72), {384, 72, 384, 128}));
}

TEST(DigestGeometry, ButtonsForOneTwoAndThreeLenses) {
    // The triangle is m/4 high; the input digest's top lies 1.5 m / (n + 1) + that above the bottom.
    struct Case {
        const char* name;
        Metrics g;
        int lenses;
        Rect input;
    };
    const Case cases[] = {
        {"phone, one lens", kPhoneMetrics, 1, {0, 746.5, 97.5, 97.5}},
        {"phone, two lenses", kPhoneMetrics, 2, {0, 770.875, 97.5, 97.5}},
        {"phone, three lenses", kPhoneMetrics, 3, {0, 783.0625, 97.5, 97.5}},
        {"tablet, one lens", kTabletMetrics, 1, {0, 896, 128, 128}},
        {"tablet, two lenses", kTabletMetrics, 2, {0, 928, 128, 128}},
        {"tablet, three lenses", kTabletMetrics, 3, {0, 944, 128, 128}},
    };
    // With one lens on the phone the offset is 73.125 + 24.375 = 97.5, exactly m, so the button
    // ends at the screen's bottom. With more lenses the offset shrinks but the button stays m
    // high, so it reaches below the edge: for two lenses, 770.875 + 97.5 = 868.375 against 844.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameRect(screen::inputDigestButtonFrame(c.g, c.lenses, c.g.m / 4), c.input));
    }
    // The same rule as on the phone, with the triangle's height of 32 passed in: 1024 - 1.5 * 128
    // - 32 = 800.
    EXPECT_TRUE(sameRect(screen::outputDigestButtonFrame(kTabletMetrics, 32), {640, 800, 128, 128}));
    // Tablet, two simulated lenses: the columns (0, 732, 128, 292) and (640, 732, 128, 292).
    EXPECT_TRUE(sameRect(screen::columnTriangleFrame(kTabletMetrics, {0, 732, 128, 292}), {48, 688, 32, 32}));
    EXPECT_TRUE(sameRect(screen::columnTriangleFrame(kTabletMetrics, {640, 732, 128, 292}), {688, 688, 32, 32}));
}

// The unit is u = m / (n + 1), and lens i's slot starts at u / 2 + i * u, which leaves half a unit
// free at either end of the button. The narrow end of the cone is u / 5 wide about the slot's
// centre: 64 - 6.4 = 57.6 to 64 + 6.4 = 70.4.
TEST(DigestGeometry, ConesOfOneAndTwoLensesOnTheTablet) {
    using P = screen::Point;
    // m = 128. One lens: u = 64, its slot from 32 to 96, centre 64.
    const std::vector<P> one = screen::inputDigestCone(128, 1, 0, "back", "wide");
    const std::vector<P> oneExpected = {{32, 12.8}, {57.6, 51.2}, {70.4, 51.2}, {96, 12.8}};
    // Two lenses: u = 128/3; lens 1's slot from 64, centre 64 + u/2.
    const double u = 128.0 / 3;
    // The last two arguments pick the shape: "front" puts the wide end at the bottom, and "tele"
    // draws it in by u / 5 on both sides of the slot.
    const std::vector<P> two = screen::inputDigestCone(128, 2, 1, "front", "tele");
    const std::vector<P> twoExpected = {
        {64 + u / 5, u}, {64 + u / 2 - u / 10, u / 5}, {64 + u / 2 + u / 10, u / 5}, {64 + 0.8 * u, u}};
    // The points are compared in order, so the path's direction counts as well as its corners. The
    // tolerance is needed because 128 / 3 has no exact binary form.
    for (const auto& [cone, expected] : {std::pair{one, oneExpected}, std::pair{two, twoExpected}}) {
        ASSERT_EQ(cone.size(), expected.size());
        for (std::size_t i = 0; i < cone.size(); ++i) {
            EXPECT_NEAR(cone[i].x, expected[i].x, 1e-9);
            EXPECT_NEAR(cone[i].y, expected[i].y, 1e-9);
        }
    }
}

// For "back" the wide end is above the narrow one; "front" is its mirror image, y becoming u - y.
// With u = 25 a "wide" cone stops u / 5 = 5 short of the slot's edge, while "tele" and "ultrawide"
// reach it. A side that is neither gives no points.
TEST(DigestGeometry, ConesOpenByTheirSideAndNarrowByTheirType) {
    // m = 100 and three lenses: u = 25; lens 1's slot from 37.5 to 62.5, centre 50.
    using P = screen::Point;
    struct Case {
        const char* side;
        const char* type;
        std::vector<P> points;
    };
    const Case cases[] = {
        {"back", "wide", {{37.5, 5}, {47.5, 20}, {52.5, 20}, {62.5, 5}}},
        {"back", "tele", {{42.5, 0}, {47.5, 20}, {52.5, 20}, {57.5, 0}}},
        {"back", "ultrawide", {{37.5, 0}, {47.5, 20}, {52.5, 20}, {62.5, 0}}},
        {"front", "wide", {{37.5, 20}, {47.5, 5}, {52.5, 5}, {62.5, 20}}},
        {"front", "tele", {{42.5, 25}, {47.5, 5}, {52.5, 5}, {57.5, 25}}},
        {"front", "ultrawide", {{37.5, 25}, {47.5, 5}, {52.5, 5}, {62.5, 25}}},
        {"side", "wide", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + c.type);
        const std::vector<P> cone = screen::inputDigestCone(100, 3, 1, c.side, c.type);
        ASSERT_EQ(cone.size(), c.points.size());
        for (std::size_t i = 0; i < cone.size(); ++i) {
            EXPECT_NEAR(cone[i].x, c.points[i].x, 1e-9);
            EXPECT_NEAR(cone[i].y, c.points[i].y, 1e-9);
        }
    }
}

namespace {

// `on` lists the outputs that are switched on, each with its kind and one height-to-width ratio
// per active lens. `rects` is expected in the same order, output by output and then lens by lens.
struct OutputDigestCase {
    const char* name;
    std::vector<screen::DigestOutput> on;
    bool landscape;
    std::vector<Rect> rects;
};

// The output digest's rectangles on a button `width` wide at scale factor f.
void expectOutputDigests(double width, double f, const std::vector<OutputDigestCase>& cases) {
    for (const OutputDigestCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectRects(screen::outputDigestRectangles(width, f, c.on, c.landscape), c.rects);
    }
}

// Three lenses share half a button, so widths come out in thirds: 47 * third is 50 / 3 - 1.
constexpr double third = 1.0 / 3;

}  // namespace

// Every rectangle stands on the button's bottom edge. With both kinds on, "multi" takes the left
// half and "separate" the right, and lenses share their half equally. A separate rectangle is its
// share less 3f: 25 - 3 = 22 wide, 44 high at ratio 2. Multi rectangles overlap by f / 2 so that
// neighbours share a line: two lenses are 24.5 wide and 24 apart, and 2 * (25 + 0.5) = 51 high.
TEST(DigestGeometry, OutputRectanglesForOneTwoAndThreeLenses) {
    // An output alone has the whole button. In portrait one lens of 4/3 is limited by the height:
    // separate is 97 high and 97 * 3 / 4 = 72.75 wide, while multi is 100.5 high and so starts
    // half a line above the top, at -0.5. Landscape turns the ratio over: 97 wide and 72.75 high.
    expectOutputDigests(
        100, 1,
        {
            {"two lenses of ratio 2, portrait",
             {{"multi", {2, 2}}, {"separate", {2, 2}}},
             false,
             {{0, 49, 24.5, 51}, {24, 49, 24.5, 51}, {50, 56, 22, 44}, {75, 56, 22, 44}}},
            {"two lenses of ratio 2, landscape",
             {{"multi", {2, 2}}, {"separate", {2, 2}}},
             true,
             {{0, 100 - 12.75, 24.5, 12.75}, {24, 100 - 12.75, 24.5, 12.75}, {50, 89, 22, 11}, {75, 89, 22, 11}}},
            {"one lens of 4/3, separate alone", {{"separate", {4.0 / 3}}}, false, {{0, 3, 72.75, 97}}},
            {"one lens of 4/3, multi alone", {{"multi", {4.0 / 3}}}, false, {{0, -0.5, 75, 100.5}}},
            {"one lens of 4/3, separate alone, landscape", {{"separate", {4.0 / 3}}}, true, {{0, 27.25, 97, 72.75}}},
            {"one lens of 4/3, multi alone, landscape", {{"multi", {4.0 / 3}}}, true, {{0, 24.625, 100, 75.375}}},
            {"three lenses of 1.5, portrait",
             {{"multi", {1.5, 1.5, 1.5}}, {"separate", {1.5, 1.5, 1.5}}},
             false,
             {{0, 74.25, 47 * third, 25.75},
              {15.5 - third, 74.25, 47 * third, 25.75},
              {31 - 2 * third, 74.25, 47 * third, 25.75},
              {50, 79.5, 41 * third, 20.5},
              {50 + 50 * third, 79.5, 41 * third, 20.5},
              {50 + 100 * third, 79.5, 41 * third, 20.5}}},
            {"three lenses of 1.5, landscape",
             {{"multi", {1.5, 1.5, 1.5}}, {"separate", {1.5, 1.5, 1.5}}},
             true,
             {{0, 100 - 103 / 9.0, 47 * third, 103 / 9.0},
              {15.5 - third, 100 - 103 / 9.0, 47 * third, 103 / 9.0},
              {31 - 2 * third, 100 - 103 / 9.0, 47 * third, 103 / 9.0},
              {50, 100 - 82 / 9.0, 41 * third, 82 / 9.0},
              {50 + 50 * third, 100 - 82 / 9.0, 41 * third, 82 / 9.0},
              {50 + 100 * third, 100 - 82 / 9.0, 41 * third, 82 / 9.0}}},
            {"no output on", {}, false, {}},
            {"an output on with no active lens", {{"multi", {}}}, false, {}},
            {"an unknown kind", {{"dual", {1.5}}}, false, {}},
        });
}

// Doubling f doubles the line and gap terms but not the shares. Three multi lenses have 64 / 3
// each, less 2 for the shared lines, so they are 58 / 3 wide and 55 / 3 apart, and 1.5 * (64 / 3 +
// 1) = 33.5 high.
TEST(DigestGeometry, OutputRectanglesOnTheTablet) {
    // A button 128 wide and f = 2: lines 2 wide, separate gaps 6.
    expectOutputDigests(
        128, 2,
        {
            {"one lens of 4/3, separate alone", {{"separate", {4.0 / 3}}}, false, {{0, 6, 91.5, 122}}},
            {"one lens of 4/3, separate alone, landscape", {{"separate", {4.0 / 3}}}, true, {{0, 36.5, 122, 91.5}}},
            {"one lens of 4/3, multi alone", {{"multi", {4.0 / 3}}}, false, {{0, -1, 96, 129}}},
            {"one lens of 4/3, multi alone, landscape", {{"multi", {4.0 / 3}}}, true, {{0, 31.25, 128, 96.75}}},
            {"two lenses of ratio 2, portrait",
             {{"multi", {2, 2}}, {"separate", {2, 2}}},
             false,
             {{0, 62, 31, 66}, {30, 62, 31, 66}, {64, 76, 26, 52}, {96, 76, 26, 52}}},
            {"two lenses of ratio 2, landscape",
             {{"multi", {2, 2}}, {"separate", {2, 2}}},
             true,
             {{0, 111.5, 31, 16.5}, {30, 111.5, 31, 16.5}, {64, 115, 26, 13}, {96, 115, 26, 13}}},
            {"three lenses of 1.5, portrait",
             {{"multi", {1.5, 1.5, 1.5}}, {"separate", {1.5, 1.5, 1.5}}},
             false,
             {{0, 94.5, 58 * third, 33.5},
              {55 * third, 94.5, 58 * third, 33.5},
              {110 * third, 94.5, 58 * third, 33.5},
              {64, 105, 46 * third, 23},
              {64 + 64 * third, 105, 46 * third, 23},
              {64 + 128 * third, 105, 46 * third, 23}}},
            {"three lenses of 1.5, landscape",
             {{"multi", {1.5, 1.5, 1.5}}, {"separate", {1.5, 1.5, 1.5}}},
             true,
             {{0, 128 - 134 / 9.0, 58 * third, 134 / 9.0},
              {55 * third, 128 - 134 / 9.0, 58 * third, 134 / 9.0},
              {110 * third, 128 - 134 / 9.0, 58 * third, 134 / 9.0},
              {64, 128 - 92 / 9.0, 46 * third, 92 / 9.0},
              {64 + 64 * third, 128 - 92 / 9.0, 46 * third, 92 / 9.0},
              {64 + 128 * third, 128 - 92 / 9.0, 46 * third, 92 / 9.0}}},
        });
}

TEST(RatioGuide, RectangleAndMaskBands) {
    // 390 x 844 and a 4000 x 3000 format: I = 520 from yP = 162.
    const screen::PreviewBand band = *screen::previewBand(kPhoneMetrics, {4000, 3000});
    EXPECT_DOUBLE_EQ(band.I, 520);
    EXPECT_DOUBLE_EQ(band.yP, 162);
    struct Case {
        const char* name;
        // oR is the format's own ratio and cR the one to capture, both height over width.
        double oR, cR;
        Rect rectangle;
        bool hidden;
        std::vector<Rect> bands;
    };
    const Case cases[] = {
        {"square", 4.0 / 3, 1, {0, 227, 390, 390}, false, {{0, 162, 390, 65}, {0, 617, 390, 65}}},
        {"ratio 2", 4.0 / 3, 2, {65, 162, 260, 520}, false, {{0, 162, 65, 520}, {325, 162, 65, 520}}},
        {"native", 4.0 / 3, 4.0 / 3, {0, 162, 390, 520}, true, {}},
    };
    // A capture ratio below the native one keeps the full width and masks above and below: (520 -
    // 390) / 2 = 65. A ratio above it keeps the full height and masks the sides: 520 / 2 = 260
    // wide, leaving 65 on either side. Equal ratios hide the guide and leave no bands.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const screen::RatioGuide guide = screen::bandRatioGuide(kPhoneMetrics, band, c.oR, c.cR);
        EXPECT_TRUE(sameRect(guide.rectangle, c.rectangle));
        EXPECT_EQ(guide.hidden, c.hidden);
        expectRects(guide.maskBands, c.bands);
    }
    // 1.33 under a native 4/3 is within 2 points of the whole preview: hidden.
    EXPECT_TRUE(screen::bandRatioGuide(kPhoneMetrics, band, 4.0 / 3, 1.33).hidden);
    // The first layout centres the rectangle on the screen and masks the whole screen.
    const screen::RatioGuide first = screen::initialRatioGuide(kPhoneMetrics, 520, 4.0 / 3, 1);
    // The rectangle matches the one from the band because the band is itself centred on the
    // screen: (844 - 390) / 2 = 227. Only the masks differ, running out to 0 and 844 instead of
    // stopping at 162 and 682.
    EXPECT_TRUE(sameRect(first.rectangle, {0, 227, 390, 390}));
    expectRects(first.maskBands, {{0, 0, 390, 227}, {0, 617, 390, 227}});
    // The tablet with a 4000 x 3000 format: I = 1024 from yP = 0.
    const screen::PreviewBand tabletBand = *screen::previewBand(kTabletMetrics, {4000, 3000});
    const Case tabletCases[] = {
        {"tablet, square", 4.0 / 3, 1, {0, 128, 768, 768}, false, {{0, 0, 768, 128}, {0, 896, 768, 128}}},
        {"tablet, ratio 2", 4.0 / 3, 2, {128, 0, 512, 1024}, false, {{0, 0, 128, 1024}, {640, 0, 128, 1024}}},
        {"tablet, native", 4.0 / 3, 4.0 / 3, {0, 0, 768, 1024}, true, {}},
    };
    // The preview fills this screen, so the bands reach its edges: (1024 - 768) / 2 = 128 above
    // and below for the square, and (768 - 512) / 2 = 128 at the sides for ratio 2.
    for (const Case& c : tabletCases) {
        SCOPED_TRACE(c.name);
        const screen::RatioGuide guide = screen::bandRatioGuide(kTabletMetrics, tabletBand, c.oR, c.cR);
        EXPECT_TRUE(sameRect(guide.rectangle, c.rectangle));
        EXPECT_EQ(guide.hidden, c.hidden);
        expectRects(guide.maskBands, c.bands);
    }
    // A format without a size has no ratio to scale by, so no band comes back. Callers have to
    // test the result before using it.
    EXPECT_FALSE(screen::previewBand(kPhoneMetrics, {0, 0}));
}

TEST(TeleGuides, FieldOfASquareTeleCentredDownInsideTheInfiniteField) {
    const screen::PreviewBand band{520, 162};
    // V and J are the margins of the infinite field, about 90.7 and 118.2, and gw x gh is what
    // they leave, about 208.6 x 283.6. Jc, about 157.6, is the larger top margin of the current
    // focus field, which therefore sits lower at the same size.
    const double V = 390 / 4.3, J = 520 / 4.4, Jc = 520 / 3.3, gw = 390 - 2 * V, gh = 520 - 2 * J;
    // Before any ratio is applied the three guides have the same size, and the two ratio guides
    // stand 10 points to the right of the infinite one.
    const screen::TeleGuides built = screen::teleGuidesAsBuilt(kPhoneMetrics, band);
    EXPECT_TRUE(sameRect(built.infinite, {V, J + 162, gw, gh}));
    EXPECT_TRUE(sameRect(built.infiniteRatio, {V + 10, J + 162, gw, gh}));
    EXPECT_TRUE(sameRect(built.currentFocus, {V + 10, Jc + 162, gw, gh}));
    // Native 4/3 over capture 1: the square gw x gw.
    const screen::TeleGuides square = screen::teleGuidesFor(kPhoneMetrics, band, 4.0 / 3, 1);
    EXPECT_TRUE(sameRect(square.infiniteRatio, {V, J + 162 + (gh - gw) / 2, gw, gw}));
    EXPECT_TRUE(sameRect(square.currentFocus, {V, Jc + 162, gw, gw}));
    // Native 4/3 under capture 2: full height, centred across.
    const screen::TeleGuides tall = screen::teleGuidesFor(kPhoneMetrics, band, 4.0 / 3, 2);
    EXPECT_TRUE(sameRect(tall.infiniteRatio, {V + (gw - gh / 2) / 2, J + 162, gh / 2, gh}));
    EXPECT_TRUE(sameRect(tall.currentFocus, {V, Jc + 162, gh / 2, gh}));
}

TEST(TeleGuides, OnTheTablet) {
    // 768 x 1024 and a 4000 x 3000 format: the preview fills the screen (yP = 0).
    const screen::PreviewBand band{1024, 0};
    // The margins are the same fractions of the preview as on the phone. With yP = 0 the expected
    // frames below carry no vertical offset.
    const double V = 768 / 4.3, J = 1024 / 4.4, Jc = 1024 / 3.3, gw = 768 - 2 * V, gh = 1024 - 2 * J;
    const screen::TeleGuides built = screen::teleGuidesAsBuilt(kTabletMetrics, band);
    EXPECT_TRUE(sameRect(built.infinite, {V, J, gw, gh}));
    // The shift stays 10 points although f = 2 here, so it does not scale with the device.
    EXPECT_TRUE(sameRect(built.infiniteRatio, {V + 10, J, gw, gh}));
    EXPECT_TRUE(sameRect(built.currentFocus, {V + 10, Jc, gw, gh}));
    const screen::TeleGuides square = screen::teleGuidesFor(kTabletMetrics, band, 4.0 / 3, 1);
    EXPECT_TRUE(sameRect(square.infiniteRatio, {V, J + (gh - gw) / 2, gw, gw}));
    EXPECT_TRUE(sameRect(square.currentFocus, {V, Jc, gw, gw}));
    const screen::TeleGuides tall = screen::teleGuidesFor(kTabletMetrics, band, 4.0 / 3, 2);
    EXPECT_TRUE(sameRect(tall.infiniteRatio, {V + (gw - gh / 2) / 2, J, gh / 2, gh}));
    EXPECT_TRUE(sameRect(tall.currentFocus, {V, Jc, gh / 2, gh}));
}

TEST(ReferenceGuide, SegmentsOfEachMode) {
    const screen::Size s{300, 600};
    struct Case {
        const char* mode;
        std::size_t segments;
    };
    // A grid of n parts has n - 1 lines each way, so "5th" gives 2 * 4 = 8 segments. "x" is the
    // two diagonals alone. A mode that is not known, such as "thirds", gives no segments.
    for (const Case& c :
         {Case{"3rd", 4}, Case{"4th", 6}, Case{"5th", 8}, Case{"x", 2}, Case{"xx", 10}, Case{"thirds", 0}}) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(screen::referenceGuideSegments(c.mode, s).size(), c.segments);
    }
    // 300 x 600 divides evenly by three, so the endpoints can be compared exactly. Horizontal
    // lines come first and vertical ones after: index 0 lies at y = 200 and index 3 at x = 200.
    const auto thirds = screen::referenceGuideSegments("3rd", s);
    EXPECT_EQ(thirds[0], (screen::Segment{{0, 200}, {300, 200}}));
    EXPECT_EQ(thirds[3], (screen::Segment{{200, 0}, {200, 600}}));
    const auto cross = screen::referenceGuideSegments("xx", s);
    // This segment joins two crossings of the thirds, from (2/3, 2/3) to (1/3, 1/3) of the size.
    // The start and end are expected in that order.
    EXPECT_EQ(cross[8], (screen::Segment{{200, 400}, {100, 200}}));
}

TEST(DwarfedColumn, DwarfedAndNormalLayouts) {
    const Metrics g{384, 844, 1, 96};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The button's former frame, at y 500 and 64 wide, leaves no trace in the result: size and
        // place come from m and the index, with a step of m + 6f = 102.
        const Rect normal = screen::normalLensButtonFrame(g, Rect(0, 500, 64, 64), i);
        EXPECT_TRUE(sameRect(normal, {0, 102.0 * i, 96, 96}));
        // The button is divided by the factor, 96 / 1.5 = 64, and restacked from y = 0 with gaps
        // of 10 / 1.5 = 20 / 3, so the 6 points above the first button disappear.
        const Rect dwarfed = screen::dwarfedLensButtonFrame(Rect(0, 6 + 102.0 * i, 96, 96), 1.5, i);
        EXPECT_TRUE(sameRect(dwarfed, {0, (64 + 20.0 / 3) * i, 64, 64}));
    }
    // The column is m wide and stands on the bottom of the screen. Its length of 306 is three
    // steps of 102.
    EXPECT_TRUE(sameRect(screen::normalColumnFrame(g, 306), {0, 844 - 306, 96, 306}));
    // The column already reduced by 1.5 sticks a third out of the left edge.
    EXPECT_TRUE(sameRect(screen::dwarfedColumnFrame(g, Rect(0, 538, 64, 204)), {-64.0 / 3, 844 - 214, 64, 204}));
    // The gap above the column is 10f here, not the 6f of columnTriangleFrame: 538 - 24 - 10 =
    // 504. Across, the triangle is centred: (96 - 24) / 2 = 36.
    EXPECT_TRUE(sameRect(screen::triangleAboveColumn(g, Rect(0, 538, 96, 306), {24, 24}), {36, 504, 24, 24}));
    // The title is a short form of the type over the ratio. The ratio keeps at least one decimal,
    // so 1.0 is not cut to "1", and an unknown type gives an empty title.
    EXPECT_EQ(screen::dwarfedLensTitle("wide", 1.33), "w\n1.33");
    EXPECT_EQ(screen::dwarfedLensTitle("ultrawide", 1.0), "uw\n1.0");
    EXPECT_EQ(screen::dwarfedLensTitle("tele", 2.0), "t\n2.0");
    EXPECT_EQ(screen::dwarfedLensTitle("macro", 2.0), "");
    // The tablet (m = 128, f = 2), two lenses: normal buttons 140 apart, the column 280 long.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("tablet " + std::to_string(i));
        EXPECT_TRUE(
            sameRect(screen::normalLensButtonFrame(kTabletMetrics, Rect(0, 500, 85, 85), i), {0, 140.0 * i, 128, 128}));
        // The gap between dwarfed buttons stays 20 / 3 at f = 2, so the step is 128 / 1.5 + 20 / 3
        // = 92.
        EXPECT_TRUE(sameRect(screen::dwarfedLensButtonFrame(Rect(0, 12 + 140.0 * i, 128, 128), 1.5, i),
                             {0, 92.0 * i, 128 / 1.5, 128 / 1.5}));
    }
    const Rect tabletColumn = screen::normalColumnFrame(kTabletMetrics, 280);
    EXPECT_TRUE(sameRect(tabletColumn, {0, 744, 128, 280}));
    EXPECT_TRUE(sameRect(screen::triangleAboveColumn(kTabletMetrics, tabletColumn, {32, 32}), {48, 692, 32, 32}));
    // The frame passed in is already reduced. A third of its width goes past the left edge, 128 /
    // 1.5 / 3 = 128 / 4.5, and its bottom ends 10 points above the screen's, a distance that does
    // not grow with f.
    const Rect tabletDwarfed = screen::dwarfedColumnFrame(kTabletMetrics, Rect(0, 744, 128 / 1.5, 280 / 1.5));
    EXPECT_TRUE(sameRect(tabletDwarfed, {-128 / 4.5, 1024 - 280 / 1.5 - 10, 128 / 1.5, 280 / 1.5}));
    // The triangle is centred on the shifted column, so its x can be negative or close to it:
    // -28.4 + 42.7 - 16 is about -1.8. Above the column it needs its height of 32 plus a gap of
    // 10f = 20, which makes 52.
    EXPECT_TRUE(sameRect(screen::triangleAboveColumn(kTabletMetrics, tabletDwarfed, {32, 32}),
                         {-128 / 4.5 + 64 / 1.5 - 16, 1024 - 280 / 1.5 - 10 - 52, 32, 32}));
    // The function writes the length of the title's ratio part through this pointer, 3 for "1.5",
    // not counting the line break.
    std::size_t ratioLength = 0;
    EXPECT_EQ(screen::normalLensTitle(1.5, "back", "tele", &ratioLength), "1.5\nback tele");
    EXPECT_EQ(ratioLength, 3u);
}

}  // namespace
}  // namespace screentest
