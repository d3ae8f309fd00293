// The frameskin's measures, info text and cache names.

#include <gtest/gtest.h>

#include "capture/FrameskinGeometry.h"

namespace capture {
namespace {

// Checks the arithmetic and text rules behind a frameskin without drawing anything. The layout
// tests start from a set of 100 x 100 pieces with chosen corners replaced, and pass it to
// frameskinLayout with a border size and the margins. The remaining tests turn strings into
// measures, folder names and cache names.
FramePieceSizes pieces(cg::Size tlc, cg::Size trc = {100, 100}, cg::Size brc = {100, 100}) {
    FramePieceSizes p;
    p.fill({100, 100});
    p[kTopLeft] = tlc;
    p[kTopRight] = trc;
    p[kBottomRight] = brc;
    return p;
}

TEST(FrameskinGeometry, CornerScaleAndDefaultMargins) {
    struct Case {
        int border;
        cg::Size tlc;
        int cw, ch, l, t;
    };
    // The longer side of the top left corner becomes the border and the other side keeps the
    // proportion: 200 x 100 at border 100 gives 100 x 50. The default margins are 1 % of that, so
    // the top one is 0.5 and rounds up to 1.
    for (const Case& k : {Case{100, {200, 100}, 100, 50, 1, 1},  // round(0.5) = 1
                          Case{101, {100, 200}, 50, 101, 1, 1},  // trunc(50.5)
                          Case{100, {100, 100}, 100, 100, 1, 1}}) {
        const auto l = frameskinLayout(k.border, FrameskinInfo{}, pieces(k.tlc), 1000, 800);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->cornerWidth, k.cw);
        EXPECT_EQ(l->cornerHeight, k.ch);
        EXPECT_EQ(l->left, k.l);
        EXPECT_EQ(l->top, k.t);
    }
}

TEST(FrameskinGeometry, CanvasAndPhotoPlacement) {
    FrameskinInfo info;
    info.marginLeft = info.marginRight = info.marginTop = info.marginBottom = 10;
    const auto l = frameskinLayout(100, info, pieces({100, 100}), 1000, 800);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->rightWidth, 100);
    EXPECT_EQ(l->bottomHeight, 100);
    EXPECT_EQ(l->right, 10);
    EXPECT_EQ(l->bottom, 10);
    // The right column starts after corner, photo and both overlaps: 100 - 10 + 1000 - 10 = 1080.
    // The canvas then ends one pixel early, at 1080 + 100 - 1 = 1179.
    EXPECT_EQ(l->rightX, 1080);
    EXPECT_EQ(l->interiorWidth, 980);
    EXPECT_EQ(l->interiorHeight, 780);
    EXPECT_EQ(l->bottomY, 880);
    EXPECT_EQ(l->canvas, (cg::Size{1179, 979}));
    EXPECT_EQ(l->photoOrigin, (cg::Point{90, 90}));
    EXPECT_EQ(l->pieces[kBottomRight], cg::Rect(1080, 880, 100, 100));
    EXPECT_EQ(l->pieces[kLeftBar], cg::Rect(0, 100, 100, 780));
    // The overlay is cut in its own pixels, after two 100 pixel columns and rows, not at the
    // canvas position 1080, 880.
    EXPECT_EQ(l->overlayCrops[kBottomRight], cg::Rect(200, 200, 100, 100));
    EXPECT_EQ(l->interiorOverlayCrop, cg::Rect(100, 100, 100, 100));

    // Wide right corner and a low bottom corner: TW and BH follow them.
    const auto w = frameskinLayout(100, info, pieces({100, 100}, {200, 100}, {200, 50}), 1000, 800);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->rightWidth, 200);
    EXPECT_EQ(w->bottomHeight, 50);
    // Margins scale with their own side: 10 % of 200 is 20 on the right, 10 % of 50 is 5 below.
    // The canvas is 1269 x 934.
    EXPECT_EQ(w->canvas, (cg::Size{100 - 10 + 1000 - 20 + 200 - 1, 100 + 800 - 10 - 5 + 50 - 1}));

    FramePieceSizes missing = pieces({100, 100});
    // One piece without a size is enough to refuse the whole layout.
    missing[kBottomBar] = {0, 0};
    EXPECT_FALSE(frameskinLayout(100, info, missing, 1000, 800));
}

TEST(FrameskinGeometry, InfoTextAndBorderSize) {
    const FrameskinInfo info = parseFrameskinInfo(
        "#skin_name#APS end#skin_name#\n#description#Index marks.#description#\n#frame_factor#1.5#frame_factor#\n"
        "#image_percentage#10#image_percentage#\n#margin_left_px#4#margin_left_px#\n#margin_top_px#x#margin_top_px#");
    EXPECT_EQ(info.skinName, "APS end");
    EXPECT_EQ(info.description, "Index marks.");
    EXPECT_EQ(info.frameFactor, 1.5f);
    EXPECT_EQ(info.imagePercentage, 10.0f);
    EXPECT_EQ(info.marginLeft, 4.0f);
    EXPECT_EQ(info.marginTop, 1.0f) << "not a number: the default";
    EXPECT_EQ(info.marginRight, 1.0f);

    const FrameskinInfo none = parseFrameskinInfo("---");
    // Text without markers yields "-" for the name, while the factor falls back to 1 and the
    // percentage stays empty.
    EXPECT_EQ(none.skinName, "-");
    EXPECT_EQ(none.frameFactor, 1.0f);
    EXPECT_FALSE(none.imagePercentage);
    EXPECT_EQ(markerValue("#a#x#a#", "b"), "-");
    // An unclosed marker takes everything up to the end of the text.
    EXPECT_EQ(markerValue("#a#x", "a"), "x");

    // 101 * 1.5 is 151.5, cut down and not rounded.
    EXPECT_EQ(frameskinBorderSize(101, 1.5f), 151);
    EXPECT_EQ(frameskinBorderSize(-40, 1.0f), 0) << "a negative size counts as 0";
    EXPECT_EQ(frameskinPercentageBorderSize(3000, 10, 1), 300);
    // "0" selects folder 2; "1" and an unknown value both select folder 1.
    EXPECT_EQ(frameskinVariantFolder("0"), "2");
    EXPECT_EQ(frameskinVariantFolder("1"), "1");
    EXPECT_EQ(frameskinVariantFolder("x"), "1");
}

TEST(FrameskinGeometry, CacheNames) {
    // Whole measures still carry one decimal, so 4032 is written as 4032.0.
    EXPECT_EQ(frameskinCacheName("apsend", "1", "fudje1", 400, 4032, 3024),
              "apsend_1_fudje1_preview_400_4032.0x3024.0px");
    EXPECT_EQ(frameskinCacheName("cardy1", "2", "none", 0, 60.5, 28.8), "cardy1_2_none_preview_0_60.5x28.8px");
}

}  // namespace
}  // namespace capture
