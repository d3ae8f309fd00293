#pragma once
// The command line of the program: a pure parser from the arguments to the
// options, or to the message a wrong argument deserves (exit status 2).

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vordel {

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

struct ProgramOptions {
    std::optional<std::filesystem::path> home;    // default: fnd::Paths::defaultHome()
    std::optional<std::filesystem::path> bundle;  // default: the bundle next to the executable
    bool noCamera = false;
    bool tablet = false;
    std::optional<std::string> language;
    std::optional<PixelSize> size;        // the screen in points; default by the idiom
    std::optional<PixelSize> sensor;      // the virtual rig's sensor in pixels
    std::optional<std::string> location;  // "latitude,longitude": where the desktop stands; none by default
    bool headless = false;
    std::optional<std::filesystem::path> script;
    std::optional<std::string> link;  // a preset link to open
    bool help = false;
    // Hidden, for tests and measurements: stop the window this many turns after its first frame;
    // print the wall time from launch to the first drawn frame.
    std::optional<int> frames;
    bool timeToFirstFrame = false;
    bool operator==(const ProgramOptions&) const = default;
};

struct OptionsError {
    std::string message;
};

std::variant<ProgramOptions, OptionsError> parseProgramOptions(const std::vector<std::string>& arguments);

// "390x844": both sides whole numbers from 1 to `largest`.
std::optional<PixelSize> parsePixelSize(const std::string& text, int largest);

// A preset link: the program's own scheme ("vordel:...") or the web form
// ("http(s)://host/pst?...").
bool looksLikePresetLink(const std::string& text);

std::string usageText();

}  // namespace vordel
