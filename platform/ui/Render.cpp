#include "platform/ui/Render.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

namespace ui {

PixelRect PixelRect::unionWith(const PixelRect& o) const {
    if (isEmpty()) return o;
    if (o.isEmpty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelRect PixelRect::intersection(const PixelRect& o) const {
    PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return r.isEmpty() ? PixelRect{} : r;
}

namespace {

using Matrix = cairo_matrix_t;

// FNV-1a over the bytes of the values that shape a layer's pixels.
struct Signature {
    std::uint64_t value = 1469598103934665603ull;
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) value = (value ^ p[i]) * 1099511628211ull;
    }
    template <class T>
    void add(const T& v) {
        bytes(&v, sizeof v);
    }
    void add(const Rect& r) { add(r.x()), add(r.y()), add(r.width()), add(r.height()); }
    void add(const Color& c) { add(c.r), add(c.g), add(c.b), add(c.a); }
    void add(const std::optional<Color>& c) {
        add(c.has_value());
        if (c) add(*c);
    }
    void add(const Matrix& m) { add(m.xx), add(m.yx), add(m.xy), add(m.yy), add(m.x0), add(m.y0); }
};

// User space of the layer (its bounds' top left at 0, 0) from the user space
// of its superlayer's sublayers.
Matrix layerMatrix(const Matrix& parent, const Layer::Presentation& p) {
    Matrix m = parent;
    cairo_matrix_translate(&m, p.position.x, p.position.y);
    if (!p.transform.isIdentity()) {
        const Matrix t{p.transform.a, p.transform.b, p.transform.c, p.transform.d, p.transform.tx, p.transform.ty};
        cairo_matrix_multiply(&m, &t, &m);
    }
    cairo_matrix_translate(&m, -p.bounds.width() / 2, -p.bounds.height() / 2);
    return m;
}

int clampToInt(double v) { return int(std::clamp(v, double(INT_MIN / 2), double(INT_MAX / 2))); }

// The whole pixels a rect in user space may touch, a pixel of antialiasing around.
PixelRect deviceBox(const Matrix& m, const Rect& r) {
    if (!(r.width() > 0) || !(r.height() > 0)) return {};
    double xs[4] = {r.minX(), r.maxX(), r.minX(), r.maxX()}, ys[4] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        cairo_matrix_transform_point(&m, &xs[i], &ys[i]);
        x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]), y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
    }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return {};
    return {clampToInt(std::floor(x0)) - 1, clampToInt(std::floor(y0)) - 1, clampToInt(std::ceil(x1)) + 1,
            clampToInt(std::ceil(y1)) + 1};
}

// Where the backing store lies in the presented bounds' coordinates: drawn
// for the model bounds, stretched with them while they animate.
Rect presentedExtent(const LayerSnapshot& n, const Layer::Presentation& p) {
    const Rect& m = n.model.bounds;
    const Rect& e = n.content->extent;
    const double sx = m.width() > 0 ? p.bounds.width() / m.width() : 1;
    const double sy = m.height() > 0 ? p.bounds.height() / m.height() : 1;
    return Rect(p.bounds.x() + (e.x() - m.x()) * sx, p.bounds.y() + (e.y() - m.y()) * sy, e.width() * sx,
                e.height() * sy);
}

