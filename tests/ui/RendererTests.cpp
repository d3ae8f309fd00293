#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "UiTestSupport.h"
#include "platform/graphics/Context.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayerSnapshot.h"
#include "platform/ui/Render.h"
#include "platform/ui/ShapeLayer.h"

namespace ui {
namespace {

// A view that counts how often its picture is drawn.
class CountingView : public View {
public:
    using View::View;
    void draw(cg::Context& context, const Rect& bounds) const override {
        ++draws;
        context.setFillColor(Color::rgba(0.2, 0.6, 0.3, 1));
        context.fillEllipse(bounds);
    }
    mutable int draws = 0;
};

img::Image noise(int w, int h) {
    img::PixelBytes rgba(std::size_t(w) * h * 4, 0);
    std::uint32_t seed = 7;
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        rgba[i] = i % 4 == 3 ? 255 : std::uint8_t(seed >> 24);
    }
    return img::Image::fromRGBA(w, h, std::move(rgba));
}

int largestDifference(const img::Image& a, const img::Image& b) {
    const auto &x = a.bitmap()->rgba, &y = b.bitmap()->rgba;
    if (x.size() != y.size()) return 255;
    int largest = 0;
    for (std::size_t i = 0; i < x.size(); ++i) largest = std::max(largest, std::abs(int(x[i]) - int(y[i])));
    return largest;
}

class RendererTest : public testing::WindowTest {
protected:
    RendererTest() { root->setBackgroundColor(Color::white()); }
    std::shared_ptr<const LayerTreeSnapshot> commit(double scale = 1.0) {
        return commitLayerTree(window->layer(), scale, loop.now());
    }
};

// A frame drawn over the previous one, only where layers changed, must be
// the frame drawn afresh, whatever changed: moves, pictures, visibility,
// order, shadows, opacity, clipping, rotations, and animations in flight.
TEST_F(RendererTest, FramesDrawnOverThePreviousOneAreTheFramesDrawnAfresh) {
    auto card = add<View>(Rect(20, 30, 150, 120));
    card->setBackgroundColor(Color::rgba(0.9, 0.8, 0.1, 1));
    card->layer().setCornerRadius(12);
    card->layer().setShadowOpacity(0.8);
    card->layer().setShadowRadius(6);
    card->layer().setShadowOffset({3, 5});
    auto picture = std::make_shared<ImageView>(noise(37, 23));
    picture->setFrame(Rect(10, 10, 90, 50));
    card->addSubview(picture);
    auto label = add<Label>(Rect(30, 200, 200, 30));
    label->setText("Vordel 35");
    auto clipper = add<View>(Rect(220, 40, 80, 80));
    clipper->setClipsToBounds(true);
    clipper->setAlpha(0.7);
    auto inner = std::make_shared<CountingView>(Rect(40, 40, 80, 80));
    clipper->addSubview(inner);
    auto shape = std::make_shared<ShapeLayer>();
    Path zigzag;
    zigzag.moveTo({0, 0});
    for (int i = 1; i < 8; ++i) zigzag.lineTo({i * 12.0, i % 2 ? 20.0 : 0.0});
    shape->setPath(zigzag);
    shape->setFillColor(std::nullopt);
    shape->setStrokeColor(Color::blue());
    shape->setLineWidth(2.5);
    shape->setPosition({60, 300});
    root->layer().addSublayer(shape);
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::Large);
    spinner->setCenter({300, 300});
    spinner->setColor(Color::black());
    root->addSubview(spinner);

