#pragma once
// Colours: RGBA in 0...1 (sRGB-encoded), keeping the platform name of the
// named class and system colours so that tests can read which one was used.

#include <string>

namespace cg {

struct Color {
    double r = 0, g = 0, b = 0, a = 1;
    std::string name;  // "blue", "systemTeal", ... or empty for a made colour

    static Color rgba(double r, double g, double b, double a = 1.0) { return {r, g, b, a, {}}; }
    static Color white(double w, double a = 1.0) { return {w, w, w, a, {}}; }
    Color withAlpha(double alpha) const {
        Color c = *this;
        c.a = alpha;
        return c;
    }
    // Same components (the name is not compared).
    bool sameComponents(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator==(const Color& o) const { return sameComponents(o) && name == o.name; }

    // Class colours.
    static Color black() { return {0, 0, 0, 1, "black"}; }
    static Color white() { return {1, 1, 1, 1, "white"}; }
    static Color clear() { return {0, 0, 0, 0, "clear"}; }
    static Color blue() { return {0, 0, 1, 1, "blue"}; }
    static Color yellow() { return {1, 1, 0, 1, "yellow"}; }
    static Color red() { return {1, 0, 0, 1, "red"}; }
    static Color green() { return {0, 1, 0, 1, "green"}; }
    static Color orange() { return {1, 0.5, 0, 1, "orange"}; }
    static Color purple() { return {0.5, 0, 0.5, 1, "purple"}; }
    static Color gray() { return {0.5, 0.5, 0.5, 1, "gray"}; }
    static Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1, "darkGray"}; }
    static Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1, "lightGray"}; }
    static Color cyan() { return {0, 1, 1, 1, "cyan"}; }
    static Color magenta() { return {1, 0, 1, 1, "magenta"}; }
    static Color brown() { return {0.6, 0.4, 0.2, 1, "brown"}; }
};

}  // namespace cg
