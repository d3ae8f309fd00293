#pragma once
// The window: the root of a view tree. It holds the root view, turns touches
// into hit-tested touches for its gesture engine and views, and draws the
// tree: on a render thread of its own once started, from the tree it commits
// at the end of every turn of its run loop; headless, by a screenshot at the
// loop's time through the same renderer. All timing goes through its run loop
// (the main loop by default). Touches that no view takes come up the chain to
// the root view and on to the handlers its controller sets.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/foundation/RunLoop.h"
#include "platform/image/Image.h"
#include "platform/ui/GestureEngine.h"
#include "platform/ui/RenderServer.h"
#include "platform/ui/View.h"

namespace ui {

class Window : public View {
public:
    explicit Window(const Rect& frame, fnd::RunLoop* loop = nullptr);
    ~Window() override;

    fnd::RunLoop& runLoop() const { return loop_; }

    // The root view fills the window.
    void setRootView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& rootView() const { return rootView_; }

    // Touches of one finger each, in window coordinates, timed by the loop.
    void touchDown(Point point, int finger = 0);
    void touchMove(Point point, int finger = 0);
    void touchUp(Point point, int finger = 0);
    void touchCancel(int finger = 0);
    bool isTouching(int finger = 0) const { return fingers_.count(finger) > 0; }

    GestureEngine& gestures() { return gestures_; }

    // The root view's controller's touch handlers: the touches that reach the
    // root view and that it passes on. An empty handler drops the phase.
    struct TouchHandlers {
        std::function<void(const Touch&, const Event&)> began, moved, ended, cancelled;
    };
    void setControllerTouchHandlers(TouchHandlers handlers) { controllerTouches_ = std::move(handlers); }

    void touchBegan(const Touch& touch, const Event& event) override;
    void touchMoved(const Touch& touch, const Event& event) override;
    void touchEnded(const Touch& touch, const Event& event) override;
    void touchCancelled(const Touch& touch, const Event& event) override;

    // The tree committed now and drawn at the loop's time.
    img::Image render(double scale = 2.0);
    bool writeScreenshot(const std::filesystem::path& path, double scale = 2.0);

    // Starts the render thread at `scale`, handing it each frame; from then on
    // the tree is committed at the end of every turn of the window's loop.
    void startRendering(double scale = 2.0, RenderServer::Present present = {});
    void stopRendering();
    RenderServer* renderServer() const { return server_.get(); }
    // Commits the tree to the render thread now (nothing when it is not started).
    void commit();

private:
    struct Finger {
        Touch touch;
    };
    Touch next(int finger, Point point, TouchPhase phase);

    fnd::RunLoop& loop_;
    GestureEngine gestures_;
    TouchHandlers controllerTouches_;
    std::shared_ptr<View> rootView_;
    std::map<int, Finger> fingers_;
    int nextTouchId_ = 1;
    std::unique_ptr<RenderServer> server_;
    double renderScale_ = 2.0;
    std::optional<std::uint64_t> commitObserver_;
};

}  // namespace ui
