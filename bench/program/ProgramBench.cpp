// The program's own speed: from nothing to the first frame of the camera
// screen (the window's first draw at a display scale of 2), and the demo
// script played headless at the rig's full 12 MP sensor size.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "apps/vordel/Program.h"
#include "apps/vordel/ScriptReader.h"
#include "apps/vordel/ScriptRunner.h"
#include "platform/foundation/Paths.h"

namespace {

namespace fs = std::filesystem;

fs::path freshFolder() {
    std::random_device seed;
    fs::path folder = fs::temp_directory_path() / ("vordel-bench-" + std::to_string(seed()));
    fs::create_directories(folder);
    return folder;
}

vordel::ProgramSetup setupIn(const fs::path& home, bool headless) {
    vordel::ProgramSetup setup;
    setup.home = home;
    setup.bundle = VORDEL_BUNDLE_DIR;
    setup.screen = {390, 844};
    setup.headless = headless;
    setup.location = dev::Coordinate{48.85, 2.35};  // as scripts/run plays the demo
    return setup;
}

void BM_LaunchToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        const fs::path home = freshFolder();  // a first launch each time
        {
            // Up to the first frame only: ending the program waits for the rig's full-size renders.
            const auto started = std::chrono::steady_clock::now();
            vordel::Program program(setupIn(home, /*headless=*/false));
            program.start();
            benchmark::DoNotOptimize(program.window().render(2.0));
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        }
        fs::remove_all(home);
    }
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_HeadlessDemoFullSensor(benchmark::State& state) {
    const std::string text = fnd::readFile(fs::path(VORDEL_SOURCE_DIR) / "scripts/demo.vscript").value();
    const auto commands = std::get<std::vector<vordel::ScriptCommand>>(vordel::readScript(text));
    for (auto _ : state) {
        const fs::path home = freshFolder();
        const fs::path previous = fs::current_path();
        fs::current_path(home);
        {
            vordel::Program program(setupIn(home / "home", /*headless=*/true));
            program.start();
            if (vordel::runScript(program, commands)) state.SkipWithError("the demo failed");
        }
        fs::current_path(previous);
        state.PauseTiming();
        fs::remove_all(home);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HeadlessDemoFullSensor)->Unit(benchmark::kMillisecond);

}  // namespace
