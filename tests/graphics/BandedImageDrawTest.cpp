#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/BandedImageDraw.h"
#include "platform/graphics/CairoImage.h"
#include "platform/graphics/Context.h"

using cg::Rect;

namespace {

// Premultiplied noise with thin opaque lines, some pixels translucent or clear.
cg::Surface noiseSurface(int width, int height, unsigned seed, bool translucent) {
    cg::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    std::mt19937 random(seed);
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t a = translucent ? random() % 256 : 255;
            if (translucent && x % 5 == 2) a = 0;
            if (x == width / 3 || y == height / 2) a = 255;  // thin lines
            auto channel = [&] { return a == 0 ? 0u : std::uint32_t(random() % (a + 1)); };
            const std::uint32_t r = channel(), g = channel(), b = channel();
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

struct Case {
    std::string name;
    double angle = 0, scaleX = 1, scaleY = 1;  // the picture's turn and stretch in user space
    double x = 0, y = 0;                       // where its rect's top left lands
    double alpha = 1;
    bool translucent = true;    // picture with translucent and clear pixels
    bool opaqueCanvas = false;  // RGB24 canvas
    bool clip = false;          // a rectangle of whole pixels clips the canvas first
    double canvasScale = 1;     // points -> pixels of the canvas
    double rectX = -0.3, rectY = 0.6;
    bool group = false;  // drawn into a group over the rect's pixels, then laid on the canvas
};

// A case like `base`, named anew and changed by `change`.
template <class Change>
Case varied(const Case& base, std::string name, Change&& change) {
    Case c = base;
    c.name = std::move(name);
    change(c);
    return c;
}

struct Drawn {
    std::vector<std::uint32_t> pixels;
    bool banded = true;
};

// `banded` with the bands given; `bandedAsDrawn` with the thresholds and
// bands a canvas uses.
enum class Way { cairo, banded, bandedAsDrawn, none };

// The same draw either through cairo, as Context draws a picture, or through
// the banded path (or not at all), onto a canvas already holding noise.
Drawn draw(const Case& c, int sourceWidth, int sourceHeight, Way way, int rowsPerBand = 0, int height = 29,
           int width = 37) {
    const cairo_format_t format = c.opaqueCanvas ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    cg::Surface canvas(cairo_image_surface_create(format, width, height));
    {
        cg::Surface under = noiseSurface(width, height, 7, true);
        cairo_t* cr = cairo_create(canvas.get());
        cairo_set_source_surface(cr, under.get(), 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    cg::Surface source = noiseSurface(sourceWidth, sourceHeight, 3, c.translucent);
    cairo_t* cr = cairo_create(canvas.get());
    cairo_scale(cr, c.canvasScale, c.canvasScale);
    if (c.clip) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, 4, 3, 25, 22);
        cairo_restore(cr);
        cairo_clip(cr);
    }
    cairo_translate(cr, c.x, c.y);
    cairo_rotate(cr, c.angle);
    const Rect rect(c.rectX, c.rectY, sourceWidth * c.scaleX, sourceHeight * c.scaleY);
    cairo_matrix_t matrix;  // user space -> source pixels
    cairo_matrix_init_scale(&matrix, 1 / c.scaleX, 1 / c.scaleY);
    cairo_matrix_translate(&matrix, -rect.x(), -rect.y());
    Drawn drawn;
    if (c.group) {
        // As a canvas composes a blend mode: a group over the rect's pixels
        // within the clip, the picture drawn into it with the clip reset.
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
        cairo_clip(cr);
        cairo_push_group_with_content(cr, CAIRO_CONTENT_COLOR_ALPHA);
        cairo_reset_clip(cr);
    }
    if (way == Way::banded) {
        drawn.banded = cg::paintImageInBands(cr, source.get(), matrix, rect, c.alpha, {0, rowsPerBand});
    } else if (way == Way::bandedAsDrawn) {
        drawn.banded = cg::paintImageInBands(cr, source.get(), matrix, rect, c.alpha);
    } else if (way == Way::cairo) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source.get());
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
        cairo_clip(cr);
        cairo_set_source(cr, pattern);
        if (c.alpha >= 1) cairo_paint(cr);
        else cairo_paint_with_alpha(cr, c.alpha);
        cairo_restore(cr);
        cairo_pattern_destroy(pattern);
    }
    if (c.group) {
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(canvas.get());
    const unsigned char* data = cairo_image_surface_get_data(canvas.get());
    const int stride = cairo_image_surface_get_stride(canvas.get());
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x) drawn.pixels.push_back(c.opaqueCanvas ? row[x] & 0xffffff : row[x]);
    }
    return drawn;
}

