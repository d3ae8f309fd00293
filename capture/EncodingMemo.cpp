#include "capture/EncodingMemo.h"

#include "platform/image/JpegBands.h"

namespace capture {
namespace {

EncodingMemo::Bytes encodeBest(const img::Image& picture) {
    // At once, on the memo's thread: the output running beside it keeps the image workers.
    std::optional<std::vector<std::uint8_t>> bytes = img::detail::encodeJPEGInBands(picture, 1.0, 1);
    return bytes ? std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes)) : nullptr;
}

}  // namespace

std::shared_future<EncodingMemo::Bytes> EncodingMemo::encodeBeside(const img::Image& picture) {
    forget();
    source_ = picture.bitmap();
    orientation_ = picture.orientation();
    // The thread lets the picture go once encoded: the memo never keeps it alive.
    jpeg_ = std::async(std::launch::async, [kept = picture]() mutable {
                Bytes bytes = encodeBest(kept);
                kept = img::Image();
                return bytes;
            }).share();
    return jpeg_;
}

bool EncodingMemo::holds(const img::Image& picture) const {
    const std::shared_ptr<const img::Bitmap>& bitmap = picture.bitmap();
    // Owner comparison: a bitmap freed and another made at its address is not the same.
    return jpeg_.valid() && bitmap && !source_.expired() && !source_.owner_before(bitmap) &&
           !bitmap.owner_before(source_) && orientation_ == picture.orientation();
}

EncodingMemo::Bytes EncodingMemo::bestJpeg(const img::Image& picture) const {
    return holds(picture) ? jpeg_.get() : encodeBest(picture);
}

void EncodingMemo::keepReadBack(const img::Image& picture, img::Image back) {
    if (holds(picture)) back_ = std::move(back);
}

std::optional<img::Image> EncodingMemo::readBack(const img::Image& picture) const {
    return holds(picture) ? back_ : std::nullopt;
}

void EncodingMemo::forget() {
    source_.reset();
    jpeg_ = {};
    back_.reset();
}

}  // namespace capture
