// The renderer on a tree the size of the camera screen: 390 x 844 points at
// scale 2 (780 x 1688 pixels), a few hundred views with image skins, texts,
// shape layers, rounded and shadowed cards, translucent panels and a spinner.
//
//   taskset -c 0 bench_ui      one core, as the frame budgets are counted
//
// FullFrame draws every pixel again from the kept pictures and shadows;
// FirstFrame is a fresh renderer's frame (its buffer made, shadows blurred);
// SmallChange moves one small view, commits and draws the frame over the
// last one; SpinnerFrame draws the next spoke of a turning spinner with
// nothing committed; Commit is the main loop's share after one change.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayerSnapshot.h"
#include "platform/ui/Render.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Window.h"

namespace {

// Screen::commit and every renderFrame call take this one value, so the snapshot and the frame
// agree on pixels per point. The skins do not follow it: their pixel sizes are written out as
// twice their views' sizes, as 780 x 1040 for the 390 x 520 preview.
constexpr double kScale = 2.0;

// Makes a gradient with noise on top. The generator is seeded by the caller and drawn from once
// per pixel in row order, so the same size and seed give the same picture in every run and timings
// stay comparable.
img::Image skin(int w, int h, std::uint32_t seed, bool translucent) {
    img::PixelBytes rgba(std::size_t(w) * h * 4, 0);
    std::mt19937 grain(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
            const int n = int(grain() % 32);
            // Multiplying before dividing keeps the integer gradient: at x = 390 of 780 red is 40
            // + 90, plus a grain of 0 to 31. The three sums stay between 40 and 250, so the mask
            // never changes a value.
            p[0] = std::uint8_t((40 + 180 * x / w + n) & 0xff);
            p[1] = std::uint8_t((60 + 120 * y / h + n) & 0xff);
            p[2] = std::uint8_t((200 - 150 * (x + y) / (w + h) + n) & 0xff);
            // The remainder runs from 0 to 135, so alpha runs from 120 to 255 and no pixel is
            // fully clear. At x = 12, y = 20 it is 120 + 144 % 136 = 128. The colour bytes are not
            // scaled by it.
            p[3] = translucent ? std::uint8_t(std::min(255, 120 + ((x * 7 + y * 3) % 136))) : 255;
        }
    return img::Image::fromRGBA(w, h, std::move(rgba), 2.0);
}

// Member order matters: the loop is made first because the installed scope and the window both
// refer to it, and it is destroyed last, after the views.
struct Screen {
    fnd::RunLoop loop{std::make_shared<fnd::VirtualClock>()};
    fnd::RunLoop::ScopedMain installed{loop};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect(0, 0, 390, 844), &loop);
    std::shared_ptr<ui::View> root = std::make_shared<ui::View>();
    std::shared_ptr<ui::View> small;
    std::shared_ptr<ui::ActivityIndicatorView> spinner;
    // Counts the calls of add and, by hand, the dial ticks: 2 pictures, 24 cards of 3, 4 dials of
    // 14, 40 buttons, 60 texts, 30 markers, the small view and the spinner make 262. The root and
    // the trigger's layer are not in it.
    int views = 0;

    // Gives back the same object under its own type, so the caller can go on to set text, colour
    // or corners. The frame is in the parent's coordinates.
    template <class T>
    std::shared_ptr<T> add(ui::View& parent, std::shared_ptr<T> v, const ui::Rect& frame) {
        v->setFrame(frame);
        parent.addSubview(v);
        ++views;
        return v;
    }

