/*
 * Checks how a list of argument strings becomes either a ProgramOptions or an OptionsError.
 * Accepted input is compared field by field through equality with a hand-filled ProgramOptions,
 * refused input by its exact message, so changing the wording of an error means changing the table
 * here. The usage text is searched for the names it has to mention.
 */
#include <gtest/gtest.h>

#include "apps/vordel/ProgramOptions.h"

namespace vordel {
namespace {

using Args = std::vector<std::string>;

// On refused arguments the test is marked failed and default options come back, so the caller's
// comparisons can still run.
ProgramOptions parsed(const Args& args) {
    auto result = parseProgramOptions(args);
    // The streamed message is evaluated only when the expectation fails, which is when the variant
    // holds the OptionsError; otherwise std::get would throw.
    EXPECT_TRUE(std::holds_alternative<ProgramOptions>(result)) << std::get<OptionsError>(result).message;
    return std::holds_alternative<ProgramOptions>(result) ? std::get<ProgramOptions>(result) : ProgramOptions{};
}

TEST(ProgramOptions, GoodArguments) {
    ProgramOptions plain;
    // No arguments at all is valid and leaves every field at its default.
    EXPECT_EQ(parsed({}), plain);

    ProgramOptions everything;
    everything.home = "/tmp/h";
    everything.bundle = "b";
    everything.noCamera = true;
    everything.tablet = true;
    everything.language = "fr";
    everything.size = PixelSize{390, 844};
    everything.sensor = PixelSize{64, 48};
    everything.location = "-33.5,151.25";
    everything.headless = true;
    everything.script = "demo.vscript";
    everything.link = "vordel://pst?ir=dolce&irm=0.5";
    // Both spellings of a value are covered, the next argument and the = form used for --sensor.
    // The location starts with a dash and must still be taken as a value, not as an option. The
    // link is the one argument without an option name.
    EXPECT_EQ(parsed({"--home", "/tmp/h", "--bundle", "b", "--no-camera", "--tablet", "--lang", "fr", "--size",
                      "390x844", "--sensor=64x48", "--location", "-33.5,151.25", "--headless", "--script",
                      "demo.vscript", "vordel://pst?ir=dolce&irm=0.5"}),
              everything);

    EXPECT_TRUE(parsed({"--help"}).help);
    EXPECT_TRUE(parsed({"-h"}).help);
    EXPECT_EQ(parsed({"--frames", "3"}).frames, 3);
    EXPECT_TRUE(parsed({"--time-to-first-frame"}).timeToFirstFrame);
    EXPECT_EQ(parsed({"http://vordel.example/pst?ir=none"}).link, "http://vordel.example/pst?ir=none");
    EXPECT_EQ(parsed({"https://vordel.example/pst?ir=none"}).link, "https://vordel.example/pst?ir=none");
}

TEST(ProgramOptions, BadArgumentsSayWhy) {
    struct Case {
        Args args;
        std::string message;
    };
    // Each row is refused for one reason. An empty value, as in --home=, counts as a missing one.
    // Sizes need a lowercase x, exactly two numbers, none of them zero or negative, and an upper
    // bound that 99999 exceeds. Latitude 91 lies beyond the pole at 90. --script is well formed in
    // its row but depends on --headless, and two links fail although either alone has the accepted
    // form.
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"--home"}, "--home needs a folder or file"},
        {{"--home="}, "--home needs a folder or file"},
        {{"--size", "390"}, "--size needs WIDTHxHEIGHT, such as 390x844"},
        {{"--size", "0x844"}, "--size needs WIDTHxHEIGHT, such as 390x844"},
        {{"--size", "390x844x2"}, "--size needs WIDTHxHEIGHT, such as 390x844"},
        {{"--size", "-390x844"}, "--size needs WIDTHxHEIGHT, such as 390x844"},
        {{"--size", "99999x844"}, "--size needs WIDTHxHEIGHT, such as 390x844"},
        {{"--sensor", "64X48"}, "--sensor needs WIDTHxHEIGHT, such as 4032x3024"},
        {{"--sensor"}, "--sensor needs WIDTHxHEIGHT, such as 4032x3024"},
        {{"--location", "91,0"}, "--location needs LATITUDE,LONGITUDE in degrees, such as 48.85,2.35"},
        {{"--location", "48.85"}, "--location needs LATITUDE,LONGITUDE in degrees, such as 48.85,2.35"},
        {{"--location"}, "--location needs LATITUDE,LONGITUDE in degrees, such as 48.85,2.35"},
        {{"--lang", "f"}, "--lang needs a language code such as en or fr"},
        {{"--lang", "../x"}, "--lang needs a language code such as en or fr"},
        {{"--frames", "0"}, "--frames needs a number of frames"},
        {{"--tablet=yes"}, "--tablet takes no value"},
        {{"--script", "a.vscript"}, "--script needs --headless"},
        {{"picture.jpg"}, "not a preset link: picture.jpg"},
        {{"http://vordel.example/other?ir=a"}, "not a preset link: http://vordel.example/other?ir=a"},
        {{"vordel://pst?a", "vordel://pst?b"}, "only one preset link may be given"},
    };
    for (const Case& c : cases) {
        auto result = parseProgramOptions(c.args);
        // Stops at the first row that was accepted, since std::get on the next line would throw
        // there. front() is valid because no row has an empty argument list.
        ASSERT_TRUE(std::holds_alternative<OptionsError>(result)) << c.args.front();
        EXPECT_EQ(std::get<OptionsError>(result).message, c.message) << c.args.front();
    }
}

TEST(ProgramOptions, UsageNamesEveryOption) {
    const std::string usage = usageText();
    // The last two entries are phrases the help must contain, not options. The search is for
    // substrings, so it proves a mention and nothing about the description beside it.
    for (const char* option : {"--home", "--bundle", "--no-camera", "--tablet", "--lang", "--size", "--sensor",
                               "--location", "--headless", "--script", "--help", "screenshot", "current directory"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace vordel
