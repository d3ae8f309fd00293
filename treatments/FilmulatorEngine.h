#pragma once
// The filmulator engine: lays a film over a picture and mixes the untreated
// picture back at (1 − m) × 0.25, always returning a picture at scale 1. The
// controller's filmulateImage builds one per call with its table and the
// bundle; the tests and the benchmark build their own.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/VocabularyTables.h"
#include "platform/foundation/RandomSource.h"
#include "platform/image/Image.h"
#include "treatments/FilmulatorInterpreter.h"
#include "treatments/TextureCache.h"

namespace treatments {

// "shuffle" gives up after this many draws of "shuffle" itself.
inline constexpr int kMaxShuffleDraws = 64;

class FilmulatorEngine {
public:
    // The table is read by "shuffle" only; table, source and cache must outlive the engine.
    FilmulatorEngine(const app::NameTable& filmulatorTable, std::filesystem::path bundle, fnd::RandomSource& random,
                     TextureCache& textures = sharedTextureCache());

    // Optional: every filter step reports its filter and listed parameters,
    // every texture load its bundle path.
    void setFilterObserver(FilterObserver observer) { filterObserver_ = std::move(observer); }
    void setTextureObserver(TextureObserver observer) { textureObserver_ = std::move(observer); }

    // The picture S filmed by the code at modulation m. The film runs on the
    // upright copy of S at scale 1; "filmulator: " and the code is logged. An
    // unknown code films nothing; a failed step ends its film (one log line);
    // a non-finite m counts as 1. A picture without a bitmap comes back as it
    // is, with one log line.
    img::Image filmulate(const img::Image& S, std::string_view code, float modulation);

    // The code the last "shuffle" of this engine ran (never "shuffle"), if any.
    const std::optional<std::string>& lastShuffleName() const { return lastShuffleName_; }

private:
    img::Image applyRecipe(std::string_view code, const img::Image& S, float m);
    img::Image shuffle(const img::Image& S);

    const app::NameTable& table_;
    std::filesystem::path bundle_;
    fnd::RandomSource& random_;
    TextureCache& textures_;
    FilterObserver filterObserver_;
    TextureObserver textureObserver_;
    std::optional<std::string> lastShuffleName_;
};

// W redrawn at scale 1 with S stretched over it in normal blend at alpha
// (1 − m) × 0.25, in single precision. At alpha 0 an upright W at scale 1 is
// returned as it is. A W that nothing else holds is mixed over its own
// pixels (no fresh memory to clear).
img::Image mixBack(img::Image W, const img::Image& S, float m);

// The mix-back's pixels: `count` RGBA pixels of S over W at `alpha`, into
// `out` (which may be W's own bytes). Pixel by pixel, and the same bytes with
// four opaque pixels at a time in vector lanes.
void mixPixelsPlain(const std::uint8_t* w, const std::uint8_t* s, std::uint8_t* out, std::size_t count, float alpha);
void mixPixels(const std::uint8_t* w, const std::uint8_t* s, std::uint8_t* out, std::size_t count, float alpha);

}  // namespace treatments
