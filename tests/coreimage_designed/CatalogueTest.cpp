// The designed filters as a catalogue: declared, with their defaults; their
// identity points; where their outputs lie; the same bytes every time and on
// any number of threads; finite pixels at the recipes' extreme values.

#include <cmath>
#include <limits>
#include <string>

#include "platform/coreimage/FilterDeclaration.h"
#include "tests/coreimage_designed/Pictures.h"

using namespace citest;

namespace {

const char* const kDesigned[] = {"CIPhotoEffectInstant",
                                 "CIPhotoEffectMono",
                                 "CIPhotoEffectNoir",
                                 "CIPhotoEffectProcess",
                                 "CIPhotoEffectTonal",
                                 "CIVibrance",
                                 "CIColorMonochrome",
                                 "CISepiaTone",
                                 "CIHighlightShadowAdjust",
                                 "CIToneCurve",
                                 "CIVignette",
                                 "CIVignetteEffect",
                                 "CIZoomBlur",
                                 "CIBloom",
                                 "CIGloom",
                                 "CISharpenLuminance",
                                 "CINoiseReduction",
                                 "CIPixellate",
                                 "CILineScreen",
                                 "CIDotScreen",
                                 "CIHatchedScreen",
                                 "CICircularScreen",
                                 "CICMYKHalftone",
                                 "CIComicEffect",
                                 "CIEdges",
                                 "CIEdgeWork"};

using Values = std::vector<std::pair<std::string, ci::Value>>;

ci::Filter make(const std::string& name, const ci::Image& input, const Values& values) {
    ci::Filter f = ci::Filter::named(name);
    f.setValue("inputImage", input);
    for (const auto& [key, value] : values) f.setValue(key, value);
    return f;
}

struct Case {
    std::string name;
    Values values;
};

std::string describe(const Case& c) {
    std::string s = c.name;
    for (const auto& [key, value] : c.values)
        if (const auto* n = value.number()) s += " " + key + "=" + std::to_string(n->value);
    return s;
}

// Each filter at the heaviest values the recipes and films give it.
std::vector<Case> heavyCases(double w, double h) {
    const ci::Vector mid(w / 2, h / 2);
    return {
        {"CIPhotoEffectInstant", {}},
        {"CIPhotoEffectMono", {}},
        {"CIPhotoEffectNoir", {}},
        {"CIPhotoEffectProcess", {}},
        {"CIPhotoEffectTonal", {}},
        {"CIVibrance", {{"inputAmount", 2}}},
        {"CIColorMonochrome", {{"inputColor", ci::Color{0, 1, 0, 1}}, {"inputIntensity", 0.8}}},
        {"CISepiaTone", {}},
        {"CIHighlightShadowAdjust", {{"inputHighlightAmount", 2.0f}, {"inputShadowAmount", 2.0f}}},
        {"CIToneCurve", {{"inputPoint1", ci::Vector(0.25, 0.1)}, {"inputPoint3", ci::Vector(0.7, 0.95)}}},
        {"CIVignette", {{"inputRadius", 1}, {"inputIntensity", 4}}},
        {"CIVignetteEffect", {{"inputCenter", mid}, {"inputIntensity", 1}, {"inputRadius", w / 4}}},
        {"CIZoomBlur", {{"inputCenter", mid}, {"inputAmount", 8.0f}}},
        {"CIBloom", {{"inputRadius", std::max(w, h) / 20}, {"inputIntensity", 0.5}}},
        {"CIGloom", {{"inputRadius", 10.0f}, {"inputIntensity", 10.0f}}},
        {"CISharpenLuminance", {{"inputSharpness", 11.0f}}},
        {"CINoiseReduction", {{"inputNoiseLevel", 4}, {"inputSharpness", 30}}},
        {"CIPixellate", {{"inputCenter", ci::Vector(w / 2, w / 2)}, {"inputScale", w / 66}}},
        {"CILineScreen",
         {{"inputCenter", mid}, {"inputAngle", M_PI / 2}, {"inputWidth", 2.1f}, {"inputSharpness", 2.1f}}},
        {"CIDotScreen", {{"inputCenter", mid}, {"inputAngle", 0.5}, {"inputWidth", 0.5f}, {"inputSharpness", 0.3}}},
        {"CIHatchedScreen", {{"inputCenter", mid}, {"inputAngle", 1.0}, {"inputWidth", 2.0f}, {"inputSharpness", 0.3}}},
        {"CICircularScreen", {{"inputCenter", mid}, {"inputWidth", w * 0.5}, {"inputSharpness", 0.03f}}},
        {"CICMYKHalftone", {{"inputCenter", mid}, {"inputWidth", 50.0f}, {"inputAngle", 0}}},
        {"CIComicEffect", {}},
        {"CIEdges", {}},
        {"CIEdgeWork", {{"inputRadius", 150.0}}}};
}

img::PixelBytes bytesOf(const ci::Filter& f) {
    auto out = f.outputImage();
    if (!out) return {};
    auto bitmap = ci::Context().render(*out);
    return bitmap ? bitmap->bitmap()->rgba : img::PixelBytes{};
}

}  // namespace

