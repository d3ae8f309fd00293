#pragma once
// The program in an SDL2 window of the screen's size in points at the
// display's scale. The mouse is one finger; keys turn the device (1-4),
// resign (R) and reactivate (A) the application and write a screenshot (S);
// Q or Escape quits. The window's render thread draws the tree the main loop
// commits at the end of each turn, redrawing only the layers that changed (and
// animations as they run); only the changed pixels go to the screen.

#include <functional>
#include <optional>
#include <string>

#include "apps/vordel/Program.h"

union SDL_Event;

namespace vordel {

struct WindowRun {
    std::optional<int> frames;      // stop this many turns after the first frame was shown
    bool timeToFirstFrame = false;  // print the seconds from `launched` to the first drawn frame
    double launched = 0;            // fnd::SteadyClock seconds at launch
    // Runs before each turn (with the turns since the first frame), so a test can push synthetic events.
    std::function<void(int turn)> beforeTurn;
};

// The exit status: 0 when the window closed normally, 1 when SDL could not start.
int runWindow(Program& program, const WindowRun& run);

// A turn of the device, or a change of the application, bound to a key.
enum class KeyAction { None, Portrait, LandscapeLeft, LandscapeRight, UpsideDown, Resign, Activate, Screenshot, Quit };
KeyAction keyActionOf(int sdlKeycode);

}  // namespace vordel
