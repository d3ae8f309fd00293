#include "platform/coreimage/filters/designed/BlurredField.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CI_FIELD_AVX2 1
#endif

#include "platform/coreimage/BoxShrink.h"
#include "platform/coreimage/ColorMath.h"
#include "platform/coreimage/EightPixels.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/RowGenerator.h"
#include "platform/image/PixelBuffers.h"
#include "platform/image/SchedulingPolicy.h"
#include "platform/image/Workers.h"

namespace ci::designed {

namespace {

// Blurs run on copies reduced until sigma is about this many of their pixels.
constexpr double kSigmaPerCell = 2.5;

}  // namespace

int BlurredField::factorFor(double sigma) {
    sigma = std::isfinite(sigma) ? std::max(sigma, 0.0) : 0.0;
    return std::max(1, static_cast<int>(std::min(sigma / kSigmaPerCell, 1e6)));
}

std::shared_ptr<const BlurredField> BlurredField::make(const vips::VImage& pixels, const PixelRect& rect,
                                                       double sigma) {
    auto field = std::make_shared<BlurredField>();
    field->rect_ = rect;
    const int f = factorFor(sigma);
    field->factor_ = f;

    vips::VImage small = pixels.format() == VIPS_FORMAT_FLOAT ? pixels : pixels.cast(VIPS_FORMAT_FLOAT);
    if (f > 1) {
        const int wide = (rect.width + f - 1) / f * f, high = (rect.height + f - 1) / f * f;
        small = detail::shrinkRows(
            small.embed(0, 0, wide, high, vips::VImage::option()->set("extend", VIPS_EXTEND_COPY)), f);
        // A copy of few tiles has its rows reduced first, into memory, on every
        // worker (SchedulingPolicy.h); the columns of that copy cost little.
        constexpr int side = img::policy::kTileSide;
        const int tiles = ((wide / f + side - 1) / side) * ((high / f + side - 1) / side);
        if (tiles < img::policy::kTilesForParallelWork) small = inMemory(small);
        finishReduced(*field, detail::shrinkColumns(small, f), sigma);
        return field;
    }
    finish(*field, small, sigma);
    return field;
}

double BlurredField::smallSigmaFor(int f, double sigma) {
    sigma = std::isfinite(sigma) ? std::max(sigma, 0.0) : 0.0;
    // The block average (variance (f^2 - 1) / 12) and the bilinear read-back
    // (f^2 / 6) already blur; the small copy's own blur makes up the rest.
    double rest = sigma * sigma - (f > 1 ? (f * f - 1) / 12.0 + f * f / 6.0 : 0.0);
    return std::sqrt(std::max(rest, 0.0)) / f;
}

void BlurredField::finish(BlurredField& field, vips::VImage small, double sigma) {
    const double smallSigma = smallSigmaFor(field.factor_, sigma);
    if (smallSigma > 0.2)
        small = small.gaussblur(smallSigma,
                                vips::VImage::option()->set("min_ampl", 0.004)->set("precision", VIPS_PRECISION_FLOAT));
    field.width_ = small.width();
    field.height_ = small.height();
    field.bands_ = small.bands();
    std::size_t size = 0;
    field.values_.reset(static_cast<float*>(small.write_to_memory(&size)));
}

void BlurredField::finishReduced(BlurredField& field, const vips::VImage& small, double sigma) {
    // The copy is computed into memory on the workers and blurred there too:
    // libvips' own write would wait on a pipeline of its own for the mask and
    // sum each pixel's taps one at a time on its threads. A copy of many
    // tiles goes in tiles: bands of its whole rows would have every worker
    // hold as many rows of each step behind it.
    const vips::VImage rows = detail::tileCount(small) >= img::policy::kTilesForParallelWork ? inMemory(small)
                                                                                             : inMemoryInBands(small);
    field.width_ = rows.width();
    field.height_ = rows.height();
    field.bands_ = rows.bands();
    const std::size_t size = VIPS_IMAGE_SIZEOF_IMAGE(rows.get_image());
    auto* values = static_cast<float*>(g_try_malloc(std::max<std::size_t>(size, 1)));
    if (!values) throw vips::VError("coreimage: no memory for a blurred field");
    field.values_.reset(values);
    // The copy is this call's own: the blur along its rows goes in place.
    auto* in = static_cast<float*>(const_cast<void*>(rows.data()));
    const double smallSigma = smallSigmaFor(field.factor_, sigma);
    if (smallSigma > 0.2) smallGaussian(in, field.width_, field.height_, field.bands_, smallSigma, values);
    else std::memcpy(values, in, size);
}

namespace {

// One field's rows reduced (each run of f rows of the field's rect, past its
// bottom the last row again, averaged), `wide` columns (past the rect's
// right the last column again). A reduced row whose rows fall in two groups
// keeps its sums from the first for the second, in the slot of the first's
// parity (rows carried out of a group and into it are summed at once).
struct RowReduction {
    BlurredField::OfPicture of;
    int f = 1, wide = 0, high = 0;
    int left = 0, top = 0;  // where the picture's first column and row fall in the rect
    std::vector<double> carried[2];
    std::unique_ptr<float[]> reduced;
    std::size_t reducedFloats = 0;
};

}  // namespace

std::vector<std::shared_ptr<const BlurredField>> BlurredField::makeOfPicture(const vips::VImage& rgba,
                                                                             const PixelRect& whole,
                                                                             const std::vector<OfPicture>& fields) {
    using Band = OfPicture::Band;
    const vips::VImage source = rgba.format() == VIPS_FORMAT_FLOAT ? rgba : rgba.cast(VIPS_FORMAT_FLOAT);
    std::vector<std::shared_ptr<const BlurredField>> made(fields.size());
    auto plainly = [&](const OfPicture& of) {
        return of.band == Band::EncodedLuma ? placeInRegion(encodedLuma(source), whole, of.rect)
                                            : placeInRegion(source, whole, of.rect)[3];
    };
    const int width = whole.width, height = whole.height;
    const int tileWidth = std::max(1, std::min(width, img::policy::kWidestTile));
    const int tileHeight =
        std::clamp(img::policy::kTilePixels / tileWidth, img::policy::kShortestTile, img::policy::kTallestTile);
    const int groupRows = std::max(1, std::min(height, tileHeight * std::max(1, img::workerCount()) * 2));
    std::vector<RowReduction> reductions;
    std::vector<std::size_t> reduced;  // which field each reduction makes
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const OfPicture& of = fields[i];
        const int f = factorFor(of.sigma);
        // Unreduced fields, runs longer than a group, and pictures not inside the rect, as make() has them.
        if (f == 1 || f > groupRows || whole.isEmpty() || whole.intersection(of.rect) != whole || source.bands() != 4 ||
            source.width() != width || source.height() != height) {
            made[i] = make(plainly(of), of.rect, of.sigma);
            continue;
        }
        RowReduction r;
        r.of = of;
        r.f = f;
        r.wide = (of.rect.width + f - 1) / f * f;
        r.high = (of.rect.height + f - 1) / f * f;
        r.left = whole.x - of.rect.x;
        r.top = of.rect.maxY() - whole.maxY();
        for (std::vector<double>& slot : r.carried) slot.assign(static_cast<std::size_t>(r.wide), 0.0);
        r.reducedFloats = static_cast<std::size_t>(r.wide) * static_cast<std::size_t>(r.high / f);
        r.reduced.reset(new float[r.reducedFloats]);
        reductions.push_back(std::move(r));
        reduced.push_back(i);
    }
    if (reductions.empty()) return made;
    // Rows that read none of the picture stay clear (their sums are 0): the
    // copies are cleared on the workers, a slice each, which faults their
    // pages in there and not all on this thread.
    {
        constexpr std::size_t kSlice = std::size_t{1} << 18;
        std::vector<std::pair<float*, std::size_t>> slices;
        for (RowReduction& r : reductions)
            for (std::size_t from = 0; from < r.reducedFloats; from += kSlice)
                slices.push_back({r.reduced.get() + from, std::min(kSlice, r.reducedFloats - from)});
        img::inParallel(static_cast<int>(slices.size()), [&](int slice, int) {
            std::fill_n(slices[static_cast<std::size_t>(slice)].first, slices[static_cast<std::size_t>(slice)].second,
                        0.0f);
        });
    }

