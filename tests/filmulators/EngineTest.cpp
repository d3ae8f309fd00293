#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "FilmulatorFixture.h"
#include "capture/ImageAnalysis.h"
#include "platform/graphics/Context.h"
#include "treatments/FilmulatorInterpreter.h"

namespace treatments::testing {
namespace {

TEST(FilmulatorEngine, UnknownCodesGiveSThroughTheMixBackWithOneLine) {
    FilmHarness h;
    const img::Image picture = gradientPicture(6, 4);
    for (std::string_view code : {"", "kd t32", "none", "KD T32 ", "KD  T32", "Shuffle"}) {
        for (float m : {0.0f, 1.0f}) {
            FilmOutcome out = h.film(code, picture, m);
            EXPECT_EQ(out.lines, std::vector<std::string>{"filmulator: " + std::string(code)}) << code;
            EXPECT_TRUE(out.textures.empty()) << code;
            EXPECT_TRUE(out.filters.empty()) << code;
            EXPECT_EQ(out.image.scale(), 1.0);
            // S over itself: only rounding can show.
            EXPECT_TRUE(closePixels(out.image, picture, 1)) << code << " at " << m;
        }
    }
}

TEST(FilmulatorEngine, MixBackLaysSOverWAtAQuarterOfOneLessM) {
    const img::Image W = img::Image::filled(4, 3, {200, 100, 40, 255});
    const img::Image S = img::Image::filled(8, 6, {0, 60, 240, 255});  // stretched to W's size
    struct Case {
        float m;
        img::Pixel expected;
    };
    // W + (S - W) (1 - m) / 4, per channel.
    for (const Case& c :
         {Case{0.0f, {150, 90, 90, 255}}, Case{0.5f, {175, 95, 65, 255}}, Case{1.0f, {200, 100, 40, 255}}}) {
        img::Image out = mixBack(W, S, c.m);
        ASSERT_EQ(out.pixelWidth(), 4);
        ASSERT_EQ(out.pixelHeight(), 3);
        EXPECT_EQ(out.scale(), 1.0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                img::Pixel p = out.pixel(x, y);
                EXPECT_NEAR(p.r, c.expected.r, 1) << c.m;
                EXPECT_NEAR(p.g, c.expected.g, 1) << c.m;
                EXPECT_NEAR(p.b, c.expected.b, 1) << c.m;
                EXPECT_EQ(p.a, 255) << c.m;
            }
    }
    // At m = 1 nothing of S is drawn: W comes back exactly.
    EXPECT_TRUE(samePixels(mixBack(W, S, 1.0f), W));
}

// Colours compared as they cover: a canvas keeps a nearly clear pixel's
// colour only to the precision of its coverage.
::testing::AssertionResult closePremultiplied(const img::Image& a, const img::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight())
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x) {
            const img::Pixel p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(p.a - q.a) > 1) return ::testing::AssertionFailure() << "alpha at " << x << "," << y;
            for (auto [u, v] : {std::pair{p.r, q.r}, std::pair{p.g, q.g}, std::pair{p.b, q.b}})
                if (std::abs(u * p.a - v * q.a) / 255.0 > 1.5)
                    return ::testing::AssertionFailure() << "colour at " << x << "," << y << ": " << int(u) << "/"
                                                         << int(p.a) << " against " << int(v) << "/" << int(q.a);
        }
    return ::testing::AssertionSuccess();
}

