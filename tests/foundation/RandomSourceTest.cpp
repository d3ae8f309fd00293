#include "platform/foundation/RandomSource.h"

#include <gtest/gtest.h>

#include <vector>

namespace fnd {
namespace {

TEST(RandomSources, ScriptedSourceClampsRecordsAndRunsDryToTheLowEnd) {
    ScriptedRandomSource r{5.0, -1.0, 2.0};
    EXPECT_EQ(r.uniformDouble(0, 1), 1.0);
    EXPECT_EQ(r.uniformFloat(0.5f, 1.0f), 0.5f);
    EXPECT_EQ(r.uniformInt(32), 2);
    EXPECT_EQ(r.uniformInt(32), 0);
    EXPECT_EQ(r.uniformDouble(0.85, 1), 0.85);
    using K = ScriptedRandomSource::Kind;
    EXPECT_EQ(r.draws(),
              (std::vector<ScriptedRandomSource::Draw>{
                  {K::Double, 0, 1}, {K::Float, 0.5, 1}, {K::Int, 0, 31}, {K::Int, 0, 31}, {K::Double, 0.85, 1}}));
}

TEST(RandomSources, SystemSourceStaysInsideItsClosedRanges) {
    SystemRandomSource r;
    for (int i = 0; i < 2000; ++i) {
        double d = r.uniformDouble(-0.4, 0.4);
        float f = r.uniformFloat(1.0f, 100.0f);
        int k = r.uniformInt(3);
        ASSERT_TRUE(d >= -0.4 && d <= 0.4);
        ASSERT_TRUE(f >= 1.0f && f <= 100.0f);
        ASSERT_TRUE(k >= 0 && k <= 2);
    }
    EXPECT_EQ(r.uniformInt(1), 0);
    EXPECT_EQ(r.uniformInt(0), 0);
    EXPECT_EQ(r.uniformDouble(2, 2), 2.0);
}

}  // namespace
}  // namespace fnd
