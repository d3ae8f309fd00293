/*
 * Collects layers for a cairo image surface and blends them onto it later, many rows at a time on
 * several threads. add files each layer and counts how often its pixel source is queued, which
 * pixelsHeldAlone uses to tell how much memory the queue alone keeps alive. layOn empties the
 * queue, makes the samples still missing, builds one blender for each pair of blend mode and
 * alpha, then goes over the canvas in bands of rows. Within a band the layers are laid in queue
 * order on a few rows at a time. Scratch rows and premultiplied pictures are kept per thread, so
 * the bands share only data they read, apart from one atomic flag.
 */
#include "platform/graphics/LayerQueue.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/graphics/BlendKernels.h"
#include "platform/graphics/CairoImage.h"
#include "platform/graphics/CairoOpacity.h"
#include "platform/graphics/RowBands.h"
#include "platform/graphics/TwoLayerImage.h"
#include "platform/image/SchedulingPolicy.h"
#include "platform/image/Workers.h"

namespace cg {
namespace {

// A picture's rows premultiplied for one run of canvas rows, kept while the
// next layers of the run draw the same picture over the same pixels.
struct PremultipliedRows {
    std::uint64_t call = 0;  // of layOn: a picture freed since may share an address with a new one
    const img::Bitmap* bitmap = nullptr;
    int left = 0, top = 0, x0 = 0, x1 = 0, first = 0, end = 0;
    std::vector<std::uint32_t> pixels;  // x1 - x0 a row