// Two pictures of one size are mixed pixel by pixel; the canvas they would be
// drawn on must come out the same, translucent pixels included.
TEST(FilmulatorEngine, MixBackOfPicturesOfOneSizeMatchesTheCanvas) {
    img::Image W = gradientPicture(7, 5);
    img::PixelBytes rgba = W.bitmap()->rgba;
    for (std::size_t i = 3; i < rgba.size(); i += 16) rgba[i] = static_cast<std::uint8_t>(i % 256);
    const img::Image translucentW = img::Image::fromRGBA(7, 5, rgba);
    img::Image S = texturePicture(7, 5, 4);
    rgba = S.bitmap()->rgba;
    for (std::size_t i = 7; i < rgba.size(); i += 12) rgba[i] = static_cast<std::uint8_t>(255 - i % 256);
    const img::Image translucentS = img::Image::fromRGBA(7, 5, rgba);
    for (const auto& [w, s] : {std::pair{W, S}, std::pair{translucentW, translucentS}, std::pair{W, translucentS}})
        for (float m : {0.0f, 0.5f, -1.0f}) {
            auto canvas = cg::Context::create({7, 5}, 1.0, false);
            ASSERT_TRUE(canvas);
            canvas->drawImage(w, cg::Rect(0, 0, 7, 5), cg::BlendMode::normal, 1.0);
            canvas->drawImage(s, cg::Rect(0, 0, 7, 5), cg::BlendMode::normal, (1.0f - m) * 0.25f);
            EXPECT_TRUE(closePremultiplied(mixBack(w, s, m), canvas->makeImage())) << m;
        }
}

// Opaque pictures are mixed several pixels at a time: every component is
// still the exact mix W + (S - W) a rounded, up to the 1/65536 steps of a,
// on grain, white and black lines and widths that leave pixels over.
TEST(FilmulatorEngine, MixBackOfOpaqueGrainIsTheRoundedMixOfEveryComponent) {
    for (int width : {1, 4, 9, 13}) {
        const img::Image W = texturePicture(width, 3, 2);
        img::PixelBytes rgba = texturePicture(width, 3, 5).bitmap()->rgba;
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            if (i / 4 % 3 == 1) rgba[i] = rgba[i + 1] = rgba[i + 2] = i / 4 % 2 ? 255 : 0;
        const img::Image S = img::Image::fromRGBA(width, 3, rgba);
        for (float m : {0.0f, 0.37f, 0.9f, -2.0f}) {
            const double a = std::clamp((1.0 - m) * 0.25, 0.0, 1.0);
            const img::Image out = mixBack(W, S, m);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x) {
                    const img::Pixel w = W.pixel(x, y), s = S.pixel(x, y), o = out.pixel(x, y);
                    for (auto [ow, ws, ss] :
                         {std::tuple{o.r, w.r, s.r}, std::tuple{o.g, w.g, s.g}, std::tuple{o.b, w.b, s.b}})
                        EXPECT_LE(std::fabs(ow - (ws + (ss - ws) * a)), 0.503) << width << " " << m << " at " << x;
                    EXPECT_EQ(o.a, 255);
                }
        }
    }
}

// Four opaque pixels at a time in vector lanes give the plain mix's bytes:
// grain with black and white lines, clear and translucent pixels in either
// picture breaking up the runs of opaque ones, counts that leave pixels over,
// every alpha the modulations give and a few past them, into fresh bytes and
// over W's own.
TEST(FilmulatorEngine, MixedPixelsInVectorLanesEqualThePlainMix) {
    constexpr int kWidth = 41, kHeight = 5;
    img::PixelBytes w = texturePicture(kWidth, kHeight, 4).bitmap()->rgba;
    img::PixelBytes s = texturePicture(kWidth, kHeight, 9).bitmap()->rgba;
    for (std::size_t i = 0; i < w.size(); i += 4) {
        const std::size_t p = i / 4;
        if (p % 5 == 2) w[i] = w[i + 1] = w[i + 2] = p % 2 ? 255 : 0;
        if (p % 7 == 3) s[i] = s[i + 1] = s[i + 2] = p % 3 ? 0 : 255;
        if (p % 17 == 5) w[i + 3] = static_cast<std::uint8_t>(p * 37 % 256);
        if (p % 23 == 11) s[i + 3] = static_cast<std::uint8_t>(p * 53 % 256);
        if (p % 29 == 13) w[i + 3] = s[i + 3] = 0;
    }
    for (float alpha : {0.0f, 0.0625f, 0.125f, 0.2f, 0.25f, 0.49998f, 0.5f, 0.75f, 1.0f})
        for (std::size_t count : {std::size_t{0}, std::size_t{3}, std::size_t{4}, std::size_t{33},
                                  static_cast<std::size_t>(kWidth) * kHeight}) {
            std::vector<std::uint8_t> plain(count * 4, 7), vector(count * 4, 9), over(w.begin(), w.begin() + count * 4);
            mixPixelsPlain(w.data(), s.data(), plain.data(), count, alpha);
            mixPixels(w.data(), s.data(), vector.data(), count, alpha);
            mixPixels(over.data(), s.data(), over.data(), count, alpha);
            EXPECT_EQ(plain, vector) << alpha << " over " << count;
            EXPECT_EQ(plain, over) << alpha << " over " << count;
        }
}

