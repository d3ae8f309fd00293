#include "platform/coreimage/Context.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/coreimage/ColorMath.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/RenderPass.h"
#include "platform/coreimage/RowGenerator.h"
#include "platform/foundation/Log.h"
#include "platform/image/SchedulingPolicy.h"

namespace ci {

namespace {

constexpr int kEncodeSteps = 65535;

// Linear premultiplied floats to straight sRGB bytes, clipped to 0...1. The
// transfer curve is a table over 65536 steps of linear light: below a byte's
// width even in the darks, where the curve is steepest.
vips::VImage encodeSRGB(const vips::VImage& pixels) {
    static const std::vector<std::uint8_t> toBytes = [] {
        std::vector<std::uint8_t> t(kEncodeSteps + 1);
        for (int i = 0; i <= kEncodeSteps; ++i)
            t[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(std::lround(linearToSRGB(static_cast<float>(i) / kEncodeSteps) * 255.0f));
        return t;
    }();
    vips::VImage in[] = {pixels};
    return detail::generateRows(
        in, pixels.width(), pixels.height(), 4, VIPS_FORMAT_UCHAR,
        [](const void* const* rawIn, void* rawOut, int count, int, int) {
            const auto* p = static_cast<const float*>(rawIn[0]);
            auto* o = static_cast<std::uint8_t*>(rawOut);
            // The three components at once: clamped to 0 ... top and
            // rounded as (int)(v + 0.5), as one at a time would.
            using Float4 = float __attribute__((vector_size(16)));
            using Int4 = int __attribute__((vector_size(16)));
            constexpr float top = kEncodeSteps;
            const Float4 zero = {0, 0, 0, 0}, most = {top, top, top, top}, half = {0.5f, 0.5f, 0.5f, 0.5f};
            for (int i = 0; i < count; ++i, p += 4, o += 4) {
                float a = p[3];
                if (!(a > 0)) {
                    o[0] = o[1] = o[2] = o[3] = 0;
                    continue;
                }
                if (a > 1) a = 1;
                const float k = a == 1 ? top : top / a;
                Float4 v;
                std::memcpy(&v, p, sizeof v);
                v = v * k;
                v = v > zero ? v : zero;
                v = v < most ? v : most;
                const Int4 step = __builtin_convertvector(v + half, Int4);
                o[0] = toBytes[static_cast<unsigned>(step[0])];
                o[1] = toBytes[static_cast<unsigned>(step[1])];
                o[2] = toBytes[static_cast<unsigned>(step[2])];
                o[3] = static_cast<std::uint8_t>(static_cast<int>(a * 255.0f + 0.5f));
            }
        });
}

// The image's pixels into `rgba` (its size), tile by tile.
void renderTiles(const vips::VImage& bytes, std::vector<std::uint8_t>& rgba, bool shared) {
    const std::size_t row = static_cast<std::size_t>(bytes.width()) * 4;
    detail::computeTiles(bytes, shared, [&](int, const VipsRect& rect, int y, const void* pixels) {
        std::memcpy(&rgba[static_cast<std::size_t>(y) * row + static_cast<std::size_t>(rect.left) * 4], pixels,
                    static_cast<std::size_t>(rect.width) * 4);
    });
}

}  // namespace

std::optional<img::Image> Context::render(const Image& image) const {
    if (image.isInfinite()) {
        fnd::log("coreimage: an image without bounds needs a rect to render");
        return std::nullopt;
    }
    return render(image, image.extent());
}

std::optional<img::Image> Context::render(const Image& image, const cg::Rect& rect) const {
    PixelRect region = PixelRect::enclosing(rect);
    if (region.isEmpty() || isInfinite(rect)) return std::nullopt;
    img::ensureVips();
    try {
        RenderPass pass;
        vips::VImage bytes = encodeSRGB(pixelsOf(image, region, pass));
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(region.width) * region.height * 4);
        // Our own workers take the tiles: libvips' pool would start and
        // stop its threads for every render.
        renderTiles(bytes, rgba, static_cast<long>(region.width) * region.height > img::policy::kPixelsWorthAThread);
        return img::Image::fromRGBA(region.width, region.height, std::move(rgba));
    } catch (const std::exception& e) {
        fnd::log(std::string("coreimage: render failed: ") + e.what());
        vips_error_clear();
        return std::nullopt;
    }
}

}  // namespace ci