    // Every bound has to match exactly: rows made for a wider or taller run are not reused for a
    // part of it, because callers index pixels from this run's first row and column.
    bool holds(std::uint64_t thisCall, const QueuedLayer& layer, int from, int to) const {
        return call == thisCall && bitmap == layer.bitmap.get() && left == layer.left && top == layer.top &&
               x0 == layer.x0 && x1 == layer.x1 && first == from && end == to;
    }
    void make(std::uint64_t thisCall, const QueuedLayer& layer, int from, int to) {
        call = thisCall, bitmap = layer.bitmap.get(), left = layer.left, top = layer.top, x0 = layer.x0, x1 = layer.x1;
        first = from, end = to;
        // Source rows are packed, four bytes a pixel. The copy starts at the layer's own crop:
        // with left 10 and x0 12, the first two pixels (8 bytes) of each picture row are skipped.
        const std::size_t width = std::size_t(x1 - x0), rowBytes = std::size_t(layer.bitmap->width) * 4;
        pixels.resize(width * std::size_t(to - from));
        for (int y = from; y < to; ++y)
            premultiplyRow(&layer.bitmap->rgba[std::size_t(y - top) * rowBytes + std::size_t(x0 - left) * 4],
                           &pixels[std::size_t(y - from) * width], width);
    }
};

// A few kept per thread, for the pictures a queue alternates between; kept
// between calls, so a run's rows land in memory already mapped.
constexpr std::size_t kKeptPictures = 4;
thread_local std::vector<PremultipliedRows> kept(kKeptPictures);
// The slot the next miss overwrites, going round in turn whatever was used last.
thread_local std::size_t nextToReplace = 0;

// Shared by the queues of all threads, hence atomic. layOn takes the number after counting up, so
// the first run is 1 and a fresh entry's call of 0 does not match it.
std::atomic<std::uint64_t> calls{0};

// A stretched layer's masked row, made where it is blended; a stretch's
// samples for a run of rows.
thread_local std::vector<std::uint32_t> maskedRow, stretchRows;

// A premultiplied pixel times an 8-bit mask: pixel::multiply255 of each
// component, two to a word (each fits in its 16 bits), and of 255 the
// component itself. No branch, so a loop of it runs in vector lanes.
inline std::uint32_t masked(std::uint32_t p, std::uint32_t mask) {
    // The 0x80 and the added high byte make a rounded division by 255. For a component of 200 and
    // a mask of 128: 25600 + 128 = 25728, plus 25728 >> 8 = 100 is 25828, and >> 8 gives 100. The
    // largest sum, for 255 times 255, is 65407, so nothing carries into the neighbouring
    // component.
    std::uint32_t rb = (p & 0x00ff00ffu) * mask + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    std::uint32_t ag = ((p >> 8) & 0x00ff00ffu) * mask + 0x00800080u;
    // Alpha and green were shifted down for the product; their results already sit in the high
    // bytes, so they are masked in place with no last shift.
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return ag | rb;
}

// cairo's span opacity for a coverage: the two multiplied, rounded down at halves.
inline std::uint32_t spanMask(std::uint32_t coverage, std::uint32_t opacity) {
    // Whole coverage gives back the opacity itself: 255 * 128 + 127 = 32767, plus 127 is 32894,
    // and >> 8 is 128.
    const std::uint32_t t = coverage * opacity + 0x7f;
    return ((t >> 8) + t) >> 8;
}

// Finds this thread's copy of the rows or makes it in the next slot. The reference points into
// that slot and is good only until later misses on the same thread come round to it, so use it up
// before moving on to other layers.
const PremultipliedRows& premultiplied(std::uint64_t call, const QueuedLayer& layer, int from, int to) {
    for (const PremultipliedRows& rows : kept)
        if (rows.holds(call, layer, from, to)) return rows;
    PremultipliedRows& rows = kept[nextToReplace];
    nextToReplace = (nextToReplace + 1) % kKeptPictures;
    rows.make(call, layer, from, to);
    return rows;
}

// Rows first ... end - 1 of a normal layer over the canvas, painted by cairo
// as the whole layer would be: its OVER of each pixel alone.
void paintOver(const QueuedLayer& layer, const std::uint32_t* pixels, int x0, int x1, int first, int end,
               unsigned char* canvas, int stride, cairo_format_t format, int width) {
    // The target covers just these rows, so cairo's row 0 is canvas row `first`. Each call has its
    // own surface over its own rows, which lets bands on other threads paint at the same time
    // without sharing a cairo object. The source is only read, which is what makes the const_cast
    // below acceptable.
    const int height = end - first, columns = x1 - x0;
    cairo_surface_t* target =
        cairo_image_surface_create_for_data(canvas + std::size_t(first) * stride, format, width, height, stride);
    cairo_surface_t* source =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels)),
                                            CAIRO_FORMAT_ARGB32, columns, height, columns * 4);
    cairo_t* cr = cairo_create(target);
    // Limits the paint to the layer's columns; the source is placed at x0 to match.
    cairo_rectangle(cr, x0, 0, columns, height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, source, x0, 0);
    if (layer.alpha >= 1.0) cairo_paint(cr);
    else cairo_paint_with_alpha(cr, layer.alpha);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(source);
    cairo_surface_destroy(target);
}

// Rows from ... to - 1 of a queued fill, filled by cairo as the whole fill
// would be: an OVER of the colour on each pixel alone.
void fillOver(const QueuedLayer& layer, unsigned char* canvas, int stride, cairo_format_t format, int width, int from,
              int to) {
    // As in paintOver, a surface of its own over these rows alone, so the rectangle starts at row
    // 0 and not at `from`.
    cairo_surface_t* target =
        cairo_image_surface_create_for_data(canvas + std::size_t(from) * stride, format, width, to - from, stride);
    cairo_t* cr = cairo_create(target);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(cr, layer.red, layer.green, layer.blue, layer.opacityOfFill);
    cairo_rectangle(cr, layer.x0, 0, layer.x1 - layer.x0, to - from);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
}

}  // namespace

void maskByCoverage(const std::uint32_t* samples, const std::uint32_t* coverage, std::uint32_t* out, std::size_t count,
                    std::uint32_t opacity) {
    // Coverage is read from the top byte of each ARGB32 pixel. With coverage 255 and opacity 128
    // the mask is 128, and a component of 200 comes out as 100.
    for (std::size_t x = 0; x < count; ++x) out[x] = masked(samples[x], spanMask(coverage[x] >> 24, opacity));
}

