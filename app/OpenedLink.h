#pragma once
// What the application delegate does with a link the platform opens the
// program with: check it and hand its query items to the controller.

#include <optional>
#include <string>

#include "platform/foundation/Url.h"

namespace app {

class ViewController;

// False, with the log line "Invalid URL or path missing", for text that is no
// URL, a URL without a path or one without query items; nothing changes then.
bool openPresetLink(ViewController& controller, const std::string& linkText,
                    const std::optional<std::string>& sourceApplication);

}  // namespace app
