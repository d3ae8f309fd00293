#include "platform/foundation/DateStamp.h"

#include "platform/foundation/Log.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace fnd {

namespace {
std::mutex wallClockMutex;
std::function<WallTime()> wallClockSource;
}  // namespace

WallTime wallNow() {
    std::function<WallTime()> source;
    {
        std::lock_guard lock(wallClockMutex);
        source = wallClockSource;
    }
    return source ? source() : std::chrono::system_clock::now();
}

void setWallClock(std::function<WallTime()> source) {
    std::lock_guard lock(wallClockMutex);
    wallClockSource = std::move(source);
}

std::string dateStamp(WallTime t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) {
        log("dateStamp: no local time for " + std::to_string(static_cast<long long>(seconds)));
        return "000000-000000";
    }
    const int year = ((local.tm_year + 1900) % 100 + 100) % 100;
    char text[80];
    std::snprintf(text, sizeof text, "%02d%02d%02d-%02d%02d%02d", year, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec);
    return text;
}

}  // namespace fnd
