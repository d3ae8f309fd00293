/*
 * Carries out parsed commands in order on the calling thread: each target becomes a screen point,
 * the command acts on the program or through one shared touch injector, and then the run loop's
 * pending work runs so that the next command meets its results. The first failure ends the run and
 * comes back with the command's line and an exit status. What earlier commands did stays done.
 */
#include "apps/vordel/ScriptRunner.h"

#include "platform/ui/TouchInjector.h"

namespace vordel {

namespace {

// Exact lower-case matches only; another spelling such as "Up" gives nullopt.
std::optional<ui::SwipeDirection> directionNamed(const std::string& word) {
    if (word == "up") return ui::SwipeDirection::Up;
    if (word == "down") return ui::SwipeDirection::Down;
    if (word == "left") return ui::SwipeDirection::Left;
    if (word == "right") return ui::SwipeDirection::Right;
    return std::nullopt;
}

}  // namespace

std::optional<ScriptFailure> runScript(Program& program, const std::vector<ScriptCommand>& commands) {
    ui::TouchInjector touches(program.window());
    for (const ScriptCommand& command : commands) {
        auto fail = [&](std::string message, int status) {
            return ScriptFailure{ScriptError{command.line, std::move(message)}, status};
        };
        // The point a touch goes to: a named control's centre, or the point given.
        ui::Point point{command.target.x, command.target.y};
        // The name is looked up when its command's turn comes, so the point reflects what earlier
        // commands moved or opened. Commands without a name keep x and y as given, 0 by default.
        if (command.target.name) {
            const std::optional<ui::Point> named = program.targetPoint(*command.target.name);
            if (!named) {
                const std::string& name = *command.target.name;
                if (name.starts_with("link:"))
                    return fail("the info page shows no link " + name.substr(5) + " in sight", 2);
                // Both cases end with status 2; findControl only decides whether the message says
                // out of sight or unknown.
                return fail(program.findControl(name) ? name + " is not in sight" : "no view is named " + name, 2);
            }
            point = *named;
        }

        switch (command.action) {
        case ScriptAction::Tap: touches.tap(point, 1); break;
        case ScriptAction::DoubleTap: touches.tap(point, 2); break;
        case ScriptAction::TripleTap: touches.tap(point, 3); break;
        case ScriptAction::LongPress: touches.longPress(point, command.seconds); break;
        case ScriptAction::Swipe: touches.swipe(point, *directionNamed(command.word)); break;
        // The end is relative to the start: from (100, 200) with dx 30 and dy -50 the finger ends
        // at (130, 150).
        case ScriptAction::Drag: touches.drag(point, {point.x + command.dx, point.y + command.dy}); break;
        case ScriptAction::Wait: touches.wait(command.seconds); break;
        case ScriptAction::Rotate: program.rotate(command.word); break;
        case ScriptAction::Resign: program.resignActive(); break;
        case ScriptAction::Activate: program.becomeActive(); break;
        case ScriptAction::Link: program.openLink(command.word); break;
        case ScriptAction::Screenshot:
            if (!program.writeScreenshot(command.word)) return fail("cannot write " + command.word, 1);
            break;
        case ScriptAction::Dump:
            if (!writeJsonFile(command.word, program.describeScreen())) return fail("cannot write " + command.word, 1);
            break;
        case ScriptAction::Settings:
            if (!writeJsonFile(command.word, program.describeSettings()))
                return fail("cannot write " + command.word, 1);
            break;
        }
        // What the commands started on other threads (library writes, frames) comes back now.
        program.runLoop().runPending();
    }
    return std::nullopt;
}

}  // namespace vordel
