/*
 * Runs insaturators through a whole ViewController instead of the bare engine, to check what the
 * controller adds: the name a shuffle drew ends up in lastShuffleInsaturatorName. The first test
 * leaves the draw to the system source and shortens the name table to make it predictable. The
 * second hands a scripted source in through the environment and compares the shuffle with a direct
 * call of the drawn recipe, in pixels and in random draws.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "InsaturatorFixture.h"
#include "app/ViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/foundation/TempFolder.h"

namespace treatments::testing {
namespace {

namespace fs = std::filesystem;

TEST(ApplyInsaturator, ShuffleWritesTheDrawnNameIntoTheController) {
    // The process id keeps test processes running at the same time out of each other's settings
    // and documents.
    fs::path home = fs::temp_directory_path() / ("vordel-insaturators-" + std::to_string(::getpid()));
    fnd::UserDefaults defaults{home / "settings.json"};
    fnd::RunLoop loop{std::make_shared<fnd::VirtualClock>()};
    app::ViewController controller(app::AppEnvironment{defaults, loop, home / "Documents", home / "bundle"});
    // A value no table row holds, so a field left alone can be told from one written with any
    // drawn name.
    controller.lastShuffleInsaturatorName = "before";
    img::Image picture = gradientPicture(6, 4, 1.0, img::Orientation::Left);

    // Only a named recipe leaves the field alone.
    img::Image plain = controller.applyInsaturator("none", picture, 0.5f);
    EXPECT_TRUE(samePixels(plain, picture.upright()));
    EXPECT_EQ(controller.lastShuffleInsaturatorName, "before");

    // One row to draw from: the system source can only give it.
    controller.insaturatorPresetNames = {{"rgb_line", "monochamber"}};
    // Capturing starts after the "none" call, so the lines compared below belong to the shuffle
    // alone.
    fnd::LogCapture log;
    img::Image shuffled = controller.applyInsaturator("shuffle", picture, 0.5f);
    EXPECT_EQ(controller.lastShuffleInsaturatorName, "rgb_line");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"shuffle filtered", "RGB line filtered"}));
    EXPECT_TRUE(samePixels(shuffled, picture.upright()));
    fs::remove_all(home);
}

// The shuffle is asked for at 0.7 but must match a direct call at 0, on the picture already made
// upright.
TEST(ApplyInsaturator, AShuffleScriptedThroughTheEnvironmentRunsTheDrawnRecipeAtStrengthZero) {
    fnd::testing::TempFolder home;
    fnd::UserDefaults defaults{home / "settings.json"};
    fnd::RunLoop loop{std::make_shared<fnd::VirtualClock>()};
    // The last row is "shuffle" itself, which draws again; row 5 is "sqare".
    ScriptedRandomSource random{31, 5};
    app::ViewController controller(app::AppEnvironment{defaults, loop, home / "Documents", home / "bundle", random});
    // The scripted 5 is a row number, so the test means something only while that row holds
    // "sqare"; a reordered table stops it here.
    ASSERT_EQ(controller.insaturatorPresetNames.at(5).at(0), "sqare");
    const img::Image picture = gradientPicture(6, 4, 1.0, img::Orientation::Left);

    fnd::LogCapture log;
    const img::Image shuffled = controller.applyInsaturator("shuffle", picture, 0.7f);
    EXPECT_EQ(controller.lastShuffleInsaturatorName, "sqare");
    ASSERT_GE(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "shuffle filtered");
    EXPECT_EQ(log.lines()[1], "shuffle filtered");
    using K = ScriptedRandomSource::Kind;
    // This has to be a copy: the direct call below adds its draws to the same record.
    const std::vector<ScriptedRandomSource::Draw> shuffleDraws = random.draws();
    ASSERT_GE(shuffleDraws.size(), 3u);  // the two table draws, then the recipe's own
    // Both bounds are inclusive: 0 to 31 covers a table of 32 rows.
    EXPECT_EQ(shuffleDraws[0], (ScriptedRandomSource::Draw{K::Int, 0, 31}));
    EXPECT_EQ(shuffleDraws[1], (ScriptedRandomSource::Draw{K::Int, 0, 31}));

    // The source has run dry, so the direct call draws the same values.
    const img::Image direct = controller.applyInsaturator("sqare", picture.upright(), 0.0f);
    EXPECT_TRUE(samePixels(shuffled, direct));
    // Skips all that the shuffle drew. If it made 6 draws, the direct call's begin at index 6.
    const std::vector<ScriptedRandomSource::Draw> directDraws(random.draws().begin() + shuffleDraws.size(),
                                                              random.draws().end());
    // The first two shuffle draws picked table rows and have no counterpart in the direct call, so
    // the comparison starts at the third.
    EXPECT_EQ(directDraws, std::vector<ScriptedRandomSource::Draw>(shuffleDraws.begin() + 2, shuffleDraws.end()));
}

}  // namespace
}  // namespace treatments::testing
