/*
 * Runs whole headless programs on a temporary home and steers them with short scripts, then looks
 * at the files written, the simulated clock, the window's touches, notifications and the log. Text
 * goes through readScript to become commands, and runScript carries them out on a Program,
 * returning a ScriptFailure only when a command could not be done. Device, Application,
 * NotificationCenter and Paths are reached through static calls, so their state is shared across
 * the process and not owned by one test. The last test uses an AppDelegate alone, without a
 * Program.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "ProgramFixture.h"
#include "app/AppDelegate.h"
#include "apps/vordel/ScriptRunner.h"
#include "platform/device/Application.h"
#include "platform/device/Device.h"
#include "platform/device/ShareSheet.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/image/Image.h"

namespace vordel {
namespace {

namespace fs = std::filesystem;

// A script that cannot be read fails the test and yields an empty command list, so runScript then
// has nothing to do.
std::vector<ScriptCommand> script(std::string_view text) {
    ScriptReading reading = readScript(text);
    EXPECT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(reading));
    return std::holds_alternative<std::vector<ScriptCommand>>(reading) ? std::get<std::vector<ScriptCommand>>(reading)
                                                                       : std::vector<ScriptCommand>{};
}

class ProgramTest : public ::testing::Test {
protected:
    // Fixture members outlive the test body, so the Program, a local there, is destroyed before
    // its folders are removed.
    TemporaryFolder home;
    TemporaryFolder out;
};

TEST_F(ProgramTest, HeadlessRunWritesItsFilesWhereTheScriptSays) {
    Program program(testSetup(home.path()));
    program.start();
    // With a virtual clock, the script's wait moves simulated time and the exact time checks below
    // hold however slow the machine is.
    EXPECT_TRUE(program.runLoop().clock().isVirtual());
    EXPECT_EQ(program.window().rootView()->frame(), cg::Rect(0, 0, 390, 844));

    // The shots folder does not exist yet; writing the screenshot has to create it.
    const auto shot = out.path() / "shots" / "camera.png";
    const auto store = out.path() / "store.json";
    const auto tree = out.path() / "tree.json";
    const std::string text = "wait 1\nscreenshot " + shot.string() + "\nsettings " + store.string() + "\ndump " +
                             tree.string() + "\n";
    // runScript returns an empty optional on success, so EXPECT_FALSE means that no command
    // failed.
    EXPECT_FALSE(runScript(program, script(text)));
    // Only the wait of 1 second moved the clock; writing the three files took no simulated time.
    EXPECT_DOUBLE_EQ(program.runLoop().now(), 1.0);

    const std::optional<std::string> png = fnd::readFile(shot);
    ASSERT_TRUE(png);
    const std::optional<img::Image> picture =
        img::decode(std::span(reinterpret_cast<const std::uint8_t*>(png->data()), png->size()));
    ASSERT_TRUE(picture);
    // The picture is the 390 by 844 screen multiplied by kScreenshotScale in both directions.
    EXPECT_EQ(picture->pixelWidth(), 390 * kScreenshotScale);
    EXPECT_EQ(picture->pixelHeight(), 844 * kScreenshotScale);

    const nlohmann::json settings = nlohmann::json::parse(*fnd::readFile(store));
    EXPECT_EQ(settings, program.describeSettings());
    EXPECT_EQ(settings.value("currentPreset", ""), "preset1");  // the loader ran at start-up
    EXPECT_TRUE(nlohmann::json::parse(*fnd::readFile(tree)).contains("children"));
    // Creating the Program pointed the process-wide paths at this home.
    EXPECT_EQ(fnd::Paths::documents(), home.path() / "Documents");
}

// The share sheet saves into a folder of the home too: a run killed during a
// share leaves its half-written picture there, and the next start removes it.
TEST_F(ProgramTest, StartSweepsTheStaleTemporariesOfTheShareFolder) {
    // A child that exits at once supplies the id of a process that is no longer running. It must
    // also be reaped by waitpid, because until then its id still exists as a zombie.
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    waitpid(ended, nullptr, 0);
    const fs::path shared = home.path() / "Shared";
    fs::create_directories(shared);
    // The ended process's id is part of the name, marking the file as a leftover of a run that is
    // over. The finished picture beside it has the same base name without the leading dot and the
    // suffix, and must survive.
    const fs::path stale = shared / (".2026-01-01 10.00.00.jpg.tmp-" + std::to_string(ended) + "-0-7");
    const fs::path kept = shared / "2026-01-01 10.00.00.jpg";
    ASSERT_TRUE(fnd::writeFileAtomically(stale, "half"));
    ASSERT_TRUE(fnd::writeFileAtomically(kept, "whole"));
    // start() is not called: constructing the Program is enough to sweep the folder.
    Program program(testSetup(home.path()));
    EXPECT_EQ(dev::ActivityViewController::shareFolder(), shared);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(kept));
}

TEST_F(ProgramTest, ScriptStopsAtANameThatNamesNoViewAndAtAnUnwritableFile) {
    Program program(testSetup(home.path()));
    program.start();
    std::optional<ScriptFailure> failure = runScript(program, script("wait 0.5\ntap noSuchButton\nwait 5\n"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error, (ScriptError{2, "no view is named noSuchButton"}));
    // A script naming an unknown view ends with status 2, while a file that cannot be written,
    // further down, ends with 1.
    EXPECT_EQ(failure->exitStatus, 2);
    // The clock stands at 0.5 and not 5.5, so the last wait was never reached.
    EXPECT_DOUBLE_EQ(program.runLoop().now(), 0.5);  // nothing after the line ran

    std::filesystem::create_directories(out.path() / "taken.png");  // a folder where the file should go
    failure = runScript(program, script("screenshot " + (out.path() / "taken.png").string()));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->exitStatus, 1);
}

TEST_F(ProgramTest, AFingerGoesOnlyWhereItCanReach) {
    Program program(testSetup(home.path()));
    program.start();
    app::ViewController& c = program.controller();
    // A slider is taken by its thumb.
    c.variatorSlider->setValue(0);
    // The target point moves with the slider's value, so it has to be asked for again after each
    // setValue.
    const std::optional<ui::Point> low = program.targetPoint("variatorSlider");
    c.variatorSlider->setValue(1);
    const std::optional<ui::Point> high = program.targetPoint("variatorSlider");
    ASSERT_TRUE(low && high);
    // y grows downwards, so the thumb at value 0 has the larger y. The margin of 20 demands real
    // travel, not a rounding difference.
    EXPECT_GT(low->y, high->y + 20) << "upright, its minimum at the bottom";

    // Hidden (the settings page while closed), transparent (the closed
    // editor), or slid above the screen (the last picture's strip): no finger reaches it.
    for (const char* name :
         {"applicationSettingsPageDoneButton", "wholeScreenEditorViewButton", "lastPictureTakenPreviewButton"}) {
        // The name must resolve first. That way the refusal below comes from the control being out
        // of reach and not from an unknown name, which has a different message.
        ASSERT_TRUE(program.findControl(name)) << name;
        EXPECT_FALSE(program.targetPoint(name)) << name;
        const std::optional<ScriptFailure> failure = runScript(program, script(std::string("tap ") + name));
        ASSERT_TRUE(failure) << name;
        EXPECT_EQ(failure->error.message, std::string(name) + " is not in sight");
    }
}

TEST_F(ProgramTest, TouchesAndTurnsReachTheWindow) {
    Program program(testSetup(home.path()));
    program.start();
    std::vector<std::pair<char, ui::Point>> seen;
    // The handlers record 'b', 'm' or 'e' with the touch's location, so the order of the list
    // shows the order of the calls. The fourth handler is left empty.
    program.window().setControllerTouchHandlers({[&](const ui::Touch& t, const ui::Event&) {
                                                     seen.push_back({'b', t.location});
                                                 },
                                                 [&](const ui::Touch& t, const ui::Event&) {
                                                     seen.push_back({'m', t.location});
                                                 },
                                                 [&](const ui::Touch& t, const ui::Event&) {
                                                     seen.push_back({'e', t.location});
                                                 },
                                                 {}});
    EXPECT_FALSE(runScript(program, script("tap 100 200\nrotate landscape-left\n")));
    // A tap gives at least a beginning and an end. Only the first and last entries are checked,
    // which leaves room for moves in between.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front().first, 'b');
    // Script coordinates arrive at the window as they were written, without scaling.
    EXPECT_EQ(seen.front().second, (ui::Point{100, 200}));
    EXPECT_EQ(seen.back().first, 'e');
    EXPECT_EQ(dev::Device::current().orientation(), dev::DeviceOrientation::LandscapeLeft);

    int resigned = 0, foreground = 0;
    auto& centre = fnd::NotificationCenter::defaultCenter();
    const auto a = centre.addObserver(fnd::kApplicationWillResignActive, [&](const fnd::Notification&) { ++resigned; });
    const auto b =
        centre.addObserver(fnd::kApplicationWillEnterForeground, [&](const fnd::Notification&) { ++foreground; });
    EXPECT_FALSE(runScript(program, script("resign\nactivate\nactivate\n")));
    // The observers write to local counters, which are destroyed before the Program is. Removing
    // them here keeps a later notification from touching dead variables.
    centre.removeObserver(a);
    centre.removeObserver(b);
    EXPECT_EQ(resigned, 1);
    // Both activate commands count, although only the first follows a resign: entering the
    // foreground is announced each time.
    EXPECT_EQ(foreground, 2);
}

TEST_F(ProgramTest, HeadlessOpensNothingOutsideAndPrintsTheAddress) {
    Program program(testSetup(home.path()));
    program.start();
    // Capturing begins after start(), so output printed during start-up cannot disturb the exact
    // comparison.
    testing::internal::CaptureStdout();
    // Returns true although no browser is opened; headless, the printed line takes the place of
    // opening the address.
    EXPECT_TRUE(dev::Application::shared().openURL(*fnd::Url::parse("https://vordel.example/pst?ir=dolce")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "open outside: https://vordel.example/pst?ir=dolce\n");
}

TEST_F(ProgramTest, LinksGoThroughTheDelegate) {
    Program program(testSetup(home.path()));
    program.start();
    EXPECT_EQ(program.delegate().rootViewController(), &program.controller());
    EXPECT_EQ(program.delegate().window().get(), &program.window());
    fnd::LogCapture log;
    EXPECT_TRUE(program.openLink("vordel://pst?ir=bomber%20baba&irm=0.5&fr=KD%20T32&frm=0.5"));
    // openLink names no sending application, and the delegate logs that as Unknown.
    EXPECT_TRUE(log.contains("source application = Unknown"));
    // The items are logged after percent decoding: bomber%20baba becomes bomber baba, in the order
    // of the link.
    EXPECT_TRUE(log.contains("items - [ir=bomber baba, irm=0.5, fr=KD T32, frm=0.5]"));
    // Emptied so that the next check can only match messages from the link that follows.
    log.clear();
    EXPECT_FALSE(program.openLink("vordel://pst"));
    EXPECT_TRUE(log.contains("Invalid URL or path missing"));
    EXPECT_FALSE(program.openLink("not a link"));
}

TEST(AppDelegate, RefusesLinksWithoutItemsOrController) {
    app::AppDelegate delegate;
    EXPECT_TRUE(delegate.applicationDidFinishLaunchingWithOptions());
    fnd::LogCapture log;
    // This link has a path and an item, so it gets past the first check and fails only because the
    // delegate has no controller to give it to.
    EXPECT_FALSE(delegate.applicationOpenURL(*fnd::Url::parse("http://vordel.example/pst?ir=none"),
                                             {{app::kOpenURLSourceApplication, "browser"}}));
    EXPECT_TRUE(log.contains("source application = browser"));
    EXPECT_TRUE(log.contains("no controller takes the link"));
    // With no query items the link is refused earlier. The log was not cleared, but this message
    // differs from those checked above.
    EXPECT_FALSE(delegate.applicationOpenURL(*fnd::Url::parse("http://vordel.example/")));
    EXPECT_TRUE(log.contains("Invalid URL or path missing"));
    // An item without a value is printed as its bare name, with no equals sign: frm, next to ir=a.
    EXPECT_EQ(app::describeQueryItems({{"ir", "a"}, {"frm", std::nullopt}}), "[ir=a, frm]");
}

}  // namespace
}  // namespace vordel
