#include "tools/make_resources/Bundle.h"

#include <stdexcept>
#include <string_view>

#include "platform/foundation/Paths.h"
#include "platform/image/Image.h"

namespace art {

namespace {

void write(const Folders& folders, const std::string& path, const std::optional<std::vector<std::uint8_t>>& bytes) {
    if (!bytes) throw std::runtime_error("could not encode " + path);
    fs::path target = folders.bundle / path;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    std::string error;
    std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!fnd::writeFileAtomically(target, data, &error))
        throw std::runtime_error("could not write " + path + ": " + error);
}

}  // namespace

void writeJpeg(const Folders& folders, const std::string& path, const Picture& picture, double quality) {
    write(folders, path, img::encodeJPEG(picture.toImage(), quality));
}

void writePng(const Folders& folders, const std::string& path, const Picture& picture) {
    write(folders, path, img::encodePNG(picture.toImage()));
}

std::string readSourceText(const Folders& folders, const std::string& path) {
    auto text = fnd::readFile(folders.source / path);
    if (!text) throw std::runtime_error("missing source text " + path);
    return *text;
}

}  // namespace art
