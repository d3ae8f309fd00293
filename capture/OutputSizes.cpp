/*
 * Turns the user's size settings into numbers. The two controller methods read the stored
 * preferences, log the choice and pass plain values to the functions in capture, which hold the
 * arithmetic and read no settings themselves. A preference that is missing or has another value
 * falls through to the last return.
 */
#include "capture/OutputSizes.h"

#include <algorithm>
#include <cmath>

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"

namespace capture {

namespace {

// A budget of 0 or one that is not finite would make the divisions below meaningless, so the
// fallback replaces it.
double positiveOr(double value, double fallback) { return std::isfinite(value) && value > 0 ? value : fallback; }

}  // namespace

std::pair<double, double> photoOutputSize(double width, double height, const std::optional<std::string>& preference,
                                          double megapixels, double maximumDimension) {
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return {width, height};
    if (preference == "megapixel") {
        // k is the factor per side, hence the square root: 8000 x 6000 is 48 million pixels, twice
        // the default 24, so k is about 1.414 and the result about 5657 x 4243. The floor of 1
        // keeps a smaller photo from being enlarged.
        const double k =
            std::max(std::sqrt(width * height / 1'000'000.0 / positiveOr(megapixels, kDefaultMegapixels)), 1.0);
        return {width / k, height / k};
    }
    if (preference == "max_over_min") {
        // Unlike the megapixel rule this one can enlarge: 1500 x 1000 with a maximum of 3000 gives
        // o = 0.5 and so 3000 x 2000.
        const double o = (width / height > 1 ? width : height) / positiveOr(maximumDimension, kDefaultMaximumDimension);
        return {width / o, height / o};
    }
    return {width, height};
}

int frameSize(double width, double height, const std::optional<std::string>& preference) {
    double shorter = width < height ? width : height;
    if (!std::isfinite(shorter) || shorter < 0) shorter = 0;  // never a border from a size that is none
    // A shorter side of 1999 gives 99.95, which is cut to 99.
    if (preference == "5_%") return static_cast<int>(std::trunc(shorter / 100 * 5));
    if (preference == "10_%") return static_cast<int>(std::trunc(shorter / 100 * 10));
    if (preference == "100_pixels") return 100;
    if (preference == "250_pixels") return 250;
    return 50;
}

}  // namespace capture

namespace app {

std::pair<double, double> ViewController::computePhotoOutputSize(double width, double height) const {
    const std::optional<std::string> preference = appDefaults.stringForKey(keys::photoSizePreference);
    if (preference == "megapixel") fnd::log("megapixel");
    return capture::photoOutputSize(width, height, preference,
                                    appDefaults.doubleForKey(keys::megapixelPhotoSizePreference),
                                    appDefaults.doubleForKey(keys::maximumPixelDimensionPreference));
}

int ViewController::computeFrameSize(double width, double height) const {
    fnd::log("defining frame size for - " + fnd::numberText(width) + " x " + fnd::numberText(height));
    const std::optional<std::string> preference = appDefaults.stringForKey(keys::frameSizePreference);
    if (preference == "5_%") fnd::log("5%");
    if (preference == "10_%") fnd::log("10%");
    if (preference == "100_pixels") fnd::log("100");
    if (preference == "250_pixels") fnd::log("250");
    return capture::frameSize(width, height, preference);
}

}  // namespace app
