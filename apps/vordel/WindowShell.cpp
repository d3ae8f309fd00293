#include "apps/vordel/WindowShell.h"

#include <SDL.h>

#include <cstdio>
#include <ctime>

#include "platform/foundation/Log.h"
#include "platform/ui/Layer.h"

namespace vordel {

namespace {

bool isAnimating(const ui::Layer& layer, fnd::Seconds now) {
    for (const ui::PropertyAnimation& animation : layer.animations())
        if (!animation.isFinishedAt(now)) return true;
    for (const auto& sublayer : layer.sublayers())
        if (sublayer && isAnimating(*sublayer, now)) return true;
    return false;
}

std::string screenshotName() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    return std::string("vordel-") + stamp + ".png";
}

// Draws the window's tree into the streaming texture. The one place frames
// are made: the toolkit's render thread, drawing from a committed snapshot,
// takes its place when it lands.
class FramePresenter {
public:
    FramePresenter(SDL_Renderer* renderer, int width, int height) : renderer_(renderer) {
        texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    ~FramePresenter() {
        if (texture_) SDL_DestroyTexture(texture_);
    }
    bool isReady() const { return texture_ != nullptr; }

    void present(ui::Window& window, double scale) {
        const img::Image frame = window.render(scale);
        if (!frame.hasBitmap()) return;
        const img::Bitmap& bitmap = *frame.bitmap();
        SDL_UpdateTexture(texture_, nullptr, bitmap.rgba.data(), bitmap.width * 4);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

private:
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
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

int runWindow(Program& program, const WindowRun& run) {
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
    const double scale = std::max(1.0, double(drawableWidth) / points.width);
    FramePresenter presenter(renderer, int(points.width * scale + 0.5), int(points.height * scale + 0.5));
    if (!presenter.isReady()) {
        std::fprintf(stderr, "vordel: cannot draw into the window: %s\n", SDL_GetError());
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }

    ui::Window& screen = program.window();
    fnd::RunLoop& loop = program.runLoop();
    bool running = true;
    bool changed = true;  // the first frame
    int drawn = 0;
    double lastDrawn = -1;
    for (int turn = 0; running; ++turn) {
        if (run.beforeTurn) run.beforeTurn(drawn);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            changed = true;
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

        fnd::Seconds due = 0;
        if (loop.nextDue(due) && due <= loop.now()) changed = true;
        const fnd::Seconds now = loop.now();
        const bool animating = isAnimating(screen.layer(), now);
        if (changed || animating || now - lastDrawn > 1.0) {
            presenter.present(screen, scale);
            lastDrawn = now;
            changed = false;
            if (++drawn == 1 && run.timeToFirstFrame)
                std::printf("first frame after %.3f s\n", fnd::SteadyClock().now() - run.launched);
            if (run.frames && drawn >= *run.frames) break;
        }
        // About 60 turns a second while something moves, otherwise the loop's own wait.
        loop.runOnce(animating ? 1.0 / 60 : 1.0 / 30);
    }

    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace vordel
