// Stylised pictures: pixellation, edges, edge work strokes and the comic look.

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CI_PIXELLATE_AVX
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/RowGenerator.h"
#include "platform/coreimage/filters/designed/BlurredField.h"
#include "platform/coreimage/filters/designed/Curves.h"
#include "platform/coreimage/filters/designed/Families.h"
#include "platform/coreimage/filters/designed/Luma.h"
#include "platform/coreimage/filters/designed/Pattern.h"
#include "platform/image/PixelBuffers.h"
#include "platform/image/SchedulingPolicy.h"
#include "platform/image/Workers.h"

namespace ci {

namespace {

using designed::BlurredField;
using designed::smoothStep;

Parameter inputImage() { return imageParameter("inputImage", "The image to stylise."); }

// Every kernel here reads the whole input: its fields and cells are made once a render.
KernelInput wholeOf(const Image& in) {
    PixelRect whole = PixelRect::enclosing(in.extent());
    return {in, [whole](const PixelRect&) { return whole; }};
}

// --- CIPixellate -------------------------------------------------------------

// Square cells of `scale` pixels on a grid through the centre; each cell is
// the mean of the pixels whose centres fall inside it (and inside the
// picture). An infinite scale makes one cell of the whole picture.
struct CellGrid {
    std::vector<int> cellOfColumn, cellOfRow;  // stored order: rows top to bottom
    std::vector<int> firstColumn, firstRow;    // of each cell, one past the end last
    int columns = 0, rows = 0;
};

std::vector<int> cellsAlong(int first, int count, double origin, double scale, bool descending) {
    std::vector<int> cells(static_cast<std::size_t>(count));
    auto indexAt = [&](int k) {
        double at = descending ? first + count - 1 - k + 0.5 : first + k + 0.5;
        return std::floor((at - origin) / scale);
    };
    double start = indexAt(0);
    for (int k = 0; k < count; ++k)
        cells[static_cast<std::size_t>(k)] = static_cast<int>(std::fabs(indexAt(k) - start));
    return cells;
}

std::vector<int> starts(const std::vector<int>& cells) {
    std::vector<int> s = {0};
    for (std::size_t k = 1; k < cells.size(); ++k)
        if (cells[k] != cells[k - 1]) s.push_back(static_cast<int>(k));
    s.push_back(static_cast<int>(cells.size()));
    return s;
}

// Adds a block of `rows` rows of `count` pixels (rows `stride` floats apart)
// to `sum`, pixel after pixel and row after row: each component's sum stays
// one chain of double additions in that order, held in registers over the
// block. Four components to a vector add, where the processor has one: the
// same sums in fewer instructions; a chain-bound grid of a few cells waits
// on these.
void addBlockPlain(const float* first, std::size_t stride, int rows, int count, double* sum) {
    double s[4] = {sum[0], sum[1], sum[2], sum[3]};
    for (int y = 0; y < rows; ++y) {
        const float* p = first + static_cast<std::size_t>(y) * stride;
        for (int i = 0; i < count; ++i, p += 4)
            for (int c = 0; c < 4; ++c) s[c] += p[c];
    }
    for (int c = 0; c < 4; ++c) sum[c] = s[c];
}

#ifdef CI_PIXELLATE_AVX
// The rows were written by other threads: asked for 4 KB ahead, they come
// in while the chain adds, and across the pages the hardware stops at. Only
// within a row's run: past its end are other cells, which other threads sum
// (asked for there, a short run's reads were doubled).
__attribute__((target("avx"))) void addBlockWide(const float* first, std::size_t stride, int rows, int count,
                                                 double* sum) {
    constexpr int kAhead = 256;  // pixels
    __m256d s = _mm256_loadu_pd(sum);
    for (int y = 0; y < rows; ++y) {
        const float* p = first + static_cast<std::size_t>(y) * stride;
        int i = 0;
        for (; i + kAhead + 4 <= count; i += 4, p += 16) {
            _mm_prefetch(reinterpret_cast<const char*>(p + 4 * kAhead), _MM_HINT_T0);
            for (int k = 0; k < 4; ++k) s = _mm256_add_pd(s, _mm256_cvtps_pd(_mm_loadu_ps(p + 4 * k)));
        }
        for (; i < count; ++i, p += 4) s = _mm256_add_pd(s, _mm256_cvtps_pd(_mm_loadu_ps(p)));
    }
    _mm256_storeu_pd(sum, s);
}
#endif

void addBlock(const float* first, std::size_t stride, int rows, int count, double* sum) {
#ifdef CI_PIXELLATE_AVX
    static const bool wide = __builtin_cpu_supports("avx");
    if (wide) {
        addBlockWide(first, stride, rows, count, sum);
        return;
    }
#endif
    addBlockPlain(first, stride, rows, count, sum);
}

// The mean of each cell (4 floats, cells row by row from the top left) of
// each grid over `pixels` (4 float bands, the grids' picture). Each cell is
// summed in doubles, its rows top to bottom and each row left to right. The
// picture is computed a group of rows at a time into one of a few buffers,
// and the cells' sums over a group are taken as soon as its tiles are in:
// the tiles of the next groups are computed meanwhile, with no wait between
// groups. Every cell's sum stays one chain in that order, whichever grids
// are summed beside it, and no copy of the whole picture is made.
std::vector<std::vector<float>> cellMeans(const vips::VImage& pixels, std::span<const CellGrid* const> grids) {
    const vips::VImage source = pixels.format() == VIPS_FORMAT_FLOAT ? pixels : pixels.cast(VIPS_FORMAT_FLOAT);
    const int width = static_cast<int>(grids[0]->cellOfColumn.size());
    const int height = static_cast<int>(grids[0]->cellOfRow.size());
    for (const CellGrid* grid : grids)
        if (static_cast<int>(grid->cellOfColumn.size()) != width || static_cast<int>(grid->cellOfRow.size()) != height)
            throw vips::VError("coreimage: pixellation grids of different pictures");
    if (source.width() != width || source.height() != height || source.bands() != 4)
        throw vips::VError("coreimage: pixellated pixels of the wrong shape");
    const std::size_t rowFloats = static_cast<std::size_t>(width) * 4;
    const int tileWidth = std::min(width, img::policy::kWidestTile);
    const int tileHeight =
        std::clamp(img::policy::kTilePixels / tileWidth, img::policy::kShortestTile, img::policy::kTallestTile);
    const int across = (width + tileWidth - 1) / tileWidth;
    // Groups of four rows of tiles: the sums over the last group, which no
    // tile is left to overlap, are short, and a cell's chain passes from
    // group to group only a few dozen times.
    const int groupRows = std::min(height, 4 * tileHeight);
    // A lone grid of a few columns has a few chains: its rows of cells are
    // cut into streams whose groups are taken in turn, so that the chains of
    // different rows of cells run side by side instead of one after another.
    // Grids summed together have the others' sums to run beside theirs.
    const CellGrid& lone = *grids[0];
    const int streams = grids.size() > 1 ? 1 : std::clamp(std::max(1, img::workerCount()) / lone.columns, 1, lone.rows);
    struct Group {
        int top, bottom, tiles;
        int above = -1, below = -1;  // the stream's groups before and after, in the order taken
        int cells = 0;               // of all grids
        std::atomic<int> tilesDone{0}, cellsDone{0};
    };
    std::vector<std::vector<std::pair<int, int>>> spans(static_cast<std::size_t>(streams));
    std::size_t groupCount = 0;
    for (int s = 0; s < streams; ++s) {
        // One stream is the whole picture: a grid's rows of cells start at 0 and end at its height.
        const int top = lone.firstRow[static_cast<std::size_t>(s * lone.rows / streams)];
        const int bottom = lone.firstRow[static_cast<std::size_t>((s + 1) * lone.rows / streams)];
        for (int y = top; y < bottom; y += groupRows)
            spans[static_cast<std::size_t>(s)].emplace_back(y, std::min(bottom, y + groupRows));
        groupCount += spans[static_cast<std::size_t>(s)].size();
    }
    std::vector<Group> group(groupCount);
    const int groups = static_cast<int>(groupCount);
    {
        std::vector<int> lastOf(static_cast<std::size_t>(streams), -1);
        int g = 0;
        for (std::size_t step = 0; g < groups; ++step)
            for (int s = 0; s < streams; ++s) {
                const auto& stream = spans[static_cast<std::size_t>(s)];
                if (step >= stream.size()) continue;
                Group& at = group[static_cast<std::size_t>(g)];
                std::tie(at.top, at.bottom) = stream[step];
                at.tiles = across * ((at.bottom - at.top + tileHeight - 1) / tileHeight);
                int& last = lastOf[static_cast<std::size_t>(s)];
                at.above = last;
                if (last >= 0) group[static_cast<std::size_t>(last)].below = g;
                last = g++;
            }
    }
    // Each grid's cells in each group: the first row of cells, how many
    // cells, and where the group's sums start among the grid's.
    struct InGroup {
        int firstCellRow, cells, firstSum;
    };
    // A cell's sum over a group follows its sum over the group above: the
    // last group each cell has been summed over is kept. The thread that ends
    // a cell's sum over one group goes on with the next group's at once if
    // that group's tiles are in. Where a few cells make the sums a long
    // chain, the chain was handed from thread to thread at each group, and
    // each hand-over waited for a sleeping thread to wake.
    struct GridSums {
        const CellGrid* grid;
        std::vector<InGroup> in;
        std::vector<double> sums;
        std::vector<std::atomic<int>> summedThrough;
        std::vector<std::atomic<bool>> taken;
    };
    std::vector<GridSums> sumsOf(grids.size());
    for (std::size_t k = 0; k < grids.size(); ++k) {
        GridSums& of = sumsOf[k];
        const CellGrid& grid = *grids[k];
        of.grid = &grid;
        int sumsSoFar = 0;
        for (Group& at : group) {
            const int first = grid.cellOfRow[static_cast<std::size_t>(at.top)];
            const int cells = (grid.cellOfRow[static_cast<std::size_t>(at.bottom - 1)] - first + 1) * grid.columns;
            of.in.push_back({first, cells, sumsSoFar});
            sumsSoFar += cells;
            at.cells += cells;
        }
        const std::size_t cellCount = static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows);
        of.sums.assign(cellCount * 4, 0.0);
        of.summedThrough = std::vector<std::atomic<int>>(cellCount);
        for (std::atomic<int>& last : of.summedThrough) last.store(-1, std::memory_order_relaxed);
        of.taken = std::vector<std::atomic<bool>>(static_cast<std::size_t>(sumsSoFar));
        for (std::atomic<bool>& sum : of.taken) sum.store(false, std::memory_order_relaxed);
    }
    // Group g's rows go into buffer g % kBuffers once the group kBuffers
    // before has been summed from it.
    constexpr int kBuffers = 4;
    const int buffersUsed = std::min(groups, kBuffers);
    // The buffers are images for the tiles to be computed straight into them.
    // Not cleared: the tiles write every row that is summed, and their pages
    // are faulted in by the workers that write them, not by this thread.
    std::vector<float, img::UnclearedAllocator<float>> rows[kBuffers];
    VipsImage* buffers[kBuffers] = {};
    bool made = true;
    for (int b = 0; b < buffersUsed; ++b) {
        rows[b].resize(rowFloats * static_cast<std::size_t>(groupRows));
        buffers[b] = vips_image_new_from_memory(rows[b].data(), rows[b].size() * sizeof(float), width, groupRows, 4,
                                                VIPS_FORMAT_FLOAT);
        made = made && buffers[b];
    }
    // Each group's tiles, then the sums over the group taken before: tasks are
    // handed out in this order and wait only on tasks before them.
    struct Task {
        int group, grid, index;  // grid -1: a tile
    };
    std::vector<Task> tasks;
    for (int g = 0; g <= groups; ++g) {
        if (g < groups)
            for (int i = 0; i < group[static_cast<std::size_t>(g)].tiles; ++i) tasks.push_back({g, -1, i});
        if (g > 0)
            for (std::size_t k = 0; k < sumsOf.size(); ++k)
                for (int i = 0; i < sumsOf[k].in[static_cast<std::size_t>(g - 1)].cells; ++i)
                    tasks.push_back({g - 1, static_cast<int>(k), i});
    }
    auto awaitCount = [](const std::atomic<int>& count, int target) {
        for (int seen; (seen = count.load(std::memory_order_acquire)) < target;) count.wait(seen);
    };
    auto countOne = [](std::atomic<int>& count, int target) {
        if (count.fetch_add(1, std::memory_order_acq_rel) + 1 == target) count.notify_all();
    };
    std::atomic<bool> failed{!made};
    auto sumOver = [&](GridSums& of, int g, int index) {
        Group& at = group[static_cast<std::size_t>(g)];
        const CellGrid& grid = *of.grid;
        const InGroup& in = of.in[static_cast<std::size_t>(g)];
        const int cellRow = in.firstCellRow + index / grid.columns, cellColumn = index % grid.columns;
        const std::size_t cell = static_cast<std::size_t>(cellRow) * grid.columns + cellColumn;
        if (!failed) {
            const int y0 = std::max(at.top, grid.firstRow[static_cast<std::size_t>(cellRow)]);
            const int y1 = std::min(at.bottom, grid.firstRow[static_cast<std::size_t>(cellRow) + 1]);
            const int x0 = grid.firstColumn[static_cast<std::size_t>(cellColumn)];
            const int x1 = grid.firstColumn[static_cast<std::size_t>(cellColumn) + 1];
            addBlock(rows[g % kBuffers].data() + static_cast<std::size_t>(y0 - at.top) * rowFloats +
                         static_cast<std::size_t>(x0) * 4,
                     rowFloats, y1 - y0, x1 - x0, of.sums.data() + cell * 4);
        }
        of.summedThrough[cell].store(g, std::memory_order_release);
        // Only a cell going on into the group below can have its next sum waiting.
        if (at.below >= 0 && of.in[static_cast<std::size_t>(at.below)].firstCellRow == cellRow)
            of.summedThrough[cell].notify_all();
        countOne(at.cellsDone, at.cells);
    };
    // Group g's sum of the grid's cell number `index` in it, unless another thread has it.
    auto take = [&](GridSums& of, int g, int index) {
        const InGroup& in = of.in[static_cast<std::size_t>(g)];
        return !of.taken[static_cast<std::size_t>(in.firstSum + index)].exchange(true, std::memory_order_acq_rel);
    };
    const std::size_t workers = static_cast<std::size_t>(std::max(1, img::workerCount()));
    std::vector<VipsRegion*> regions(workers, nullptr);
    std::vector<std::vector<VipsRegion*>> places(kBuffers, regions);
    img::inParallel(static_cast<int>(tasks.size()), [&](int number, int worker) {
        const Task& task = tasks[static_cast<std::size_t>(number)];
        Group& at = group[static_cast<std::size_t>(task.group)];
        const int in = task.group % kBuffers;
        if (task.grid >= 0) {
            GridSums& of = sumsOf[static_cast<std::size_t>(task.grid)];
            const int columns = of.grid->columns;
            int g = task.group, index = task.index;
            const int cellRow = of.in[static_cast<std::size_t>(g)].firstCellRow + index / columns;
            const int cellColumn = index % columns;
            awaitCount(at.tilesDone, at.tiles);
            // A cell begun in the group above is summed over it by an earlier task.
            if (at.above >= 0) {
                const InGroup& above = of.in[static_cast<std::size_t>(at.above)];
                if (cellRow == above.firstCellRow + above.cells / columns - 1)
                    awaitCount(of.summedThrough[static_cast<std::size_t>(cellRow) * columns + cellColumn], at.above);
            }
            while (take(of, g, index)) {
                sumOver(of, g, index);
                if ((g = group[static_cast<std::size_t>(g)].below) < 0) break;
                const Group& next = group[static_cast<std::size_t>(g)];
                if (of.in[static_cast<std::size_t>(g)].firstCellRow != cellRow ||
                    next.tilesDone.load(std::memory_order_acquire) != next.tiles)
                    break;
                index = cellColumn;  // the cell's row is the next group's first
            }
            return;
        }
        if (task.group >= kBuffers) {
            const Group& last = group[static_cast<std::size_t>(task.group - kBuffers)];
            awaitCount(last.cellsDone, last.cells);
        }
        if (!failed) {
            VipsRegion*& region = regions[static_cast<std::size_t>(worker)];
            VipsRegion*& place = places[static_cast<std::size_t>(in)][static_cast<std::size_t>(worker)];
            if (!region) region = vips_region_new(source.get_image());
            if (!place) place = vips_region_new(buffers[in]);
            const int left = (task.index % across) * tileWidth, y0 = at.top + (task.index / across) * tileHeight;
            VipsRect rect{left, y0, std::min(tileWidth, width - left), std::min(tileHeight, at.bottom - y0)};
            VipsRect there{rect.left, rect.top - at.top, rect.width, rect.height};
            if (!region || !place || vips_region_image(place, &there) ||
                vips_region_prepare_to(region, place, &rect, there.left, there.top))
                failed = true;
        }
        countOne(at.tilesDone, at.tiles);
    });
    for (std::size_t w = 0; w < workers; ++w) {
        if (regions[w]) g_object_unref(regions[w]);
        for (int b = 0; b < kBuffers; ++b)
            if (places[static_cast<std::size_t>(b)][w]) g_object_unref(places[static_cast<std::size_t>(b)][w]);
    }
    for (VipsImage* buffer : buffers)
        if (buffer) g_object_unref(buffer);
    if (failed) throw vips::VError();
    std::vector<std::vector<float>> means;
    for (const GridSums& of : sumsOf) {
        const CellGrid& grid = *of.grid;
        std::vector<float>& out = means.emplace_back(of.sums.size());
        for (int cellRow = 0; cellRow < grid.rows; ++cellRow)
            for (int cellColumn = 0; cellColumn < grid.columns; ++cellColumn) {
                const std::size_t at = (static_cast<std::size_t>(cellRow) * grid.columns + cellColumn) * 4;
                const int x0 = grid.firstColumn[static_cast<std::size_t>(cellColumn)],
                          x1 = grid.firstColumn[static_cast<std::size_t>(cellColumn) + 1];
                const int y0 = grid.firstRow[static_cast<std::size_t>(cellRow)],
                          y1 = grid.firstRow[static_cast<std::size_t>(cellRow) + 1];
                const double n = double(x1 - x0) * (y1 - y0);
                for (int c = 0; c < 4; ++c) out[at + c] = static_cast<float>(of.sums[at + c] / n);
            }
    }
    return means;
}

// The cell means of one pixellation, taken once. Each pixellation is noted
// here against its picture when it is made; the first of a picture's
// pixellations rendered takes the means of all those not taken yet in one
// pass over the picture's pixels (the same pixels, as they are of the same
// node over the same region), the sums of each grid beside the others'.
struct PixellationMeans {
    std::shared_ptr<const CellGrid> grid;
    std::shared_ptr<const std::vector<float>> means;  // once taken
    bool taking = false;
};

class PendingPixellations {
public:
    using Picture = std::tuple<const ImageNode*, int, int, int, int>;

