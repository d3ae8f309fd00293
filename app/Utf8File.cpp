#include "app/Utf8File.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/Utf8.h"

namespace app {

bool isValidUtf8(std::string_view bytes) { return fnd::isValidUtf8(bytes); }

std::optional<std::string> readUtf8File(const std::filesystem::path& path) {
    std::optional<std::string> text = fnd::readFile(path);
    if (!text || !isValidUtf8(*text)) return std::nullopt;
    return text;
}

}  // namespace app
