#pragma once
// A layer that shows the frames of a video feed, placed by its gravity
// (aspect-fit by default): frames it is handed (the newest replaces the
// previous one), or frames it pulls from a source each time it is drawn.

#include <functional>
#include <optional>

#include "platform/image/Image.h"
#include "platform/ui/Layer.h"

namespace ui {

enum class VideoGravity { ResizeAspect, ResizeAspectFill, Resize };

class VideoPreviewLayer : public Layer {
public:
    VideoGravity videoGravity() const { return gravity_; }
    void setVideoGravity(VideoGravity gravity) {
        gravity_ = gravity;
        setNeedsDisplay();
    }

    using FrameSource = std::function<std::optional<img::Image>()>;

    void displayFrame(img::Image frame) {
        frame_ = std::move(frame);
        setNeedsDisplay();
    }
    // Asked for the newest frame at every draw; it wins over a handed frame.
    void setFrameSource(FrameSource source) {
        source_ = std::move(source);
        setNeedsDisplay();
    }
    // The frame that would be drawn now.
    img::Image currentFrame() const;
    // The rectangle the current frame covers, in the layer's bounds.
    Rect videoRect() const;

    void drawContent(cg::Context& context, Seconds time) const override;
    bool drawsContent() const override { return true; }
    // A layer that pulls its frames draws afresh at every commit.
    bool redrawsEveryCommit() const override { return bool(source_); }

private:
    VideoGravity gravity_ = VideoGravity::ResizeAspect;
    img::Image frame_;
    FrameSource source_;
};

}  // namespace ui