void LayerQueue::add(QueuedLayer layer) {
    // The pixel source's address identifies it. A layer with none of the three, such as a plain
    // fill, gets the null key; such layers share one holder, which adds nothing in
    // pixelsHeldAlone.
    const void* key = layer.bitmap      ? static_cast<const void*>(layer.bitmap.get())
                      : layer.resampled ? static_cast<const void*>(layer.resampled.get())
                                        : static_cast<const void*>(layer.stretch.get());
    // The index offered is the one the new holder gets from the push_back below, so the two steps
    // belong together. Likewise layers_.size() is the place this layer takes at the end, and the
    // key has to be read before the layer is moved away.
    auto [found, isNew] = holderOf_.try_emplace(key, holders_.size());
    if (isNew) holders_.push_back({key, layers_.size(), 0});
    ++holders_[found->second].references;
    layers_.push_back(std::move(layer));
}

double LayerQueue::pixelsHeldAlone() const {
    double pixels = 0;
    // Goes by holder, not by layer, so a picture queued a hundred times counts once.
    for (const Holder& holder : holders_) {
        const QueuedLayer& layer = layers_[holder.first];
        // If the use count equals the queue's own references, nobody else keeps the picture:
        // queued three times, a count of 3 is counted and a count of 4 is not. The resampled case
        // below counts double because it has two surfaces, samples and coverage, and adds the
        // source picture only while its samples are still to be made.
        if (layer.bitmap && layer.bitmap.use_count() == holder.references)
            pixels += double(layer.bitmap->width) * layer.bitmap->height;
        else if (layer.resampled)
            pixels += 2.0 * (layer.x1 - layer.x0) * (layer.y1 - layer.y0) +
                      (layer.resampled->make ? layer.resampled->pictureHeld : 0);
        else if (layer.stretch) pixels += layer.stretch->pixelsHeldAlone();
    }
    return pixels;
}

namespace {

// An ARGB32 surface over memory of its own, not cleared: the bands that make
// its rows write each of them. Empty without the memory.
Surface unclearedSurface(int width, int height) {
    // Only the address of this key matters: it names the slot that ties the memory to the surface,
    // so cairo frees it with the last reference.
    static cairo_user_data_key_t owned;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    // At least one byte, since malloc(0) may return null and would look like a lack of memory.
    auto* data = static_cast<unsigned char*>(std::malloc(std::max<std::size_t>(std::size_t(stride) * height, 1)));
    if (!data) return {};
    Surface surface(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, stride));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface.get(), &owned, data, std::free) != CAIRO_STATUS_SUCCESS) {
        // cairo has not taken over the memory on this path, so it is freed by hand.
        std::free(data);
        return {};
    }
    return surface;
}

}  // namespace

