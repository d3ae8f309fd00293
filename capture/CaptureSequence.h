#pragma once
// The rules of a capture sequence: the lenses a single capture shoots and
// the alert that counts the lenses left.

#include <optional>
#include <string>
#include <vector>

namespace capture {

// The one lens of a single capture: the preview lens (active or not) when
// the swipe-down preference is "preview_cam", else the first lens of the
// sequence; none when there is no such lens.
std::vector<int> singleCaptureLenses(const std::vector<int>& sequence, std::optional<int> previewLens,
                                     const std::optional<std::string>& swipeDownPreference);

// The alert of a step: the text followed directly by the lenses left ("capturing...3").
std::string lensesLeftAlert(const std::string& text, std::size_t lensesLeft);

}  // namespace capture