    // The picture a group of rows at a time, what the fields read of it into
    // one of two buffers, its tiles on the workers, while the rows of the
    // group before are summed from the other: each reduced row's sums take
    // that group's rows before this one's.
    const int across = (width + tileWidth - 1) / tileWidth;
    const int groups = (height + groupRows - 1) / groupRows;
    const std::size_t groupPixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(groupRows);
    auto reads = [&](Band band) {
        for (const RowReduction& r : reductions)
            if (r.of.band == band) return true;
        return false;
    };
    const bool lumasRead = reads(Band::EncodedLuma), alphasRead = reads(Band::Alpha);
    // Left uncleared: every row summed was written first. One block, its
    // pages faulted in on the workers a slice each: faulted in by the tiles
    // that write them, the threads wait on each other's faults (the kernel
    // locks a table of pages for each 2 MB).
    const std::size_t buffers = (lumasRead ? 2 : 0) + (alphasRead ? 2 : 0);
    img::PixelBytes block = img::unclearedBytes(buffers * groupPixels * sizeof(float));
    float* next = reinterpret_cast<float*>(block.data());
    auto buffer = [&](bool read) { return read ? std::exchange(next, next + groupPixels) : nullptr; };
    float* const lumas[2] = {buffer(lumasRead), buffer(lumasRead)};
    float* const alphas[2] = {buffer(alphasRead), buffer(alphasRead)};
    const std::size_t workers = static_cast<std::size_t>(std::max(1, img::workerCount()));
    std::vector<VipsRegion*> regions(workers, nullptr);
    std::vector<std::vector<double>> sums(workers);
    std::atomic<bool> failed{false};
    // Each reduced row that reads rows of a group, in pieces of columns.
    struct Piece {
        RowReduction* r;
        int row, from, to;
    };
    auto piecesOf = [&](int groupTop, int groupEnd) {
        std::vector<Piece> pieces;
        for (RowReduction& r : reductions) {
            // Rect rows whose picture row is in the group (the rows past the
            // rect's bottom read its last row, which is the picture's only
            // when the rect ends with the picture).
            const int first = groupTop + r.top;
            const int last = groupEnd == height && r.top + height == r.of.rect.height ? r.high : groupEnd + r.top;
            for (int row = first / r.f; row * r.f < last; ++row)
                for (int from = 0; from < r.wide; from += img::policy::kWidestTile)
                    pieces.push_back({&r, row, from, std::min(r.wide, from + img::policy::kWidestTile)});
        }
        return pieces;
    };
    for (int group = 0; group <= groups && !failed; ++group) {
        const int top = group * groupRows, end = std::min(height, top + groupRows);
        const int down = group < groups ? (end - top + tileHeight - 1) / tileHeight : 0;
        const int sumTop = top - groupRows, sumEnd = std::min(height, top);
        const std::vector<Piece> pieces = group > 0 ? piecesOf(sumTop, sumEnd) : std::vector<Piece>();
        const int summed = static_cast<int>(pieces.size());
        const int in = group % 2, before = (group + 1) % 2;  // also the carry slots read and written
        img::inParallel(summed + across * down, [&](int task, int worker) {
            if (task < summed) {
                const Piece& piece = pieces[static_cast<std::size_t>(task)];
                RowReduction& r = *piece.r;
                const float* values = r.of.band == Band::EncodedLuma ? lumas[before] : alphas[before];
                const std::size_t from = static_cast<std::size_t>(piece.from);
                const std::size_t count = static_cast<std::size_t>(piece.to - piece.from);
                const int rectLastRow = r.of.rect.height - 1, rectLastColumn = r.of.rect.width - 1;
                auto pictureRow = [&](int k) { return std::min(piece.row * r.f + k, rectLastRow) - r.top; };
                // Sums from the group before when the row began there.
                std::vector<double>& s = sums[static_cast<std::size_t>(worker)];
                s.assign(count, 0.0);
                if (pictureRow(0) < sumTop)
                    std::copy_n(r.carried[in].begin() + static_cast<std::ptrdiff_t>(from), count, s.begin());
                for (int k = 0; k < r.f; ++k) {
                    const int y = pictureRow(k);
                    if (y < sumTop || y >= sumEnd) continue;  // another group's, or clear
                    const float* row = values + static_cast<std::size_t>(y - sumTop) * width;
                    // Column x reads the picture's column min(x, last) - left, clear outside it:
                    // a run straight along the picture, then its last column again.
                    const int runFrom = std::max(piece.from, r.left);
                    const int runTo = std::min({piece.to, r.left + width, rectLastColumn + 1});
                    if (runFrom < runTo) {
                        double* sum = s.data() + static_cast<std::size_t>(runFrom - piece.from);
                        const float* value = row + static_cast<std::size_t>(runFrom - r.left);
                        const std::size_t n = static_cast<std::size_t>(runTo - runFrom);
                        for (std::size_t i = 0; i < n; ++i) sum[i] += value[i];
                    }
                    const int repeated = rectLastColumn - r.left;
                    if (repeated >= 0 && repeated < width)
                        for (int x = std::max(piece.from, rectLastColumn + 1); x < piece.to; ++x)
                            s[static_cast<std::size_t>(x - piece.from)] += row[repeated];
                }
                // A row that reads on into the next group keeps its sums for it.
                if (std::min(pictureRow(r.f - 1), height - 1) >= sumEnd) {
                    std::copy(s.begin(), s.end(), r.carried[before].begin() + static_cast<std::ptrdiff_t>(from));
                    return;
                }
                float* out = r.reduced.get() + static_cast<std::size_t>(piece.row) * r.wide + from;
                for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>(s[i] / r.f);
                return;
            }
            const int tile = task - summed;
            VipsRegion*& region = regions[static_cast<std::size_t>(worker)];
            if (!region) region = vips_region_new(source.get_image());
            const int x0 = (tile % across) * tileWidth, y0 = top + (tile / across) * tileHeight;
            VipsRect rect{x0, y0, std::min(tileWidth, width - x0), std::min(tileHeight, end - y0)};
            if (!region || vips_region_prepare(region, &rect)) {
                failed = true;
                return;
            }
            for (int y = rect.top; y < rect.top + rect.height; ++y) {
                const auto* p = reinterpret_cast<const float*>(VIPS_REGION_ADDR(region, x0, y));
                const std::size_t at = static_cast<std::size_t>(y - top) * width + static_cast<std::size_t>(x0);
                if (lumasRead) encodedLumaRow(p, lumas[in] + at, rect.width);
                if (alphasRead)
                    for (int i = 0; i < rect.width; ++i) alphas[in][at + static_cast<std::size_t>(i)] = p[i * 4 + 3];
            }
        });
    }
    for (VipsRegion* region : regions)
        if (region) g_object_unref(region);
    if (failed) throw vips::VError();

