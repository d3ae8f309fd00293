/*
 * Reads the format size from the running capture device, with a fixed size when there is no
 * camera.
 */
#include "screen/PreviewFormat.h"

namespace screen {

cg::Size previewFormatDimensions(const app::ViewController& c) {
    if (c.thereIsNoCamera) return {4000, 3000};
    std::shared_ptr<av::CaptureDevice> device = c.captureSession.runningDevice();
    // previewBand answers a 0 x 0 size with no band, so nothing is laid out from it.
    if (!device) return {0, 0};
    std::optional<av::CaptureDeviceFormat> format = device->activeFormat();
    if (!format) return {0, 0};
    return {static_cast<double>(format->dimensions.width), static_cast<double>(format->dimensions.height)};
}

}  // namespace screen