    Screen() {
        window->setRootView(root);
        root->setBackgroundColor(ui::Color::black());
        // The preview and the frame skin over it.
        add(*root, std::make_shared<ui::ImageView>(skin(780, 1040, 1, false)), ui::Rect(0, 100, 390, 520));
        add(*root, std::make_shared<ui::ImageView>(skin(780, 1688, 2, true)), ui::Rect(0, 0, 390, 844));
        // The lens strip: cards with thumbnails, names and shadows.
        for (int i = 0; i < 24; ++i) {
            // Six columns by four rows: card 23 lands at x = 8 + 5 * 63 = 323, y = 630 + 3 * 52 =
            // 786, and ends at 379 and 832, inside the screen.
            auto card =
                add(*root, std::make_shared<ui::View>(), ui::Rect(8 + (i % 6) * 63, 630 + (i / 6) * 52, 56, 46));
            card->setBackgroundColor(ui::Color::rgba(0.15, 0.15, 0.17, 0.9));
            card->layer().setCornerRadius(8);
            // Eight of the 24 cards cast a shadow, which gives FirstFrame blurs to make and
            // FullFrame kept shadows to reuse.
            if (i % 3 == 0) {
                card->layer().setShadowOpacity(0.5);
                card->layer().setShadowRadius(3);
                card->layer().setShadowOffset({0, 2});
            }
            // Seeds 10 to 33 here, 50 to 89 for the buttons and 1 and 2 for the large pictures
            // never meet, so each skin has grain of its own.
            add(*card, std::make_shared<ui::ImageView>(skin(88, 56, 10 + i, false)), ui::Rect(6, 4, 44, 28));
            auto name = add(*card, std::make_shared<ui::Label>(), ui::Rect(2, 32, 52, 12));
            name->setText("Lens " + std::to_string(i + 1));
            name->setFont(ui::Font::systemFont(9));
            name->setTextColor(ui::Color::white());
            name->setTextAlignment(ui::TextAlignment::Center);
        }
        // The dials: rings of ticks as shape layers, with labels.
        for (int d = 0; d < 4; ++d) {
            auto dial = add(*root, std::make_shared<ui::View>(), ui::Rect(10 + d * 95, 20, 85, 70));
            dial->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.35));
            dial->layer().setCornerRadius(10);
            for (int k = 0; k < 12; ++k) {
                auto tick = std::make_shared<ui::ShapeLayer>();
                ui::Path p;
                // Twelve ticks 30 degrees apart around (42, 35), from radius 20 to 28: k = 0 runs
                // from (62, 35) to (70, 35), inside the 85 x 70 dial.
                const double a = k * M_PI / 6;
                p.moveTo({42 + 20 * std::cos(a), 35 + 20 * std::sin(a)});
                p.lineTo({42 + 28 * std::cos(a), 35 + 28 * std::sin(a)});
                tick->setPath(p);
                tick->setStrokeColor(ui::Color::white());
                tick->setLineWidth(1.5);
                tick->setFillColor(std::nullopt);
                // A bare layer does not pass through add, hence the separate count below.
                dial->layer().addSublayer(tick);
                ++views;
            }
            auto value = add(*dial, std::make_shared<ui::Label>(), ui::Rect(20, 26, 45, 18));
            value->setText(std::to_string(100 * (d + 1)));
            value->setTextColor(ui::Color::white());
            value->setTextAlignment(ui::TextAlignment::Center);
        }
        // The control row: buttons of skins with titles, a trigger with a ring.
        for (int i = 0; i < 40; ++i) {
            // The square 64 x 64 skin goes into a 32 x 22 view, so unlike the other skins its
            // shape differs from its view's. The rows start at y = 740 and lie over the lower lens
            // cards.
            auto button = add(*root, std::make_shared<ui::ImageView>(skin(64, 64, 50 + i, true)),
                              ui::Rect(6 + (i % 10) * 38, 740 + (i / 10) * 25, 32, 22));
            button->setAlpha(i % 4 == 0 ? 0.6 : 1.0);
        }
        for (int i = 0; i < 60; ++i) {
            auto text =
                add(*root, std::make_shared<ui::Label>(), ui::Rect(8 + (i % 4) * 95, 160 + (i / 4) * 28, 90, 20));
            // For i = 17 this reads "f/2 1/120". The text repeats every 16 labels and the font
            // size every 5, so no two of the 60 share both.
            text->setText("f/" + std::to_string(1 + i % 16) + " 1/" + std::to_string(60 * (1 + i % 8)));
            text->setFont(ui::Font::systemFont(12 + i % 5));
            text->setTextColor(ui::Color::rgba(1, 1, 1, 0.9));
        }
        auto trigger = std::make_shared<ui::ShapeLayer>();
        trigger->setPath(ui::Path::ellipse(ui::Rect(160, 640, 70, 70)));
        trigger->setFillColor(ui::Color::white());
        trigger->setStrokeColor(ui::Color::gray());
        trigger->setLineWidth(4);
        root->layer().addSublayer(trigger);
        for (int i = 0; i < 30; ++i) {
            auto marker =
                add(*root, std::make_shared<ui::View>(), ui::Rect(20 + (i % 10) * 36, 100 + (i / 10) * 16, 10, 10));
            marker->setBackgroundColor(ui::Color::rgba(1, 0.8, 0.1, 1));
            marker->layer().setCornerRadius(5);
        }
        // Its centre is (306, 566), the point that SmallChange and Commit move it away from and
        // back to.
        small = add(*root, std::make_shared<ui::View>(), ui::Rect(300, 560, 12, 12));
        small->setBackgroundColor(ui::Color::red());
        small->layer().setCornerRadius(6);
        spinner = add(*root, std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::Large),
                      ui::Rect(176, 400, 37, 37));
        spinner->setColor(ui::Color::white());
    }

    // The snapshot holds the tree as it stands now; a later change to a view reaches the renderer
    // only through another commit.
    std::shared_ptr<const ui::LayerTreeSnapshot> commit() {
        return ui::commitLayerTree(window->layer(), kScale, loop.now());
    }
};

