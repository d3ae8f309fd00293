#include "app/DebugText.h"

namespace app {

std::string optionalDebugText(const std::optional<std::string>& value) {
    if (!value) return "nil";
    std::string text = "Optional(\"";
    for (char c : *value) {
        switch (c) {
        case '"': text += "\\\""; break;
        case '\\': text += "\\\\"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        case '\t': text += "\\t"; break;
        case '\0': text += "\\0"; break;
        default: text += c;
        }
    }
    text += "\")";
    return text;
}

}  // namespace app
