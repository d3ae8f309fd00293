#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>
#include <vips/vips.h>

#include "platform/graphics/BlendKernels.h"
#include "platform/graphics/CanvasCompositor.h"
#include "tests/coreimage/Fixtures.h"
#include "tests/image/ImageFixtures.h"

using cg::CanvasCompositor;
using cg::Color;
using cg::Context;
using cg::Rect;

// Drawing one stretched image into the same place again reuses its samples:
// the canvas must come out as if each draw had been made afresh (an alpha-0
// draw of another image in between makes every draw a first one).
TEST(CanvasCompositor, RepeatedStretchedLayersGiveTheBytesOfFreshDraws) {
    auto noise = [](int w, int h, std::uint32_t seed, img::Orientation o) {
        img::PixelBytes rgba(static_cast<std::size_t>(w) * h * 4, 0);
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
        img::PixelBytes rgba(static_cast<std::size_t>(w) * h * 4, 0);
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

// Pictures drawn pixel for pixel are held back and laid together, a few rows
// at a time: interleaved with fills, text, clips, stretched pictures and cairo
// drawing, the canvas must come out as if each had been laid at once, by the
// blend kernel (or cairo's OVER for normal layers) on the whole picture.
TEST(CanvasCompositor, QueuedLayersGiveTheBytesOfLayersLaidAtOnce) {
    auto noise = [](int w, int h, std::uint32_t seed) {
        img::PixelBytes rgba(static_cast<std::size_t>(w) * h * 4, 0);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            seed = seed * 1664525u + 1013904223u;
            const std::uint32_t kind = (i / 4 / 3 + seed % 2) % 5;  // runs of opaque, translucent and clear
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1664525u + 1013904223u;
                rgba[i + c] = std::uint8_t(seed >> 24);
            }
            rgba[i + 3] = kind == 1 ? 0 : kind == 3 ? std::uint8_t(seed >> 16) : 255;
        }
        return img::Image::fromRGBA(w, h, std::move(rgba));
    };
    // Large enough for the canvas to take its normal layers too.
    const int width = 530, height = 500;
    const img::Image whole = noise(width, height, 3), part = noise(97, 61, 8), cell = noise(7, 5, 2);
    struct Layer {
        const img::Image* image;
        int x, y;
        cg::BlendMode mode;
        double alpha;
    };
    for (bool opaque : {false, true}) {
        auto queued =
            CanvasCompositor::create({double(width), double(height)}, 1.0, opaque, Color::rgba(0.8, 0.3, 0.5, 0.6));
        auto atOnce = Context::create({double(width), double(height)}, 1.0, opaque, Color::rgba(0.8, 0.3, 0.5, 0.6));
        // The reference: each layer on the plain context, from the whole picture's surface.
        auto lay = [&](const Layer& l) {
            const Rect rect(l.x, l.y, l.image->pixelWidth(), l.image->pixelHeight());
            queued->drawImage(*l.image, rect, l.mode, l.alpha);
            cg::Surface source = cg::surfaceFromImage(*l.image);
            cairo_t* cr = atOnce->cairo();
            if (l.mode == cg::BlendMode::normal) {
                cairo_save(cr);
                cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
                cairo_clip(cr);
                cairo_set_source_surface(cr, source.get(), l.x, l.y);
                if (l.alpha >= 1) cairo_paint(cr);
                else cairo_paint_with_alpha(cr, l.alpha);
                cairo_restore(cr);
                return;
            }
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
            cairo_surface_t* target = atOnce->cairoSurface();
            cairo_surface_flush(target);
            const int left = std::max({0, l.x, int(x0)}), top = std::max({0, l.y, int(y0)});
            const int right = std::min({width, l.x + l.image->pixelWidth(), int(x1)}),
                      bottom = std::min({height, l.y + l.image->pixelHeight(), int(y1)});
            cg::blendRows(l.mode,
                          {cairo_image_surface_get_data(source.get()), cairo_image_surface_get_stride(source.get()),
                           l.x, l.y, cairo_image_surface_get_data(target), cairo_image_surface_get_stride(target), left,
                           top, right, bottom},
                          opaque, std::uint32_t(std::lround(l.alpha * 255)));
            cairo_surface_mark_dirty(target);
        };
        auto both = [&](auto&& draw) {
            draw(queued->context());
            draw(*atOnce);
        };
        lay({&whole, 0, 0, cg::BlendMode::multiply, 0.6});
        lay({&part, -20, 9, cg::BlendMode::softLight, 1.0});
        lay({&whole, 0, 0, cg::BlendMode::normal, 0.6});
        lay({&part, 450, 460, cg::BlendMode::luminosity, 0.3});
        both([](Context& c) { c.fillRect(Rect(5.5, 3.25, 300, 200), Color::rgba(0.1, 0.9, 0.4, 0.5)); });
        lay({&whole, 0, 0, cg::BlendMode::color, 0.45});
        lay({&part, 30, 40, cg::BlendMode::difference, 0.8});
        both([](Context& c) { c.drawText("Vordel", Rect(20, 30, 200, 40), cg::Font::system(24), Color::red()); });
        lay({&part, 100, 300, cg::BlendMode::hardLight, 0.5});
        both([&](Context& c) { c.drawImage(cell, Rect(10.3, 20.6, 51.2, 33.1), cg::BlendMode::overlay, 0.7); });
        lay({&whole, 0, 0, cg::BlendMode::screen, 0.9});
        both([](Context& c) {
            c.saveState();
            c.clipToRect(Rect(40, 50, 400, 300));
        });
        lay({&whole, 0, 0, cg::BlendMode::overlay, 0.35});
        lay({&whole, 0, 0, cg::BlendMode::normal, 1.0});
        lay({&part, 380, 320, cg::BlendMode::colorBurn, 0.75});
        both([](Context& c) { c.restoreState(); });
        lay({&part, 200, 100, cg::BlendMode::hue, 0.65});
        both([](Context& c) {
            cairo_t* cr = c.cairo();
            cairo_save(cr);
            cairo_set_source_rgba(cr, 0.2, 0.3, 0.9, 0.4);
            cairo_arc(cr, 260, 250, 90, 0, 6.3);
            cairo_fill(cr);
            cairo_restore(cr);
        });
        lay({&whole, 0, 0, cg::BlendMode::exclusion, 0.55});
        lay({&part, 10, 420, cg::BlendMode::saturation, 0.9});
        // Made while layers are still queued.
        EXPECT_EQ(queued->makeImage().bitmap()->rgba, atOnce->makeImage().bitmap()->rgba) << (opaque ? "opaque" : "");
        // A layer queued after the image was made, read through the context.
        lay({&part, 60, 70, cg::BlendMode::darken, 0.4});
        EXPECT_EQ(queued->context().makeImage().bitmap()->rgba, atOnce->makeImage().bitmap()->rgba)
            << (opaque ? "opaque" : "");
    }
}

