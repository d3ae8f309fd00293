#include "platform/coreimage/BoxShrink.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/coreimage/RowGenerator.h"
#include "platform/image/SchedulingPolicy.h"

namespace ci::detail {

namespace {

// Input pixels read at once, at most (but always what one output row needs).
constexpr long kBlockPixels = 4L * img::policy::kTilePixels;

struct ShrinkJob {
    int f;
    bool rows;  // else columns
    int bands;
};

// Output rows [first, first + count) of the region from the input block that
// holds them. Each sum is made in the same order whatever the lanes, so the
// wider forms the processor may run change no value.
__attribute__((target_clones("avx512f", "avx2", "default"))) void averageRows(const ShrinkJob& job, VipsRegion* in,
                                                                              VipsRegion* out, int first, int count) {
    const VipsRect& r = out->valid;
    const std::size_t values = static_cast<std::size_t>(r.width) * job.bands;
    std::vector<double> sums(values);
    for (int y = first; y < first + count; ++y) {
        std::fill(sums.begin(), sums.end(), 0.0);
        for (int k = 0; k < job.f; ++k) {
            const auto* p = reinterpret_cast<const float*>(VIPS_REGION_ADDR(in, r.left, y * job.f + k));
            for (std::size_t i = 0; i < values; ++i) sums[i] += p[i];
        }
        auto* q = reinterpret_cast<float*>(VIPS_REGION_ADDR(out, r.left, y));
        for (std::size_t i = 0; i < values; ++i) q[i] = static_cast<float>(sums[i] / job.f);
    }
}

void averageColumns(const ShrinkJob& job, VipsRegion* in, VipsRegion* out, int first, int count) {
    const VipsRect& r = out->valid;
    const int f = job.f, bands = job.bands;
    for (int y = first; y < first + count; ++y) {
        const auto* block = reinterpret_cast<const float*>(VIPS_REGION_ADDR(in, r.left * f, y));
        auto* q = reinterpret_cast<float*>(VIPS_REGION_ADDR(out, r.left, y));
        for (int x = 0; x < r.width; ++x, block += static_cast<std::ptrdiff_t>(f) * bands, q += bands)
            for (int band = 0; band < bands; ++band) {
                double sum = 0.0;
                for (int k = 0; k < f; ++k) sum += block[k * bands + band];
                q[band] = static_cast<float>(sum / f);
            }
    }
}

int shrinkBlocks(VipsRegion* out, void* seq, void* /*a*/, void* b, gboolean* /*stop*/) {
    auto* in = static_cast<VipsRegion*>(seq);
    const auto& job = *static_cast<const ShrinkJob*>(b);
    const VipsRect& r = out->valid;
    const long perRow = static_cast<long>(r.width) * job.f;  // input pixels an output row reads
    const int rowsAtOnce = static_cast<int>(std::clamp<long>(kBlockPixels / perRow, 1, r.height));
    for (int first = r.top; first < r.top + r.height; first += rowsAtOnce) {
        const int count = std::min(rowsAtOnce, r.top + r.height - first);
        VipsRect need = job.rows ? VipsRect{r.left, first * job.f, r.width, count * job.f}
                                 : VipsRect{r.left * job.f, first, r.width * job.f, count};
        if (vips_region_prepare(in, &need)) return -1;
        if (job.rows) averageRows(job, in, out, first, count);
        else averageColumns(job, in, out, first, count);
    }
    return 0;
}

vips::VImage shrunk(const vips::VImage& input, int f, bool rows) {
    vips::VImage source = input.format() == VIPS_FORMAT_FLOAT ? input : input.cast(VIPS_FORMAT_FLOAT);
    if (f <= 1) return source;
    if ((rows ? source.height() : source.width()) % f != 0) throw vips::VError("coreimage: shrink by a non-divisor");
    return generatedFromOne(
        source, rows ? source.width() : source.width() / f, rows ? source.height() / f : source.height(), shrinkBlocks,
        new ShrinkJob{f, rows, source.bands()}, [](gpointer p) { delete static_cast<ShrinkJob*>(p); });
}

}  // namespace

vips::VImage shrinkRows(const vips::VImage& input, int f) { return shrunk(input, f, true); }
vips::VImage shrinkColumns(const vips::VImage& input, int f) { return shrunk(input, f, false); }

}  // namespace ci::detail