// What a shadow follows, in the layer's user space: its own box and its
// direct sublayers' (unless it clips them), reaching out by the blur and offset.
Rect shadowReach(const LayerSnapshot& n, const Layer::Presentation& p, Seconds t) {
    Rect box(0, 0, p.bounds.width(), p.bounds.height());
    if (!n.masksToBounds)
        for (const LayerSnapshot& s : n.sublayers) {
            const Layer::Presentation sp = s.presentationAt(t);
            const Rect centred(-sp.bounds.width() / 2, -sp.bounds.height() / 2, sp.bounds.width(), sp.bounds.height());
            Rect frame = (sp.transform.isIdentity() ? centred : sp.transform.apply(centred))
                             .offsetBy(sp.position.x, sp.position.y);
            box = box.unionWith(frame.offsetBy(-p.bounds.x(), -p.bounds.y()));
        }
    const double reach = n.shadowRadius * 2 + std::hypot(n.shadowOffset.width, n.shadowOffset.height);
    return box.insetBy(-reach, -reach);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    if (r <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void setSource(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// One pass of a box blur over rows (or columns, by the steps given) of an A8 buffer.
void boxBlur(std::uint8_t* data, int length, int lines, std::ptrdiff_t step, std::ptrdiff_t lineStep, int radius,
             std::vector<std::uint8_t>& scratch) {
    scratch.resize(length);
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        std::uint8_t* p = data + line * lineStep;
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += p[std::clamp(i, 0, length - 1) * step];
        for (int i = 0; i < length; ++i) {
            scratch[i] = static_cast<std::uint8_t>(sum / window);
            int add = std::min(i + radius + 1, length - 1), drop = std::max(i - radius, 0);
            sum += p[add * step] - p[drop * step];
        }
        for (int i = 0; i < length; ++i) p[i * step] = scratch[i];
    }
}

}  // namespace

// One frame's walk over the tree: first what each layer covers and whether it
// changed, then the drawing of what the damage touches.
struct Renderer::Frame {
    Renderer& renderer;
    Seconds t;
    PixelRect frameBox;
    std::unordered_map<std::uint64_t, Drawn> now;

    const Drawn* record(const LayerSnapshot& n, const Matrix& parent, const PixelRect& clip, std::uint64_t parentSig,
                        std::size_t index, bool root, double opacityAbove) {
        if (n.hidden) return nullptr;
        const Layer::Presentation p = n.presentationAt(t);
        if (!(p.opacity > 0)) return nullptr;
        const Matrix m = root ? parent : layerMatrix(parent, p);
        Rect reach(0, 0, p.bounds.width(), p.bounds.height());
        if (n.content) reach = reach.unionWith(presentedExtent(n, p).offsetBy(-p.bounds.x(), -p.bounds.y()));
        if (n.hasShadow()) reach = reach.unionWith(shadowReach(n, p, t));
        Drawn d;
        d.box = deviceBox(m, reach).intersection(clip);
        Signature s;
        s.add(parentSig), s.add(index), s.add(n.id), s.add(n.revision), s.add(n.content.get()), s.add(m);
        s.add(p.bounds), s.add(p.opacity), s.add(p.backgroundColor), s.add(opacityAbove);
        d.signature = s.value;
        d.shadowed = n.hasShadow();
        const PixelRect childClip =
            n.masksToBounds ? clip.intersection(deviceBox(m, Rect(0, 0, p.bounds.width(), p.bounds.height()))) : clip;
        Matrix inner = m;
        cairo_matrix_translate(&inner, -p.bounds.x(), -p.bounds.y());
        d.subtree = d.box;
        Signature sub;
        sub.add(d.signature);
        for (std::size_t i = 0; i < n.sublayers.size(); ++i) {
            const Drawn* child = record(n.sublayers[i], inner, childClip, d.signature, i, false,
                                        opacityAbove * std::min(1.0, p.opacity));
            if (!child) continue;
            d.subtree = d.subtree.unionWith(child->subtree);
            sub.add(child->subtreeSignature);
        }
        d.subtreeSignature = sub.value;
        return &(now[n.id] = d);
    }

    // Layers that changed, appeared or went: where they were and where they are.
    std::vector<PixelRect> damage() const {
        std::vector<PixelRect> rects;
        auto add = [&](const PixelRect& r) {
            const PixelRect clipped = r.intersection(frameBox);
            if (clipped.isEmpty()) return;
            // Overlapping pieces merge; past a few, one box holds them all.
            for (PixelRect& kept : rects)
                if (kept.intersects(clipped)) {
                    kept = kept.unionWith(clipped);
                    return;
                }
            rects.push_back(clipped);
            if (rects.size() > 8) {
                PixelRect all;
                for (const PixelRect& k : rects) all = all.unionWith(k);
                rects = {all};
            }
        };
        for (const auto& [id, d] : now) {
            auto before = renderer.drawn_.find(id);
            if (before == renderer.drawn_.end()) {
                add(d.box);
            } else if (before->second.signature != d.signature ||
                       (d.shadowed && before->second.subtreeSignature != d.subtreeSignature)) {
                add(before->second.box);
                add(d.box);
            }
        }
        for (const auto& [id, d] : renderer.drawn_)
            if (!now.count(id)) add(d.box);
        return rects;
    }

    void paintBacking(cairo_t* cr, const LayerSnapshot& n, const Layer::Presentation& p) {
        const BackingStore& b = *n.content;
        const Rect place = presentedExtent(n, p);
        const double w = cairo_image_surface_get_width(b.surface.get()),
                     h = cairo_image_surface_get_height(b.surface.get());
        const double sx = place.width() / b.extent.width() / b.scale, sy = place.height() / b.extent.height() / b.scale;
        if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy)) return;
        cairo_save(cr);
        cairo_translate(cr, place.x(), place.y());
        cairo_scale(cr, sx, sy);
        cairo_set_source_surface(cr, b.surface.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_fill(cr);
        cairo_restore(cr);
    }

    // Background, picture, sublayers and border, the bounds' top left at (0, 0).
    void drawBody(cairo_t* cr, const LayerSnapshot& n, const Layer::Presentation& p, const PixelRect* cull) {
        const double w = p.bounds.width(), h = p.bounds.height();
        if (p.backgroundColor && p.backgroundColor->a > 0) {
            roundedRect(cr, 0, 0, w, h, n.cornerRadius);
            setSource(cr, *p.backgroundColor);
            cairo_fill(cr);
        }
        cairo_save(cr);
        if (n.masksToBounds) {
            roundedRect(cr, 0, 0, w, h, n.cornerRadius);
            cairo_clip(cr);
        }
        cairo_translate(cr, -p.bounds.x(), -p.bounds.y());
        if (n.content) paintBacking(cr, n, p);
        for (const LayerSnapshot& s : n.sublayers) drawNode(cr, s, false, cull);
        cairo_restore(cr);
        const double bw = n.borderWidth;
        if (bw > 0 && n.borderColor.a > 0) {
            roundedRect(cr, bw / 2, bw / 2, w - bw, h - bw, n.cornerRadius - bw / 2);
            cairo_set_line_width(cr, bw);
            setSource(cr, n.borderColor);
            cairo_stroke(cr);
        }
    }

    // The blurred alpha of the layer's body, made when the layers it follows
    // changed and kept otherwise.
    const Shadow* shadowOf(cairo_t* cr, const LayerSnapshot& n, const Layer::Presentation& p, const Drawn& d) {
        Shadow& kept = renderer.shadows_[n.id];
        if (kept.mask && kept.signature == d.subtreeSignature) return &kept;
        kept = Shadow{};
        Matrix m;
        cairo_get_matrix(cr, &m);
        double rx = n.shadowRadius, ry = 0;
        cairo_matrix_transform_distance(&m, &rx, &ry);
        // Three box passes come close to a gaussian of half the radius.
        const int radius = int(std::lround(std::hypot(rx, ry) / 2));
        const PixelRect reach = deviceBox(m, shadowReach(n, p, t));
        const int margin = 3 * radius + 4;
        const PixelRect box = reach.intersection(
            {frameBox.x0 - margin, frameBox.y0 - margin, frameBox.x1 + margin, frameBox.y1 + margin});
        if (box.isEmpty()) return nullptr;
        const int w = box.x1 - box.x0, h = box.y1 - box.y0;
        cg::Surface body(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
        cg::Surface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
        if (cairo_surface_status(body.get()) != CAIRO_STATUS_SUCCESS ||
            cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS)
            return nullptr;
        cairo_t* own = cairo_create(body.get());
        Matrix shifted = m;
        shifted.x0 -= box.x0, shifted.y0 -= box.y0;
        cairo_set_matrix(own, &shifted);
        drawBody(own, n, p, nullptr);
        cairo_destroy(own);
        cairo_surface_flush(body.get());
        const unsigned char* src = cairo_image_surface_get_data(body.get());
        const int srcStride = cairo_image_surface_get_stride(body.get());
        unsigned char* dst = cairo_image_surface_get_data(mask.get());
        const int dstStride = cairo_image_surface_get_stride(mask.get());
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(src + std::ptrdiff_t(y) * srcStride);
            for (int x = 0; x < w; ++x) dst[std::ptrdiff_t(y) * dstStride + x] = row[x] >> 24;
        }
        if (radius > 0) {
            std::vector<std::uint8_t> scratch;
            for (int pass = 0; pass < 3; ++pass) {
                boxBlur(dst, w, h, 1, dstStride, radius, scratch);
                boxBlur(dst, h, w, dstStride, 1, radius, scratch);
            }
        }
        cairo_surface_mark_dirty(mask.get());
        kept = Shadow{d.subtreeSignature, std::move(mask), box.x0, box.y0};
        return &kept;
    }

    void drawShadow(cairo_t* cr, const LayerSnapshot& n, const Shadow& shadow, double opacity) {
        Matrix m;
        cairo_get_matrix(cr, &m);
        double dx = n.shadowOffset.width, dy = n.shadowOffset.height;
        cairo_matrix_transform_distance(&m, &dx, &dy);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        const Color& c = n.shadowColor;
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * n.shadowOpacity * opacity);
        cairo_mask_surface(cr, shadow.mask.get(), shadow.originX + dx, shadow.originY + dy);
        cairo_restore(cr);
    }

    void drawNode(cairo_t* cr, const LayerSnapshot& n, bool root, const PixelRect* cull) {
        auto found = now.find(n.id);
        if (found == now.end()) return;  // hidden or transparent
        const Drawn& d = found->second;
        if (cull && !d.subtree.intersects(*cull)) return;
        const Layer::Presentation p = n.presentationAt(t);
        cairo_save(cr);
        if (!root) {
            Matrix m;
            cairo_get_matrix(cr, &m);
            const Matrix placed = layerMatrix(m, p);
            cairo_set_matrix(cr, &placed);
        }
        const double opacity = std::min(1.0, p.opacity);
        if (n.hasShadow())
            if (const Shadow* shadow = shadowOf(cr, n, p, d)) drawShadow(cr, n, *shadow, opacity);
        if (opacity < 1) {
            // The group covers only what the layer may touch, not the whole clip.
            Matrix m;
            cairo_get_matrix(cr, &m);
            cairo_identity_matrix(cr);
            cairo_rectangle(cr, d.box.x0, d.box.y0, d.box.x1 - d.box.x0, d.box.y1 - d.box.y0);
            cairo_set_matrix(cr, &m);
            cairo_clip(cr);
            cairo_push_group(cr);
            drawBody(cr, n, p, cull);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, opacity);
        } else {
            drawBody(cr, n, p, cull);
        }
        cairo_restore(cr);
    }
};

Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;
Renderer::~Renderer() = default;

