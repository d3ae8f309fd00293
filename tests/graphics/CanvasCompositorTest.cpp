#include <gtest/gtest.h>

#include "platform/graphics/CanvasCompositor.h"

using cg::CanvasCompositor;
using cg::Color;
using cg::Context;
using cg::Rect;

// Drawing one stretched image into the same place again reuses its samples:
// the canvas must come out as if each draw had been made afresh (an alpha-0
// draw of another image in between makes every draw a first one).
TEST(CanvasCompositor, RepeatedStretchedLayersGiveTheBytesOfFreshDraws) {
    auto noise = [](int w, int h, std::uint32_t seed, img::Orientation o) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
        for (std::size_t i = 0; i < rgba.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            rgba[i] = i % 4 == 3 && (seed >> 30) ? 255 : std::uint8_t(seed >> 24);
        }
        return img::Image::fromRGBA(w, h, std::move(rgba), 1.0, o);
    };
    const img::Image other = noise(3, 3, 9, img::Orientation::Up);
    const cg::BlendMode modes[] = {cg::BlendMode::color,  cg::BlendMode::softLight, cg::BlendMode::difference,
                                   cg::BlendMode::darken, cg::BlendMode::normal,    cg::BlendMode::luminosity};
    const double alphas[] = {1.0, 0.2, 0.0015, 0.5, 0.998, 0.204};  // 0.204 over a 0.7 edge: a rounding half
    struct Case {
        Rect rect;
        img::Orientation orientation;
        double scale;
        bool opaque, clipped;
    };
    for (const Case& c : {Case{Rect(3.3, 2.7, 41.6, 29.2), img::Orientation::Up, 1.0, false, false},
                          Case{Rect(10, 5, 40, 30), img::Orientation::UpMirrored, 1.0, false, false},
                          Case{Rect(-4.5, 6.25, 30.5, 50), img::Orientation::Right, 2.0, true, false},
                          Case{Rect(1.5, 1.5, 60, 40), img::Orientation::Up, 1.0, false, true}}) {
        const img::Image layer = noise(13, 9, 4, c.orientation);
        auto fresh = CanvasCompositor::create({64, 48}, c.scale, c.opaque, Color::rgba(0.2, 0.5, 0.7, 0.9));
        auto reused = CanvasCompositor::create({64, 48}, c.scale, c.opaque, Color::rgba(0.2, 0.5, 0.7, 0.9));
        auto plain = Context::create({64, 48}, c.scale, c.opaque, Color::rgba(0.2, 0.5, 0.7, 0.9));
        for (Context* canvas : {&fresh->context(), &reused->context(), &*plain}) {
            canvas->drawImage(noise(64, 48, 2, img::Orientation::Up), Rect(0, 0, 64, 48), cg::BlendMode::normal, 1.0);
            if (c.clipped) canvas->clipToRect(Rect(8, 4, 40, 30));
        }
        // Sub-pixel shifts of the rect give its edges every coverage; many
        // alphas meet them, some at cairo's rounding halves.
        for (int shift = 0; shift < 12; ++shift)
            for (int k = 0; k < 12; ++k) {
                const Rect rect(c.rect.x() + shift * 0.0833, c.rect.y() + shift * 0.0417, c.rect.width(),
                                c.rect.height());
                const double alpha = k < 6 ? alphas[k] : 0.05 + 0.137 * k + 0.011 * shift;
                fresh->drawImage(other, Rect(0, 0, 5, 5), cg::BlendMode::multiply, 0.0);
                fresh->drawImage(layer, rect, modes[k % 6], alpha);
                reused->drawImage(layer, rect, modes[k % 6], alpha);
                plain->drawImage(layer, rect, modes[k % 6], alpha);
            }
        EXPECT_EQ(fresh->makeImage().bitmap()->rgba, reused->makeImage().bitmap()->rgba)
            << c.rect.x() << " " << c.scale << (c.opaque ? " opaque" : "") << (c.clipped ? " clipped" : "");
        EXPECT_EQ(plain->makeImage().bitmap()->rgba, reused->makeImage().bitmap()->rgba)
            << c.rect.x() << " " << c.scale << (c.opaque ? " opaque" : "") << (c.clipped ? " clipped" : "");
    }
}

// Large normal layers drawn pixel for pixel are painted in bands of rows: the
// bytes of cairo painting them in one piece, translucent pixels, alphas,
// opaque canvases and clips included.
TEST(CanvasCompositor, LargeNormalLayersPaintAsCairoInOnePiece) {
    auto noise = [](int w, int h, std::uint32_t seed) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
        for (std::size_t i = 0; i < rgba.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            rgba[i] = i % 4 == 3 && (seed >> 29) ? 255 : std::uint8_t(seed >> 24);
        }
        return img::Image::fromRGBA(w, h, std::move(rgba));
    };
    const img::Image layer = noise(700, 520, 5);
    for (bool opaque : {false, true})
        for (double alpha : {1.0, 0.6, 0.002})
            for (bool clipped : {false, true}) {
                auto banded = CanvasCompositor::create({720, 540}, 1.0, opaque, Color::rgba(0.3, 0.6, 0.2, 0.7));
                auto whole = Context::create({720, 540}, 1.0, opaque, Color::rgba(0.3, 0.6, 0.2, 0.7));
                for (Context* canvas : {&banded->context(), &*whole})
                    if (clipped) canvas->clipToRect(Rect(30, 41, 600, 400));
                banded->drawImage(layer, Rect(10, 7, 700, 520), cg::BlendMode::normal, alpha);
                cg::Surface source = cg::surfaceFromImage(layer);
                cairo_t* cr = whole->cairo();
                cairo_save(cr);
                cairo_set_source_surface(cr, source.get(), 10, 7);
                cairo_paint_with_alpha(cr, alpha);
                cairo_restore(cr);
                EXPECT_EQ(banded->makeImage().bitmap()->rgba, whole->makeImage().bitmap()->rgba)
                    << (opaque ? "opaque " : "") << alpha << (clipped ? " clipped" : "");
            }
}
