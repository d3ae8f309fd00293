#include "platform/foundation/Paths.h"

#include "FileSizeLimit.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using fnd::Paths;
using fnd::safeJoin;
namespace fs = std::filesystem;

TEST(SafeJoin, Table) {
    using namespace std::string_literals;
    const fs::path base = "/home/u/Documents";
    const std::pair<std::string, std::optional<fs::path>> cases[] = {
        {"", base},
        {"image_cache", base / "image_cache"},
        {"image_cache/raw_captures/231114-221320", base / "image_cache/raw_captures/231114-221320"},
        {"image_cache/raw_captures/", base / "image_cache/raw_captures"},
        {"a//b/./c", base / "a/b/c"},
        {"./a", base / "a"},
        {"..a/b..", base / "..a/b.."},
        {"...", base / "..."},
        {"/etc/passwd", std::nullopt},
        {"..", std::nullopt},
        {"../x", std::nullopt},
        {"a/../../x", std::nullopt},
        {"a/..", std::nullopt},
        {"a\0b"s, std::nullopt},
        {"a/\0"s, std::nullopt},
    };
    for (const auto& [relative, joined] : cases) EXPECT_EQ(safeJoin(base, relative), joined) << relative;
}

struct PathsTest : ::testing::Test {
    std::optional<std::string> savedXdg, savedHome;
    void SetUp() override {
        if (const char* v = std::getenv("XDG_DATA_HOME")) savedXdg = v;
        if (const char* v = std::getenv("HOME")) savedHome = v;
    }
    void TearDown() override {
        restore("XDG_DATA_HOME", savedXdg);
        restore("HOME", savedHome);
        Paths::setHome({});
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
};

TEST_F(PathsTest, HomeAndTheFoldersBelowIt) {
    setenv("HOME", "/h", 1);
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Paths::defaultHome(), "/h/.local/share/vordel");
    setenv("XDG_DATA_HOME", "relative/data", 1);  // ignored: not absolute
    EXPECT_EQ(Paths::defaultHome(), "/h/.local/share/vordel");
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(Paths::defaultHome(), "/data/vordel");
    EXPECT_EQ(Paths::home(), "/data/vordel");

    Paths::setHome("/run/home");
    EXPECT_EQ(Paths::home(), "/run/home");
    EXPECT_EQ(Paths::documents(), "/run/home/Documents");
    EXPECT_EQ(Paths::library(), "/run/home/Library");
    EXPECT_EQ(Paths::settingsFile(), "/run/home/settings.json");
    Paths::setHome({});
    EXPECT_EQ(Paths::home(), "/data/vordel");
}

TEST_F(PathsTest, DefaultBundleIsFoundNearTheExecutable) {
    const fs::path found = Paths::defaultBundle();
    const fs::path exeFolder = fs::read_symlink("/proc/self/exe").parent_path();
    EXPECT_EQ(found.filename(), "bundle");
    const fs::path owner = found.parent_path();
    EXPECT_TRUE(owner == exeFolder || owner == exeFolder.parent_path() ||
                owner == exeFolder.parent_path().parent_path())
        << found;
    // The build tree's bundle sits two levels above this test program.
    if (fs::is_directory(VORDEL_BUNDLE_DIR) && !fs::is_directory(exeFolder / "bundle") &&
        !fs::is_directory(exeFolder.parent_path() / "bundle")) {
        EXPECT_TRUE(fs::equivalent(found, VORDEL_BUNDLE_DIR));
    }
}

struct AtomicWriteTest : ::testing::Test {
    fnd::testing::TempFolder folder;
    fs::path file = folder / "data.bin";

    std::size_t entryCount() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()));
    }
};

TEST_F(AtomicWriteTest, WritesAndReplaces) {
    const std::string binary("a\0b\xff", 4);
    EXPECT_TRUE(fnd::writeFileAtomically(file, binary));
    EXPECT_EQ(fnd::readFile(file), binary);
    EXPECT_TRUE(fnd::writeFileAtomically(file, ""));
    EXPECT_EQ(fnd::readFile(file), "");
    const std::string large(3 << 20, 'z');
    EXPECT_TRUE(fnd::writeFileAtomically(file, large));
    EXPECT_EQ(fnd::readFile(file), large);
    EXPECT_EQ(entryCount(), 1u);
}

