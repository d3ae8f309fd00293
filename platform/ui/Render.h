#pragma once
// The renderer: draws a committed layer tree (LayerSnapshot.h) at a moment,
// interpolating its animations then: layers in order of z position, with
// their transforms, opacity (as groups), rounded backgrounds, borders,
// shadows and clipping, each layer's picture from its backing store. A
// renderer keeps its frame: the next frame redraws only where something
// changed and keeps the rest, and a shadow is blurred once and kept until the
// layers it follows change. The window's render thread and headless
// screenshots draw through the same code.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/graphics/CairoImage.h"
#include "platform/image/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/LayerSnapshot.h"
#include "platform/ui/View.h"

namespace ui {

// A rectangle of whole pixels.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
    long area() const { return isEmpty() ? 0 : long(x1 - x0) * (y1 - y0); }
    bool intersects(const PixelRect& o) const {
        return !isEmpty() && !o.isEmpty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    PixelRect unionWith(const PixelRect& o) const;
    PixelRect intersection(const PixelRect& o) const;
    bool operator==(const PixelRect&) const = default;
};

class Renderer {
public:
    Renderer() = default;
    Renderer(Renderer&&) noexcept;
    Renderer& operator=(Renderer&&) noexcept;
    ~Renderer();

    // Draws the tree as it shows at `time`, its root's bounds at `scale`
    // pixels per point. The first frame, and any frame of another size, is
    // drawn whole; later ones only where something changed. False (and one
    // log line) when the size is empty or too large.
    bool renderFrame(const LayerTreeSnapshot& tree, Seconds time, double scale);

    // The next frame is drawn whole (a window shown again); the kept shadows stay.
    void invalidate() { wholeNext_ = true; }

    // The frame so far (premultiplied ARGB32), null before the first.
    cairo_surface_t* frame() const { return frame_.get(); }
    img::Image image() const;
    // The pixels the last frame drew again (all of them for a whole frame).
    const std::vector<PixelRect>& lastDamage() const { return damage_; }

    // What the renderer knows of one layer as drawn in a frame.
    struct Drawn {
        PixelRect box;                // the pixels it may touch, its shadow included
        PixelRect subtree;            // the same for it and everything below it
        std::uint64_t signature = 0;  // changes when anything that shapes its pixels does
        std::uint64_t subtreeSignature = 0;
        bool shadowed = false;  // its shadow follows everything below it
    };

private:
    struct Shadow {
        std::uint64_t signature = 0;
        cg::Surface mask;  // A8, device pixels from `origin`
        int originX = 0, originY = 0;
    };
    struct Frame;

    cg::Surface frame_;
    double scale_ = 0;
    std::unordered_map<std::uint64_t, Drawn> drawn_;
    std::unordered_map<std::uint64_t, Shadow> shadows_;
    std::vector<PixelRect> damage_;
    bool wholeNext_ = false;
};

// One frame of the snapshot at `time` by a renderer of its own.
img::Image renderSnapshot(const LayerTreeSnapshot& snapshot, Seconds time, double scale);

// The view's bounds at `scale` pixels per point (its own position and
// transform are left out): its tree committed now and rendered at `time`
// (the main loop's now by default). No image when the size is empty or too large.
img::Image renderView(View& view, double scale = 2.0, std::optional<Seconds> time = std::nullopt);

// PNG through a temporary file and a rename; false (and one log line) on failure.
bool writePNG(const img::Image& image, const std::filesystem::path& path);

// The largest side, in pixels, of a rendered image.
inline constexpr int kMaximumRenderSide = 16384;

}  // namespace ui
