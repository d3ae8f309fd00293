#include "platform/foundation/Paths.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <string>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

#include "platform/foundation/Log.h"

namespace fnd {

namespace {

struct Locations {
    std::mutex mutex;
    std::optional<fs::path> home;
};

Locations& locations() {
    static Locations l;
    return l;
}

std::string nonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

fs::path userHome() {
    if (std::string home = nonEmptyEnv("HOME"); !home.empty()) return home;
    std::string buffer(16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    std::error_code ec;
    return fs::current_path(ec);
}

fs::path executableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// "bundle" next to the executable, else beside its folder or the folder above
// (the build tree keeps programs one or two levels below the bundle).
fs::path findBundle() {
    const fs::path folder = executableFolder();
    std::error_code ec;
    for (const fs::path& candidate :
         {folder / "bundle", folder.parent_path() / "bundle", folder.parent_path().parent_path() / "bundle"}) {
        if (fs::is_directory(candidate, ec)) return candidate;
    }
    return folder / "bundle";
}

std::string errnoText(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// A name no other writer picks: pid, a counter and randomness.
fs::path temporarySibling(const fs::path& path) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    return path.parent_path() / ("." + path.filename().string() + ".tmp-" + std::to_string(getpid()) + "-" +
                                 std::to_string(counter++) + "-" + std::to_string(random() % 1000000007));
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes the rename itself durable; failure here does not undo the write.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

fs::path Paths::defaultHome() {
    // Relative XDG paths are to be ignored.
    if (fs::path xdg = nonEmptyEnv("XDG_DATA_HOME"); xdg.is_absolute()) return xdg / "vordel";
    return userHome() / ".local" / "share" / "vordel";
}

void Paths::setHome(const fs::path& home) {
    std::lock_guard lock(locations().mutex);
    locations().home = home.empty() ? std::nullopt : std::optional(home);
}

fs::path Paths::home() {
    {
        std::lock_guard lock(locations().mutex);
        if (locations().home) return *locations().home;
    }
    return defaultHome();
}

fs::path Paths::documents() { return home() / "Documents"; }
fs::path Paths::library() { return home() / "Library"; }
fs::path Paths::settingsFile() { return home() / "settings.json"; }

fs::path Paths::defaultBundle() { return findBundle(); }

void Paths::sweepStaleTemporaries() {
    fnd::sweepStaleTemporaries(home());
    fnd::sweepStaleTemporaries(documents(), true);
}

std::optional<fs::path> safeJoin(const fs::path& base, std::string_view relative) {
    if (relative.find('\0') != std::string_view::npos) return std::nullopt;
    if (!relative.empty() && relative.front() == '/') return std::nullopt;
    fs::path joined = base;
    while (!relative.empty()) {
        const std::size_t slash = relative.find('/');
        const std::string_view part = relative.substr(0, slash);
        relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") return std::nullopt;
        joined /= fs::path(std::string(part));
    }
    return joined;
}

bool writeFileAtomically(const fs::path& path, std::string_view bytes, std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    if (path.filename().empty()) return fail("no file name in " + path.string());

    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = temporarySibling(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(errnoText("cannot create a temporary file beside " + path.string(), errno));

    const bool written = writeAll(fd, bytes);
    int savedErrno = errno;
    const bool synced = written && ::fsync(fd) == 0;
    if (written && !synced) savedErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (synced && !closed) savedErrno = errno;
    if (!written || !synced || !closed) {
        ::unlink(temporary.c_str());
        return fail(errnoText("cannot write " + path.string(), savedErrno));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        savedErrno = errno;
        ::unlink(temporary.c_str());
        return fail(errnoText("cannot replace " + path.string(), savedErrno));
    }
    syncFolder(path.parent_path());
    return true;
}

std::optional<std::string> readFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string content;
    if (info.st_size > 0) content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

RegularFileRead readRegularFile(const fs::path& path, std::size_t maxBytes) {
    RegularFileRead read;
    // Non-blocking, so that opening a FIFO returns at once; the type is then
    // read from the opened file itself, so it cannot change in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT) read.refusal = errnoText("it cannot be opened", errno);
        return read;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        read.refusal = "it is not a regular file";
    } else if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        read.refusal = "it is larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        std::string content;
        content.reserve(static_cast<std::size_t>(info.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got == 0) break;
            if (got < 0) {
                if (errno == EINTR) continue;
                read.refusal = errnoText("it cannot be read", errno);
                break;
            }
            content.append(buffer, static_cast<std::size_t>(got));
            if (content.size() > maxBytes) {  // it grew while being read
                read.refusal = "it is larger than " + std::to_string(maxBytes) + " bytes";
                break;
            }
        }
        if (read.refusal.empty()) read.content = std::move(content);
    }
    ::close(fd);
    return read;
}

namespace {

// The writer's process id in a temporary's name, if it is one of ours.
std::optional<long> writerOfTemporary(std::string_view name) {
    const std::size_t tmp = name.rfind(".tmp-");
    if (!name.starts_with('.') || tmp == std::string_view::npos || tmp < 2) return std::nullopt;
    std::string_view rest = name.substr(tmp + 5);
    long numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::size_t end = i < 2 ? rest.find('-') : rest.size();
        const std::string_view digits = rest.substr(0, end);
        if (end == std::string_view::npos || digits.empty() || digits.size() > 18) return std::nullopt;
        for (const char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            numbers[i] = numbers[i] * 10 + (c - '0');
        }
        rest.remove_prefix(i < 2 ? end + 1 : end);
    }
    if (numbers[0] <= 0) return std::nullopt;
    return numbers[0];
}

bool processIsGone(long pid) {
    if (pid == static_cast<long>(getpid())) return false;
    if (pid > std::numeric_limits<pid_t>::max()) return true;  // no process has such an id
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

bool isAtomicWriteTemporaryName(std::string_view name) { return writerOfTemporary(name).has_value(); }

std::size_t sweepStaleTemporaries(const fs::path& folder, bool recursive) {
    std::size_t removed = 0;
    auto consider = [&](const fs::directory_entry& entry) {
        std::error_code ec;
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) return;
        const std::string name = entry.path().filename().string();
        const std::optional<long> writer = writerOfTemporary(name);
        if (!writer || !processIsGone(*writer)) return;
        if (fs::remove(entry.path(), ec)) {
            ++removed;
            log("removed the stale temporary file " + entry.path().string());
        }
    };
    std::error_code ec;
    if (recursive) {
        for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            consider(*it);
    } else {
        for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            consider(*it);
    }
    return removed;
}

}  // namespace fnd