    // The reduced copies' columns, and their blurs.
    for (std::size_t n = 0; n < reductions.size(); ++n) {
        RowReduction& r = reductions[n];
        auto field = std::make_shared<BlurredField>();
        field->rect_ = r.of.rect;
        field->factor_ = r.f;
        const vips::VImage rows = vips::VImage::new_from_memory(r.reduced.get(), r.reducedFloats * sizeof(float),
                                                                r.wide, r.high / r.f, 1, VIPS_FORMAT_FLOAT);
        finishReduced(*field, detail::shrinkColumns(rows, r.f), r.of.sigma);
        made[reduced[n]] = field;
    }
    return made;
}

void BlurredField::Free::operator()(float* values) const { g_free(values); }

namespace {

// sampleRow's columns, with the number of bands known to the compiler when
// it is one (lumas) or four (colours).
// Pixels first ... count - 1 of the row (out holds the row from pixel 0).
template <int kBands>
void sampleColumns(const float* r0, const float* r1, int bands, int width, double u0, double du, float wy, int count,
                   float* out, int first = 0) {
    const int n = kBands > 0 ? kBands : bands;
    const double lastColumn = width - 1;
    out += static_cast<std::size_t>(first) * n;
    for (int i = first; i < count; ++i, out += n) {
        double u = std::clamp(u0 + i * du, 0.0, lastColumn);
        const int i0 = static_cast<int>(u), i1 = std::min(i0 + 1, width - 1);
        const float wx = static_cast<float>(u - i0);
        const float* a = r0 + static_cast<std::size_t>(i0) * n;
        const float* b = r0 + static_cast<std::size_t>(i1) * n;
        const float* c = r1 + static_cast<std::size_t>(i0) * n;
        const float* d = r1 + static_cast<std::size_t>(i1) * n;
        for (int k = 0; k < n; ++k) {
            float top = a[k] + wx * (b[k] - a[k]), bottom = c[k] + wx * (d[k] - c[k]);
            out[k] = top + wy * (bottom - top);
        }
    }
}

#ifdef CI_FIELD_AVX2
#pragma GCC push_options
#pragma GCC target("avx2")

// Four pixels' columns at once, in doubles as sampleColumns works them: the
// left column, the right one and the right one's weight.
struct FourColumns {
    __m128i left, right;
    __m128 wx;
};

// max(0, u) then min(last, .) are std::clamp(u, 0, last), NaN included
// (each gives its second operand when the comparison fails).
inline FourColumns fourColumns(__m256d u, __m256d lastColumn, __m128i lastIndex) {
    u = _mm256_min_pd(lastColumn, _mm256_max_pd(_mm256_setzero_pd(), u));
    const __m128i left = _mm256_cvttpd_epi32(u);
    const __m128i right = _mm_min_epi32(_mm_add_epi32(left, _mm_set1_epi32(1)), lastIndex);
    return {left, right, _mm256_cvtpd_ps(_mm256_sub_pd(u, _mm256_cvtepi32_pd(left)))};
}

// One band: eight pixels a register, the four neighbours gathered.
// The columns of pixels i ... i + 3 of a row read from u0 on, du a pixel
// (i + 0 ... 3 are whole numbers, exact in doubles however they are summed),
// and the weight wy of the lower of the two field rows.
struct ColumnWalk {
    __m256d lastColumn, step, start;
    __m128i lastIndex;
    __m256 wys;
    ColumnWalk(int width, double u0, double du, float wy)
        : lastColumn(_mm256_set1_pd(width - 1)), step(_mm256_set1_pd(du)), start(_mm256_set1_pd(u0)),
          lastIndex(_mm_set1_epi32(width - 1)), wys(_mm256_set1_ps(wy)) {}
    FourColumns at(int i) const {
        const __m256d pixels = _mm256_add_pd(_mm256_setr_pd(0, 1, 2, 3), _mm256_set1_pd(i));
        return fourColumns(_mm256_add_pd(start, _mm256_mul_pd(pixels, step)), lastColumn, lastIndex);
    }
};

void sampleOneBandEight(const float* r0, const float* r1, int width, double u0, double du, float wy, int count,
                        float* out) {
    const ColumnWalk walk(width, u0, du, wy);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const FourColumns lo = walk.at(i), hi = walk.at(i + 4);
        const __m256i left = _mm256_set_m128i(hi.left, lo.left), right = _mm256_set_m128i(hi.right, lo.right);
        const __m256 wx = _mm256_set_m128(hi.wx, lo.wx);
        // A field of fewer columns than pixels has the eight pixels' neighbours
        // among eight columns from the first: two loads a row and lanes picked
        // from them, in place of gathers.
        const int first = _mm_cvtsi128_si32(lo.left), last = _mm_extract_epi32(hi.right, 3);
        __m256 a, b, c, d;
        if (last - first < 8 && first + 8 <= width) {
            const __m256i base = _mm256_set1_epi32(first);
            const __m256i l = _mm256_sub_epi32(left, base), r = _mm256_sub_epi32(right, base);
            const __m256 above = _mm256_loadu_ps(r0 + first), below = _mm256_loadu_ps(r1 + first);
            a = _mm256_permutevar8x32_ps(above, l);
            b = _mm256_permutevar8x32_ps(above, r);
            c = _mm256_permutevar8x32_ps(below, l);
            d = _mm256_permutevar8x32_ps(below, r);
        } else {
            a = _mm256_i32gather_ps(r0, left, 4);
            b = _mm256_i32gather_ps(r0, right, 4);
            c = _mm256_i32gather_ps(r1, left, 4);
            d = _mm256_i32gather_ps(r1, right, 4);
        }
        const __m256 top = _mm256_add_ps(a, _mm256_mul_ps(wx, _mm256_sub_ps(b, a)));
        const __m256 bottom = _mm256_add_ps(c, _mm256_mul_ps(wx, _mm256_sub_ps(d, c)));
        _mm256_storeu_ps(out + i, _mm256_add_ps(top, _mm256_mul_ps(walk.wys, _mm256_sub_ps(bottom, top))));
    }
    // The plain code after the lanes must not find their upper halves in use (each of its instructions would wait on
    // them).
    _mm256_zeroupper();
    sampleColumns<1>(r0, r1, 1, width, u0, du, wy, count, out, i);
}

