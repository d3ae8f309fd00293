/*
 * Draws named icons with cairo and keeps the finished bitmaps for reuse. A request looks its name
 * up in a table of drawing functions, then either returns the cached image for that name, size,
 * tint and scale or renders a new one. Rendering scales a square surface so that the drawing
 * functions can work in unit coordinates, whatever the pixel size. The functions share one context
 * per icon, so line caps, joins and the operator set by one step stay in force for the next.
 */
#include "platform/ui/SymbolImage.h"

#include <cairo.h>

#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/foundation/Log.h"
#include "platform/graphics/CairoImage.h"

namespace ui {
namespace {

// Icons are drawn on a unit square (0..1, y down) with one stroke width, so
// every symbol reads as one family at any size.
constexpr double kStroke = 0.08;
constexpr double kPi = 3.14159265358979323846;

using Draw = std::function<void(cairo_t*)>;

// The width is a share of the icon's side: 0.08 is 8 pixels on a 100 pixel icon. Stroking also
// uses up the path, so a shape that is needed again must be built again.
void strokeNow(cairo_t* cr, double width = kStroke) {
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Everything drawn after this until `endKnockout` removes paint instead of adding it.
void beginKnockout(cairo_t* cr) { cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR); }
// Each knockout needs this call after it, or later drawing in the same icon would erase as well.
void endKnockout(cairo_t* cr) { cairo_set_operator(cr, CAIRO_OPERATOR_OVER); }

// Adds the four corner arcs clockwise from the top right, and cairo joins them with the straight
// sides. The new sub-path stops cairo from drawing a line from the previous point to the first
// arc.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// Only adds to the path, so several lines can share one stroke.
void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
}

// The arms reach `half` from the centre on both axes: 0.15 makes a cross from 0.35 to 0.65.
void xmark(cairo_t* cr, double half) {
    line(cr, 0.5 - half, 0.5 - half, 0.5 + half, 0.5 + half);
    line(cr, 0.5 + half, 0.5 - half, 0.5 - half, 0.5 + half);
    strokeNow(cr);
}

void octagon(cairo_t* cr, double r) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 8; ++i) {
        // Starting at 22.5 degrees puts flat sides, not corners, at the top, bottom, left and
        // right.
        double angle = kPi / 8 + i * kPi / 4;
        cairo_line_to(cr, 0.5 + r * std::cos(angle), 0.5 + r * std::sin(angle));
    }
    cairo_close_path(cr);
}

// The bulb: a round glass over a narrowing neck, with the screw base below.
void bulbGlass(cairo_t* cr) {
    cairo_new_sub_path(cr);
    // The arc runs from about 140 degrees over the top to about 400, leaving an opening of some 79
    // degrees at the bottom, where the lines form the neck.
    cairo_arc(cr, 0.5, 0.38, 0.26, kPi * 0.78, kPi * 2.22);
    cairo_line_to(cr, 0.6, 0.72);
    cairo_line_to(cr, 0.4, 0.72);
    cairo_close_path(cr);
}

void bulbBase(cairo_t* cr) {
    line(cr, 0.4, 0.82, 0.6, 0.82);
    line(cr, 0.44, 0.92, 0.56, 0.92);
    strokeNow(cr);
}

