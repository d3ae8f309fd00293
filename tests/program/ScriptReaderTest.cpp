/*
 * Checks how readScript turns the text of a script into either a vector of ScriptCommand or a
 * single ScriptError. Good lines go through a helper that unwraps the one command of a text, and
 * the result is compared with a command put together by small builders. Bad texts are compared
 * with the whole error, number and wording together, so a reworded message has to be changed here
 * too. Line numbers start at 1 and count comments and blank lines.
 */
#include <gtest/gtest.h>

#include "apps/vordel/ScriptReader.h"

namespace vordel {
namespace {

// A reading that holds an error is reported as a test failure together with its text, and a
// default command is handed back, so the caller's loop goes on to its next line instead of ending
// in a bad variant access.
ScriptCommand only(std::string_view text) {
    ScriptReading reading = readScript(text);
    if (auto* error = std::get_if<ScriptError>(&reading)) {
        ADD_FAILURE() << text << ": " << describeScriptError(*error);
        return {};
    }
    auto& commands = std::get<std::vector<ScriptCommand>>(reading);
    // EXPECT rather than ASSERT, because the fatal macros can stand only in functions that return
    // void. That is also why an empty vector needs its own answer below.
    EXPECT_EQ(commands.size(), 1u) << text;
    return commands.empty() ? ScriptCommand{} : commands.front();
}

// A target has either a name or a point. A named one keeps 0, 0 as its point, so the comparison
// also fails if the reader leaves stray coordinates beside a name.
ScriptTarget named(std::string name) { return ScriptTarget{std::move(name), 0, 0}; }
ScriptTarget at(double x, double y) { return ScriptTarget{std::nullopt, x, y}; }

// The command of line 1.
ScriptCommand command(ScriptAction action, ScriptTarget target = {}, double seconds = 0, std::string word = {}) {
    // The distance of a drag is left at its default here, which is why the drag cases spell out
    // the whole command instead of calling this.
    return ScriptCommand{action, 1, std::move(target), seconds, std::move(word)};
}

TEST(ScriptReader, GoodLines) {
    struct Case {
        const char* line;
        ScriptCommand command;
    };
    // The word lens and a number stand for the name of that lens button, and what follows is read
    // as usual: "longpress lens 1 1.5" presses button 1 for 1.5 seconds, and "drag lens 2 12.5 3"
    // moves button 2 by 12.5, 3. Blanks around the words, a trailing comment and a carriage return
    // are dropped, while the ? and & of an address are kept.
    const Case cases[] = {
        {"tap 10 20", command(ScriptAction::Tap, at(10, 20))},
        {"tap 10.5 -3", command(ScriptAction::Tap, at(10.5, -3))},
        {"  tap\tcameraTriggerButton  ", command(ScriptAction::Tap, named("cameraTriggerButton"))},
        {"tap cameraLensActivationButton[2]", command(ScriptAction::Tap, named("cameraLensActivationButton[2]"))},
        {"tap lens 0", command(ScriptAction::Tap, named("cameraLensActivationButton[0]"))},
        {"tap link:infoWindowWebView.close%20window",
         command(ScriptAction::Tap, named("link:infoWindowWebView.close%20window"))},
        {"doubletap cameraTriggerButton", command(ScriptAction::DoubleTap, named("cameraTriggerButton"))},
        {"tripletap 1 2", command(ScriptAction::TripleTap, at(1, 2))},
        {"longpress lens 1 1.5", command(ScriptAction::LongPress, named("cameraLensActivationButton[1]"), 1.5)},
        {"longpress 5 6 2", command(ScriptAction::LongPress, at(5, 6), 2)},
        {"swipe left cameraTriggerButton", command(ScriptAction::Swipe, named("cameraTriggerButton"), 0, "left")},
        {"swipe up 100 200", command(ScriptAction::Swipe, at(100, 200), 0, "up")},
        {"drag variatorSlider 0 -60", {ScriptAction::Drag, 1, named("variatorSlider"), 0, {}, 0, -60}},
        {"drag lens 2 12.5 3", {ScriptAction::Drag, 1, named("cameraLensActivationButton[2]"), 0, {}, 12.5, 3}},
        {"drag 10 20 -5 7", {ScriptAction::Drag, 1, at(10, 20), 0, {}, -5, 7}},
        {"wait 2.5 # settle", command(ScriptAction::Wait, {}, 2.5)},
        {"wait 0", command(ScriptAction::Wait, {}, 0)},
        {"rotate landscape-left", command(ScriptAction::Rotate, {}, 0, "landscape-left")},
        {"rotate upside-down", command(ScriptAction::Rotate, {}, 0, "upside-down")},
        {"resign", command(ScriptAction::Resign)},
        {"activate\r", command(ScriptAction::Activate)},
        {"link vordel://pst?ir=dolce&irm=0.5", command(ScriptAction::Link, {}, 0, "vordel://pst?ir=dolce&irm=0.5")},
        {"screenshot out/camera.png", command(ScriptAction::Screenshot, {}, 0, "out/camera.png")},
        {"dump tree.json", command(ScriptAction::Dump, {}, 0, "tree.json")},
        {"settings store.json", command(ScriptAction::Settings, {}, 0, "store.json")},
    };
    for (const Case& c : cases) EXPECT_EQ(only(c.line), c.command) << c.line;
}

TEST(ScriptReader, CommentsBlankLinesAndLineNumbers) {
    ScriptReading reading = readScript("# a demo\n\n   \nwait 1\n# more\ntap 1 2\n");
    auto& commands = std::get<std::vector<ScriptCommand>>(reading);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].line, 4);
    EXPECT_EQ(commands[1].line, 6);
    // An empty text is a good script without commands, not an error; std::get would throw if the
    // reading held one.
    EXPECT_TRUE(std::get<std::vector<ScriptCommand>>(readScript("")).empty());
}

