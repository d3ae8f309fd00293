// Where the controls stand on a phone (390 x 844, f = 1) and a tablet (768 x 1024, f = 2).

#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "screen/ControlsGeometry.h"
#include "screen/SkinGeometry.h"
#include "screen/SubmenuGeometry.h"

namespace screentest {
namespace {

using screen::Metrics;
using screen::Rect;

// The last number is the menu button size checked in the first test: 390 / 4 = 97.5 here, and 768
// / 6 = 128 for the tablet. It is written out by hand, so it must change together with the width.
const Metrics kPhoneMetrics{390, 844, 1, 97.5};
const Metrics kTabletMetrics{768, 1024, 2, 128};

TEST(MenusButtonSize, IsAQuarterOfThePhoneAndASixthOfTheTablet) {
    EXPECT_DOUBLE_EQ(screen::menusButtonSizeFor(390, 1), 97.5);
    EXPECT_DOUBLE_EQ(screen::menusButtonSizeFor(400, 1), 100);
    EXPECT_DOUBLE_EQ(screen::menusButtonSizeFor(768, 2), 128);
    // The frame piece grows in step with its argument, 20 for 1 and 40 for 2.
    EXPECT_EQ(screen::framePieceWidthFor(1.0), 20);
    EXPECT_EQ(screen::framePieceWidthFor(2.0), 40);
}

// One row of the layout table. The piece text is the key that pieceFrame() compares, so a new row
// needs a matching branch there, and expected is x, y, width, height.
struct PieceCase {
    const char* piece;
    Metrics g;
    Rect expected;
};

// Turns a piece's name into the call that lays it out. The trigger is computed first because many
// pieces are placed from its frame, so a wrong trigger makes many rows fail at once; look at the
// trigger row first.
Rect pieceFrame(const std::string& piece, const Metrics& g) {
    const Rect T = screen::triggerFrame(g);
    if (piece == "trigger") return T;
    if (piece == "flash") return screen::flashButtonFrame(g, T);
    if (piece == "insaturator") return screen::insaturatorButtonFrame(g, T);
    if (piece == "filmulator") return screen::filmulatorButtonFrame(g, T);
    // This piece has a centre function instead of a frame function, so the frame is built around
    // that centre with the common effect button size.
    if (piece == "frameskin") return screen::centredAt(screen::frameskinButtonCentre(T), screen::effectButtonSize(g));
    if (piece == "filter") return screen::filterButtonFrame(g, T);
    if (piece == "timer") return screen::timerButtonFrame(g, T);
    if (piece == "page control") return screen::presetPageControlFrame(g, T);
    if (piece == "app info") return screen::appInfoButtonFrame(g);
    if (piece == "alert") return screen::alertTextFrame(g, 40);
    if (piece == "heading") return screen::headingFrame(g);
    if (piece == "panel preview") return screen::framePanelPreviewFrame(T);
    if (piece == "panel preview image") return screen::framePanelPreviewImageFrame(g, T);
    // The number is how many buttons the column holds, while for a lens, output or submenu button
    // it is a zero-based index.
    if (piece == "input column 3") return screen::inputColumnFrame(g, 3);
    if (piece == "lens 2") return screen::lensButtonFrame(g, 2);
    if (piece == "badge of lens 2") return screen::lensOrderBadgeFrame(g, screen::lensButtonFrame(g, 2));
    if (piece == "output column") return screen::outputColumnFrame(g, 2);
    if (piece == "output 1") return screen::outputButtonFrame(g, 1);
    // The slider is placed from the output column: on the phone it ends at 431 + 200 = 631,
    // exactly where the column of two begins.
    if (piece == "slider") return screen::variatorSliderFrame(g, screen::outputColumnFrame(g, 2));
    if (piece == "input submenu") return screen::inputSubmenuColumnFrame(g, g.m, 6);
    if (piece == "input submenu 2") return screen::inputSubmenuButtonFrame(g, 2);
    if (piece == "output submenu") return screen::outputSubmenuColumnFrame(g, screen::outputSubmenuButtonSide(g), 4);
    if (piece == "output submenu 1") return screen::outputSubmenuButtonFrame(g, 1);
    // ADD_FAILURE does not stop the test, so a misspelt name is reported and the remaining rows
    // are still checked.
    ADD_FAILURE() << "unknown piece " << piece;
    return Rect();
}

TEST(ScreenPieces, StandWhereTheLayoutPutsThem) {
    // This is the sine and cosine of 45 degrees. The frameskin button's centre lies up and to the
    // right of the trigger's: on the phone 75.4 * d is about 53.3, so the centre is near (248.3,
    // 699.7), and half of 48.75 is taken off for the corner.
    const double d = 0.7071067811865476;
    // A column of n buttons has n + 1 gaps, 6 on the phone and 12 on the tablet, and ends at the
    // screen's bottom: three phone lenses take 3 * 97.5 + 4 * 6 = 316.5, so the top is 844 - 316.5
    // = 527.5. Button frames count from their column's top, so lens 2 is at 6 + 2 * 103.5 = 213.
    // The submenu columns start just outside the screen, at x -97.5 on the left and 390 on the
    // right.
    const PieceCase cases[] = {
        {"trigger", kPhoneMetrics, {130, 688, 130, 130}},
        {"flash", kPhoneMetrics, {247, 788, 32.5, 32.5}},
        {"insaturator", kPhoneMetrics, {96.25, 728.625, 48.75, 48.75}},
        {"filmulator", kPhoneMetrics, {245, 728.625, 48.75, 48.75}},
        {"frameskin", kPhoneMetrics, {195 + 75.4 * d - 24.375, 753 - 75.4 * d - 24.375, 48.75, 48.75}},
        {"filter", kPhoneMetrics, {136, 629, 118, 142}},
        {"timer", kPhoneMetrics, {162.5, 652.5, 65, 77}},
        {"page control", kPhoneMetrics, {65, 844 - 130 / 3.4 - 5, 260, 130 / 3.0}},
        {"app info", kPhoneMetrics, {171, 36, 48, 48}},
        {"alert", kPhoneMetrics, {0, 382, 390, 66}},
        {"heading", kPhoneMetrics, {97.5, 130, 195, 30}},
        {"panel preview", kPhoneMetrics, {130, 753, 130, 130}},
        {"panel preview image", kPhoneMetrics, {162.5, 779, 65, 65}},
        {"input column 3", kPhoneMetrics, {0, 527.5, 97.5, 316.5}},
        {"lens 2", kPhoneMetrics, {0, 213, 97.5, 97.5}},
        {"badge of lens 2", kPhoneMetrics, {0, 203, 24.375, 24.375}},
        {"output column", kPhoneMetrics, {292.5, 631, 97.5, 213}},
        {"output 1", kPhoneMetrics, {0, 109.5, 97.5, 97.5}},
        {"slider", kPhoneMetrics, {370, 431, 20, 200}},
        {"input submenu", kPhoneMetrics, {-97.5, 217, 97.5, 627}},
        {"input submenu 2", kPhoneMetrics, {0, 213, 97.5, 97.5}},
        {"output submenu", kPhoneMetrics, {390, 424, 97.5, 420}},
        {"output submenu 1", kPhoneMetrics, {0, 109.5, 97.5, 97.5}},

        {"trigger", kTabletMetrics, {256, 716.8, 256, 256}},
        {"flash", kTabletMetrics, {486.4, 716.8 + 256 / 1.3, 64, 64}},
        {"insaturator", kTabletMetrics, {190, 796.8, 96, 96}},
        {"filmulator", kTabletMetrics, {482, 796.8, 96, 96}},
        {"frameskin", kTabletMetrics, {384 + 148.48 * d - 48, 844.8 - 148.48 * d - 48, 96, 96}},
        {"filter", kTabletMetrics, {268, 600.8, 232, 280}},
        {"timer", kTabletMetrics, {320, 646.8, 128, 152}},
        {"page control", kTabletMetrics, {128, 1024 - 256 / 3.4 - 10, 512, 256 / 3.0}},
        {"app info", kTabletMetrics, {336, 72, 96, 96}},
        {"alert", kTabletMetrics, {0, 472, 768, 66}},
        {"heading", kTabletMetrics, {192, 130, 384, 30}},
        {"panel preview image", kTabletMetrics, {320, 896, 128, 128}},
        {"input column 3", kTabletMetrics, {0, 1024 - 432, 128, 432}},
        {"lens 2", kTabletMetrics, {0, 292, 128, 128}},
        {"badge of lens 2", kTabletMetrics, {0, 272, 32, 32}},
        {"output column", kTabletMetrics, {640, 732, 128, 292}},
        {"slider", kTabletMetrics, {728, 532, 40, 200}},
        {"input submenu", kTabletMetrics, {-128, 172, 128, 852}},
        {"output submenu", kTabletMetrics, {768, 708, 64, 316}},
        {"output submenu 1", kTabletMetrics, {0, 88, 64, 64}},
    };
    for (const PieceCase& c : cases) {
        // The same piece names occur for both devices, so the trace adds which one failed.
        SCOPED_TRACE(std::string(c.piece) + (c.g.f == 2 ? " (tablet)" : " (phone)"));
        EXPECT_TRUE(sameRect(pieceFrame(c.piece, c.g), c.expected));
    }
}

// With a button size of 100 the sums are whole: a step of 100 + 6 gives tops at 6, 112 and 218,
// three buttons need 324 and a submenu of six needs 642.
TEST(ScreenPieces, ThreeLensesOnAPhone400WideStack106Apart) {
    const Metrics g{400, 844, 1, 100};
    EXPECT_TRUE(sameRect(screen::lensButtonFrame(g, 0), {0, 6, 100, 100}));
    EXPECT_TRUE(sameRect(screen::lensButtonFrame(g, 1), {0, 112, 100, 100}));
    EXPECT_TRUE(sameRect(screen::lensButtonFrame(g, 2), {0, 218, 100, 100}));
    EXPECT_TRUE(sameRect(screen::inputColumnFrame(g, 3), {0, 844 - 324, 100, 324}));
    EXPECT_TRUE(sameRect(screen::inputSubmenuColumnFrame(g, 100, 6), {-100, 844 - 642, 100, 642}));
}

TEST(PreviewPicture, FillsTheWidthAtTheFormatsProportions) {
    // A 4032 x 3024 format: 520 high from y 162, the heading 50 above it.
    std::optional<Rect> picture = screen::previewPictureFrame(kPhoneMetrics, {4032, 3024});
    // The optional must hold a frame before it is dereferenced, so this stops the test instead of
    // reading an empty one.
    ASSERT_TRUE(picture);
    // The format is given long side first but the picture stands upright: 390 * 4032 / 3024 = 520,
    // centred at (844 - 520) / 2 = 162.
    EXPECT_TRUE(sameRect(*picture, {0, 162, 390, 520}));
    // Only the proportions count, so 4000 x 3000 gives the same frame. On the tablet 768 * 4 / 3 =
    // 1024 fills the whole height, which leaves the top at 0.
    EXPECT_TRUE(sameRect(*screen::previewPictureFrame(kPhoneMetrics, {4000, 3000}), {0, 162, 390, 520}));
    EXPECT_TRUE(sameRect(*screen::previewPictureFrame(kTabletMetrics, {4000, 3000}), {0, 0, 768, 1024}));
    // A format without a size gives nothing to lay out.
    EXPECT_FALSE(screen::previewPictureFrame(kPhoneMetrics, {0, 0}));
    // One missing side is enough to get no frame, since the proportions need both.
    EXPECT_FALSE(screen::previewPictureFrame(kPhoneMetrics, {4000, 0}));
}

}  // namespace
}  // namespace screentest