TEST(DesignedCatalogue, EveryFilterIsDeclaredAndTakesAnInputImage) {
    for (const char* name : kDesigned) {
        const ci::FilterDeclaration* d = ci::findFilter(name);
        ASSERT_NE(d, nullptr) << name;
        ASSERT_NE(d->parameter("inputImage"), nullptr) << name;
        EXPECT_TRUE(d->parameter("inputImage")->required) << name;
        EXPECT_FALSE(d->description.empty()) << name;
    }
}

TEST(DesignedCatalogue, ScreensKeepThePlatformDefaults) {
    for (const char* name : {"CILineScreen", "CIDotScreen", "CIHatchedScreen", "CICircularScreen", "CICMYKHalftone"}) {
        ci::Filter f = ci::Filter::named(name);
        ASSERT_TRUE(f) << name;
        EXPECT_EQ(f.vector("inputCenter"), ci::Vector(150, 150)) << name;
        EXPECT_EQ(f.number("inputWidth"), 6) << name;
        EXPECT_DOUBLE_EQ(f.number("inputSharpness"), 0.7) << name;
        if (std::string(name) != "CICircularScreen") {
            EXPECT_EQ(f.number("inputAngle"), 0) << name;
        }
    }
    ci::Filter cmyk = ci::Filter::named("CICMYKHalftone");
    EXPECT_EQ(cmyk.number("inputGCR"), 1);
    EXPECT_DOUBLE_EQ(cmyk.number("inputUCR"), 0.5);
}

TEST(DesignedCatalogue, RecipeValuesPastTheDocumentedRangesAreNotClamped) {
    // The table's hard bounds would clamp; the recipes' values must reach the filters.
    struct Reach {
        const char* filter;
        const char* key;
        double value;
    };
    for (const Reach& r :
         {Reach{"CIEdgeWork", "inputRadius", 150}, Reach{"CIGloom", "inputIntensity", 10},
          Reach{"CISharpenLuminance", "inputSharpness", 11}, Reach{"CINoiseReduction", "inputNoiseLevel", 4},
          Reach{"CINoiseReduction", "inputSharpness", 30}, Reach{"CIVignette", "inputIntensity", 4},
          Reach{"CIVibrance", "inputAmount", 2}, Reach{"CIHighlightShadowAdjust", "inputHighlightAmount", 2},
          Reach{"CIVignette", "inputIntensity", -1}, Reach{"CIDotScreen", "inputWidth", 0.5}}) {
        ci::Filter f = ci::Filter::named(r.filter, {{r.key, r.value}});
        EXPECT_EQ(f.number(r.key), r.value) << r.filter << " " << r.key;
    }
}

TEST(DesignedCatalogue, IdentityPointsGiveTheInputBack) {
    const ci::Image in = ciImage(textured(32, 24));
    const img::PixelBytes original = rendered(in).bitmap()->rgba;
    for (const Case& c : std::vector<Case>{
             {"CIVignette", {{"inputIntensity", 0}}},
             {"CIVignetteEffect", {{"inputIntensity", 0}}},
             {"CISharpenLuminance", {{"inputSharpness", 0}}},
             {"CISharpenLuminance", {{"inputRadius", 0}}},
             {"CIVibrance", {{"inputAmount", 0}}},
             {"CIColorMonochrome", {{"inputIntensity", 0}}},
             {"CISepiaTone", {{"inputIntensity", 0}}},
             {"CIHighlightShadowAdjust", {{"inputHighlightAmount", 1}, {"inputShadowAmount", 0}}},
             {"CIToneCurve", {}},
             {"CIZoomBlur", {{"inputAmount", 0}}},
             {"CIBloom", {{"inputIntensity", 0}}},
             {"CIGloom", {{"inputIntensity", 0}}},
             {"CIGloom", {{"inputRadius", 0}}},
             {"CINoiseReduction", {{"inputNoiseLevel", 0}, {"inputSharpness", 0}}},
             {"CIPixellate", {{"inputScale", 1}}},
         }) {
        ci::Filter f = make(c.name, in, c.values);
        auto out = f.outputImage();
        ASSERT_TRUE(out) << describe(c);
        EXPECT_EQ(out->extent(), in.extent()) << describe(c);
        EXPECT_EQ(rendered(*out).bitmap()->rgba, original) << describe(c);
    }
}

