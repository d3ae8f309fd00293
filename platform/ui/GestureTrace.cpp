/*
 * Writes gesture decisions to the log behind one process-wide switch, which the environment sets
 * at first use and a call can change later.
 */
#include "platform/ui/GestureTrace.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/Log.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

namespace ui {
namespace {

std::atomic<bool>& traceFlag() {
    static std::atomic<bool> flag = [] {
        const char* value = std::getenv("VORDEL_GESTURE_TRACE");
        // Only exactly "1" turns it on; "true" or an unset variable leaves it off.
        return value && std::strcmp(value, "1") == 0;
    }();
    return flag;
}

}  // namespace

// Relaxed order is enough: the flag guards no other data.
bool isGestureTraceEnabled() { return traceFlag().load(std::memory_order_relaxed); }

void setGestureTraceEnabled(bool enabled) { traceFlag().store(enabled, std::memory_order_relaxed); }

void traceGesture(std::string_view text) {
    if (!isGestureTraceEnabled()) return;
    std::string line = "gesture: ";
    line += text;
    fnd::log(line);
}

std::string traceName(const GestureRecognizer& recognizer) {
    std::string name = recognizer.describe();
    // After a detach there is no view, and the description stands alone.
    if (const View* view = recognizer.view()) name += " on view " + std::to_string(view->tag());
    return name;
}

}  // namespace ui