// A new canvas's starting pixels are written by the first pass of its queue:
// under its first layers, on the rows they do not reach, and before a plain
// draw or a read that comes first.
TEST(CanvasCompositor, ANewCanvasStartsFilledWhateverComesFirst) {
    const img::Image band = citest::detailedPicture(40, 9);
    enum class First { nothing, layerOnSomeRows, plainDraw, cellThenRead };
    for (First first : {First::nothing, First::layerOnSomeRows, First::plainDraw, First::cellThenRead})
        for (bool opaque : {false, true}) {
            SCOPED_TRACE(int(first) * 2 + opaque);
            const Color fill = Color::rgba(0.2, 0.7, 0.4, 0.6);
            auto canvas = CanvasCompositor::create({64, 48}, 1.0, opaque, fill);
            auto plain = Context::create({64, 48}, 1.0, opaque, fill);
            auto both = [&](auto&& draw) {
                draw(canvas->context());
                draw(*plain);
            };
            switch (first) {
            case First::nothing: break;
            case First::layerOnSomeRows:
                canvas->drawImage(band, Rect(10, 20, 40, 9), cg::BlendMode::multiply, 1.0);
                plain->drawImage(band, Rect(10, 20, 40, 9), cg::BlendMode::multiply, 1.0);
                break;
            case First::plainDraw:
                both([](Context& c) { c.fillRect(Rect(3.5, 2.25, 30, 20), Color::rgba(0.9, 0.1, 0.3, 0.5)); });
                canvas->drawCellImage(band, Rect(0, 30, 40, 9), cg::BlendMode::normal, 1.0);
                plain->drawImage(band, Rect(0, 30, 40, 9), cg::BlendMode::normal, 1.0);
                break;
            case First::cellThenRead:
                canvas->drawCellImage(band, Rect(5, 5, 40, 9), cg::BlendMode::normal, 0.5);
                plain->drawImage(band, Rect(5, 5, 40, 9), cg::BlendMode::normal, 0.5);
                EXPECT_EQ(canvas->context().makeImage().bitmap()->rgba, plain->makeImage().bitmap()->rgba);
                both([](Context& c) { c.fillRect(Rect(0, 40, 64, 8), Color::rgba(0.1, 0.2, 0.9, 1)); });
                break;
            }
            EXPECT_EQ(canvas->makeImage().bitmap()->rgba, plain->makeImage().bitmap()->rgba);
        }
}

