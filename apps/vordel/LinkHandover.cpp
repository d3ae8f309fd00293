/*
 * Passes a preset link from a newly started program to one already running, over a Unix stream
 * socket. The sender writes the link, closes its writing side and waits for a one-byte answer. The
 * listener runs one thread that polls the socket and a wake pipe, reads one connection at a time
 * and gives each accepted link to the receiver. Starting fills the shared members before the
 * thread exists, and stopping joins the thread before closing what it uses.
 */
#include "apps/vordel/LinkHandover.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/Log.h"

namespace vordel {

namespace {

constexpr int kReadTimeoutMilliseconds = 1000;

std::optional<sockaddr_un> socketAddress(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The comparison is >= because the terminating zero must fit too: with Linux's 108-byte
    // sun_path, the longest accepted path has 107 bytes. A longer one is refused, not cut, since a
    // cut path would name another socket.
    if (text.size() >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

// The socket's folder, ours alone: made 0700, or an existing folder of ours
// that is no symbolic link, narrowed to 0700.
bool prepareFolder(const std::filesystem::path& folder) {
    // An existing folder is not a failure here; the checks below decide whether it is usable. Only
    // the last folder is created, so its parent must exist.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) return false;
    // The umask can take bits away from mkdir's mode, so even a new folder may need this chmod.
    if ((info.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0) return false;
    return true;
}

// send may accept only part of the data: if 1000 of 4096 bytes go out, the next round starts at
// byte 1000 with 3096 left. MSG_NOSIGNAL turns a closed peer into an error return instead of a
// SIGPIPE that would end the process.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = send(fd, data, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Returns a connected descriptor that the caller must close, or -1. Both the sender and the
// listener's check for a running program use it.
int connectTo(const std::filesystem::path& path) {
    const std::optional<sockaddr_un> address = socketAddress(path);
    if (!address) return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::optional<std::filesystem::path> defaultLinkSocketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') return std::nullopt;
    // With the variable set to /run/user/1000, the result is /run/user/1000/vordel/link.
    return std::filesystem::path(runtime) / "vordel" / "link";
}

bool sendLinkToRunningProgram(const std::filesystem::path& socket, const std::string& link) {
    // The same limit as the listener's, tested before connecting: 4096 bytes pass, 4097 do not.
    if (link.empty() || link.size() > kLongestLink) return false;
    const int fd = connectTo(socket);
    if (fd < 0) return false;
    // The link, then the end of our side; the listener answers one byte once it took it.
    bool taken = writeAll(fd, link.data(), link.size()) && shutdown(fd, SHUT_WR) == 0;
    if (taken) {
        pollfd wait{fd, POLLIN, 0};
        char answer = 0;
        // The wait of 2000 ms is twice the listener's reading time, leaving room for an answer to
        // a link that arrives late. A listener that refuses just closes, so recv returns 0 and the
        // result is false.
        taken = poll(&wait, 1, 2 * kReadTimeoutMilliseconds) == 1 && recv(fd, &answer, 1, 0) == 1 && answer == 'y';
    }
    close(fd);
    return taken;
}

// Destroying a std::thread that is still joinable would terminate the program, so the thread is
// joined first.
LinkListener::~LinkListener() { stop(); }

bool LinkListener::start(const std::filesystem::path& socketPath, Receiver receiver) {
    // A second start ends the earlier listening first, even if the new attempt then fails.
    stop();
    const std::optional<sockaddr_un> address = socketAddress(socketPath);
    if (!address || !prepareFolder(socketPath.parent_path())) {
        fnd::log("link socket: cannot use " + socketPath.string());
        return false;
    }
    // A socket left behind by a program that ended is removed; one that
    // answers belongs to a running program.
    struct stat info {};
    if (lstat(socketPath.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            fnd::log("link socket: " + socketPath.string() + " is not a socket");
            return false;
        }
        if (const int probe = connectTo(socketPath); probe >= 0) {
            close(probe);
            fnd::log("link socket: another program listens at " + socketPath.string());
            return false;
        }
        // bind fails when the path already exists, so the dead socket has to go first.
        unlink(socketPath.c_str());
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // The umask belongs to the whole process, so the old value returns right after bind.
    const mode_t previous = umask(0177);  // the socket is made 0600
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0;
    umask(previous);
    // The pipe is made last, so a failure at any of these steps leaves no pipe ends to close.
    if (!bound || chmod(socketPath.c_str(), 0600) != 0 || listen(fd, 4) != 0 || pipe2(wakeFds_, O_CLOEXEC) != 0) {
        fnd::log("link socket: cannot listen at " + socketPath.string() + ": " + std::strerror(errno));
        close(fd);
        return false;
    }
    // The thread reads these members, so they are set before it starts.
    path_ = socketPath;
    receiver_ = std::move(receiver);
    listenFd_ = fd;
    thread_ = std::thread([this] { serve(); });
    return true;
}

// Does nothing when not listening, so repeated calls are harmless. It must not be called from the
// receiver, which runs on the very thread joined here.
void LinkListener::stop() {
    if (listenFd_ < 0) return;
    const char wake = 0;
    (void)!write(wakeFds_[1], &wake, 1);
    // Joining comes before the closes; otherwise the thread could poll a closed descriptor or one
    // reused elsewhere.
    if (thread_.joinable()) thread_.join();
    close(listenFd_);
    close(wakeFds_[0]);
    close(wakeFds_[1]);
    listenFd_ = wakeFds_[0] = wakeFds_[1] = -1;
    unlink(path_.c_str());
}

void LinkListener::serve() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The wake pipe is looked at before the socket, so a stop wins over a connection that is
        // already waiting.
        if (fds[1].revents != 0) return;
        if (fds[0].revents & POLLIN) {
            const int connection = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                takeOne(connection);
                close(connection);
            }
        }
    }
}

void LinkListener::takeOne(int connection) {
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != getuid()) {
        fnd::log("link socket: a peer of another user was refused");
        return;
    }
    // One deadline for the whole link, so a peer that trickles bytes cannot hold the listener.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMilliseconds);
    std::string link;
    char buffer[1024];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{connection, POLLIN, 0};
        // Each wait gets only what remains of the deadline: after bytes at 400 ms, the next wait
        // lasts at most about 600 ms.
        if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) != 1) {
            fnd::log("link socket: the peer sent no link in time");
            return;
        }
        const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return;
        // A return of 0 means the sender has shut down its writing side, which is the only mark of
        // the link's end.
        if (got == 0) break;
        link.append(buffer, static_cast<std::size_t>(got));
        // Tested after each append, so the string never grows beyond 4096 + 1024 bytes.
        if (link.size() > kLongestLink) {
            fnd::log("link socket: a link longer than " + std::to_string(kLongestLink) + " bytes was refused");
            return;
        }
    }
    // The probe made by another program's start connects and closes without data, and ends here
    // without reaching the receiver.
    if (link.empty()) return;
    const char yes = 'y';
    // The answer goes out before the receiver runs, so the sender does not wait for the link to be
    // handled. 'y' means received, not processed.
    writeAll(connection, &yes, 1);
    receiver_(std::move(link));
}

}  // namespace vordel
