/*
 * Runs the program in an SDL window with two threads at work. The main thread polls events, turns
 * them into touches and program calls, shows the newest frame and gives the run loop one turn,
 * until a quit or the frame limit. The render thread passes each drawn frame to a presenter, which
 * copies the changed pixels into a buffer under a mutex. The main thread uploads from that buffer,
 * so the render thread makes no SDL calls here.
 */
#include "apps/vordel/WindowShell.h"

#include <SDL.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/ui/Render.h"

namespace vordel {

namespace {

// Local time to the second, so two screenshots within one second get the same name.
std::string screenshotName() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    return std::string("vordel-") + stamp + ".png";
}

// Between the window's render thread and the SDL window: the render thread
// hands over each frame it drew with the pixels that changed; the main
// thread uploads only those into the texture and shows it.
class FramePresenter {
public:
    FramePresenter(SDL_Renderer* renderer, fnd::RunLoop& loop) : renderer_(renderer), loop_(loop) {}
    ~FramePresenter() {
        if (texture_) SDL_DestroyTexture(texture_);
    }

    // Render thread.
    void take(cairo_surface_t* frame, const std::vector<ui::PixelRect>& damage) {
        // Cairo may still hold pending drawing; the flush makes the bytes read below complete.
        cairo_surface_flush(frame);
        const int width = cairo_image_surface_get_width(frame);
        const int height = cairo_image_surface_get_height(frame);
        const int stride = cairo_image_surface_get_stride(frame);
        const unsigned char* data = cairo_image_surface_get_data(frame);
        if (!data || width <= 0 || height <= 0) return;
        {
            std::lock_guard lock(mutex_);
            // The first frame counts as a size change too, since width_ and height_ start at 0. A
            // buffer of another size cannot be patched, so the whole frame is copied.
            const bool whole = width != width_ || height != height_;
            if (whole) {
                width_ = width;
                height_ = height;
                stride_ = stride;
                pixels_.assign(data, data + std::size_t(stride) * height);
                dirty_ = ui::PixelRect{0, 0, width, height};
            } else {
                for (const ui::PixelRect& area : damage) {
                    // Clamped to the frame, so that a damage area reaching past an edge does not
                    // index outside the buffers: x from -5 to 20 becomes 0 to 20.
                    const ui::PixelRect r{std::max(0, area.x0), std::max(0, area.y0), std::min(width, area.x1),
                                          std::min(height, area.y1)};
                    if (r.isEmpty()) continue;
                    // Row by row, because stride may exceed the row's pixels; at 4 bytes a pixel,
                    // x 10 to 14 is 16 bytes from byte 40.
                    for (int y = r.y0; y < r.y1; ++y)
                        std::memcpy(&pixels_[std::size_t(y) * stride_ + r.x0 * 4],
                                    data + std::size_t(y) * stride + r.x0 * 4, std::size_t(r.x1 - r.x0) * 4);
                    // Several frames can arrive before one is shown, so their areas grow into one
                    // bounding box until the next upload. (0, 0, 10, 10) and (50, 50, 60, 60) give
                    // (0, 0, 60, 60); the pixels between are current too, as the buffer holds the
                    // whole frame.
                    dirty_ = dirty_.isEmpty() ? r
                                              : ui::PixelRect{std::min(dirty_.x0, r.x0), std::min(dirty_.y0, r.y0),
                                                              std::max(dirty_.x1, r.x1), std::max(dirty_.y1, r.y1)};
                }
            }
            fresh_ = true;
        }
        loop_.post([] {});  // wakes the main loop to show it
    }

    // Main thread: shows the newest frame; false when there was none.
    bool showNewest() {
        {
            std::lock_guard lock(mutex_);
            if (!fresh_) return false;
            fresh_ = false;
            // A missing texture also leads here, so a failed creation is tried again with the next
            // frame.
            if (!texture_ || textureWidth_ != width_ || textureHeight_ != height_) {
                if (texture_) SDL_DestroyTexture(texture_);
                // cairo's ARGB32 is SDL's ARGB8888: native-endian 32-bit pixels.
                texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width_,
                                             height_);
                textureWidth_ = width_;
                textureHeight_ = height_;
                // A new texture has no defined content, so the whole buffer goes up, whatever was
                // dirty.
                dirty_ = ui::PixelRect{0, 0, width_, height_};
                if (!texture_) return false;
            }
            if (!dirty_.isEmpty()) {
                const SDL_Rect rect{dirty_.x0, dirty_.y0, dirty_.x1 - dirty_.x0, dirty_.y1 - dirty_.y0};
                // The pointer is the first dirty pixel and the pitch a full row: a box from (20,
                // 10) starts at byte 10 * stride_ + 80.
                SDL_UpdateTexture(texture_, &rect, &pixels_[std::size_t(dirty_.y0) * stride_ + dirty_.x0 * 4], stride_);
                dirty_ = {};
            }
        }
        // Drawing and presenting happen after the lock is released, so a slow present does not
        // hold up take().
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        return true;
    }

private:
    SDL_Renderer* renderer_;
    fnd::RunLoop& loop_;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;

