// The registry and the parameter tables: names, defaults, and how inputs are
// set, refused and missed.

#include <set>

#include "platform/coreimage/FilterDeclaration.h"
#include "tests/coreimage/Fixtures.h"

using namespace citest;

// Two checks in one walk: each declaration must be complete by itself, and its name goes into a
// set that the closing list is then looked up in.
TEST(FilterTable, EveryPubliclyDefinedFilterIsRegisteredOnce) {
    std::set<std::string> names;
    for (const auto& d : ci::registeredFilters()) {
        // insert reports false in second when the name is already in the set, so a filter
        // registered twice fails at its second declaration.
        EXPECT_TRUE(names.insert(d.name).second) << d.name << " declared twice";
        EXPECT_FALSE(d.description.empty()) << d.name;
        // An ASSERT, not an EXPECT: the next line reads parameters[0], which an empty list does
        // not have.
        ASSERT_FALSE(d.parameters.empty()) << d.name;
        EXPECT_EQ(d.parameters[0].key, "inputImage") << d.name;
        for (const auto& p : d.parameters) {
            EXPECT_FALSE(p.description.empty()) << d.name << " " << p.key;
            // Number and vector parameters must carry a default of their own kind. Other kinds are
            // not held to this: an image key, for one, starts out empty.
            if (p.type == ci::ParameterType::Number) {
                EXPECT_TRUE(p.defaultValue.number()) << d.name << " " << p.key;
            }
            if (p.type == ci::ParameterType::Vector) {
                EXPECT_TRUE(p.defaultValue.vector()) << d.name << " " << p.key;
            }
        }
    }
    // The check runs one way: a name listed here but not registered fails, while a registered
    // filter absent from the list passes. A new filter therefore needs its own line here to be
    // guarded against disappearing.
    for (const char* name : {"CIColorControls",
                             "CIExposureAdjust",
                             "CIGammaAdjust",
                             "CILinearToSRGBToneCurve",
                             "CISRGBToneCurveToLinear",
                             "CIColorMatrix",
                             "CIMaximumComponent",
                             "CIMinimumComponent",
                             "CIMaskToAlpha",
                             "CIColorCube",
                             "CITemperatureAndTint",
                             "CISoftLightBlendMode",
                             "CIHardLightBlendMode",
                             "CIOverlayBlendMode",
                             "CIScreenBlendMode",
                             "CIMultiplyBlendMode",
                             "CIColorDodgeBlendMode",
                             "CIColorBurnBlendMode",
                             "CIDarkenBlendMode",
                             "CILightenBlendMode",
                             "CIDifferenceBlendMode",
                             "CIExclusionBlendMode",
                             "CILinearBurnBlendMode",
                             "CILinearDodgeBlendMode",
                             "CISubtractBlendMode",
                             "CIPinLightBlendMode",
                             "CIHueBlendMode",
                             "CISaturationBlendMode",
                             "CIColorBlendMode",
                             "CILuminosityBlendMode",
                             "CIAdditionCompositing",
                             "CIMultiplyCompositing",
                             "CIMinimumCompositing",
                             "CISourceAtopCompositing",
                             "CIBlendWithAlphaMask",
                             "CIGaussianBlur",
                             "CIDiscBlur",
                             "CIBumpDistortion",
                             "CIAreaAverage"})
        EXPECT_TRUE(names.count(name)) << name;
}

TEST(FilterTable, ANewFilterHoldsItsDefaults) {
    auto blur = ci::Filter::named("CIGaussianBlur");
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur.name(), "CIGaussianBlur");
    EXPECT_EQ(blur.inputKeys(), (std::vector<std::string>{"inputImage", "inputRadius"}));
    // value() hands back the stored value with its number type, while number(), used further down,
    // gives the bare number.
    EXPECT_EQ(blur.value("inputRadius").number()->value, 10);
    EXPECT_FALSE(blur.value("inputImage").image());
    blur.setValue("inputRadius", 3);
    EXPECT_EQ(blur.value("inputRadius").number()->type, ci::NumberType::Int);
    // Going back to the defaults must overwrite the 3 just set, not merely fill keys that are
    // empty.
    blur.setDefaults();
    EXPECT_EQ(blur.number("inputRadius"), 10);
    EXPECT_EQ(ci::Filter::named("CITemperatureAndTint").vector("inputNeutral"), ci::Vector(6500, 0));
}

