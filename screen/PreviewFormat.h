#pragma once
// The pixel dimensions of the preview lens's active format, which the screen
// lays the viewfinder out from: 4000 x 3000 without a camera, 0 x 0 when the
// session has no camera running yet.

#include "app/ViewController.h"

namespace screen {

cg::Size previewFormatDimensions(const app::ViewController& controller);

}  // namespace screen
