/*
 * Runs the window shell with a real Program and the SDL event queue, without a display. Each
 * window test selects the offscreen video driver before the program is made, then hands runWindow
 * a callback that pushes events between turns, so input takes the same way as that of a user.
 * Results are read afterwards from the touch handlers, the camera states, the device or a
 * notification. The key table is checked directly, without a window.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "ProgramFixture.h"
#include "app/SettingsKeys.h"
#include "apps/vordel/WindowShell.h"
#include "platform/device/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/TouchInjector.h"

namespace vordel {
namespace {

void pushMouse(Uint32 type, int x, int y) {
    // The event is a union, so only the member that belongs to the type is filled in.
    // SDL_PushEvent copies the event into the queue, which lets a local variable serve here.
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

// A store that has seen this version: no welcome page comes up over the
// screen 0.5 s after start (on the real clock, a slow frame would reach it).
void markVersionSeen(const std::filesystem::path& home) {
    fnd::UserDefaults store(home / "settings.json");
    store.setString(app::keys::appVersion, "1.7.9");
    // The file must be written before the Program is made on the same folder, hence the explicit
    // synchronize. A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(store.synchronize());
}

TEST(WindowShell, DrawsFramesAndTurnsTheMouseIntoOneFinger) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    TemporaryFolder home;
    markVersionSeen(home.path());
    Program program(testSetup(home.path(), /*headless=*/false));
    program.start();
    // The rest of the test counts on real time, so the clock is checked first.
    EXPECT_FALSE(program.runLoop().clock().isVirtual());

    std::vector<std::pair<char, ui::Point>> seen;
    // The handlers note begin, move and end as 'b', 'm' and 'e' with the place of the touch. They
    // hold seen by reference, so it has to live until the window has finished running.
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

    WindowRun run;
    run.frames = 4;
    // The callback can run more than once with the same frame number. Remembering the last number
    // keeps each event from being pushed twice, which would add touches to the three expected.
    run.beforeTurn = [&](int frame) {
        static int pushedFor = -1;
        if (frame == pushedFor) return;
        pushedFor = frame;
        if (frame == 1) pushMouse(SDL_MOUSEBUTTONDOWN, 100, 200);
        if (frame == 2) pushMouse(SDL_MOUSEMOTION, 120, 210);
        if (frame == 3) pushMouse(SDL_MOUSEBUTTONUP, 120, 210);
    };
    ASSERT_EQ(runWindow(program, run), 0);

    // Fatal, because the three entries are indexed right after it.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::pair<char, ui::Point>{'b', {100, 200}}));
    EXPECT_EQ(seen[1], (std::pair<char, ui::Point>{'m', {120, 210}}));
    EXPECT_EQ(seen[2], (std::pair<char, ui::Point>{'e', {120, 210}}));
}

TEST(WindowShell, AMouseDoubleClickOnALensSwitchesItIntoTheSequence) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    TemporaryFolder home;
    markVersionSeen(home.path());
    Program program(testSetup(home.path(), /*headless=*/false));
    program.start();
    const ui::View* lens = program.findControl("cameraLensActivationButton[2]");
    ASSERT_TRUE(lens);
    const ui::Point centre = ui::TouchInjector::centreOf(*lens);
    // SDL mouse events carry whole numbers, so the centre is rounded; it stays well inside the
    // button.
    const int x = int(std::lround(centre.x)), y = int(std::lround(centre.y));
    // A reference, so that active() sees the states as they change during the run. The size is
    // checked first because the list may be shorter than three.
    auto& states = program.controller().cameraCaptureState;
    auto active = [&] { return states.size() > 2 && states[2] == "active"; };
    ASSERT_FALSE(active());

    // Through the real event queue and the screen's own recognisers, on the
    // real clock: the double tap resolves once a third tap can no longer come.
    WindowRun run;
    // An upper limit, not the expected length: the callback ends the run as soon as the lens is
    // active. If that never happens the frames run out and the last check fails.
    run.frames = 600;
    int pushedFor = -1;
    run.beforeTurn = [&](int turn) {
        if (turn == pushedFor) return;
        pushedFor = turn;
        // Press and release get turns of their own, 1 and 2 for the first click, 3 and 4 for the
        // second, so the loop handles each before the next arrives.
        if (turn == 1 || turn == 3) pushMouse(SDL_MOUSEBUTTONDOWN, x, y);
        if (turn == 2 || turn == 4) pushMouse(SDL_MOUSEBUTTONUP, x, y);
        if (turn > 4 && active()) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    };
    ASSERT_EQ(runWindow(program, run), 0);
    EXPECT_TRUE(active());
}

TEST(WindowShell, KeysTurnTheDeviceAndSendTheApplicationAway) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    TemporaryFolder home;
    Program program(testSetup(home.path(), /*headless=*/false));
    program.start();
    int resigned = 0;
    auto& centre = fnd::NotificationCenter::defaultCenter();
    // The observer writes to a local counter by reference, so it is removed through its token
    // before the counter goes out of scope; the notification centre itself is shared.
    const auto token =
        centre.addObserver(fnd::kApplicationWillResignActive, [&](const fnd::Notification&) { ++resigned; });
    WindowRun run;
    run.frames = 2;
    bool pushed = false;
    run.beforeTurn = [&](int) {
        if (pushed) return;
        pushed = true;
        // Both keys go into the queue in the first turn, and handling one must not swallow the
        // other: 3 turns the device to landscape right, r sends the application away once.
        for (SDL_Keycode key : {SDLK_3, SDLK_r}) {
            SDL_Event event{};
            event.type = SDL_KEYDOWN;
            event.key.keysym.sym = key;
            SDL_PushEvent(&event);
        }
    };
    ASSERT_EQ(runWindow(program, run), 0);
    centre.removeObserver(token);
    EXPECT_EQ(dev::Device::current().orientation(), dev::DeviceOrientation::LandscapeRight);
    EXPECT_EQ(resigned, 1);
}

TEST(WindowShell, KeysOfTheDevice) {
    EXPECT_EQ(keyActionOf(SDLK_1), KeyAction::Portrait);
    EXPECT_EQ(keyActionOf(SDLK_2), KeyAction::LandscapeLeft);
    EXPECT_EQ(keyActionOf(SDLK_3), KeyAction::LandscapeRight);
    EXPECT_EQ(keyActionOf(SDLK_4), KeyAction::UpsideDown);
    EXPECT_EQ(keyActionOf(SDLK_r), KeyAction::Resign);
    EXPECT_EQ(keyActionOf(SDLK_a), KeyAction::Activate);
    EXPECT_EQ(keyActionOf(SDLK_s), KeyAction::Screenshot);
    EXPECT_EQ(keyActionOf(SDLK_ESCAPE), KeyAction::Quit);
    // A key without a meaning gives None instead of falling back to some action.
    EXPECT_EQ(keyActionOf(SDLK_x), KeyAction::None);
}

}  // namespace
}  // namespace vordel
