// Any text as an opened preset link: the import never reads past a table and
// never ends the program, and what it selected exports to a link that
// imports back to the same choices and strength.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/ViewController.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ProcessFolder.h"
#include "platform/device/Application.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace {

struct World {
    fuzzing::ProcessFolder folder{"vordel-fuzz-link"};
    fnd::UserDefaults defaults;  // in memory
    fnd::RunLoop loop{std::make_shared<fnd::VirtualClock>()};
    fnd::RunLoop::ScopedMain main{loop};
    fnd::LogCapture quiet;
    std::string opened;
    std::unique_ptr<app::ViewController> controller;

    World() {
        const std::string home = folder.path().string();
        controller = std::make_unique<app::ViewController>(
            app::AppEnvironment{defaults, loop, home + "/Documents", home + "/bundle"});
        dev::Application::shared().setUrlLauncher([this](const std::string& url) {
            opened = url;
            return true;
        });
    }
};

// The link as the platform opens the program with it, through the delegate.
bool openLink(app::ViewController& vc, const std::string& text) {
    const std::optional<fnd::Url> url = fnd::Url::parse(text);
    if (!url) return false;
    app::AppDelegate delegate;
    delegate.setRootViewController(&vc);
    return delegate.applicationOpenURL(*url);
}

bool inside(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    app::ViewController& vc = *world.controller;
    world.quiet.clear();
    if (size == 0) return 0;

    // The first byte sets which outputs are on; the rest is the link.
    vc.cameraOutputModesState = {std::string(data[0] & 1 ? "on" : "off"), std::string(data[0] & 2 ? "on" : "off")};
    vc.lastShuffleInsaturatorName = data[0] & 4 ? "dolce" : "";
    const std::string link(reinterpret_cast<const char*>(data + 1), size - 1);
    openLink(vc, link);
    FUZZ_CHECK(inside(vc.currentFilterPresetNumber, vc.insaturatorPresetNames.size()));
    FUZZ_CHECK(inside(vc.currentFilmulatorIndex, vc.outputPresetFilmulatorTypesMatrix.size()));

    const int row = vc.currentFilterPresetNumber, film = vc.currentFilmulatorIndex;
    const float strength = vc.variatorSliderValue;
    world.opened.clear();
    vc.ExportPresetToURL();
    world.loop.runFor(0);
    FUZZ_CHECK(!world.opened.empty());
    FUZZ_CHECK(openLink(vc, world.opened));
    const bool shuffled = vc.insaturatorPresetNames[row][0] == "shuffle" && !vc.lastShuffleInsaturatorName.empty();
    if (!shuffled) FUZZ_CHECK(vc.currentFilterPresetNumber == row);
    FUZZ_CHECK(vc.currentFilmulatorIndex == film);
    FUZZ_CHECK(vc.variatorSliderValue == strength);
    return 0;
}
