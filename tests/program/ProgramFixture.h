#pragma once
// A headless program on a temporary home and the build's bundle, with a
// small sensor so shots stay cheap.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>

#include "apps/vordel/Program.h"

namespace vordel {

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("vordel-program-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline ProgramSetup testSetup(const std::filesystem::path& home, bool headless = true) {
    ProgramSetup setup;
    setup.home = home;
    setup.bundle = VORDEL_BUNDLE_DIR;
    setup.screen = PixelSize{390, 844};
    setup.sensor = PixelSize{64, 48};
    setup.headless = headless;
    return setup;
}

}  // namespace vordel
