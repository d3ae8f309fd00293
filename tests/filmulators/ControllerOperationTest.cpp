/*
 * Runs filmulateImage on a complete controller with a temporary home, its own settings file and a
 * virtual clock. Log lines show which films ran, and lastShuffleFilmulatorName shows what a
 * shuffle drew. The first test compares a named film with a shuffle over a table of one row. The
 * second scripts the random source through the environment, then films the drawn code directly and
 * expects the same pixels and the same texture draws.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "FilmulatorFixture.h"
#include "app/ViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace treatments::testing {
namespace {

TEST(FilmulateImage, OnlyShuffleWritesTheDrawnCodeIntoTheController) {
    fnd::testing::TempFolder home;
    fnd::UserDefaults defaults{home / "settings.json"};
    fnd::RunLoop loop{std::make_shared<fnd::VirtualClock>()};
    app::ViewController controller(app::AppEnvironment{defaults, loop, home / "Documents", sharedBundle().path()});
    // A marker value: it must survive a film called by name and be replaced only by a shuffle.
    controller.lastShuffleFilmulatorName = "before";
    const img::Image picture = gradientPicture(6, 4, 1.0, img::Orientation::Left);

    fnd::LogCapture log;
    img::Image filmed = controller.filmulateImage(picture, "KD T32", 1.0f);
    EXPECT_EQ(log.lines(), lines({"filmulator: KD T32"}));
    EXPECT_EQ(filmed.size(), picture.size());
    // The input is turned Left, but the result holds upright pixels, so its orientation is Up
    // while its size stays the same.
    EXPECT_EQ(filmed.orientation(), img::Orientation::Up);
    EXPECT_EQ(controller.lastShuffleFilmulatorName, "before");

    // One row to draw from: the system source can only give it.
    controller.outputPresetFilmulatorTypesMatrix = {{"ME DCC", "monique", "DCC"}};
    log.clear();
    controller.filmulateImage(picture, "shuffle", 0.5f);
    EXPECT_EQ(controller.lastShuffleFilmulatorName, "ME DCC");
    EXPECT_EQ(log.lines(), lines({"filmulator: shuffle", "filmulator: ME DCC"}));
}

TEST(FilmulateImage, AShuffleScriptedThroughTheEnvironmentFilmsWithTheDrawnCode) {
    fnd::testing::TempFolder home;
    fnd::UserDefaults defaults{home / "settings.json"};
    fnd::RunLoop loop{std::make_shared<fnd::VirtualClock>()};
    // The last row is "shuffle" itself, which draws again; row 3 is "ME DCC".
    ScriptedRandomSource random{20, 3};
    app::ViewController controller(
        app::AppEnvironment{defaults, loop, home / "Documents", sharedBundle().path(), random});
    // Pins the row the script relies on, so a reordered table fails here and not in the
    // comparisons below.
    ASSERT_EQ(controller.outputPresetFilmulatorTypesMatrix.at(3).at(0), "ME DCC");
    const img::Image picture = gradientPicture(6, 4, 1.0, img::Orientation::Left);

    fnd::LogCapture log;
    const img::Image shuffled = controller.filmulateImage(picture, "shuffle", 1.0f);
    EXPECT_EQ(controller.lastShuffleFilmulatorName, "ME DCC");
    EXPECT_EQ(log.lines(), lines({"filmulator: shuffle", "filmulator: shuffle", "filmulator: ME DCC"}));
    using K = ScriptedRandomSource::Kind;
    // Copied, because the source keeps adding to its record during the direct call.
    const std::vector<ScriptedRandomSource::Draw> shuffleDraws = random.draws();
    ASSERT_GE(shuffleDraws.size(), 2u);
    // The bounds 0 and 20 take in the table's 21 rows. Two draws pick the film: 20 repeats the
    // shuffle and 3 ends it.
    EXPECT_EQ(shuffleDraws[0], (ScriptedRandomSource::Draw{K::Int, 0, 20}));
    EXPECT_EQ(shuffleDraws[1], (ScriptedRandomSource::Draw{K::Int, 0, 20}));

    // The source has run dry, so the direct call draws the same textures.
    const img::Image direct = controller.filmulateImage(picture, "ME DCC", 1.0f);
    EXPECT_TRUE(samePixels(shuffled, direct));
    // The part of the record after the shuffle's draws belongs to the direct call.
    const std::vector<ScriptedRandomSource::Draw> directDraws(random.draws().begin() + shuffleDraws.size(),
                                                              random.draws().end());
    // Skipping the two picks of a film leaves the shuffle's texture draws, which must match the
    // direct call one by one.
    EXPECT_EQ(directDraws, std::vector<ScriptedRandomSource::Draw>(shuffleDraws.begin() + 2, shuffleDraws.end()));
}

}  // namespace
}  // namespace treatments::testing