// A working image that nothing else holds is mixed over its own pixels; one
// still held elsewhere is left as it was. Both give the same bytes.
TEST(FilmulatorEngine, MixBackOverTheWorkingImagesOwnPixelsGivesTheSameBytes) {
    img::PixelBytes rgba = texturePicture(9, 5, 3).bitmap()->rgba;
    for (std::size_t i = 3; i < rgba.size(); i += 28) rgba[i] = static_cast<std::uint8_t>(i % 200);
    const img::Image W = img::Image::fromRGBA(9, 5, rgba);
    const img::Image S = texturePicture(9, 5, 8);
    for (float m : {0.0f, 0.5f}) {
        const img::Image shared = mixBack(W, S, m);
        EXPECT_TRUE(samePixels(W, img::Image::fromRGBA(9, 5, rgba)));  // W held here: untouched
        EXPECT_TRUE(samePixels(mixBack(img::Image::fromRGBA(9, 5, rgba), S, m), shared)) << m;
        EXPECT_FALSE(samePixels(shared, W)) << m;
    }
}

TEST(FilmulatorEngine, APictureWithoutPixelsComesBackAtOnce) {
    FilmHarness h;
    for (const img::Image& empty : {img::Image(), img::Image::fromRGBA(0, 0, {})}) {
        FilmOutcome out = h.film("KD T32", empty, 0.5f);
        EXPECT_FALSE(out.image.hasBitmap());
        EXPECT_EQ(out.lines.size(), 1u);
        EXPECT_TRUE(out.textures.empty());
        EXPECT_TRUE(out.draws.empty());
    }
}

TEST(FilmulatorEngine, TheFilmRunsOnTheUprightCopyAtScaleOne) {
    struct Case {
        const char* what;
        img::Image picture;
        int width, height;
    };
    const std::vector<Case> cases = {
        {"quarter turn", gradientPicture(8, 6, 1.0, img::Orientation::Right), 6, 8},
        {"mirrored half turn", gradientPicture(8, 6, 1.0, img::Orientation::DownMirrored), 8, 6},
        {"scale 2", gradientPicture(16, 12, 2.0), 8, 6},
        {"quarter turn at scale 2", gradientPicture(16, 12, 2.0, img::Orientation::Left), 6, 8},
    };
    for (const Case& c : cases) {
        FilmHarness h;
        FilmOutcome out = h.film("KD T32", c.picture, 0.3f);
        EXPECT_FALSE(out.failed()) << c.what;
        EXPECT_EQ(out.image.pixelWidth(), c.width) << c.what;
        EXPECT_EQ(out.image.pixelHeight(), c.height) << c.what;
        EXPECT_EQ(out.image.orientation(), img::Orientation::Up) << c.what;
        EXPECT_EQ(out.image.scale(), 1.0) << c.what;
    }
    // A turned picture is filmed as its upright copy would be.
    const img::Image turned = gradientPicture(8, 6, 1.0, img::Orientation::Right);
    FilmHarness a, b;
    EXPECT_TRUE(samePixels(a.film("KD T32", turned, 0.3f).image, b.film("KD T32", turned.upright(), 0.3f).image));
    EXPECT_TRUE(samePixels(a.film("none", turned, 1.0f).image, turned.upright()));
}

