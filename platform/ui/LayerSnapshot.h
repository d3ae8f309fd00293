#pragma once
// A committed copy of a layer tree: what the renderer draws, on any thread,
// while the main loop goes on changing the live tree. It holds each layer's
// model values and animation records (the renderer interpolates them at the
// time of its frame) and each layer's drawn picture, a backing store kept on
// the layer between commits and drawn again only when the layer asks for it.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/CairoImage.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"

namespace ui {

// A layer's picture at a scale: its pixels cover `extent` (in the layer's
// bounds coordinates as they were when it was drawn).
struct BackingStore {
    cg::Surface surface;
    Rect extent;
    double scale = 1;
    std::uint64_t contentRevision = 0;
};

struct LayerSnapshot {
    std::uint64_t id = 0;        // the same layer keeps its id across commits
    std::uint64_t revision = 0;  // changes with any property below
    Layer::Presentation model;   // bounds, position, opacity, transform, background
    std::vector<PropertyAnimation> animations;
    bool hidden = false;
    double cornerRadius = 0, borderWidth = 0;
    Color borderColor = Color::black();
    Color shadowColor = Color::black();
    double shadowOpacity = 0;
    Size shadowOffset;
    double shadowRadius = 0;
    bool masksToBounds = false;
    std::shared_ptr<const BackingStore> content;  // none: the layer draws nothing of its own
    std::vector<LayerSnapshot> sublayers;         // in drawing order (z position, then order)

    Layer::Presentation presentationAt(Seconds t) const { return Layer::present(model, animations, t); }
    bool hasShadow() const { return shadowOpacity > 0 && shadowColor.a > 0; }
};

struct LayerTreeSnapshot {
    LayerSnapshot root;  // drawn with its bounds' top left at the frame's origin
    double scale = 1;    // of the backing stores: the frame's pixels per point
    Seconds committedAt = 0;
    // Whether any animation still moves at `t` (the renderer keeps drawing frames).
    bool isAnimatingAt(Seconds t) const;
};

// Copies the tree under `root` (its layout done first when it backs a view),
// drawing the picture of every layer whose content changed since its last
// commit at this scale. On the main thread.
std::shared_ptr<const LayerTreeSnapshot> commitLayerTree(const Layer& root, double scale, Seconds now);

}  // namespace ui
