#pragma once
// The screen metrics as the controller holds them.

#include "app/ViewController.h"
#include "screen/ScreenMetrics.h"

namespace screen {

inline Metrics metricsOf(const app::ViewController& c) {
    return {c.screenSize.width, c.screenSize.height, c.iPadFactor, c.menusButtonSize};
}

}  // namespace screen
