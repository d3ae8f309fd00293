// Headless scripts from outside. Reading never fails loudly: it gives commands
// whose lines rise within the text, or one error on a line of the text; the
// numbers it keeps are finite and inside their bounds; reading is repeatable.

#include <cmath>
#include <cstdint>
#include <string_view>

#include "apps/vordel/ScriptReader.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int lines = 1;
    for (char c : text) lines += c == '\n';

    const vordel::ScriptReading reading = vordel::readScript(text);
    FUZZ_CHECK(reading == vordel::readScript(text));
    if (const auto* error = std::get_if<vordel::ScriptError>(&reading)) {
        FUZZ_CHECK(error->line >= 1 && error->line <= lines);
        FUZZ_CHECK(!error->message.empty());
        return 0;
    }
    int previous = 0;
    for (const vordel::ScriptCommand& command : std::get<std::vector<vordel::ScriptCommand>>(reading)) {
        FUZZ_CHECK(command.line > previous && command.line <= lines);
        previous = command.line;
        FUZZ_CHECK(std::isfinite(command.seconds) && command.seconds >= 0);
        FUZZ_CHECK(std::isfinite(command.target.x) && std::isfinite(command.target.y));
        if (command.target.name) FUZZ_CHECK(!command.target.name->empty());
        FUZZ_CHECK(command.word.find_first_of(" \t\n") == std::string::npos);
    }
    return 0;
}
