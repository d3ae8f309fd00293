#include "platform/camera/PreviewLayer.h"

#include <algorithm>

namespace av {

img::Orientation mirroredHorizontally(img::Orientation o) {
    using O = img::Orientation;
    switch (o) {
    case O::Up: return O::UpMirrored;
    case O::UpMirrored: return O::Up;
    case O::Down: return O::DownMirrored;
    case O::DownMirrored: return O::Down;
    case O::Right: return O::LeftMirrored;
    case O::LeftMirrored: return O::Right;
    case O::Left: return O::RightMirrored;
    case O::RightMirrored: return O::Left;
    }
    return o;
}

CaptureVideoPreviewLayer::CaptureVideoPreviewLayer(const CaptureSession& session) : session_(session.state_) {}

std::optional<img::Image> CaptureVideoPreviewLayer::currentFrame() const {
    auto session = session_.lock();
    auto device = session ? CaptureSession::runningDevice(*session) : nullptr;
    if (!device) return std::nullopt;
    auto frame = device->backend()->previewFrame(device->uniqueID());
    if (!frame || device->position() != Position::Front) return frame;
    return frame->withOrientation(mirroredHorizontally(frame->orientation()));
}

cg::Rect CaptureVideoPreviewLayer::videoRect(cg::Size frameSize) const {
    if (gravity_ == LayerVideoGravity::Resize || frameSize.width <= 0 || frameSize.height <= 0) return frame_;
    const double sx = frame_.width() / frameSize.width, sy = frame_.height() / frameSize.height;
    const double scale = gravity_ == LayerVideoGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
    const double w = frameSize.width * scale, h = frameSize.height * scale;
    return cg::Rect(frame_.midX() - w / 2, frame_.midY() - h / 2, w, h);
}

}  // namespace av