    void add(const Picture& picture, const std::shared_ptr<PixellationMeans>& pixellation) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase_if(pending_, [](const auto& entry) { return entry.second.expired(); });
        pending_.emplace(picture, pixellation);
    }

    std::shared_ptr<const std::vector<float>> meansOf(const Picture& picture,
                                                      const std::shared_ptr<PixellationMeans>& pixellation,
                                                      const vips::VImage& pixels) {
        std::unique_lock<std::mutex> lock(mutex_);
        taken_.wait(lock, [&] { return pixellation->means || !pixellation->taking; });
        if (pixellation->means) return pixellation->means;
        std::vector<std::shared_ptr<PixellationMeans>> batch = {pixellation};
        pixellation->taking = true;
        auto [first, last] = pending_.equal_range(picture);
        for (auto it = first; it != last; ++it)
            if (auto other = it->second.lock(); other && !other->means && !other->taking) {
                other->taking = true;
                batch.push_back(std::move(other));
            }
        lock.unlock();
        std::vector<const CellGrid*> grids;
        for (const auto& each : batch) grids.push_back(each->grid.get());
        std::vector<std::vector<float>> means;
        try {
            means = cellMeans(pixels, grids);
        } catch (...) {
            lock.lock();
            for (const auto& each : batch) each->taking = false;
            taken_.notify_all();
            throw;
        }
        lock.lock();
        for (std::size_t i = 0; i < batch.size(); ++i) {
            batch[i]->means = std::make_shared<const std::vector<float>>(std::move(means[i]));
            batch[i]->taking = false;
        }
        std::erase_if(pending_, [](const auto& entry) {
            auto each = entry.second.lock();
            return !each || each->means;
        });
        taken_.notify_all();
        return pixellation->means;
    }

private:
    std::mutex mutex_;
    std::condition_variable taken_;
    std::multimap<Picture, std::weak_ptr<PixellationMeans>> pending_;
};