void lightbulb(cairo_t* cr, bool filled) {
    bulbGlass(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (filled) {
        // The path is kept so that the stroke can follow it; the filled bulb then has the same
        // outer edge as the outlined one.
        cairo_fill_preserve(cr);
    }
    strokeNow(cr);
    bulbBase(cr);
}

void slash(cairo_t* cr) {
    // A gap cut on either side keeps the slash apart from the drawing below.
    beginKnockout(cr);
    line(cr, 0.12, 0.08, 0.88, 0.92);
    // The cut is 0.208 wide and the slash 0.08, which leaves a gap of 0.064 on each side.
    strokeNow(cr, kStroke * 2.6);
    endKnockout(cr);
    // The line is added again because the first stroke consumed it.
    line(cr, 0.12, 0.08, 0.88, 0.92);
    strokeNow(cr);
}

void lock(cairo_t* cr) {
    cairo_new_sub_path(cr);
    // With y pointing down, the angles from pi to 2 pi trace the upper half of the circle, the top
    // of the shackle.
    cairo_arc(cr, 0.5, 0.38, 0.17, kPi, 2 * kPi);
    cairo_move_to(cr, 0.33, 0.38);
    cairo_line_to(cr, 0.33, 0.48);
    cairo_move_to(cr, 0.67, 0.38);
    cairo_line_to(cr, 0.67, 0.48);
    strokeNow(cr);
    // The body starts at 0.46, above the shackle's ends at 0.48, so the two overlap without a gap.
    roundedRect(cr, 0.22, 0.46, 0.56, 0.42, 0.06);
    cairo_fill(cr);
    // The keyhole is cut after the body is filled; cut earlier, it would be painted over.
    beginKnockout(cr);
    circle(cr, 0.5, 0.64, 0.055);
    cairo_fill(cr);
    line(cr, 0.5, 0.66, 0.5, 0.76);
    strokeNow(cr, 0.05);
    endKnockout(cr);
}

void film(cairo_t* cr) {
    roundedRect(cr, 0.14, 0.08, 0.72, 0.84, 0.06);
    cairo_fill(cr);
    beginKnockout(cr);
    cairo_rectangle(cr, 0.32, 0.16, 0.36, 0.3);
    cairo_rectangle(cr, 0.32, 0.54, 0.36, 0.3);
    for (int i = 0; i < 5; ++i) {
        // The holes start at 0.15, 0.30, 0.45, 0.60 and 0.75, so the last ends at 0.83, inside the
        // strip that ends at 0.92.
        double y = 0.15 + i * 0.15;
        cairo_rectangle(cr, 0.18, y, 0.08, 0.08);
        cairo_rectangle(cr, 0.74, y, 0.08, 0.08);
    }
    cairo_fill(cr);
    endKnockout(cr);
}

// The inset is the same on all sides: 0.1 leaves a square with a side of 0.8.
void squareOutline(cairo_t* cr, double inset, bool dashed) {
    roundedRect(cr, inset, inset, 1 - 2 * inset, 1 - 2 * inset, 0.06);
    if (dashed) {
        const double dashes[] = {0.09, 0.07};
        cairo_set_dash(cr, dashes, 2, 0);
        // Round caps would lengthen each dash by 0.04 at both ends and close the 0.07 gaps.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    }
    strokeNow(cr);
    // The dash and cap are put back because another square may follow in the same icon, as in the
    // nested square symbols.
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
}

void house(cairo_t* cr) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 0.08, 0.5);
    cairo_line_to(cr, 0.5, 0.12);
    cairo_line_to(cr, 0.92, 0.5);
    strokeNow(cr);
    cairo_move_to(cr, 0.2, 0.42);
    cairo_line_to(cr, 0.2, 0.88);
    cairo_line_to(cr, 0.8, 0.88);
    cairo_line_to(cr, 0.8, 0.42);
    strokeNow(cr);
    // The door ends at 0.62 + 0.26 = 0.88, on the centre of the floor line.
    cairo_rectangle(cr, 0.42, 0.62, 0.16, 0.26);
    cairo_fill(cr);
}

void questionMark(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy - 0.1 * s, 0.1 * s, kPi, kPi * 2.4);
    cairo_line_to(cr, cx, cy + 0.06 * s);
    strokeNow(cr, kStroke * 0.8);
    circle(cr, cx, cy + 0.17 * s, 0.04 * s);
    cairo_fill(cr);
}

void meteringUnknown(cairo_t* cr) {
    roundedRect(cr, 0.08, 0.18, 0.84, 0.64, 0.12);
    strokeNow(cr);
    questionMark(cr, 0.5, 0.5, 1.6);
}

void shareBox(cairo_t* cr) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The box is left open between x = 0.36 and 0.64 at the top, where the arrow's shaft passes
    // through.
    cairo_move_to(cr, 0.36, 0.4);
    cairo_line_to(cr, 0.2, 0.4);
    cairo_line_to(cr, 0.2, 0.9);
    cairo_line_to(cr, 0.8, 0.9);
    cairo_line_to(cr, 0.8, 0.4);
    cairo_line_to(cr, 0.64, 0.4);
    strokeNow(cr);
    line(cr, 0.5, 0.08, 0.5, 0.62);
    cairo_move_to(cr, 0.34, 0.24);
    cairo_line_to(cr, 0.5, 0.08);
    cairo_line_to(cr, 0.66, 0.24);
    strokeNow(cr);
}

// Filled discs carry their glyph cut out of them.
void filledDisc(cairo_t* cr) {
    circle(cr, 0.5, 0.5, 0.46);
    cairo_fill(cr);
}

