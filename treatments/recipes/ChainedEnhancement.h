#pragma once
// `autoEnhancedImage` with its render handed on, as RecipeRun's chained step
// forms hand theirs: the picture is measured now, and the enhanced bytes are
// computed tile by tile inside the render of the step that reads them.

#include <optional>

#include "capture/ImageAnalysis.h"
#include "platform/coreimage/ByteRoundTrip.h"
#include "treatments/InsaturatorSteps.h"

namespace treatments::recipes {

// What the next step would read from RecipeRun::autoEnhanced's bitmap; for a
// result read once, pixel for pixel, by a later point step. An empty image
// after a failure.
inline ci::Image chainedAutoEnhanced(RecipeRun& run, const img::Image& image) {
    const ci::Image none = ci::Image::constantColor({0, 0, 0, 0}).croppedTo(cg::Rect());
    if (!run.ok()) return none;
    std::optional<ci::Image> enhanced = capture::autoEnhancedFilterImage(image);
    if (enhanced) enhanced = ci::byteRoundTrip(*enhanced);
    if (!enhanced) {
        run.fail("autoEnhancedImage");
        return none;
    }
    return *enhanced;
}

}  // namespace treatments::recipes
