// A settings file from outside: loading never blocks, throws or keeps part of
// a damaged file; what loads is written back and reads back the same.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "fuzz/FuzzCheck.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

namespace {

namespace fs = std::filesystem;

// A folder of this process's own, in memory where the machine has it, removed as the process exits.
const fs::path& workFolder() {
    struct Folder {
        fs::path path;
        Folder() {
            std::error_code ec;
            const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path(ec);
            path = base / ("vordel-fuzz-settings-" + std::to_string(getpid()));
            fs::create_directories(path, ec);
        }
        ~Folder() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

bool sameValue(const fnd::UserDefaults::Value& a, const fnd::UserDefaults::Value& b) {
    if (a.index() != b.index()) return false;
    if (const double* x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        return (std::isnan(*x) && std::isnan(y)) || (*x == y && std::signbit(*x) == std::signbit(y));
    }
    return a == b;
}

void emptyWorkFolder() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(workFolder(), ec)) fs::remove_all(entry.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    emptyWorkFolder();
    const fs::path file = workFolder() / "settings.json";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fnd::LogCapture log;
    fnd::UserDefaults loaded(file);
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        // Set aside as damaged: nothing of it was kept, and one line said so.
        FUZZ_CHECK(loaded.keys().empty());
        FUZZ_CHECK(log.lines().size() == 1);
        return 0;
    }
    FUZZ_CHECK(log.lines().empty());

    const fs::path copy = workFolder() / "copy.json";
    {
        fnd::UserDefaults written(copy);
        for (const auto& [key, value] : loaded.values()) {
            std::visit(
                [&, &key = key](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, std::string>) written.setString(key, v);
                    else if constexpr (std::is_same_v<V, std::int64_t>) written.setInteger(key, v);
                    else if constexpr (std::is_same_v<V, double>) written.setDouble(key, v);
                    else written.setBool(key, v);
                },
                value);
        }
        FUZZ_CHECK(written.synchronize());
    }
    fnd::UserDefaults reread(copy);
    FUZZ_CHECK(log.lines().empty());
    FUZZ_CHECK(reread.values().size() == loaded.values().size());
    for (const auto& [key, value] : loaded.values()) {
        const auto back = reread.objectForKey(key);
        FUZZ_CHECK(back && sameValue(*back, value));
    }
    return 0;
}