const double quarter = std::numbers::pi / 2;

}  // namespace

TEST(BandedImageDraw, BandsGiveCairosBytesForTurnsStretchesShrinksAlphaAndClips) {
    const std::vector<Case> cases = {
        {"tiny turn", 0.003, 1, 1, 3.2, 2.7},
        {"small turn", 0.2, 1, 1, 9.5, 1.25},
        {"near a quarter turn", quarter - 0.0004, 1, 1, 30.4, 2.1},
        {"negative turn", -0.35, 1, 1, 2.5, 12.3},
        {"beyond a half turn", 3.6, 1, 1, 30.1, 25.7},
        {"upscale", 0, 1.9, 1.45, -2.25, 0.4},
        {"upscale, whole edges", 0, 2, 1.5, -3, 1},
        {"mild downscale", 0, 0.8, 0.77, 1.5, 2.5},
        {"first samples a hair inside the edge", 0, 0.99, 0.99, 2.0055, 3.0055, 1, true, false, false, 1, 0, 0},
        {"strong shrink", 0, 0.4, 0.45, 3.3, 5.1},
        {"shrink along one axis", 0, 1.3, 0.5, 1.2, 4.4},
        {"turned and shrunk", 0.3, 0.6, 0.55, 14.2, 0.7, 0.7},
        {"shrunk past the widest kernel", 0, 0.07, 0.3, 5.5, 2.5},
        {"shrunk into a group", -0.2, 0.5, 0.7, 3.1, 6.8, 0.6, true, false, false, 1, -0.3, 0.6, true},
        {"half at a whole offset", 0, 0.5, 0.5, 2.3, 2.4},
        {"turned and stretched", 0.5, 1.3, 0.9, 12.2, -1.4},
        {"translucent alpha", 0.25, 1.2, 1.2, 6.6, -0.8, 0.55},
        {"faint alpha", -0.1, 1.1, 1.1, 1.1, 1.9, 0.02},
        {"opaque picture on opaque canvas", 0.4, 1, 1, 14.7, -3.3, 1, false, true},
        {"translucent on opaque canvas", -0.7, 1.4, 1.1, 5.3, 14.9, 0.8, true, true},
        {"clipped", 0.3, 1.5, 1.5, 3.4, -2.2, 1, true, false, true},
        {"clipped, alpha", -0.2, 1.1, 1.6, 0.7, 4.2, 0.4, true, false, true},
        {"into a group", 0.45, 1.2, 0.8, 11.5, -2.5, 1, true, false, false, 1, -0.3, 0.6, true},
        {"into a group, alpha, clipped", -0.15, 1.7, 1.3, 0.4, 0.9, 0.4, true, false, true, 1, -0.3, 0.6, true},
        {"into a group, stretched", 0, 1.6, 1.4, 1.7, 2.2, 1, true, false, false, 1, -0.3, 0.6, true},
        {"scaled canvas", 0.15, 1, 1, 4.1, 1.3, 1, true, false, false, 1.5},
    };
    for (const Case& c : cases) {
        for (auto [w, h] : {std::pair{23, 17}, std::pair{12, 31}}) {
            const Drawn reference = draw(c, w, h, Way::cairo);
            for (int rows : {1, 4, 7}) {
                const Drawn banded = draw(c, w, h, Way::banded, rows);
                ASSERT_TRUE(banded.banded) << c.name;
                int differing = 0, first = -1;
                for (std::size_t i = 0; i < reference.pixels.size(); ++i)
                    if (reference.pixels[i] != banded.pixels[i] && differing++ == 0) first = int(i);
                EXPECT_EQ(differing, 0) << c.name << ", " << w << " x " << h << ", " << rows
                                        << " rows a band; first at pixel " << first;
            }
        }
    }
}

