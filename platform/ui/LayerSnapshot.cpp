/*
 * Copies a live layer tree into a snapshot that can be read apart from it. A commit lays out the
 * root's view, then walks the tree depth first, taking each layer's values and animation records
 * and either sharing the picture kept on the layer or drawing a new one. The snapshot identifies a
 * layer by its address as a number and never reads the live layer through it.
 */
#include "platform/ui/LayerSnapshot.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/graphics/Context.h"
#include "platform/ui/View.h"

namespace ui {
namespace {

// Pictures larger than this many pixels a side are not kept (a mistaken
// giant frame must not take the memory of the whole screen many times over).
constexpr double kLargestBackingSide = 8192;

std::shared_ptr<const BackingStore> drawBacking(const Layer& layer, double scale, Seconds now) {
    const Rect extent = layer.contentExtent();
    // Part pixels round up so that the edge is not cut off: 33.3 points at scale 3 take 100
    // pixels. The small allowance keeps a rounding error just above a whole number from adding one
    // more.
    const double w = std::ceil(extent.width() * scale - 1e-9), h = std::ceil(extent.height() * scale - 1e-9);
    // Written as !(w >= 1) so that a NaN size is refused too, before the casts to int.
    if (!(w >= 1) || !(h >= 1) || w > kLargestBackingSide || h > kLargestBackingSide) return nullptr;
    auto backing = std::make_shared<BackingStore>();
    backing->surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h)));
    if (cairo_surface_status(backing->surface.get()) != CAIRO_STATUS_SUCCESS) {
        fnd::log("no backing store of " + std::to_string(int(w)) + " x " + std::to_string(int(h)) + " pixels");
        return nullptr;
    }
    backing->extent = extent;
    backing->scale = scale;
    // Noted before drawing, so a setNeedsDisplay call made during the drawing leaves this picture
    // out of date and the next commit draws it again.
    backing->contentRevision = layer.contentRevision();
    {
        auto context = cg::Context::wrap(backing->surface.get(), scale);
        if (!context) return nullptr;
        // Brings the extent's top left to the first pixel: an extent starting at (-5, -5) is drawn
        // 5 points further right and down.
        context->translate(-extent.x(), -extent.y());
        layer.drawContent(*context, now);
    }
    cairo_surface_flush(backing->surface.get());
    return backing;
}

std::shared_ptr<const BackingStore> contentOf(const Layer& layer, double scale, Seconds now) {
    if (!layer.drawsContent()) {
        layer.backingStore().reset();
        return nullptr;
    }
    auto kept = layer.backingStore();
    const bool current = kept && kept->scale == scale && kept->contentRevision == layer.contentRevision() &&
                         kept->extent == layer.contentExtent() && !layer.redrawsEveryCommit();
    if (current) return kept;
    auto drawn = drawBacking(layer, scale, now);
    // A failed drawing is stored as null, so the next commit tries again. Earlier snapshots hold
    // their own share of the old picture and are not disturbed.
    layer.backingStore() = drawn;
    return drawn;
}

void copy(const Layer& layer, double scale, Seconds now, LayerSnapshot& out) {
    out.id = reinterpret_cast<std::uintptr_t>(&layer);
    out.revision = layer.revision();
    out.model = {layer.bounds(), layer.position(), layer.opacity(), layer.transform(), layer.backgroundColor()};
    out.animations = layer.animations();
    out.hidden = layer.isHidden();
    out.cornerRadius = layer.cornerRadius();
    out.borderWidth = layer.borderWidth();
    out.borderColor = layer.borderColor();
    out.shadowColor = layer.shadowColor();
    out.shadowOpacity = std::clamp(layer.shadowOpacity(), 0.0, 1.0);
    out.shadowOffset = layer.shadowOffset();
    out.shadowRadius = layer.shadowRadius();
    out.masksToBounds = layer.masksToBounds();
    // A hidden layer keeps its picture but is not drawn again while hidden.
    out.content = layer.isHidden() ? layer.backingStore() : contentOf(layer, scale, now);
    if (layer.isHidden()) return;  // nothing below is drawn either
    std::vector<const Layer*> order;
    order.reserve(layer.sublayers().size());
    for (const auto& s : layer.sublayers()) order.push_back(s.get());
    // Stable, so that equal z positions keep their sublayer order. Pointers are sorted, which
    // leaves the layer's own list as it was.
    std::stable_sort(order.begin(), order.end(),
                     [](const Layer* a, const Layer* b) { return a->zPosition() < b->zPosition(); });
    out.sublayers.resize(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) copy(*order[i], scale, now, out.sublayers[i]);
}

bool animating(const LayerSnapshot& node, Seconds t) {
    // Animations under a hidden layer do not count, as nothing there is drawn.
    if (node.hidden) return false;
    for (const PropertyAnimation& a : node.animations)
        if (!a.isFinishedAt(t)) return true;
    return std::any_of(node.sublayers.begin(), node.sublayers.end(),
                       [t](const LayerSnapshot& s) { return animating(s, t); });
}

}  // namespace

bool LayerTreeSnapshot::isAnimatingAt(Seconds t) const { return animating(root, t); }

std::shared_ptr<const LayerTreeSnapshot> commitLayerTree(const Layer& root, double scale, Seconds now) {
    // Layout can change bounds and so both revisions and pictures; it has to finish before
    // anything is copied.
    if (View* view = root.view()) view->layoutIfNeeded();
    auto tree = std::make_shared<LayerTreeSnapshot>();
    tree->scale = scale;
    tree->committedAt = now;
    copy(root, scale, now, tree->root);
    return tree;
}

}  // namespace ui