PendingPixellations& pendingPixellations() {
    static PendingPixellations* pending = new PendingPixellations;
    return *pending;
}

std::optional<Image> pixellate(const Filter& f) {
    Image in = *f.image("inputImage");
    const double scale = f.number("inputScale");
    const Vector centre = f.vector("inputCenter");
    if (!(scale > 1) || in.isInfinite() || !std::isfinite(centre.x) || !std::isfinite(centre.y)) return in;
    const PixelRect whole = PixelRect::enclosing(in.extent());
    if (whole.isEmpty()) return in;
    auto grid = std::make_shared<CellGrid>();
    grid->cellOfColumn = cellsAlong(whole.x, whole.width, centre.x, scale, false);
    grid->cellOfRow = cellsAlong(whole.y, whole.height, centre.y, scale, true);
    grid->firstColumn = starts(grid->cellOfColumn);
    grid->firstRow = starts(grid->cellOfRow);
    grid->columns = static_cast<int>(grid->firstColumn.size()) - 1;
    grid->rows = static_cast<int>(grid->firstRow.size()) - 1;
    auto pixellation = std::make_shared<PixellationMeans>();
    pixellation->grid = grid;
    const PendingPixellations::Picture picture{in.node().get(), whole.x, whole.y, whole.width, whole.height};
    pendingPixellations().add(picture, pixellation);

    return kernelImage(
        in.extent(), {wholeOf(in)},
        [grid, whole, pixellation, picture](std::span<const vips::VImage> px, const PixelRect& region) {
            auto cells = pendingPixellations().meansOf(picture, pixellation, px[0]);
            return mapRows({}, region, [grid, cells, whole](const PixelRow& row) {
                const int stored = whole.maxY() - 1 - row.y;
                const std::size_t cellRow = static_cast<std::size_t>(grid->cellOfRow[static_cast<std::size_t>(stored)]);
                const float* means = cells->data() + cellRow * static_cast<std::size_t>(grid->columns) * 4;
                // The row's pixels run by run of one cell.
                float* o = row.output;
                for (int i = 0, first = row.x - whole.x; i < row.count;) {
                    const std::size_t cell =
                        static_cast<std::size_t>(grid->cellOfColumn[static_cast<std::size_t>(first + i)]);
                    const int end = std::min(row.count, grid->firstColumn[cell + 1] - first);
                    const float* m = means + cell * 4;
                    for (; i < end; ++i, o += 4) {
                        o[0] = m[0];
                        o[1] = m[1];
                        o[2] = m[2];
                        o[3] = m[3];
                    }
                }
            });
        });
}

