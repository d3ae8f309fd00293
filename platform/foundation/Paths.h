#pragma once
// Where the program keeps its files: the home folder (settings, documents,
// photo library), and where it looks for its bundle of read-only resources.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

namespace fs = std::filesystem;

class Paths {
public:
    // $XDG_DATA_HOME/vordel (when absolute), else ~/.local/share/vordel.
    static fs::path defaultHome();

    // An empty path goes back to the default.
    static void setHome(const fs::path& home);

    static fs::path home();          // --home, else defaultHome()
    static fs::path documents();     // home/Documents
    static fs::path library();       // home/Library
    static fs::path settingsFile();  // home/settings.json
    // The first folder "bundle" found next to the executable, beside its
    // folder or beside the folder above: where the program looks when it is
    // given no --bundle. It keeps no state; the program hands the folder it
    // chose to everything that reads the bundle.
    static fs::path defaultBundle();

    // Removes the stale temporaries of interrupted atomic writes in the
    // folders the program writes (home, and the documents folder with every
    // folder below it); for the program's start.
    static void sweepStaleTemporaries();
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

// readFile for files that outside hands may have replaced: only a regular
// file (or a link to one) of at most `maxBytes` is read, and a FIFO or device
// never blocks the caller. `refusal` says why there is no content; it stays
// empty when the file does not exist.
struct RegularFileRead {
    std::optional<std::string> content;
    std::string refusal;
};
RegularFileRead readRegularFile(const fs::path& path, std::size_t maxBytes);

// writeFileAtomically's temporaries are ".<name>.tmp-<pid>-<n>-<random>".
// One is stale once the process that wrote it is gone: a write cut off by a
// kill. sweepStaleTemporaries removes those of `folder` (and of the folders
// below it when `recursive`), logging one line per file, and returns how many.
bool isAtomicWriteTemporaryName(std::string_view name);
std::size_t sweepStaleTemporaries(const fs::path& folder, bool recursive = false);

}  // namespace fnd
