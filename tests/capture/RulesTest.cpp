// The pure rules of the capture road, without a controller.

#include <cmath>
#include <numbers>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "capture/CaptureSequence.h"
#include "capture/FlashTorchFocus.h"
#include "capture/ImageHelpers.h"
#include "capture/LensTable.h"
#include "capture/LevelIndicator.h"
#include "capture/OutputSizes.h"
#include "capture/RawCaptureFolder.h"
#include "interaction/HapticFeedback.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using State = std::optional<std::string>;

TEST(LensRules, OnlySingleLensDevicesBecomeLenses) {
    struct Case {
        av::DeviceType type;
        std::optional<std::string> lens;
    };
    // The lookup works on the raw name of the device type. Devices that combine several cameras
    // and the depth camera give no lens, and neither does a name outside the table, such as the
    // LiDAR one below.
    for (const Case& c :
         {Case{av::DeviceType::BuiltInTelephotoCamera, "tele"}, Case{av::DeviceType::BuiltInWideAngleCamera, "wide"},
          Case{av::DeviceType::BuiltInUltraWideCamera, "ultrawide"},
          Case{av::DeviceType::BuiltInDualCamera, std::nullopt},
          Case{av::DeviceType::BuiltInTrueDepthCamera, std::nullopt}})
        EXPECT_EQ(capture::lensTypeOfDevice(av::rawName(c.type)), c.lens) << av::rawName(c.type);
    EXPECT_FALSE(capture::lensTypeOfDevice("AVCaptureDeviceTypeBuiltInLiDARDepthCamera"));
    EXPECT_EQ(capture::lensSideOfPosition(av::Position::Back), "back");
    EXPECT_EQ(capture::lensSideOfPosition(av::Position::Front), "front");
    // Anything other than Back counts as front, an unspecified position included.
    EXPECT_EQ(capture::lensSideOfPosition(av::Position::Unspecified), "front");
    // The order of the list is part of the rule, since ElementsAre compares position by position.
    // Dual and TrueDepth cameras are searched for although lensTypeOfDevice gives them no lens.
    EXPECT_THAT(capture::lensDiscoveryTypes(),
                ElementsAre(av::DeviceType::BuiltInUltraWideCamera, av::DeviceType::BuiltInWideAngleCamera,
                            av::DeviceType::BuiltInTelephotoCamera, av::DeviceType::BuiltInDualCamera,
                            av::DeviceType::BuiltInTrueDepthCamera));
}

TEST(LensRules, AStoredPreviewLensOutsideTheTableIsLensZero) {
    EXPECT_EQ(capture::previewLensOrFirst(2, 4), 2);
    EXPECT_EQ(capture::previewLensOrFirst(3, 4), 3);
    // With 4 lenses the valid numbers run from 0 to 3, so 4 is the first one outside. Negative
    // numbers and ones too large for 32 bits fall back to lens 0 in the same way.
    EXPECT_EQ(capture::previewLensOrFirst(4, 4), 0);
    EXPECT_EQ(capture::previewLensOrFirst(-1, 4), 0);
    EXPECT_EQ(capture::previewLensOrFirst(1LL << 40, 4), 0);
}

TEST(LensRules, CaptureStatesJoinAndCount) {
    // A missing state reads as inactive, both in the joined text and in the count.
    const std::vector<State> states{"active", "inactive", std::nullopt, "active"};
    EXPECT_EQ(capture::joinedCaptureStates(states, 4), "active,inactive,inactive,active");
    EXPECT_EQ(capture::joinedCaptureStates(states, 2), "active,inactive");
    EXPECT_EQ(capture::activeLensCount(states, 4), 2);
    // The second argument limits how many lenses are looked at: the first three hold one active
    // lens, all four hold two. A limit of 9 goes past the list and simply stops at its end.
    EXPECT_EQ(capture::activeLensCount(states, 3), 1);
    EXPECT_EQ(capture::activeLensCount(states, 9), 2);
}

