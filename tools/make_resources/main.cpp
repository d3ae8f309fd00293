// make_resources: draws every picture of the bundle (film textures and logos,
// frameskins, vica skins, sample stills, marks) into a folder. Deterministic:
// every file comes from its own fixed seed. Files are drawn in parallel.
//
//   make_resources --bundle DIR --source RESOURCES_DIR [--only TEXT] [--jobs N]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/image/Image.h"
#include "tools/make_resources/Bundle.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: make_resources --bundle DIR --source RESOURCES_DIR [--only TEXT] [--jobs N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    art::Folders folders;
    std::string only;
    // hardware_concurrency may return 0 when the count is unknown, hence the minimum of 1.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Every option takes a value, so a last argument standing alone ends in the usage text.
        if (i + 1 >= argc) return usage();
        if (arg == "--bundle") folders.bundle = argv[++i];
        else if (arg == "--source") folders.source = argv[++i];
        else if (arg == "--only") only = argv[++i];
        else if (arg == "--jobs") threads = std::max(1, std::atoi(argv[++i]));
        else return usage();
    }
    if (folders.bundle.empty() || folders.source.empty()) return usage();

    art::Jobs jobs;
    art::addFilmTextures(jobs);
    art::addFilmLogos(jobs);
    art::addFrameskins(jobs);
    art::addVicas(jobs);
    art::addStills(jobs);
    art::addMarks(jobs);
    // TEXT is matched anywhere in a job's path. A vica skin's path is its folder, so
    // "vicas/nixtol" selects a whole skin, but "trigger.png" finds none of them.
    if (!only.empty()) std::erase_if(jobs, [&](const art::Job& j) { return j.path.find(only) == std::string::npos; });
    // Costly jobs start first, so that a long one is less likely to run on alone at the end.
    std::stable_sort(jobs.begin(), jobs.end(), [](const art::Job& a, const art::Job& b) { return a.cost > b.cost; });

    img::ensureVips();
    auto start = std::chrono::steady_clock::now();
    std::atomic<std::size_t> next{0};
    std::atomic<int> failures{0};
    std::mutex printing;
    auto worker = [&] {
        // Each index is handed out once, so workers share the list without a lock. The counter
        // runs past the end by one for each worker that stops.
        for (std::size_t i; (i = next++) < jobs.size();) {
            try {
                // An exception leaving a thread would end the whole program; caught here, it costs
                // one job and makes the exit status 1.
                jobs[i].make(folders, jobs[i].path);
            } catch (const std::exception& e) {
                std::lock_guard lock(printing);
                std::fprintf(stderr, "make_resources: %s: %s\n", jobs[i].path.c_str(), e.what());
                ++failures;
            }
        }
    };
    std::vector<std::thread> pool;
    // No more threads than jobs; with an empty list none start and the program exits with 0.
    for (unsigned t = 0; t < std::min<std::size_t>(threads, jobs.size()); ++t) pool.emplace_back(worker);
    for (auto& t : pool) t.join();

    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("make_resources: %zu files in %.1f s on %u threads\n", jobs.size(), seconds, threads);
    return failures == 0 ? 0 : 1;
}
