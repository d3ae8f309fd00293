#include "platform/coreimage/RowGenerator.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/image/Workers.h"

namespace ci::detail {

namespace {

struct RowJob {
    RawRowFunction function;
    int inputCount;
    // For each input, the first input that is the same image (itself if
    // none): an image read twice, as a blend of a picture with itself reads
    // it, is computed once a tile.
    std::vector<int> first;
};

int generate(VipsRegion* out, void* seq, void* /*a*/, void* b, gboolean* /*stop*/) {
    auto** inRegions = static_cast<VipsRegion**>(seq);
    const auto* job = static_cast<const RowJob*>(b);
    const VipsRect& r = out->valid;
    for (int i = 0; i < job->inputCount; ++i)
        if (job->first[static_cast<std::size_t>(i)] == i && vips_region_prepare(inRegions[i], &r)) return -1;

    const void* rowInputs[8];
    std::vector<const void*> manyInputs;
    const void** in = rowInputs;
    if (job->inputCount > 8) {
        manyInputs.resize(static_cast<std::size_t>(job->inputCount));
        in = manyInputs.data();
    }
    for (int y = 0; y < r.height; ++y) {
        for (int i = 0; i < job->inputCount; ++i)
            in[i] = VIPS_REGION_ADDR(inRegions[job->first[static_cast<std::size_t>(i)]], r.left, r.top + y);
        job->function(in, VIPS_REGION_ADDR(out, r.left, r.top + y), r.width, r.left, r.top + y);
    }
    return 0;
}

struct TileJob {
    RawTileFunction function;
    TileShape shape;
};

int generateTile(VipsRegion* out, void* seq, void* /*a*/, void* b, gboolean* /*stop*/) {
    auto* in = static_cast<VipsRegion*>(seq);
    const auto* job = static_cast<const TileJob*>(b);
    const VipsRect& r = out->valid;
    const TileShape& t = job->shape;
    VipsRect need{r.left * t.factorX, r.top * t.factorY, r.width * t.factorX + 2 * t.reachX,
                  r.height * t.factorY + 2 * t.reachY};
    if (vips_region_prepare(in, &need)) return -1;
    job->function(reinterpret_cast<const float*>(VIPS_REGION_ADDR(in, need.left, need.top)),
                  static_cast<std::ptrdiff_t>(VIPS_REGION_LSKIP(in) / sizeof(float)),
                  reinterpret_cast<float*>(VIPS_REGION_ADDR(out, r.left, r.top)),
                  static_cast<std::ptrdiff_t>(VIPS_REGION_LSKIP(out) / sizeof(float)), r.width, r.height, r.left,
                  r.top);
    return 0;
}

}  // namespace

namespace {

// Tiles of whole kTileSide columns and about kTilePixels (SchedulingPolicy.h).
struct TileShape2D {
    int width, height, across, down;
};

TileShape2D tileShapeOf(const vips::VImage& image) {
    const int columns = (image.width() + kTileSide - 1) / kTileSide;
    const int width = std::min(columns, img::policy::kWidestTile / kTileSide) * kTileSide;
    const int height =
        std::clamp(img::policy::kTilePixels / width, img::policy::kShortestTile, img::policy::kTallestTile);
    return {width, height, (image.width() + width - 1) / width, (image.height() + height - 1) / height};
}

}  // namespace

int tileCount(const vips::VImage& image) {
    const TileShape2D shape = tileShapeOf(image);
    return shape.across * shape.down;
}

void computeTiles(const vips::VImage& image, bool shared, const TileRowFunction& take, int fewestTiles) {
    TileShape2D shape = tileShapeOf(image);
    if (shared && shape.across * shape.down < fewestTiles && shape.height > img::policy::kShortestTile) {
        const int down = (fewestTiles + shape.across - 1) / shape.across;
        shape.height = std::clamp((image.height() + down - 1) / down, img::policy::kShortestTile, shape.height);
        shape.down = (image.height() + shape.height - 1) / shape.height;
    }
    // One region a thread, as libvips' own workers keep: starting a region
    // starts the whole pipeline behind it.
    std::vector<VipsRegion*> regions(static_cast<std::size_t>(shared ? img::workerCount() : 1), nullptr);
    std::atomic<bool> failed{false};
    auto compute = [&](int tile, int worker) {
        VipsRegion*& region = regions[static_cast<std::size_t>(worker)];
        if (!region) region = vips_region_new(image.get_image());
        const int left = (tile % shape.across) * shape.width, top = (tile / shape.across) * shape.height;
        VipsRect rect{left, top, std::min(shape.width, image.width() - left),
                      std::min(shape.height, image.height() - top)};
        VipsRect wanted = rect;
        if (!region || vips_region_prepare(region, &wanted)) {
            failed = true;
            return;
        }
        for (int y = rect.top; y < rect.top + rect.height; ++y) take(tile, rect, y, VIPS_REGION_ADDR(region, left, y));
    };
    const int tiles = shape.across * shape.down;
    if (shared) {
        img::inParallel(tiles, compute);
    } else {
        for (int tile = 0; tile < tiles && !failed; ++tile) compute(tile, 0);
    }
    for (VipsRegion* region : regions)
        if (region) g_object_unref(region);
    if (failed) throw vips::VError();
}

vips::VImage generatedFromOne(const vips::VImage& source, int width, int height, VipsGenerateFn generate, void* job,
                              GDestroyNotify freeJob) {
    VipsImage* out = vips_image_new();
    g_object_set_data_full(G_OBJECT(out), "ci-generated-job", job, freeJob);
    g_object_set_data_full(G_OBJECT(out), "ci-generated-input", new vips::VImage(source),
                           [](gpointer p) { delete static_cast<vips::VImage*>(p); });
    if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_SMALLTILE, source.get_image(), nullptr)) {
        g_object_unref(out);
        throw vips::VError();
    }
    out->Xsize = width;
    out->Ysize = height;
    if (vips_image_generate(out, vips_start_one, generate, vips_stop_one, source.get_image(), job)) {
        g_object_unref(out);
        throw vips::VError();
    }
    return vips::VImage(out);
}

