#include "platform/foundation/UserDefaults.h"

#include "FileSizeLimit.h"
#include "TempFolder.h"
#include "platform/foundation/DateStamp.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using fnd::UserDefaults;
using fnd::testing::TempFolder;
namespace fs = std::filesystem;

struct Reading {
    const char* key;
    std::optional<std::string> text;
    std::int64_t integer;
    double real;
    bool boolean;
};

TEST(UserDefaultsReads, EachReaderOnEachStoredType) {
    UserDefaults store;
    store.setString("megapixels", "24");
    store.setString("pixels", "3000x");
    store.setString("word", "abc");
    store.setString("padded", "  -42.5kg");
    store.setString("yes", "YES");
    store.setString("true", "true");
    store.setString("one", "1");
    store.setString("no", "no");
    store.setString("zeros", "007");
    store.setString("empty", "");
    store.setString("huge", "99999999999999999999");
    store.setString("nan text", "nan");
    store.setInteger("seven", 7);
    store.setInteger("zero", 0);
    store.setDouble("ratio", 1.33);
    store.setDouble("negative", -2.75);
    store.setBool("on", true);
    store.setBool("off", false);

    const Reading table[] = {
        {"megapixels", "24", 24, 24.0, true},
        {"pixels", "3000x", 3000, 3000.0, true},
        {"word", "abc", 0, 0.0, false},
        {"padded", "  -42.5kg", -42, -42.5, true},
        {"yes", "YES", 0, 0.0, true},
        {"true", "true", 0, 0.0, true},
        {"one", "1", 1, 1.0, true},
        {"no", "no", 0, 0.0, false},
        {"zeros", "007", 7, 7.0, true},
        {"empty", "", 0, 0.0, false},
        {"huge", "99999999999999999999", std::numeric_limits<std::int64_t>::max(), 1e20, true},
        {"nan text", "nan", 0, 0.0, false},
        {"seven", "7", 7, 7.0, true},
        {"zero", "0", 0, 0.0, false},
        {"ratio", "1.33", 1, 1.33, true},
        {"negative", "-2.75", -2, -2.75, true},
        {"on", "1", 1, 1.0, true},
        {"off", "0", 0, 0.0, false},
        {"missing", std::nullopt, 0, 0.0, false},
    };
    for (const Reading& r : table) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(store.stringForKey(r.key), r.text);
        EXPECT_EQ(store.integerForKey(r.key), r.integer);
        EXPECT_DOUBLE_EQ(store.doubleForKey(r.key), r.real);
        EXPECT_EQ(store.boolForKey(r.key), r.boolean);
        EXPECT_EQ(store.hasKey(r.key), r.text.has_value());
    }
}

TEST(UserDefaultsReads, ReplacingAndRemoving) {
    UserDefaults store;
    store.setString("k", "text");
    store.setInteger("k", 5);
    EXPECT_EQ(store.objectForKey("k"), UserDefaults::Value(std::int64_t(5)));
    store.removeObjectForKey("k");
    EXPECT_FALSE(store.objectForKey("k"));
    EXPECT_TRUE(store.keys().empty());
    EXPECT_TRUE(store.synchronize());  // memory only
}

struct UserDefaultsFileTest : ::testing::Test {
    TempFolder folder;
    fs::path file = folder / "settings.json";
    fnd::LogCapture logs;

    void TearDown() override { fnd::setWallClock({}); }

    static void writeText(const fs::path& path, const std::string& text) {
        ASSERT_TRUE(fnd::writeFileAtomically(path, text));
    }
    std::vector<fs::path> folderEntries() const {
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(folder.path())) entries.push_back(entry.path().filename());
        std::sort(entries.begin(), entries.end());
        return entries;
    }
};

