#pragma once
// A blurred copy of an image's bands, kept at a fraction of the resolution
// and read back bilinearly: the base of local tone, glows and strokes. It is
// made once per render from the whole input, so its values never depend on
// how the output is tiled, and a large radius costs about one pass over the
// pixels.

#include <memory>
#include <vector>

#include <vips/vips8>

#include "platform/coreimage/Kernel.h"

namespace ci::designed {

class BlurredField {
public:
    // `pixels` (float bands) cover `rect` of the filter plane and are blurred
    // by a Gaussian of `sigma` pixels. Reads past `rect` repeat its edge, so a
    // caller that wants the field to fade pads `pixels` with zeros first.
    static std::shared_ptr<const BlurredField> make(const vips::VImage& pixels, const PixelRect& rect, double sigma);

    // A field of one band of a picture (4 float bands covering `whole`): its
    // encoded luma or its alpha, over `rect` (which holds `whole`), zero
    // where the picture does not reach.
    struct OfPicture {
        enum class Band { EncodedLuma, Alpha } band;
        PixelRect rect;
        double sigma;
    };
    // The fields make() gives each of them, the picture computed once for
    // all: its rows are reduced for every field in one pass, a group of rows
    // at a time on the workers, each sum in make()'s order.
    static std::vector<std::shared_ptr<const BlurredField>> makeOfPicture(const vips::VImage& rgba,
                                                                          const PixelRect& whole,
                                                                          const std::vector<OfPicture>& fields);

    int bands() const { return bands_; }
    // The values at the `count` pixels from (x, y) rightwards (bottom-left
    // corners in filter coordinates), bands interleaved.
    void sampleRow(int x, int y, int count, float* out) const;
    // The same values, worked with the number of bands unknown to the compiler.
    void sampleRowPlain(int x, int y, int count, float* out) const;

private:
    static int factorFor(double sigma);
    // The sigma of the reduced copy's own blur.
    static double smallSigmaFor(int factor, double sigma);
    // The copy at full size blurred into memory.
    static void finish(BlurredField& field, vips::VImage small, double sigma);
    // A reduced copy into memory, then its blur.
    static void finishReduced(BlurredField& field, const vips::VImage& small, double sigma);

    // The two field rows about the filter row y, the lower one's weight, and
    // where the pixels from x on fall along them (from u0, du a pixel).
    struct RowPlace {
        const float *r0, *r1;
        float wy;
        double u0, du;
    };
    RowPlace rowPlace(int x, int y) const;

    PixelRect rect_;
    int factor_ = 1, width_ = 0, height_ = 0, bands_ = 0;
    // Rows top to bottom, as libvips computed them (no copy of the buffer).
    struct Free {
        void operator()(float* values) const;
    };
    std::unique_ptr<float[], Free> values_;
};

// A small intermediate into memory in bands of rows shared over the image
// workers, about four a worker, each band by the worker that takes it: an
// image of few tiles in memory is computed on one thread, or a tile a worker
// with the last of them alone. Every row is computed as in any other cut.
vips::VImage inMemoryInBands(const vips::VImage& image);

// The small copies' Gaussian blur (sigma in their pixels, above 0.2): the
// floats libvips' separable blur gives at float precision (its mask, each sum
// in doubles in its order, the edges repeated), rows on the image workers.
// `in` and `out` hold `height` rows of `width` pixels of `bands` floats;
// `in` is left blurred along its rows.
void smallGaussian(float* in, int width, int height, int bands, double sigma, float* out);

// One band: the sRGB-encoded luma (0...1) of the straight colour of premultiplied pixels.
vips::VImage encodedLuma(const vips::VImage& rgba);
// Its rows: `count` pixels (4 floats each) to `count` lumas; plain, and in vector lanes where the machine has them.
void encodedLumaRowPlain(const float* rgba, float* out, int count);
void encodedLumaRow(const float* rgba, float* out, int count);

}  // namespace ci::designed