    Renderer renderer;
    // Drawn while a stretched picture is in flight and the frame's clip cuts
    // it, pixman samples it through another path: a level apart at most.
    const std::set<std::string> withinALevel = {"removed"};
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"move",
         [&] {
             picture->setCenter({70, 50});
         }},
        {"out of the shadowed card",
         [&] {
             picture->setCenter({150, 110});
         }},
        {"text", [&] { label->setText("Vordel 120"); }},
        {"hide", [&] { label->setHidden(true); }},
        {"show", [&] { label->setHidden(false); }},
        {"shadowed card turns", [&] { card->setTransform(AffineTransform::rotation(0.3)); }},
        {"order", [&] { root->insertSubviewAbove(card, label.get()); }},
        {"inner redraw",
         [&] {
             inner->setNeedsDisplay();
             inner->setCenter({30, 35});
         }},
        {"shape", [&] { shape->setStrokeColor(Color::red()); }},
        {"spin", [&] { spinner->startAnimating(); }},
        {"later", [&] { loop.runFor(0.13); }},
        {"fade in flight",
         [&] {
             animate(1.0, [&] { card->setAlpha(0.2); });
             loop.runFor(0.4);
         }},
        {"grow in flight",
         [&] {
             animate(1.0, [&] { inner->setBounds(Rect(0, 0, 60, 30)); });
             loop.runFor(0.5);
         }},
        {"removed", [&] { picture->removeFromSuperview(); }},
        {"stopped",
         [&] {
             spinner->stopAnimating();
             loop.runFor(1);
         }},
    };
    for (const auto& [what, change] : changes) {
        change();
        auto tree = commit(1.5);
        ASSERT_TRUE(renderer.renderFrame(*tree, loop.now(), 1.5));
        img::Image fresh = renderSnapshot(*tree, loop.now(), 1.5);
        ASSERT_TRUE(fresh.hasBitmap());
        const img::Image drawn = renderer.image();
        if (withinALevel.count(what)) EXPECT_LE(largestDifference(drawn, fresh), 1) << what;
        else EXPECT_EQ(drawn.bitmap()->rgba, fresh.bitmap()->rgba) << what;
    }
}

TEST_F(RendererTest, AFrameWhereOneSmallViewChangedRedrawsOnlyAroundIt) {
    std::vector<std::shared_ptr<View>> tiles;
    for (int i = 0; i < 40; ++i) {
        auto tile = add<View>(Rect(10 + (i % 8) * 48, 10 + (i / 8) * 48, 40, 40));
        tile->setBackgroundColor(Color::rgba(i / 40.0, 0.5, 1 - i / 40.0, 1));
    }
    auto dot = add<CountingView>(Rect(100, 600, 10, 10));
    Renderer renderer;
    ASSERT_TRUE(renderer.renderFrame(*commit(), loop.now(), 1.0));
    ASSERT_EQ(renderer.lastDamage().size(), 1u);
    EXPECT_EQ(renderer.lastDamage()[0].area(), 400L * 800);
    ASSERT_TRUE(renderer.renderFrame(*commit(), loop.now(), 1.0));
    EXPECT_TRUE(renderer.lastDamage().empty()) << "nothing changed, nothing drawn";
    dot->setCenter({140, 620});
    ASSERT_TRUE(renderer.renderFrame(*commit(), loop.now(), 1.0));
    long area = 0;
    for (const PixelRect& r : renderer.lastDamage()) area += r.area();
    EXPECT_GT(area, 0);
    EXPECT_LE(area, 2 * 14 * 14) << "where the dot was and where it is";
}

TEST_F(RendererTest, PicturesAreDrawnAgainOnlyWhenTheirLayerAsks) {
    auto view = add<CountingView>(Rect(10, 10, 50, 50));
    commit();
    const int first = view->draws;  // the probe for whether it draws, then its picture
    commit();
    EXPECT_EQ(view->draws, first) << "an unchanged view keeps its backing store";
    view->setCenter({100, 100});
    view->setAlpha(0.5);
    commit();
    EXPECT_EQ(view->draws, first) << "moving or fading does not redraw";
    view->setBounds(Rect(0, 0, 60, 60));
    commit();
    EXPECT_EQ(view->draws, first + 1) << "a new size does";
    view->setNeedsDisplay();
    commit();
    EXPECT_EQ(view->draws, first + 2);
    commit(2.0);
    EXPECT_EQ(view->draws, first + 3) << "so does another scale";
}

