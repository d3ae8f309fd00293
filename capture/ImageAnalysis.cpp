#include "capture/ImageAnalysis.h"

#include <string>

#include "platform/coreimage/AutoAdjustment.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/Filter.h"
#include "platform/foundation/Log.h"

namespace capture {

namespace {

// The image-filter form of the stored bitmap; nothing, and one line, without a bitmap.
std::optional<ci::Image> filterImageOf(const img::Image& image, const char* operation) {
    auto source = ci::Image::fromImage(image);
    if (!source) fnd::log(std::string(operation) + ": no bitmap");
    return source;
}

}  // namespace

std::optional<ci::Image> autoEnhancedFilterImage(const img::Image& image) {
    auto source = filterImageOf(image, "autoEnhancedImage");
    if (!source) return std::nullopt;
    ci::Image current = *source;
    for (ci::Filter filter : ci::autoAdjustmentFilters(current)) {
        filter.setValue("inputImage", current);
        if (auto out = filter.outputImage()) current = *out;
    }
    return current;
}

std::optional<img::Image> autoEnhancedImage(const img::Image& image) {
    std::optional<ci::Image> current = autoEnhancedFilterImage(image);
    if (!current) return std::nullopt;
    auto rendered = ci::Context().render(*current);
    if (!rendered) return std::nullopt;
    // The tag keeps its meaning: the bitmap is the stored one, processed.
    return img::Image(rendered->bitmap(), image.scale(), image.orientation());
}

std::optional<cg::Color> averageColorOfImage(const img::Image& image) {
    auto source = filterImageOf(image, "averageColorOfImage");
    if (!source) return std::nullopt;
    // Averaged as encoded: the tone curve turns the working values into the
    // sRGB-encoded components, and back after the mean.
    auto encoded = ci::Filter::named("CILinearToSRGBToneCurve", {{"inputImage", *source}}).outputImage();
    if (!encoded) return std::nullopt;
    const cg::Rect& e = encoded->extent();
    auto average =
        ci::Filter::named("CIAreaAverage",
                          {{"inputImage", *encoded}, {"inputExtent", ci::Vector(e.x(), e.y(), e.width(), e.height())}})
            .outputImage();
    if (!average) return std::nullopt;
    auto linear = ci::Filter::named("CISRGBToneCurveToLinear", {{"inputImage", *average}}).outputImage();
    if (!linear) return std::nullopt;
    auto pixel = ci::Context().render(*linear);
    if (!pixel) return std::nullopt;
    img::Pixel p = pixel->pixel(0, 0);
    return cg::Color::rgba(p.r / 255.0, p.g / 255.0, p.b / 255.0, 1.0);
}

}  // namespace capture
