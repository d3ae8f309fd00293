/*
 * Shows an image through drawImage, taking the image's own size as its frame when built from one.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/ImageDrawing.h"

namespace ui {

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(img::Image image) : ImageView(Rect()) {
    // Read before the move, which may leave `image` empty.
    img::Size s = image.size();
    image_ = std::move(image);
    setFrame(Rect(0, 0, s.width, s.height));
}

Size ImageView::sizeThatFits(Size size) const {
    // Without a bitmap there is nothing to measure, so the offered size comes back unchanged.
    if (!image_.hasBitmap()) return size;
    img::Size s = image_.size();
    return {s.width, s.height};
}

void ImageView::draw(cg::Context& context, const Rect& bounds) const {
    drawImage(context, image_, bounds, contentMode());
}

}  // namespace ui
