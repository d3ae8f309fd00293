#include "app/CacheFiles.h"

#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "app/PlaceholderImage.h"
#include "app/Utf8File.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Url.h"

namespace app {

namespace fs = std::filesystem;

namespace {

std::string describe(const std::error_code& error, const fs::path& path) {
    return error.message() + ": " + path.string();
}

std::optional<fs::path> folderBelowDocuments(const fs::path& documents, std::string_view folder) {
    std::optional<fs::path> path = fnd::safeJoin(documents, folder);
    if (!path) fnd::log("refusing a folder outside the documents folder: " + std::string(folder));
    return path;
}

std::optional<fs::path> fileInFolder(const fs::path& folderPath, std::string_view name) {
    std::optional<fs::path> path = fnd::safeJoin(folderPath, name);
    if (!path) fnd::log("refusing a file name outside the documents folder: " + std::string(name));
    return path;
}

std::optional<fs::path> fileBelowDocuments(const fs::path& documents, std::string_view folder, std::string_view name) {
    const std::optional<fs::path> folderPath = folderBelowDocuments(documents, folder);
    return folderPath ? fileInFolder(*folderPath, name) : std::nullopt;
}

// Text files get ".txt" added to the name they are given, also to a name
// that already ends in ".txt"; writer and reader agree on it.
std::string textFileName(std::string_view name) { return std::string(name) + ".txt"; }

bool ensureDocumentsFolder(const fs::path& documents) {
    std::error_code error;
    fs::create_directories(documents, error);
    return fs::is_directory(documents, error);
}

bool fileExistsAndNotEmpty(const fs::path& file) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) {
        fnd::log("Error: " + describe(error, file));
        return false;
    }
    fnd::log("file size = " + std::to_string(size));
    return size != 0;
}

}  // namespace

bool cachedFileExistsAndNotEmpty(const fs::path& documents, std::string_view name, std::string_view folder) {
    const std::optional<fs::path> file = fileBelowDocuments(documents, folder, name);
    return file && fileExistsAndNotEmpty(*file);
}

img::Image loadCachedImage(const fs::path& documents, std::string_view name, std::string_view folder) {
    const std::optional<fs::path> file = fileBelowDocuments(documents, folder, name);
    if (!file) return placeholderImage();
    const bool exists = fileExistsAndNotEmpty(*file);
    fnd::log(exists ? "file exists" : "file does not exist");
    if (!exists) return placeholderImage();
    const std::optional<std::string> bytes = fnd::readFile(*file);
    if (!bytes) return placeholderImage();
    std::optional<img::Image> image =
        img::decode({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
    return image ? *image : placeholderImage();
}

std::optional<std::vector<std::uint8_t>> encodedForCache(const img::Image& image) {
    std::optional<std::vector<std::uint8_t>> data = img::encodeJPEG(image, 1.0);
    if (!data) data = img::encodePNG(image);
    return data;
}

bool saveImageToCache(const fs::path& documents, const img::Image& image, std::string_view name,
                      std::string_view folder) {
    return saveBytesToCache(documents, name, folder, [&] { return encodedForCache(image); });
}

bool saveBytesToCache(const fs::path& documents, std::string_view name, std::string_view folder,
                      const std::function<std::optional<std::vector<std::uint8_t>>()>& encode) {
    return saveHeldBytesToCache(documents, name, folder, [&]() -> std::shared_ptr<const std::vector<std::uint8_t>> {
        std::optional<std::vector<std::uint8_t>> data = encode();
        return data ? std::make_shared<const std::vector<std::uint8_t>>(std::move(*data)) : nullptr;
    });
}

bool saveHeldBytesToCache(const fs::path& documents, std::string_view name, std::string_view folder,
                          const std::function<std::shared_ptr<const std::vector<std::uint8_t>>()>& encode) {
    const std::optional<fs::path> folderPath = folderBelowDocuments(documents, folder);
    if (!folderPath) return false;
    const std::optional<fs::path> file = fileInFolder(*folderPath, name);
    if (!file) return false;

    std::error_code error;
    if (fs::exists(*folderPath, error)) {
        fnd::log("path already exists " + folderPath->string());
    } else {
        fnd::log("creating path " + folderPath->string());
        fs::create_directories(*folderPath, error);
        if (error) fnd::log(describe(error, *folderPath));  // the write below then fails
    }

    const std::shared_ptr<const std::vector<std::uint8_t>> data = encode();
    if (!data) return false;

    std::string failure;
    const std::string_view bytes(reinterpret_cast<const char*>(data->data()), data->size());
    if (!fnd::writeFileAtomically(*file, bytes, &failure)) {
        fnd::log(failure);
        return false;
    }
    return true;
}

std::string readCachedTextFile(const fs::path& documents, std::string_view name, std::string_view folder) {
    if (!ensureDocumentsFolder(documents)) return "";
    const std::optional<fs::path> file = fileBelowDocuments(documents, folder, textFileName(name));
    if (!file) return "";
    return readUtf8File(*file).value_or("");
}

void writeCachedTextFile(const fs::path& documents, std::string_view name, std::string_view text,
                         std::string_view folder) {
    if (!ensureDocumentsFolder(documents)) return;
    const std::optional<fs::path> file = fileBelowDocuments(documents, folder, textFileName(name));
    if (!file) return;

    std::string failure;
    if (fnd::writeFileAtomically(*file, text, &failure)) {
        fnd::log("text file saved ok");
    } else {
        fnd::log("Failed writing to URL: " + fnd::Url::fileUrl(file->string()).absoluteString() +
                 ", Error: " + failure);
    }
    if (std::optional<std::string> written = readUtf8File(*file)) fnd::log("thththt " + *written);
}

void removeAllCachedFiles(const fs::path& documents, std::string_view folder) {
    const std::optional<fs::path> folderPath = fnd::safeJoin(documents, folder);
    if (!folderPath || *folderPath == documents) {
        fnd::log("refusing to empty a folder that is not below the documents folder: " + std::string(folder));
        return;
    }

    std::error_code error;
    std::vector<fs::path> items;
    for (fs::directory_iterator it(*folderPath, error), end; !error && it != end; it.increment(error)) {
        items.push_back(it->path());
    }
    if (error) {
        fnd::log(describe(error, *folderPath));
        return;
    }
    for (const fs::path& item : items) {
        fs::remove_all(item, error);
        if (error) {
            fnd::log(describe(error, item));
            return;
        }
    }
}

bool cachedFileExistsLocally(const fs::path& documents, std::string_view name, std::string_view folder) {
    const std::optional<fs::path> file = fileBelowDocuments(documents, folder, name);
    if (!file) return false;
    std::error_code error;
    const bool exists = fs::exists(*file, error);
    fnd::log(exists ? "photo is local" : "file does not exist locally");
    return exists;
}

}  // namespace app