// A large picture shrunk to a thumbnail writes few pixels but reads many:
// it is banded by what it samples, as a canvas draws it, with cairo's bytes;
// a small picture shrunk as much is left to cairo.
TEST(BandedImageDraw, ShrinksToAFewPixelsAreBandedByThePixelsTheySample) {
    const Case thumbnail{"thumbnail", 0, 0.05, 0.06, 1.3, 0.4};
    const Drawn reference = draw(thumbnail, 640, 420, Way::cairo);
    const Drawn banded = draw(thumbnail, 640, 420, Way::bandedAsDrawn);
    EXPECT_TRUE(banded.banded);
    EXPECT_EQ(reference.pixels, banded.pixels);
    EXPECT_FALSE(draw(thumbnail, 64, 42, Way::bandedAsDrawn).banded);
}

// Turned draws are sampled and laid eight pixels at a time where the
// processor allows: rows wide enough for many such runs, each edge of the
// picture padded, coverage and alpha of every kind, on a canvas of noise.
TEST(BandedImageDraw, TurnedRowsGiveCairosBytesAcrossWideRows) {
    const std::vector<Case> cases = {
        {"slight turn", 0.013, 1, 1, 8.3, 3.1},
        {"turned, padded edges past the canvas", -0.42, 1.2, 1.1, -9.6, 40.2},
        {"turned and shrunk a little", 0.9, 0.85, 0.8, 60.4, -8.7},
        {"turned and stretched", 2.2, 1.7, 1.3, 150.5, 70.2},
        {"turned, alpha", -1.3, 1, 1, 20.2, 95.5, 0.37},
        {"turned, opaque picture", 0.61, 1, 1, 45.1, -2.6, 1, false},
        {"turned into a group, clipped", 0.27, 1.1, 1.05, 30.7, 1.3, 0.8, true, false, true, 1, -0.3, 0.6, true},
    };
    const int width = 161, height = 83;
    for (const Case& c : cases) {
        const Drawn reference = draw(c, 97, 61, Way::cairo, 0, height, width);
        for (int rows : {0, 5}) {
            const Drawn banded = draw(c, 97, 61, Way::banded, rows, height, width);
            ASSERT_TRUE(banded.banded) << c.name;
            int differing = 0, first = -1;
            for (std::size_t i = 0; i < reference.pixels.size(); ++i)
                if (reference.pixels[i] != banded.pixels[i] && differing++ == 0) first = int(i);
            EXPECT_EQ(differing, 0) << c.name << ", " << rows << " rows a band; first at pixel " << first;
        }
        // The fixture is one where the draw matters.
        EXPECT_NE(reference.pixels, draw(c, 97, 61, Way::none, 0, height, width).pixels) << c.name;
    }
}