void LayerQueue::layOn(cairo_surface_t* target) {
    // The layers move into a local that lives to the end of the call, which keeps the raw pointers
    // gathered below valid. The holders are indexes into layers_, so they have to be cleared along
    // with it.
    std::vector<QueuedLayer> layers = std::exchange(layers_, {});
    holders_.clear();
    holderOf_.clear();
    const std::uint64_t call = ++calls;
    // The pixels are read and written directly from here on, so cairo first finishes its pending
    // drawing; the mark_dirty at the end tells it that they changed.
    cairo_surface_flush(target);
    const cairo_format_t format = cairo_image_surface_get_format(target);
    const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    const int stride = cairo_image_surface_get_stride(target);
    unsigned char* canvas = cairo_image_surface_get_data(target);
    const bool opaque = format == CAIRO_FORMAT_RGB24;
    // Stretched layers' samples not made yet are made first: bands of rows of
    // those sampled here, then a picture a task.
    std::vector<ResampledPixels*> unmade;
    // Layers can share one ResampledPixels; listing each once keeps two tasks from making the same
    // samples. A null `make` means they were made before or need no making.
    for (const QueuedLayer& layer : layers)
        if (layer.resampled && layer.resampled->make &&
            std::find(unmade.begin(), unmade.end(), layer.resampled.get()) == unmade.end())
            unmade.push_back(layer.resampled.get());
    struct Band {
        ResampledPixels* pixels;
        int first, end;
    };
    std::vector<Band> bands;
    const long workers = img::workerCount();
    for (ResampledPixels* pixels : unmade) {
        if (!pixels->stretch) continue;
        // Cleared so that the picture's own task below finds nothing to do: its rows are made by
        // the bands instead.
        pixels->make = nullptr;
        pixels->samples = unclearedSurface(pixels->width, pixels->height);
        pixels->coverage = unclearedSurface(pixels->width, pixels->height);
        if (!pixels->samples || !pixels->coverage) {  // laid as no memory for them
            pixels->samples.reset();
            pixels->coverage.reset();
            continue;
        }
        const long area = long(pixels->width) * pixels->height;
        // At least one band and no more than there are rows, so no band is empty.
        const int count = int(std::clamp<long>(area / img::policy::kPixelsWorthAThread, 1,
                                               std::min<long>(workers * img::policy::kBandsPerWorker, pixels->height)));
        // Each band ends where the next begins: 10 rows in 3 bands are 0 to 3, 3 to 6 and 6 to 10.
        // The product is taken as long before dividing.
        for (int k = 0; k < count; ++k)
            bands.push_back(
                {pixels, int(long(pixels->height) * k / count), int(long(pixels->height) * (k + 1) / count)});
    }
    // One char a band and not vector<bool>, whose packed bits could not be written from several
    // threads at once.
    std::vector<char> sampled(bands.size(), 0);
    // Task numbers run over the bands first and then the pictures: task bands.size() is unmade[0].
    img::inParallel(int(bands.size() + unmade.size()), [&](int k, int) {
        if (std::size_t(k) < bands.size()) {
            const Band& band = bands[std::size_t(k)];
            const ResampledPixels& p = *band.pixels;
            // Both surfaces are ARGB32 of one width: rows packed (width x 4
            // bytes), as sample() writes them.
            const int stride = cairo_image_surface_get_stride(p.coverage.get());
            auto* rows = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(p.samples.get()) +
                                                          std::size_t(band.first) * stride);
            unsigned char* covered = cairo_image_surface_get_data(p.coverage.get()) + std::size_t(band.first) * stride;
            // The surfaces start with whatever the memory held, so coverage is zeroed before
            // coverRows works on it.
            std::memset(covered, 0, std::size_t(band.end - band.first) * stride);
            sampled[std::size_t(k)] =
                p.stretch->sample(p.left, p.top + band.first, p.left + p.width, p.top + band.end, rows) &&
                p.coverRows(covered, stride, band.first, band.end);
            return;
        }
        ResampledPixels& pixels = *unmade[std::size_t(k) - bands.size()];
        // `make` is emptied as it runs, so a later layOn sees these samples as made.
        if (pixels.make) std::exchange(pixels.make, nullptr)(pixels);
    });
    // One failed band drops the whole picture's samples, and its layers are then skipped. This
    // waits until the tasks are done because other bands may still be writing to the same surface.
    for (std::size_t k = 0; k < bands.size(); ++k)
        if (!sampled[k]) bands[k].pixels->samples.reset();
    for (ResampledPixels* pixels : unmade) {
        if (pixels->samples) cairo_surface_mark_dirty(pixels->samples.get());
        if (pixels->coverage) cairo_surface_mark_dirty(pixels->coverage.get());
        // The samples now stand on their own, so the hold on the stretch and the coverage function
        // is dropped.
        pixels->stretch.reset();
        pixels->coverRows = nullptr;
    }
    const std::optional<std::uint32_t> start = std::exchange(start_, std::nullopt);
    // With a start pixel every canvas row is written. Without one the range begins inside out
    // (height, 0) and grows to the layers' rows, so with no layers it stays empty.
    int top = start ? 0 : height, bottom = start ? height : 0;
    // One blender a mode and alpha, made for all their layers' pixels: a
    // grid's cells share one table, not one each made on this thread.
    struct Kind {
        BlendMode mode;
        std::uint32_t alpha;
        double pixels;
    };
    std::vector<Kind> kinds;
    std::vector<int> kindOf;
    kindOf.reserve(layers.size());
    for (const QueuedLayer& layer : layers) {
        top = std::min(top, layer.y0), bottom = std::max(bottom, layer.y1);
        if (layer.mode == BlendMode::normal) {
            // -1 marks a normal layer, which gets a null blender and is laid with OVER.
            kindOf.push_back(-1);
            continue;
        }
        const double pixels = double(layer.x1 - layer.x0) * (layer.y1 - layer.y0);
        // Alphas that round to the same 8-bit value share a blender: 0.5 and 0.501 both become
        // 128.
        const auto alpha = std::uint32_t(std::lround(layer.alpha * 255));
        auto same = std::find_if(kinds.begin(), kinds.end(),
                                 [&](const Kind& kind) { return kind.mode == layer.mode && kind.alpha == alpha; });
        if (same == kinds.end()) same = kinds.insert(kinds.end(), Kind{layer.mode, alpha, 0.0});
        same->pixels += pixels;
        // An index, not a pointer, because `kinds` may still grow and move.
        kindOf.push_back(int(same - kinds.begin()));
    }
    // Sized before the tasks start, so each one builds in its own slot and the addresses taken
    // below stay put.
    std::vector<std::optional<RowBlender>> made(kinds.size());
    img::inParallel(int(kinds.size()), [&](int k, int) {
        const Kind& kind = kinds[std::size_t(k)];
        made[std::size_t(k)].emplace(kind.mode, kind.alpha, opaque, kind.pixels);
    });
    std::vector<const RowBlender*> blenders;
    blenders.reserve(layers.size());
    for (int kind : kindOf) blenders.push_back(kind < 0 ? nullptr : &*made[std::size_t(kind)]);
    // Rows in one pass, fewer on a wider canvas but at least one, so the loop below always moves
    // on.
    const int rowsAPass = std::max(1, int(img::policy::kPixelsPerLayerPass / std::max(1, width)));
    // Rows are shared out by their work: a shrunk picture's samples read
    // many of its pixels for each canvas pixel.
    double work = double(width) * std::max(0, bottom - top);
    for (const QueuedLayer& layer : layers)
        if (layer.stretch) work += (layer.stretch->workPerRow() - (layer.x1 - layer.x0)) * (layer.y1 - layer.y0);
    // The average cost of a row, capped because converting a double beyond int's range is
    // undefined.
    const int rowWork = top < bottom ? int(std::min(work / (bottom - top), double(INT_MAX))) : width;
    std::atomic<bool> unsampled = false;
    // Bands have no rows in common, so the canvas needs no lock.
    inRowBands(top, bottom, std::max(width, rowWork), [&](int bandFirst, int bandEnd) {
        for (int first = bandFirst; first < bandEnd; first += rowsAPass) {
            const int end = std::min(bandEnd, first + rowsAPass);
            // Held-back starting pixels are written in the same pass, before any layer reads the
            // canvas beneath it.
            if (start)
                for (int y = first; y < end; ++y) {
                    auto* row = reinterpret_cast<std::uint32_t*>(canvas + std::size_t(y) * stride);
                    std::fill(row, row + width, *start);
                }
            // Queue order has to hold here, as each layer blends with what the ones before it
            // left. Splitting by rows does not change the result, since a pixel depends only on
            // the same pixel below.
            for (std::size_t k = 0; k < layers.size(); ++k) {
                const QueuedLayer& layer = layers[k];
                const int from = std::max(first, layer.y0), to = std::min(end, layer.y1);
                // Skips layers outside this pass; it also keeps the buffers below from being
                // indexed while empty.
                if (from >= to || layer.x0 >= layer.x1) continue;
                const std::size_t columns = std::size_t(layer.x1 - layer.x0);
                if (layer.fill) {
                    fillOver(layer, canvas, stride, format, width, from, to);
                    continue;
                }
                if (const StretchSamples* stretch = layer.stretch.get()) {
                    stretchRows.resize(columns * std::size_t(to - from));
                    if (!stretch->sample(layer.x0, from, layer.x1, to, stretchRows.data())) {
                        // The layer is left out of these rows only, and the message is logged once
                        // after all bands are done.
                        unsampled = true;
                        continue;
                    }
                    if (!blenders[k] && opaque) {
                        paintOver(layer, stretchRows.data(), layer.x0, layer.x1, from, to, canvas, stride, format,
                                  width);
                        continue;
                    }
                    // The opacity over whole coverage, as cairo masks the samples.
                    const std::uint32_t mask = blenders[k]          ? layer.opacity
                                               : layer.alpha >= 1.0 ? 255
                                                                    : cairoOpacity(layer.alpha);
                    for (int y = from; y < to; ++y) {
                        std::uint32_t* row = &stretchRows[std::size_t(y - from) * columns];
                        auto* laidOn = reinterpret_cast<std::uint32_t*>(canvas + std::size_t(y) * stride) + layer.x0;
                        if (!blenders[k]) {
                            overThroughMask(row, laidOn, columns, mask);
                            continue;
                        }
                        // A mask of 255 would leave the samples as they are, so the loop is
                        // skipped.
                        if (mask != 255)
                            for (std::size_t x = 0; x < columns; ++x) row[x] = masked(row[x], mask);
                        (*blenders[k])(row, laidOn, columns);
                    }
                    continue;
                }
                // These layers need a mode other than normal: the rows go straight through
                // blenders[k], which is null for normal.
                if (const ResampledPixels* r = layer.resampled.get()) {
                    if (!r->samples || !r->coverage) continue;  // no memory for them
                    cairo_surface_t* samples = r->samples.get();
                    cairo_surface_t* coverage = r->coverage.get();
                    const int sampleStride = cairo_image_surface_get_stride(samples),
                              coverageStride = cairo_image_surface_get_stride(coverage);
                    // The samples may reach beyond this layer's columns: with left 10 and x0 14,
                    // reading starts 4 pixels in. The offset counts pixels, the strides bytes.
                    const std::size_t offset = std::size_t(layer.x0 - r->left);
                    maskedRow.resize(columns);
                    for (int y = from; y < to; ++y) {
                        const std::size_t row = std::size_t(y - r->top);
                        maskByCoverage(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(samples) +
                                                                              row * sampleStride) +
                                           offset,
                                       reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(coverage) +
                                                                              row * coverageStride) +
                                           offset,
                                       maskedRow.data(), columns, layer.opacity);
                        (*blenders[k])(maskedRow.data(),
                                       reinterpret_cast<std::uint32_t*>(canvas + std::size_t(y) * stride) + layer.x0,
                                       columns);
                    }
                    continue;
                }
                // Made once for this run of rows and found again when a later layer draws the same
                // picture in the same place.
                const PremultipliedRows& rows = premultiplied(call, layer, from, to);
                if (!blenders[k]) {
                    // cairo's OVER worked out here on a canvas with alpha: no
                    // cairo context a layer and run of rows.
                    if (!opaque) {
                        const std::uint32_t mask = layer.alpha >= 1.0 ? 255 : cairoOpacity(layer.alpha);
                        for (int y = from; y < to; ++y)
                            overThroughMask(
                                &rows.pixels[std::size_t(y - from) * columns],
                                reinterpret_cast<std::uint32_t*>(canvas + std::size_t(y) * stride) + layer.x0, columns,
                                mask);
                        continue;
                    }
                    // Only an opaque canvas gets here; cairo paints the premultiplied rows with
                    // the layer's alpha.
                    paintOver(layer, rows.pixels.data(), rows.x0, rows.x1, rows.first, rows.end, canvas, stride, format,
                              width);
                    continue;
                }
                // No masking step here, as the blender was built with this layer's alpha.
                for (int y = from; y < to; ++y)
                    (*blenders[k])(&rows.pixels[std::size_t(y - from) * columns],
                                   reinterpret_cast<std::uint32_t*>(canvas + std::size_t(y) * stride) + layer.x0,
                                   columns);
            }
        }
    });
    cairo_surface_mark_dirty(target);
    if (unsampled) fnd::log("no memory for the samples of a stretched picture");
}

}  // namespace cg