    std::mutex mutex_;
    // Shared by both threads under mutex_: the last frame whole, its size, the box not yet
    // uploaded and whether a frame came since the last showing.
    std::vector<unsigned char> pixels_;
    int width_ = 0, height_ = 0, stride_ = 0;
    ui::PixelRect dirty_;
    bool fresh_ = false;
};

}  // namespace

KeyAction keyActionOf(int key) {
    switch (key) {
    case SDLK_1: return KeyAction::Portrait;
    case SDLK_2: return KeyAction::LandscapeLeft;
    case SDLK_3: return KeyAction::LandscapeRight;
    case SDLK_4: return KeyAction::UpsideDown;
    case SDLK_r: return KeyAction::Resign;
    case SDLK_a: return KeyAction::Activate;
    case SDLK_s: return KeyAction::Screenshot;
    case SDLK_q:
    case SDLK_ESCAPE: return KeyAction::Quit;
    default: return KeyAction::None;
    }
}

// SDL's video and render drivers load libraries that keep allocations for the
// life of the process and are unloaded before the leak check could name them;
// under the leak checker, what the window thread allocates is not counted.
struct SdlAllocationsUncounted {
#if defined(__SANITIZE_ADDRESS__)
    SdlAllocationsUncounted() { __lsan_disable(); }
    ~SdlAllocationsUncounted() { __lsan_enable(); }
#endif
};

int runWindow(Program& program, const WindowRun& run) {
    [[maybe_unused]] const SdlAllocationsUncounted uncounted;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "vordel: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    const PixelSize points = program.setup().screen;
    SDL_Window* window = SDL_CreateWindow("Vordel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, points.width,
                                          points.height, SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "vordel: cannot open a window: %s\n", SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    // The display's scale: pixels of the drawable per point of the window.
    int drawableWidth = points.width, drawableHeight = points.height;
    SDL_GetRendererOutputSize(renderer, &drawableWidth, &drawableHeight);
    // A 400-point window with an 800-pixel drawable gives 2. If the size query fails, the widths
    // are still equal and the scale is 1.
    const double scale = std::max(1.0, double(drawableWidth) / points.width);
    ui::Window& screen = program.window();
    fnd::RunLoop& loop = program.runLoop();
    FramePresenter presenter(renderer, loop);
    screen.startRendering(scale, [&presenter](cairo_surface_t* frame, const std::vector<ui::PixelRect>& damage) {
        presenter.take(frame, damage);
    });

    bool running = true;
    int shown = 0;
    int turnsSinceFirst = 0;
    while (running) {
        // Ahead of the polling, so events pushed here are handled in the same turn.
        if (run.beforeTurn) run.beforeTurn(turnsSinceFirst);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // Read from the button member of the union, so it has meaning only in the two button
            // cases; motion reads its own.
            const ui::Point at{double(event.button.x), double(event.button.y)};
            switch (event.type) {
            case SDL_QUIT: running = false; break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT) screen.touchDown(at);
                break;
            case SDL_MOUSEMOTION:
                if (screen.isTouching()) screen.touchMove({double(event.motion.x), double(event.motion.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT && screen.isTouching()) screen.touchUp(at);
                break;
            case SDL_KEYDOWN:
                if (event.key.repeat) break;  // a held key acts once
                switch (keyActionOf(event.key.keysym.sym)) {
                case KeyAction::Portrait: program.rotate("portrait"); break;
                case KeyAction::LandscapeLeft: program.rotate("landscape-left"); break;
                case KeyAction::LandscapeRight: program.rotate("landscape-right"); break;
                case KeyAction::UpsideDown: program.rotate("upside-down"); break;
                case KeyAction::Resign: program.resignActive(); break;
                case KeyAction::Activate: program.becomeActive(); break;
                case KeyAction::Screenshot: {
                    const std::string name = screenshotName();
                    if (program.writeScreenshot(name)) std::printf("screenshot: %s\n", name.c_str());
                    break;
                }
                case KeyAction::Quit: running = false; break;
                case KeyAction::None: break;
                }
                break;
            default: break;
            }
        }
        if (!running) break;

        // The order of the conditions matters: shown has to count even when no time is to be
        // printed, because the limit below relies on it.
        if (presenter.showNewest() && ++shown == 1 && run.timeToFirstFrame)
            std::printf("first frame after %.3f s\n", fnd::SteadyClock().now() - run.launched);
        // With frames 2 the counter reads 1 in the turn of the first frame, then 2, then 3, where
        // the loop ends; with 0 it ends in the first frame's own turn.
        if (shown > 0 && run.frames && ++turnsSinceFirst > *run.frames) break;
        // The loop's own wait: its next timer, a post (a frame drawn wakes it) or a short poll for events.
        loop.runOnce(1.0 / 60);
    }

    // The frame callback refers to presenter, a local here, so drawing stops before this
    // function's locals go.
    screen.stopRendering();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace vordel
