#pragma once
// Whether bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values past U+10FFFF).

#include <string_view>

namespace fnd {

bool isValidUtf8(std::string_view bytes);

}  // namespace fnd