void verticalArrow(cairo_t* cr, bool up) {
    // The down arrow is the up arrow mirrored about 0.5. The wings end 0.18 from the tip both
    // across and along, so they stand at 45 degrees.
    double tip = up ? 0.24 : 0.76, tail = up ? 0.76 : 0.24, wing = up ? 0.42 : 0.58;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    line(cr, 0.5, tip, 0.5, tail);
    cairo_move_to(cr, 0.32, wing);
    cairo_line_to(cr, 0.5, tip);
    cairo_line_to(cr, 0.68, wing);
    strokeNow(cr, kStroke * 1.1);
}

// The two wings of a diagonal arrow whose tip is at (tipX, tipY), pointing along (dx, dy).
void arrowHead(cairo_t* cr, double tipX, double tipY, double dx, double dy) {
    constexpr double wing = 0.14;
    // The wings run back along the axes: a tip at (0.24, 0.24) pointing along (-1, -1) has wing
    // ends at (0.38, 0.24) and (0.24, 0.38).
    cairo_move_to(cr, tipX - dx * wing, tipY);
    cairo_line_to(cr, tipX, tipY);
    cairo_line_to(cr, tipX, tipY - dy * wing);
}

void diagonalArrows(cairo_t* cr, bool outward) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Up-backward is the top left corner, down-forward the bottom right.
    double inner = 0.44, outer = 0.24;
    // The two shafts are the same in both variants; only the end that carries the head differs,
    // the outer end for outward and the inner end for inward.
    line(cr, inner, inner, outer, outer);
    line(cr, 1 - inner, 1 - inner, 1 - outer, 1 - outer);
    if (outward) {
        arrowHead(cr, outer, outer, -1, -1);
        arrowHead(cr, 1 - outer, 1 - outer, 1, 1);
    } else {
        arrowHead(cr, inner, inner, 1, 1);
        arrowHead(cr, 1 - inner, 1 - inner, -1, -1);
    }
    strokeNow(cr, kStroke * 0.9);
}

void repeatArrows(cairo_t* cr) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 0.28, 0.52);
    cairo_line_to(cr, 0.28, 0.4);
    cairo_line_to(cr, 0.7, 0.4);
    cairo_move_to(cr, 0.6, 0.3);
    cairo_line_to(cr, 0.7, 0.4);
    cairo_line_to(cr, 0.6, 0.5);
    // The second arrow is the first turned half way round the centre: (0.28, 0.52) becomes (0.72,
    // 0.48), and so on. A change to one needs the matching change to the other.
    cairo_move_to(cr, 0.72, 0.48);
    cairo_line_to(cr, 0.72, 0.6);
    cairo_line_to(cr, 0.3, 0.6);
    cairo_move_to(cr, 0.4, 0.5);
    cairo_line_to(cr, 0.3, 0.6);
    cairo_line_to(cr, 0.4, 0.7);
    strokeNow(cr, kStroke * 0.8);
}

void rectangleStack(cairo_t* cr, bool filled) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The bars are 0.48 and 0.64 wide above a card of 0.8, so the stack seems to recede upwards.
    line(cr, 0.26, 0.16, 0.74, 0.16);
    line(cr, 0.18, 0.28, 0.82, 0.28);
    strokeNow(cr);
    roundedRect(cr, 0.1, 0.4, 0.8, 0.5, 0.08);
    if (filled) {
        cairo_fill(cr);
    } else {
        strokeNow(cr);
    }
}

// A portrait card with two triangles beside it, pointing away from it or at it.
void portraitWithTriangles(cairo_t* cr, bool outward) {
    roundedRect(cr, 0.34, 0.14, 0.32, 0.72, 0.06);
    strokeNow(cr);
    // Adds a triangle to the path without painting it, so the one fill below covers both. Its
    // direction comes from which x is the tip: base 0.24 and tip 0.06 point left.
    auto triangle = [cr](double baseX, double tipX) {
        cairo_move_to(cr, baseX, 0.38);
        cairo_line_to(cr, tipX, 0.5);
        cairo_line_to(cr, baseX, 0.62);
        cairo_close_path(cr);
    };
    if (outward) {
        triangle(0.24, 0.06);
        triangle(0.76, 0.94);
    } else {
        triangle(0.06, 0.24);
        triangle(0.94, 0.76);
    }
    cairo_fill(cr);
}