vips::VImage generateTiles(const vips::VImage& input, TileShape shape, RawTileFunction function) {
    vips::VImage source = input.format() == VIPS_FORMAT_FLOAT ? input : input.cast(VIPS_FORMAT_FLOAT);
    vips::VImage out = generatedFromOne(source, (source.width() - 2 * shape.reachX) / shape.factorX,
                                        (source.height() - 2 * shape.reachY) / shape.factorY, generateTile,
                                        new TileJob{std::move(function), shape},
                                        [](gpointer p) { delete static_cast<TileJob*>(p); });
    out.get_image()->Type = VIPS_INTERPRETATION_MULTIBAND;
    return out;
}

vips::VImage generateRows(std::span<const vips::VImage> inputs, int width, int height, int bands, VipsBandFormat format,
                          RawRowFunction function) {
    // A generator without inputs still needs one image to take its pipeline
    // from: one kept for all, never read (no region is made on it), so that
    // such a generator makes no libvips operation.
    std::vector<vips::VImage> sources(inputs.begin(), inputs.end());
    bool placeholder = sources.empty();
    if (placeholder) {
        static const vips::VImage* const shared = new vips::VImage(vips::VImage::black(1, 1));
        sources.push_back(*shared);
    }

    // The inputs stay referenced, and the array alive, as long as the output image.
    auto* keep = new std::vector<vips::VImage>(sources);
    auto** in = static_cast<VipsImage**>(g_malloc0((sources.size() + 1) * sizeof(VipsImage*)));
    for (std::size_t i = 0; i < sources.size(); ++i) in[i] = sources[i].get_image();

    VipsImage* out = vips_image_new();
    g_object_set_data_full(G_OBJECT(out), "ci-row-inputs", keep,
                           [](gpointer p) { delete static_cast<std::vector<vips::VImage>*>(p); });
    g_object_set_data_full(G_OBJECT(out), "ci-row-input-array", in, g_free);
    if (vips_image_pipeline_array(out, VIPS_DEMAND_STYLE_SMALLTILE, in)) {
        g_object_unref(out);
        throw vips::VError();
    }
    out->Xsize = width;
    out->Ysize = height;
    out->Bands = bands;
    out->BandFmt = format;
    out->Coding = VIPS_CODING_NONE;
    out->Type = VIPS_INTERPRETATION_MULTIBAND;

    auto* job = new RowJob{std::move(function), placeholder ? 0 : static_cast<int>(inputs.size()), {}};
    for (int i = 0; i < job->inputCount; ++i) {
        int first = 0;
        while (in[first] != in[i]) ++first;
        job->first.push_back(first);
    }
    g_object_set_data_full(G_OBJECT(out), "ci-row-job", job, [](gpointer p) { delete static_cast<RowJob*>(p); });
    if (placeholder ? vips_image_generate(out, nullptr, generate, nullptr, in, job)
                    : vips_image_generate(out, vips_start_many, generate, vips_stop_many, in, job)) {
        g_object_unref(out);
        throw vips::VError();
    }
    return vips::VImage(out);
}

}  // namespace ci::detail
