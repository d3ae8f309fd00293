#pragma once
// Writing a filter's pixel kernel on libvips.
//
// Kernels see pixels as libvips images of 4 float bands (red, green, blue,
// alpha), linear light, alpha premultiplied, covering a PixelRect of the
// filter coordinate system; vips row 0 is the rect's top row (highest y).
// Outside an image's extent its pixels are transparent. Kernels say what they
// compute for a region; the render decides regions, threads and tiles.
//
//   Point kernels in C++:  pointKernel({a, b}, extent, [](const PixelRow& row) { ... });
//   Anything else:         kernelImage(extent, {{input, regionOfInterest}},
//                                      [](std::span<const vips::VImage> in, const PixelRect& r) { ... });

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <vips/vips8>

#include "platform/coreimage/ColorMath.h"
#include "platform/coreimage/Image.h"

namespace ci {

// Whole pixels: columns x ... x + width - 1, rows y ... y + height - 1 (y up).
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    int maxX() const { return x + width; }
    int maxY() const { return y + height; }
    PixelRect outset(int by) const { return {x - by, y - by, width + 2 * by, height + 2 * by}; }
    PixelRect intersection(const PixelRect& o) const;
    PixelRect unionWith(const PixelRect& o) const;
    cg::Rect rect() const { return cg::Rect(x, y, width, height); }
    // The smallest rect of whole pixels holding `rect`; an infinite rect gives
    // the largest rect a render can ask for.
    static PixelRect enclosing(const cg::Rect& rect);
    bool operator==(const PixelRect&) const = default;
};

class RenderPass;  // one render: computes each image's pixels once per region

class ImageNode {
public:
    virtual ~ImageNode() = default;
    // Exactly `region`'s pixels, transparent outside the image's extent.
    virtual vips::VImage pixels(const PixelRect& region, RenderPass& pass) const = 0;
};

// An image's pixels over a region within a render.
vips::VImage pixelsOf(const Image& image, const PixelRect& region, RenderPass& pass);

// --- Region kernels ---------------------------------------------------------

struct KernelInput {
    Image image;
    // The input region the kernel reads to make an output region; the same
    // region when not given. Blurs grow it by their reach, distortions by
    // where they sample.
    std::function<PixelRect(const PixelRect& output)> regionOfInterest;
};

// Given each input's pixels over its region of interest, the output over `region`
// (a vips image of region's size, 4 float bands).
using RegionKernel = std::function<vips::VImage(std::span<const vips::VImage> inputs, const PixelRect& region)>;

// An image of `extent` made by `kernel`. The kernel is asked only for regions
// inside the extent (rounded out); the rest is transparent.
Image kernelImage(const cg::Rect& extent, std::vector<KernelInput> inputs, RegionKernel kernel);

// --- Point kernels ----------------------------------------------------------

// One row of a point kernel: `count` pixels of each input (4 floats each) and
// of the output. x, y are the filter coordinates of the first pixel's
// bottom-left corner; pixel i's centre is (x + i + 0.5, y + 0.5).
struct PixelRow {
    std::span<const float* const> inputs;
    float* output;
    int count;
    int x, y;
};
using RowFunction = std::function<void(const PixelRow&)>;

// The pixels of a row of one input after its first `done`, as a row of
// their own: for the plain form to finish what a vector form began.
class RowAfter {
public:
    RowAfter(const PixelRow& row, int done)
        : input_{row.inputs[0] + static_cast<std::ptrdiff_t>(done) * 4}, row_{input_,
                                                                              row.output +
                                                                                  static_cast<std::ptrdiff_t>(done) * 4,
                                                                              row.count - done, row.x + done, row.y} {}
    RowAfter(const RowAfter&) = delete;
    RowAfter& operator=(const RowAfter&) = delete;
    const PixelRow& row() const { return row_; }

private:
    const float* input_[1];
    PixelRow row_;
};

// Runs `function` over every row of `inputs` (images of region's size, any
// format, cast to 4 float bands), on libvips' worker threads. The function is
// called concurrently and must not keep state between calls.
vips::VImage mapRows(std::span<const vips::VImage> inputs, const PixelRect& region, RowFunction function);

// An image of `extent` whose pixels are `function` of the inputs' pixels at the same place.
Image pointKernel(std::vector<Image> inputs, const cg::Rect& extent, RowFunction function);

