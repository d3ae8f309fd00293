/*
 * Serves decoded pictures from a small cache, comparing the file's current stamp with the kept one
 * at each request. The stamp is taken before decoding, so a file rewritten in between is kept
 * under its old stamp and decoded again next time.
 */
#include "capture/FrameskinArt.h"

#include <sys/stat.h>

#include <algorithm>

namespace capture {

std::optional<FrameskinArt::Stamp> FrameskinArt::stampOf(const std::filesystem::path& file) {
    struct stat s {};
    if (::stat(file.c_str(), &s) != 0 || !S_ISREG(s.st_mode)) return std::nullopt;
    constexpr std::int64_t kBillion = 1'000'000'000;
    return Stamp{static_cast<std::uintmax_t>(s.st_size), static_cast<std::uintmax_t>(s.st_ino),
                 s.st_mtim.tv_sec * kBillion + s.st_mtim.tv_nsec, s.st_ctim.tv_sec * kBillion + s.st_ctim.tv_nsec};
}

std::optional<img::Image> FrameskinArt::picture(const std::filesystem::path& file) {
    const std::optional<Stamp> stamp = stampOf(file);
    if (!stamp) return img::decodeFile(file.string());  // it logs why it cannot be read
    if (file.parent_path() != folder_) {
        kept_.clear();
        folder_ = file.parent_path();
    }
    const auto known = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.file == file; });
    if (known != kept_.end() && known->stamp == *stamp) return known->picture;
    std::optional<img::Image> decoded = img::decodeFile(file.string());
    // The outdated entry goes even when decoding failed. The iterator is still valid, as kept_ has
    // not changed since the search.
    if (known != kept_.end()) kept_.erase(known);
    if (decoded) kept_.push_back({file, *stamp, *decoded});
    return decoded;
}

}  // namespace capture
