// vordel: the camera with a window, or headless with a script (see --help).

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "apps/vordel/LinkHandover.h"
#include "apps/vordel/Program.h"
#include "apps/vordel/ProgramOptions.h"
#include "apps/vordel/ScriptReader.h"
#include "apps/vordel/ScriptRunner.h"
#include "apps/vordel/WindowShell.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"

namespace {

// Returns 2, the status a faulty script also gives.
int usageError(const std::string& message) {
    std::fprintf(stderr, "vordel: %s\nTry 'vordel --help'.\n", message.c_str());
    return 2;
}

// Without a script, commands is empty and the run only starts the program, opens any link and
// returns 0. The link goes first, so the script's commands can act on what it opened.
int runHeadless(vordel::Program& program, const vordel::ProgramOptions& options,
                const std::vector<vordel::ScriptCommand>& commands) {
    program.start();
    if (options.link) program.openLink(*options.link);
    if (const std::optional<vordel::ScriptFailure> failure = vordel::runScript(program, commands)) {
        const std::string path = options.script ? options.script->string() : std::string("script");
        std::fprintf(stderr, "vordel: %s: %s\n", path.c_str(), vordel::describeScriptError(failure->error).c_str());
        return failure->exitStatus;
    }
    return 0;
}

// The listener lives as long as this function, thus through the whole window run. It starts before
// the program does; a link arriving that early waits in the run loop as a post.
int runWithWindow(vordel::Program& program, const vordel::ProgramOptions& options, double launched) {
    // Links of later starts come in through the socket, onto the main loop.
    vordel::LinkListener listener;
    if (const std::optional<std::filesystem::path> socket = vordel::defaultLinkSocketPath()) {
        fnd::RunLoop& loop = program.runLoop();
        listener.start(*socket, [&loop, &program](std::string link) {
            // The link moves into the posted closure, since it must outlive this handler's call.
            loop.post([&program, link = std::move(link)] { program.openLink(link); });
        });
    }
    program.start();
    if (options.link) program.openLink(*options.link);
    return vordel::runWindow(program, vordel::WindowRun{options.frames, options.timeToFirstFrame, launched, {}});
}

}  // namespace

int main(int argc, char** argv) {
    // Taken first, so the time to the first frame includes option parsing and start-up.
    const double launched = fnd::SteadyClock().now();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto parsed = vordel::parseProgramOptions(arguments);
    if (const auto* error = std::get_if<vordel::OptionsError>(&parsed)) return usageError(error->message);
    const vordel::ProgramOptions& options = std::get<vordel::ProgramOptions>(parsed);
    // Help is answered only once the options have parsed; a bad one wins over it.
    if (options.help) {
        std::cout << vordel::usageText();
        return 0;
    }

    // A script is read whole before anything starts, so a bad line costs nothing.
    std::vector<vordel::ScriptCommand> commands;
    if (options.script) {
        const std::optional<std::string> text = fnd::readFile(*options.script);
        if (!text) return usageError("cannot read the script " + options.script->string());
        const vordel::ScriptReading reading = vordel::readScript(*text);
        if (const auto* error = std::get_if<vordel::ScriptError>(&reading)) {
            std::fprintf(stderr, "vordel: %s: %s\n", options.script->string().c_str(),
                         vordel::describeScriptError(*error).c_str());
            return 2;
        }
        commands = std::get<std::vector<vordel::ScriptCommand>>(reading);
    }

    // A link for a program already running is handed over; this start ends there.
    if (options.link && !options.headless) {
        // With no socket path, or when the send does not succeed, this start goes on and keeps the
        // link for itself. The step precedes the bundle check, so a handover needs no bundle.
        if (const std::optional<std::filesystem::path> socket = vordel::defaultLinkSocketPath();
            socket && vordel::sendLinkToRunningProgram(*socket, *options.link)) {
            std::cout << "vordel: the running program took the link" << std::endl;
            return 0;
        }
    }

    const vordel::ProgramSetup setup = vordel::setupOfOptions(options);
    std::error_code ignored;
    // The error_code overload keeps is_directory from throwing; a path that cannot be examined
    // counts as no bundle.
    if (setup.bundle.empty() || !std::filesystem::is_directory(setup.bundle, ignored))
        return usageError(options.bundle ? "no bundle at " + options.bundle->string()
                                         : std::string("no bundle next to the program; give --bundle DIR"));
    // Built only after the early exits above, so a refused start constructs no Program.
    vordel::Program program(setup);
    // Only the headless run takes the commands, and only the window run takes the launch time.
    return options.headless ? runHeadless(program, options, commands) : runWithWindow(program, options, launched);
}
