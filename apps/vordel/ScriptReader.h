#pragma once
// The headless script: one command a line, '#' starts a comment. Reading is a
// pure function from the text to the commands, or to the first line it cannot
// read with its number, so a script fails before anything of it runs.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vordel {

// A control by its controller field name ("cameraTriggerButton",
// "cameraLensActivationButton[0]"; "lens N" reads as the latter), or a point
// of the screen in points.
struct ScriptTarget {
    std::optional<std::string> name;
    double x = 0;
    double y = 0;
    bool operator==(const ScriptTarget&) const = default;
};

enum class ScriptAction {
    Tap,
    DoubleTap,
    TripleTap,
    LongPress,
    Swipe,
    Drag,
    Wait,
    Rotate,
    Resign,
    Activate,
    Link,
    Screenshot,
    Dump,
    Settings,
};

struct ScriptCommand {
    ScriptAction action = ScriptAction::Wait;
    int line = 0;
    ScriptTarget target;  // the touches
    double seconds = 0;   // wait, longpress
    std::string word;     // swipe direction, orientation, link address or file
    double dx = 0;        // drag: how far the finger moves, in points
    double dy = 0;
    bool operator==(const ScriptCommand&) const = default;
};

struct ScriptError {
    int line = 0;
    std::string message;
    bool operator==(const ScriptError&) const = default;
};

using ScriptReading = std::variant<std::vector<ScriptCommand>, ScriptError>;

ScriptReading readScript(std::string_view text);

// "line 3: ..." as the program prints it.
std::string describeScriptError(const ScriptError& error);

}  // namespace vordel