// Digits drawn as strokes in a box of height `h` centred on (cx, cy).
void digit(cairo_t* cr, int n, double cx, double cy, double h) {
    // Width follows height: a height of 0.46 gives a digit 0.276 wide.
    double w = h * 0.6, top = cy - h / 2, bottom = cy + h / 2, left = cx - w / 2, right = cx + w / 2;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (n) {
    case 1:
        cairo_move_to(cr, cx - w * 0.35, top + h * 0.2);
        cairo_line_to(cr, cx + w * 0.05, top);
        cairo_line_to(cr, cx + w * 0.05, bottom);
        line(cr, left + w * 0.1, bottom, right - w * 0.1, bottom);
        break;
    case 2: {
        double r = w / 2;
        // This arc starts without a new sub-path and so relies on an empty path; the callers' fill
        // or stroke before it leaves one.
        cairo_arc(cr, cx, top + r, r, kPi * 1.05, kPi * 2.2);
        cairo_line_to(cr, left, bottom);
        cairo_line_to(cr, right, bottom);
        break;
    }
    // Any number other than 1 or 2 is drawn as a 3. Its bowls each have a quarter of the height as
    // radius, so the upper one ends and the lower one starts at the centre (cx, cy).
    default: {
        double r = h / 4;
        cairo_arc(cr, cx, top + r, r, kPi * 1.1, kPi * 2.5);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, bottom - r, r, kPi * 1.5, kPi * 2.9);
        break;
    }
    }
    strokeNow(cr, kStroke * 0.9);
}

void numberedSquare(cairo_t* cr, int n, bool filled) {
    roundedRect(cr, 0.1, 0.1, 0.8, 0.8, 0.14);
    if (filled) {
        cairo_fill(cr);
        // The filled square shows its digit as a hole, so whatever lies behind the image shows
        // through.
        beginKnockout(cr);
        digit(cr, n, 0.5, 0.5, 0.46);
        endKnockout(cr);
    } else {
        strokeNow(cr);
        digit(cr, n, 0.5, 0.5, 0.46);
    }
}

// The table is built on the first call and shared by later ones. The names are matched exactly,
// and a new symbol needs only an entry here.
const std::unordered_map<std::string, Draw>& symbols() {
    static const std::unordered_map<std::string, Draw> table = {
        {"xmark.octagon",
         [](cairo_t* cr) {
             octagon(cr, 0.44);
             strokeNow(cr);
             xmark(cr, 0.15);
         }},
        {"xmark.circle",
         [](cairo_t* cr) {
             circle(cr, 0.5, 0.5, 0.44);
             strokeNow(cr);
             xmark(cr, 0.15);
         }},
        {"lightbulb", [](cairo_t* cr) { lightbulb(cr, false); }},
        {"lightbulb.fill", [](cairo_t* cr) { lightbulb(cr, true); }},
        {"lightbulb.slash",
         [](cairo_t* cr) {
             lightbulb(cr, false);
             // The slash comes last because its knockout has to cut through the finished bulb.
             slash(cr);
         }},
        {"lock", lock},
        {"film", film},
        {"rectangle",
         [](cairo_t* cr) {
             roundedRect(cr, 0.06, 0.22, 0.88, 0.56, 0.08);
             strokeNow(cr);
         }},
        {"squareshape", [](cairo_t* cr) { squareOutline(cr, 0.1, false); }},
        {"squareshape.dashed.squareshape",
         [](cairo_t* cr) {
             squareOutline(cr, 0.06, true);
             squareOutline(cr, 0.26, false);
         }},
        {"squareshape.squareshape.dashed",
         [](cairo_t* cr) {
             squareOutline(cr, 0.06, false);
             squareOutline(cr, 0.26, true);
         }},
        {"house", house},
        {"camera.metering.unknown", meteringUnknown},
        {"square.and.arrow.up", shareBox},
        {"repeat.circle.fill",
         [](cairo_t* cr) {
             // The disc must be painted before the knockout, which only removes paint that is
             // already there.
             filledDisc(cr);
             beginKnockout(cr);
             repeatArrows(cr);
             endKnockout(cr);
         }},
        {"rectangle.stack", [](cairo_t* cr) { rectangleStack(cr, false); }},
        {"rectangle.stack.fill", [](cairo_t* cr) { rectangleStack(cr, true); }},
        {"rectangle.portrait.arrowtriangle.2.outward", [](cairo_t* cr) { portraitWithTriangles(cr, true); }},
        {"rectangle.portrait.arrowtriangle.2.inward", [](cairo_t* cr) { portraitWithTriangles(cr, false); }},
        {"arrow.up.circle.fill",
         [](cairo_t* cr) {
             filledDisc(cr);
             beginKnockout(cr);
             verticalArrow(cr, true);
             endKnockout(cr);
         }},
        {"arrow.down.circle.fill",
         [](cairo_t* cr) {
             filledDisc(cr);
             beginKnockout(cr);
             verticalArrow(cr, false);
             endKnockout(cr);
         }},
        {"arrow.up.backward.and.arrow.down.forward.circle.fill",
         [](cairo_t* cr) {
             filledDisc(cr);
             beginKnockout(cr);
             diagonalArrows(cr, true);
             endKnockout(cr);
         }},
        {"arrow.down.forward.and.arrow.up.backward.circle.fill",
         [](cairo_t* cr) {
             filledDisc(cr);
             beginKnockout(cr);
             diagonalArrows(cr, false);
             endKnockout(cr);
         }},
        {"1.square", [](cairo_t* cr) { numberedSquare(cr, 1, false); }},
        {"1.square.fill", [](cairo_t* cr) { numberedSquare(cr, 1, true); }},
        {"2.square", [](cairo_t* cr) { numberedSquare(cr, 2, false); }},
        {"2.square.fill", [](cairo_t* cr) { numberedSquare(cr, 2, true); }},
        {"3.square", [](cairo_t* cr) { numberedSquare(cr, 3, false); }},
        {"3.square.fill", [](cairo_t* cr) { numberedSquare(cr, 3, true); }},
    };
    return table;
}

