// make_thumbnails: renders "insaturators/insaturator_" + name + ".png" for
// rows 1 to 31 of the insaturator table by running each recipe on the
// bundle's sample picture, centre-cropped square and 256 pixels a side, so
// the picker shows the looks the engine really makes. Draws come from a fixed
// seed, so every build writes the same files.
//
// "shuffle" gets a mosaic of four recipes drawn from that seed, one a quarter.
// The recipes' console lines are kept out of the build's output; a recipe that
// ends without its picture, or two thumbnails alike, fail the build, so the
// picker never shows an untreated picture as a look.
//
//   make_thumbnails --bundle DIR [--strength M]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/VocabularyTables.h"
#include "capture/ImageHelpers.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RandomSource.h"
#include "platform/graphics/Context.h"
#include "platform/image/Image.h"
#include "treatments/InsaturatorEngine.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 256;
constexpr std::uint64_t kSeed = 20240611;
constexpr const char* kSamplePicture = "back_wide.jpg";

int usage() {
    std::fprintf(stderr, "usage: make_thumbnails --bundle DIR [--strength M]\n");
    return 2;
}

// The largest centred square of the picture, upright, side by side pixels.
std::optional<img::Image> squareSample(const img::Image& picture, int side) {
    img::Image upright = picture.upright();
    double w = upright.pixelWidth(), h = upright.pixelHeight(), s = std::min(w, h);
    auto square = capture::croppedImage(upright, std::floor((w - s) / 2), std::floor((h - s) / 2), s, s);
    if (!square) return std::nullopt;
    return capture::resizedImage(square->withScale(1), side, side);
}

// Four recipes drawn from the table (not "none", not "shuffle"), one a quarter.
std::optional<img::Image> shuffleMosaic(treatments::InsaturatorEngine& engine, fnd::RandomSource& random,
                                        const app::NameTable& table, const img::Image& sample, float m) {
    auto canvas = cg::Context::create({double(kSide), double(kSide)});
    auto quarter = capture::resizedImage(sample, kSide / 2, kSide / 2);
    if (!canvas || !quarter || table.size() < 3) return std::nullopt;
    for (int q = 0; q < 4; ++q) {
        int row = 1 + random.uniformInt(static_cast<int>(table.size()) - 2);
        img::Image look = engine.apply(table[row][0], *quarter, m);
        canvas->drawImage(look, cg::Rect((q % 2) * kSide / 2, (q / 2) * kSide / 2, kSide / 2, kSide / 2));
    }
    return canvas->makeImage();
}

bool writePNG(const fs::path& path, const img::Image& image) {
    auto png = img::encodePNG(image);
    std::string error;
    if (png && fnd::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()),
                                        &error))
        return true;
    std::fprintf(stderr, "make_thumbnails: cannot write %s %s\n", path.c_str(), error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path bundle;
    float strength = 1.0f;  // the variator's default
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        if (arg == "--bundle") bundle = argv[++i];
        else if (arg == "--strength") strength = std::strtof(argv[++i], nullptr);
        else return usage();
    }
    if (bundle.empty()) return usage();

    img::ensureVips();
    auto picture = img::decodeFile((bundle / kSamplePicture).string());
    if (!picture) {
        std::fprintf(stderr, "make_thumbnails: no picture at %s\n", (bundle / kSamplePicture).c_str());
        return 1;
    }
    auto sample = squareSample(*picture, kSide);
    if (!sample) return 1;

    const app::NameTable& table = app::vocabularyTables().insaturatorPresetNames;
    fnd::SystemRandomSource random(kSeed);
    treatments::InsaturatorEngine engine(table, random);
    fs::path folder = bundle / "insaturators";
    std::error_code ec;
    fs::create_directories(folder, ec);

    bool allWritten = true;
    std::vector<std::pair<std::string, img::Image>> written;
    for (std::size_t row = 1; row < table.size(); ++row) {
        const std::string& name = table[row][0];
        std::optional<img::Image> thumbnail;
        {
            fnd::LogCapture recipeLines;
            thumbnail = name == "shuffle" ? shuffleMosaic(engine, random, table, *sample, strength)
                                          : std::optional<img::Image>(engine.apply(name, *sample, strength));
            for (const std::string& line : recipeLines.lines())
                if (line.find(": no image from ") != std::string::npos) {
                    std::fprintf(stderr, "make_thumbnails: %s made no picture (%s)\n", name.c_str(), line.c_str());
                    thumbnail.reset();
                }
        }
        // Looks that change the size are fitted back to the square.
        if (thumbnail) thumbnail = capture::resizedImage(thumbnail->withScale(1), kSide, kSide);
        if (thumbnail) {
            for (const auto& [other, image] : written)
                if (image.bitmap()->rgba == thumbnail->bitmap()->rgba) {
                    std::fprintf(stderr, "make_thumbnails: %s looks the same as %s\n", name.c_str(), other.c_str());
                    allWritten = false;
                }
            written.emplace_back(name, *thumbnail);
        }
        auto path = fnd::safeJoin(folder, "insaturator_" + name + ".png");
        allWritten &= thumbnail && path && writePNG(*path, *thumbnail);
    }
    return allWritten ? 0 : 1;
}
