/*
 * Finds a picture in the bundle, decodes it and hands it to an image view or a button together
 * with its bundle name.
 */
#include "screen/BundlePictures.h"

#include "app/BundleFiles.h"

namespace screen {

std::optional<img::Image> bundlePicture(const std::filesystem::path& bundle, const std::string& name) {
    std::optional<std::filesystem::path> path = app::findBundleResource(bundle, name, "");
    if (!path) return std::nullopt;
    return img::decodeFile(path->string());
}

bool showBundlePicture(ui::ImageView& view, const std::filesystem::path& bundle, const std::string& name) {
    if (std::optional<img::Image> picture = bundlePicture(bundle, name)) {
        view.setImage(std::move(*picture), name);
        return true;
    }
    // An empty image replaces what the view showed before, so a failed lookup does not leave the
    // former picture standing under a new request.
    view.setImage(img::Image());
    return false;
}

bool showBundlePicture(ui::Button& button, const std::filesystem::path& bundle, const std::string& name,
                       ui::ControlState state) {
    if (std::optional<img::Image> picture = bundlePicture(bundle, name)) {
        button.setImage(std::move(*picture), state, name);
        return true;
    }
    // Just the given state is emptied; pictures set for other states are not touched by this call.
    button.setImage(img::Image(), state);
    return false;
}

}  // namespace screen
