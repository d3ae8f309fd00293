#pragma once
// The canvas the treatments lay their pictures on: a plain drawing context
// whose image draws take the shortcuts of a canvas drawn over and over with
// whole pictures. Upright pictures drawn pixel for pixel are queued and laid
// together, a few rows at a time, before anything else draws on the context
// or reads it (LayerQueue.h); a stretched picture drawn again into the same
// place reuses its samples, the layer worked out with cairo's own 8-bit
// opacity and span rounding. A new canvas's starting pixels are written by
// the queue's first pass, with its first layers, not in a pass of their own.
// Every shortcut gives the bytes of the context's own drawing.

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Context.h"
#include "platform/graphics/LayerQueue.h"

namespace cg {

class CanvasCompositor {
public:
    // As Context::create.
    static std::optional<CanvasCompositor> create(Size size, double scale = 1.0, bool opaque = false,
                                                  std::optional<Color> fill = std::nullopt);

    Size size() const { return context_.size(); }
    // The plain context underneath, for fills and everything else.
    Context& context() { return context_; }
    const Context& context() const { return context_; }

    // The picture as displayed, stretched to fill the rect, with its own mode
    // and alpha. A large stretch in a mode with a blend kernel, through a
    // rect of whole pixels, is queued too: sampled and laid with the other
    // layers on the workers.
    void drawImage(const img::Image& image, const Rect& rect, BlendMode mode, double alpha);
    // The same picture drawn into the same rect in several modes and alphas,
    // one after another (the layers of a grid's cell): the bytes of drawImage
    // of each in turn. Small and in modes with blend kernels, it is sampled
    // once and its layers are queued with the others, to be laid on the
    // workers in bands of rows.
    struct ModeAndAlpha {
        BlendMode mode;
        double alpha;
    };
    void drawImageInModes(const img::Image& image, const Rect& rect, std::initializer_list<ModeAndAlpha> layers);
    // drawImage of one of many small pictures drawn one after another (a
    // grid's cells): drawn pixel for pixel, it is queued even when small and
    // in normal mode, so that the cells are laid together on the workers,
    // not one at a time here. The bytes of drawImage.
    void drawCellImage(const img::Image& image, const Rect& rect, BlendMode mode, double alpha);
    // As Context::fillRect. A normal fill of whole pixels is queued with the
    // layers (laid by cairo a few rows at a time, the same bytes).
    void fillRect(const Rect& rect, const Color& colour, BlendMode mode = BlendMode::normal);
    // The queued layers are laid, then the pixels copied out.
    img::Image makeImage() const;

private:
    explicit CanvasCompositor(Context context) : context_(std::move(context)), queue_(std::make_shared<LayerQueue>()) {}

    double mostPixelsHeldBack() const;
    // evenSmall: a small normal layer is queued too (see drawCellImage).
    bool blendImageDirectly(const img::Image& image, const Rect& rect, BlendMode mode, double alpha,
                            bool evenSmall = false);
    bool fillDirectly(const Rect& rect, const Color& colour);
    bool blendResampledAgain(const img::Image& image, const Rect& rect, BlendMode mode, double alpha);
    bool queueStretch(const img::Image& image, const Rect& rect, BlendMode mode, double alpha);

    // Where a stretched draw lands (see placement in the source).
    struct Placement {
        cairo_matrix_t matrix{};
        double left = 0, top = 0, right = 0, bottom = 0;
        std::vector<double> clip;  // the clip's rectangles, x y width height each
    };
    std::optional<Placement> placement(const Rect& rect, double mostPixels) const;
    std::shared_ptr<ResampledPixels> sampled(const img::Image& image, const Rect& rect, const Placement& placement);
    std::shared_ptr<ResampledPixels> samplesToMake(const img::Image& image, const Rect& rect,
                                                   const Placement& placement, int x0, int y0, int x1, int y1);

    // An image drawn stretched with a blend kernel, kept for the next draw of
    // the same image in the same place: its samples over the whole pixels
    // the rect touches, and the rect's coverage of them.
    struct ResampledLayer {
        std::shared_ptr<const img::Bitmap> bitmap;
        img::Orientation orientation = img::Orientation::Up;
        Rect rect;
        cairo_matrix_t matrix{};
        std::vector<double> clip;  // the clip's rectangles, x y width height each
        std::shared_ptr<ResampledPixels> pixels;
    };

    Context context_;
    std::shared_ptr<LayerQueue> queue_;  // shared with the work the context holds back
    ResampledLayer lastLayer_;
    std::vector<std::uint32_t> scratch_;
};

}  // namespace cg
