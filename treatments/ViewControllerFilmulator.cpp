#include "app/ViewController.h"
#include "treatments/FilmulatorEngine.h"

namespace app {

img::Image ViewController::filmulateImage(const img::Image& image, const std::string& code, float modulation) {
    treatments::FilmulatorEngine engine(outputPresetFilmulatorTypesMatrix, bundleFolder, randomSource);
    img::Image result = engine.filmulate(image, code, modulation);
    if (engine.lastShuffleName()) lastShuffleFilmulatorName = *engine.lastShuffleName();
    return result;
}

}  // namespace app