TEST(LensRules, ButtonColoursOfEachState) {
    const cg::Color blue = cg::Color::blue(), black = cg::Color::black();
    // The second argument decides whether the button is orange, and the first then sets how
    // strong: 0.7 or 0.2. Without orange, the first argument chooses between the two given
    // colours, the first at 0.5 and the second at 0.2.
    EXPECT_EQ(capture::lensButtonBackground(true, true, blue, black), cg::Color::orange().withAlpha(0.7));
    EXPECT_EQ(capture::lensButtonBackground(false, true, blue, black), cg::Color::orange().withAlpha(0.2));
    EXPECT_EQ(capture::lensButtonBackground(true, false, blue, black), blue.withAlpha(0.5));
    EXPECT_EQ(capture::lensButtonBackground(false, false, blue, black), black.withAlpha(0.2));
}

TEST(LensRules, ActivationOrderSortsTheActiveLenses) {
    struct Case {
        std::vector<int> orders;
        std::vector<State> states;
        std::vector<int> shot;
    };
    const State on = "active", off = "inactive";
    // orders[i] is the place of lens i, and the result lists lens numbers, not places. In the
    // second case lens 1 is off, so lens 2 (place 1) comes before lens 0 (place 2). Places need
    // not be contiguous or positive: 5, 9, 7 gives lenses 0, 2, 1. In the last case lens 1 has no
    // place of its own but is still shot, after lens 0.
    for (const Case& c : {
             Case{{2, 0, 1}, {on, on, on}, {1, 2, 0}},  // the example: lens 1, lens 2, lens 0
             Case{{2, 0, 1}, {on, off, on}, {2, 0}}, Case{{0, 1, 2, 3}, {off, off, off, off}, {}},
             Case{{1, 1, 0}, {on, on, on}, {2, 0, 1}},  // a repeat: by lens number
             Case{{5, 9, 7}, {on, on, on}, {0, 2, 1}},  // gaps
             Case{{-3, 0}, {on, on}, {0, 1}},
             Case{{0}, {on, on, std::nullopt}, {0, 1}},  // orders shorter than the table
         })
        EXPECT_THAT(capture::activationOrderedLenses(c.orders, c.states), ElementsAreArray(c.shot));
}

TEST(LensRules, AFormatWithoutSizeHasNoRatio) {
    EXPECT_DOUBLE_EQ(*capture::formatWidthHeightRatio(4032, 3024), 4032.0 / 3024);
    // Both sides must be above zero. NaN compares false with everything, so a test written as
    // "width <= 0" would let it through; the check has to ask for a positive value instead.
    EXPECT_FALSE(capture::formatWidthHeightRatio(0, 0));
    EXPECT_FALSE(capture::formatWidthHeightRatio(4032, 0));
    EXPECT_FALSE(capture::formatWidthHeightRatio(-4, 3));
    EXPECT_FALSE(capture::formatWidthHeightRatio(NAN, 3));
}

TEST(SequenceRules, SingleCaptureShootsThePreviewLensOrTheFirst) {
    // With "preview_cam" the ordered list is ignored, even when it is empty. Any other mode, or
    // none, takes the first lens of the list, which is lens 2 here.
    EXPECT_THAT(capture::singleCaptureLenses({2, 0}, 3, std::string("preview_cam")), ElementsAre(3));
    EXPECT_THAT(capture::singleCaptureLenses({}, 3, std::string("preview_cam")), ElementsAre(3));
    EXPECT_THAT(capture::singleCaptureLenses({2, 0}, 3, std::string("darkcam")), ElementsAre(2));
    EXPECT_THAT(capture::singleCaptureLenses({2, 0}, 3, std::nullopt), ElementsAre(2));
    EXPECT_TRUE(capture::singleCaptureLenses({}, 3, std::string("darkcam")).empty());
    // With no preview lens known the result is empty. It does not fall back to lens 1 of the list,
    // so the caller must cope with nothing to shoot.
    EXPECT_TRUE(capture::singleCaptureLenses({1}, std::nullopt, std::string("preview_cam")).empty());
    // The number is appended without a space; a separator would have to be part of the text passed
    // in.
    EXPECT_EQ(capture::lensesLeftAlert("capturing...", 3), "capturing...3");
}

