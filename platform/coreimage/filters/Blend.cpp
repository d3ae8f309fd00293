// Blend modes: the source (inputImage) over the backdrop (inputBackgroundImage)
// with the separable and non-separable blend functions of the W3C compositing
// rules, on linear premultiplied light:
//   co = cs (1 - ab) + cb (1 - as) + as ab B(Cb, Cs),   ao = as + ab - as ab.
// The output covers both images. Without a backdrop the source comes out as it
// is (a blend over transparent).

#include <algorithm>
#include <cmath>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/Families.h"

namespace ci {

namespace {

// --- Separable blend functions B(cb, cs) --------------------------------------

struct Multiply {
    static float f(float cb, float cs) { return cb * cs; }
};
struct Screen {
    static float f(float cb, float cs) { return cb + cs - cb * cs; }
};
struct HardLight {
    static float f(float cb, float cs) { return cs <= 0.5f ? cb * 2 * cs : Screen::f(cb, 2 * cs - 1); }
};
struct Overlay {
    static float f(float cb, float cs) { return HardLight::f(cs, cb); }
};
struct SoftLight {
    static float f(float cb, float cs) {
        if (cs <= 0.5f) return cb - (1 - 2 * cs) * cb * (1 - cb);
        float d = cb <= 0.25f ? ((16 * cb - 12) * cb + 4) * cb : std::sqrt(std::max(cb, 0.0f));
        return cb + (2 * cs - 1) * (d - cb);
    }
};
struct ColorDodge {
    static float f(float cb, float cs) {
        if (cb <= 0) return 0;
        if (cs >= 1) return 1;
        return std::min(1.0f, cb / (1 - cs));
    }
};
struct ColorBurn {
    static float f(float cb, float cs) {
        if (cb >= 1) return 1;
        if (cs <= 0) return 0;
        return 1 - std::min(1.0f, (1 - cb) / cs);
    }
};
struct Darken {
    static float f(float cb, float cs) { return std::min(cb, cs); }
};
struct Lighten {
    static float f(float cb, float cs) { return std::max(cb, cs); }
};
struct Difference {
    static float f(float cb, float cs) { return std::fabs(cb - cs); }
};
struct Exclusion {
    static float f(float cb, float cs) { return cb + cs - 2 * cb * cs; }
};
struct LinearBurn {
    static float f(float cb, float cs) { return cb + cs - 1; }
};
struct LinearDodge {
    static float f(float cb, float cs) { return cb + cs; }
};
struct Subtract {
    static float f(float cb, float cs) { return cb - cs; }
};
struct PinLight {
    static float f(float cb, float cs) { return cs <= 0.5f ? std::min(cb, 2 * cs) : std::max(cb, 2 * cs - 1); }
};

template <class F>
struct Separable {
    static void blend(const float* cb, const float* cs, float* out) {
        for (int i = 0; i < 3; ++i) out[i] = F::f(cb[i], cs[i]);
    }
};

// --- Non-separable blend functions -------------------------------------------

inline float lum(const float* c) { return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]; }

inline void clipColor(float* c) {
    float l = lum(c);
    float n = std::min({c[0], c[1], c[2]}), x = std::max({c[0], c[1], c[2]});
    for (int i = 0; i < 3; ++i) {
        if (n < 0) c[i] = l + (c[i] - l) * l / (l - n);
        if (x > 1) c[i] = l + (c[i] - l) * (1 - l) / (x - l);
    }
}

inline void setLum(const float* c, float l, float* out) {
    float d = l - lum(c);
    for (int i = 0; i < 3; ++i) out[i] = c[i] + d;
    clipColor(out);
}

inline float sat(const float* c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }

inline void setSat(const float* c, float s, float* out) {
    int mx = 0, mn = 0;
    for (int i = 1; i < 3; ++i) {
        if (c[i] > c[mx]) mx = i;
        if (c[i] < c[mn]) mn = i;
    }
    if (mx == mn) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    int mid = 3 - mx - mn;
    float range = c[mx] - c[mn];
    out[mid] = (c[mid] - c[mn]) * s / range;
    out[mx] = s;
    out[mn] = 0;
}

struct Hue {
    static void blend(const float* cb, const float* cs, float* out) {
        float t[3];
        setSat(cs, sat(cb), t);
        setLum(t, lum(cb), out);
    }
};
struct Saturation {
    static void blend(const float* cb, const float* cs, float* out) {
        float t[3];
        setSat(cb, sat(cs), t);
        setLum(t, lum(cb), out);
    }
};
struct ColorMode {
    static void blend(const float* cb, const float* cs, float* out) { setLum(cs, lum(cb), out); }
};
struct Luminosity {
    static void blend(const float* cb, const float* cs, float* out) { setLum(cb, lum(cs), out); }
};

// --- The kernel --------------------------------------------------------------

template <class Mode>
void blendRow(const PixelRow& row) {
    const float* s = row.inputs[0];
    const float* b = row.inputs[1];
    float* o = row.output;
    for (int i = 0; i < row.count; ++i, s += 4, b += 4, o += 4) {
        float as = s[3], ab = b[3];
        if (as == 1 && ab == 1) {  // opaque on opaque, as photographs are: premultiplied is straight
            Mode::blend(b, s, o);
            o[3] = 1;
            continue;
        }
        float cs[4], cb[4], mixed[3];
        unpremultiply(s, cs);
        unpremultiply(b, cb);
        Mode::blend(cb, cs, mixed);
        float both = as * ab;
        for (int c = 0; c < 3; ++c) o[c] = s[c] * (1 - ab) + b[c] * (1 - as) + both * mixed[c];
        o[3] = as + ab - both;
    }
}

template <class Mode>
FilterDeclaration blendMode(std::string name, std::string description) {
    return {std::move(name),
            std::move(description),
            {imageParameter("inputImage", "The source, laid on top."),
             imageParameter("inputBackgroundImage", "The backdrop.", false)},
            ExtentRule::Union,
            [](const Filter& f) -> std::optional<Image> {
                Image source = *f.image("inputImage");
                auto backdrop = f.image("inputBackgroundImage");
                if (!backdrop) return source;
                return pointKernel({source, *backdrop}, source.extent().unionWith(backdrop->extent()), blendRow<Mode>);
            }};
}

}  // namespace

