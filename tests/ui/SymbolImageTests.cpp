#include <gtest/gtest.h>

#include "platform/ui/Color.h"
#include "platform/ui/SymbolImage.h"

namespace ui {
namespace {

// Every symbol the screens ask for.
const char* const kSymbols[] = {
    "xmark.octagon",
    "xmark.circle",
    "lightbulb",
    "lightbulb.fill",
    "lightbulb.slash",
    "lock",
    "film",
    "rectangle",
    "squareshape",
    "squareshape.dashed.squareshape",
    "squareshape.squareshape.dashed",
    "house",
    "camera.metering.unknown",
    "square.and.arrow.up",
    "repeat.circle.fill",
    "rectangle.stack",
    "rectangle.stack.fill",
    "rectangle.portrait.arrowtriangle.2.outward",
    "rectangle.portrait.arrowtriangle.2.inward",
    "arrow.up.circle.fill",
    "arrow.down.circle.fill",
    "arrow.up.backward.and.arrow.down.forward.circle.fill",
    "arrow.down.forward.and.arrow.up.backward.circle.fill",
    "1.square",
    "1.square.fill",
    "2.square",
    "2.square.fill",
    "3.square",
    "3.square.fill",
};

struct Coverage {
    int painted = 0;
    bool onlyTint = true;
};

Coverage coverage(const img::Image& image, img::Pixel tint) {
    Coverage c;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            img::Pixel p = image.pixel(x, y);
            if (p.a == 0) continue;
            ++c.painted;
            if (p.a > 128 && (std::abs(p.r - tint.r) > 2 || std::abs(p.g - tint.g) > 2 || std::abs(p.b - tint.b) > 2))
                c.onlyTint = false;
        }
    return c;
}

TEST(SymbolImage, EveryNamedSymbolIsDrawnInItsTintAtItsSize) {
    for (const char* name : kSymbols) {
        auto image = systemSymbolImage(name, 30, systemTeal(), 2.0);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->pixelWidth(), 60) << name;
        EXPECT_EQ(image->size().width, 30) << name;
        Coverage c = coverage(*image, {90, 200, 250, 255});
        EXPECT_GT(c.painted, 60 * 60 / 20) << name << " draws something";
        EXPECT_LT(c.painted, 60 * 60) << name << " leaves a transparent background";
        EXPECT_TRUE(c.onlyTint) << name;
    }
}

TEST(SymbolImage, SymbolsAreDistinctAndRepeatable) {
    auto outline = systemSymbolImage("1.square", 20, Color::black(), 1.0);
    auto filled = systemSymbolImage("1.square.fill", 20, Color::black(), 1.0);
    auto two = systemSymbolImage("2.square", 20, Color::black(), 1.0);
    ASSERT_TRUE(outline && filled && two);
    EXPECT_GT(coverage(*filled, {0, 0, 0, 255}).painted, coverage(*outline, {0, 0, 0, 255}).painted);
    EXPECT_NE(outline->bitmap()->rgba, two->bitmap()->rgba);
    // Every failed load returns the same placeholder.
    auto a = systemSymbolImage("xmark.octagon");
    auto b = systemSymbolImage("xmark.octagon");
    EXPECT_EQ(a->bitmap(), b->bitmap());
}

TEST(SymbolImage, UnknownNamesAndUnusableSizesGiveNothing) {
    EXPECT_FALSE(systemSymbolImage("no.such.symbol"));
    EXPECT_FALSE(systemSymbolImage("lock", 0));
    EXPECT_FALSE(systemSymbolImage("lock", 24, Color::black(), -1));
    EXPECT_FALSE(systemSymbolImage("lock", 1e9));
}

}  // namespace
}  // namespace ui