TEST(RawCaptureTexts, MarkerTextsByteForByte) {
    EXPECT_EQ(capture::markerText({}), "");
    // Each value stands between two copies of its name, #name#value#name#. Entries are joined by
    // line breaks, with none after the last. Stored files depend on this exact form, hence the
    // comparison of whole texts.
    EXPECT_EQ(capture::markerText({{"a", "1"}}), "#a#1#a#");
    EXPECT_EQ(capture::photoMarkerText(1.33, "back", 3),
              "#whr#1.33#whr#\n#side#back#side#\n#orientation#3#orientation#");
    // A whole number keeps its decimal, "1.0" and not "1".
    EXPECT_EQ(capture::photoMarkerText(1.0, "front", 0),
              "#whr#1.0#whr#\n#side#front#side#\n#orientation#0#orientation#");
    // The variator is a 32-bit float and must be written as one: 0.7f widened to a double is about
    // 0.699999988, which would not give the text "0.7".
    capture::SeriesChoices choices{"bomber baba", "KD T32", true, "simple", "polaroid", 0.7f, "front", 1};
    EXPECT_EQ(capture::seriesMarkerText(choices),
              "#insaturator#bomber baba#insaturator#\n#filmulator#KD T32#filmulator#\n"
              "#frameskin_state#1#frameskin_state#\n#frameskin_type#simple#frameskin_type#\n"
              "#frameskin#polaroid#frameskin#\n#variator#0.7#variator#\n#camera_side#front#camera_side#\n"
              "#orientation#1#orientation#");
    // The on and off choice is written as 1 or 0, and the entry stays in the text when it is off.
    choices.frameskinOn = false;
    choices.variator = 1.0f;
    EXPECT_THAT(capture::seriesMarkerText(choices), ::testing::HasSubstr("#frameskin_state#0#frameskin_state#\n"));
    EXPECT_THAT(capture::seriesMarkerText(choices), ::testing::HasSubstr("#variator#1.0#variator#"));
}

TEST(RawCaptureTexts, StampsOfOneSecondStayDistinctAndSorted) {
    const std::string s = "261219-102031";
    EXPECT_EQ(capture::uniqueStamp(s, {}), s);
    EXPECT_EQ(capture::uniqueStamp(s, {"261219-102030"}), s);
    EXPECT_EQ(capture::uniqueStamp(s, {s}), s + "_2");
    EXPECT_EQ(capture::uniqueStamp(s, {s, s + "_2"}), s + "_3");
    // The next number follows the highest suffix in use, not the first free name: the plain stamp
    // is free here, but using it would sort the new folder before the older "_2".
    EXPECT_EQ(capture::uniqueStamp(s, {s + "_2"}), s + "_3") << "after a suffixed folder name";
    // Only an underscore followed by a number counts as a suffix, so "_x" and "-2" leave the plain
    // stamp available.
    EXPECT_EQ(capture::uniqueStamp(s, {s + "_x", s + "-2"}), s);
    std::vector<std::string> names;
    // Each name is added to the list before the next is asked for, giving the plain stamp and then
    // "_2" to "_9". The plain stamp is a prefix of the others and so sorts first, and single
    // digits sort as text in the order of their numbers.
    for (int i = 0; i < 9; ++i) names.push_back(capture::uniqueStamp(s, names));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // is_sorted accepts equal neighbours, so the set is needed to show that no name repeats.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 9u);
}

