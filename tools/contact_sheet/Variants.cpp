#include "Variants.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace sheet {

namespace {

using Values = std::vector<std::pair<std::string, ci::Value>>;

Variant v(std::string label, Values values) { return {std::move(label), std::move(values)}; }

ci::Value at(double x, double y) { return ci::Vector(x, y); }

}  // namespace

std::vector<Variant> variantsFor(std::string_view filter, double w, double h) {
    const double shortSide = std::min(w, h), longSide = std::max(w, h);
    const auto mid = at(w / 2, h / 2);
    const double infinity = std::numeric_limits<double>::infinity();
    const ci::Value noBias = ci::Vector(0, 0, 0, 0), keepAlpha = ci::Vector(0, 0, 0, 1);
    const std::map<std::string_view, std::vector<Variant>> table = {
        // The publicly defined filters whose defaults change nothing.
        {"CIColorControls",
         {v("1.8 / 0.5 / 1.4", {{"inputSaturation", 1.8}, {"inputBrightness", 0.5}, {"inputContrast", 1.4}}),
          v("0.3 / 0.2 / -2", {{"inputSaturation", 0.3}, {"inputBrightness", 0.2}, {"inputContrast", -2}}),
          v("1.7 / 0.85 / 3", {{"inputSaturation", 1.7}, {"inputBrightness", 0.85}, {"inputContrast", 3}}),
          v("0.2 / 0 / 1", {{"inputSaturation", 0.2}})}},
        {"CIExposureAdjust",
         {v("EV 1.3", {{"inputEV", 1.3}}), v("EV 4", {{"inputEV", 4}}), v("EV -2", {{"inputEV", -2}})}},
        {"CIGammaAdjust",
         {v("0.5", {{"inputPower", 0.5}}), v("0.6", {{"inputPower", 0.6}}), v("1.5", {{"inputPower", 1.5}})}},
        {"CIColorMatrix",
         {v("red from green + blue",
            {{"inputRVector", ci::Vector(0, 1, 1, 0)}, {"inputAVector", keepAlpha}, {"inputBiasVector", noBias}}),
          v("red kept", {{"inputRVector", ci::Vector(1, 0, 0, 0)},
                         {"inputGVector", ci::Vector(0, 0, 0, 0)},
                         {"inputBVector", ci::Vector(0, 0, 0, 0)}}),
          v("gains 1.2 / 1 / 0.8, bias", {{"inputRVector", ci::Vector(1.2, 0, 0, 0)},
                                          {"inputBVector", ci::Vector(0, 0, 0.8, 0)},
                                          {"inputBiasVector", ci::Vector(0.12, 0.1, 0.08, 0)}})}},
        {"CITemperatureAndTint",
         {v("6500,0 to 4800,10", {{"inputNeutral", at(6500, 0)}, {"inputTargetNeutral", at(4800, 10)}}),
          v("6700,0 to 5200,-25", {{"inputNeutral", at(6700, 0)}, {"inputTargetNeutral", at(5200, -25)}})}},
        {"CIGaussianBlur",
         {v("1", {{"inputRadius", 1}}), v("5", {{"inputRadius", 5}}),
          v("short/10", {{"inputRadius", shortSide / 10}})}},
        {"CIDiscBlur", {v("12", {{"inputRadius", 12}})}},
        {"CIBumpDistortion",
         {v("0.09, long", {{"inputCenter", mid}, {"inputRadius", longSide}, {"inputScale", 0.09}}),
          v("-0.015, long", {{"inputCenter", mid}, {"inputRadius", longSide}, {"inputScale", -0.015}}),
          v("0.385, long", {{"inputCenter", mid}, {"inputRadius", longSide}, {"inputScale", 0.385}}),
          v("-0.88, long", {{"inputCenter", mid}, {"inputRadius", longSide}, {"inputScale", -0.88}})}},
        {"CIAreaAverage", {v("whole picture", {{"inputExtent", ci::Vector(0, 0, w, h)}})}},
        {"CIVibrance",
         {v("amount 1", {{"inputAmount", 1}}), v("amount 2", {{"inputAmount", 2}}),
          v("amount -1", {{"inputAmount", -1}})}},
        {"CIColorMonochrome",
         {v("default", {}), v("red 0.8", {{"inputColor", ci::Color{1, 0, 0, 1}}, {"inputIntensity", 0.8}}),
          v("blue 1", {{"inputColor", ci::Color{0, 0, 1, 1}}})}},
        {"CIHighlightShadowAdjust",
         {v("0.8 / 0.4", {{"inputHighlightAmount", 0.8}, {"inputShadowAmount", 0.4}}),
          v("1.3 / 1", {{"inputHighlightAmount", 1.3}, {"inputShadowAmount", 1}}),
          v("2 / 2", {{"inputHighlightAmount", 2}, {"inputShadowAmount", 2}}),
          v("0.1 / 0.5", {{"inputHighlightAmount", 0.1}, {"inputShadowAmount", 0.5}})}},
        {"CIToneCurve",
         {v("S curve", {{"inputPoint1", at(0.25, 0.18)}, {"inputPoint3", at(0.75, 0.83)}}),
          v("lifted", {{"inputPoint0", at(0, 0.15)}, {"inputPoint2", at(0.5, 0.6)}})}},
        {"CIVignette",
         {v("1 / 1", {{"inputRadius", 1}, {"inputIntensity", 1}}),
          v("1 / 4", {{"inputRadius", 1}, {"inputIntensity", 4}}),
          v("1.3 / -1", {{"inputRadius", 1.3}, {"inputIntensity", -1}}),
          v("short/2 / 1", {{"inputRadius", shortSide / 2}, {"inputIntensity", 1}})}},
        {"CIVignetteEffect",
         {v("r short/3, 1", {{"inputCenter", mid}, {"inputRadius", shortSide / 3}, {"inputIntensity", 1}}),
          v("r w, 0.4", {{"inputCenter", mid}, {"inputRadius", w}, {"inputIntensity", 0.4}}),
          v("off centre, 0.5",
            {{"inputCenter", at(w * 0.6, h * 0.6)}, {"inputRadius", shortSide / 2}, {"inputIntensity", 0.5}})}},
        {"CIZoomBlur",
         {v("1.5", {{"inputCenter", mid}, {"inputAmount", 1.5}}),
          v("8 off centre", {{"inputCenter", at(w * 0.3, h * 0.6)}, {"inputAmount", 8}}),
          v("default 20", {{"inputCenter", mid}})}},
        {"CIBloom",
         {v("10 / 0.5", {}), v("long/20 / 0.5", {{"inputRadius", longSide / 20}}),
          v("5 / 1", {{"inputRadius", 5}, {"inputIntensity", 1}})}},
        {"CIGloom",
         {v("10 / 0.5", {}), v("10 / 10", {{"inputIntensity", 10}}),
          v("20 / 1", {{"inputRadius", 20}, {"inputIntensity", 1}})}},
        {"CISharpenLuminance", {v("0.4", {}), v("2.3", {{"inputSharpness", 2.3}}), v("11", {{"inputSharpness", 11}})}},
        {"CINoiseReduction",
         {v("0.02 / 0.4", {}), v("0.004 / 0.5", {{"inputNoiseLevel", 0.004}, {"inputSharpness", 0.5}}),
          v("4 / 30", {{"inputNoiseLevel", 4}, {"inputSharpness", 30}})}},
        {"CIPixellate",
         {v("w/10", {{"inputCenter", at(w / 2, w / 2)}, {"inputScale", w / 10}}),
          v("w/66", {{"inputCenter", at(w / 2, w / 2)}, {"inputScale", w / 66}}),
          v("infinite", {{"inputCenter", at(w / 2, w / 2)}, {"inputScale", infinity}})}},
        {"CILineScreen",
         {v("default", {}),
          v("quarter, 9, 0.5", {{"inputAngle", M_PI / 2}, {"inputWidth", 9}, {"inputSharpness", 0.5}}),
          v("20, 0.5", {{"inputCenter", mid}, {"inputWidth", 20}, {"inputSharpness", 0.5}})}},
        {"CIDotScreen",
         {v("default", {}),
          v("0.5 rad, 2, 0.3",
            {{"inputCenter", mid}, {"inputAngle", 0.5}, {"inputWidth", 2}, {"inputSharpness", 0.3}})}},
        {"CIHatchedScreen",
         {v("default", {}),
          v("0.5 rad, 2, 0.3",
            {{"inputCenter", mid}, {"inputAngle", 0.5}, {"inputWidth", 2}, {"inputSharpness", 0.3}})}},
        {"CICircularScreen",
         {v("default", {}), v("w/2, 0.03", {{"inputCenter", mid}, {"inputWidth", w / 2}, {"inputSharpness", 0.03}})}},
        {"CICMYKHalftone",
         {v("default", {}), v("width 20", {{"inputCenter", mid}, {"inputWidth", 20}, {"inputAngle", 0}})}},
        {"CIEdges", {v("default", {}), v("5", {{"inputIntensity", 5}})}},
        {"CIEdgeWork",
         {v("3", {}), v("w/40 x 1.5", {{"inputRadius", w / 40 * 1.5}}),
          v("short/20", {{"inputRadius", shortSide / 20}})}},
    };
    auto it = table.find(filter);
    if (it == table.end()) return {v("default", {})};
    return it->second;
}

}  // namespace sheet
