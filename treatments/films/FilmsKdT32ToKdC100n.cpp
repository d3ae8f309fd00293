#include <array>

#include "treatments/films/Films.h"

namespace treatments::films {

namespace {

using enum cg::BlendMode;

constexpr FilmStep kKdT32[] = {
    texture("filmulators/kaddo/kaddo_teem_3200.jpg"),
    blend("CISoftLightBlendMode", S, T),
    blend("CISoftLightBlendMode", S, W),
    blend("CISoftLightBlendMode", S, W),
    filter("CIColorControls", W, {{"inputSaturation", 0.0f}}),
};

// "FJ N02" and "KD H02": a texture P and a last blend X.
constexpr std::array<FilmStep, 4> dodgeFilm(std::string_view P, std::string_view X) {
    return {{
        texture(P),
        blend("CISoftLightBlendMode", S, T),
        blend("CIColorDodgeBlendMode", T, W),
        blend(X, S, W),
    }};
}
constexpr auto kFjN02 = dodgeFilm("filmulators/fudje/fudje_nextoya_aps_expired_19y.jpg", "CIHardLightBlendMode");
constexpr auto kKdH02 = dodgeFilm("filmulators/kaddo/kaddo_heylight_100_8y_expired.jpg", "CIColorDodgeBlendMode");

constexpr FilmStep kMeDcc[] = {
    texture("filmulators/monique/full_comp_monique_m3.jpg"),
    blend("CIHardLightBlendMode", S, T),
};

constexpr FilmStep kPlLrl[] = {
    texture("filmulators/paula/paula-print-blank.jpg"),
    blend("CISoftLightBlendMode", S, T),
    blend("CIHardLightBlendMode", T, W),
    filter("CISharpenLuminance", W, {{"inputSharpness", 2.3f}}),
    filter("CIExposureAdjust", W, {{"inputEV", 2.0f}}),
    filter("CIGammaAdjust", W),  // the filter's default power
    blend("CISoftLightBlendMode", S, W),
};

constexpr FilmStep kKdC100[] = {
    texture("filmulators/kaddo/kaddo_color_100_exp14y.jpg"),
    blend("CIHardLightBlendMode", S, T),
    blend("CIPinLightBlendMode", W, W),
    filter("CITemperatureAndTint", W,
           {vector2("inputNeutral", 6500.0f, 0.0f), vector2("inputTargetNeutral", 4800.0f, 10.0f)}),
};

constexpr FilmStep kQqC1600[] = {
    texture("filmulators/qonqa/qonqa_1600_26ye.jpg"),
    blend("CISoftLightBlendMode", S, T),
    filter("CIExposureAdjust", W, {{"inputEV", 2.4f}}),
    filter("CITemperatureAndTint", W,
           {vector2("inputNeutral", 6700.0f, 0.0f), vector2("inputTargetNeutral", 5700.0f, 7.0f)}),
    filter("CIGammaAdjust", W, {{"inputPower", 1.6f}}),
    filter("CIHighlightShadowAdjust", W, {{"inputHighlightAmount", 0.8f}, {"inputShadowAmount", 0.4f}}),
    filter("CIGammaAdjust", W, {{"inputPower", 1.1f}}),
    blend("CISoftLightBlendMode", W, W),
    filter("CIVignette", W, {{"inputRadius", 1.0f}, {"inputIntensity", 4.0f}}),
    // The one canvas of W's size and without a white fill.
    canvas(W, notFilled, {{W, normal, 1.0f}, {S, normal, 0.4f}}),
};

constexpr FilmStep kKdV3x[] = {
    texture("filmulators/kaddo/kaddo_whizz_3_50t.jpg"),
    blend("CISoftLightBlendMode", S, T),
    filter("CIGammaAdjust", W, {{"inputPower", 1.4f}}),
    filter("CIHighlightShadowAdjust", W, {{"inputHighlightAmount", 1.3f}, {"inputShadowAmount", 1.0f}}),
    blend("CISoftLightBlendMode", W, W),
    filter("CITemperatureAndTint", W,
           {vector2("inputNeutral", 6700.0f, 0.0f), vector2("inputTargetNeutral", 5200.0f, -25.0f)}),
    stepwiseAutoAdjustment(),
};

constexpr FilmStep kFjIxMini[] = {
    texture("filmulators/fudje/fudje_ix_mini_blank3.jpg"),
    blend("CISoftLightBlendMode", S, T),
    filter("CIHighlightShadowAdjust", W, {{"inputHighlightAmount", 0.8f}, {"inputShadowAmount", 0.4f}}),
    blend("CISoftLightBlendMode", W, W),
};

constexpr FilmStep kKdC100n[] = {
    texture("filmulators/kaddo/kaddo color 100 exp22y.jpg"),
    blend("CISoftLightBlendMode", S, T),
    blend("CISoftLightBlendMode", W, W),
    blend("CIHardLightBlendMode", W, W),
    blend("CIHardLightBlendMode", S, W),
};

constexpr Film kFilms[] = {
    {"KD T32", kKdT32},   {"FJ N02", kFjN02},     {"KD H02", kKdH02}, {"ME DCC", kMeDcc},        {"PL LRL", kPlLrl},
    {"KD C100", kKdC100}, {"QQ C1600", kQqC1600}, {"KD V3x", kKdV3x}, {"FJ IX MINI", kFjIxMini}, {"KD C100n", kKdC100n},
};

}  // namespace

std::span<const Film> filmsKdT32ToKdC100n() { return kFilms; }

}  // namespace treatments::films