TEST_F(AtomicWriteTest, FailedWriteKeepsTheOldFileAndRemovesTheTemporaryOne) {
    ASSERT_TRUE(fnd::writeFileAtomically(file, "old"));
    std::string error;
    {
        fnd::testing::FileSizeLimit limit(1024);
        EXPECT_FALSE(fnd::writeFileAtomically(file, std::string(8192, 'n'), &error));
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(fnd::readFile(file), "old");
    EXPECT_EQ(entryCount(), 1u);
}

TEST_F(AtomicWriteTest, FailedRenameRemovesTheTemporaryFile) {
    const fs::path occupied = folder / "occupied";
    fs::create_directories(occupied / "child");  // a non-empty folder cannot be renamed over
    std::string error;
    EXPECT_FALSE(fnd::writeFileAtomically(occupied, "x", &error));
    EXPECT_NE(error.find("occupied"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(occupied / "child"));
    EXPECT_EQ(entryCount(), 1u);
}

TEST_F(AtomicWriteTest, MissingFolderOrNameFails) {
    EXPECT_FALSE(fnd::writeFileAtomically(folder / "missing/data.bin", "x"));
    EXPECT_FALSE(fnd::writeFileAtomically(folder.path() / "", "x"));
    EXPECT_EQ(entryCount(), 0u);
}

TEST_F(AtomicWriteTest, ReadFileOfWhatIsNoReadableFile) {
    EXPECT_FALSE(fnd::readFile(folder / "missing"));
    EXPECT_FALSE(fnd::readFile(folder.path()));
}

// The temporary name the atomic write gives `name`, as written by process `pid`.
std::string temporaryName(const std::string& name, long pid) {
    return "." + name + ".tmp-" + std::to_string(pid) + "-7-42";
}

// The id of a process that has ended.
pid_t endedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST_F(PathsTest, StartSweepsStaleTemporariesOfHomeAndEveryDocumentsFolder) {
    fnd::testing::TempFolder home;
    Paths::setHome(home.path());
    const pid_t ended = endedProcess();
    fs::create_directories(Paths::documents() / "cache" / "deep");
    struct Entry {
        fs::path path;
        bool stays;
    };
    const std::vector<Entry> entries = {
        {home / temporaryName("settings.json", ended), false},
        {Paths::documents() / "cache" / "deep" / temporaryName("a.jpg", ended), false},
        {Paths::documents() / temporaryName("b.txt", ended), false},
        {Paths::documents() / temporaryName("c.txt", getpid()), true},  // a write of this process
        {Paths::documents() / ".c.txt.tmp-1-2", true},                  // not our naming
        {Paths::documents() / "c.txt", true},
        {home / "Library" / temporaryName("library.sqlite", ended), true},  // the library sweeps its own
    };
    fs::create_directories(home / "Library");
    for (const Entry& e : entries) ASSERT_TRUE(fnd::writeFileAtomically(e.path, "half"));
    Paths::sweepStaleTemporaries();
    for (const Entry& e : entries) EXPECT_EQ(fs::exists(e.path), e.stays) << e.path;
}

TEST(TemporaryNames, OnlyOurOwnNaming) {
    const std::pair<const char*, bool> table[] = {
        {".a.jpg.tmp-12-0-99", true}, {".settings.json.tmp-1-2-3", true}, {"a.jpg.tmp-12-0-99", false},
        {".a.jpg.tmp-12-0", false},   {".a.jpg.tmp-12-0-x", false},       {".tmp-12-0-99", false},
        {".a.jpg.tmp-0-0-1", false},  {".a.jpg.tmp--1-0-1", false},       {".a.jpg.tmp-1-2-3-4", false},
    };
    for (const auto& [name, ours] : table) EXPECT_EQ(fnd::isAtomicWriteTemporaryName(name), ours) << name;
}

TEST_F(AtomicWriteTest, RegularFileReadRefusesWhatIsNoRegularFileOrTooLarge) {
    ASSERT_TRUE(fnd::writeFileAtomically(file, "12345"));
    EXPECT_EQ(fnd::readRegularFile(file, 5).content, "12345");
    const auto tooLarge = fnd::readRegularFile(file, 4);
    EXPECT_FALSE(tooLarge.content);
    EXPECT_FALSE(tooLarge.refusal.empty());
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    const auto fifo = fnd::readRegularFile(folder / "pipe", 100);  // returns at once
    EXPECT_FALSE(fifo.content);
    EXPECT_EQ(fifo.refusal, "it is not a regular file");
    const auto missing = fnd::readRegularFile(folder / "missing", 100);
    EXPECT_FALSE(missing.content);
    EXPECT_TRUE(missing.refusal.empty());
}

}  // namespace
