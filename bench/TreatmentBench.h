#pragma once
// What the treatment benchmarks share: the 12-megapixel picture they treat,
// the process's memory and CPU figures, and calls run in a fresh process.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/image/Image.h"

namespace bench {

// The picture's size: 12 megapixels, or 24 (both 4:3) once `useTwentyFourMegapixels`
// has been called, before the picture's first use.
struct PictureSize {
    int width = 4032, height = 3024;
};
inline PictureSize& pictureSize() {
    static PictureSize size;
    return size;
}
inline void useTwentyFourMegapixels() { pictureSize() = {5664, 4248}; }

// A photograph-like picture: smooth colour fields with fine grain, so that
// halftones, edges, textures and JPEG copies have something to work on.
inline const img::Image& benchPicture() {
    static const img::Image picture = [] {
        const int w = pictureSize().width, h = pictureSize().height;
        img::PixelBytes rgba(static_cast<std::size_t>(w) * h * 4, 0);
        std::mt19937 grain(7);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                int n = static_cast<int>(grain() % 24);
                p[0] = static_cast<std::uint8_t>(std::min(255, 30 + 200 * x / w + n));
                p[1] = static_cast<std::uint8_t>(std::min(255, 40 + 160 * y / h + n));
                p[2] = static_cast<std::uint8_t>(std::min(255, 220 - 180 * (x + y) / (w + h) + n));
                p[3] = 255;
            }
        return img::Image::fromRGBA(w, h, std::move(rgba));
    }();
    return picture;
}

// Starts the kernel's high-water mark afresh.
inline void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A "VmHWM:" or "VmRSS:" figure of this process, in MB.
inline double statusMB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            double kB = 0;
            status >> kB;
            return kB / 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// CPU time of every thread of this process.
inline double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs this program again with `arguments` and gives what it printed, or
// nothing when it could not start or did not end well.
inline std::optional<std::string> outputOfFreshProcess(std::vector<std::string> arguments) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = "/proc/self/exe";
    std::vector<char*> argv = {self.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string printed;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return printed;
}

// FNV-1a over a bitmap's size and bytes: equal hashes say a change left a result alone.
inline std::uint64_t pixelHash(const img::Bitmap& bitmap) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](const std::uint8_t* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    const std::int32_t size[2] = {bitmap.width, bitmap.height};
    mix(reinterpret_cast<const std::uint8_t*>(size), sizeof size);
    mix(bitmap.rgba.data(), bitmap.rgba.size());
    return h;
}

}  // namespace bench