// Four bands: two pixels a register.
void sampleFourBandsEight(const float* r0, const float* r1, int width, double u0, double du, float wy, int count,
                          float* out) {
    const ColumnWalk walk(width, u0, du, wy);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const FourColumns q = walk.at(i);
        alignas(16) int left[4], right[4];
        alignas(16) float wx[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(left), q.left);
        _mm_store_si128(reinterpret_cast<__m128i*>(right), q.right);
        _mm_store_ps(wx, q.wx);
        for (int pair = 0; pair < 4; pair += 2) {
            const std::size_t l0 = static_cast<std::size_t>(left[pair]) * 4,
                              l1 = static_cast<std::size_t>(left[pair + 1]) * 4;
            const std::size_t h0 = static_cast<std::size_t>(right[pair]) * 4,
                              h1 = static_cast<std::size_t>(right[pair + 1]) * 4;
            const __m256 a = _mm256_loadu2_m128(r0 + l1, r0 + l0), b = _mm256_loadu2_m128(r0 + h1, r0 + h0);
            const __m256 c = _mm256_loadu2_m128(r1 + l1, r1 + l0), d = _mm256_loadu2_m128(r1 + h1, r1 + h0);
            const __m256 w = _mm256_set_m128(_mm_set1_ps(wx[pair + 1]), _mm_set1_ps(wx[pair]));
            const __m256 top = _mm256_add_ps(a, _mm256_mul_ps(w, _mm256_sub_ps(b, a)));
            const __m256 bottom = _mm256_add_ps(c, _mm256_mul_ps(w, _mm256_sub_ps(d, c)));
            _mm256_storeu_ps(out + 4 * (i + pair),
                             _mm256_add_ps(top, _mm256_mul_ps(walk.wys, _mm256_sub_ps(bottom, top))));
        }
    }
    _mm256_zeroupper();
    sampleColumns<4>(r0, r1, 4, width, u0, du, wy, count, out, i);
}

