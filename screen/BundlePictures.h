#pragma once
// Pictures of the bundle shown on the camera screen, each remembered by its
// bundle name so the screen's description says what it shows. A missing
// picture leaves its view empty.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/image/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace screen {

// The picture at bundle/name (a path inside the bundle; none outside it or when missing).
std::optional<img::Image> bundlePicture(const std::filesystem::path& bundle, const std::string& name);
// The view shows the picture, or nothing when it is missing. True when shown.
bool showBundlePicture(ui::ImageView& view, const std::filesystem::path& bundle, const std::string& name);
bool showBundlePicture(ui::Button& button, const std::filesystem::path& bundle, const std::string& name,
                       ui::ControlState state = ui::ControlState::Normal);

}  // namespace screen
