/*
 * Reads a script's text into a list of commands, or into an error with the number of the first
 * line that cannot be read. Each line loses its carriage return and comment, is split into words,
 * and is matched by its first word; a LineReader turns the remaining words into targets and times.
 * No command is run and no control is looked up, so a name is checked for its form only. An error
 * anywhere yields no commands at all, so a caller cannot end up playing half of a faulty script.
 */
#include "apps/vordel/ScriptReader.h"

#include <charconv>
#include <cmath>

namespace vordel {

namespace {

constexpr std::size_t kLongestLine = 4096;
// A day, 86400 seconds. It bounds the time of a long press as well as that of a wait.
constexpr double kLongestWait = 24 * 3600.0;
constexpr double kFarthestPoint = 100000.0;

// Runs of blanks count as one separator, and there is no quoting, so a file name with a space
// becomes two words.
std::vector<std::string> splitWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Blanks at the end of the line leave i equal to start; without this test they would add
        // an empty word.
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

std::optional<double> parseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which the last test refuses. The end test refuses
    // trailing text such as "1.5s".
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "link:" and a link's address as the page writes it (no spaces, printable).
bool isLinkName(const std::string& word) {
    constexpr std::string_view prefix = "link:";
    if (!word.starts_with(prefix) || word.size() == prefix.size()) return false;
    for (char c : word)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    return true;
}

bool isFieldName(const std::string& word) {
    if (isLinkName(word)) return true;
    // name or name[index]
    std::size_t i = 0;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (word.empty() || !letter(word[0])) return false;
    while (i < word.size() && (letter(word[i]) || digit(word[i]))) ++i;
    if (i == word.size()) return true;
    // The brackets must hold something. For "a[]" i is 1, and 1 + 2 reaches the length 3, so it is
    // refused; "a[0]" has length 4 and goes on to the digit check.
    if (word[i] != '[' || word.back() != ']' || i + 2 >= word.size()) return false;
    for (std::size_t j = i + 1; j + 1 < word.size(); ++j)
        if (!digit(word[j])) return false;
    // The length less the name and two brackets is the number of digits: 4 - 1 - 2 = 1 for "a[0]".
    // Up to four are accepted.
    return word.size() - i - 2 <= 4;
}

const char* const kOrientations[] = {"portrait", "landscape-left", "landscape-right", "upside-down"};
const char* const kDirections[] = {"up", "down", "left", "right"};

// Takes a reference to an array of exactly four, so a list of another length does not compile
// until this signature changes.
bool isOneOf(const std::string& word, const char* const (&list)[4]) {
    for (const char* entry : list)
        if (word == entry) return true;
    return false;
}

// Holds one line's words and the reason of its last failure. When target() or seconds() returns
// nothing, error says why, and readScript puts the verb in front of it.
struct LineReader {
    std::vector<std::string> words;
    std::string error;

    // The target in words[from, to): NAME, "lens N" or X Y.
    std::optional<ScriptTarget> target(std::size_t from, std::size_t to) {
        // Unsigned, so from must not exceed to. The commands that hold words back after the target
        // check the word count first for this reason.
        const std::size_t count = to - from;
        if (count == 1) {
            if (!isFieldName(words[from])) {
                error = "not a control name: " + words[from];
                return std::nullopt;
            }
            return ScriptTarget{words[from]};
        }
        // Must come before the X Y case, which also has two words and would refuse "lens" as a
        // number. "lens 2" becomes the name "cameraLensActivationButton[2]".
        if (count == 2 && words[from] == "lens") {
            const std::optional<double> n = parseNumber(words[from + 1]);
            // The number is parsed as a double, so whole values are demanded here; "lens 1.5" is
            // an error and not lens 1.
            if (!n || *n < 0 || *n > 99 || *n != std::floor(*n)) {
                error = "not a lens number: " + words[from + 1];
                return std::nullopt;
            }
            return ScriptTarget{"cameraLensActivationButton[" + std::to_string(static_cast<int>(*n)) + "]"};
        }
        if (count == 2) {
            const std::optional<double> x = parseNumber(words[from]);
            const std::optional<double> y = parseNumber(words[from + 1]);
            if (!x || !y || std::fabs(*x) > kFarthestPoint || std::fabs(*y) > kFarthestPoint) {
                error = "not a point: " + words[from] + " " + words[from + 1];
                return std::nullopt;
            }
            return ScriptTarget{std::nullopt, *x, *y};
        }
        // Reached with no word, as for a bare "tap", and with three or more.
        error = "expected a control name or X Y";
        return std::nullopt;
    }

    std::optional<double> seconds(const std::string& word) {
        const std::optional<double> value = parseNumber(word);
        if (!value || *value < 0 || *value > kLongestWait) {
            error = "not a number of seconds: " + word;
            return std::nullopt;
        }
        return value;
    }
};

}  // namespace

ScriptReading readScript(std::string_view text) {
    std::vector<ScriptCommand> commands;
    int number = 0;
    std::size_t start = 0;
    // The limit is included so that an empty text, or the empty rest after a final newline, still
    // passes once as a blank line and ends the loop there.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Blank and comment lines are counted too, so the number agrees with what an editor shows.
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Measured after the carriage return is dropped but before the comment is cut, so a long
        // comment counts in full.
        if (line.size() > kLongestLine) return ScriptError{number, "the line is too long"};
        if (line.find('\0') != std::string_view::npos) return ScriptError{number, "the line holds a NUL byte"};
        // The '#' needs no blank before it: "tap 10 20#note" is read as "tap 10 20".
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);