// Names match exactly: the empty string, a different case and a trailing space all miss. The
// filter that comes back tests false yet can still be used: setting an input on it is harmless and
// its output is empty.
TEST(FilterTable, UnknownNamesGiveNoFilter) {
    fnd::LogCapture log;
    for (const char* name : {"CINoSuchFilter", "", "cigaussianblur", "CIGaussianBlur "}) {
        auto f = ci::Filter::named(name);
        EXPECT_FALSE(f) << name;
        f.setValue("inputImage", ciImage(filled(1, 1, grey(9))));
        EXPECT_FALSE(f.outputImage());
    }
}

TEST(FilterTable, MissingImagesGiveNoOutput) {
    EXPECT_FALSE(ci::Filter::named("CIGaussianBlur").outputImage());
    EXPECT_FALSE(ci::Filter::named("CIColorControls").outputImage());
    // A background alone is not enough: the compositing filter has no output until inputImage is
    // set too.
    EXPECT_FALSE(ci::Filter::named("CIAdditionCompositing", {{"inputBackgroundImage", ciImage(filled(1, 1, grey(9)))}})
                     .outputImage());
    // Removing the image again takes the output away.
    auto f = ci::Filter::named("CIExposureAdjust", {{"inputImage", ciImage(filled(1, 1, grey(9)))}});
    EXPECT_TRUE(f.outputImage());
    // An empty Value clears the key, unlike a value of the wrong kind, which is refused and leaves
    // the key as it was.
    f.setValue("inputImage", ci::Value());
    EXPECT_FALSE(f.outputImage());
}

TEST(FilterTable, UnknownKeysAndWrongKindsAreIgnoredWithALogLine) {
    fnd::LogCapture log;
    auto f = ci::Filter::named("CIGaussianBlur");
    // A key the filter does not declare is the caller's fault: a debug build stops on it.
    EXPECT_DEBUG_DEATH(f.setValue("inputFoo", 3), "does not declare");
    // A vector for a number key and a number for an image key: each is refused with one log line,
    // and the checks below find the default radius of 10 and still no image.
    f.setValue("inputRadius", ci::Vector(1, 2));
    f.setValue("inputImage", 2.5);
#ifdef NDEBUG
    // With NDEBUG the death test simply runs its statement in this process, so the undeclared key
    // adds its line to the two for wrong kinds.
    EXPECT_EQ(log.lines().size(), 3u);
#else
    // In a debug build the undeclared key is set in a child process that dies, so its message
    // never reaches this process's capture and only the two wrong kinds count.
    EXPECT_EQ(log.lines().size(), 2u);
#endif
    EXPECT_EQ(f.number("inputRadius"), 10);
    EXPECT_FALSE(f.value("inputImage").image());
    // Numbers of any type fill a number key and keep their value.
    f.setValue("inputRadius", 2.5f);
    // 2.5 has an exact float form, so the comparison needs no tolerance.
    EXPECT_EQ(f.number("inputRadius"), 2.5);
    EXPECT_EQ(f.value("inputRadius").number()->type, ci::NumberType::Float);
}