#pragma GCC pop_options

using lanes::processorHasAVX2;
#endif

}  // namespace

BlurredField::RowPlace BlurredField::rowPlace(int x, int y) const {
    const double f = factor_;
    double v = (rect_.maxY() - (y + 0.5)) / f - 0.5;
    v = std::clamp(v, 0.0, static_cast<double>(height_ - 1));
    const int j0 = static_cast<int>(v), j1 = std::min(j0 + 1, height_ - 1);
    const std::size_t stride = static_cast<std::size_t>(width_) * bands_;
    return {&values_[static_cast<std::size_t>(j0) * stride], &values_[static_cast<std::size_t>(j1) * stride],
            static_cast<float>(v - j0), (x + 0.5 - rect_.x) / f - 0.5, 1.0 / f};
}

void BlurredField::sampleRow(int x, int y, int count, float* out) const {
    const auto [r0, r1, wy, u0, du] = rowPlace(x, y);
#ifdef CI_FIELD_AVX2
    static const bool vector = processorHasAVX2();
    if (vector && bands_ == 1) return sampleOneBandEight(r0, r1, width_, u0, du, wy, count, out);
    if (vector && bands_ == 4) return sampleFourBandsEight(r0, r1, width_, u0, du, wy, count, out);
#endif
    if (bands_ == 1) sampleColumns<1>(r0, r1, 1, width_, u0, du, wy, count, out);
    else if (bands_ == 4) sampleColumns<4>(r0, r1, 4, width_, u0, du, wy, count, out);
    else sampleColumns<0>(r0, r1, bands_, width_, u0, du, wy, count, out);
}