        LineReader reader{splitWords(line), {}};
        const std::vector<std::string>& w = reader.words;
        if (w.empty()) {
            if (end == text.size()) break;
            continue;
        }
        ScriptCommand command;
        command.line = number;
        const std::string& verb = w[0];
        auto bad = [&](std::string message) { return ScriptError{number, verb + ": " + std::move(message)}; };
        // The count includes the verb: 2 stands for the verb and one argument, 1 for the verb
        // alone.
        auto needs = [&](std::size_t count, const char* form) -> std::optional<ScriptError> {
            if (w.size() != count) return bad(std::string("expected ") + form);
            return std::nullopt;
        };

        if (verb == "tap" || verb == "doubletap" || verb == "tripletap") {
            command.action = verb == "tap"         ? ScriptAction::Tap
                             : verb == "doubletap" ? ScriptAction::DoubleTap
                                                   : ScriptAction::TripleTap;
            std::optional<ScriptTarget> target = reader.target(1, w.size());
            if (!target) return bad(reader.error);
            command.target = *target;
        } else if (verb == "longpress") {
            command.action = ScriptAction::LongPress;
            if (w.size() < 3) return bad("expected NAME SECONDS or X Y SECONDS");
            // The last word is the time and those before it are the target. "longpress 100 200
            // 1.5" has four words, so words 1 and 2 are the point and 1.5 the seconds.
            std::optional<ScriptTarget> target = reader.target(1, w.size() - 1);
            if (!target) return bad(reader.error);
            std::optional<double> seconds = reader.seconds(w.back());
            if (!seconds) return bad(reader.error);
            command.target = *target;
            command.seconds = *seconds;
        } else if (verb == "swipe") {
            command.action = ScriptAction::Swipe;
            if (w.size() < 3 || !isOneOf(w[1], kDirections))
                return bad("expected up, down, left or right and NAME or X Y");
            std::optional<ScriptTarget> target = reader.target(2, w.size());
            if (!target) return bad(reader.error);
            command.word = w[1];
            command.target = *target;
        } else if (verb == "drag") {
            command.action = ScriptAction::Drag;
            if (w.size() < 4) return bad("expected NAME DX DY or X Y DX DY");
            // The last two words are the distance. In "drag NAME 40 0" the target is word 1 alone,
            // dx is 40 and dy is 0; with X Y in front, words 1 and 2 are the point.
            std::optional<ScriptTarget> target = reader.target(1, w.size() - 2);
            if (!target) return bad(reader.error);
            const std::optional<double> dx = parseNumber(w[w.size() - 2]);
            const std::optional<double> dy = parseNumber(w.back());
            // The limit applies to the absolute value, since a drag to the left or upwards has a
            // negative distance.
            if (!dx || !dy || std::fabs(*dx) > kFarthestPoint || std::fabs(*dy) > kFarthestPoint)
                return bad("not a distance: " + w[w.size() - 2] + " " + w.back());
            command.target = *target;
            command.dx = *dx;
            command.dy = *dy;
        } else if (verb == "wait") {
            if (auto error = needs(2, "SECONDS")) return *error;
            std::optional<double> seconds = reader.seconds(w[1]);
            if (!seconds) return bad(reader.error);
            command.action = ScriptAction::Wait;
            command.seconds = *seconds;
        } else if (verb == "rotate") {
            if (w.size() != 2 || !isOneOf(w[1], kOrientations))
                return bad("expected portrait, landscape-left, landscape-right or upside-down");
            command.action = ScriptAction::Rotate;
            command.word = w[1];
        } else if (verb == "resign" || verb == "activate") {
            if (auto error = needs(1, "no argument")) return *error;
            command.action = verb == "resign" ? ScriptAction::Resign : ScriptAction::Activate;
        } else if (verb == "link") {
            if (auto error = needs(2, "URL")) return *error;
            command.action = ScriptAction::Link;
            command.word = w[1];
        } else if (verb == "screenshot" || verb == "dump" || verb == "settings") {
            const char* suffix = verb == "screenshot" ? ".png" : ".json";
            // The name must be longer than the suffix, so ".png" alone is refused. This test also
            // runs before the subtraction in the next one, which would wrap around for a shorter
            // word. Upper-case endings do not match.
            if (w.size() != 2 || w[1].size() <= std::string_view(suffix).size() ||
                w[1].compare(w[1].size() - std::string_view(suffix).size(), std::string::npos, suffix) != 0)
                return bad(std::string("expected FILE") + suffix);
            command.action = verb == "screenshot" ? ScriptAction::Screenshot
                             : verb == "dump"     ? ScriptAction::Dump
                                                  : ScriptAction::Settings;
            command.word = w[1];
        } else {
            return ScriptError{number, "unknown command: " + verb};
        }
        commands.push_back(std::move(command));
        if (end == text.size()) break;
    }
    return commands;
}

// Gives the line number as counted from 1 by readScript.
std::string describeScriptError(const ScriptError& error) {
    return "line " + std::to_string(error.line) + ": " + error.message;
}

}  // namespace vordel
