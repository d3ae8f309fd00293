#include <array>

#include "treatments/films/Films.h"

namespace treatments::films {

namespace {

using enum cg::BlendMode;

constexpr FilmStep kKdApsnul200[] = {
    randomTexture("filmulators/kaddo/KD APSnul200/", 13),
    blend("CIOverlayBlendMode", S, T),
    blend("CISoftLightBlendMode", W, S),
    blend("CILightenBlendMode", T, W),
    blend("CISoftLightBlendMode", W, S),
};

// Always this one file: nothing is drawn.
constexpr FilmStep kRdBugCol200[] = {
    texture("filmulators/ranedow/RD BUG col200/random_weird_film_noise_2.jpg"),
    blend("CIOverlayBlendMode", S, T),
    filter("CIExposureAdjust", W, {{"inputEV", 0.7f * m + 1.6f}}),
    blend("CISoftLightBlendMode", W, S),
};

constexpr FilmStep kKdMightCcd[] = {
    texture("filmulators/kaddo/KD might ccd/flatwhite-blank-noise.jpg"),
    blend("CIScreenBlendMode", T, S).enhanced(),
    blend("CIMinimumCompositing", T, W).enhanced(),
    blend("CIScreenBlendMode", W, S),
};

constexpr FilmStep kFjHaps400Nx[] = {
    randomTexture("filmulators/fudje/FJ haps400 NX/", 7),
    blend("CISoftLightBlendMode", T, S).enhanced(),
    blend("CIDarkenBlendMode", S, W),
    filter("CIColorControls", W, {{"inputSaturation", 1.0f}, {"inputBrightness", 0.15f}, {"inputContrast", 0.9f}}),
    blend("CISoftLightBlendMode", W, W),
    blend("CISoftLightBlendMode", T, W),
    blend("CISoftLightBlendMode", W, W),
};

constexpr FilmStep kKdAdent100[] = {
    randomTexture("filmulators/kaddo/KD Adent 100/", 8),
    canvas(S, filledWhite,
           {{S, normal, 1.0f}, {T, color, 0.6f}, {T, hardLight, 0.4f}, {T, multiply, 0.8f}, {S, softLight, 1.0f}})
        .enhanced(),
    filter("CIColorControls", W, {{"inputSaturation", 1.0f}, {"inputBrightness", 0.16f}, {"inputContrast", 0.95f}}),
    canvas(S, filledWhite, {{W, normal, 1.0f}, {T, softLight, 0.7f}, {W, color, 0.7f}, {S, color, 0.4f}}).enhanced(),
};

// "KD Adent 200plus" and "QQ berg": the same steps over texture folder D of n files.
constexpr std::array<FilmStep, 5> bergFilm(std::string_view D, int n) {
    return {{
        randomTexture(D, n),
        canvas(S, filledWhite, {{S, normal, 1.0f}, {T, color, 0.3f}, {S, softLight, 0.7f}}).enhanced(),
        filter("CIColorControls", W,
               {{"inputSaturation", 0.1f}, {"inputBrightness", -0.04f}, {"inputContrast", 0.45f}}),
        canvas(S, filledWhite, {{W, normal, 1.0f}, {T, softLight, 0.7f}, {W, color, 0.7f}, {S, color, 0.4f}})
            .enhanced(),
        blend("CISoftLightBlendMode", W, W),
    }};
}
constexpr auto kKdAdent200plus = bergFilm("filmulators/kaddo/KD Adent 200plus/", 8);
constexpr auto kQqBerg = bergFilm("filmulators/qonqa/QQ berg/", 4);

constexpr FilmStep kQqBlewd140[] = {
    randomTexture("filmulators/qonqa/QQ blewd 140/", 5),
    canvas(S, filledWhite,
           {{S, normal, 1.0f}, {T, color, 0.3f}, {T, softLight, 0.4f}, {T, luminosity, 0.3f}, {T, difference, 0.1f}})
        .enhanced(),
    filter("CIColorControls", W, {{"inputSaturation", 0.8f}, {"inputBrightness", 0.1f}, {"inputContrast", 0.45f}}),
    blend("CISoftLightBlendMode", T, W),
    // The colour-adjusted working image replaces the film texture; W stays.
    filter("CIColorControls", W,
           {{"inputSaturation", 1.1f + 0.1f * m},
            {"inputBrightness", 0.1f - 0.1f * m},
            {"inputContrast", 1.3f - 0.1f * m}})
        .enhanced()
        .into(T),
    blend("CISoftLightBlendMode", T, W),
    canvas(S, filledWhite, {{W, normal, 1.0f}, {S, color, 0.9f - 0.1f * m}}).enhanced(),
};

// Two numbers drawn one after the other and independently (they may be equal).
constexpr FilmStep kRdPapire[] = {
    randomTexture("filmulators/ranedow/RD Papire/", 22),
    randomTexture("filmulators/ranedow/RD Papire/", 22).into(T2),
    canvas(S, filledWhite,
           {{S, normal, 1.0f},
            {T, luminosity, 1.0f},
            {S, softLight, 1.0f},
            {T, hardLight, 0.3f},
            {T, difference, 0.3f - 0.2f * m},
            {T2, softLight, 1 - 0.8f * m}}),
    filter("CIColorControls", W,
           {{"inputSaturation", 0.4f * m + 0.1f}, {"inputBrightness", 0.1f}, {"inputContrast", 1.2f}}),
    blend("CISoftLightBlendMode", W, W),
};

constexpr FilmStep kKdAdav200[] = {
    randomTexture("filmulators/kaddo/KD Adav200/", 7),
    canvas(S, filledWhite,
           {{S, normal, 1.0f},
            {T, luminosity, 1.0f},
            {S, softLight, 1.0f},
            {T, hardLight, 0.3f},
            {T, difference, 0.3f - 0.2f * m}}),
    filter("CIColorControls", W,
           {{"inputSaturation", 0.4f * m + 0.1f}, {"inputBrightness", 0.15f}, {"inputContrast", 1.2f}}),
    blend("CISoftLightBlendMode", W, W),
    filter("CIColorControls", W,
           {{"inputSaturation", 0.4f * m + 0.1f}, {"inputBrightness", 0.25f}, {"inputContrast", 1.3f}})
        .enhanced(),
};

constexpr Film kFilms[] = {
    {"KD APSnul200", kKdApsnul200}, {"RD BUG col200", kRdBugCol200},
    {"KD might ccd", kKdMightCcd},  {"FJ haps400 NX", kFjHaps400Nx},
    {"KD Adent 100", kKdAdent100},  {"KD Adent 200plus", kKdAdent200plus},
    {"QQ berg", kQqBerg},           {"QQ blewd 140", kQqBlewd140},
    {"RD Papire", kRdPapire},       {"KD Adav200", kKdAdav200},
};

}  // namespace

std::span<const Film> filmsKdApsnul200ToKdAdav200() { return kFilms; }

}  // namespace treatments::films
