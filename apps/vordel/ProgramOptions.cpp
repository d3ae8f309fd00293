/*
 * Turns the command line into a ProgramOptions value, or into the message for the first argument
 * that is wrong. One pass over the arguments splits off a value attached with '=', matches the
 * name, and checks each value with small strict parsers before storing it. Rules that span several
 * options wait until the pass is over, so the order of options is free. Nothing is opened or
 * started here, and the help text is only returned.
 */
#include "apps/vordel/ProgramOptions.h"

#include <charconv>
#include <map>

#include "platform/device/Location.h"
#include "platform/foundation/Url.h"

namespace vordel {

namespace {

constexpr int kLargestScreenSide = 8192;   // points
constexpr int kLargestSensorSide = 16384;  // pixels

// Accepts a whole text that is one number from 1 to largest. Six characters at most means the
// value fits an int easily; leading zeros count towards them.
std::optional<int> parseWholeNumber(std::string_view text, int largest) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text: "390px" converts to 390 but stops at the 'p'.
    // from_chars takes a minus sign, so negative numbers are caught by the lower bound.
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > largest) return std::nullopt;
    return value;
}

// Checks the shape only: "pt-BR" passes, and so would a code no language has. The letter ranges
// are spelled out so that the result does not depend on the C locale.
bool isLanguageCode(const std::string& code) {
    if (code.size() < 2 || code.size() > 8) return false;
    for (char c : code)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-')) return false;
    return true;
}

}  // namespace

std::optional<PixelSize> parsePixelSize(const std::string& text, int largest) {
    // The first 'x' splits the text: "390x844" gives "390" and "844". In "390x844x2" the second
    // part is "844x2", which the number parser refuses.
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    const std::optional<int> width = parseWholeNumber(std::string_view(text).substr(0, x), largest);
    // With the 'x' at the very end, x + 1 equals the length; substr then gives an empty view
    // instead of throwing, and the empty text is refused.
    const std::optional<int> height = parseWholeNumber(std::string_view(text).substr(x + 1), largest);
    if (!width || !height) return std::nullopt;
    return PixelSize{*width, *height};
}

// The program's own scheme is enough by itself. A web link must have exactly the path "/pst",
// while its host is not looked at.
bool looksLikePresetLink(const std::string& text) {
    const std::optional<fnd::Url> url = fnd::Url::parse(text);
    if (!url) return false;
    if (url->scheme() == "vordel") return true;
    return (url->scheme() == "http" || url->scheme() == "https") && url->path() == "/pst";
}