TEST(FilmulatorEngine, ANonFiniteModulationCountsAsOne) {
    const img::Image picture = gradientPicture(6, 4);
    FilmHarness reference;
    const img::Image atOne = reference.film("RD BUG col200", picture, 1.0f).image;
    for (float m : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
        FilmHarness h;
        FilmOutcome out = h.film("RD BUG col200", picture, m);
        auto exposure = out.recordsOf("CIExposureAdjust");
        ASSERT_EQ(exposure.size(), 1u);
        expectNumber(exposure[0], "inputEV", 2.3, ci::NumberType::Float);
        EXPECT_TRUE(samePixels(out.image, atOne)) << m;
    }
}

TEST(FilmulatorEngine, ShuffleDrawsUntilAFilmAndRunsItAtOneBeforeTheCallersMixBack) {
    const img::Image picture = gradientPicture(6, 4);
    FilmHarness h;
    // Row 20 is "shuffle" itself, row 3 "ME DCC".
    FilmOutcome out = h.film("shuffle", picture, 0.2f, {20, 20, 3});
    EXPECT_EQ(out.lines,
              lines({"filmulator: shuffle", "filmulator: shuffle", "filmulator: shuffle", "filmulator: ME DCC"}));
    ASSERT_EQ(out.draws.size(), 3u);
    for (const auto& draw : out.draws)
        EXPECT_EQ(draw, (ScriptedRandomSource::Draw{ScriptedRandomSource::Kind::Int, 0, 20}));
    ASSERT_TRUE(h.engine.lastShuffleName());
    EXPECT_EQ(*h.engine.lastShuffleName(), "ME DCC");

    FilmHarness direct;
    const img::Image film = direct.film("ME DCC", picture, 1.0f).image;
    EXPECT_TRUE(samePixels(out.image, mixBack(film, picture, 0.2f)));
}

TEST(FilmulatorEngine, ShuffleGivesUpAfterABoundedNumberOfDraws) {
    const img::Image picture = gradientPicture(6, 4);
    FilmHarness h;
    for (int i = 0; i < 2 * kMaxShuffleDraws; ++i) h.random.push(20);
    FilmOutcome out = h.film("shuffle", picture, 0.5f);
    EXPECT_EQ(out.draws.size(), static_cast<std::size_t>(kMaxShuffleDraws));
    std::size_t shuffleLines = 0;
    for (const std::string& line : out.lines) shuffleLines += line == "filmulator: shuffle";
    EXPECT_EQ(shuffleLines, static_cast<std::size_t>(kMaxShuffleDraws));
    EXPECT_EQ(out.lines.size(), static_cast<std::size_t>(kMaxShuffleDraws) + 1);
    EXPECT_FALSE(h.engine.lastShuffleName());
    EXPECT_TRUE(closePixels(out.image, picture, 1));

    // A table without a film to draw ends at once.
    const app::NameTable onlyShuffle = {{"shuffle", "shuffle", "shuffle"}};
    const app::NameTable empty;
    for (const app::NameTable* table : {&onlyShuffle, &empty}) {
        FilmHarness t(sharedBundle().path(), *table);
        FilmOutcome none = t.film("shuffle", picture, 0.5f);
        EXPECT_TRUE(none.draws.empty());
        EXPECT_EQ(none.lines.size(), 2u);
        EXPECT_TRUE(closePixels(none.image, picture, 1));
        EXPECT_FALSE(t.engine.lastShuffleName());
    }
}

