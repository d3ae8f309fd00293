#include "platform/coreimage/ByteRoundTrip.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/coreimage/ColorMath.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/RowGenerator.h"

namespace ci {

namespace {

// The render's encoding (Context.cpp): steps of linear light to bytes.
constexpr int kEncodeSteps = 65535;

struct RoundTripTables {
    std::vector<std::uint8_t> toBytes;
    // An opaque pixel's component, step by step, as its byte decodes again:
    // the two lookups and the multiplication by the decoded opacity in one.
    std::vector<float> opaque;
    float opaqueAlpha;

    RoundTripTables() : toBytes(kEncodeSteps + 1), opaque(kEncodeSteps + 1) {
        opaqueAlpha = 255 * (1.0f / 255.0f);
        for (int i = 0; i <= kEncodeSteps; ++i) {
            const auto byte =
                static_cast<std::uint8_t>(std::lround(linearToSRGB(static_cast<float>(i) / kEncodeSteps) * 255.0f));
            toBytes[static_cast<std::size_t>(i)] = byte;
            opaque[static_cast<std::size_t>(i)] = byteToLinear(byte) * opaqueAlpha;
        }
    }
};

const RoundTripTables& tables() {
    static const RoundTripTables t;
    return t;
}

// The encoding's arithmetic pixel by pixel (the render's four-pixel lanes
// give the same), then the bitmap's decoding.
void roundTripRow(const float* p, float* o, int count) {
    const RoundTripTables& t = tables();
    const std::uint8_t* bytes = t.toBytes.data();
    const float* opaque = t.opaque.data();
    using Float4 = float __attribute__((vector_size(16)));
    using Int4 = int __attribute__((vector_size(16)));
    constexpr float top = kEncodeSteps;
    const Float4 zero = {0, 0, 0, 0}, most = {top, top, top, top}, half = {0.5f, 0.5f, 0.5f, 0.5f};
    auto stepsOf = [&](Float4 v, Float4 k) {
        v = v * k;
        v = v > zero ? v : zero;
        v = v < most ? v : most;
        return __builtin_convertvector(v + half, Int4);
    };
    for (int i = 0; i < count; ++i, p += 4, o += 4) {
        float a = p[3];
        if (!(a > 0)) {
            o[0] = o[1] = o[2] = o[3] = 0;
            continue;
        }
        if (a > 1) a = 1;
        Float4 v;
        std::memcpy(&v, p, sizeof v);
        if (a == 1) {
            const Int4 step = stepsOf(v, most);
            o[0] = opaque[step[0]];
            o[1] = opaque[step[1]];
            o[2] = opaque[step[2]];
            o[3] = t.opaqueAlpha;
            continue;
        }
        const Int4 step = stepsOf(v, Float4{} + top / a);
        const float decodedAlpha = static_cast<float>(static_cast<int>(a * 255.0f + 0.5f)) * (1.0f / 255.0f);
        o[0] = byteToLinear(bytes[step[0]]) * decodedAlpha;
        o[1] = byteToLinear(bytes[step[1]]) * decodedAlpha;
        o[2] = byteToLinear(bytes[step[2]]) * decodedAlpha;
        o[3] = decodedAlpha;
    }
}

// Pixel (x, y) is the rendered region's pixel (x, y) moved by the region's origin.
class ByteRoundTripNode final : public ImageNode {
public:
    ByteRoundTripNode(Image rendered, const PixelRect& region) : rendered_(std::move(rendered)), region_(region) {}

    PixelRect extent() const { return {0, 0, region_.width, region_.height}; }

    vips::VImage pixels(const PixelRect& region, RenderPass& pass) const override {
        const PixelRect inside = region.intersection(extent());
        if (inside.isEmpty()) return transparentPixels(region);
        vips::VImage in[] = {
            pixelsOf(rendered_, {inside.x + region_.x, inside.y + region_.y, inside.width, inside.height}, pass)};
        vips::VImage bytesReadBack = detail::generateRows(
            in, inside.width, inside.height, 4, VIPS_FORMAT_FLOAT,
            [](const void* const* rawIn, void* rawOut, int count, int, int) {
                roundTripRow(static_cast<const float*>(rawIn[0]), static_cast<float*>(rawOut), count);
            });
        return placeInRegion(bytesReadBack, inside, region);
    }

private:
    Image rendered_;
    PixelRect region_;
};

}  // namespace

std::optional<Image> byteRoundTrip(const Image& image) {
    if (image.isInfinite()) return std::nullopt;
    const PixelRect region = PixelRect::enclosing(image.extent());
    if (region.isEmpty()) return std::nullopt;
    auto node = std::make_shared<ByteRoundTripNode>(image, region);
    const PixelRect extent = node->extent();
    return Image(std::move(node), extent.rect());
}

}  // namespace ci
