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
const std::vector<std::uint8_t>& encodingTable() {
    static const std::vector<std::uint8_t> toBytes = [] {
        std::vector<std::uint8_t> t(kEncodeSteps + 1);
        for (int i = 0; i <= kEncodeSteps; ++i)
            t[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(std::lround(linearToSRGB(static_cast<float>(i) / kEncodeSteps) * 255.0f));
        return t;
    }();
    return toBytes;
}

// `count` pixels of 4 floats at p to 4 bytes each at o.
void encodeRow(const float* p, std::uint8_t* o, int count) {
    const std::uint8_t* bytes = encodingTable().data();
    using Float4 = float __attribute__((vector_size(16)));
    using Int4 = int __attribute__((vector_size(16)));
    constexpr float top = kEncodeSteps;
    const Float4 zero = {0, 0, 0, 0}, one = {1, 1, 1, 1}, most = {top, top, top, top};
    const Float4 half = {0.5f, 0.5f, 0.5f, 0.5f}, full = {255.0f, 255.0f, 255.0f, 255.0f};
    // Components times k in steps, clamped to 0 ... top and rounded.
    auto stepsOf = [&](Float4 v, Float4 k) {
        v = v * k;
        v = v > zero ? v : zero;
        v = v < most ? v : most;
        return __builtin_convertvector(v + half, Int4);
    };
    int i = 0;
    // Four pixels at once, one lane each: the same operations as the
    // pixels one by one below.
    for (; i + 4 <= count; i += 4, p += 16, o += 16) {
        Float4 q0, q1, q2, q3;
        std::memcpy(&q0, p, sizeof q0);
        std::memcpy(&q1, p + 4, sizeof q1);
        std::memcpy(&q2, p + 8, sizeof q2);
        std::memcpy(&q3, p + 12, sizeof q3);
        const Float4 rg01 = __builtin_shufflevector(q0, q1, 0, 4, 1, 5);
        const Float4 rg23 = __builtin_shufflevector(q2, q3, 0, 4, 1, 5);
        const Float4 ba01 = __builtin_shufflevector(q0, q1, 2, 6, 3, 7);
        const Float4 ba23 = __builtin_shufflevector(q2, q3, 2, 6, 3, 7);
        const Float4 red = __builtin_shufflevector(rg01, rg23, 0, 1, 4, 5);
        const Float4 green = __builtin_shufflevector(rg01, rg23, 2, 3, 6, 7);
        const Float4 blue = __builtin_shufflevector(ba01, ba23, 0, 1, 4, 5);
        const Float4 alpha = __builtin_shufflevector(ba01, ba23, 2, 3, 6, 7);
        const Int4 shown = alpha > zero;
        // Lanes not shown get 0, so that every conversion below stays in range.
        const Float4 a = shown ? (alpha > one ? one : alpha) : zero;
        const Float4 k = a == one ? most : most / a;
        const Int4 r = stepsOf(red, k), g = stepsOf(green, k), b = stepsOf(blue, k);
        const Int4 opacity = __builtin_convertvector(a * full + half, Int4);
        for (int j = 0; j < 4; ++j) {
            std::uint8_t* q = o + 4 * j;
            if (shown[j]) {
                q[0] = bytes[r[j]];
                q[1] = bytes[g[j]];
                q[2] = bytes[b[j]];
                q[3] = static_cast<std::uint8_t>(opacity[j]);
            } else {
                q[0] = q[1] = q[2] = q[3] = 0;
            }
        }
    }
    for (; i < count; ++i, p += 4, o += 4) {
        float a = p[3];
        if (!(a > 0)) {
            o[0] = o[1] = o[2] = o[3] = 0;
            continue;
        }
        if (a > 1) a = 1;
        const float k = a == 1 ? top : top / a;
        Float4 v;
        std::memcpy(&v, p, sizeof v);
        const Int4 step = stepsOf(v, Float4{} + k);
        o[0] = bytes[step[0]];
        o[1] = bytes[step[1]];
        o[2] = bytes[step[2]];
        o[3] = static_cast<std::uint8_t>(static_cast<int>(a * 255.0f + 0.5f));
    }
}

// The image's pixels encoded into `rgba` (its size) tile by tile, each row
// straight from the tile that computed it.
void renderTiles(const vips::VImage& pixels, std::vector<std::uint8_t>& rgba, bool shared) {
    const std::size_t row = static_cast<std::size_t>(pixels.width()) * 4;
    detail::computeTiles(pixels, shared, [&](int, const VipsRect& rect, int y, const void* floats) {
        encodeRow(static_cast<const float*>(floats),
                  &rgba[static_cast<std::size_t>(y) * row + static_cast<std::size_t>(rect.left) * 4], rect.width);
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
        vips::VImage pixels = pixelsOf(image, region, pass);
        if (pixels.format() != VIPS_FORMAT_FLOAT) pixels = pixels.cast(VIPS_FORMAT_FLOAT);
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(region.width) * region.height * 4);
        // Our own workers take the tiles: libvips' pool would start and
        // stop its threads for every render.
        renderTiles(pixels, rgba, static_cast<long>(region.width) * region.height > img::policy::kPixelsWorthAThread);
        return img::Image::fromRGBA(region.width, region.height, std::move(rgba));
    } catch (const std::exception& e) {
        fnd::log(std::string("coreimage: render failed: ") + e.what());
        vips_error_clear();
        return std::nullopt;
    }
}

}  // namespace ci