TEST(FilmulatorEngine, AMissingTextureEndsTheFilmWithOneLine) {
    const FixtureBundle bundle;
    bundle.remove("filmulators/kaddo/kaddo_teem_3200.jpg");
    bundle.remove("filmulators/qonqa/QQ berg/3.jpg");
    bundle.remove("filmulators/ranedow/RD Papire/9.jpg");
    const img::Image picture = gradientPicture(6, 4);
    FilmHarness h(bundle.path());

    FilmOutcome fixed = h.film("KD T32", picture, 0.5f);
    EXPECT_EQ(fixed.lines, lines({"filmulator: KD T32",
                                  "filmulator KD T32: no image from texture filmulators/kaddo/kaddo_teem_3200.jpg"}));
    EXPECT_TRUE(fixed.filters.empty());
    EXPECT_TRUE(closePixels(fixed.image, picture, 1));

    // File 3 of the folder is drawn and missing; file 2 is there.
    FilmOutcome random = h.film("QQ berg", picture, 0.5f, {2});
    EXPECT_EQ(random.lines, lines({"filmulator: QQ berg",
                                   "filmulator QQ berg: no image from texture filmulators/qonqa/QQ berg/3.jpg"}));
    EXPECT_TRUE(closePixels(random.image, picture, 1));
    EXPECT_FALSE(h.film("QQ berg", picture, 0.5f, {1}).failed());

    // The second texture of "RD Papire" is missing: nothing was drawn yet, so S it is.
    FilmOutcome second = h.film("RD Papire", picture, 0.5f, {0, 8});
    EXPECT_EQ(second.textures.size(), 2u);
    EXPECT_EQ(second.lines.size(), 2u);
    EXPECT_TRUE(closePixels(second.image, picture, 1));
}

// A film of the test's own, to fail after W was made.
TEST(FilmulatorEngine, AFailedStepLeavesTheLastGoodWorkingImage) {
    using namespace films;
    static constexpr FilmStep kTwoSteps[] = {
        texture("filmulators/kaddo/kaddo_teem_3200.jpg"),
        blend("CISoftLightBlendMode", S, T),
    };
    static constexpr FilmStep kFailing[] = {
        texture("filmulators/kaddo/kaddo_teem_3200.jpg"),
        blend("CISoftLightBlendMode", S, T),
        filter("CINoSuchFilter", W, {{"inputAmount", 1.0f}}),
        blend("CIHardLightBlendMode", S, W),
    };
    const img::Image picture = gradientPicture(6, 4);
    ScriptedRandomSource random;
    TextureCache textures;
    FilmServices services{sharedBundle().path(), random, textures};

    fnd::LogCapture log;
    const img::Image good = runFilm({"test", kTwoSteps}, picture, 0.5f, services);
    EXPECT_TRUE(log.lines().empty());
    const img::Image failed = runFilm({"test", kFailing}, picture, 0.5f, services);
    EXPECT_EQ(log.lines(), lines({"filmulator test: no image from CINoSuchFilter"}));
    EXPECT_TRUE(samePixels(failed, good));
    EXPECT_FALSE(samePixels(good, picture));
}

// A blend of W with itself reads one image under both keys; it must give what
// a blend of W with an exact copy of W gives.
TEST(FilmulatorEngine, ABlendOfWWithItselfEqualsOneWithACopy) {
    using namespace films;
    static constexpr FilmStep kItself[] = {
        texture("filmulators/kaddo/kaddo_teem_3200.jpg"),
        blend("CISoftLightBlendMode", S, T),
        blend("CIPinLightBlendMode", W, W),
    };
    static constexpr FilmStep kCopy[] = {
        texture("filmulators/kaddo/kaddo_teem_3200.jpg"),
        blend("CISoftLightBlendMode", S, T),
        canvas(W, notFilled, {{W, cg::BlendMode::normal, 1.0f}}).into(T2),
        blend("CIPinLightBlendMode", W, T2),
    };
    ScriptedRandomSource random;
    TextureCache textures;
    FilmServices services{sharedBundle().path(), random, textures};
    const img::Image picture = gradientPicture(9, 7);
    const img::Image itself = runFilm({"test", kItself}, picture, 1.0f, services);
    EXPECT_TRUE(samePixels(itself, runFilm({"test", kCopy}, picture, 1.0f, services)));
    EXPECT_EQ(itself.size(), picture.size());
}

