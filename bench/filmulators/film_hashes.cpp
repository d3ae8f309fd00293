// Prints a hash of every film's bytes on detailed pictures (noise crossed by
// thin lines, at 12 MP upright and at an odd size turned by its tag), at
// strengths 0, 0.5 and 1, random draws from a fixed seed. Speed work on the
// films keeps this output unchanged: run it before and after and compare.
//
//   film_hashes [--bundle DIR] > hashes.txt

#include <vips/vips.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/VocabularyTables.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RandomSource.h"
#include "platform/image/Image.h"
#include "treatments/FilmulatorEngine.h"
#include "treatments/FilmulatorFilms.h"
#include "treatments/TextureCache.h"

namespace {

// The generator's raw output is used because the standard fixes its sequence for a seed, while the
// library's distributions may differ between implementations. Exactly one draw is made per pixel,
// under the lines too.
img::Image detailedPicture(int w, int h, unsigned seed, img::Orientation orientation) {
    img::PixelBytes rgba(static_cast<std::size_t>(w) * h * 4, 0);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            const std::uint32_t r = random();
            // A ramp over the lower half of the range plus 0 to 127 of noise. At x = 2016 of 4032
            // the ramp is 127 / 2 = 63, so red lies between 63 and 190. Red, green and blue take
            // separate bits of the one draw.
            p[0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, 255u * x / w / 2 + (r & 127)));
            p[1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, 255u * y / h / 2 + ((r >> 8) & 127)));
            p[2] = static_cast<std::uint8_t>(r >> 16);
            p[3] = 255;
            // Pixels alternate between white and black along each line, the hardest contrast a
            // film's resampling or blur can meet.
            if (y % 37 == 0 || x % 53 == 0) p[0] = p[1] = p[2] = (x + y) % 2 ? 255 : 0;
        }
    return img::Image::fromRGBA(w, h, std::move(rgba), 1.0, orientation);
}

// Size and orientation go in before the pixels, so equal bytes in another shape or with another
// turn hash differently. An image without a bitmap gives 0.
std::uint64_t fnv1a(const img::Image& image) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    if (!image.hasBitmap()) return 0;
    const img::Bitmap& b = *image.bitmap();
    // Low byte first by shifting, whatever the host's byte order: 4032 goes in as C0, 0F, 00, 00.
    for (int shift = 0; shift < 32; shift += 8) mix(static_cast<std::uint8_t>(b.width >> shift));
    for (int shift = 0; shift < 32; shift += 8) mix(static_cast<std::uint8_t>(b.height >> shift));
    mix(static_cast<std::uint8_t>(image.orientation()));
    for (std::uint8_t v : b.rgba) mix(v);
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path bundle = VORDEL_BUNDLE_DIR;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--bundle") == 0) bundle = argv[i + 1];
    img::ensureVips();
    vips_concurrency_set(8);
    const img::Image pictures[] = {detailedPicture(4032, 3024, 7, img::Orientation::Up),
                                   detailedPicture(1531, 1029, 11, img::Orientation::Right)};
    // Kept across all films, pictures and strengths, while the random source and the engine are
    // made anew for each run.
    treatments::TextureCache textures;
    for (const treatments::films::Film& film : treatments::filmulatorFilms()) {
        int index = 0;
        for (const img::Image& picture : pictures) {
            for (float m : {0.0f, 0.5f, 1.0f}) {
                // Seeded by picture only: 1234 for the first, 1235 for the second. The three
                // strengths thus start from the same draws, and adding or reordering films does
                // not shift the draws of the others.
                fnd::SystemRandomSource random(1234 + index);
                treatments::FilmulatorEngine engine(app::vocabularyTables().outputPresetFilmulatorTypesMatrix, bundle,
                                                    random, textures);
                fnd::LogCapture silence;
                const img::Image out = engine.filmulate(picture, film.code, m);
                std::printf("%-14s picture %d m %.1f  %016llx  %dx%d\n", std::string(film.code).c_str(), index, m,
                            static_cast<unsigned long long>(fnv1a(out)), out.pixelWidth(), out.pixelHeight());
                // Flushed per line, so the hashes already made survive if a later film stops the
                // process.
                std::fflush(stdout);
            }
            ++index;
        }
    }
    return 0;
}
