#pragma once
// The best JPEG (quality 1.0) of the picture framed last, encoded once on a
// thread of its own beside the rest of the output. The frame's cache file,
// the editor's base and the multi-photo's cache file are each that JPEG of
// the same picture, and the separate photo's read-back check is the base
// decoded; each is then made once rather than once a use.

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "platform/image/Image.h"

namespace capture {

class EncodingMemo {
public:
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;  // null: the encoding failed

    // Starts img::encodeJPEG(picture, 1.0) on its own thread, in place of the
    // picture held before; the bytes once they are done.
    std::shared_future<Bytes> encodeBeside(const img::Image& picture);
    // img::encodeJPEG(picture, 1.0): the bytes begun for this very picture
    // (the same bitmap and orientation), waited for, or encoded here.
    Bytes bestJpeg(const img::Image& picture) const;
    // Whether the bytes of this very picture were begun.
    bool holds(const img::Image& picture) const;
    // The bytes begun for this very picture, to wait for elsewhere; begun now
    // when they were not.
    std::shared_future<Bytes> begin(const img::Image& picture);

    // The picture as read back from that JPEG (img::jpegRoundTrip at 1.0),
    // kept for the picture held only.
    void keepReadBack(const img::Image& picture, img::Image back);
    std::optional<img::Image> readBack(const img::Image& picture) const;

    // Lets the bytes and the picture read back go.
    void forget();

private:
    std::weak_ptr<const img::Bitmap> source_;  // never extended: a picture gone is no longer held
    img::Orientation orientation_ = img::Orientation::Up;
    std::shared_future<Bytes> jpeg_;
    std::optional<img::Image> back_;
};

}  // namespace capture
