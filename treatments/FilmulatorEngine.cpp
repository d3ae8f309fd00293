#include "treatments/FilmulatorEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "capture/ImageHelpers.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/CanvasCompositor.h"
#include "platform/graphics/RowBands.h"
#include "treatments/FilmulatorFilms.h"

namespace treatments {

FilmulatorEngine::FilmulatorEngine(const app::NameTable& filmulatorTable, std::filesystem::path bundle,
                                   fnd::RandomSource& random, TextureCache& textures)
    : table_(filmulatorTable), bundle_(std::move(bundle)), random_(random), textures_(textures) {}

img::Image FilmulatorEngine::filmulate(const img::Image& image, std::string_view code, float modulation) {
    if (!image.hasBitmap()) {
        fnd::log("filmulator: the picture has no bitmap");
        return image;
    }
    // A picture turned by its orientation would otherwise meet its texture sideways.
    const img::Size size = image.size();
    std::optional<img::Image> S = capture::scaleAndRotateImage(image, std::max(size.width, size.height));
    if (!S) {
        fnd::log("filmulator: no upright copy of the picture");
        return image;
    }
    const float m = std::isfinite(modulation) ? modulation : 1.0f;
    return mixBack(applyRecipe(code, *S, m), *S, m);
}

img::Image FilmulatorEngine::applyRecipe(std::string_view code, const img::Image& S, float m) {
    fnd::log("filmulator: " + std::string(code));
    if (const films::Film* film = findFilm(code)) {
        FilmServices services{bundle_, random_, textures_, filterObserver_ ? &filterObserver_ : nullptr,
                              textureObserver_ ? &textureObserver_ : nullptr};
        return runFilm(*film, S, m, services);
    }
    if (code == "shuffle") return shuffle(S);
    return S;
}

// Every draw is preceded by its own "filmulator: shuffle" line (the first is
// the dispatcher's); drawing "shuffle" itself draws again, up to a bound.
img::Image FilmulatorEngine::shuffle(const img::Image& S) {
    const bool anythingToDraw = std::any_of(
        table_.begin(), table_.end(), [](const app::StringList& row) { return row.empty() || row[0] != "shuffle"; });
    if (!anythingToDraw) {
        fnd::log("filmulator: shuffle has no film to draw");
        return S;
    }
    const int rows = static_cast<int>(table_.size());
    for (int draw = 0; draw < kMaxShuffleDraws; ++draw) {
        if (draw > 0) fnd::log("filmulator: shuffle");
        const app::StringList& row = table_[static_cast<std::size_t>(random_.uniformInt(rows))];
        const std::string code = row.empty() ? std::string() : row[0];
        if (code == "shuffle") continue;
        lastShuffleName_ = code;
        // At 1.0 the drawn film's own mix-back leaves its result as it is;
        // the caller's m mixes S back once, outside.
        return mixBack(applyRecipe(code, S, 1.0f), S, 1.0f);
    }
    fnd::log("filmulator: shuffle drew no film in " + std::to_string(kMaxShuffleDraws) + " draws");
    return S;
}

namespace {

// S over W at the alpha, pixel by pixel, for two upright bitmaps of one size:
// what the canvas would draw, without its round trip through premultiplied
// copies of both pictures (the one drawing every film makes, on 12 megapixels).
// Each pixel reads its own bytes of W before it writes them: W's pixels may be the output.
img::Image mixedPixels(img::Image W, const img::Bitmap& S, float alpha) {
    const int width = W.pixelWidth(), height = W.pixelHeight();
    img::PixelBytes out;
    if (W.bitmap().use_count() == 1) out = img::Image::takePixels(std::move(W));
    const bool inPlace = !out.empty();
    if (!inPlace) out = img::unclearedBytes(W.bitmap()->rgba.size());
    const std::uint8_t* w = inPlace ? out.data() : W.bitmap()->rgba.data();
    const std::uint8_t* s = S.rgba.data();
    std::uint8_t* o = out.data();
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Each pixel on its own: the rows share out over the image workers.
    cg::inRowBands(0, height, width, [&](int first, int end) {
        const std::size_t at = static_cast<std::size_t>(first) * row;
        mixPixels(w + at, s + at, o + at, static_cast<std::size_t>(end - first) * static_cast<std::size_t>(width),
                  alpha);
    });
    return img::Image::fromRGBA(width, height, std::move(out));
}

// The alpha in 16 bits of fraction, as the plain mix of opaque colours weighs them.
std::uint32_t alpha16(float alpha) { return static_cast<std::uint32_t>(std::lround(alpha * 65536.0f)); }

void mixPixel(const std::uint8_t* w, const std::uint8_t* s, std::uint8_t* o, float alpha, std::uint32_t a16) {
    if (w[3] == 255 && s[3] == 255) {  // photographs: a plain mix of the colours
        for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>((w[c] * (65536 - a16) + s[c] * a16 + 32768) >> 16);
        o[3] = 255;
        return;
    }
    const float sa = s[3] / 255.0f * alpha, wa = w[3] / 255.0f * (1 - sa), ra = sa + wa;
    if (!(ra > 0)) {
        o[0] = o[1] = o[2] = o[3] = 0;
        return;
    }
    for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>(std::lround((s[c] * sa + w[c] * wa) / ra));
    o[3] = static_cast<std::uint8_t>(std::lround(ra * 255));
}

}  // namespace

void mixPixelsPlain(const std::uint8_t* w, const std::uint8_t* s, std::uint8_t* out, std::size_t count, float alpha) {
    const std::uint32_t a16 = alpha16(alpha);
    for (std::size_t i = 0; i < count * 4; i += 4) mixPixel(w + i, s + i, out + i, alpha, a16);
}

// w (65536 - a) + s a + 32768, shifted down by 16, is w plus the rounded
// (s - w) a / 65536: in 16-bit lanes, the product's high half plus the
// carry its low half rounds up to. a must fit a signed 16-bit lane, as it
// does for every modulation from 0 up (at most a quarter).
void mixPixels(const std::uint8_t* w, const std::uint8_t* s, std::uint8_t* out, std::size_t count, float alpha) {
    const std::uint32_t a16 = alpha16(alpha);
    std::size_t i = 0;
#if defined(__SSE2__)
    if (a16 < 32768) {
        const __m128i weight = _mm_set1_epi16(static_cast<short>(a16)), zero = _mm_setzero_si128(),
                      ones = _mm_set1_epi8(-1);
        for (; i + 4 <= count; i += 4) {
            const __m128i wv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i * 4));
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
            // All eight alphas 255, or the four pixels one by one.
            if ((_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(wv, sv), ones)) & 0x8888) != 0x8888) {
                for (std::size_t k = i; k < i + 4; ++k) mixPixel(w + k * 4, s + k * 4, out + k * 4, alpha, a16);
                continue;
            }
            auto half = [&](__m128i wh, __m128i sh) {
                const __m128i d = _mm_sub_epi16(sh, wh);
                const __m128i high = _mm_mulhi_epi16(d, weight), low = _mm_mullo_epi16(d, weight);
                return _mm_add_epi16(wh, _mm_add_epi16(high, _mm_srli_epi16(low, 15)));
            };
            // The alphas mix 255 with 255: 255, as the plain mix sets them.
            const __m128i lower = half(_mm_unpacklo_epi8(wv, zero), _mm_unpacklo_epi8(sv, zero));
            const __m128i upper = half(_mm_unpackhi_epi8(wv, zero), _mm_unpackhi_epi8(sv, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), _mm_packus_epi16(lower, upper));
        }
    }