TEST_F(UserDefaultsFileTest, TypedValuesRoundTripThroughTheFile) {
    const std::pair<const char*, UserDefaults::Value> values[] = {
        {"text", std::string("jpg max")},
        {"number text", std::string("24")},
        {"unicode", std::string("caf\xc3\xa9 \"quoted\"\n")},
        {"integer", std::int64_t(7)},
        {"large integer", std::numeric_limits<std::int64_t>::max()},
        {"small integer", std::numeric_limits<std::int64_t>::min()},
        {"integral real", 1.0},
        {"real", 0.1 + 0.2},
        {"tiny real", 5e-324},
        {"negative zero", -0.0},
        {"infinity", std::numeric_limits<double>::infinity()},
        {"true", true},
        {"false", false},
    };
    {
        UserDefaults store(file);
        for (const auto& [key, value] : values)
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::string>) store.setString(key, v);
                    else if constexpr (std::is_same_v<T, std::int64_t>) store.setInteger(key, v);
                    else if constexpr (std::is_same_v<T, double>) store.setDouble(key, v);
                    else store.setBool(key, v);
                },
                value);
        store.setDouble("nan", std::nan(""));
        EXPECT_TRUE(store.synchronize());
    }
    UserDefaults reread(file);
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        const auto stored = reread.objectForKey(key);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->index(), value.index());
        EXPECT_EQ(*stored, value);
    }
    EXPECT_TRUE(std::signbit(std::get<double>(*reread.objectForKey("negative zero"))));
    EXPECT_TRUE(std::isnan(std::get<double>(*reread.objectForKey("nan"))));
    EXPECT_EQ(reread.keys().size(), std::size(values) + 1);
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(UserDefaultsFileTest, WritesOnlyWhenChangedAndInTheDestructor) {
    {
        UserDefaults store(file);
        EXPECT_TRUE(store.synchronize());
        EXPECT_FALSE(fs::exists(file));  // nothing changed, nothing written
        store.setString("a", "1");
    }
    ASSERT_TRUE(fs::exists(file));  // written by the destructor
    UserDefaults store(file);
    EXPECT_EQ(store.stringForKey("a"), "1");
    fs::remove(file);
    store.setString("a", "1");  // the same value is no change
    EXPECT_TRUE(store.synchronize());
    EXPECT_FALSE(fs::exists(file));
    store.setString("a", "2");
    EXPECT_TRUE(store.synchronize());
    EXPECT_EQ(UserDefaults(file).stringForKey("a"), "2");
}

TEST_F(UserDefaultsFileTest, CreatesTheFolderOfTheFile) {
    const fs::path nested = folder / "home/deeper/settings.json";
    {
        UserDefaults store(nested);
        store.setInteger("n", 3);
    }
    EXPECT_EQ(UserDefaults(nested).integerForKey("n"), 3);
}

TEST_F(UserDefaultsFileTest, FailedWriteKeepsTheOldFile) {
    {
        UserDefaults store(file);
        store.setString("kept", "old");
        ASSERT_TRUE(store.synchronize());
    }
    const auto before = fnd::readFile(file);
    {
        UserDefaults store(file);
        store.setString("big", std::string(64 * 1024, 'x'));
        {
            fnd::testing::FileSizeLimit limit(4096);
            EXPECT_FALSE(store.synchronize());
        }
        EXPECT_EQ(fnd::readFile(file), before);
        EXPECT_EQ(folderEntries(), std::vector<fs::path>{"settings.json"});  // no temporary file left
        EXPECT_EQ(logs.lines().size(), 1u);
        store.removeObjectForKey("big");
        store.setString("kept", "new");
        EXPECT_TRUE(store.synchronize());  // the next write goes through
    }
    EXPECT_EQ(UserDefaults(file).stringForKey("kept"), "new");
}

TEST_F(UserDefaultsFileTest, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    setenv("TZ", "UTC", 1);
    tzset();
    fnd::setWallClock([] { return std::chrono::system_clock::from_time_t(1700000000); });  // 2023-11-14 22:13:20
    const char* damaged[] = {
        "{\"a\": \"1\", ",  // cut short
        "",                 // empty
        "[\"a\", 1]",       // not an object
        "{\"a\": [1, 2]}",  // a value of no settings type
        "{\"a\": null}",
        "{\"a\": 18446744073709551615}",  // beyond a 64-bit integer
        "{\"a\": {\"real\": \"huge\"}}",
    };
    for (const char* content : damaged) {
        SCOPED_TRACE(content);
        writeText(file, content);
        logs.clear();
        {
            UserDefaults store(file);
            EXPECT_TRUE(store.keys().empty());
            EXPECT_EQ(logs.lines().size(), 1u);
            store.setString("fresh", "yes");
        }
        const fs::path aside = folder / "settings.json.damaged-231114-221320";
        EXPECT_EQ(fnd::readFile(aside), std::string(content));
        EXPECT_EQ(UserDefaults(file).stringForKey("fresh"), "yes");
        fs::remove(aside);
    }
}

