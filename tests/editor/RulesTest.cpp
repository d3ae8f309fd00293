// The editor's pure rules: cache key texts and names, pre-adjustment steps,
// marker tags and the raw photo crop.

#include <gtest/gtest.h>

#include "editor/CacheKey.h"
#include "editor/PreAdjustmentSteps.h"
#include "editor/RawPhotoCrop.h"
#include "platform/foundation/NumberText.h"

namespace {

using editor::RenderSettings;

// One row of a key table. The settings are given as a positional braced list, so a change to the
// field order of RenderSettings shifts the values here.
struct KeyCase {
    RenderSettings settings;
    const char* text;
};

TEST(CacheKeyTest, TextsOfSettings) {
    const std::string folder = "image_cache/raw_captures/250314-093015";
    // Three name-switch pairs and three numbers follow the folder, joined by underscores, with
    // spaces in names kept. A float prints at its own precision: 0.7f gives 0.7, where widening it
    // to double first would give about 0.69999999. The double sum 0.1 + 0.1 + 0.1 keeps its
    // rounding tail, and whole numbers keep their ".0".
    const KeyCase cases[] = {
        {{folder, "dolce", true, "KD T32", false, "paula6", true, 1.0f, 0.0, 1.0},
         "image_cache/raw_captures/250314-093015_dolce-true_KD T32-false_paula6-true_1.0_0.0_1.0"},
        {{folder, "none", false, "none", false, "none", false, 0.7f, 0.1 + 0.1 + 0.1, 0.0},
         "image_cache/raw_captures/250314-093015_none-false_none-false_none-false_0.7_0.30000000000000004_0.0"},
        {{folder, "a", true, "b", true, "c", false, 0.25f, 0.1 + 0.1 + 0.1 - 0.1 - 0.1 - 0.1, -0.1},
         "image_cache/raw_captures/250314-093015_a-true_b-true_c-false_0.25_2.7755575615628914e-17_-0.1"},
        {{"", "", false, "", false, "", false, 0.0f, 3.0, -3.0}, "_-false_-false_-false_0.0_3.0_-3.0"},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(editor::cacheKeyText(c.settings), c.text);
}

TEST(CacheKeyTest, DigestNamesAreMd5OfTheText) {
    EXPECT_EQ(editor::md5HexString(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(editor::md5HexString("abc"), "900150983cd24fb0d6963f7d28e17f72");
    const std::string name =
        editor::md5HexString("image_cache/raw_captures/250314-093015_dolce-true_KD T32-false_paula6-true_1.0_0.0_1.0");
    // MD5 yields 16 bytes at two hex digits each, hence 32 characters; the next check also pins
    // the digits to lower case.
    EXPECT_EQ(name.size(), 32u);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(editor::cacheFileName(name), name + ".image");
}

// The name "shuffle" does not tell which film was drawn, so the key takes the last drawn name
// instead. For another name the second argument is ignored.
TEST(CacheKeyTest, ShuffleNamesThePreviousDraw) {
    EXPECT_EQ(editor::keyedTreatmentName("shuffle", "ondo"), "ondo");
    EXPECT_EQ(editor::keyedTreatmentName("shuffle", ""), "");
    EXPECT_EQ(editor::keyedTreatmentName("dolce", "ondo"), "dolce");
}

TEST(PreAdjustmentTest, AccumulationTable) {
    struct Step {
        int steps;
        const char* text;
    };
    // Each step adds to the rounded result of the one before, so errors build up: 29 steps give
    // 2.9000000000000012. The next sum would pass 3, so it is held at exactly 3.0.
    const Step up[] = {{1, "0.1"},  {2, "0.2"}, {3, "0.30000000000000004"}, {29, "2.9000000000000012"}, {30, "3.0"},
                       {31, "3.0"}, {40, "3.0"}};
    for (const Step& s : up) {
        double v = 0.0;
        for (int i = 0; i < s.steps; ++i) v = editor::preAdjustStepUp(v);
        EXPECT_EQ(fnd::numberText(v), s.text) << s.steps << " steps up";
    }
    // Going back down does not return to zero: 0.30000000000000004 less 0.1 three times leaves
    // 2.7755575615628914e-17.
    double v = 0.0;
    for (int i = 0; i < 3; ++i) v = editor::preAdjustStepUp(v);
    for (int i = 0; i < 3; ++i) v = editor::preAdjustStepDown(v);
    EXPECT_EQ(fnd::numberText(v), "2.7755575615628914e-17");
    EXPECT_EQ(fnd::numberText(editor::preAdjustStepDown(0.0)), "-0.1");
    double low = 0.0;
    for (int i = 0; i < 45; ++i) low = editor::preAdjustStepDown(low);
    EXPECT_EQ(low, -3.0);
}

TEST(PreAdjustmentTest, PreStepContrast) {
    struct Case {
        double luminosity, contrast;
        std::optional<double> runsWith;
    };
    // A non-zero contrast is used as it is, and luminosity alone brings in 0.5. Zero is compared
    // exactly, so the tiny remainder of three steps up and down still runs the step.
    const Case cases[] = {{0.0, 0.0, std::nullopt},
                          {0.1, 0.0, 0.5},
                          {0.0, 1.0, 1.0},
                          {0.0, -0.1, -0.1},
                          {2.7755575615628914e-17, 0.0, 0.5}};
    for (const Case& c : cases)
        EXPECT_EQ(editor::preStepContrast(c.luminosity, c.contrast), c.runsWith) << c.luminosity << " " << c.contrast;
}

TEST(RawCaptureReadingTest, MarkerTags) {
    const std::string text = "#whr#1.33#whr#\n#side#back#side#\n#orientation#3#orientation#";
    EXPECT_EQ(editor::markerTagValue(text, "#whr#"), "1.33");
    EXPECT_EQ(editor::markerTagValue(text, "#orientation#"), "3");
    EXPECT_EQ(editor::markerTagValue(text, "#missing#"), std::nullopt);
    // A value needs the same tag on both sides. Without the closing one there is no value, which
    // differs from the empty value between two adjacent tags.
    EXPECT_EQ(editor::markerTagValue("#whr#1.5", "#whr#"), std::nullopt);
    EXPECT_EQ(editor::markerTagValue("#whr##whr#", "#whr#"), "");
    EXPECT_FLOAT_EQ(editor::lenientFloat("1.33"), 1.33f);
    EXPECT_FLOAT_EQ(editor::lenientFloat("2abc"), 2.0f);
    EXPECT_FLOAT_EQ(editor::lenientFloat("abc"), 0.0f);
    EXPECT_FLOAT_EQ(editor::lenientFloat(""), 0.0f);
}

TEST(RawCaptureReadingTest, PhotosInDescendingStampOrder) {
    // Only names ending in ".image" with something before it count, and they lose that ending. A
    // longer name sorts above its own prefix, so "_3" and "_2" come before the bare stamp.
    const std::vector<std::string> entries = {
        "250314-093015_2.image", "250314-093015.image.txt", "original_filtering_choices_multi.txt",
        "250314-093015.image",   "250314-093015_3.image",   ".image"};
    EXPECT_EQ(editor::rawPhotoNames(entries),
              (std::vector<std::string>{"250314-093015_3", "250314-093015_2", "250314-093015"}));
}

TEST(RawCaptureReadingTest, CropTable) {
    struct Case {
        const char* orientation;
        double q, W, H, w, h;
        bool turn;
    };
    // The crop is the largest one of ratio q that fits. For "3" and "4" q is width over height:
    // 4000 / 2 = 2000 fits in 3000, but 4000 / 1 does not, so the height stays 3000 and the width
    // becomes 3000. In the other rows q is height over width: 400 / 1.33 is about 300.75, over
    // 300, so the height becomes 300 * 1.33 = 399.
    const Case cases[] = {
        {"3", 2, 4000, 3000, 4000, 2000, false},   {"4", 2, 4000, 3000, 4000, 2000, false},
        {"3", 1, 4000, 3000, 3000, 3000, false},   {"1", 2, 3000, 4000, 2000, 4000, false},
        {"1", 0.5, 3000, 4000, 3000, 1500, false}, {"5", 2, 3000, 4000, 2000, 4000, true},
        {"", 1.33, 300, 400, 300, 399, false},
    };
    for (const Case& c : cases) {
        const auto crop = editor::rawPhotoCrop(c.orientation, c.q, c.W, c.H);
        ASSERT_TRUE(crop) << c.orientation;
        EXPECT_NEAR(crop->width, c.w, 1e-9) << c.orientation << " q " << c.q;
        EXPECT_NEAR(crop->height, c.h, 1e-9) << c.orientation << " q " << c.q;
        EXPECT_EQ(crop->turnUprightFirst, c.turn);
    }
    // A ratio of zero or below gives no crop, so callers must test the result before reading it.
    EXPECT_FALSE(editor::rawPhotoCrop("3", 0, 4000, 3000));
    EXPECT_FALSE(editor::rawPhotoCrop("1", -1, 4000, 3000));
}

}  // namespace