#endif
    for (; i < count; ++i) mixPixel(w + i * 4, s + i * 4, out + i * 4, alpha, a16);
}

img::Image mixBack(img::Image W, const img::Image& S, float m) {
    // The canvas clamps its alpha the same way.
    const float alpha = std::clamp((1.0f - m) * 0.25f, 0.0f, 1.0f);
    const bool flat = W.scale() == 1.0 && W.orientation() == img::Orientation::Up;
    if (alpha == 0 && flat) return W;  // S at alpha 0 changes no pixel
    if (flat && S.orientation() == img::Orientation::Up && W.hasBitmap() && S.hasBitmap() &&
        S.pixelWidth() == W.pixelWidth() && S.pixelHeight() == W.pixelHeight())
        return mixedPixels(std::move(W), *S.bitmap(), alpha);
    // S stretched to W's size.
    const img::Size size = W.size();
    std::optional<cg::CanvasCompositor> canvas = cg::CanvasCompositor::create({size.width, size.height}, 1.0, false);
    if (!canvas) {
        fnd::log("filmulator: no canvas for the mix-back");
        return W;
    }
    const cg::Rect whole(0, 0, size.width, size.height);
    canvas->drawImage(W, whole, cg::BlendMode::normal, 1.0);
    canvas->drawImage(S, whole, cg::BlendMode::normal, alpha);
    return canvas->makeImage();
}

}  // namespace treatments
