#pragma once
// The window's render thread, as the phone's render server: it draws the
// layer tree last committed by the main loop, frame after frame while
// anything in it animates (at its own pace, not the main loop's, so a spinner
// keeps turning while the main loop works for seconds), and hands each frame
// to whoever shows it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/Render.h"

namespace ui {

class RenderServer {
public:
    // Called on the render thread with each frame drawn and the pixels that changed.
    using Present = std::function<void(cairo_surface_t* frame, const std::vector<PixelRect>& damage)>;
    // Frames are timed by `clock` when given (it must be safe on any thread);
    // otherwise by the snapshot's commit time plus the real time since it came.
    explicit RenderServer(double scale, Present present = {}, std::function<Seconds()> clock = {},
                          double frameInterval = 1.0 / 60);
    ~RenderServer();
    RenderServer(const RenderServer&) = delete;
    RenderServer& operator=(const RenderServer&) = delete;

    // Thread-safe: the tree to draw from now on (a frame follows at once).
    void commit(std::shared_ptr<const LayerTreeSnapshot> tree);

    std::uint64_t framesDrawn() const;
    // Waits up to `realTimeout` seconds for a frame after the first `count`; false on timeout.
    bool waitForFrameAfter(std::uint64_t count, double realTimeout) const;
    // A copy of the last frame and the time it shows.
    img::Image lastFrame() const;
    Seconds lastFrameTime() const;

private:
    void run();

    const double scale_;
    const Present present_;
    const std::function<Seconds()> clock_;
    const std::chrono::duration<double> interval_;

    mutable std::mutex mutex_;
    mutable std::condition_variable wake_, drawn_;
    std::shared_ptr<const LayerTreeSnapshot> pending_;
    bool stop_ = false;
    std::uint64_t frames_ = 0;
    Seconds lastTime_ = 0;

    mutable std::mutex frameMutex_;  // the renderer's frame, between the thread and lastFrame
    Renderer renderer_;
    std::thread thread_;
};

}  // namespace ui
