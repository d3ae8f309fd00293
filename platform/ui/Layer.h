#pragma once
// A layer: the unit the renderer draws. Geometry (bounds, position of its
// centre, transform, z position), appearance (opacity, background, rounded
// corners, border, shadow, clipping) and ordered sublayers. Each view is
// backed by one layer; a view's subviews' layers are sublayers of its layer,
// next to plain layers (shape layers, video preview) added directly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace cg {
class Context;
}

namespace ui {

class View;
struct BackingStore;

class Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer() = default;
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // Bounds in the layer's own coordinates; their origin shifts the sublayers
    // (a scroll view's content offset).
    const Rect& bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    // Where the bounds' centre lies in the superlayer.
    Point position() const { return position_; }
    void setPosition(Point position);
    // Applied about the centre; rotations turn about the z axis.
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);
    // The bounding box of the transformed bounds, about the position.
    Rect frame() const;
    // Centres the layer on the rectangle and sizes its bounds so that the
    // transformed box is the rectangle's size: under a quarter turn the bounds
    // take the rectangle's height as width and its width as height.
    void setFrame(const Rect& frame);

    // Siblings draw in order of z position; equal ones in sublayer order.
    double zPosition() const { return zPosition_; }
    void setZPosition(double z) {
        zPosition_ = z;
        changed();
    }
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) {
        hidden_ = hidden;
        changed();
    }
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) {
        cornerRadius_ = r;
        changed();
    }
    // The border is drawn inside the bounds, above the sublayers.
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) {
        borderWidth_ = w;
        changed();
    }
    const Color& borderColor() const { return borderColor_; }
    void setBorderColor(const Color& c) {
        borderColor_ = c;
        changed();
    }
    // The shadow follows the shape of everything the layer draws.
    const Color& shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& c) {
        shadowColor_ = c;
        changed();
    }
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double o) {
        shadowOpacity_ = o;
        changed();
    }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s) {
        shadowOffset_ = s;
        changed();
    }
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r) {
        shadowRadius_ = r;
        changed();
    }
    // Clips the content and sublayers to the (rounded) bounds.
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool m) {
        masksToBounds_ = m;
        changed();
    }

    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    Layer* superlayer() const { return superlayer_; }
    // A layer that has a superlayer is moved. Indexes past the end append.
    void addSublayer(std::shared_ptr<Layer> layer);
    void insertSublayer(std::shared_ptr<Layer> layer, std::size_t index);
    // A sibling that is not a sublayer appends (above) or prepends (below).
    void insertSublayerAbove(std::shared_ptr<Layer> layer, const Layer* sibling);
    void insertSublayerBelow(std::shared_ptr<Layer> layer, const Layer* sibling);
    void removeFromSuperlayer();
    void removeAllSublayers();

    // The view this layer backs, if any.
    View* view() const { return view_; }

    // The name its owner knows it by (a controller field such as
    // "cameraLivePreviewLayer"); empty for none. Descriptions and scripts use it.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // This layer or the first sublayer below it, depth first, with the name.
    Layer* findLayerNamed(std::string_view name);

    // Animations recorded by `animate` (one per property; a newer one replaces it).
    const std::vector<PropertyAnimation>& animations() const { return animations_; }
    void removeAllAnimations() { animations_.clear(); }
    // An animation of the layer's own, outside `animate` (a spinner's turn);
    // it replaces one of the same property.
    void addAnimation(PropertyAnimation animation);
    void removeAnimation(AnimatedProperty property);

    // The animatable values as displayed at loop time `t`.
    struct Presentation {
        Rect bounds;
        Point position;
        double opacity = 1;
        AffineTransform transform;
        std::optional<Color> backgroundColor;
    };
    Presentation presentationAt(Seconds t) const;
    // The values shown at `t` for these model values under these animations.
    static Presentation present(Presentation model, const std::vector<PropertyAnimation>& animations, Seconds t);

    // The layer's own picture, drawn in its bounds' coordinates above the
    // background and below the sublayers, at the commit's time. A view's
    // layer asks its view.
    virtual void drawContent(cg::Context& context, Seconds time) const;
    // Whether the layer draws a picture of its own (the renderer keeps a
    // backing store only for those). A view's layer asks its view once
    // whether it draws.
    virtual bool drawsContent() const;
    virtual bool redrawsEveryCommit() const { return false; }
    // Where the picture may reach, in the bounds' coordinates (the bounds
    // themselves unless the layer draws beyond them).
    virtual Rect contentExtent() const { return bounds_; }
    // The picture is drawn again at the next commit; setters of what a layer
    // draws call it. Changing the bounds does too.
    void setNeedsDisplay() { ++contentRevision_; }
    std::uint64_t contentRevision() const { return contentRevision_; }
    // Changes with every property the renderer reads (not the picture).
    std::uint64_t revision() const { return revision_; }
    // The picture kept between commits (see LayerSnapshot.h).
    std::shared_ptr<const BackingStore>& backingStore() const { return backing_; }

protected:
    void changed() { ++revision_; }

private:
    friend class View;
    bool isAnimating() const;
    void record(AnimatedProperty property, AnimatedValue from, AnimatedValue to);
    std::size_t indexOf(const Layer* layer) const;

    View* view_ = nullptr;
    std::string name_;
    Layer* superlayer_ = nullptr;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::vector<PropertyAnimation> animations_;

    Rect bounds_;
    Point position_;
    AffineTransform transform_;
    double zPosition_ = 0;
    double opacity_ = 1;
    bool hidden_ = false;
    std::optional<Color> backgroundColor_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    Color borderColor_ = Color::black();
    Color shadowColor_ = Color::black();
    double shadowOpacity_ = 0;
    Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    bool masksToBounds_ = false;
    std::uint64_t revision_ = 0, contentRevision_ = 0;
    mutable std::shared_ptr<const BackingStore> backing_;
};

}  // namespace ui
