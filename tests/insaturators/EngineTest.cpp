/*
 * Checks the engine that looks a name up, makes the upright copy U of the picture at scale one and
 * runs the recipe on it. Where there is no recipe, a step fails or a shuffle has nothing to draw,
 * U itself is the result. The log lines tell these cases apart, so most tests compare them along
 * with the pixels. Scripted random numbers have to be pushed before apply is called, since the
 * recipes and the shuffle draw from them as they run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "InsaturatorFixture.h"

namespace treatments::testing {
namespace {

// Names match exactly, by case and by trailing space, and an unknown name is no error: it gives
// the copy and logs nothing.
TEST(InsaturatorEngine, NamesWithoutRecipeGiveTheUprightCopySilently) {
    EngineHarness h;
    img::Image picture = gradientPicture(6, 4);
    for (std::string_view name : {"none", "", "Nerve", "nerve ", "SHUFFLE", "filmulator"}) {
        fnd::LogCapture log;
        img::Image out = h.apply(name, picture, 0.5f);
        EXPECT_TRUE(samePixels(out, picture)) << name;
        EXPECT_EQ(out.scale(), 1.0) << name;
        EXPECT_TRUE(log.lines().empty()) << name;
    }
}

// The pixels are the same as for a name without a recipe; the log line is what shows that the row
// was found and run.
TEST(InsaturatorEngine, RgbLineLogsAndGivesTheUprightCopy) {
    EngineHarness h;
    fnd::LogCapture log;
    img::Image picture = gradientPicture(4, 6, 1.0, img::Orientation::Right);
    img::Image out = h.apply("rgb_line", picture, 1.0f);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"RGB line filtered"});
    EXPECT_TRUE(samePixels(out, picture.upright()));
    // The turn is now in the pixels, so an orientation other than Up would turn the picture a
    // second time when shown.
    EXPECT_EQ(out.orientation(), img::Orientation::Up);
}

TEST(InsaturatorEngine, DispatchTableHoldsEveryNameOnceInTestOrder) {
    auto table = insaturatorDispatchTable();
    // Thirty recipes at indexes 0 to 29, then the three special names checked below.
    ASSERT_EQ(table.size(), 33u);
    EXPECT_EQ(table[2].name, "sqare");
    EXPECT_EQ(table[3].name, "booty");
    EXPECT_EQ(table[5].name, "bewi");
    EXPECT_EQ(table[30].name, "shuffle");
    EXPECT_EQ(table[31].name, "example model");
    EXPECT_EQ(table[32].name, "rgb_line");
    // The thirty recipes are exactly rows 1 to 30 of the insaturator table.
    const auto& rows = defaultInsaturatorTable();
    ASSERT_EQ(rows.size(), 32u);
    // Row 0 is "none" and row 31 is "shuffle", so both are left out. The two tables are ordered
    // differently, hence the search through the first thirty entries.
    for (std::size_t r = 1; r <= 30; ++r) {
        bool found = false;
        for (std::size_t i = 0; i < 30; ++i) found |= table[i].name == rows[r][0];
        EXPECT_TRUE(found) << rows[r][0];
    }
}

// Without a bitmap there is no upright copy to fall back on, so the empty picture is returned,
// with a single log line.
TEST(InsaturatorEngine, APictureWithoutBitmapComesBackAsItIs) {
    EngineHarness h;
    fnd::LogCapture log;
    img::Image out = h.apply("nerve", img::Image(), 0.0f);
    EXPECT_FALSE(out.hasBitmap());
    EXPECT_EQ(log.lines().size(), 1u);
}

// maplaid reads S's stored bitmap directly, so its result shows which S the recipe saw.
TEST(InsaturatorEngine, RecipesSeeAnUprightSAtScaleOne) {
    struct Case {
        const char* what;
        img::Image picture;
        int width, height;
    };
    // The expected size is the picture's size in points after turning. For the last row, 40 by 30
    // pixels at scale 2 are 20 by 15 points, and the quarter turn makes that 15 by 20.
    const std::vector<Case> cases = {
        {"scale 1, up", gradientPicture(40, 30), 40, 30},
        {"scale 2", gradientPicture(40, 30, 2.0), 20, 15},
        {"quarter turn", gradientPicture(40, 30, 1.0, img::Orientation::Right), 30, 40},
        {"quarter turn at scale 2", gradientPicture(40, 30, 2.0, img::Orientation::Left), 15, 20},
    };
    for (const Case& c : cases) {
        EngineHarness h;
        fnd::LogCapture log;
        img::Image out = h.apply("maplaid", c.picture, 0.0f);
        EXPECT_EQ(out.pixelWidth(), c.width) << c.what;
        EXPECT_EQ(out.pixelHeight(), c.height) << c.what;
        EXPECT_EQ(out.orientation(), img::Orientation::Up) << c.what;
        EXPECT_EQ(out.scale(), 1.0) << c.what;
        EXPECT_TRUE(log.contains("maplaid filtered")) << c.what;
        // Without a recipe the engine gives U: the same size, upright.
        img::Image u = h.apply("none", c.picture, 0.0f);
        EXPECT_EQ(u.pixelWidth(), c.width) << c.what;
        EXPECT_EQ(u.pixelHeight(), c.height) << c.what;
    }
    // Sizes alone would not show a turn the wrong way, so one turned picture is compared pixel by
    // pixel.
    img::Image turned = gradientPicture(4, 3, 1.0, img::Orientation::Right);
    EngineHarness h;
    EXPECT_TRUE(samePixels(h.apply("none", turned, 0), turned.upright()));
}

// A failing step throws away what the recipe had made so far: the result is U, not a half-finished
// picture.
TEST(InsaturatorEngine, AFailingStepGivesUAndOneLineNamingRecipeAndStep) {
    EngineHarness h;
    // arguable's first border of 3 points leaves nothing of a 5 by 4 picture.
    h.random.push(3);
    fnd::LogCapture log;
    img::Image picture = gradientPicture(5, 4);
    img::Image out = h.apply("arguable", picture, 0.0f);
    EXPECT_TRUE(samePixels(out, picture));
    EXPECT_EQ(log.count("arguable: no image from imageWithBorder"), 1u);
    // The usual closing line must be missing, or the log would report a success next to the
    // failure.
    EXPECT_FALSE(log.contains("arguable filtered"));
    // The recipe ended at the failing step: i1 and r1 were drawn before it, i2 never.
    EXPECT_EQ(h.random.draws().size(), 2u);
}

// Converting NaN or an infinity to an integer is undefined in C++, so the strength has to be made
// finite before a recipe computes with it. At zero the upper bound is 0 + 20 = 20; at strength 1
// it would be 50.
TEST(InsaturatorEngine, ANonFiniteStrengthCountsAsZero) {
    // arguable draws its borders from 0 ... Int(30m) + 20.
    for (float m : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity(), 0.0f}) {
        EngineHarness h;
        fnd::LogCapture log;
        h.apply("arguable", gradientPicture(40, 30), m);
        ASSERT_FALSE(h.random.draws().empty());
        EXPECT_EQ(h.random.draws()[0].high, 20) << m;
    }
}

TEST(InsaturatorEngine, ShuffleDrawsInALoopAndRunsTheDrawnRecipeOnUAtStrengthZero) {
    EngineHarness h;
    // Rows 31 ("shuffle") twice, then row 12 ("maplaid").
    h.random.push(31);
    h.random.push(31);
    h.random.push(12);
    img::Image picture = gradientPicture(40, 30, 2.0);
    fnd::LogCapture log;
    img::Image out = h.apply("shuffle", picture, 0.9f);
    // Each draw logs its own line, so three draws give three shuffle lines before the recipe's.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"shuffle filtered", "shuffle filtered", "shuffle filtered",
                                                     "maplaid filtered"}));
    ASSERT_TRUE(h.engine.lastShuffleName());
    EXPECT_EQ(*h.engine.lastShuffleName(), "maplaid");
    // This goes over all draws of the run, the recipe's included, so it would also fail if maplaid
    // drew with another upper bound.
    for (const auto& d : h.random.draws()) EXPECT_EQ(d.high, 31);

    // A fresh harness applies "none" first to get U, then the recipe at strength 0, which is what
    // the shuffle should have done despite the 0.9 it was given.
    EngineHarness direct;
    img::Image expected = direct.apply("maplaid", direct.apply("none", picture, 0), 0.0f);
    EXPECT_TRUE(samePixels(out, expected));
}

// "none" counts as a drawn name and is recorded, although no recipe runs for it.
TEST(InsaturatorEngine, ShuffleDrawingNoneGivesUWithoutFurtherLines) {
    EngineHarness h;
    h.random.push(0);
    img::Image picture = gradientPicture(6, 4, 1.0, img::Orientation::Down);
    fnd::LogCapture log;
    img::Image out = h.apply("shuffle", picture, 0.3f);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"shuffle filtered"});
    EXPECT_EQ(h.engine.lastShuffleName(), "none");
    EXPECT_TRUE(samePixels(out, picture.upright()));
}

// A table with nothing but "shuffle" rows would make the loop draw for ever, so it is treated like
// an empty one: one log line, U as the result and no name recorded.
TEST(InsaturatorEngine, ShuffleWithNothingToDrawGivesU) {
    ScriptedRandomSource random;
    for (const app::NameTable& table : {app::NameTable{}, app::NameTable{{"shuffle", "monochamber"}, {"shuffle"}}}) {
        InsaturatorEngine engine(table, random);
        fnd::LogCapture log;
        img::Image picture = gradientPicture(6, 4);
        EXPECT_TRUE(samePixels(engine.apply("shuffle", picture, 0), picture));
        EXPECT_EQ(log.lines(), std::vector<std::string>{"shuffle filtered"});
        EXPECT_FALSE(engine.lastShuffleName());
    }
}

}  // namespace
}  // namespace treatments::testing