void BlurredField::sampleRowPlain(int x, int y, int count, float* out) const {
    const auto [r0, r1, wy, u0, du] = rowPlace(x, y);
    sampleColumns<0>(r0, r1, bands_, width_, u0, du, wy, count, out);
}

void encodedLumaRowPlain(const float* p, float* o, int count) {
    for (int i = 0; i < count; ++i, p += 4) {
        float a = p[3];
        o[i] = a > 0 ? fastLinearToSRGB(luma709(p[0], p[1], p[2]) / a) : 0.0f;
    }
}

namespace {

#ifdef CI_FIELD_AVX2
#pragma GCC push_options
#pragma GCC target("avx2")

// Eight pixels a band (lanes hold pixels 0 2 4 6 | 1 3 5 7, put back in order
// at the end); the curve's table read with gathers.
void encodedLumaEight(const float* p, float* o, int count) {
    const float* table = detail::transferTables.toSRGB.data();
    const __m256 one = _mm256_set1_ps(1), steps = _mm256_set1_ps(static_cast<float>(detail::kTransferSteps));
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int i = 0;
    for (; i + 8 <= count; i += 8, p += 32) {
        const __m256 q0 = _mm256_loadu_ps(p), q1 = _mm256_loadu_ps(p + 8);
        const __m256 q2 = _mm256_loadu_ps(p + 16), q3 = _mm256_loadu_ps(p + 24);
        const __m256 t0 = _mm256_unpacklo_ps(q0, q1), t1 = _mm256_unpackhi_ps(q0, q1);
        const __m256 t2 = _mm256_unpacklo_ps(q2, q3), t3 = _mm256_unpackhi_ps(q2, q3);
        const __m256 red = _mm256_shuffle_ps(t0, t2, 0x44), green = _mm256_shuffle_ps(t0, t2, 0xee);
        const __m256 blue = _mm256_shuffle_ps(t1, t3, 0x44), alpha = _mm256_shuffle_ps(t1, t3, 0xee);
        const __m256 luma = _mm256_add_ps(
            _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.2126f), red), _mm256_mul_ps(_mm256_set1_ps(0.7152f), green)),
            _mm256_mul_ps(_mm256_set1_ps(0.0722f), blue));
        // As lookUp: max(v, 0) is 0 for NaN too, then min(v, 1).
        const __m256 v = _mm256_min_ps(_mm256_max_ps(_mm256_div_ps(luma, alpha), _mm256_setzero_ps()), one);
        const __m256 x = _mm256_mul_ps(v, steps);
        const __m256i step = _mm256_cvttps_epi32(x);
        const __m256 f = _mm256_sub_ps(x, _mm256_cvtepi32_ps(step));
        const __m256 below = _mm256_i32gather_ps(table, step, 4);
        const __m256 above = _mm256_i32gather_ps(table, _mm256_add_epi32(step, _mm256_set1_epi32(1)), 4);
        const __m256 encoded = _mm256_add_ps(below, _mm256_mul_ps(f, _mm256_sub_ps(above, below)));
        const __m256 shown = _mm256_cmp_ps(alpha, _mm256_setzero_ps(), _CMP_GT_OQ);
        _mm256_storeu_ps(o + i, _mm256_permutevar8x32_ps(_mm256_and_ps(shown, encoded), order));
    }
    _mm256_zeroupper();
    encodedLumaRowPlain(p, o + i, count - i);
}

