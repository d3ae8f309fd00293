/*
 * Feeds touches into a view tree and brings its pictures out, both timed by one run loop. A finger
 * has an entry in fingers_ from touchDown until touchUp or touchCancel; each step stamps the
 * touch, passes it to the gesture engine and lays the tree out again. Pictures leave by commits
 * while a render server exists, or by render, which needs none.
 */
#include "platform/ui/Window.h"

#include "platform/ui/Render.h"

namespace ui {

Window::Window(const Rect& frame, fnd::RunLoop* loop)
    : View(frame), loop_(loop ? *loop : fnd::RunLoop::main()), gestures_(loop_) {
    setBackgroundColor(Color::black());
}

// The end-of-turn observer holds a bare this, so it must be off the loop before the window goes.
Window::~Window() { stopRendering(); }

// Starting again replaces the old server and observer. The closing commit gives the new server a
// tree without waiting for a turn to end.
void Window::startRendering(double scale, RenderServer::Present present) {
    stopRendering();
    renderScale_ = scale;
    // A virtual clock is the main thread's to move: the render thread times
    // its frames from each commit instead.
    std::function<Seconds()> clock;
    if (!loop_.clock().isVirtual()) clock = [this] { return loop_.now(); };
    server_ = std::make_unique<RenderServer>(scale, std::move(present), std::move(clock));
    commitObserver_ = loop_.addEndOfTurnObserver([this] { commit(); });
    commit();
}

void Window::stopRendering() {
    if (commitObserver_) loop_.removeEndOfTurnObserver(*commitObserver_);
    commitObserver_.reset();
    server_.reset();
}

void Window::commit() {
    if (server_) server_->commit(commitLayerTree(layer(), renderScale_, loop_.now()));
}

void Window::setRootView(std::shared_ptr<View> view) {
    if (rootView_) rootView_->removeFromSuperview();
    rootView_ = std::move(view);
    if (!rootView_) return;
    rootView_->setFrame(Rect(Point{}, bounds().size));
    addSubview(rootView_);
}

// For Began the previous location is the point itself, so the first step is zero; later it is the
// last location: a move from (10, 10) to (14, 10) reports (10, 10). The lookup would create a
// missing finger, so callers make sure of the entry first.
Touch Window::next(int finger, Point point, TouchPhase phase) {
    Touch& touch = fingers_[finger].touch;
    touch.previousLocation = phase == TouchPhase::Began ? point : touch.location;
    touch.location = point;
    touch.phase = phase;
    touch.timestamp = loop_.now();
    return touch;
}

void Window::touchDown(Point point, int finger) {
    // A finger already down is ended where it last was, so its old touch does not stay open.
    if (isTouching(finger)) touchUp(fingers_[finger].touch.location, finger);
    // Hit testing reads frames, so pending layout has to run first.
    layoutIfNeeded();
    auto hit = hitTest(point);
    Finger& f = fingers_[finger];
    f.touch = Touch{};
    f.touch.id = nextTouchId_++;
    f.touch.view = hit;
    Touch touch = next(finger, point, TouchPhase::Began);
    gestures_.touchBegan(touch, hit);
    layoutIfNeeded();
}

void Window::touchMove(Point point, int finger) {
    if (!isTouching(finger)) return;
    Touch touch = next(finger, point, TouchPhase::Moved);
    gestures_.touchMoved(touch);
    layoutIfNeeded();
}

void Window::touchUp(Point point, int finger) {
    if (!isTouching(finger)) return;
    Touch touch = next(finger, point, TouchPhase::Ended);
    // The entry goes before the engine is told, so a handler asking isTouching finds the finger
    // up; the touch itself travels on as a copy.
    fingers_.erase(finger);
    gestures_.touchEnded(touch);
    layoutIfNeeded();
}

void Window::touchCancel(int finger) {
    if (!isTouching(finger)) return;
    Touch touch = next(finger, fingers_[finger].touch.location, TouchPhase::Cancelled);
    fingers_.erase(finger);
    gestures_.touchCancelled(touch);
    layoutIfNeeded();
}

void Window::touchBegan(const Touch& touch, const Event& event) {
    if (controllerTouches_.began) controllerTouches_.began(touch, event);
}
void Window::touchMoved(const Touch& touch, const Event& event) {
    if (controllerTouches_.moved) controllerTouches_.moved(touch, event);
}
void Window::touchEnded(const Touch& touch, const Event& event) {
    if (controllerTouches_.ended) controllerTouches_.ended(touch, event);
}
void Window::touchCancelled(const Touch& touch, const Event& event) {
    if (controllerTouches_.cancelled) controllerTouches_.cancelled(touch, event);
}

img::Image Window::render(double scale) { return renderView(*this, scale, loop_.now()); }

bool Window::writeScreenshot(const std::filesystem::path& path, double scale) { return writePNG(render(scale), path); }

}  // namespace ui
