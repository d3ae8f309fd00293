#pragma once
// The frame art of the frameskin drawn last, kept decoded: a sequence frames
// each separate photo and the multi-photo with the same pieces and overlay,
// which are then decoded once rather than once a photo.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/image/Image.h"

namespace capture {

class FrameskinArt {
public:
    // The decoded picture of the file; decoded afresh when the file changed
    // since. Only the files of one folder are kept: asking for another
    // folder's file lets the others go.
    std::optional<img::Image> picture(const std::filesystem::path& file);

private:
    // A file rewritten in place or replaced by a rename changes its stamp.
    struct Stamp {
        std::uintmax_t size = 0, inode = 0;
        std::int64_t modified = 0, changed = 0;  // nanoseconds
        bool operator==(const Stamp&) const = default;
    };
    static std::optional<Stamp> stampOf(const std::filesystem::path& file);
    struct Kept {
        std::filesystem::path file;
        Stamp stamp;
        img::Image picture;
    };
    std::filesystem::path folder_;
    std::vector<Kept> kept_;
};

}  // namespace capture