// The steps of a film are rendered together where they can be; every step
// must still see the bytes it would read from its own rendered bitmap: chains
// of filters and blends, an image read by two later steps, a filter that
// reads its input's surroundings, an enhanced step and a canvas, on grain.
TEST(FilmulatorEngine, StepsRenderedTogetherGiveTheBytesOfEachStepRenderedOnItsOwn) {
    using namespace films;
    static constexpr const char* kTexture = "filmulators/kaddo/kaddo_teem_3200.jpg";
    static constexpr FilmStep kSteps[] = {
        texture(kTexture),
        blend("CISoftLightBlendMode", S, T),
        filter("CIExposureAdjust", W, {{"inputEV", 0.8f}}),
        filter("CIColorControls", W, {{"inputSaturation", 0.6f}, {"inputContrast", 1.1f}}).into(T2),
        blend("CIHardLightBlendMode", T2, W),
        filter("CISharpenLuminance", W, {{"inputSharpness", 1.5f}}),
        blend("CISoftLightBlendMode", W, W).enhanced(),
        blend("CIOverlayBlendMode", T, W),
        canvas(S, filledWhite, {{W, cg::BlendMode::normal, 1.0f}, {T2, cg::BlendMode::color, 0.5f}}),
        filter("CIGammaAdjust", W, {{"inputPower", 1.3f}}),
    };
    img::PixelBytes rgba = texturePicture(11, 7, 9).bitmap()->rgba;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        if (i / 4 % 11 == 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = i / 44 % 2 ? 255 : 0;
    const img::Image picture = img::Image::fromRGBA(11, 7, rgba);
    ScriptedRandomSource random;
    TextureCache textures;
    FilmServices services{sharedBundle().path(), random, textures};
    fnd::LogCapture log;
    const img::Image together = runFilm({"test", kSteps}, picture, 0.5f, services);
    EXPECT_TRUE(log.lines().empty());

    RecipeRun run("reference", picture, picture, 0.5f, random);
    const img::Image T = *textures.image(sharedBundle().path() / kTexture, picture.size());
    img::Image W = run.blend("CISoftLightBlendMode", picture, T);
    W = run.filter("CIExposureAdjust", W, {{"inputEV", 0.8f}});
    const img::Image T2 = run.filter("CIColorControls", W, {{"inputSaturation", 0.6f}, {"inputContrast", 1.1f}});
    W = run.blend("CIHardLightBlendMode", T2, W);
    W = run.filter("CISharpenLuminance", W, {{"inputSharpness", 1.5f}});
    W = *capture::autoEnhancedImage(run.blend("CISoftLightBlendMode", W, W));
    W = run.blend("CIOverlayBlendMode", T, W);
    W = run.canvas({11, 7}, cg::Color::white(), {{W, cg::BlendMode::normal, 1.0}, {T2, cg::BlendMode::color, 0.5f}});
    W = run.filter("CIGammaAdjust", W, {{"inputPower", 1.3f}});
    ASSERT_TRUE(run.ok());
    EXPECT_TRUE(samePixels(together, W));
    EXPECT_FALSE(samePixels(W, picture));
}

TEST(FilmulatorEngine, TexturesAreStretchedToSUnlessTheyHaveItsSize) {
    using namespace films;
    static constexpr FilmStep kTextureAlone[] = {
        texture("t.jpg"),
        canvas(S, notFilled, {{T, cg::BlendMode::normal, 1.0f}}),
    };
    const FixtureBundle bundle;
    ScriptedRandomSource random;
    TextureCache textures;
    FilmServices services{bundle.path(), random, textures};
    const img::Image picture = gradientPicture(6, 4);

    // A texture of S's size: its own pixels (as the JPEG decodes them).
    bundle.write("t.jpg", texturePicture(6, 4, 9));
    const img::Image decoded = *img::decodeFile(bundle.file("t.jpg").string());
    EXPECT_TRUE(samePixels(runFilm({"test", kTextureAlone}, picture, 1.0f, services), decoded));

    // Any other size is stretched to S's, its aspect ratio not kept.
    bundle.write("t.jpg", texturePicture(3, 9, 9));
    textures.clear();
    const img::Image stretched = runFilm({"test", kTextureAlone}, picture, 1.0f, services);
    EXPECT_EQ(stretched.pixelWidth(), 6);
    EXPECT_EQ(stretched.pixelHeight(), 4);
}

}  // namespace
}  // namespace treatments::testing
