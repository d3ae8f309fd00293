#pragma once
// Files below the documents folder: the image cache, the raw captures and
// their text files. Every folder and name is joined below the documents
// folder with fnd::safeJoin, since stored settings and links reach some of
// them; a path that would leave it is refused with a log line.
// Nothing throws: failures give false, "", or the placeholder image.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image/Image.h"

namespace app {

// documents/folder/name exists and is not empty; logs "file size = " and the
// size, or "Error: " and the reason.
bool cachedFileExistsAndNotEmpty(const std::filesystem::path& documents, std::string_view name,
                                 std::string_view folder);
// The image stored under documents/folder/name, or placeholderImage().
img::Image loadCachedImage(const std::filesystem::path& documents, std::string_view name, std::string_view folder);
// JPEG at quality 1.0 (PNG when JPEG gives nothing), creating the folder when
// missing. Written through a temporary file and a rename, so a torn write can
// never leave half an image in the render cache.
bool saveImageToCache(const std::filesystem::path& documents, const img::Image& image, std::string_view name,
                      std::string_view folder);
// The bytes saveImageToCache writes for the image.
std::optional<std::vector<std::uint8_t>> encodedForCache(const img::Image& image);
// saveImageToCache for bytes made by `encode`, called once the folder is there.
bool saveBytesToCache(const std::filesystem::path& documents, std::string_view name, std::string_view folder,
                      const std::function<std::optional<std::vector<std::uint8_t>>()>& encode);
// The same for bytes held elsewhere (null: none), written without a copy.
bool saveHeldBytesToCache(const std::filesystem::path& documents, std::string_view name, std::string_view folder,
                          const std::function<std::shared_ptr<const std::vector<std::uint8_t>>()>& encode);
// The UTF-8 text of documents/folder/name + ".txt"; "" when it cannot be read.
std::string readCachedTextFile(const std::filesystem::path& documents, std::string_view name, std::string_view folder);
// Writes documents/folder/name + ".txt" atomically; the folder must exist.
void writeCachedTextFile(const std::filesystem::path& documents, std::string_view name, std::string_view text,
                         std::string_view folder);
// Deletes every item of documents/folder, stopping at the first failure. Only
// ever below the documents folder: a folder that would leave it, or name the
// documents folder itself, is refused.
void removeAllCachedFiles(const std::filesystem::path& documents, std::string_view folder);
// documents/folder/name exists.
bool cachedFileExistsLocally(const std::filesystem::path& documents, std::string_view name, std::string_view folder);

}  // namespace app
