#pragma once
// The capture-ratio rectangle with its mask, the tele field guides and the
// composition guide over the preview band (I = fw W / fh high, from yP down).

#include <optional>
#include <string>
#include <vector>

#include "screen/ScreenMetrics.h"

namespace screen {

struct PreviewBand {
    double I = 0, yP = 0;
};
// None for a format without a size: nothing can be laid out from it.
std::optional<PreviewBand> previewBand(const Metrics& g, Size format);

// The capture rectangle's size for native ratio oR and capture ratio cR.
Size captureRatioSize(const Metrics& g, double I, double oR, double cR);

struct RatioGuide {
    Rect rectangle;
    bool hidden = false;          // the capture keeps the whole preview
    std::vector<Rect> maskBands;  // above, below, left, right; empty ones left out
};
// The rectangle centred on the screen with the mask of the whole screen (the first layout).
RatioGuide initialRatioGuide(const Metrics& g, double I, double oR, double cR);
// The rectangle in the preview band with the mask of the band (every refresh).
RatioGuide bandRatioGuide(const Metrics& g, const PreviewBand& band, double oR, double cR);

struct TeleGuides {
    Rect infinite;                        // the tele field at infinity (as built, and where it stays)
    Rect infiniteRatio;                   // the same cut to the tele lens's capture ratio
    Rect currentFocus;                    // the two lines' view
    Rect ultrawideRatio, ultrawideFocus;  // as built; never shown
};
TeleGuides teleGuidesAsBuilt(const Metrics& g, const PreviewBand& band);
// The ratio frames for a qualifying tele lens of native ratio oR and capture ratio cR.
TeleGuides teleGuidesFor(const Metrics& g, const PreviewBand& band, double oR, double cR);

struct Segment {
    Point from, to;
    bool operator==(const Segment&) const = default;
};
// The composition guide's segments in a w x h guide; none for an unknown mode.
std::vector<Segment> referenceGuideSegments(const std::string& mode, Size size);

}  // namespace screen
