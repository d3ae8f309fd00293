/*
 * Computes the frames of the skin's border pieces and of the preview inside them, passing each
 * corner's size on to the next.
 */
#include "screen/SkinGeometry.h"

#include <cmath>

namespace screen {
namespace {

bool usable(Size s) { return s.width > 0 && s.height > 0 && std::isfinite(s.width) && std::isfinite(s.height); }

}  // namespace

std::optional<std::array<Rect, 8>> viewfinderFramePieces(Size frameView, int t, Size tlc, Size trc, Size brc) {
    if (!usable(tlc) || !usable(trc) || !usable(brc)) return std::nullopt;
    const double Wf = std::trunc(frameView.width), Hf = std::trunc(frameView.height);
    // With t = 20, corner pictures of 100 x 200, 50 x 100 and 100 x 50 give A = 40, D = 20 and G =
    // 10. The check above keeps these divisions from meeting a zero.
    const double A = t * tlc.height / tlc.width;
    const double D = A * trc.width / trc.height;
    const double G = D * brc.height / brc.width;
    const double Mw = Wf - t - D, Mh = Hf - A - G;
    return std::array<Rect, 8>{
        Rect(0, 0, t, A),            // top-left
        Rect(t, 0, Mw, A),           // top bar
        Rect(t + Mw, 0, D, A),       // top-right
        Rect(t + Mw, A, D, Mh),      // right bar
        Rect(t + Mw, A + Mh, D, G),  // bottom-right
        Rect(t, A + Mh, Mw, G),      // bottom bar
        Rect(0, A + Mh, t, G),       // bottom-left
        Rect(0, A, t, Mh),           // left bar
    };
}

Rect insetPreviewFrame(const Rect& fv) {
    // The size is cut to whole points first: a width of 390.6 gives 380.
    return Rect(fv.x() + 5, fv.y() + 5, std::trunc(fv.width()) - 10, std::trunc(fv.height()) - 10);
}

}  // namespace screen
