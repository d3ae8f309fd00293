// Any bytes as the settings file: the loader and the preset application that
// follows it never read past a table and leave the lens and output states
// one entry per lens and per output kind.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/ViewController.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ProcessFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace {

bool inside(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzing::ProcessFolder home("vordel-fuzz-settings");
    static fnd::LogCapture quiet;
    quiet.clear();
    if (size == 0) return 0;

    // The first byte: lens count 0..7 and preset number 0..3 (3 lies outside
    // the table); the rest is the file.
    const int lensCount = data[0] & 7;
    const int preset = (data[0] >> 3) & 3;
    const std::filesystem::path file = home.path() / "settings.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    fnd::UserDefaults defaults(file);
    fnd::RunLoop loop(std::make_shared<fnd::VirtualClock>());
    fnd::RunLoop::ScopedMain main(loop);
    app::ViewController vc(app::AppEnvironment{defaults, loop, home.path() / "Documents", home.path() / "bundle"});
    vc.cameraNumberForRealOrSimulator = lensCount;
    vc.cameraSide.assign(lensCount / 2, "front");  // short lens tables, as a damaged discovery leaves them
    vc.cameraType.assign(lensCount / 2, "wide");
    vc.currentCameraPresetNumber = preset;

    vc.loadAppPreferences();
    loop.runFor(0.25);
    FUZZ_CHECK(vc.presetApplicationRuns == 1);
    FUZZ_CHECK(vc.cameraCaptureState.size() >= static_cast<std::size_t>(lensCount));
    FUZZ_CHECK(vc.cameraCaptureWidthHeightRatio.size() >= static_cast<std::size_t>(lensCount));
    FUZZ_CHECK(vc.cameraLensActivationOrder.size() >= static_cast<std::size_t>(lensCount));
    FUZZ_CHECK(vc.cameraOutputModesState.size() == vc.cameraOutputFormatButtonStrings.size());
    FUZZ_CHECK(inside(vc.activeReferenceOverlayGuideModeCurrentIndex, vc.activeReferenceOverlayGuideModesNames.size()));
    FUZZ_CHECK(
        inside(vc.currentPresetSeparateOutputRatioNumber, vc.outputPresetSeparateOutputMinMaxAspectRatios.size()));
    FUZZ_CHECK(inside(vc.currentPresetMultiOutputRatioNumber, vc.outputPresetMultiOutputMinMaxAspectRatios.size()));
    FUZZ_CHECK(inside(vc.currentFrameskinSelectionNumber, vc.cameraFrameskinMatrix.size()));
    FUZZ_CHECK(inside(vc.currentFilmulatorIndex, vc.outputPresetFilmulatorTypesMatrix.size()));
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(home.path(), ignored))
        if (entry.path().filename().string().rfind("settings.json", 0) == 0 && entry.path() != file)
            std::filesystem::remove(entry.path(), ignored);  // damaged files kept aside
    return 0;
}
