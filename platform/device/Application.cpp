#include "platform/device/Application.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <thread>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

extern char** environ;

namespace dev {

namespace {

constexpr std::size_t kLongestAddress = 8192;

bool isUrlCharacter(unsigned char c) { return std::isalnum(c) || std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr; }

bool isHostCharacter(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.'; }

bool isValidHost(const std::string& host) {
    if (host.empty()) return false;
    if (host.front() == '[')  // an IPv6 literal
        return host.size() > 2 && host.back() == ']' && std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
                   return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
               });
    return host.front() != '-' && host.front() != '.' &&
           std::all_of(host.begin(), host.end(), [](char c) { return isHostCharacter(static_cast<unsigned char>(c)); });
}

}  // namespace

bool isOpenableOutside(const fnd::Url& url, std::string* reason) {
    auto refuse = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    if (url.scheme() != "http" && url.scheme() != "https") return refuse("only http and https addresses open outside");
    if (!isValidHost(url.host())) return refuse("the address has no valid host");
    const std::string text = url.absoluteString();
    if (text.size() > kLongestAddress) return refuse("the address is too long");
    if (!std::all_of(text.begin(), text.end(), [](char c) { return isUrlCharacter(static_cast<unsigned char>(c)); }))
        return refuse("the address holds characters that must be escaped");
    return true;
}

bool launchWithXdgOpen(const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        fnd::log(std::string("cannot start xdg-open: ") + std::strerror(error));
        return false;
    }
    // Reaped aside so that no zombie stays behind; xdg-open returns quickly.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

Application& Application::shared() {
    static Application application;
    return application;
}

Application::Application() { reset(); }

void Application::reset() {
    settingsHandler_ = nullptr;
    launcher_ = launchWithXdgOpen;
}

bool Application::openURL(const fnd::Url& url) {
    const std::string text = url.absoluteString();
    if (text == kOpenSettingsURLString) {
        if (!settingsHandler_) {
            fnd::log("no settings page to open");
            return false;
        }
        settingsHandler_();
        return true;
    }
    std::string reason;
    if (!isOpenableOutside(url, &reason)) {
        fnd::log("refusing to open " + text + ": " + reason);
        return false;
    }
    return launcher_ && launcher_(text);
}

bool Application::canOpenURL(const fnd::Url& url) const {
    if (url.absoluteString() == kOpenSettingsURLString) return static_cast<bool>(settingsHandler_);
    return launcher_ && isOpenableOutside(url);
}

void Application::openURL(const fnd::Url& url, const std::map<std::string, std::string>&,
                          std::function<void(bool)> completion) {
    const bool opened = openURL(url);
    if (completion) fnd::RunLoop::main().post([completion = std::move(completion), opened] { completion(opened); });
}

}  // namespace dev