// Stretches and shrinks composite each row's runs of full coverage without
// the mask and the rest through it: rows wide enough for long runs, partial
// coverage at fractional edges and a clip, alpha, and turns whose edges are
// nearly upright or nearly level (a sliver of coverage beside a full run),
// with bands of a few rows or many.
TEST(BandedImageDraw, WideRowsOfRunsAndSliversGiveCairosBytes) {
    const std::vector<Case> cases = {
        {"stretch, fractional edges", 0, 1.31, 1.17, 3.37, 2.61},
        {"stretch past the canvas", 0, 1.9, 1.6, -20.4, -9.7},
        {"shrink, alpha", 0, 0.55, 0.7, 12.3, 7.9, 0.45},
        {"shrink, clipped", 0, 0.62, 0.66, 0.6, 1.3, 1, true, false, true},
        {"stretch into a group", 0, 1.2, 1.1, 5.5, 3.25, 0.8, true, false, false, 1, -0.3, 0.6, true},
        {"edges nearly upright", 0.0007, 1, 1, 30.3, 10.6},
        {"edges nearly level", quarter - 0.0009, 1, 1, 120.2, 4.45},
        {"turned and shrunk, corners past every side", -0.6, 0.7, 0.72, 60.1, -20.6},
    };
    const int width = 161, height = 83;
    for (const Case& c : cases) {
        const Drawn reference = draw(c, 97, 61, Way::cairo, 0, height, width);
        for (int rows : {0, 1, 3, 16}) {
            const Drawn banded = draw(c, 97, 61, Way::banded, rows, height, width);
            ASSERT_TRUE(banded.banded) << c.name;
            EXPECT_EQ(banded.pixels, reference.pixels) << c.name << ", " << rows << " rows a band";
        }
        // The fixture is one where the draw matters.
        EXPECT_NE(reference.pixels, draw(c, 97, 61, Way::none, 0, height, width).pixels) << c.name;
    }
}

// A stretch or shrink into a rect whose sides lie on pixel edges (a picture
// resized to a canvas, or framed inside a border) is covered wholly: past
// the canvas's edges, through a clip, into a group, with alpha, on a canvas
// scaled so that points are not pixels.
TEST(BandedImageDraw, RectsOnWholePixelsGiveCairosBytes) {
    Case whole{"stretch", 0, 2, 1.5, 7, 4};
    whole.rectX = whole.rectY = 0;
    auto with = [&](std::string name, auto&& change) { return varied(whole, std::move(name), change); };
    const std::vector<Case> cases = {
        whole,
        with("shrink", [](Case& c) { c.scaleX = 0.5, c.scaleY = 0.75; }),
        with("past the canvas's edges", [](Case& c) { c.x = -9, c.y = -6, c.scaleX = 2.5, c.scaleY = 1.5; }),
        with("clipped, alpha", [](Case& c) { c.clip = true, c.alpha = 0.6; }),
        with("into a group", [](Case& c) { c.group = true, c.scaleX = 0.75, c.scaleY = 0.5; }),
        with("opaque picture on opaque canvas", [](Case& c) { c.translucent = false, c.opaqueCanvas = true; }),
        with("scaled canvas", [](Case& c) { c.canvasScale = 2, c.x = 3, c.y = 2, c.scaleX = 0.5, c.scaleY = 0.75; }),
        with("a rect between pixel edges", [](Case& c) { c.rectX = 0.5, c.rectY = 0.25; }),
    };
    const int width = 161, height = 83;
    for (const Case& c : cases) {
        const Drawn reference = draw(c, 96, 60, Way::cairo, 0, height, width);
        for (int rows : {0, 1, 5}) {
            const Drawn banded = draw(c, 96, 60, Way::banded, rows, height, width);
            ASSERT_TRUE(banded.banded) << c.name;
            EXPECT_EQ(banded.pixels, reference.pixels) << c.name << ", " << rows << " rows a band";
        }
        EXPECT_NE(reference.pixels, draw(c, 96, 60, Way::none, 0, height, width).pixels) << c.name;
    }
}

