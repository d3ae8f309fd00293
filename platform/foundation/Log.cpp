#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

namespace fnd {

namespace {
// One lock for the console and every capture: lines from several threads
// never interleave and a capture is never read while it is written.
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
LogCapture* innermostCapture = nullptr;
thread_local HeldLines* innermostHold = nullptr;
}  // namespace

void log(std::string_view text) {
    if (innermostHold) {
        innermostHold->lines_.emplace_back(text);
        return;
    }
    std::lock_guard lock(logMutex());
    if (innermostCapture) {
        for (LogCapture* c = innermostCapture; c; c = c->previous_) c->lines_.emplace_back(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

LogCapture::LogCapture() {
    std::lock_guard lock(logMutex());
    previous_ = innermostCapture;
    innermostCapture = this;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(logMutex());
    // Captures usually end in reverse order, but unlink from anywhere in the chain.
    for (LogCapture** link = &innermostCapture; *link; link = &(*link)->previous_) {
        if (*link == this) {
            *link = previous_;
            break;
        }
    }
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(logMutex());
    return lines_;
}

bool LogCapture::contains(std::string_view line) const { return count(line) > 0; }

std::size_t LogCapture::count(std::string_view line) const {
    std::lock_guard lock(logMutex());
    return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
}

HeldLines::HeldLines() : previous_(innermostHold) { innermostHold = this; }

HeldLines::~HeldLines() { innermostHold = previous_; }

std::vector<std::string> HeldLines::take() { return std::exchange(lines_, {}); }

void LogCapture::clear() {
    std::lock_guard lock(logMutex());
    lines_.clear();
}

}  // namespace fnd
