#pragma once
// What the editor keeps in memory between renders so that a repeated request
// costs no decoding or encoding: the decoded pictures of cache files it has
// read or written, and the bytes of the recent layer blends with the inputs
// they were made from. A file is recognised by its stamp (size, inode, change
// times), so a file rewritten by anyone is read afresh.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/image/Image.h"

namespace editor {

struct FileStamp {
    std::uintmax_t size = 0, inode = 0;
    std::int64_t modified = 0, changed = 0;  // nanoseconds
    bool operator==(const FileStamp&) const = default;
};

// Nothing when the file cannot be examined.
std::optional<FileStamp> fileStamp(const std::filesystem::path& file);

// The files a layer blend is drawn from, in drawing order, and its alpha.
struct BlendInputs {
    std::vector<std::pair<std::string, FileStamp>> files;
    double alpha = 0;
    bool operator==(const BlendInputs&) const = default;
};

class PictureMemo {
public:
    // The decoded picture of a file, when the file still has the stamp it had.
    std::optional<img::Image> decoded(const std::filesystem::path& file, const FileStamp& stamp) const;
    void keepDecoded(const std::filesystem::path& file, const FileStamp& stamp, img::Image picture);

    struct Blend {
        BlendInputs inputs;
        std::vector<std::uint8_t> bytes;
        std::optional<FileStamp> written;  // the blend file's stamp after it was last written with these bytes
    };
    // The blend made from these inputs, the most recent first.
    Blend* blend(const BlendInputs& inputs);
    Blend& keepBlend(BlendInputs inputs, std::vector<std::uint8_t> bytes);

private:
    struct Decoded {
        std::filesystem::path file;
        FileStamp stamp;
        img::Image picture;
    };
    // Decoded pictures up to about 600 MB: the raw photos of a three-lens
    // capture, the picture shown, the one before it (a switch off and on
    // again) and the blend. Three blends.
    static constexpr double kKeptPixels = 150e6;
    static constexpr std::size_t kKeptBlends = 3;
    std::vector<Decoded> decoded_;  // most recent last
    std::vector<Blend> blends_;     // most recent last
};

}  // namespace editor
