#pragma once
// Rotated and stretched image draws sampled on the image workers in bands of
// rows, with the bytes of cairo's own drawing, which samples on one thread:
// each band is one pixman composite with the very transform, source offset,
// filter and edge mode cairo picks for the whole draw, and the clip's
// coverage is made by cairo itself (but for a rect on whole pixels, which
// cairo covers wholly, filled here). Pixman steps each pixel's sample point
// from that transform in exact integer arithmetic, so where a composite
// starts does not change what a pixel samples. A turn onto ARGB32 pixels is
// sampled and laid by our own rows instead, with pixman's integers.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <cairo.h>
#include <pixman.h>

#include "platform/graphics/CairoImage.h"
#include "platform/graphics/Geometry.h"
#include "platform/image/SchedulingPolicy.h"

namespace cg {

// How cairo samples a pattern through pixman: the fixed-point transform
// (corrected to agree with the matrix at the centre of the composite's
// extents) and the whole-pixel offset added to each destination pixel.
struct PixmanSampling {
    pixman_transform_t transform;
    int offsetX = 0, offsetY = 0;
};

// cairo's conversion of a device -> pattern matrix for a composite over
// `extents`. Nothing for a plain translation (cairo then sets no transform)
// or a matrix pixman cannot hold.
std::optional<PixmanSampling> pixmanSampling(const cairo_matrix_t& deviceToPattern,
                                             const cairo_rectangle_int_t& extents);

// How a draw is cut: below `minimumPixels` cairo draws it (the set-up would
// cost more than the bands save); `rowsPerBand` rows a band on the calling
// thread, or 0 for bands shared over the workers (RowBands.h).
struct ResampleBands {
    long minimumPixels = img::policy::kPixelsForBandedResample;
    int rowsPerBand = 0;
};

// Paints the ARGB32 `source` laid over user space by `patternMatrix` (user
// space -> source pixels, edges padded, cairo's good filter) through the
// clip and `rect` (user space) with the normal mode and `alpha`: what
// cairo_clip to the rect then cairo_paint(_with_alpha) gives. False, with
// nothing drawn, for a draw this does not reproduce (a plain move or a turn by quarters, a clip that is not one
// rectangle of whole pixels, a scaled surface, a small area): cairo draws
// it. Within a group, the group's surface is drawn on.
bool paintImageInBands(cairo_t* cr, cairo_surface_t* source, const cairo_matrix_t& patternMatrix, const Rect& rect,
                       double alpha, const ResampleBands& bands = {});

// What paintImageInBands gives at full alpha on a canvas of transparent
// black for a turned picture (not a stretch alone), as the straight RGBA
// bytes imageFromSurface would make of that canvas: every row of `rgba` (the
// target's width times 4 bytes a row) is written, and the target's own pixels
// are never touched, so they need not be cleared or even faulted in. False
// where paintImageInBands would not draw it (nothing is drawn then, though
// `rgba` may be written), or for a target that is a group or offset.
bool turnOntoClearInBands(cairo_t* cr, cairo_surface_t* source, const cairo_matrix_t& patternMatrix, const Rect& rect,
                          std::uint8_t* rgba, const ResampleBands& bands = {});

// A stretch (a scale and a move, no turn) of an ARGB32 picture through a
// rect of whole pixels, sampled as paintImageInBands samples it, straight
// onto the target (a normal draw) or into a group over the rect's pixels
// within the clip (a blend mode's draw): made on the drawing thread, then
// sampled a run of rows at a time on any thread, so a canvas can lay the
// draw later with its other layers, with no surface of samples between.
class StretchSamples {
public:
    // Nothing where paintImageInBands would not draw it there, or for a rect
    // not of whole pixels (unless anyRect: then the caller covers the rect's
    // edges itself), a turn or a target that is a group.
    static std::shared_ptr<const StretchSamples> of(cairo_t* cr, cairo_surface_t* source,
                                                    const cairo_matrix_t& patternMatrix, const Rect& rect, bool inGroup,
                                                    bool anyRect = false);

    // The target pixels the draw covers (each wholly, for a rect of whole pixels).
    const cairo_rectangle_int_t& box() const { return box_; }
    // What sampling a row costs, in pixels: a shrink reads many source
    // pixels for each it writes.
    double workPerRow() const { return workPerRow_; }

    // The premultiplied samples of target pixels x0 ... x1 - 1 of rows y0 ...
    // y1 - 1 (within the box), x1 - x0 to a row of `out`: what the draw lays
    // there at full alpha. False without the memory for pixman's images.
    bool sample(int x0, int y0, int x1, int y1, std::uint32_t* out) const;

    // The picture's pixels when nothing else holds its surface.
    double pixelsHeldAlone() const;

private:
    StretchSamples() = default;
    Surface source_;
    pixman_transform_t transform_;
    int offsetX_ = 0, offsetY_ = 0;  // of each sample point, in the pixels of the group (or target)
    bool nearest_ = false, shrinking_ = false;
    std::vector<pixman_fixed_t> filter_;
    cairo_rectangle_int_t group_ = {0, 0, 0, 0}, box_ = {0, 0, 0, 0};
    double workPerRow_ = 0;
};

}  // namespace cg