#pragma GCC pop_options
#endif

}  // namespace

void encodedLumaRow(const float* rgba, float* out, int count) {
#ifdef CI_FIELD_AVX2
    static const bool vector = processorHasAVX2();
    if (vector) return encodedLumaEight(rgba, out, count);
#endif
    encodedLumaRowPlain(rgba, out, count);
}

vips::VImage encodedLuma(const vips::VImage& rgba) {
    vips::VImage in[] = {rgba.format() == VIPS_FORMAT_FLOAT ? rgba : rgba.cast(VIPS_FORMAT_FLOAT)};
    return detail::generateRows(in, rgba.width(), rgba.height(), 1, VIPS_FORMAT_FLOAT,
                                [](const void* const* rawIn, void* rawOut, int count, int, int) {
                                    encodedLumaRow(static_cast<const float*>(rawIn[0]), static_cast<float*>(rawOut),
                                                   count);
                                });
}

namespace {

// libvips' Gaussian mask of a sigma at float precision, its taps divided by
// its scale as its convolution does, the taps of no weight left out, each
// with its place along the mask. Made by libvips once a sigma: the fields of
// a recipe ask for the same few.
struct GaussianMask {
    std::vector<double> weights;
    std::vector<int> places;
    int half = 0;  // the place of the mask's centre
    double offset = 0;
};

std::shared_ptr<const GaussianMask> gaussianMask(double sigma) {
    static std::mutex lock;
    static std::map<double, std::shared_ptr<const GaussianMask>> masks;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (auto found = masks.find(sigma); found != masks.end()) return found->second;
    }
    vips::VImage matrix = vips::VImage::gaussmat(
        sigma, 0.004, vips::VImage::option()->set("separable", true)->set("precision", VIPS_PRECISION_FLOAT));
    if (matrix.format() != VIPS_FORMAT_DOUBLE) matrix = matrix.cast(VIPS_FORMAT_DOUBLE);
    const double scale = vips_image_get_scale(matrix.get_image());
    auto mask = std::make_shared<GaussianMask>();
    mask->offset = vips_image_get_offset(matrix.get_image());
    mask->half = matrix.width() / 2;
    std::size_t size = 0;
    std::unique_ptr<double[], void (*)(void*)> taps(static_cast<double*>(matrix.write_to_memory(&size)), g_free);
    for (int i = 0; i < matrix.width(); ++i)
        if (const double w = taps[static_cast<std::size_t>(i)] / scale; w != 0) {
            mask->weights.push_back(w);
            mask->places.push_back(i);
        }
    if (mask->weights.empty()) {  // as libvips keeps one tap of no weight
        mask->weights.push_back(0);
        mask->places.push_back(0);
    }
    std::lock_guard<std::mutex> hold(lock);
    if (masks.size() >= 64) masks.clear();  // sigmas from a slider dragged about
    return masks.emplace(sigma, std::move(mask)).first->second;
}

// One output row: element e (of `count`) sums the weights times the elements
// at rows[k] + e, k over the taps in order, from the mask's offset, in doubles.
void maskSumsPlain(const GaussianMask& mask, const float* const* rows, int count, float* out, int first = 0) {
    const std::size_t taps = mask.weights.size();
    for (int e = first; e < count; ++e) {
        double sum = mask.offset;
        for (std::size_t k = 0; k < taps; ++k) sum += mask.weights[k] * rows[k][e];
        out[e] = static_cast<float>(sum);
    }
}

#ifdef CI_FIELD_AVX2
#pragma GCC push_options
#pragma GCC target("avx2")

// Eight elements at once, each sum the plain one's (a multiply, then an add).
void maskSumsEight(const GaussianMask& mask, const float* const* rows, int count, float* out) {
    const std::size_t taps = mask.weights.size();
    int e = 0;
    for (; e + 8 <= count; e += 8) {
        __m256d lo = _mm256_set1_pd(mask.offset), hi = lo;
        for (std::size_t k = 0; k < taps; ++k) {
            const __m256d w = _mm256_set1_pd(mask.weights[k]);
            const __m256 v = _mm256_loadu_ps(rows[k] + e);
            lo = _mm256_add_pd(lo, _mm256_mul_pd(w, _mm256_cvtps_pd(_mm256_castps256_ps128(v))));
            hi = _mm256_add_pd(hi, _mm256_mul_pd(w, _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1))));
        }
        _mm256_storeu_ps(out + e, _mm256_set_m128(_mm256_cvtpd_ps(hi), _mm256_cvtpd_ps(lo)));
    }
    _mm256_zeroupper();
    maskSumsPlain(mask, rows, count, out, e);
}

#pragma GCC pop_options
#endif