TEST(FilterTable, TheUseObserverSeesEveryLookupAndKeyWithWhetherItIsDeclared) {
    std::vector<ci::FilterUse> uses;
    ci::setFilterUseObserver([&](const ci::FilterUse& use) { uses.push_back(use); });
    // One call, two reports: first the lookup with an empty key, then inputRadius from the initial
    // values.
    auto f = ci::Filter::named("CIGaussianBlur", {{"inputRadius", 2}});
    ci::Filter::named("CINoSuchFilter");
    // The observer is global and its lambda holds a reference to the local vector, so it must be
    // cleared before the test returns, or later lookups would write to a dead object.
    ci::setFilterUseObserver({});
    f.setValue("inputRadius", 3);  // no longer observed
    ASSERT_EQ(uses.size(), 3u);
    auto same = [](const ci::FilterUse& u, std::string_view filter, std::string_view key, bool declared) {
        return u.filter == filter && u.key == key && u.declared == declared;
    };
    EXPECT_TRUE(same(uses[0], "CIGaussianBlur", "", true));
    EXPECT_TRUE(same(uses[1], "CIGaussianBlur", "inputRadius", true));
    EXPECT_TRUE(same(uses[2], "CINoSuchFilter", "", false));
}

TEST(FilterTable, NumbersAreClampedToTheirDeclaredBounds) {
    auto f = ci::Filter::named("CIGaussianBlur", {{"inputImage", ciImage(filled(2, 2, grey(9)))}, {"inputRadius", -4}});
    // The declared minimum turns -4 into 0, and a blur of radius 0 reaches nowhere, so the extent
    // below stays 2 by 2 instead of growing.
    EXPECT_EQ(f.number("inputRadius"), 0);
    EXPECT_EQ(f.outputImage()->extent(), cg::Rect(0, 0, 2, 2));
    // Slider bounds do not clamp: contrast below its slider's low end still applies.
    auto c = ci::Filter::named("CIColorControls", {{"inputContrast", -2}});
    EXPECT_EQ(c.number("inputContrast"), -2);
}

TEST(FilterTable, BumpDistortionMovesOnlyInsideItsRadius) {
    // A horizontal ramp, so that moved samples show.
    std::vector<img::Pixel> ramp;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) ramp.push_back(grey(x * 30));
    // Column x holds 30 * x, from 0 to 240, alike in all rows. A changed grey therefore tells
    // which way a sample moved sideways, and flipping the rows makes no difference.
    auto image = ciImage(imageOf(9, 9, ramp));
    // The centre (4.5, 4.5) is the middle of pixel (4, 4), so that pixel samples itself.
    auto f = ci::Filter::named(
        "CIBumpDistortion",
        {{"inputImage", image}, {"inputCenter", ci::Vector(4.5, 4.5)}, {"inputRadius", 3.0}, {"inputScale", 0.5f}});
    auto out = f.outputImage();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->extent(), image.extent());
    img::Image bitmap = rendered(*out);
    // The centre and everything beyond the radius stay; inside, a bulge pulls samples toward the centre.
    EXPECT_TRUE(pixelNear(bitmap.pixel(4, 4), grey(120), 1));
    // Pixel (0, 4) has its middle at 0.5, 4 from the centre, and the corner pixel (8, 0) is about
    // 5.7 away. Both lie beyond the radius of 3, so they must match with no tolerance.
    EXPECT_TRUE(pixelNear(bitmap.pixel(0, 4), grey(0), 0));
    EXPECT_TRUE(pixelNear(bitmap.pixel(8, 0), grey(240), 0));
    // Pixels 3 and 5 lie 1 to either side of the centre and hold 90 and 150 in the ramp. Sampling
    // nearer to the centre's 120 raises the first and lowers the second.
    EXPECT_GT(bitmap.pixel(3, 4).r, 90);
    EXPECT_LT(bitmap.pixel(5, 4).r, 150);
    // Scale 0 changes nothing.
    auto flat = ci::Filter::named("CIBumpDistortion", {{"inputImage", image}, {"inputScale", 0}});
    // Compared exactly: at scale 0 the pixel must keep the ramp's own 3 * 30, whatever the default
    // centre and radius are.
    EXPECT_EQ(rendered(*flat.outputImage()).pixel(3, 4), grey(90));
}