// A turn onto a clear canvas made straight as it is laid: the bytes cairo's
// turn gives on a transparent canvas, made into an image; every row written,
// and the canvas itself untouched (here it holds noise). Stretches, alpha and
// groups are refused with nothing drawn.
TEST(BandedImageDraw, TurnsOntoAClearCanvasGiveCairosBytesMadeStraight) {
    struct Turn {
        std::string name;
        double angle, scaleX, scaleY, x, y;
    };
    const int width = 75, height = 58, sourceWidth = 49, sourceHeight = 31;
    const cg::Surface source = noiseSurface(sourceWidth, sourceHeight, 3, true);
    auto setUp = [&](cairo_t* cr, const Turn& t, Rect& rect, cairo_matrix_t& matrix) {
        cairo_translate(cr, t.x, t.y);
        cairo_rotate(cr, t.angle);
        rect = Rect(-sourceWidth * t.scaleX / 2, -sourceHeight * t.scaleY / 2, sourceWidth * t.scaleX,
                    sourceHeight * t.scaleY);
        cairo_matrix_init_scale(&matrix, 1 / t.scaleX, 1 / t.scaleY);
        cairo_matrix_translate(&matrix, -rect.x(), -rect.y());
    };
    for (const Turn& t :
         {Turn{"slight", 0.02, 1, 1, 37.3, 29.1}, Turn{"steep, past the edges", 1.2, 1.3, 1.1, 30.6, 25.2},
          Turn{"past a half turn", -2.7, 0.9, 0.85, 40.2, 31.7}}) {
        cg::Surface canvas(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        cairo_t* cr = cairo_create(canvas.get());
        Rect rect;
        cairo_matrix_t matrix;
        setUp(cr, t, rect, matrix);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source.get());
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        cairo_new_path(cr);
        cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
        cairo_clip(cr);
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
        cairo_pattern_destroy(pattern);
        cairo_destroy(cr);
        const img::Image reference = cg::imageFromSurface(canvas.get());
        for (int rows : {0, 1, 6}) {
            const cg::Surface target = noiseSurface(width, height, 9, true);
            const cg::Surface untouched = noiseSurface(width, height, 9, true);
            cairo_t* onto = cairo_create(target.get());
            setUp(onto, t, rect, matrix);
            std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4, 0x5a);
            ASSERT_TRUE(cg::turnOntoClearInBands(onto, source.get(), matrix, rect, rgba.data(), {0, rows})) << t.name;
            cairo_destroy(onto);
            EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), reference.bitmap()->rgba.begin()))
                << t.name << ", " << rows;
            EXPECT_EQ(
                std::memcmp(cairo_image_surface_get_data(target.get()), cairo_image_surface_get_data(untouched.get()),
                            std::size_t(cairo_image_surface_get_stride(target.get())) * height),
                0)
                << t.name;
        }
    }
    // A stretch alone, and a group's surface, are not turns onto a clear canvas.
    const cg::Surface target = noiseSurface(width, height, 9, true);
    cairo_t* cr = cairo_create(target.get());
    Rect rect;
    cairo_matrix_t matrix;
    setUp(cr, {"stretch", 0, 1.4, 1.3, 37, 29}, rect, matrix);
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
    EXPECT_FALSE(cg::turnOntoClearInBands(cr, source.get(), matrix, rect, rgba.data(), {0, 3}));
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, 10, 10, 40, 30);
    cairo_clip(cr);
    cairo_push_group(cr);
    setUp(cr, {"in a group", 0.3, 1, 1, 37, 29}, rect, matrix);
    EXPECT_FALSE(cg::turnOntoClearInBands(cr, source.get(), matrix, rect, rgba.data(), {0, 3}));
    cairo_pattern_destroy(cairo_pop_group(cr));
    cairo_destroy(cr);
}

