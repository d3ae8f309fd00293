/*
 * Two small lists ordered from oldest to newest, searched linearly and trimmed from the front.
 * Decoded pictures are limited by their total pixel count, blends by their number. Callers take a
 * file's stamp first and pass it in, as lookups here never touch the disk.
 */
#include "editor/PictureMemo.h"

#include <sys/stat.h>

#include <algorithm>

namespace editor {

std::optional<FileStamp> fileStamp(const std::filesystem::path& file) {
    struct stat s {};
    if (::stat(file.c_str(), &s) != 0 || !S_ISREG(s.st_mode)) return std::nullopt;
    constexpr std::int64_t kBillion = 1'000'000'000;
    return FileStamp{static_cast<std::uintmax_t>(s.st_size), static_cast<std::uintmax_t>(s.st_ino),
                     s.st_mtim.tv_sec * kBillion + s.st_mtim.tv_nsec, s.st_ctim.tv_sec * kBillion + s.st_ctim.tv_nsec};
}

std::optional<img::Image> PictureMemo::decoded(const std::filesystem::path& file, const FileStamp& stamp) const {
    for (const Decoded& d : decoded_)
        if (d.file == file && d.stamp == stamp) return d.picture;
    return std::nullopt;
}

void PictureMemo::keepDecoded(const std::filesystem::path& file, const FileStamp& stamp, img::Image picture) {
    // Drops the file's older entry whatever its stamp, so a file has one entry at most.
    std::erase_if(decoded_, [&](const Decoded& d) { return d.file == file; });
    const auto pixels = [](const img::Image& p) { return double(p.pixelWidth()) * p.pixelHeight(); };
    double kept = pixels(picture);
    for (const Decoded& d : decoded_) kept += pixels(d.picture);
    // With 60 and 60 million pixels kept, a new 50 million makes 170, so the oldest goes and 110
    // remain.
    while (!decoded_.empty() && kept > kKeptPixels) {
        kept -= pixels(decoded_.front().picture);
        decoded_.erase(decoded_.begin());
    }
    // A picture over the limit by itself empties the list and is not kept.
    if (kept <= kKeptPixels) decoded_.push_back({file, stamp, std::move(picture)});
}

PictureMemo::Blend* PictureMemo::blend(const BlendInputs& inputs) {
    const auto found = std::find_if(blends_.begin(), blends_.end(), [&](const Blend& b) { return b.inputs == inputs; });
    if (found == blends_.end()) return nullptr;
    // Moves the hit to the end, which reorders the elements: pointers from earlier calls may then
    // show another blend.
    std::rotate(found, found + 1, blends_.end());
    return &blends_.back();
}

PictureMemo::Blend& PictureMemo::keepBlend(BlendInputs inputs, std::vector<std::uint8_t> bytes) {
    std::erase_if(blends_, [&](const Blend& b) { return b.inputs == inputs; });
    if (blends_.size() == kKeptBlends) blends_.erase(blends_.begin());
    blends_.push_back({std::move(inputs), std::move(bytes), std::nullopt});
    return blends_.back();
}

}  // namespace editor