// A queued picture is held only while its drawer holds it too: let go of, it
// is laid (and freed) at the next draw, or before the image is made, with
// the bytes of laying each layer at once.
TEST(CanvasCompositor, QueuedPicturesLetGoOfAreLaidAtTheNextDraw) {
    for (bool drawAgain : {true, false}) {
        auto canvas = CanvasCompositor::create({8, 6}, 1.0, false, Color::rgba(0.9, 0.8, 0.1, 0.7));
        auto atOnce = CanvasCompositor::create({8, 6}, 1.0, false, Color::rgba(0.9, 0.8, 0.1, 0.7));
        auto draw = [&](const img::Image& image, const Rect& rect, cg::BlendMode mode, double alpha) {
            canvas->drawImage(image, rect, mode, alpha);
            atOnce->drawImage(image, rect, mode, alpha);
            atOnce->context().finishDeferredWork();
        };
        const img::Image kept = img::Image::filled(8, 6, {30, 160, 220, 255});
        std::weak_ptr<const img::Bitmap> dropped;
        {
            const img::Image layer = img::Image::filled(5, 4, {200, 40, 90, 180});
            dropped = layer.bitmap();
            draw(kept, Rect(0, 0, 8, 6), cg::BlendMode::screen, 0.5);
            draw(layer, Rect(2, 1, 5, 4), cg::BlendMode::multiply, 0.5);
        }
        EXPECT_FALSE(dropped.expired());  // still to be laid
        if (drawAgain) {
            draw(kept, Rect(0, 0, 8, 6), cg::BlendMode::overlay, 0.3);
            EXPECT_TRUE(dropped.expired());
        }
        const img::Image made = canvas->makeImage();
        EXPECT_TRUE(dropped.expired());
        EXPECT_EQ(made.bitmap()->rgba, atOnce->makeImage().bitmap()->rgba) << drawAgain;
    }
}