TEST_F(UserDefaultsFileTest, SecondDamageInTheSameSecondGetsItsOwnName) {
    fnd::setWallClock([] { return std::chrono::system_clock::from_time_t(1700000000); });
    writeText(file, "first");
    { UserDefaults store(file); }
    writeText(file, "second");
    { UserDefaults store(file); }
    const std::string stamp = fnd::dateStamp(fnd::wallNow());
    EXPECT_EQ(fnd::readFile(folder / ("settings.json.damaged-" + stamp)), "first");
    EXPECT_EQ(fnd::readFile(folder / ("settings.json.damaged-" + stamp + "-2")), "second");
    EXPECT_FALSE(fs::exists(file));  // nothing changed, so nothing was written
}

TEST_F(UserDefaultsFileTest, UnreadableFileIsKeptAside) {
    fs::create_directory(file);  // a folder where the file should be
    {
        UserDefaults store(file);
        store.setInteger("n", 1);
    }
    EXPECT_EQ(UserDefaults(file).integerForKey("n"), 1);
    EXPECT_EQ(folderEntries().size(), 2u);
}

TEST_F(UserDefaultsFileTest, DamagedFileThatCannotMoveIsNeverWrittenOver) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    writeText(file, "{damaged");
    chmod(folder.path().c_str(), 0500);
    {
        UserDefaults store(file);
        store.setString("a", "b");
        EXPECT_FALSE(store.synchronize());
    }
    chmod(folder.path().c_str(), 0700);
    EXPECT_EQ(fnd::readFile(file), "{damaged");
}

TEST_F(UserDefaultsFileTest, WhatIsNoRegularFileOrTooLargeIsKeptAsideWithoutBlocking) {
    fnd::setWallClock([] { return std::chrono::system_clock::from_time_t(1700000000); });
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        // Opening a FIFO for reading waits for a writer for ever.
        {"fifo", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
        {"link to a fifo",
         [&] {
             ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
             fs::create_symlink(folder / "pipe", file);
         }},
        {"over 4 MB", [&] { writeText(file, "{\"a\": \"" + std::string((4 << 20) + 1, 'x') + "\"}"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        logs.clear();
        {
            UserDefaults store(file);
            EXPECT_TRUE(store.keys().empty());
            EXPECT_EQ(logs.lines().size(), 1u);
            store.setInteger("n", 1);
        }
        EXPECT_EQ(UserDefaults(file).integerForKey("n"), 1);
        std::size_t aside = 0;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            if (entry.path().filename().string().starts_with("settings.json.damaged-"))
                ++aside, fs::remove(entry.path());
        EXPECT_EQ(aside, 1u);
        fs::remove(file);
        fs::remove(folder / "pipe");
    }
}

TEST_F(UserDefaultsFileTest, AFileJustUnderTheCapIsRead) {
    writeText(file, "{\"a\": \"" + std::string((4 << 20) - 16, 'x') + "\"}");
    UserDefaults store(file);
    EXPECT_EQ(store.stringForKey("a")->size(), std::size_t((4 << 20) - 16));
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(UserDefaultsFileTest, KeysThatAreNoUtf8AreRefusedAndNoValueIsLost) {
    {
        UserDefaults store(file);
        store.setString("caf\xc3\xa9", "kept");
        logs.clear();
        store.setString("bad\xff", "one");
        store.setInteger("bad\xfe", 2);
        EXPECT_EQ(logs.lines().size(), 2u);
        EXPECT_FALSE(store.hasKey("bad\xff"));
        EXPECT_EQ(store.keys(), (std::vector<std::string>{"caf\xc3\xa9"}));
    }
    UserDefaults reloaded(file);
    EXPECT_EQ(reloaded.keys(), (std::vector<std::string>{"caf\xc3\xa9"}));
    EXPECT_EQ(reloaded.stringForKey("caf\xc3\xa9"), "kept");
}

TEST_F(UserDefaultsFileTest, OpeningRemovesTheStaleTemporariesOfInterruptedWrites) {
    // A process that has ended: a child that exited and was reaped.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child), alive = std::to_string(getpid());
    writeText(folder / (".settings.json.tmp-" + dead + "-3-12345"), "{\"half\": ");
    writeText(folder / (".settings.json.tmp-" + alive + "-0-1"), "in flight");  // this process is writing it
    writeText(folder / ".settings.json.tmp-notanumber", "someone else's");
    writeText(folder / "notes.tmp-1-2-3", "someone else's");
    logs.clear();
    UserDefaults store(file);
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(folderEntries(), (std::vector<fs::path>{".settings.json.tmp-" + alive + "-0-1",
                                                      ".settings.json.tmp-notanumber", "notes.tmp-1-2-3"}));
}

}  // namespace
