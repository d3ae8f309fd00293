#pragma once
// Preset links handed from a second start of the program to the one already
// running, through a Unix socket in $XDG_RUNTIME_DIR/vordel (folder 0700,
// socket 0600). The listener takes peers of the same user only (SO_PEERCRED),
// one link per connection, at most kLongestLink bytes, read with a timeout.

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace vordel {

inline constexpr std::size_t kLongestLink = 4096;

// $XDG_RUNTIME_DIR/vordel/link, or none when the variable is unset or not absolute.
std::optional<std::filesystem::path> defaultLinkSocketPath();

// Sends the link to the program listening at `socket`; true when it took it.
bool sendLinkToRunningProgram(const std::filesystem::path& socket, const std::string& link);

class LinkListener {
public:
    // Called on the listener's thread; the program posts it to its main loop.
    using Receiver = std::function<void(std::string link)>;
    LinkListener() = default;
    ~LinkListener();
    LinkListener(const LinkListener&) = delete;
    LinkListener& operator=(const LinkListener&) = delete;

    // Binds the socket (a stale one left by a program that is gone is
    // replaced; one that answers is not) and starts listening. False, with
    // one log line, when it cannot.
    bool start(const std::filesystem::path& socket, Receiver receiver);
    void stop();
    bool isListening() const { return listenFd_ >= 0; }

private:
    void serve();
    void takeOne(int connection);

    std::filesystem::path path_;
    Receiver receiver_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace vordel
