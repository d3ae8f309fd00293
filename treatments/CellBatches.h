#pragma once
// Grid recipes make many small pieces (one a cell), each through a chain of
// steps too small to keep the image workers busy. Here the cells are prepared
// side by side instead, one a worker (the steps inside run on that worker),
// and then handed over in the recipe's order, so that what a run shows (its
// canvas, its lines, its filter records, its failure) is what the cells one
// after another would have given.

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/image/SchedulingPolicy.h"
#include "platform/image/Workers.h"
#include "treatments/InsaturatorSteps.h"

namespace treatments {

// How many cells a batch prepares at once.
inline int cellsPerBatch() { return img::policy::kGridCellsPerWorker * img::workerCount(); }

// Prepares cells first ... first + count - 1 at once, each by prepare(cellRun,
// index) on a cell run of its own with its lines held, then takes them in
// order: a cell's lines go out, its steps are adopted, and a failed cell ends
// the run (the cells after it are dropped as if never begun); otherwise
// consume(index, piece) draws it. The pieces are let go together once all are
// drawn, and then batchDone() runs: a canvas that holds its layers back sees
// them still held by their drawer until then, so it lays the whole batch at
// once (batchDone can lay them, before the next batch is made), not a few
// cells at a time. prepare must make no random draw and touch nothing shared;
// consume and batchDone run on the calling thread. The workers take the
// cells in `order` (a permutation of 0 ... count - 1; empty for their own
// order): heavy cells first leave the light ones to fill in behind them.
// Returns run.ok().
template <class Prepare, class Consume, class BatchDone>
bool prepareThenConsume(RecipeRun& run, int first, int count, Prepare&& prepare, Consume&& consume,
                        BatchDone&& batchDone, const std::vector<int>& order = {}) {
    using Piece = std::invoke_result_t<Prepare&, RecipeRun&, int>;
    if (!run.ok()) return false;
    std::vector<RecipeRun> cells;
    cells.reserve(static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c) cells.push_back(run.cellRun());
    std::vector<std::optional<Piece>> pieces(static_cast<std::size_t>(count));
    std::vector<std::vector<std::string>> lines(static_cast<std::size_t>(count));
    const bool ordered = static_cast<int>(order.size()) == count;
    img::inParallel(count, [&](int task, int) {
        const int c = ordered ? order[static_cast<std::size_t>(task)] : task;
        fnd::HeldLines held;
        pieces[c].emplace(prepare(cells[c], first + c));
        lines[c] = held.take();
    });
    for (int c = 0; c < count; ++c) {
        for (const std::string& line : lines[c]) fnd::log(line);
        run.adoptCell(cells[c]);
        if (!run.ok()) return false;
        consume(first + c, *pieces[c]);
        if (!run.ok()) return false;
    }
    pieces.clear();  // all drawn: their pictures can go
    batchDone();
    return run.ok();
}

template <class Prepare, class Consume>
bool prepareThenConsume(RecipeRun& run, int first, int count, Prepare&& prepare, Consume&& consume) {
    return prepareThenConsume(run, first, count, std::forward<Prepare>(prepare), std::forward<Consume>(consume), [] {});
}

// Cells 0 ... count - 1, `batch` at a time (see prepareThenConsume).
template <class Prepare, class Consume, class BatchDone>
void inCellBatchesOf(RecipeRun& run, int count, int batch, Prepare&& prepare, Consume&& consume,
                     BatchDone&& batchDone) {
    batch = std::max(1, batch);
    for (int first = 0; first < count; first += batch)
        if (!prepareThenConsume(run, first, std::min(batch, count - first), prepare, consume, batchDone)) return;
}

// Cells 0 ... count - 1, a batch at a time (see prepareThenConsume).
template <class Prepare, class Consume, class BatchDone>
void inCellBatches(RecipeRun& run, int count, Prepare&& prepare, Consume&& consume, BatchDone&& batchDone) {
    inCellBatchesOf(run, count, cellsPerBatch(), std::forward<Prepare>(prepare), std::forward<Consume>(consume),
                    std::forward<BatchDone>(batchDone));
}

template <class Prepare, class Consume>
void inCellBatches(RecipeRun& run, int count, Prepare&& prepare, Consume&& consume) {
    inCellBatches(run, count, std::forward<Prepare>(prepare), std::forward<Consume>(consume), [] {});
}

}  // namespace treatments