TEST(DesignedCatalogue, OutputsLieWhereTheirExtentRulesSay) {
    const ci::Image in = ciImage(textured(40, 30));
    for (const char* name : kDesigned) {
        auto out = make(name, in, {}).outputImage();
        ASSERT_TRUE(out) << name;
        if (ci::findFilter(name)->extent == ci::ExtentRule::Input) {
            EXPECT_EQ(out->extent(), in.extent()) << name;
        } else {
            EXPECT_EQ(out->extent().intersection(in.extent()), in.extent()) << name;
        }
    }
    struct Growth {
        Case c;
        cg::Rect extent;
    };
    for (const Growth& g : {Growth{{"CIBloom", {{"inputRadius", 10}}}, cg::Rect(-30, -30, 100, 90)},
                            Growth{{"CIGloom", {{"inputRadius", 2.5}}}, cg::Rect(-8, -8, 56, 46)},
                            // Strokes reach three of the wider blur's sigmas (the radius) past the picture.
                            Growth{{"CIEdgeWork", {{"inputRadius", 3}}}, cg::Rect(-9, -9, 58, 48)},
                            Growth{{"CIEdgeWork", {{"inputRadius", 150}}}, cg::Rect(-450, -450, 940, 930)},
                            // About the centre by e^(amount / 100), whole pixels.
                            Growth{{"CIZoomBlur", {{"inputCenter", ci::Vector(20, 15)}, {"inputAmount", 20}}},
                                   cg::Rect(-5, -4, 50, 38)}}) {
        auto out = make(g.c.name, in, g.c.values).outputImage();
        ASSERT_TRUE(out) << describe(g.c);
        EXPECT_EQ(out->extent(), g.extent) << describe(g.c);
    }
}

TEST(DesignedCatalogue, TheSameInputGivesTheSameBytesOnAnyNumberOfThreads) {
    const ci::Image in = ciImage(textured(300, 200));
    for (const Case& c : heavyCases(300, 200)) {
        ci::Filter f = make(c.name, in, c.values);
        img::PixelBytes many, again, one;
        {
            Concurrency workers(8);
            many = bytesOf(f);
            again = bytesOf(f);
        }
        {
            Concurrency workers(1);
            one = bytesOf(f);
        }
        ASSERT_FALSE(many.empty()) << describe(c);
        EXPECT_EQ(many, again) << describe(c);
        EXPECT_EQ(many, one) << describe(c);
    }
}

TEST(DesignedCatalogue, ExtremeValuesGiveFinitePixels) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const ci::Image in = ciImage(textured(64, 48));
    std::vector<Case> cases = heavyCases(64, 48);
    for (Case c : std::vector<Case>{
             {"CIPixellate", {{"inputCenter", ci::Vector(32, 32)}, {"inputScale", inf}}},  // w / r with r drawn as 0
             {"CIPixellate", {{"inputScale", nan}}},
             {"CIVignetteEffect",
              {{"inputCenter", ci::Vector(inf, nan)}, {"inputIntensity", 0.4f}}},  // a ratio of 0 / 0
             {"CIVignette", {{"inputRadius", 0}, {"inputIntensity", -1}}},
             {"CIVignette", {{"inputRadius", 24}, {"inputIntensity", 1}}},
             {"CIHighlightShadowAdjust",
              {{"inputHighlightAmount", 0.1f}, {"inputShadowAmount", 0.5f}, {"inputRadius", 100}}},
             {"CIZoomBlur", {{"inputCenter", ci::Vector(0, 0)}, {"inputAmount", 400}}},
             {"CIZoomBlur", {{"inputCenter", ci::Vector(32, 24)}, {"inputAmount", -50}}},
             {"CIBloom", {{"inputRadius", 0.2}, {"inputIntensity", 10}}},
             {"CIGloom", {{"inputRadius", 500}, {"inputIntensity", 40}}},
             {"CIToneCurve",
              {{"inputPoint0", ci::Vector(0.5, 1)},
               {"inputPoint1", ci::Vector(0.5, 0)},
               {"inputPoint2", ci::Vector(nan, 0)},
               {"inputPoint3", ci::Vector(0.2, 0.9)},
               {"inputPoint4", ci::Vector(0.2, 0.1)}}},
             {"CICircularScreen", {{"inputWidth", 0}, {"inputSharpness", -3}}},
             {"CILineScreen", {{"inputWidth", -4}, {"inputAngle", inf}}},
             {"CIEdgeWork", {{"inputRadius", 0}}},
             {"CIEdges", {{"inputIntensity", 1e6}}},
             {"CIColorMonochrome", {{"inputColor", ci::Color{0, 0, 0, 1}}, {"inputIntensity", 3}}},
             {"CISharpenLuminance", {{"inputSharpness", 1e4}, {"inputRadius", 60}}},
             {"CINoiseReduction", {{"inputNoiseLevel", 1e9}, {"inputSharpness", -30}}},
         })
        cases.push_back(std::move(c));
    for (const Case& c : cases) {
        auto out = make(c.name, in, c.values).outputImage();
        ASSERT_TRUE(out) << describe(c);
        std::vector<float> px = floatPixels(*out, out->extent());
        ASSERT_FALSE(px.empty()) << describe(c);
        std::size_t bad = 0;
        for (std::size_t i = 0; i < px.size(); ++i)
            if (!std::isfinite(px[i]) || (i % 4 == 3 && (px[i] < 0 || px[i] > 1))) ++bad;
        EXPECT_EQ(bad, 0u) << describe(c);
    }
}