// A picture a pixel or so longer or shorter than its rect at a whole-pixel
// place (as the centred crop of an odd size gives): cairo samples the nearest
// pixel through the stretch, and so do the bands. The canvas is tall enough
// that the stretch moves samples to the next pixel.
TEST(BandedImageDraw, StretchesWithinCairosToleranceTakeTheNearestPixel) {
    Case stretch{"longer", 0, 1, 1.0018, 3, 2};
    stretch.rectX = stretch.rectY = 0;
    auto with = [&](std::string name, auto&& change) { return varied(stretch, std::move(name), change); };
    const std::vector<Case> cases = {
        stretch,
        with("shorter, both ways", [](Case& c) { c.scaleY = 0.9982, c.scaleX = 0.9985; }),
        with("past the canvas's edges", [](Case& c) { c.x = -4, c.y = -6, c.scaleX = 1.0016; }),
        with("alpha", [](Case& c) { c.alpha = 0.55; }),
        with("opaque picture on opaque canvas", [](Case& c) { c.translucent = false, c.opaqueCanvas = true; }),
        with("clipped", [](Case& c) { c.clip = true, c.alpha = 0.3; }),
        with("into a group", [](Case& c) { c.group = true, c.alpha = 0.7; }),
        with("into a group, clipped", [](Case& c) { c.group = true, c.clip = true, c.scaleY = 0.9983; }),
    };
    const int canvasHeight = 420;
    for (const Case& c : cases) {
        for (auto [w, h] : {std::pair{23, 400}, std::pair{40, 430}}) {
            const Drawn reference = draw(c, w, h, Way::cairo, 0, canvasHeight);
            for (int rows : {1, 37}) {
                const Drawn banded = draw(c, w, h, Way::banded, rows, canvasHeight);
                ASSERT_TRUE(banded.banded) << c.name;
                EXPECT_EQ(banded.pixels, reference.pixels) << c.name << ", " << w << " x " << h << ", " << rows;
            }
        }
    }
    // The fixture is one where the stretch matters.
    Case moved = stretch;
    moved.scaleY = 1;
    EXPECT_NE(draw(stretch, 23, 400, Way::cairo, 0, canvasHeight).pixels,
              draw(moved, 23, 400, Way::cairo, 0, canvasHeight).pixels);
    // A plain move is left to cairo, which copies it.
    EXPECT_FALSE(draw(moved, 23, 400, Way::banded, 3, canvasHeight).banded);
}

TEST(BandedImageDraw, LeavesToCairoWhatItDoesNotReproduce) {
    struct Refusal {
        std::string name;
        double angle, scale;
    };
    // Pixel-exact draws sample the nearest pixel.
    for (const Refusal& r : {Refusal{"quarter turn", quarter, 1}, Refusal{"identity", 0, 1}}) {
        Case c{r.name, r.angle, r.scale, r.scale, 20, 4};
        c.rectX = c.rectY = 0;
        const Drawn banded = draw(c, 23, 17, Way::banded, 3);
        EXPECT_FALSE(banded.banded) << r.name;
        EXPECT_EQ(banded.pixels, draw(c, 23, 17, Way::none).pixels) << r.name << ": nothing drawn before refusing";
    }
}

TEST(BandedImageDraw, SamplingMatchesCairosForTheWholeComposite) {
    // The stretch of a texture: the fixed-point scales, the translation nudged
    // to agree at the centre of the extents, no whole-pixel offset.
    cairo_matrix_t stretch;
    cairo_matrix_init_scale(&stretch, 2000.0 / 4032, 1500.0 / 3024);
    const std::optional<cg::PixmanSampling> s = cg::pixmanSampling(stretch, {0, 0, 4032, 3024});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->offsetX, 0);
    EXPECT_EQ(s->offsetY, 0);
    EXPECT_EQ(s->transform.matrix[0][0], pixman_fixed_t(std::nearbyint(2000.0 / 4032 * 65536)));
    pixman_vector_t centre = {{pixman_int_to_fixed(2016), pixman_int_to_fixed(1512), pixman_fixed_1}};
    ASSERT_TRUE(pixman_transform_point_3d(&s->transform, &centre));
    EXPECT_NEAR(pixman_fixed_to_double(centre.vector[0]), 1000.0, 1.0 / 65536);
    EXPECT_NEAR(pixman_fixed_to_double(centre.vector[1]), 750.0, 1.0 / 65536);
    // A plain translation has no transform at all.
    cairo_matrix_t shift;
    cairo_matrix_init_translate(&shift, 3.5, -2);
    EXPECT_FALSE(cg::pixmanSampling(shift, {0, 0, 10, 10}));
}