// A repeated option overwrites the earlier value, so the last one wins; a second link is an error
// instead. On an error the options read so far are discarded.
std::variant<ProgramOptions, OptionsError> parseProgramOptions(const std::vector<std::string>& arguments) {
    ProgramOptions options;
    auto fail = [](std::string message) { return OptionsError{std::move(message)}; };

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        std::optional<std::string> attached;  // --name=value
        if (argument.rfind("--", 0) == 0) {
            // "--size=390x844" becomes the name "--size" and the value "390x844". Only the first
            // '=' splits, so a value may hold more of them, and a link without leading dashes
            // keeps its own.
            if (const std::size_t eq = argument.find('='); eq != std::string::npos) {
                attached = argument.substr(eq + 1);
                argument.resize(eq);
            }
        }
        // Takes the attached value or else the next argument, which it consumes by moving the
        // loop's own index. Call it once per option. The next argument is taken even if it starts
        // with a dash, which lets "--location -33.9,151.2" work.
        auto value = [&]() -> std::optional<std::string> {
            if (attached) return attached;
            if (i + 1 < arguments.size()) return arguments[++i];
            return std::nullopt;
        };
        // An attached value is refused even when it is empty, so "--tablet=" fails just like
        // "--tablet=1".
        auto flag = [&](bool& field) -> std::optional<OptionsError> {
            if (attached) return fail(argument + " takes no value");
            field = true;
            return std::nullopt;
        };
        // Filled only by the flag branches and looked at after the chain; the options with values
        // return their errors directly.
        std::optional<OptionsError> error;

        if (argument == "--help" || argument == "-h") {
            error = flag(options.help);
        } else if (argument == "--no-camera") {
            error = flag(options.noCamera);
        } else if (argument == "--tablet") {
            error = flag(options.tablet);
        } else if (argument == "--headless") {
            error = flag(options.headless);
        } else if (argument == "--time-to-first-frame") {
            error = flag(options.timeToFirstFrame);
        } else if (argument == "--home" || argument == "--bundle" || argument == "--script") {
            const std::optional<std::string> path = value();
            // The second test catches "--home=", where a value is attached but empty.
            if (!path || path->empty()) return fail(argument + " needs a folder or file");
            if (argument == "--home") options.home = *path;
            if (argument == "--bundle") options.bundle = *path;
            if (argument == "--script") options.script = *path;
        } else if (argument == "--lang") {
            const std::optional<std::string> code = value();
            if (!code || !isLanguageCode(*code)) return fail("--lang needs a language code such as en or fr");
            options.language = *code;
        } else if (argument == "--size" || argument == "--sensor") {
            // Both options share the WIDTHxHEIGHT form and differ in the upper limit, the example
            // in the message and the field they fill.
            const bool screen = argument == "--size";
            const std::optional<std::string> text = value();
            const std::optional<PixelSize> size =
                text ? parsePixelSize(*text, screen ? kLargestScreenSide : kLargestSensorSide) : std::nullopt;
            if (!size) return fail(argument + " needs WIDTHxHEIGHT, such as " + (screen ? "390x844" : "4032x3024"));
            (screen ? options.size : options.sensor) = *size;
        } else if (argument == "--location") {
            const std::optional<std::string> text = value();
            if (!text || !dev::parseCoordinate(*text))
                return fail("--location needs LATITUDE,LONGITUDE in degrees, such as 48.85,2.35");
            // Kept as text although it has just been parsed; setupOfOptions turns it into a
            // coordinate.
            options.location = *text;
        } else if (argument == "--frames") {
            const std::optional<std::string> text = value();
            const std::optional<int> count = text ? parseWholeNumber(*text, 1000000) : std::nullopt;
            if (!count) return fail("--frames needs a number of frames");
            options.frames = *count;
        } else if (argument.rfind("-", 0) == 0) {
            // Reached only after the known names have failed to match, so a mistyped option is
            // reported as an option and not as a bad link.
            return fail("unknown option " + argument);
        } else if (looksLikePresetLink(argument)) {
            if (options.link) return fail("only one preset link may be given");
            options.link = argument;
        } else {
            return fail("not a preset link: " + argument);
        }
        if (error) return *error;
    }

    // Tested after the loop so that --script may come before --headless.
    if (options.script && !options.headless) return fail("--script needs --headless");
    return options;
}

// The default sizes are written out by hand here. Those of the screen repeat the values in
// setupOfOptions and have to change together with them. --frames and --time-to-first-frame are
// left out of the list.
std::string usageText() {
    return R"(usage: vordel [options] [LINK]

Options:
  --home DIR      where the program keeps its files: DIR/settings.json,
                  DIR/Documents, DIR/Library (default ~/.local/share/vordel)
  --bundle DIR    the resources (default: the bundle next to the program)
  --no-camera     a device without a camera
  --tablet        a tablet instead of a phone
  --lang CODE     the language, such as en or fr
  --size WxH      the screen in points (default 390x844, tablet 1024x1366)
  --sensor WxH    the virtual camera's sensor in pixels (default 4032x3024)
  --location LAT,LON  where the computer stands, for the photos' GPS data
                  (default: no position)
  --headless      run without a display, on a virtual clock
  --script FILE   the commands a headless run plays, one a line
  --help          this text

LINK is a preset link, vordel://pst?... or its web form http://HOST/pst?...;
a program already running takes it, otherwise the program starts with it.

Script commands ('#' starts a comment; NAME is a control's field name such
as cameraTriggerButton or cameraLensActivationButton[0], or "lens N", or
link:HREF for a link of the info page shown):
  tap X Y | tap NAME            doubletap NAME|X Y    tripletap NAME|X Y
  longpress NAME|X Y SECONDS    swipe up|down|left|right NAME|X Y
  drag NAME|X Y DX DY           (a finger moved by DX DY points; on a slider, from its thumb)
  wait SECONDS                  rotate portrait|landscape-left|landscape-right|upside-down
  resign                        activate
  link URL                      screenshot FILE.png
  dump FILE.json                settings FILE.json
Relative files are written below the current directory.

Window keys: 1-4 turn the device (portrait, landscape-left, landscape-right,
upside-down), R resigns and A reactivates the application, S writes a
screenshot into the current directory, Q or Escape quits.
)";
}

}  // namespace vordel