bool Renderer::renderFrame(const LayerTreeSnapshot& tree, Seconds time, double scale) {
    const Rect b = tree.root.model.bounds;
    const double pw = std::round(b.width() * scale), ph = std::round(b.height() * scale);
    if (!(scale > 0) || !(pw >= 1) || !(ph >= 1) || pw > kMaximumRenderSide || ph > kMaximumRenderSide) {
        fnd::log("nothing to render at " + std::to_string(pw) + " x " + std::to_string(ph) + " pixels");
        return false;
    }
    const bool sameFrame = frame_ && scale_ == scale && cairo_image_surface_get_width(frame_.get()) == int(pw) &&
                           cairo_image_surface_get_height(frame_.get()) == int(ph);
    if (!sameFrame) {
        frame_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(pw), int(ph)));
        if (cairo_surface_status(frame_.get()) != CAIRO_STATUS_SUCCESS) {
            frame_.reset();
            fnd::log("no drawing surface for the render");
            return false;
        }
        scale_ = scale;
        drawn_.clear();
        shadows_.clear();
    }
    Frame frame{*this, time, {0, 0, int(pw), int(ph)}, {}};
    Matrix base;
    cairo_matrix_init_scale(&base, scale, scale);
    frame.record(tree.root, base, frame.frameBox, 0, 0, true, 1.0);
    damage_ = sameFrame && !wholeNext_ ? frame.damage() : std::vector<PixelRect>{frame.frameBox};
    wholeNext_ = false;
    if (!damage_.empty()) {
        PixelRect all;
        for (const PixelRect& r : damage_) all = all.unionWith(r);
        cairo_t* cr = cairo_create(frame_.get());
        for (const PixelRect& r : damage_) cairo_rectangle(cr, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_matrix(cr, &base);
        frame.drawNode(cr, tree.root, true, &all);
        cairo_destroy(cr);
        cairo_surface_flush(frame_.get());
    }
    drawn_ = std::move(frame.now);
    std::erase_if(shadows_, [&](const auto& entry) { return !drawn_.count(entry.first); });
    return true;
}

img::Image Renderer::image() const { return frame_ ? cg::imageFromSurface(frame_.get(), scale_) : img::Image(); }

img::Image renderSnapshot(const LayerTreeSnapshot& snapshot, Seconds time, double scale) {
    Renderer renderer;
    if (!renderer.renderFrame(snapshot, time, scale)) return img::Image();
    return renderer.image();
}

img::Image renderView(View& view, double scale, std::optional<Seconds> time) {
    const Seconds t = time.value_or(fnd::RunLoop::main().now());
    auto tree = commitLayerTree(view.layer(), scale, t);
    return renderSnapshot(*tree, t, scale);
}

bool writePNG(const img::Image& image, const std::filesystem::path& path) {
    auto bytes = img::encodePNG(image);
    if (!bytes) {
        fnd::log("could not encode " + path.string());
        return false;
    }
    std::string error;
    std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!fnd::writeFileAtomically(path, data, &error)) {
        fnd::log("could not write " + path.string() + ": " + error);
        return false;
    }
    return true;
}

}  // namespace ui
