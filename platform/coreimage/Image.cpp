#include "platform/coreimage/Image.h"

#include <array>
#include <cmath>
#include <cstring>

#include "platform/coreimage/ByteRows.h"
#include "platform/coreimage/ColorMath.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/RowGenerator.h"

namespace ci {

namespace {

constexpr double kInfiniteSide = 1e300;

// Bitmap rows hold straight sRGB bytes; pixels inside are linear and premultiplied.
vips::VImage decodeSRGB(const vips::VImage& bytes) {
    vips::VImage in[] = {bytes};
    return detail::generateRows(in, bytes.width(), bytes.height(), 4, VIPS_FORMAT_FLOAT,
                                [](const void* const* rawIn, void* rawOut, int count, int, int) {
                                    detail::decodeRow(static_cast<const std::uint8_t*>(rawIn[0]),
                                                      static_cast<float*>(rawOut), count);
                                });
}

// The stored bitmap turned so that it shows upright (EXIF orientation rules).
vips::VImage upright(const vips::VImage& in, img::Orientation o) {
    using img::Orientation;
    switch (o) {
    case Orientation::Up: return in;
    case Orientation::UpMirrored: return in.flip(VIPS_DIRECTION_HORIZONTAL);
    case Orientation::Down: return in.rot(VIPS_ANGLE_D180);
    case Orientation::DownMirrored: return in.flip(VIPS_DIRECTION_VERTICAL);
    case Orientation::LeftMirrored: return in.rot(VIPS_ANGLE_D90).flip(VIPS_DIRECTION_HORIZONTAL);
    case Orientation::Right: return in.rot(VIPS_ANGLE_D90);
    case Orientation::RightMirrored: return in.rot(VIPS_ANGLE_D90).flip(VIPS_DIRECTION_VERTICAL);
    case Orientation::Left: return in.rot(VIPS_ANGLE_D270);
    }
    return in;
}

class BitmapNode final : public ImageNode {
public:
    BitmapNode(std::shared_ptr<const img::Bitmap> bitmap, img::Orientation orientation)
        : bitmap_(std::move(bitmap)), orientation_(orientation) {}

    PixelRect extent() const {
        bool swap = img::swapsAxes(orientation_);
        return {0, 0, swap ? bitmap_->height : bitmap_->width, swap ? bitmap_->width : bitmap_->height};
    }

    vips::VImage pixels(const PixelRect& region, RenderPass&) const override {
        PixelRect inside = region.intersection(extent());
        if (inside.isEmpty()) return transparentPixels(region);
        vips::VImage bytes = vips::VImage::new_from_memory(const_cast<std::uint8_t*>(bitmap_->rgba.data()),
                                                           bitmap_->rgba.size(), bitmap_->width, bitmap_->height, 4,
                                                           VIPS_FORMAT_UCHAR);
        // libvips reads the bytes lazily, during the render: the bitmap lives as long as the image.
        g_object_set_data_full(G_OBJECT(bytes.get_image()), "ci-bitmap",
                               new std::shared_ptr<const img::Bitmap>(bitmap_),
                               [](gpointer p) { delete static_cast<std::shared_ptr<const img::Bitmap>*>(p); });
        vips::VImage oriented = upright(bytes, orientation_);
        PixelRect full = extent();
        if (inside != full)
            oriented = oriented.extract_area(inside.x, full.maxY() - inside.maxY(), inside.width, inside.height);
        return placeInRegion(decodeSRGB(oriented), inside, region);
    }

private:
    std::shared_ptr<const img::Bitmap> bitmap_;
    img::Orientation orientation_;
};

class ConstantNode final : public ImageNode {
public:
    explicit ConstantNode(const Color& c) {
        float a = static_cast<float>(c.a);
        value_ = {srgbToLinear(static_cast<float>(c.r)) * a, srgbToLinear(static_cast<float>(c.g)) * a,
                  srgbToLinear(static_cast<float>(c.b)) * a, a};
    }
    vips::VImage pixels(const PixelRect& region, RenderPass&) const override { return filledPixels(region, value_); }

private:
    std::array<double, 4> value_;
};

class CropNode final : public ImageNode {
public:
    CropNode(Image input, const cg::Rect& extent) : input_(std::move(input)), extent_(PixelRect::enclosing(extent)) {}
    vips::VImage pixels(const PixelRect& region, RenderPass& pass) const override {
        PixelRect inside = region.intersection(extent_);
        if (inside.isEmpty()) return transparentPixels(region);
        return placeInRegion(pixelsOf(input_, inside, pass), inside, region);
    }

private:
    Image input_;
    PixelRect extent_;
};

class TransformNode final : public ImageNode {
public:
    TransformNode(Image input, const cg::AffineTransform& t)
        : input_(std::move(input)), inverse_(t.inverted()), inputExtent_(PixelRect::enclosing(input_.extent())) {
        wholeShift_ = t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == std::round(t.tx) &&
                      t.ty == std::round(t.ty);
        shiftX_ = static_cast<int>(t.tx);
        shiftY_ = static_cast<int>(t.ty);
    }

