// The film-like chain the ImageMagick comparison runs: a texture stretched to
// the picture and laid over it in overlay, a colour matrix, the result's blur
// soft-lit back over it, a vignette, each step rendered to 8 bits as the films
// render theirs; libvips on 8 threads.
//
//   film_chain PICTURE TEXTURE OUT.jpg        the whole process: read both files,
//                                             treat, write the JPEG (quality 0.9)
//   film_chain --treat PICTURE TEXTURE [N]    the treatment alone, pictures decoded
//                                             beforehand: best wall ms of N runs (3)

#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "capture/ImageHelpers.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/Filter.h"
#include "platform/image/Image.h"
#include "treatments/TextureStretch.h"

namespace {

// An empty image passes through as nullopt, so a filter that gave no output and a render that
// failed meet the same test in treat.
std::optional<img::Image> rendered(const std::optional<ci::Image>& image) {
    return image ? ci::Context().render(*image) : std::nullopt;
}

std::optional<ci::Image> input(const img::Image& image) { return ci::Image::fromImage(image); }

// Each step replaces W with 8-bit pixels and hands them to the next, so rounding adds up from step
// to step as in the films. The first step without an image ends the chain with nullopt.
std::optional<img::Image> treat(const img::Image& picture, const img::Image& texture) {
    const img::Size size = picture.size();
    // Stretched as the films stretch theirs.
    std::optional<img::Image> T =
        treatments::stretchedInBands(texture, static_cast<int>(size.width), static_cast<int>(size.height));
    // The banded stretch may give nothing; the plain resize then brings the texture to the same
    // size. If that fails too, t stays empty and the next check returns.
    if (!T) T = capture::resizedImage(texture, size.width, size.height);
    std::optional<ci::Image> P = input(picture), t = T ? input(*T) : std::nullopt;
    if (!P || !t) return std::nullopt;
    // The texture is the upper layer and the picture the background. Overlay is not symmetric: the
    // background decides whether a tone is darkened or lightened, so swapping the two would change
    // the look.
    std::optional<img::Image> W = rendered(
        ci::Filter::named("CIOverlayBlendMode", {{"inputImage", *t}, {"inputBackgroundImage", *P}}).outputImage());
    if (!W) return std::nullopt;
    // Each vector holds the weights of input red, green, blue and alpha for one output channel,
    // and the bias is added last. A grey of 0.5 gives red 0.45 + 0.05 + 0.02 = 0.52, green 0.5 +
    // 0.01 = 0.51 and blue 0.475, a slight warm tint.
    W = rendered(ci::Filter::named("CIColorMatrix", {{"inputImage", *input(*W)},
                                                     {"inputRVector", ci::Vector(0.9, 0.1, 0, 0)},
                                                     {"inputGVector", ci::Vector(0.05, 0.85, 0.1, 0)},
                                                     {"inputBVector", ci::Vector(0, 0.15, 0.8, 0)},
                                                     {"inputBiasVector", ci::Vector(0.02, 0.01, 0, 0)}})
                     .outputImage());
    if (!W) return std::nullopt;
    // Kept under a name because it serves three times: as the blur's source, as the extent to crop
    // to and as the background of the soft light.
    const ci::Image w = *input(*W);
    std::optional<ci::Image> blur =
        ci::Filter::named("CIGaussianBlur", {{"inputImage", w}, {"inputRadius", 10.0}}).outputImage();
    if (!blur) return std::nullopt;
    // A Gaussian blur spreads past the edges of its input, so it is cropped back to w's extent;
    // otherwise the blended result could outgrow the picture.
    W = rendered(ci::Filter::named("CISoftLightBlendMode",
                                   {{"inputImage", blur->croppedTo(w.extent())}, {"inputBackgroundImage", w}})
                     .outputImage());
    if (!W) return std::nullopt;
    return rendered(
        ci::Filter::named("CIVignette", {{"inputImage", *input(*W)}, {"inputRadius", 1.0}, {"inputIntensity", 1.0}})
            .outputImage());
}

int wholeProcess(const char* picturePath, const char* texturePath, const char* outPath) {
    std::optional<img::Image> picture = img::decodeFile(picturePath), texture = img::decodeFile(texturePath);
    if (!picture || !texture) return 1;
    std::optional<img::Image> out = treat(*picture, *texture);
    std::optional<std::vector<std::uint8_t>> jpeg = out ? img::encodeJPEG(*out, 0.9) : std::nullopt;
    if (!jpeg) return 1;
    std::ofstream file(outPath, std::ios::binary);
    file.write(reinterpret_cast<const char*>(jpeg->data()), static_cast<std::streamsize>(jpeg->size()));
    return file ? 0 : 1;
}

// Decoding stays outside the clock. The shortest run is kept because other load on the machine can
// only lengthen one.
int treatmentAlone(const char* picturePath, const char* texturePath, int runs) {
    std::optional<img::Image> picture = img::decodeFile(picturePath), texture = img::decodeFile(texturePath);
    if (!picture || !texture) return 1;
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        std::optional<img::Image> out = treat(*picture, *texture);
        // Read while `out` is still alive, so freeing the result is not counted.
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!out) return 1;
        best = std::min(best, ms);
    }
    std::printf("%.0f\n", best);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    img::ensureVips();
    // Replaces libvips's default thread count, which follows the machine's cores.
    vips_concurrency_set(8);
    // Tested before the plain form, since `--treat PICTURE TEXTURE` also makes argc 4 and would be
    // taken for three paths. An N that is no number reads as 0 and is raised to one run.
    if (argc >= 4 && std::strcmp(argv[1], "--treat") == 0)
        return treatmentAlone(argv[2], argv[3], argc >= 5 ? std::max(1, std::atoi(argv[4])) : 3);
    if (argc == 4) return wholeProcess(argv[1], argv[2], argv[3]);
    std::fprintf(stderr, "film_chain PICTURE TEXTURE OUT.jpg | film_chain --treat PICTURE TEXTURE [N]\n");
    return 2;
}
