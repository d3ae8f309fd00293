#pragma once
// Runs one film's steps on the film context (S, T, T2, W). A step that
// obtains no image (a missing texture, an unknown filter, no output, no
// canvas) ends the film with one log line naming the film and the step; the
// film's result is then the last W made, or S. An enhancement that yields
// nothing keeps the image its step made, with one log line.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/foundation/RandomSource.h"
#include "platform/image/Image.h"
#include "treatments/FilmulatorSteps.h"
#include "treatments/InsaturatorSteps.h"
#include "treatments/TextureCache.h"

namespace treatments {

// Told the bundle path of every texture a film loads, in order.
using TextureObserver = std::function<void(const std::string& path)>;

struct FilmServices {
    std::filesystem::path bundle;
    fnd::RandomSource& random;
    TextureCache& textures;
    const FilterObserver* filterObserver = nullptr;
    const TextureObserver* textureObserver = nullptr;
};

// The film's W for S, an upright picture at scale 1, at modulation m.
img::Image runFilm(const films::Film& film, const img::Image& S, float m, const FilmServices& services);

}  // namespace treatments
