#include "capture/EncodingMemo.h"

#include "platform/image/JpegBands.h"

namespace capture {
namespace {

// In bands on the image workers, or at once (one band) on a thread beside
// the output, which keeps the workers.
EncodingMemo::Bytes encodeBest(const img::Image& picture, bool beside) {
    std::optional<std::vector<std::uint8_t>> bytes = beside ? img::detail::encodeJPEGInBands(picture, 1.0, 1)
                                                            : img::encodeJPEG(picture, 1.0);
    return bytes ? std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes)) : nullptr;
}

}  // namespace

std::shared_future<EncodingMemo::Bytes> EncodingMemo::encodeBeside(const img::Image& picture) {
    forget();
    source_ = picture.bitmap();
    orientation_ = picture.orientation();
    // The thread lets the picture go once encoded: the memo never keeps it alive.
    jpeg_ = std::async(std::launch::async, [kept = picture]() mutable {
                Bytes bytes = encodeBest(kept, true);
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

std::shared_future<EncodingMemo::Bytes> EncodingMemo::begin(const img::Image& picture) {
    return holds(picture) ? jpeg_ : encodeBeside(picture);
}

EncodingMemo::Bytes EncodingMemo::bestJpeg(const img::Image& picture) const {
    return holds(picture) ? jpeg_.get() : encodeBest(picture, false);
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