// A grid's cells drawn each in several modes, the cells overlapping at their
// edges: queued and laid in bands of rows on the workers, every pixel must
// still receive its draws in the order made, with the bytes of cairo's own
// drawing of each layer in turn, one worker or several.
TEST(CanvasCompositor, LayersInModesGiveTheBytesOfDrawsOneByOne) {
    img::ensureVips();
    using cg::BlendMode;
    // Large enough for several bands of rows, and for the canvas to lay what it holds back before the end.
    const double width = 600, height = 440;
    const img::Image background = citest::detailedPicture(600, 440);
    const img::Image upright = citest::detailedPicture(23, 17), exact = citest::detailedPicture(96, 85);
    const img::Image turned =
        img::Image::fromRGBA(17, 23, citest::detailedPicture(17, 23).bitmap()->rgba, 1.0, img::Orientation::Right);
    struct Case {
        double scale;
        bool opaque;
    };
    for (const Case& c : {Case{1.0, false}, Case{1.0, true}, Case{2.0, false}}) {
        const double w = width / c.scale, h = height / c.scale;
        const int columns = 5, rows = 4;
        const double cw = w / columns, ch = h / rows;
        // Cell k is column k / rows, row k % rows, each a little larger than its share.
        auto cellRect = [&](int k) { return Rect(cw * (k / rows) - 1.3, ch * (k % rows) - 0.6, cw + 2.7, ch + 1.9); };
        auto picture = [&](int k) -> const img::Image& { return k % 7 == 3 ? turned : upright; };
        auto draw = [&](auto&& laid) {
            for (int k = 0; k < columns * rows; ++k) {
                const double a = 0.1 + 0.043 * k;
                laid(picture(k), cellRect(k),
                     {{BlendMode::color, 1.0},
                      {BlendMode::softLight, a},
                      {BlendMode::difference, 0.0},
                      {BlendMode::darken, 1 - a},
                      {BlendMode::luminosity, 0.204}});
            }
            // Pixel for pixel, and half off the canvas.
            laid(exact, Rect(40 / c.scale, 30 / c.scale, 96 / c.scale, 85 / c.scale),
                 {{BlendMode::multiply, 1.0}, {BlendMode::saturation, 1.0}});
            laid(upright, Rect(w - 20.5, -10.25, 60, 50), {{BlendMode::screen, 0.7}, {BlendMode::hue, 1.0}});
            // Small pictures pixel for pixel in the normal mode, alone or
            // among blends, each overlapping the one before.
            for (int k = 0; k < 6; ++k) {
                const Rect at((10 + 90 * k) / c.scale, (200 + 7 * k) / c.scale, 96 / c.scale, 85 / c.scale);
                if (k % 2) laid(exact, at, {{BlendMode::normal, 1.0}});
                else laid(exact, at, {{BlendMode::normal, 0.45}, {BlendMode::overlay, 1.0}, {BlendMode::normal, 1.0}});
            }
        };
        const Rect whole(0, 0, w, h);
        auto plain = Context::create({w, h}, c.scale, c.opaque, Color::rgba(0.2, 0.5, 0.7, 0.9));
        plain->drawImage(background, whole, BlendMode::normal, 1.0);
        draw([&](const img::Image& image, const Rect& rect,
                 std::initializer_list<CanvasCompositor::ModeAndAlpha> layers) {
            for (const auto& layer : layers) plain->drawImage(image, rect, layer.mode, layer.alpha);
        });
        const img::PixelBytes expected = plain->makeImage().bitmap()->rgba;
        for (int workers : {1, 4}) {
            imgtest::Concurrency concurrency(workers);
            auto queued = CanvasCompositor::create({w, h}, c.scale, c.opaque, Color::rgba(0.2, 0.5, 0.7, 0.9));
            queued->drawImage(background, whole, BlendMode::normal, 1.0);
            draw([&](const img::Image& image, const Rect& rect,
                     std::initializer_list<CanvasCompositor::ModeAndAlpha> layers) {
                queued->drawImageInModes(image, rect, layers);
            });
            EXPECT_EQ(queued->makeImage().bitmap()->rgba, expected)
                << c.scale << (c.opaque ? " opaque " : " ") << workers << " workers";
        }
    }
}

// A picture of more pixels than a kept layer, drawn in several modes at a
// fractional place (a grid's blurred cell on a large canvas), gives the bytes
// of its draws one by one, upscaled a little (bilinear) and shrunk a lot
// (cairo's convolution): its samples are made on the workers in bands of
// rows, not by cairo on this thread for each mode.
TEST(CanvasCompositor, ALargePictureInModesAtAFractionalPlaceGivesTheBytesOfDrawsOneByOne) {
    img::ensureVips();
    using cg::BlendMode;
    const img::Image background = citest::detailedPicture(1300, 1000);
    const Rect whole(0, 0, 1300, 1000), around(12.3, -7.6, 1150.5, 990.25);
    for (const img::Image& cell : {citest::detailedPicture(1100, 1000), citest::detailedPicture(2400, 2100)}) {
        auto plain = Context::create({1300, 1000}, 1.0, false, Color::rgba(0.2, 0.5, 0.7, 0.9));
        plain->drawImage(background, whole, BlendMode::normal, 1.0);
        plain->drawImage(cell, around, BlendMode::color, 0.07);
        plain->drawImage(cell, around, BlendMode::lighten, 0.3);
        const img::PixelBytes expected = plain->makeImage().bitmap()->rgba;
        for (int workers : {1, 4}) {
            imgtest::Concurrency concurrency(workers);
            auto queued = CanvasCompositor::create({1300, 1000}, 1.0, false, Color::rgba(0.2, 0.5, 0.7, 0.9));
            queued->drawImage(background, whole, BlendMode::normal, 1.0);
            queued->drawImageInModes(cell, around, {{BlendMode::color, 0.07}, {BlendMode::lighten, 0.3}});
            EXPECT_EQ(queued->makeImage().bitmap()->rgba, expected)
                << cell.pixelWidth() << ", " << workers << " workers";
        }
    }
}

