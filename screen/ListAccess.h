#pragma once
// The lens table's lists may be shorter than the lens count: an element is
// read only where it exists.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace screen {

template <class T>
const T* elementAt(const std::vector<T>& list, long long i) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? &list[static_cast<std::size_t>(i)] : nullptr;
}

// True when element i holds exactly this text.
inline bool holds(const std::vector<std::optional<std::string>>& list, long long i, const std::string& text) {
    const std::optional<std::string>* e = elementAt(list, i);
    return e && *e && **e == text;
}

}  // namespace screen
