#include "platform/ui/RenderServer.h"

namespace ui {

RenderServer::RenderServer(double scale, Present present, std::function<Seconds()> clock, double frameInterval)
    : scale_(scale), present_(std::move(present)), clock_(std::move(clock)),
      interval_(frameInterval > 0 ? frameInterval : 1.0 / 60) {
    thread_ = std::thread([this] { run(); });
}

RenderServer::~RenderServer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void RenderServer::commit(std::shared_ptr<const LayerTreeSnapshot> tree) {
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(tree);
    }
    wake_.notify_all();
}

void RenderServer::run() {
    std::shared_ptr<const LayerTreeSnapshot> current;
    auto arrived = std::chrono::steady_clock::now();
    bool animating = false;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            auto ready = [&] { return stop_ || pending_ != nullptr; };
            if (animating) wake_.wait_for(lock, interval_, ready);
            else wake_.wait(lock, ready);
            if (stop_) return;
            if (pending_) {
                current = std::move(pending_);
                arrived = std::chrono::steady_clock::now();
            }
        }
        if (!current) continue;
        const Seconds t = clock_
                              ? clock_()
                              : current->committedAt +
                                    std::chrono::duration<double>(std::chrono::steady_clock::now() - arrived).count();
        {
            std::lock_guard frameLock(frameMutex_);
            if (renderer_.renderFrame(*current, t, scale_) && present_)
                present_(renderer_.frame(), renderer_.lastDamage());
        }
        animating = current->isAnimatingAt(t);
        {
            std::lock_guard lock(mutex_);
            ++frames_;
            lastTime_ = t;
        }
        drawn_.notify_all();
    }
}

std::uint64_t RenderServer::framesDrawn() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

bool RenderServer::waitForFrameAfter(std::uint64_t count, double realTimeout) const {
    std::unique_lock lock(mutex_);
    return drawn_.wait_for(lock, std::chrono::duration<double>(realTimeout), [&] { return frames_ > count; });
}

img::Image RenderServer::lastFrame() const {
    std::lock_guard frameLock(frameMutex_);
    return renderer_.image();
}

Seconds RenderServer::lastFrameTime() const {
    std::lock_guard lock(mutex_);
    return lastTime_;
}

}  // namespace ui