// Large stretches, normal or in blend modes, through rects of whole pixels
// are queued and sampled where they are laid: the bytes of the context
// drawing each in turn, upscaled, shrunk a little (bilinear) and a lot
// (cairo's convolution), at translucent and rounding-half alphas, partly off
// the canvas and clipped, among fills and pixel-for-pixel layers, with rects
// cairo does not cover wholly left to the context.
TEST(CanvasCompositor, LargeStretchesInModesGiveTheBytesOfDrawsOneByOne) {
    img::ensureVips();
    using cg::BlendMode;
    const img::Image background = citest::detailedPicture(800, 600), small = citest::detailedPicture(300, 200),
                     wide = citest::detailedPicture(900, 430), large = citest::detailedPicture(1700, 900);
    struct Case {
        double scale;
        bool opaque, clipped;
    };
    for (const Case& c : {Case{1.0, false, false}, Case{1.0, true, true}, Case{2.0, false, true}}) {
        const double w = 800 / c.scale, h = 600 / c.scale;
        auto at = [&](double x, double y, double width, double height) {
            return Rect(x / c.scale, y / c.scale, width / c.scale, height / c.scale);
        };
        auto draw = [&](auto& canvas) {
            canvas.drawImage(background, Rect(0, 0, w, h), BlendMode::normal, 1.0);
            if (c.clipped) canvas.context().clipToRect(at(30, 20, 700, 540));
            canvas.drawImage(small, at(0, 100, 800, 400), BlendMode::color, 0.7);
            canvas.fillRect(at(100, 0, 200, 600), Color::rgba(0.9, 0.3, 0.1, 0.35));
            canvas.drawImage(wide, at(-37, 60, 720, 400), BlendMode::softLight, 1.0);
            canvas.drawImage(large, at(0, 0, 800, 420), BlendMode::difference, 0.204);
            canvas.drawImage(background, at(0, 0, 800, 600), BlendMode::multiply, 1.0);
            canvas.drawImage(wide, at(120, 180, 700, 440), BlendMode::luminosity, 0.998);
            canvas.drawImage(large, at(10.5, 3.25, 760, 430), BlendMode::color, 0.6);  // edges part-covered
            canvas.drawImage(small, at(200, 250, 610, 390), BlendMode::hue, 1.0);
            // Normal ones: a picture a pixel larger than its rect, and a translucent one.
            canvas.drawImage(wide, at(50, 70, 899, 429), BlendMode::normal, 1.0);
            canvas.drawImage(small, at(-20, 300, 700, 280), BlendMode::normal, 0.45);
            canvas.drawImage(large, at(0, 0, 800, 600), BlendMode::overlay, 0.7);
        };
        auto plain = Context::create({w, h}, c.scale, c.opaque, Color::rgba(0.2, 0.5, 0.7, 0.9));
        struct ByContext {
            Context& canvas;
            Context& context() { return canvas; }
            void drawImage(const img::Image& i, const Rect& r, BlendMode m, double a) { canvas.drawImage(i, r, m, a); }
            void fillRect(const Rect& r, const Color& colour) { canvas.fillRect(r, colour, BlendMode::normal); }
        } byContext{*plain};
        draw(byContext);
        const img::PixelBytes expected = plain->makeImage().bitmap()->rgba;
        for (int workers : {1, 4}) {
            imgtest::Concurrency concurrency(workers);
            auto queued = CanvasCompositor::create({w, h}, c.scale, c.opaque, Color::rgba(0.2, 0.5, 0.7, 0.9));
            draw(*queued);
            EXPECT_EQ(queued->makeImage().bitmap()->rgba, expected)
                << c.scale << (c.opaque ? " opaque" : "") << (c.clipped ? " clipped " : " ") << workers << " workers";
        }
    }
}