// Renders one icon into a new square bitmap, or returns nothing if the size is out of range or
// cairo cannot make the surface.
std::optional<img::Image> drawSymbol(const Draw& draw, double pointSize, const cg::Color& tint, double scale) {
    // Points become whole pixels: 17.3 points at scale 2 is 34.6, so 35 pixels. A size that rounds
    // to 0 gives no image.
    int side = static_cast<int>(std::lround(pointSize * scale));
    if (side <= 0 || side > 4096) return std::nullopt;
    cg::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    cairo_t* cr = cairo_create(surface.get());
    // From here one unit spans the whole side, for stroke widths as well as for positions.
    cairo_scale(cr, side, side);
    cairo_set_source_rgba(cr, tint.r, tint.g, tint.b, tint.a);
    // Drawing functions that do not set a cap themselves, such as the cross and the bulb's base,
    // depend on this one.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    draw(cr);
    // Drawing ends here, before the surface is turned into an image.
    cairo_destroy(cr);
    img::Image image = cg::imageFromSurface(surface.get(), scale);
    if (!image.hasBitmap()) return std::nullopt;
    return image;
}

}  // namespace

std::optional<img::Image> systemSymbolImage(std::string_view name, double pointSize, const cg::Color& tint,
                                            double scale) {
    const auto& table = symbols();
    auto found = table.find(std::string(name));
    if (found == table.end()) {
        // The name is checked before the size, so an unknown name is logged even if the size is
        // unusable too.
        fnd::log("no system symbol named " + std::string(name));
        return std::nullopt;
    }
    // Written as "not greater than zero" so that NaN is refused as well; a NaN in the key would
    // upset the map's ordering.
    if (!(pointSize > 0) || !(scale > 0) || !std::isfinite(pointSize * scale)) return std::nullopt;

    // One image per request, so repeated requests share one bitmap.
    using Key = std::tuple<std::string, double, double, double, double, double, double>;
    static std::mutex mutex;
    static std::map<Key, img::Image> cache;
    // The key holds everything that affects the picture, compared exactly, so sizes 20 and 20.01
    // are separate entries. A new drawing parameter has to be added here, or requests that differ
    // in it would get the same image.
    Key key{found->first, pointSize, tint.r, tint.g, tint.b, tint.a, scale};
    // Held while drawing too, so two threads asking for the same new icon render it once and the
    // second finds it in the cache.
    std::lock_guard lock(mutex);
    if (auto hit = cache.find(key); hit != cache.end()) return hit->second;
    auto image = drawSymbol(found->second, pointSize, tint, scale);
    // Failures are not stored, so the next request tries again.
    if (image) cache.emplace(std::move(key), *image);
    return image;
}

}  // namespace ui