void declareBlendFilters(FilterList& list) {
    list.push_back(blendMode<Separable<Multiply>>("CIMultiplyBlendMode", "Backdrop times source."));
    list.push_back(blendMode<Separable<Screen>>("CIScreenBlendMode", "Inverse of the product of the inverses."));
    list.push_back(blendMode<Separable<Overlay>>("CIOverlayBlendMode", "Multiply or screen by the backdrop."));
    list.push_back(blendMode<Separable<SoftLight>>("CISoftLightBlendMode", "Darken or lighten by the source, softly."));
    list.push_back(blendMode<Separable<HardLight>>("CIHardLightBlendMode", "Multiply or screen by the source."));
    list.push_back(blendMode<Separable<ColorDodge>>("CIColorDodgeBlendMode", "Brightens the backdrop by the source."));
    list.push_back(blendMode<Separable<ColorBurn>>("CIColorBurnBlendMode", "Darkens the backdrop by the source."));
    list.push_back(blendMode<Separable<Darken>>("CIDarkenBlendMode", "The darker of the two."));
    list.push_back(blendMode<Separable<Lighten>>("CILightenBlendMode", "The lighter of the two."));
    list.push_back(blendMode<Separable<Difference>>("CIDifferenceBlendMode", "The absolute difference."));
    list.push_back(blendMode<Separable<Exclusion>>("CIExclusionBlendMode", "Difference with lower contrast."));
    list.push_back(blendMode<Separable<LinearBurn>>("CILinearBurnBlendMode", "Sum less one."));
    list.push_back(blendMode<Separable<LinearDodge>>("CILinearDodgeBlendMode", "Sum."));
    list.push_back(blendMode<Separable<Subtract>>("CISubtractBlendMode", "Backdrop minus source."));
    list.push_back(blendMode<Separable<PinLight>>("CIPinLightBlendMode", "Darken or lighten by the source, hard."));
    list.push_back(blendMode<Hue>("CIHueBlendMode", "Source hue, backdrop saturation and luminosity."));
    list.push_back(blendMode<Saturation>("CISaturationBlendMode", "Source saturation, backdrop hue and luminosity."));
    list.push_back(blendMode<ColorMode>("CIColorBlendMode", "Source hue and saturation, backdrop luminosity."));
    list.push_back(blendMode<Luminosity>("CILuminosityBlendMode", "Source luminosity, backdrop hue and saturation."));
}

}  // namespace ci