TEST(ScriptReader, BadLinesGiveTheirNumberAndWhy) {
    struct Case {
        const char* text;
        ScriptError error;
    };
    const Case cases[] = {
        {"jump 1 2", {1, "unknown command: jump"}},
        {"wait 1\nTAP 1 2", {2, "unknown command: TAP"}},
        {"tap", {1, "tap: expected a control name or X Y"}},
        {"tap 1 2 3", {1, "tap: expected a control name or X Y"}},
        {"tap 1 y", {1, "tap: not a point: 1 y"}},
        {"tap 1e9 2", {1, "tap: not a point: 1e9 2"}},
        {"tap nan 2", {1, "tap: not a point: nan 2"}},
        {"tap 12abc", {1, "tap: not a control name: 12abc"}},
        {"tap link:", {1, "tap: not a control name: link:"}},
        {"tap cameraLensActivationButton[x]", {1, "tap: not a control name: cameraLensActivationButton[x]"}},
        {"tap lens -1", {1, "tap: not a lens number: -1"}},
        {"tap lens 1.5", {1, "tap: not a lens number: 1.5"}},
        {"longpress cameraTriggerButton", {1, "longpress: expected NAME SECONDS or X Y SECONDS"}},
        {"longpress cameraTriggerButton soon", {1, "longpress: not a number of seconds: soon"}},
        {"swipe sideways cameraTriggerButton", {1, "swipe: expected up, down, left or right and NAME or X Y"}},
        {"swipe left", {1, "swipe: expected up, down, left or right and NAME or X Y"}},
        {"drag variatorSlider 10", {1, "drag: expected NAME DX DY or X Y DX DY"}},
        {"drag variatorSlider far 10", {1, "drag: not a distance: far 10"}},
        {"drag 1 2 3 1e9", {1, "drag: not a distance: 3 1e9"}},
        {"drag 1 2 3 4 5", {1, "drag: expected a control name or X Y"}},
        {"wait", {1, "wait: expected SECONDS"}},
        {"wait -1", {1, "wait: not a number of seconds: -1"}},
        {"wait inf", {1, "wait: not a number of seconds: inf"}},
        {"wait 1 2", {1, "wait: expected SECONDS"}},
        {"rotate sideways", {1, "rotate: expected portrait, landscape-left, landscape-right or upside-down"}},
        {"resign now", {1, "resign: expected no argument"}},
        {"link", {1, "link: expected URL"}},
        {"screenshot shot.jpg", {1, "screenshot: expected FILE.png"}},
        {"screenshot .png", {1, "screenshot: expected FILE.png"}},
        {"dump tree.txt", {1, "dump: expected FILE.json"}},
        {"settings", {1, "settings: expected FILE.json"}},
        {"wait 1\n\n# x\nwait 1 # fine\ntap\n", {5, "tap: expected a control name or X Y"}},
    };
    for (const Case& c : cases) {
        ScriptReading reading = readScript(c.text);
        // Fatal, since the next line takes the error out of the variant and would throw on a list
        // of commands.
        ASSERT_TRUE(std::holds_alternative<ScriptError>(reading)) << c.text;
        EXPECT_EQ(std::get<ScriptError>(reading), c.error) << c.text;
    }
    EXPECT_EQ(describeScriptError({3, "wait: expected SECONDS"}), "line 3: wait: expected SECONDS");
}

TEST(ScriptReader, RefusesNulBytesAndHugeLines) {
    // The length 7 is needed to bring the NUL into the string: built from the literal alone it
    // would end after "wait 1", which is a good line.
    const std::string nul("wait 1\0", 7);
    EXPECT_EQ(std::get<ScriptError>(readScript(nul)), (ScriptError{1, "the line holds a NUL byte"}));
    // The 5000 blanks would otherwise make an ordinary blank line, so the length is limited even
    // where there is nothing to read.
    EXPECT_EQ(std::get<ScriptError>(readScript("wait 1\n" + std::string(5000, ' '))),
              (ScriptError{2, "the line is too long"}));
}

}  // namespace
}  // namespace vordel
