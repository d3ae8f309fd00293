#pragma once
// A view that shows an image, placed by its content mode. Blind to touches
// unless told otherwise.

#include <string>

#include "platform/image/Image.h"
#include "platform/ui/View.h"

namespace ui {

class ImageView : public View {
public:
    explicit ImageView(const Rect& frame = Rect());
    explicit ImageView(img::Image image);

    // An image without a bitmap shows nothing.
    const img::Image& image() const { return image_; }
    void setImage(img::Image image) {
        image_ = std::move(image);
        imageName_.clear();
        setNeedsDisplay();
    }
    bool hasImage() const { return image_.hasBitmap(); }
    // Where the image came from (a bundle name), for descriptions; empty when unnamed.
    void setImage(img::Image image, std::string name) {
        image_ = std::move(image);
        imageName_ = std::move(name);
        setNeedsDisplay();
    }
    const std::string& imageName() const { return imageName_; }

    Size sizeThatFits(Size size) const override;
    void draw(cg::Context& context, const Rect& bounds) const override;

private:
    img::Image image_;
    std::string imageName_;
};

}  // namespace ui
