#pragma once
// Where the program keeps its files: the home folder (settings, documents,
// photo library), and where it looks for its bundle of read-only resources.

#include <filesystem>
#include <optional>
#include <string_view>

namespace fnd {

namespace fs = std::filesystem;

class Paths {
public:
    // $XDG_DATA_HOME/vordel (when absolute), else ~/.local/share/vordel.
    static fs::path defaultHome();

    // An empty path goes back to the default.
    static void setHome(const fs::path& home);

    static fs::path home();        // --home, else defaultHome()
    static fs::path documents();   // home/Documents
    static fs::path library();     // home/Library
    static fs::path settingsFile();  // home/settings.json
    // The first folder "bundle" found next to the executable, beside its
    // folder or beside the folder above: where the program looks when it is
    // given no --bundle. It keeps no state; the program hands the folder it
    // chose to everything that reads the bundle.
    static fs::path defaultBundle();
};

// Joins a relative path below `base`. Refuses (no result) an absolute part, a
// ".." component and NUL bytes, since outside input reaches some of the joins.
// Empty components and "." are dropped; an empty relative path gives `base`.
std::optional<fs::path> safeJoin(const fs::path& base, std::string_view relative);

// Writes `bytes` to `path` through a temporary file in the same folder that is
// flushed (fsync) and renamed over the old file; a failed write leaves the old
// file and removes the temporary one. The folder must exist. Nothing is logged:
// `error` describes the failure for the caller's line.
// readFile gives the whole content, no result when it cannot be read.
bool writeFileAtomically(const fs::path& path, std::string_view bytes, std::string* error = nullptr);
std::optional<std::string> readFile(const fs::path& path);

}  // namespace fnd