TEST(RawCaptureTexts, UprightTurnOfEachOrientation) {
    // 3 x 2 with one red corner (top left): where it lands tells the turn.
    img::PixelBytes rgba(3 * 2 * 4, 255);
    // Every byte starts at 255, an opaque white picture. Clearing green and blue of the first
    // pixel leaves it red.
    rgba[1] = rgba[2] = 0;
    const img::Image fixture = img::Image::fromRGBA(3, 2, rgba);
    struct Case {
        int orientation;
        bool back;
        std::optional<float> angle;
        int width, height, redX, redY;
    };
    // A positive angle turns clockwise: by a quarter, the 3 x 2 picture becomes 2 x 3 and its top
    // left corner lands at the top right, (1, 0). A negative quarter puts it at the bottom left,
    // (0, 2), and a half turn at (2, 1). The front camera takes the opposite sign. Orientations 0
    // and 7 give no angle at all, which is not the same as an angle of 0.
    for (const Case& c : {
             Case{0, true, std::nullopt, 3, 2, 0, 0},
             Case{0, false, std::nullopt, 3, 2, 0, 0},
             Case{1, true, 0.0f, 3, 2, 0, 0},
             Case{1, false, 0.0f, 3, 2, 0, 0},
             Case{2, true, 3.1415925f, 3, 2, 2, 1},
             Case{2, false, -3.1415925f, 3, 2, 2, 1},
             Case{3, true, -1.5707963f, 2, 3, 0, 2},
             Case{3, false, 1.5707963f, 2, 3, 1, 0},
             Case{4, true, 1.5707963f, 2, 3, 1, 0},
             Case{4, false, -1.5707963f, 2, 3, 0, 2},
             Case{5, true, 0.0f, 3, 2, 0, 0},
             Case{5, false, 6.283185f, 3, 2, 0, 0},
             Case{6, true, 0.0f, 3, 2, 0, 0},
             Case{6, false, 6.283185f, 3, 2, 0, 0},
             Case{7, true, std::nullopt, 3, 2, 0, 0},
         }) {
        SCOPED_TRACE(::testing::Message() << "orientation " << c.orientation << (c.back ? " back" : " front"));
        const std::optional<float> angle = capture::uprightTurnAngle(c.orientation, c.back);
        // The angle is compared exactly because the picture cannot tell a full turn from none:
        // 6.283185 and 0 both leave the red corner at (0, 0).
        EXPECT_EQ(angle, c.angle);
        if (!angle) continue;
        const std::optional<img::Image> turned = capture::rotatedImage(fixture, *angle);
        ASSERT_TRUE(turned);
        const img::Image upright = turned->upright();
        // The size has to be right before the pixel is read: row 2, for example, exists only in a
        // picture 3 high.
        ASSERT_EQ(upright.pixelWidth(), c.width);
        ASSERT_EQ(upright.pixelHeight(), c.height);
        EXPECT_EQ(upright.pixel(c.redX, c.redY), (img::Pixel{255, 0, 0, 255}));
    }
}

TEST(FocusRules, TouchToPointOfInterestAndBack) {
    const cg::Size screen{400, 800};
    const cg::Rect guide(50, 100, 300, 600);
    // A back lens: (px, py) = (x, H - y); x = 1 - (py - gy) / gh, y = 1 - (px - gx) / gw.
    auto point = capture::focusPointForTouch({200, 400}, screen, false, guide);
    ASSERT_TRUE(point);
    // The touch is flipped to 800 - 400 = 400, so x = 1 - 300 / 600 = 0.5 and y = 1 - 150 / 300 =
    // 0.5. The axes swap: the vertical touch position gives x and the horizontal one gives y.
    EXPECT_DOUBLE_EQ(point->x, 1 - (400 - 100) / 600.0);
    EXPECT_DOUBLE_EQ(point->y, 1 - (200 - 50) / 300.0);
    point = capture::focusPointForTouch({110, 250}, screen, false, guide);
    ASSERT_TRUE(point);
    // Here the flipped height is 800 - 250 = 550, which gives x = 0.25 and y = 0.8. This touch is
    // off centre, so a swapped or missing flip would show.
    EXPECT_DOUBLE_EQ(point->x, 1 - (550 - 100) / 600.0);
    EXPECT_DOUBLE_EQ(point->y, 1 - (110 - 50) / 300.0);
    // A front lens mirrors the horizontal axis.
    auto front = capture::focusPointForTouch({110, 250}, screen, true, guide);
    ASSERT_TRUE(front);
    // Mirrored, the touch is at 400 - 110 = 290, so y = 1 - 240 / 300 = 0.2, which is 1 minus the
    // 0.8 of the back lens.
    EXPECT_DOUBLE_EQ(front->y, 1 - (290 - 50) / 300.0);
    // Outside the guide: nothing.
    EXPECT_FALSE(capture::focusPointForTouch({10, 400}, screen, false, guide));
    // The bounds are checked after the flip: 800 - 750 = 50 lies below the guide's start at 100.
    // The empty guide on the next line must be refused too, or its zero size would end up as a
    // divisor.
    EXPECT_FALSE(capture::focusPointForTouch({200, 750}, screen, false, guide));
    EXPECT_FALSE(capture::focusPointForTouch({200, 400}, screen, false, cg::Rect()));
    // The circle of a centred guide falls on the touch itself, for either side.
    const cg::Rect centred(50, 100, 300, 600);
    // The guide leaves 50 on each side and 100 above and below, and the touch is the middle of the
    // screen, so mirroring does not move it. The loop checks that the circle undoes the conversion
    // for both cameras, within rounding.
    for (bool isFront : {false, true}) {
        const cg::Point touch{200, 400};
        const auto p = capture::focusPointForTouch(touch, screen, isFront, centred);
        ASSERT_TRUE(p);
        const cg::Point circle = capture::focusCircleCentre(p->x, p->y, isFront, centred);
        EXPECT_NEAR(circle.x, touch.x, 1e-9);
        EXPECT_NEAR(circle.y, touch.y, 1e-9);
    }
    // Both axes have to be close. Differences of 0.02 and 0.021 still count as the same point,
    // while 0.03 on one axis alone makes it a new one. A previous point of (-10, -10) is too far
    // away to match any point from 0 to 1.
    EXPECT_TRUE(capture::repeatsFocusPoint({0.5, 0.5}, 0.52, 0.479));
    EXPECT_FALSE(capture::repeatsFocusPoint({0.5, 0.5}, 0.53, 0.5));
    EXPECT_FALSE(capture::repeatsFocusPoint({-10, -10}, 0.5, 0.5));
}