void FullFrame(benchmark::State& state) {
    Screen screen;
    auto tree = screen.commit();
    ui::Renderer renderer;
    renderer.renderFrame(*tree, 0, kScale);
    for (auto _ : state) {
        // The tree is the same each time, so without this the renderer would have no reason to
        // draw everything again.
        renderer.invalidate();
        renderer.renderFrame(*tree, 0, kScale);
        benchmark::DoNotOptimize(renderer.frame());
    }
    state.counters["views"] = screen.views;
}

// A renderer's first frame: its frame buffer made and every shadow blurred.
void FirstFrame(benchmark::State& state) {
    Screen screen;
    auto tree = screen.commit();
    for (auto _ : state) {
        ui::Renderer renderer;
        renderer.renderFrame(*tree, 0, kScale);
        benchmark::DoNotOptimize(renderer.frame());
    }
}

void SmallChange(benchmark::State& state) {
    Screen screen;
    ui::Renderer renderer;
    renderer.renderFrame(*screen.commit(), 0, kScale);
    int step = 0;
    long pixels = 0;
    for (auto _ : state) {
        // The centre goes to 326 on odd steps and back to 306 on even ones, so each iteration, the
        // first included, is a real move. The two 12-point squares do not overlap.
        screen.small->setCenter({306.0 + (++step % 2) * 20, 566});
        auto tree = screen.commit();
        renderer.renderFrame(*tree, 0, kScale);
        for (const ui::PixelRect& r : renderer.lastDamage()) pixels = r.area();
    }
    state.counters["damaged_px"] = double(pixels);
}

void SpinnerFrame(benchmark::State& state) {
    Screen screen;
    // Must come before the commit, since the one snapshot drawn below has to hold a spinner
    // already turning.
    screen.spinner->startAnimating();
    auto tree = screen.commit();
    ui::Renderer renderer;
    renderer.renderFrame(*tree, 0, kScale);
    double t = 0;
    for (auto _ : state) {
        // Only the render time moves, by a twelfth of a second per frame, so t reaches 1 after
        // twelve frames.
        t += 1.0 / 12;
        renderer.renderFrame(*tree, t, kScale);
    }
}

void Commit(benchmark::State& state) {
    Screen screen;
    // The first commit is done outside the timing, so the loop measures commits after one move and
    // not the first pictures of every layer.
    screen.commit();
    int step = 0;
    for (auto _ : state) {
        screen.small->setCenter({306.0 + (++step % 2) * 20, 566});
        benchmark::DoNotOptimize(screen.commit());
    }
}

void FirstCommit(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that it can be destroyed while the timer is paused; a local object
        // would be torn down within the timed part.
        auto screen = std::make_unique<Screen>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(screen->commit());
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(FullFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(SmallChange)->Unit(benchmark::kMillisecond);
BENCHMARK(SpinnerFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(Commit)->Unit(benchmark::kMillisecond);
// The count is fixed because the library would otherwise choose it from the timed part alone, and
// each iteration also builds a whole screen untimed.
BENCHMARK(FirstCommit)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
