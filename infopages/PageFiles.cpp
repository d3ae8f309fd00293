/*
 * Builds the info pages' resource paths and addresses and reads their text. A name passes through
 * pagePath, then pageFileUrl finds the file, whose address is requested or whose path goes to
 * readPageText. The folder addresses are the base for pages loaded as text.
 */
#include "infopages/PageFiles.h"

#include "app/BundleFiles.h"
#include "app/Utf8File.h"
#include "platform/foundation/Paths.h"

namespace infopages {

namespace fs = std::filesystem;

namespace {

fnd::Url folderUrl(const fs::path& folder) {
    std::string address = fnd::Url::fileUrl(fs::absolute(folder).lexically_normal().string()).absoluteString();
    // Without the closing slash, "a.png" against ".../html" would resolve to ".../a.png", outside
    // the folder.
    if (!address.ends_with('/')) address += '/';
    return *fnd::Url::parse(address);
}

}  // namespace

std::string pagePath(std::string_view page, PageLanguage language) {
    std::string path = std::string(kPageFolder) + "/" + std::string(page);
    if (language == PageLanguage::french) path += "_fr";
    return path;
}

std::optional<fnd::Url> pageFileUrl(const fs::path& bundle, std::string_view path) {
    auto file = app::findBundleResource(bundle, path, kPageType);
    if (!file) return std::nullopt;
    return fnd::Url::fileUrl(fs::absolute(*file).lexically_normal().string());
}

fnd::Url pageBaseUrl(const fs::path& bundle) { return folderUrl(bundle / kPageFolder); }
fnd::Url bundleRootUrl(const fs::path& bundle) { return folderUrl(bundle); }

std::optional<std::string> readPageText(const fs::path& file) {
    auto text = fnd::readFile(file);
    if (!text) return std::nullopt;
    if (!app::isValidUtf8(*text)) return std::string();
    return text;
}

}  // namespace infopages
