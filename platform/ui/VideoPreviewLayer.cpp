#include "platform/ui/VideoPreviewLayer.h"

#include "platform/ui/ImageDrawing.h"

namespace ui {
namespace {

ContentMode modeFor(VideoGravity g) {
    switch (g) {
    case VideoGravity::ResizeAspectFill: return ContentMode::ScaleAspectFill;
    case VideoGravity::Resize: return ContentMode::ScaleToFill;
    default: return ContentMode::ScaleAspectFit;
    }
}

}  // namespace

img::Image VideoPreviewLayer::currentFrame() const {
    if (source_) {
        if (auto frame = source_()) return *frame;
        return img::Image();
    }
    return frame_;
}

Rect VideoPreviewLayer::videoRect() const {
    img::Image frame = currentFrame();
    if (!frame.hasBitmap()) return Rect();
    img::Size s = frame.size();
    return placeContent(modeFor(gravity_), {s.width, s.height}, bounds());
}

void VideoPreviewLayer::drawContent(cg::Context& context, Seconds) const {
    drawImage(context, currentFrame(), bounds(), modeFor(gravity_));
}

}  // namespace ui
