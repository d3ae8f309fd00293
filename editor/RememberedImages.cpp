// Cache files the editor reads again and again (the picture of a key hit,
// the base and layers of the blend) are decoded once while they stay as they
// were written.

#include "app/PlaceholderImage.h"
#include "app/ViewController.h"
#include "editor/PictureMemo.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/image/Workers.h"

namespace app {

editor::PictureMemo& ViewController::pictureMemo() {
    if (!editorPictureMemo) editorPictureMemo = std::make_shared<editor::PictureMemo>();
    return *editorPictureMemo;
}

std::optional<std::filesystem::path> ViewController::cacheFilePath(const std::string& name,
                                                                   const std::string& folder) const {
    const std::optional<std::filesystem::path> folderPath = fnd::safeJoin(documentsFolder, folder);
    return folderPath ? fnd::safeJoin(*folderPath, name) : std::nullopt;
}

namespace {

// The picture of the file as it was decoded before, when the file has not changed since.
std::optional<img::Image> knownPicture(editor::PictureMemo& memo, const std::optional<std::filesystem::path>& file,
                                       const std::optional<editor::FileStamp>& stamp, const std::string& name) {
    if (!file || !stamp || stamp->size == 0) return std::nullopt;
    std::optional<img::Image> known = memo.decoded(*file, *stamp);
    if (known) fnd::log("picture in memory " + name);
    return known;
}

// Kept only when the file did not change while it was read.
void keepIfUnchanged(editor::PictureMemo& memo, const std::optional<std::filesystem::path>& file,
                     const std::optional<editor::FileStamp>& before, const img::Image& picture) {
    if (before && picture.bitmap() != app::placeholderImage().bitmap() && editor::fileStamp(*file) == before)
        memo.keepDecoded(*file, *before, picture);
}

}  // namespace

img::Image ViewController::loadRememberedImage(const std::string& name, const std::string& folder) {
    const std::optional<std::filesystem::path> file = cacheFilePath(name, folder);
    const std::optional<editor::FileStamp> before = file ? editor::fileStamp(*file) : std::nullopt;
    if (std::optional<img::Image> known = knownPicture(pictureMemo(), file, before, name)) return *known;
    img::Image picture = loadCachedImage(name, folder);
    keepIfUnchanged(pictureMemo(), file, before, picture);
    return picture;
}

std::vector<img::Image> ViewController::loadRememberedImages(const std::vector<std::string>& names,
                                                             const std::string& folder) {
    std::vector<img::Image> pictures(names.size());
    std::vector<std::optional<std::filesystem::path>> files(names.size());
    std::vector<std::optional<editor::FileStamp>> stamps(names.size());
    std::vector<std::size_t> unknown;
    for (std::size_t i = 0; i < names.size(); ++i) {
        files[i] = cacheFilePath(names[i], folder);
        stamps[i] = files[i] ? editor::fileStamp(*files[i]) : std::nullopt;
        if (std::optional<img::Image> known = knownPicture(pictureMemo(), files[i], stamps[i], names[i]))
            pictures[i] = *known;
        else unknown.push_back(i);
    }
    // Each decoding runs on one thread: the photos are decoded side by side.
    img::inParallel(static_cast<int>(unknown.size()),
                    [&](int k, int) { pictures[unknown[k]] = loadCachedImage(names[unknown[k]], folder); });
    for (std::size_t i : unknown) keepIfUnchanged(pictureMemo(), files[i], stamps[i], pictures[i]);
    return pictures;
}

}  // namespace app