    vips::VImage pixels(const PixelRect& region, RenderPass& pass) const override {
        if (wholeShift_)
            return pixelsOf(input_, {region.x - shiftX_, region.y - shiftY_, region.width, region.height}, pass);

        // Bilinear sampling: one more pixel around where the region maps to.
        PixelRect roi = PixelRect::enclosing(inverse_.apply(region.rect())).outset(1).intersection(inputExtent_);
        if (roi.isEmpty()) return transparentPixels(region);
        const auto& m = inverse_;
        // Output vips pixel (I, J) has its centre at (region.x + I + 0.5, region.maxY - J - 0.5); map it back
        // into the input's vips coordinates over `roi`.
        double px = region.x + 0.5, py = region.maxY() - 0.5;
        double cu = m.a * px + m.c * py + m.tx - roi.x - 0.5;
        double cv = roi.maxY() - 0.5 - (m.b * px + m.d * py + m.ty);
        vips::VImage index = vips::VImage::xyz(region.width, region.height)
                                 .cast(VIPS_FORMAT_FLOAT)
                                 .recomb(vips::VImage::new_matrixv(2, 2, m.a, -m.c, -m.b, m.d))
                                 .linear({1.0, 1.0}, {cu, cv});
        return pixelsOf(input_, roi, pass)
            .mapim(index, vips::VImage::option()->set("interpolate", vips::VInterpolate::new_from_name("bilinear")));
    }

private:
    Image input_;
    cg::AffineTransform inverse_;
    PixelRect inputExtent_;
    bool wholeShift_ = false;
    int shiftX_ = 0, shiftY_ = 0;
};

}  // namespace

cg::Rect infiniteRect() { return cg::Rect(-kInfiniteSide / 2, -kInfiniteSide / 2, kInfiniteSide, kInfiniteSide); }

bool isInfinite(const cg::Rect& rect) {
    return rect.width() >= kInfiniteSide / 2 || rect.height() >= kInfiniteSide / 2;
}

Image::Image(std::shared_ptr<const ImageNode> node, const cg::Rect& extent) : node_(std::move(node)), extent_(extent) {}

std::optional<Image> Image::fromImage(const img::Image& image, bool applyOrientation) {
    if (!image.hasBitmap()) return std::nullopt;
    img::Orientation o = applyOrientation ? image.orientation() : img::Orientation::Up;
    auto node = std::make_shared<BitmapNode>(image.bitmap(), o);
    PixelRect e = node->extent();
    return Image(std::move(node), e.rect());
}

Image Image::constantColor(const Color& color) { return Image(std::make_shared<ConstantNode>(color), infiniteRect()); }

Image Image::croppedTo(const cg::Rect& rect) const {
    cg::Rect e = isInfinite() ? rect : extent_.intersection(rect);
    if (ci::isInfinite(rect)) e = extent_;
    return Image(std::make_shared<CropNode>(*this, e), e);
}

Image Image::transformed(const cg::AffineTransform& transform) const {
    if (transform.isIdentity()) return *this;
    cg::Rect e = isInfinite() ? extent_ : transform.apply(extent_);
    return Image(std::make_shared<TransformNode>(*this, transform), e);
}

}  // namespace ci
