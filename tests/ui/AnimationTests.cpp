#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ShapeLayer.h"

namespace ui {
namespace {

class AnimationTest : public testing::WindowTest {};

TEST_F(AnimationTest, ChangesSetTheModelAtOnceAndCompletionsRunAfterDelayAndDuration) {
    auto v = add<View>(Rect(0, 0, 100, 100));
    v->setAlpha(0);
    bool done = false;
    animate(
        0.5, 0.25,
        [&] {
            v->setAlpha(1);
            v->setFrame(Rect(0, 50, 100, 100));
        },
        [&] { done = true; });
    EXPECT_EQ(v->alpha(), 1.0) << "the model value is read right after the fade starts";
    EXPECT_EQ(v->frame().y(), 50);
    loop.runFor(0.74);
    EXPECT_FALSE(done);
    loop.runFor(0.02);
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, RecordsFromAndToForDisplayAndInterpolates) {
    auto v = add<View>(Rect(0, 0, 100, 100));
    v->setAlpha(0.2);
    animate(1.0, [&] {
        v->setAlpha(1);
        v->setCenter({150, 50});
        v->setBackgroundColor(Color::red());
    });
    const auto& recorded = v->layer().animations();
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(std::get<double>(recorded[0].from), 0.2);
    EXPECT_EQ(std::get<double>(recorded[0].to), 1.0);

    auto start = v->layer().presentationAt(loop.now());
    EXPECT_DOUBLE_EQ(start.opacity, 0.2);
    EXPECT_EQ(start.position, (Point{50, 50}));
    auto half = v->layer().presentationAt(loop.now() + 0.5);
    EXPECT_NEAR(half.opacity, 0.6, 1e-9) << "half way on the eased curve";
    EXPECT_NEAR(half.position.x, 100, 1e-9);
    ASSERT_TRUE(half.backgroundColor);
    EXPECT_NEAR(half.backgroundColor->a, 0.5, 1e-9) << "from no colour, a fade";
    auto end = v->layer().presentationAt(loop.now() + 1.0);
    EXPECT_EQ(end.opacity, 1.0);
    EXPECT_EQ(end.backgroundColor, Color::red());
}

TEST_F(AnimationTest, DelayedAnimationsShowTheirStartUntilTheyBegin) {
    auto v = add<View>(Rect(0, 0, 100, 100));
    animate(0.5, 1.0, [&] { v->setAlpha(0); });
    EXPECT_EQ(v->alpha(), 0);
    EXPECT_EQ(v->layer().presentationAt(loop.now() + 0.9).opacity, 1.0);
    EXPECT_NEAR(v->layer().presentationAt(loop.now() + 1.25).opacity, 0.5, 1e-9);
}

TEST_F(AnimationTest, TransformsTurnThroughTheirAngle) {
    auto v = add<View>(Rect(0, 0, 100, 100));
    animate(1.0, [&] { v->setTransform(AffineTransform::rotation(1.5707963267948966)); });
    AffineTransform half = v->layer().presentationAt(loop.now() + 0.5).transform;
    EXPECT_NEAR(half.a, std::cos(0.7853981633974483), 1e-9) << "a quarter turn passes an eighth, not a squashed matrix";
    EXPECT_NEAR(half.b, std::sin(0.7853981633974483), 1e-9);
}

TEST_F(AnimationTest, ANewAnimationReplacesTheRunningOneFromWhereItIs) {
    auto v = add<View>(Rect(0, 0, 100, 100));
    animate(1.0, [&] { v->setAlpha(0); });
    loop.runFor(0.5);
    animate(1.0, [&] { v->setAlpha(1); });
    ASSERT_EQ(v->layer().animations().size(), 1u);
    EXPECT_NEAR(std::get<double>(v->layer().animations()[0].from), 0.5, 1e-9);
}

TEST_F(AnimationTest, OutsideAnAnimationAndOnPlainLayersNothingIsRecorded) {
    auto v = add<View>(Rect(0, 0, 100, 100));
    v->setAlpha(0.5);
    EXPECT_TRUE(v->layer().animations().empty());
    auto shape = std::make_shared<ShapeLayer>();
    animate(1.0, [&] { shape->setOpacity(0.1); });
    EXPECT_TRUE(shape->animations().empty());
    EXPECT_EQ(shape->presentationAt(loop.now()).opacity, 0.1);

    int completions = 0;
    animate(
        0, [&] { v->setAlpha(1); }, [&] { ++completions; });
    EXPECT_TRUE(v->layer().animations().empty()) << "no duration, no animation";
    EXPECT_EQ(completions, 0) << "the completion waits for the next turn of the loop";
    loop.runPending();
    EXPECT_EQ(completions, 1);
}

}  // namespace
}  // namespace ui
