#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Color.h"

namespace ui {
namespace {

// The published 8-bit light-mode values, typed in from the platform's table.
struct Published {
    const char* name;
    int r, g, b;
    double a;
};
constexpr Published kSystemColors[] = {
    {"systemRed", 255, 59, 48, 1},
    {"systemOrange", 255, 149, 0, 1},
    {"systemYellow", 255, 204, 0, 1},
    {"systemGreen", 52, 199, 89, 1},
    {"systemTeal", 90, 200, 250, 1},
    {"systemBlue", 0, 122, 255, 1},
    {"systemIndigo", 88, 86, 214, 1},
    {"systemPurple", 175, 82, 222, 1},
    {"systemPink", 255, 45, 85, 1},
    {"systemGray", 142, 142, 147, 1},
    {"systemGray2", 174, 174, 178, 1},
    {"systemGray3", 199, 199, 204, 1},
    {"systemGray4", 209, 209, 214, 1},
    {"systemGray5", 229, 229, 234, 1},
    {"systemGray6", 242, 242, 247, 1},
    {"label", 0, 0, 0, 1},
    {"secondaryLabel", 60, 60, 67, 0.6},
    {"tertiaryLabel", 60, 60, 67, 0.3},
    {"quaternaryLabel", 60, 60, 67, 0.18},
    {"systemBackground", 255, 255, 255, 1},
    {"secondarySystemBackground", 242, 242, 247, 1},
};

int byte(double v) { return static_cast<int>(std::lround(v * 255)); }

TEST(SystemColors, NamesGiveThePublishedLightModeValues) {
    for (const Published& p : kSystemColors) {
        for (std::string name : {std::string(p.name), std::string(p.name) + "Color"}) {
            auto c = colorNamed(name);
            ASSERT_TRUE(c) << name;
            EXPECT_EQ(c->name, p.name);
            EXPECT_EQ(byte(c->r), p.r) << name;
            EXPECT_EQ(byte(c->g), p.g) << name;
            EXPECT_EQ(byte(c->b), p.b) << name;
            EXPECT_DOUBLE_EQ(c->a, p.a) << name;
        }
    }
    EXPECT_EQ(*colorNamed("systemTealColor"), systemTeal());
}

TEST(SystemColors, TheVariatorsTrackNamesAllResolve) {
    for (const char* name : {"darkGrayColor", "systemPurpleColor", "systemIndigoColor", "systemBlueColor",
                             "systemTealColor", "systemGreenColor", "systemYellowColor", "systemOrangeColor",
                             "systemRedColor", "lightGrayColor", "whiteColor"})
        EXPECT_TRUE(colorNamed(name)) << name;
    EXPECT_EQ(*colorNamed("darkGrayColor"), Color::darkGray());
    for (const char* unknown : {"", "Color", "systemMauve", "systemred", "systemRedColour"})
        EXPECT_FALSE(colorNamed(unknown)) << unknown;
}

}  // namespace
}  // namespace ui