void maskSums(const GaussianMask& mask, const float* const* rows, int count, float* out) {
#ifdef CI_FIELD_AVX2
    static const bool vector = processorHasAVX2();
    if (vector) return maskSumsEight(mask, rows, count, out);
#endif
    maskSumsPlain(mask, rows, count, out);
}

}  // namespace

vips::VImage inMemoryInBands(const vips::VImage& image) {
    const int width = image.width(), height = image.height();
    const int workers = std::max(1, img::workerCount());
    const int bandRows = std::max(1, (height + 4 * workers - 1) / (4 * workers));
    const int bands = (height + bandRows - 1) / bandRows;
    const std::size_t row = VIPS_IMAGE_SIZEOF_LINE(image.get_image());
    const std::size_t size = row * static_cast<std::size_t>(height);
    auto* bytes = static_cast<std::uint8_t*>(g_try_malloc(std::max<std::size_t>(size, 1)));
    if (!bytes) throw vips::VError("coreimage: no memory for an intermediate");
    std::vector<VipsRegion*> regions(static_cast<std::size_t>(workers), nullptr);
    std::atomic<bool> failed{false};
    img::inParallel(bands, [&](int band, int worker) {
        VipsRegion*& region = regions[static_cast<std::size_t>(worker)];
        if (!region) region = vips_region_new(image.get_image());
        VipsRect rect{0, band * bandRows, width, std::min(bandRows, height - band * bandRows)};
        if (!region || vips_region_prepare(region, &rect)) {
            failed = true;
            return;
        }
        for (int y = rect.top; y < rect.top + rect.height; ++y)
            std::memcpy(bytes + row * static_cast<std::size_t>(y), VIPS_REGION_ADDR(region, 0, y), row);
    });
    for (VipsRegion* region : regions)
        if (region) g_object_unref(region);
    if (failed) {
        g_free(bytes);
        throw vips::VError();
    }
    return adoptedBytes(bytes, size, width, height, image.bands(), image.format());
}

void smallGaussian(float* in, int width, int height, int bands, double sigma, float* out) {
    const std::shared_ptr<const GaussianMask> mask = gaussianMask(sigma);
    const std::size_t taps = mask->weights.size();
    const std::size_t rowFloats = static_cast<std::size_t>(width) * static_cast<std::size_t>(bands);
    const int workers = std::max(1, img::workerCount());
    const int bandRows = std::max(1, (height + 4 * workers - 1) / (4 * workers));
    const int count = (height + bandRows - 1) / bandRows;
    // Along the rows: pixel x reads x - half + place, the first or last pixel
    // past the ends. The pixels whose taps all fall inside read one run of
    // elements a tap; the few at the ends go one by one.
    const int lastPlace = mask->places.back();
    const int inFrom = std::min(width, mask->half), inTo = std::max(inFrom, width - (lastPlace - mask->half));
    img::inParallel(count, [&](int band, int) {
        std::vector<const float*> at(taps);
        std::vector<float> row(rowFloats);  // each row read from a copy, its blur written in its place
        for (int y = band * bandRows; y < std::min(height, (band + 1) * bandRows); ++y) {
            float* o = in + static_cast<std::size_t>(y) * rowFloats;
            std::copy_n(o, rowFloats, row.begin());
            auto pixelAt = [&](int x) { return std::clamp(x, 0, width - 1); };
            for (int x = 0; x < width; ++x) {
                if (x == inFrom) x = inTo;
                if (x >= width) break;
                for (std::size_t k = 0; k < taps; ++k)
                    at[k] = row.data() + static_cast<std::size_t>(pixelAt(x - mask->half + mask->places[k])) * bands;
                maskSumsPlain(*mask, at.data(), bands, o + static_cast<std::size_t>(x) * bands);
            }
            if (inFrom < inTo) {
                for (std::size_t k = 0; k < taps; ++k)
                    at[k] = row.data() + static_cast<std::ptrdiff_t>(inFrom - mask->half + mask->places[k]) * bands;
                maskSums(*mask, at.data(), (inTo - inFrom) * bands, o + static_cast<std::size_t>(inFrom) * bands);
            }
        }
    });
    // Down the columns, the first or last row past the ends.
    img::inParallel(count, [&](int band, int) {
        std::vector<const float*> at(taps);
        for (int y = band * bandRows; y < std::min(height, (band + 1) * bandRows); ++y) {
            for (std::size_t k = 0; k < taps; ++k)
                at[k] = in + static_cast<std::size_t>(std::clamp(y - mask->half + mask->places[k], 0, height - 1)) *
                                 rowFloats;
            maskSums(*mask, at.data(), static_cast<int>(rowFloats), out + static_cast<std::size_t>(y) * rowFloats);
        }
    });
}

}  // namespace ci::designed
