#pragma once
// Whole pictures laid on a canvas pixel for pixel, held back and then laid
// together a few rows at a time: a run of canvas rows stays in the cache
// while every layer passes over it, and each picture's rows are premultiplied
// there, not into a surface of their own. Each layer gives the bytes it
// gives drawn alone, in the order drawn. Every pixel receives its layers in
// that order, so rows far apart are laid on the workers at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <cairo.h>

#include "platform/graphics/BandedImageDraw.h"
#include "platform/graphics/BlendMode.h"
#include "platform/graphics/CairoImage.h"
#include "platform/image/Image.h"

namespace cg {

// A stretched picture as cairo samples it over the whole canvas pixels its
// rect touches (premultiplied ARGB32, pixel (0, 0) on canvas pixel (left,
// top)), and the rect's coverage of them (white painted through the rect):
// both the size of the pixels the clip leaves.
struct ResampledPixels {
    Surface samples, coverage;
    int left = 0, top = 0;
    // Until made, how to make them: the queue makes the samples of all its
    // layers side by side on the workers before it lays them. Meanwhile the
    // picture they are made from is held too (its pixels). With `stretch`,
    // the queue makes both in bands of rows instead (a few large pictures,
    // one a task, left most workers idle): the samples from it, the coverage
    // by coverRows (rows first ... end - 1 into `rows`, cleared; false when
    // cairo could not), and make is not called.
    std::function<void(ResampledPixels&)> make;
    std::shared_ptr<const StretchSamples> stretch;
    std::function<bool(unsigned char* rows, int stride, int first, int end)> coverRows;
    int width = 0, height = 0;  // of the samples and coverage, with stretch
    double pictureHeld = 0;
};

// A row of samples through the coverage at cairo's 8-bit opacity, as cairo's
// span renderer masks a picture painted through a rect: coverage times
// opacity, rounded down at halves.
void maskByCoverage(const std::uint32_t* samples, const std::uint32_t* coverage, std::uint32_t* out, std::size_t count,
                    std::uint32_t opacity);

// A picture (straight RGBA, upright) whose pixel (0, 0) lands on canvas
// pixel (left, top), over canvas pixels x0 ... x1 - 1, y0 ... y1 - 1 (all
// within the picture), in a mode with a blend kernel or normal. Or, with no
// bitmap, a stretched picture's samples through its coverage at `opacity`
// over canvas pixels x0 ... x1 - 1, y0 ... y1 - 1 (all within the samples),
// in a mode with a kernel; or a stretch sampled where it is laid, over
// canvas pixels within its box, in a mode with a kernel at `opacity` or
// normal at `alpha`.
struct QueuedLayer {
    std::shared_ptr<const img::Bitmap> bitmap;
    int left = 0, top = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    BlendMode mode = BlendMode::normal;
    double alpha = 1.0;  // normal layers as cairo paints them; the kernels take it in 255ths
    std::shared_ptr<ResampledPixels> resampled = nullptr;
    std::shared_ptr<const StretchSamples> stretch = nullptr;
    std::uint32_t opacity = 255;
    // Or, with neither, a normal fill of canvas pixels x0 ... x1 - 1, y0 ...
    // y1 - 1 with this colour (cairo's source, alpha included).
    bool fill = false;
    double red = 0, green = 0, blue = 0, opacityOfFill = 0;
};

class LayerQueue {
public:
    void add(QueuedLayer layer);
    bool empty() const { return layers_.empty(); }
    std::size_t size() const { return layers_.size(); }
    // What holding the layers back costs: the pixels of the pictures the
    // queue is all that still holds (their drawers have let go), and of the
    // samples and coverage of its stretched layers, each once.
    double pixelsHeldAlone() const;

    // The surface's pixels are not written yet: the next layOn first writes
    // this pixel over every run of rows it passes (all of them), so a new
    // canvas's start costs no pass of its own.
    void startWith(std::uint32_t pixel) { start_ = pixel; }

    // Lays every queued layer on the ARGB32 or RGB24 surface, in order, and
    // empties the queue.
    void layOn(cairo_surface_t* target);

private:
    // Each picture or set of samples the layers hold, once, in the order
    // first queued: what pixelsHeldAlone goes over at every draw, not the
    // layers (a grid's cells queue hundreds).
    struct Holder {
        const void* key;
        std::size_t first;  // its first layer
        long references;    // its layers
    };
    std::vector<QueuedLayer> layers_;
    std::vector<Holder> holders_;
    std::unordered_map<const void*, std::size_t> holderOf_;
    std::optional<std::uint32_t> start_;
};

}  // namespace cg
