/*
 * These tests drive the socket handover, by which a second start of the program gives its link to
 * the one already running. A LinkListener bound inside a temporary runtime folder passes what it
 * receives to an Inbox, while links arrive from a forked run of the real program, from
 * sendLinkToRunningProgram or from a raw socket. Delivery does not happen on the test's own call
 * path, so tests wait on the Inbox before comparing. File modes, the length limit, leftover
 * sockets and the choice of socket path are checked too.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include "ProgramFixture.h"
#include "apps/vordel/LinkHandover.h"

namespace vordel {
namespace {

// Links the listener took, waited for in real time (they come from another process).
class Inbox {
public:
    // The returned function keeps a pointer to this Inbox, so it may only be called while the
    // Inbox exists. It locks because delivery can come while the test is inside waitFor.
    LinkListener::Receiver receiver() {
        return [this](std::string link) {
            std::lock_guard lock(mutex_);
            links_.push_back(std::move(link));
            arrived_.notify_all();
        };
    }
    // Returns as soon as count links are there, including ones that came before the call. After
    // five seconds it returns whatever has arrived, so a missing link shows up as a failed
    // comparison and not as a hang.
    std::vector<std::string> waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::seconds(5), [&] { return links_.size() >= count; });
        return links_;
    }
    std::vector<std::string> now() {
        std::lock_guard lock(mutex_);
        return links_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> links_;
};

// lstat looks at the path itself and does not follow a symbolic link. The mask drops the file type
// bits, so a socket can be compared with plain 0600.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// Runs the program itself with only a link: it hands the link over and ends.
int runProgramWithLink(const std::filesystem::path& runtime, const std::string& link) {
    const pid_t child = fork();
    if (child == 0) {
        // Set in the child only, so the test process keeps its own environment.
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // No shell is involved, so the & and % characters of a link reach the program unchanged.
        execl(VORDEL_PROGRAM, VORDEL_PROGRAM, link.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit keeps the forked copy from running the test process's
        // exit handlers.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal gives -1, which no normal exit status can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LinkHandover, ASecondStartOfTheProgramHandsItsLinkToTheRunningOne) {
    TemporaryFolder runtime;
    // Must be the path the program derives from XDG_RUNTIME_DIR, or the child would not find this
    // listener.
    const auto socket = runtime.path() / "vordel" / "link";
    Inbox inbox;
    LinkListener listener;
    ASSERT_TRUE(listener.start(socket, inbox.receiver()));
    EXPECT_EQ(modeOf(socket.parent_path()), 0700u);
    EXPECT_EQ(modeOf(socket), 0600u);

    const std::string link = "vordel://pst?ir=bomber%20baba&irm=0.5&fr=KD%20T32&frm=0.5";
    // Each run is waited for before the next begins, which fixes the order expected in the Inbox.
    EXPECT_EQ(runProgramWithLink(runtime.path(), link), 0);
    EXPECT_EQ(runProgramWithLink(runtime.path(), "http://vordel.example/pst?ir=none"), 0);
    EXPECT_EQ(inbox.waitFor(2), (std::vector<std::string>{link, "http://vordel.example/pst?ir=none"}));
}

TEST(LinkHandover, OneBoundedLinkPerConnection) {
    TemporaryFolder runtime;
    const auto socket = runtime.path() / "vordel" / "link";
    Inbox inbox;
    LinkListener listener;
    ASSERT_TRUE(listener.start(socket, inbox.receiver()));

    // One character over the limit is already refused on the sending side, so the listener's own
    // check needs the raw socket below.
    EXPECT_FALSE(sendLinkToRunningProgram(socket, std::string(kLongestLink + 1, 'a')));
    // A peer that sends more than a link's worth anyway is refused without an answer.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket.c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // The listener may close while this is still being written. MSG_NOSIGNAL turns that into an
    // error return, where SIGPIPE would end the test process.
    const std::string flood(3 * kLongestLink, 'x');
    (void)!send(fd, flood.data(), flood.size(), MSG_NOSIGNAL);
    // Ends the sending direction only, so the answer could still be read.
    shutdown(fd, SHUT_WR);
    char answer = 0;
    // 0 is an orderly close and -1 a reset connection; either way no answer byte came.
    EXPECT_LE(recv(fd, &answer, 1, 0), 0);
    close(fd);

    // The limit is inclusive: exactly kLongestLink characters pass.
    EXPECT_TRUE(sendLinkToRunningProgram(socket, std::string(kLongestLink, 'b')));
    EXPECT_TRUE(sendLinkToRunningProgram(socket, "vordel://pst?ir=dolce"));
    EXPECT_EQ(inbox.waitFor(2), (std::vector<std::string>{std::string(kLongestLink, 'b'), "vordel://pst?ir=dolce"}));
}

TEST(LinkHandover, AStaleSocketIsReplacedALiveOneIsNot) {
    TemporaryFolder runtime;
    const auto socket = runtime.path() / "vordel" / "link";
    EXPECT_FALSE(sendLinkToRunningProgram(socket, "vordel://pst?ir=dolce"));  // nobody listens

    {
        LinkListener first;
        Inbox inbox;
        ASSERT_TRUE(first.start(socket, inbox.receiver()));
        LinkListener second;
        EXPECT_FALSE(second.start(socket, inbox.receiver()));  // the first still answers
        EXPECT_TRUE(sendLinkToRunningProgram(socket, "vordel://pst?ir=a"));
        EXPECT_EQ(inbox.waitFor(1).size(), 1u);
    }
    // A socket file left behind by a program that ended without removing it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket.c_str());
    // bind creates the socket file and close leaves it there with nobody listening. bind also
    // fails on an existing path, so this shows that the file of the listener above was gone once
    // its block ended.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    close(fd);
    Inbox inbox;
    LinkListener again;
    EXPECT_TRUE(again.start(socket, inbox.receiver()));
    EXPECT_TRUE(sendLinkToRunningProgram(socket, "vordel://pst?ir=b"));
    EXPECT_EQ(inbox.waitFor(1), std::vector<std::string>{"vordel://pst?ir=b"});
}

TEST(LinkHandover, AFolderOfWrongModeIsNarrowedAndAFileInTheWayRefused) {
    TemporaryFolder runtime;
    const auto folder = runtime.path() / "vordel";
    std::filesystem::create_directories(folder);
    // Set explicitly because the mode create_directories gives depends on the umask.
    chmod(folder.c_str(), 0755);
    Inbox inbox;
    LinkListener listener;
    ASSERT_TRUE(listener.start(folder / "link", inbox.receiver()));
    EXPECT_EQ(modeOf(folder), 0700u);
    listener.stop();
    EXPECT_FALSE(std::filesystem::exists(folder / "link"));

    { std::ofstream(folder / "link") << "not a socket"; }
    // Only a socket may be replaced; an ordinary file at the path makes start fail.
    EXPECT_FALSE(listener.start(folder / "link", inbox.receiver()));
}

TEST(LinkHandover, SocketPathFollowsTheRuntimeFolder) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied because the setenv calls below may invalidate the pointer getenv returned.
    const std::string kept = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    EXPECT_EQ(defaultLinkSocketPath(), std::filesystem::path("/run/user/1000/vordel/link"));
    setenv("XDG_RUNTIME_DIR", "relative", 1);
    EXPECT_EQ(defaultLinkSocketPath(), std::nullopt);
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(defaultLinkSocketPath(), std::nullopt);
    // If the variable was unset at first, the unsetenv above has already restored that state.
    if (saved) setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
}

}  // namespace
}  // namespace vordel