TEST(LevelRules, ThresholdsAtTheirBoundaries) {
    constexpr double deg = std::numbers::pi / 180;
    struct Case {
        int orientation;
        dev::Attitude attitude;
        bool level;
    };
    // The bounds are strict and ignore the sign: at a tolerance of 1.0, a pitch of 0.99 degrees is
    // level and 1.0 is not, and the roll and yaw limits are 3 degrees. The angles that do not
    // count are set large on purpose, such as a pitch of 90 for an upright device, so a rule that
    // looked at the wrong one would fail.
    for (const Case& c : {
             Case{3, {0.5 * deg, 40 * deg, 20 * deg}, true},  // landscape: the pitch only
             Case{3, {1.0 * deg, 0, 0}, false},
             Case{4, {-1.0 * deg, 0, 0}, false},
             Case{4, {-0.99 * deg, 0, 0}, true},
             Case{5, {0, 0, 0}, true},
             Case{2, {2 * deg, 0, 0}, false},
             Case{1, {90 * deg, 2.9 * deg, 40 * deg}, true},  // upright: the roll only
             Case{1, {90 * deg, 3.0 * deg, 0}, false},
             Case{1, {90 * deg, -3.1 * deg, 0}, false},
             Case{0, {0, 40 * deg, 2.5 * deg}, true},  // flat: the yaw only
             Case{0, {0, 0, -3.0 * deg}, false},
         })
        EXPECT_EQ(capture::isDeviceLevel(c.orientation, c.attitude, 1.0), c.level)
            << c.orientation << " " << c.attitude.pitch / deg << " " << c.attitude.roll / deg << " "
            << c.attitude.yaw / deg;
    // A pitch of 1.5 degrees is beyond the bound of 1 used above but within 2 when the tolerance
    // doubles.
    EXPECT_TRUE(capture::isDeviceLevel(3, {1.5 * deg, 0, 0}, 2.0)) << "the tolerance scales the bounds";
}

