#pragma once
// One console line per event. Tests capture the lines.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

void log(std::string_view text);

// While alive, lines go to this capture instead of the console (thread-safe).
// Captures nest: every live capture records the line.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string> lines() const;
    bool contains(std::string_view line) const;      // an exact line
    std::size_t count(std::string_view line) const;  // exact lines
    void clear();
private:
    friend void log(std::string_view);
    LogCapture* previous_;
    std::vector<std::string> lines_;
};

// While alive, lines logged on this thread are held here, ahead of any
// capture or the console: work done on a helper thread can have its lines
// sent on later, in the order the work is handed over. Holds nest per thread.
class HeldLines {
public:
    HeldLines();
    ~HeldLines();
    HeldLines(const HeldLines&) = delete;
    HeldLines& operator=(const HeldLines&) = delete;
    // The lines held so far, in order; the hold keeps holding.
    std::vector<std::string> take();

private:
    friend void log(std::string_view);
    HeldLines* previous_;
    std::vector<std::string> lines_;
};

}  // namespace fnd