// `change(float* rgba)` on the straight colour of each of `count` pixels.
template <class Change>
void colorPixels(const float* in, float* out, int count, const Change& change) {
    for (int i = 0; i < count; ++i, in += 4, out += 4) {
        float c[4] = {in[0], in[1], in[2], in[3]};
        if (c[3] == 1) {  // opaque, as photographs are: premultiplied is straight
            change(c);
            out[0] = c[0], out[1] = c[1], out[2] = c[2], out[3] = c[3];
            continue;
        }
        unpremultiply(in, c);
        change(c);
        premultiply(c, out);
    }
}

// One row of a colour kernel: `change(float* rgba)` on each pixel's straight colour.
template <class Change>
void colorRow(const PixelRow& row, const Change& change) {
    colorPixels(row.inputs[0], row.output, row.count, change);
}

// A point kernel of one image on straight (unpremultiplied) linear colour:
// `change(float* rgba)` edits one pixel in place. Keeps the input's extent.
template <class Change>
Image colorKernel(const Image& input, Change change) {
    return pointKernel({input}, input.extent(), [change](const PixelRow& row) { colorRow(row, change); });
}

// A colour kernel that sends each of red, green and blue through the same
// `curve(float) -> float`. Opaque pixels read straight from a bitmap take the
// curve's values from a table over the 256 decoded bytes, made once: the same
// values, without the curve's cost per pixel.
template <class Curve>
Image curveKernel(const Image& input, Curve curve) {
    auto table = std::make_shared<std::array<float, 256>>();
    for (int b = 0; b < 256; ++b)
        (*table)[static_cast<std::size_t>(b)] = curve(byteToLinear(static_cast<std::uint8_t>(b)));
    auto change = [curve, table](float* c) {
        for (int i = 0; i < 3; ++i) {
            const int b = c[3] == 1 ? decodedByte(c[i]) : -1;
            c[i] = b >= 0 ? (*table)[static_cast<std::size_t>(b)] : curve(c[i]);
        }
    };
    // Runs of such pixels go eight at a time; the next eight, which is not
    // one, pixel by pixel.
    return pointKernel({input}, input.extent(), [change, table](const PixelRow& row) {
        const float* in = row.inputs[0];
        for (int done = 0; done < row.count;) {
            done += detail::tabledByteEights(*table, in + 4 * done, row.output + 4 * done, row.count - done);
            const int next = std::min(row.count - done, 8);
            colorPixels(in + 4 * done, row.output + 4 * done, next, change);
            done += next;
        }
    });
}

// --- Neighbourhood kernels ----------------------------------------------------

// One tile of a neighbourhood kernel. The input holds the tile and `reach`
// pixels around it; rows run top to bottom, strides count floats.
struct PixelTile {
    const float* input;
    std::ptrdiff_t inputStride;
    float* output;
    std::ptrdiff_t outputStride;
    int width, height, reach;
    // The tile's first output pixel within the region the kernel makes
    // (column from the left, row from the top).
    int left = 0, top = 0;
};
using TileFunction = std::function<void(const PixelTile&)>;

// `input` covers region.outset(reach) (4 float bands); the result covers region.
vips::VImage mapTiles(const vips::VImage& input, const PixelRect& region, int reach, TileFunction function);

// --- Small helpers ----------------------------------------------------------

// `image` computed into memory, for kernels that read an intermediate
// everywhere: a small one on the calling thread, a large one on the image
// workers, in at least `fewestTiles` tiles where its rows allow (0: two a
// worker). An image whose pixels each cost many reads wants more: the call
// ends with the last tile.
vips::VImage inMemory(const vips::VImage& image, int fewestTiles = 0);
// An image over `bytes` (from g_try_malloc), freed with it; freed at once when
// no image can be made of them (then throws vips::VError).
vips::VImage adoptedBytes(void* bytes, std::size_t size, int width, int height, int bands, VipsBandFormat format);

// `image` covers `imageRect`; the result covers `region`, transparent where the
// image does not reach and cut where it reaches past.
vips::VImage placeInRegion(const vips::VImage& image, const PixelRect& imageRect, const PixelRect& region);
// Transparent pixels of a region.
vips::VImage transparentPixels(const PixelRect& region);
// Pixels of a region all of one premultiplied value (4 float bands).
vips::VImage filledPixels(const PixelRect& region, const std::array<double, 4>& value);
// A 2-band float image of the filter coordinates (x, y) of each pixel's centre.
vips::VImage pixelCentres(const PixelRect& region);

}  // namespace ci
