#include "platform/foundation/NumberText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace {

TEST(NumberText, DoublesAsShortestDecimal) {
    const std::pair<double, const char*> cases[] = {
        {1.0, "1.0"},
        {1.33, "1.33"},
        {0.1 + 0.1 + 0.1, "0.30000000000000004"},
        {-2.5, "-2.5"},
        {0.0001, "0.0001"},
        {1e-05, "1e-05"},
        {1.5e-05, "1.5e-05"},
        {2.7755575615628914e-17, "2.7755575615628914e-17"},
        {1e16, "1e+16"},
        {9007199254740991.0, "9007199254740991.0"},
        {9007199254740992.0, "9.007199254740992e+15"},
        {1e300, "1e+300"},
        {123456.0, "123456.0"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(fnd::numberText(value), text) << text;
}

TEST(NumberText, FloatsAsShortestDecimalOfTheFloat) {
    const std::pair<float, const char*> cases[] = {
        {0.7f, "0.7"},
        {1.33f, "1.33"},
        {1.0f, "1.0"},
        {0.8f, "0.8"},
        {1.91f, "1.91"},
        {16777215.0f, "16777215.0"},
        {16777216.0f, "1.6777216e+07"},
        {1e-05f, "1e-05"},
        {-0.0f, "-0.0"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(fnd::numberText(value), text) << text;
}

TEST(NumberText, ReadsBackToTheSameValue) {
    for (double v : {0.1, 1.0 / 3.0, 2.0 / 3.0 * 1e-9, 6.02214076e23, 123.456, 5e-324})
        EXPECT_EQ(std::strtod(fnd::numberText(v).c_str(), nullptr), v);
    for (float v : {0.1f, 1.0f / 3.0f, 3.4e38f, 1.17549435e-38f})
        EXPECT_EQ(std::strtof(fnd::numberText(v).c_str(), nullptr), v);
}

}  // namespace
