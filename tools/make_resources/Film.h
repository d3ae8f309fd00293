#pragma once
// Film bases: a colour, its mottling and fog, casts, light leaks, grain,
// dust, hairs, scratches and paper fibres, combined into one opaque picture.
// Film textures, frame overlays and skin surfaces are all made from these.

#include <cstdint>

#include "tools/make_resources/Raster.h"

namespace art {

struct FilmLook {
    Rgb base{0.5f, 0.5f, 0.5f};
    float mottle = 0.03f;        // low-frequency unevenness of the base
    float mottleScale = 420;     // pixels
    float chromaMottle = 0.01f;  // the same, per channel
    Rgb fogColour{0.5f, 0.5f, 0.5f};
    float fog = 0;  // how far fog patches pull towards fogColour
    Rgb castColour{0.5f, 0.5f, 0.5f};
    float cast = 0;           // gradient cast from one side
    float vignette = 0;       // > 0 darkens the edges, < 0 lightens them
    float grain = 0.03f;      // deviation of the mono grain
    float grainClump = 0.8f;  // pixels
    float chromaGrain = 0.01f;
    int leaks = 0;  // light leaks entering from the edges
    Rgb leakColour{1.0f, 0.45f, 0.15f};
    float leakStrength = 0.5f;
    int dust = 0;  // specks
    int hairs = 0;
    int scratches = 0;
    bool lightDust = false;  // dust lighter than the base (negative scans)
    float fibres = 0;        // paper fibres, 0..1
    float tooth = 0;         // fine paper surface, deviation
    float scanLines = 0;     // row banding of a scanner or sensor
    float laidLines = 0;     // the lines of laid paper
    float blotches = 0;      // bleeding colour blotches
};

Picture drawFilm(int width, int height, const FilmLook& look, std::uint64_t seed);

}  // namespace art
