#include <mutex>

#include <vips/vips.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/foundation/Log.h"
#include "platform/image/Image.h"

namespace img {

void ensureVips() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (VIPS_INIT("vordel") != 0) {
            fnd::log("libvips could not start");
            vips_error_clear();
            return;
        }
        // 0 means VIPS_CONCURRENCY from the environment, else one worker per core.
        vips_concurrency_set(0);
        // Every image is computed once; the operation cache would only keep
        // references to buffers that callers free (and could match a reused one).
        vips_cache_set_max(0);
        // A failing load warns and then fails; the failure is the one line we log.
        g_log_set_handler(
            "VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
#if defined(__GLIBC__)
        // Renders and canvases make and drop buffers of tens of megabytes.
        // glibc maps each of those afresh, and faulting in the pages of a
        // 12-megapixel picture costs more than drawing it; kept in the heap,
        // the pages are reused. The heap's top is kept as well, up to a
        // treatment's whole working set at 12 MP: handed back whenever the
        // last buffer made is freed, it was handed back on the calling thread
        // between a treatment's steps and faulted in again by the next ones
        // (a fifth of the recipes' time). The capture road hands it back
        // between its photos (capture::releaseFreedMemory).
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
        // An operation's class is made on its first lookup by name, and that
        // lookup makes every class it walks past (a few milliseconds): made
        // here with the library, not in the first picture's treatment.
        vips_class_map_all(
            g_type_from_name("VipsOperation"), [](VipsObjectClass*, void*) -> void* { return nullptr; }, nullptr);
    });
}

}  // namespace img
