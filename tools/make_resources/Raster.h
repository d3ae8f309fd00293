#pragma once
// Float pictures for drawing art: a Plane is one channel, a Picture is three
// colour planes and an optional alpha plane. Values are sRGB-encoded 0..1.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/image/Image.h"

namespace art {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb rgb(int hex) { return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f}; }
inline Rgb grey(float v) { return {v, v, v}; }
inline Rgb lerp(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

class Plane {
public:
    Plane() = default;
    Plane(int width, int height, float value = 0) : w_(width), h_(height), v_(std::size_t(width) * height, value) {}
    int width() const { return w_; }
    int height() const { return h_; }
    float& at(int x, int y) { return v_[std::size_t(y) * w_ + x]; }
    float at(int x, int y) const { return v_[std::size_t(y) * w_ + x]; }
    float* row(int y) { return &v_[std::size_t(y) * w_]; }
    const float* row(int y) const { return &v_[std::size_t(y) * w_]; }
    std::vector<float>& values() { return v_; }
    const std::vector<float>& values() const { return v_; }
    // Bilinear sample with clamped edges, coordinates in pixels.
    float sample(float x, float y) const;

private:
    int w_ = 0, h_ = 0;
    std::vector<float> v_;
};

// Three box blurs in a row: close to a Gaussian of the given sigma.
void blur(Plane& p, float sigma);
// Box blurs along one axis only (brushed metal, wood grain), three passes.
void blurAlongRows(Plane& p, float sigma);
void blurAlongColumns(Plane& p, float sigma);
// Stretches a small plane to the given size, bilinearly.
Plane upsample(const Plane& small, int width, int height);
// Maps values so that the plane spans [0, 1].
void normalize(Plane& p);

// Smooth value noise in [0, 1] with one cell per unit, and its sum over
// octaves (each twice as fine and half as strong).
float valueNoise(std::uint64_t seed, float x, float y);
float fbm(std::uint64_t seed, float x, float y, int octaves);

// Smooth value noise at `scale` pixels per cell, octaves halving in size.
// Computed on a coarse grid where the finest octave allows it, so large
// fields stay cheap. Result roughly in [0, 1], mean 0.5.
Plane fractalNoise(int width, int height, float scale, int octaves, std::uint64_t seed, float persistence = 0.5f);
// Per-pixel noise with mean 0 and deviation 1 (film grain), optionally
// clumped by a blur of `clump` pixels and renormalised.
Plane grain(int width, int height, std::uint64_t seed, float clump = 0);

struct Picture {
    Plane r, g, b, a;  // a empty: opaque
    Picture() = default;
    Picture(int width, int height, Rgb fill, bool withAlpha = false);
    int width() const { return r.width(); }
    int height() const { return r.height(); }
    bool hasAlpha() const { return a.width() > 0; }

    // Every pixel through f(x, y, colour&).
    void forEach(const std::function<void(int x, int y, Rgb& c)>& f);
    // Adds `amount` × p to the three channels (weighted per channel).
    void add(const Plane& p, Rgb weight);
    // Mixes towards a colour where the mask is high: c = c + (target − c) × mask × opacity.
    void tint(const Plane& mask, Rgb target, float opacity);
    // Screens a colour in by the mask (light leaks): 1 − (1 − c)(1 − target × mask).
    void screen(const Plane& mask, Rgb colour, float opacity = 1);
    // Multiplies by a colour by the mask (burns, stains).
    void multiply(const Plane& mask, Rgb colour, float opacity = 1);
    void clamp();

    img::Image toImage() const;
    static Picture fromImage(const img::Image& image);
};

}  // namespace art