TEST(SizeRules, PhotoSizes) {
    struct Case {
        const char* preference;
        double megapixels, maximum, w, h, ow, oh;
    };
    // "megapixel" scales both sides by the root of the wanted area over the actual one, and only
    // downwards: 3 million over 12 million gives a factor of 0.5, so 4000 x 3000 becomes 2000 x
    // 1500. "max_over_min" brings the longer side to the maximum and also enlarges: 1500 x 1000
    // becomes 3000 x 2000. An infinite maximum is read as 3000, while a negative or NaN megapixel
    // count leaves the size alone. Other names, including one with a capital letter, change
    // nothing.
    for (const Case& c : {
             Case{"megapixel", 24, 3000, 4032, 3024, 4032, 3024},
             Case{"megapixel", 3, 3000, 4000, 3000, 2000, 1500},
             Case{"megapixel", 0, 3000, 8000, 6000, 8000 / std::sqrt(2.0), 6000 / std::sqrt(2.0)},  // 0 is 24
             Case{"megapixel", NAN, 3000, 4000, 3000, 4000, 3000},
             Case{"megapixel", -5, 3000, 4000, 3000, 4000, 3000},
             Case{"max_over_min", 24, 3000, 4032, 3024, 3000, 2250},
             Case{"max_over_min", 24, 3000, 3000, 2000, 3000, 2000},
             Case{"max_over_min", 24, 3000, 1500, 1000, 3000, 2000},
             Case{"max_over_min", 24, 3000, 1000, 1500, 2000, 3000},
             Case{"max_over_min", 24, 0, 4032, 3024, 3000, 2250},  // 0 is 3000
             Case{"max_over_min", 24, INFINITY, 1500, 1000, 3000, 2000},
             Case{"min_over_max", 1, 1, 4032, 3024, 4032, 3024},
             Case{"compromise_max_and_min", 1, 1, 4032, 3024, 4032, 3024},
             Case{"Megapixel", 1, 1, 4032, 3024, 4032, 3024},
             Case{"megapixel", 3, 3000, 0, 0, 0, 0},
         }) {
        const auto [ow, oh] = capture::photoOutputSize(c.w, c.h, std::string(c.preference), c.megapixels, c.maximum);
        EXPECT_NEAR(ow, c.ow, 1e-9) << c.preference << " " << c.megapixels << " " << c.maximum << " " << c.w;
        EXPECT_NEAR(oh, c.oh, 1e-9) << c.preference << " " << c.megapixels << " " << c.maximum << " " << c.h;
    }
    // With no preference stored the size comes back untouched, and exactly so, since no scaling
    // takes place.
    EXPECT_EQ(capture::photoOutputSize(4032, 3024, std::nullopt, 1, 1), std::make_pair(4032.0, 3024.0));
}

TEST(SizeRules, BorderSizes) {
    struct Case {
        std::optional<std::string> preference;
        double w, h;
        int border;
    };
    // The percentage is taken of the shorter side and cut off, not rounded: 5 % of 3024 is 151.2,
    // giving 151, and 10 % of 39 is 3.9, giving 3. Pixel values are fixed, even when the border is
    // wider than the photo. An unknown or missing preference gives 50. NaN and negative sizes must
    // end at 0 before the conversion to int, which is undefined for NaN.
    for (const Case& c : {
             Case{"5_%", 4032, 3024, 151},
             Case{"10_%", 4032, 3024, 302},
             Case{"5_%", 1000, 1000, 50},
             Case{"5_%", 3024, 4032, 151},
             Case{"10_%", 39, 1000, 3},
             Case{"100_pixels", 10, 10, 100},
             Case{"250_pixels", 4032, 3024, 250},
             Case{"7_%", 4032, 3024, 50},
             Case{std::nullopt, 4032, 3024, 50},
             Case{"5_%", NAN, NAN, 0},
             Case{"10_%", -20, -30, 0},
         })
        EXPECT_EQ(capture::frameSize(c.w, c.h, c.preference), c.border) << c.preference.value_or("none") << " " << c.w;
}

TEST(HapticRules, KindNamesAndAnythingElse) {
    using interaction::HapticPattern;
    struct Case {
        const char* kind;
        HapticPattern pattern;
    };
    // Names must match exactly. A capital letter, a doubled or trailing space and the empty text
    // all give Selection, so a misspelt kind still produces a light tick instead of an error.
    for (const Case& c : {Case{"select", HapticPattern::Selection}, Case{"heavy impact", HapticPattern::HeavyImpact},
                          Case{"medium impact", HapticPattern::MediumImpact},
                          Case{"light impact", HapticPattern::LightImpact}, Case{"success", HapticPattern::Success},
                          Case{"warning", HapticPattern::Warning}, Case{"error", HapticPattern::Error},
                          Case{"", HapticPattern::Selection}, Case{"Success", HapticPattern::Selection},
                          Case{"heavy  impact", HapticPattern::Selection}, Case{"error ", HapticPattern::Selection}})
        EXPECT_EQ(interaction::hapticPatternForKind(c.kind), c.pattern) << '"' << c.kind << '"';
}

}  // namespace
