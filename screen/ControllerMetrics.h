#pragma once
// The screen metrics and the preview format as the controller holds them.

#include "app/ViewController.h"
#include "screen/ScreenMetrics.h"

namespace screen {

inline Metrics metricsOf(const app::ViewController& c) {
    return {c.screenSize.width, c.screenSize.height, c.iPadFactor, c.menusButtonSize};
}

// The preview lens's format in pixels, as a size.
inline Size previewFormatOf(const app::ViewController& c) {
    const auto [width, height] = c.currentPreviewFormatDimensions();
    return {width, height};
}

}  // namespace screen
