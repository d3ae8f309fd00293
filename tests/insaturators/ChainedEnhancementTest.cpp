#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InsaturatorFixture.h"
#include "tests/coreimage/Fixtures.h"
#include "treatments/recipes/ChainedEnhancement.h"

namespace treatments::testing {
namespace {

using recipes::chainedAutoEnhanced;

// The enhancement handed on in tiles gives the step that reads it the bytes
// of the rendered enhancement, translucent and clear pixels, grain and thin
// lines included; the stored bitmap is what is read, whatever its scale and
// orientation.
TEST(ChainedEnhancement, GivesThePointStepThatReadsItTheBytesOfTheRenderedEnhancement) {
    const img::Image grain = citest::detailedPicture(9, 7);
    for (const img::Image& picture : {grain, img::Image(grain.bitmap(), 2.0, img::Orientation::Left)}) {
        ScriptedRandomSource random;
        RecipeRun rendered{"tester", picture, picture, 0.5f, random};
        RecipeRun chained{"tester", picture, picture, 0.5f, random};
        const img::Image enhanced = rendered.autoEnhanced(picture);
        const img::Image expected = rendered.blendWithItself("CISoftLightBlendMode", enhanced);
        const ci::Image handedOn = chainedAutoEnhanced(chained, picture);
        const img::Image got = chained.blend("CISoftLightBlendMode", handedOn, handedOn);
        ASSERT_TRUE(rendered.ok());
        ASSERT_TRUE(chained.ok());
        EXPECT_TRUE(samePixels(got, expected));
        EXPECT_FALSE(samePixels(enhanced, grain)) << "the enhancement changed nothing";
    }
}

// A picture without a bitmap fails the step as the rendered form does, with
// the same lines; after a failure the step does nothing and logs nothing.
TEST(ChainedEnhancement, FailsAsTheRenderedEnhancementDoes) {
    const img::Image picture = gradientPicture(4, 3);
    ScriptedRandomSource random;
    std::vector<std::string> renderedLines, chainedLines;
    {
        fnd::LogCapture log;
        RecipeRun run{"tester", picture, picture, 0.5f, random};
        EXPECT_FALSE(run.autoEnhanced(img::Image()).hasBitmap());
        EXPECT_EQ(run.failedStep(), "autoEnhancedImage");
        renderedLines = log.lines();
    }
    {
        fnd::LogCapture log;
        RecipeRun run{"tester", picture, picture, 0.5f, random};
        EXPECT_TRUE(chainedAutoEnhanced(run, img::Image()).extent().isEmpty());
        EXPECT_EQ(run.failedStep(), "autoEnhancedImage");
        EXPECT_TRUE(chainedAutoEnhanced(run, picture).extent().isEmpty());
        chainedLines = log.lines();
    }
    EXPECT_EQ(chainedLines, renderedLines);
    EXPECT_FALSE(chainedLines.empty());
}

}  // namespace
}  // namespace treatments::testing
