#include "app/ViewController.h"
#include "treatments/InsaturatorEngine.h"

namespace app {

img::Image ViewController::applyInsaturator(const std::string& name, const img::Image& image, float modulation) {
    treatments::InsaturatorEngine engine(insaturatorPresetNames, randomSource);
    img::Image result = engine.apply(name, image, modulation);
    if (engine.lastShuffleName()) lastShuffleInsaturatorName = *engine.lastShuffleName();
    return result;
}

}  // namespace app
