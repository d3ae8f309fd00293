// Marker texts from outside (a film's description file). The reader never
// reads past the text; a value it finds stands between two copies of the tag
// and holds none itself; it finds none only where the text has no two tags.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "screen/MarkerText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte is the key's length, the key follows, then the text.
    const std::size_t keyLength = std::min<std::size_t>(data[0] % 16, size - 1);
    const std::string_view key(reinterpret_cast<const char*>(data + 1), keyLength);
    const std::string_view text(reinterpret_cast<const char*>(data + 1 + keyLength), size - 1 - keyLength);
    const std::string tag = "#" + std::string(key) + "#";

    const std::optional<std::string> value = screen::markerValue(text, key);
    const std::size_t first = text.find(tag);
    if (!value) {
        FUZZ_CHECK(first == std::string_view::npos || text.find(tag, first + tag.size()) == std::string_view::npos);
        return 0;
    }
    FUZZ_CHECK(text.find(tag + *value + tag) == first);
    FUZZ_CHECK(value->find(tag) == std::string::npos);
    return 0;
}
