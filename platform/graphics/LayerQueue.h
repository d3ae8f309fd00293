#pragma once
// Whole pictures laid on a canvas pixel for pixel, held back and then laid
// together a few rows at a time: a run of canvas rows stays in the cache
// while every layer passes over it, and each picture's rows are premultiplied
// there, not into a surface of their own. Each layer gives the bytes it
// gives drawn alone, in the order drawn.

#include <cstdint>
#include <memory>
#include <vector>

#include <cairo.h>

#include "platform/graphics/BlendMode.h"
#include "platform/image/Image.h"

namespace cg {

// A picture (straight RGBA, upright) whose pixel (0, 0) lands on canvas
// pixel (left, top), over canvas pixels x0 ... x1 - 1, y0 ... y1 - 1 (all
// within the picture), in a mode with a blend kernel or normal.
struct QueuedLayer {
    std::shared_ptr<const img::Bitmap> bitmap;
    int left = 0, top = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    BlendMode mode = BlendMode::normal;
    double alpha = 1.0;  // normal layers as cairo paints them; the kernels take it in 255ths
};

class LayerQueue {
public:
    void add(QueuedLayer layer) { layers_.push_back(std::move(layer)); }
    bool empty() const { return layers_.empty(); }
    // True when the queue is all that still holds one of its pictures (its
    // drawer has let go): holding the layers back then costs memory.
    bool holdsPicturesLetGo() const;

    // Lays every queued layer on the ARGB32 or RGB24 surface, in order, and
    // empties the queue.
    void layOn(cairo_surface_t* target);

private:
    std::vector<QueuedLayer> layers_;
};

}  // namespace cg