// --- CIEdges -----------------------------------------------------------------

// The gradient (Sobel) of each encoded component, as that component's
// brightness, times the intensity, on black. The picture's edge is
// repeated outward, so its border is no edge.
constexpr float kEdgeGain = 1.5f;

std::optional<Image> edges(const Filter& f) {
    Image in = *f.image("inputImage");
    const float intensity = static_cast<float>(f.number("inputIntensity"));
    if (in.isInfinite()) return in;
    const PixelRect whole = PixelRect::enclosing(in.extent());
    auto tile = [intensity](const PixelTile& t) {
        const int w = t.width + 2, h = t.height + 2;
        std::vector<float> encoded(static_cast<std::size_t>(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float c[4];
                unpremultiply(t.input + y * t.inputStride + x * 4, c);
                for (int k = 0; k < 3; ++k)
                    encoded[static_cast<std::size_t>((y * w + x) * 3 + k)] = fastLinearToSRGB(c[k]);
            }
        auto e = [&](int x, int y, int k) { return encoded[static_cast<std::size_t>((y * w + x) * 3 + k)]; };
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                float* o = t.output + y * t.outputStride + x * 4;
                const float a = std::clamp(t.input[(y + 1) * t.inputStride + (x + 1) * 4 + 3], 0.0f, 1.0f);
                for (int k = 0; k < 3; ++k) {
                    float gx = (e(x + 2, y, k) + 2 * e(x + 2, y + 1, k) + e(x + 2, y + 2, k)) -
                               (e(x, y, k) + 2 * e(x, y + 1, k) + e(x, y + 2, k));
                    float gy = (e(x, y + 2, k) + 2 * e(x + 1, y + 2, k) + e(x + 2, y + 2, k)) -
                               (e(x, y, k) + 2 * e(x + 1, y, k) + e(x + 2, y, k));
                    float magnitude = 0.25f * std::sqrt(gx * gx + gy * gy);
                    o[k] = fastSRGBToLinear(std::clamp(kEdgeGain * intensity * magnitude, 0.0f, 1.0f)) * a;
                }
                o[3] = a;
            }
    };
    auto roiOf = [whole](const PixelRect& out) { return out.outset(1).intersection(whole); };
    return kernelImage(
        in.extent(), {{in, roiOf}}, [tile, roiOf](std::span<const vips::VImage> px, const PixelRect& region) {
            PixelRect roi = roiOf(region), grown = region.outset(1);
            vips::VImage padded = px[0].embed(roi.x - grown.x, grown.maxY() - roi.maxY(), grown.width, grown.height,
                                              vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
            return mapTiles(padded, region, 1, tile);
        });
}

// --- CIEdgeWork --------------------------------------------------------------

// White strokes along the light side of the picture's edges, as thick as
// the radius, cut like a woodblock: a difference of two blurs of encoded
// luma (sigma radius / 2 and twice that), thresholded with a soft pixel-wide
// boundary. The coverage is the alpha (white premultiplied), transparent
// elsewhere, so the result serves as a mask and shows white over black.
// Outside the picture the strokes fade as its blurred alpha does, so the
// extent grows by the wider blur's reach.
constexpr float kStrokeThreshold = 0.012f;
constexpr float kStrokeRamp = 0.01f;

std::optional<Image> edgeWork(const Filter& f) {
    Image in = *f.image("inputImage");
    if (in.isInfinite()) return in;
    const double narrow = std::max(f.number("inputRadius") / 2, 0.5), wide = 2 * narrow;
    const int reach = static_cast<int>(std::ceil(3 * wide));
    const PixelRect whole = PixelRect::enclosing(in.extent()), outer = whole.outset(reach + 2);
    return kernelImage(
        in.extent().insetBy(-reach, -reach), {wholeOf(in)},
        [=](std::span<const vips::VImage> px, const PixelRect& region) {
            using Band = BlurredField::OfPicture::Band;
            const auto fields = BlurredField::makeOfPicture(
                px[0], whole,
                {{Band::EncodedLuma, whole, narrow}, {Band::EncodedLuma, whole, wide}, {Band::Alpha, outer, narrow}});
            auto fine = fields[0], coarse = fields[1], cover = fields[2];
            return mapRows({}, region, [fine, coarse, cover](const PixelRow& row) {
                const std::size_t n = static_cast<std::size_t>(row.count);
                std::vector<float> a(n), b(n), c(n);
                fine->sampleRow(row.x, row.y, row.count, a.data());
                coarse->sampleRow(row.x, row.y, row.count, b.data());
                cover->sampleRow(row.x, row.y, row.count, c.data());
                float* o = row.output;
                for (std::size_t i = 0; i < n; ++i, o += 4) {
                    float stroke = smoothStep(kStrokeThreshold, kStrokeThreshold + kStrokeRamp, a[i] - b[i]);
                    float v = stroke * std::clamp(2 * c[i], 0.0f, 1.0f);
                    o[0] = o[1] = o[2] = o[3] = v;
                }
            });
        });
}

// --- CIComicEffect -----------------------------------------------------------

// A printed comic: encoded luma, lightly smoothed, falls into five flat
// bands; colour is kept and strengthened; the middle and dark bands are
// shaded with black dots at 45 degrees, as the printing screens did; black
// ink lines run along the dark side of edges (a difference of blurs, as in
// edge work). Every size is a share of the picture's short side.
constexpr int kBands = 5;
constexpr float kInkThreshold = 0.015f;

std::optional<Image> comicEffect(const Filter& f) {
    Image in = *f.image("inputImage");
    if (in.isInfinite() || in.extent().isEmpty()) return in;
    const PixelRect whole = PixelRect::enclosing(in.extent());
    const double shortSide = std::min(whole.width, whole.height);
    const double narrow = std::max(1.0, shortSide / 800), wide = 1.6 * narrow;
    const double perCell = 1 / std::max(3.0, shortSide / 110);
    return kernelImage(in.extent(), {wholeOf(in)}, [=](std::span<const vips::VImage> px, const PixelRect& region) {
        using Band = BlurredField::OfPicture::Band;
        const auto fields = BlurredField::makeOfPicture(
            px[0], whole, {{Band::EncodedLuma, whole, narrow}, {Band::EncodedLuma, whole, wide}});
        auto fine = fields[0], coarse = fields[1];
        vips::VImage here[] = {placeInRegion(px[0], whole, region)};
        const designed::DotRanks* ranks = &designed::dotRanks();
        return mapRows(here, region, [fine, coarse, perCell, ranks](const PixelRow& row) {
            const std::size_t n = static_cast<std::size_t>(row.count);
            std::vector<float> a(n), b(n);
            fine->sampleRow(row.x, row.y, row.count, a.data());
            coarse->sampleRow(row.x, row.y, row.count, b.data());
            const float* p = row.inputs[0];
            float* o = row.output;
            const double y = (row.y + 0.5) * perCell;
            for (std::size_t i = 0; i < n; ++i, p += 4, o += 4) {
                float t = std::clamp(a[i], 0.0f, 1.0f) * (kBands - 1);
                float band = std::floor(t);
                float flat = (band + smoothStep(0.45f, 0.55f, t - band)) / (kBands - 1);
                float ink = 1 - smoothStep(kInkThreshold, 2 * kInkThreshold, b[i] - a[i]);
                double x = (row.x + static_cast<double>(i) + 0.5) * perCell;
                float shade = 0.55f * (1 - flat);
                float dots = smoothStep(-0.08f, 0.08f,
                                        shade - designed::dotPattern(*ranks, (x + y) * M_SQRT1_2, (y - x) * M_SQRT1_2));
                float c[4], s[4];
                unpremultiply(p, c);
                float grey = luma709(c[0], c[1], c[2]);
                for (int k = 0; k < 3; ++k) c[k] = std::max(grey + 1.4f * (c[k] - grey), 0.0f);
                premultiply(c, s);
                designed::withLuma(s, fastSRGBToLinear(std::min(1.0f, flat + 0.1f) * ink * (1 - dots)), o);
            }
        });
    });
}

}  // namespace

