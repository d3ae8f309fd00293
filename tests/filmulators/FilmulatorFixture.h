#pragma once
// A small bundle of film textures written into a temporary folder, and an
// engine over it with a scripted random source that records every filter
// step and every texture it loads.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/VocabularyTables.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RandomSource.h"
#include "platform/image/Image.h"
#include "tests/foundation/TempFolder.h"
#include "tests/insaturators/InsaturatorFixture.h"
#include "treatments/FilmulatorEngine.h"
#include "treatments/FilmulatorFilms.h"
#include "treatments/TextureCache.h"

namespace treatments::testing {

inline const app::NameTable& defaultFilmulatorTable() {
    static const app::NameTable table = app::vocabularyTables().outputPresetFilmulatorTypesMatrix;
    return table;
}

// A grainy texture of w by h pixels whose colours follow the seed, so that
// every file of a folder looks different.
inline img::Image texturePicture(int w, int h, std::uint32_t seed) {
    img::PixelBytes rgba(static_cast<std::size_t>(w) * h * 4, 0);
    std::uint32_t state = seed * 2654435761u + 12345u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(state >> 24);
    };
    const int base[3] = {60 + static_cast<int>(seed % 7) * 20, 90 + static_cast<int>(seed % 5) * 25,
                         70 + static_cast<int>(seed % 3) * 40};
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<std::uint8_t>(base[c] + next() % 60);
        rgba[i + 3] = 255;
    }
    return img::Image::fromRGBA(w, h, std::move(rgba));
}

inline bool writePicture(const std::filesystem::path& file, const img::Image& picture) {
    std::filesystem::create_directories(file.parent_path());
    auto bytes = img::encodeJPEG(picture, 1.0);
    if (!bytes) return false;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    return static_cast<bool>(out);
}

// Every texture every film may read, 5 by 4 pixels unless asked otherwise.
class FixtureBundle {
public:
    explicit FixtureBundle(int width = 5, int height = 4) {
        std::uint32_t seed = 1;
        for (const films::Film& film : filmulatorFilms())
            for (const std::string& path : texturePathsOf(film))
                EXPECT_TRUE(writePicture(folder_.path() / path, texturePicture(width, height, seed++))) << path;
    }
    const std::filesystem::path& path() const { return folder_.path(); }
    std::filesystem::path file(std::string_view relative) const { return folder_.path() / std::string(relative); }
    void remove(std::string_view relative) const { std::filesystem::remove(file(relative)); }
    void write(std::string_view relative, const img::Image& picture) const {
        EXPECT_TRUE(writePicture(file(relative), picture)) << relative;
    }

private:
    fnd::testing::TempFolder folder_;
};

// The one unchanged fixture bundle of the test program.
inline const FixtureBundle& sharedBundle() {
    static const FixtureBundle bundle;
    return bundle;
}

// One call of the engine: its result, console lines, filter steps, textures and draws.
struct FilmOutcome {
    img::Image image;
    std::vector<std::string> lines;
    std::vector<FilterRecord> filters;
    std::vector<std::string> textures;
    std::vector<ScriptedRandomSource::Draw> draws;
    std::vector<FilterRecord> recordsOf(std::string_view name) const {
        std::vector<FilterRecord> out;
        for (const auto& r : filters)
            if (r.name == name) out.push_back(r);
        return out;
    }
    bool failed() const {
        for (const std::string& line : lines)
            if (line.find(": no image from ") != std::string::npos) return true;
        return false;
    }
};

struct FilmHarness {
    explicit FilmHarness(const std::filesystem::path& bundle = sharedBundle().path(),
                         const app::NameTable& table = defaultFilmulatorTable())
        : engine(table, bundle, random, textures) {
        engine.setFilterObserver([this](const FilterRecord& r) { filters.push_back(r); });
        engine.setTextureObserver([this](const std::string& path) { loaded.push_back(path); });
    }

    // Films the picture with the draws given (a dry source gives the low ends).
    FilmOutcome film(std::string_view code, const img::Image& picture, float m,
                     std::initializer_list<double> draws = {}) {
        for (double d : draws) random.push(d);
        filters.clear();
        loaded.clear();
        const std::size_t drawsBefore = random.draws().size();
        fnd::LogCapture log;
        FilmOutcome out;
        out.image = engine.filmulate(picture, code, m);
        out.lines = log.lines();
        out.filters = filters;
        out.textures = loaded;
        out.draws.assign(random.draws().begin() + static_cast<std::ptrdiff_t>(drawsBefore), random.draws().end());
        return out;
    }

    ScriptedRandomSource random;
    TextureCache textures;
    FilmulatorEngine engine;
    std::vector<FilterRecord> filters;
    std::vector<std::string> loaded;
};

// Every channel of every pixel within `tolerance` of the other picture's.
inline ::testing::AssertionResult closePixels(const img::Image& a, const img::Image& b, int tolerance) {
    if (!a.hasBitmap() || !b.hasBitmap()) return ::testing::AssertionFailure() << "a picture has no bitmap";
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight())
        return ::testing::AssertionFailure()
               << a.pixelWidth() << "x" << a.pixelHeight() << " against " << b.pixelWidth() << "x" << b.pixelHeight();
    const auto& p = a.bitmap()->rgba;
    const auto& q = b.bitmap()->rgba;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (std::abs(int(p[i]) - int(q[i])) > tolerance)
            return ::testing::AssertionFailure() << "byte " << i << ": " << int(p[i]) << " against " << int(q[i]);
    return ::testing::AssertionSuccess();
}

// The films whose steps read the modulation.
inline const std::vector<std::string>& filmsUsingModulation() {
    static const std::vector<std::string> codes = {"RD BUG col200", "QQ blewd 140", "RD Papire", "KD Adav200"};
    return codes;
}

}  // namespace treatments::testing
