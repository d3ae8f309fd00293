#pragma once
// The program in an SDL2 window of the screen's size in points at the
// display's scale. The mouse is one finger; keys turn the device (1-4),
// resign (R) and reactivate (A) the application and write a screenshot (S);
// Q or Escape quits. Frames are drawn when something changed: an event, work
// of the run loop or a running animation.

#include <functional>
#include <optional>
#include <string>

#include "apps/vordel/Program.h"

union SDL_Event;

namespace vordel {

struct WindowRun {
    std::optional<int> frames;      // stop after this many drawn frames
    bool timeToFirstFrame = false;  // print the seconds from `launched` to the first drawn frame
    double launched = 0;            // fnd::SteadyClock seconds at launch
    // Runs before each turn, so a test can push synthetic events.
    std::function<void(int frame)> beforeTurn;
};

// The exit status: 0 when the window closed normally, 1 when SDL could not start.
int runWindow(Program& program, const WindowRun& run);

// A turn of the device, or a change of the application, bound to a key.
enum class KeyAction { None, Portrait, LandscapeLeft, LandscapeRight, UpsideDown, Resign, Activate, Screenshot, Quit };
KeyAction keyActionOf(int sdlKeycode);

}  // namespace vordel