void declareStylizeFilters(FilterList& list) {
    list.push_back({"CIPixellate",
                    "Square cells of one colour each, on a grid through the centre.",
                    {inputImage(), vectorParameter("inputCenter", Vector(150, 150), "A corner of the grid."),
                     numberParameter("inputScale", 8, {.minimum = 1, .sliderMinimum = 1, .sliderMaximum = 100},
                                     "Side of a cell in pixels.")},
                    ExtentRule::Input,
                    pixellate});
    list.push_back({"CIEdges",
                    "The picture's edges in their colours, on black.",
                    {inputImage(), numberParameter("inputIntensity", 1, {.sliderMinimum = 0, .sliderMaximum = 10},
                                                   "Brightness of the edges.")},
                    ExtentRule::Input,
                    edges});
    list.push_back(
        {"CIEdgeWork",
         "White woodcut strokes along the edges, their coverage in alpha.",
         {inputImage(), numberParameter("inputRadius", 3, {.minimum = 0, .sliderMinimum = 0, .sliderMaximum = 20},
                                        "Thickness of the strokes in pixels.")},
         ExtentRule::GrowsByReach,
         edgeWork});
    list.push_back({"CIComicEffect",
                    "Flat bands of colour with black ink outlines.",
                    {inputImage()},
                    ExtentRule::Input,
                    comicEffect});
}

}  // namespace ci