TEST_F(RendererTest, TheSpinnerTurnsByTheRendererFromOneCommit) {
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::Large);
    spinner->setColor(Color::black());
    spinner->setCenter({50, 50});
    root->addSubview(spinner);
    spinner->startAnimating();
    EXPECT_TRUE(spinner->transform().isIdentity()) << "the model does not turn";
    auto tree = commit(2.0);
    const Seconds t = loop.now();
    const img::Image a = renderSnapshot(*tree, t + 0.01, 2.0), b = renderSnapshot(*tree, t + 0.01 + 1.0 / 12, 2.0);
    const img::Image again = renderSnapshot(*tree, t + 1.01, 2.0);
    EXPECT_NE(a.bitmap()->rgba, b.bitmap()->rgba) << "a spoke further on";
    EXPECT_EQ(a.bitmap()->rgba, again.bitmap()->rgba) << "a whole turn a second";
    EXPECT_TRUE(tree->isAnimatingAt(t + 100));
    spinner->stopAnimating();
    EXPECT_FALSE(commit()->isAnimatingAt(t));
}

// The main loop commits at the end of its turns; the render thread goes on
// drawing the spinner's turns from the last commit while the loop is not driven.
TEST_F(RendererTest, TheRenderThreadKeepsAnimatingWhileTheLoopIsBusy) {
    auto box = add<View>(Rect(0, 0, 100, 100));
    box->setBackgroundColor(Color::red());
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::Large);
    spinner->setColor(Color::black());
    spinner->setCenter({200, 200});
    root->addSubview(spinner);
    window->startRendering(1.0);
    RenderServer& server = *window->renderServer();
    ASSERT_TRUE(server.waitForFrameAfter(0, 5.0));
    EXPECT_EQ(server.lastFrame().pixel(50, 50), (img::Pixel{255, 0, 0, 255}));

    box->setBackgroundColor(Color::blue());
    spinner->startAnimating();
    const auto before = server.framesDrawn();
    loop.runPending();  // the end of a turn: the tree is committed
    ASSERT_TRUE(server.waitForFrameAfter(before, 5.0));
    EXPECT_EQ(server.lastFrame().pixel(50, 50), (img::Pixel{0, 0, 255, 255}));
    const img::Image first = server.lastFrame();
    const Seconds firstTime = server.lastFrameTime();
    // No turn of the loop from here on: frames keep coming while the spinner turns.
    bool turned = false;
    for (int i = 0; i < 200 && !turned; ++i) {
        ASSERT_TRUE(server.waitForFrameAfter(server.framesDrawn(), 5.0));
        turned = server.lastFrameTime() > firstTime + 1.0 / 12 &&
                 server.lastFrame().bitmap()->rgba != first.bitmap()->rgba;
    }
    EXPECT_TRUE(turned);
    window->stopRendering();
    EXPECT_EQ(window->renderServer(), nullptr);
}

// A label and a canvas set text through the same text set-up: the same
// glyphs in the same places.
TEST_F(RendererTest, ALabelDrawsTextAsACanvasDoes) {
    auto label = std::make_shared<Label>();
    label->setText("Vordel 35 mm");
    label->setFont(Font::systemFont(19));
    label->setTextColor(Color::rgba(0.1, 0.2, 0.7, 1));
    label->sizeToFit();
    const img::Image drawn = renderView(*label, 2.0, loop.now());
    ASSERT_TRUE(drawn.hasBitmap());
    const Size size = label->bounds().size;
    auto canvas = cg::Context::create(size, 2.0);
    ASSERT_TRUE(canvas);
    const cg::Font font = cg::Font::named(kSystemFontFamily, 19);
    const double height = cg::measureText("Vordel 35 mm", font).height;
    canvas->drawText("Vordel 35 mm", Rect(0, (size.height - height) / 2, size.width, height), font,
                     Color::rgba(0.1, 0.2, 0.7, 1), {cg::TextAlignment::left, cg::LineBreak::truncateTail, 1});
    EXPECT_EQ(drawn.bitmap()->rgba, canvas->makeImage().bitmap()->rgba);
}

}  // namespace
}  // namespace ui