// A grid's small cells drawn pixel for pixel are queued whatever their size
// and mode, normal ones too, fills of whole pixels with them, and laid with
// the other layers, those of one mode
// and alpha sharing a blender (here with a large layer, so with its table):
// every pixel must receive the bytes of drawing each cell in turn (each laid
// before the next), one worker or several; a cell not drawn pixel for pixel
// is drawn as drawImage draws it.
TEST(CanvasCompositor, CellPicturesOfAnySizeGiveTheBytesOfDrawsOneByOne) {
    img::ensureVips();
    using cg::BlendMode;
    // A canvas of more pixels than a mixed blend table is made for.
    const double width = 640, height = 420;
    const img::Image background = citest::detailedPicture(640, 420);
    const img::Image cell = citest::detailedPicture(32, 21), other = citest::detailedPicture(19, 30);
    struct Case {
        double scale;
        bool opaque;
    };
    for (const Case& c : {Case{1.0, false}, Case{1.0, true}, Case{2.0, false}}) {
        const double w = width / c.scale, h = height / c.scale;
        auto draw = [&](auto&& laid, auto&& filled) {
            laid(background, Rect(0, 0, w, h), BlendMode::softLight, 0.5);
            filled(Rect(0, 0, w / 2, h), Color::rgba(0.9, 0.2, 0.4, 0.3));
            for (int k = 0; k < 40; ++k) {
                const img::Image& picture = k % 5 == 2 ? other : cell;
                // Overlapping their neighbours, some half off the canvas.
                const Rect at((-8 + 70 * (k % 10)) / c.scale, (-6 + 110 * (k / 10)) / c.scale,
                              picture.pixelWidth() / c.scale, picture.pixelHeight() / c.scale);
                const BlendMode modes[] = {BlendMode::normal, BlendMode::softLight, BlendMode::color, BlendMode::normal,
                                           BlendMode::difference};
                const double alphas[] = {1.0, 0.5, 0.3, 0.45, 0.8};
                laid(picture, at, modes[k % 5], alphas[k % 5]);
                if (k % 7 == 1)  // a fill over the cell and beyond it, of whole pixels or not
                    filled(Rect(at.x(), at.y() + (k % 2 ? 0.5 : 0.0), 40 / c.scale, 90 / c.scale),
                           Color::rgba(0.1 * (k % 10), 0.7, 0.35, 0.1 + 0.02 * k));
                if (k % 9 == 4)  // stretched: not pixel for pixel
                    laid(cell, Rect(at.x() + 0.5, at.y() + 0.25, 40.3 / c.scale, 17.6 / c.scale), BlendMode::normal,
                         0.7);
            }
        };
        // The reference: each draw laid before the next, each fill by the context itself.
        auto oneByOne = CanvasCompositor::create({w, h}, c.scale, c.opaque, Color::rgba(0.2, 0.5, 0.7, 0.9));
        draw(
            [&](const img::Image& image, const Rect& rect, BlendMode mode, double alpha) {
                oneByOne->drawImage(image, rect, mode, alpha);
                oneByOne->context().finishDeferredWork();
            },
            [&](const Rect& rect, const Color& colour) { oneByOne->context().fillRect(rect, colour); });
        const img::PixelBytes expected = oneByOne->makeImage().bitmap()->rgba;
        for (int workers : {1, 3, 8}) {
            imgtest::Concurrency concurrency(workers);
            auto queued = CanvasCompositor::create({w, h}, c.scale, c.opaque, Color::rgba(0.2, 0.5, 0.7, 0.9));
            draw([&](const img::Image& image, const Rect& rect, BlendMode mode,
                     double alpha) { queued->drawCellImage(image, rect, mode, alpha); },
                 [&](const Rect& rect, const Color& colour) { queued->fillRect(rect, colour); });
            EXPECT_EQ(queued->makeImage().bitmap()->rgba, expected)
                << c.scale << (c.opaque ? " opaque " : " ") << workers << " workers";
        }
    }
}
