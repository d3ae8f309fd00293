#pragma once
// Plays a read script against a started program on its virtual clock:
// touches through the toolkit's touch injector into the real gesture arena,
// waits on the run loop, and files written below the current directory.

#include <optional>
#include <vector>

#include "apps/vordel/Program.h"
#include "apps/vordel/ScriptReader.h"

namespace vordel {

struct ScriptFailure {
    ScriptError error;
    int exitStatus = 2;  // 2: the script is wrong (a name that names no view); 1: a file could not be written
};

// None when every command ran.
std::optional<ScriptFailure> runScript(Program& program, const std::vector<ScriptCommand>& commands);

}  // namespace vordel
