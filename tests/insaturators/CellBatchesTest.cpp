// Grid cells prepared side by side on the image workers: a run gives the same
// picture, lines, filter records and draws with one worker as with several,
// and a cell's failure ends the run as the cells one after another would.

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "InsaturatorFixture.h"
#include "platform/image/Workers.h"
#include "tests/image/ImageFixtures.h"
#include "treatments/CellBatches.h"

namespace treatments::testing {
namespace {

using imgtest::Concurrency;

// Coloured noise: every cell of a grid differs from its neighbours (in its
// average, its hue and the weight of its JPEG copy).
img::Image noisePicture(int w, int h) {
    img::PixelBytes rgba(static_cast<std::size_t>(w) * h * 4, 0);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        rgba[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>(state >> 24);
    }
    return img::Image::fromRGBA(w, h, std::move(rgba));
}

// The filter records as text: names, keys and numbers in order.
std::vector<std::string> recordTexts(const std::vector<FilterRecord>& records) {
    std::vector<std::string> out;
    for (const FilterRecord& r : records) {
        std::string text = r.name;
        for (const auto& [key, value] : r.parameters) {
            text += " " + key;
            if (auto n = r.number(key)) text += "=" + std::to_string(n->value);
        }
        out.push_back(text);
    }
    return out;
}

TEST(CellBatches, GridRecipesGiveTheSameRunWithOneWorkerAsWithSeveral) {
    img::ensureVips();
    const img::Image picture = noisePicture(64, 48);
    for (const char* recipe : {"morkmall", "habaen", "bomber baba", "cainswoe"})
        for (float m : {0.0f, 1.0f}) {
            RecipeOutcome alone, shared;
            {
                Concurrency one(1);
                alone = runRecipe(recipe, picture, m);
            }
            {
                Concurrency several(4);
                shared = runRecipe(recipe, picture, m);
            }
            const std::string c = std::string(recipe) + " " + std::to_string(m);
            ASSERT_TRUE(alone.image.hasBitmap()) << c;
            EXPECT_FALSE(samePixels(alone.image, picture)) << c << " gave U";
            EXPECT_TRUE(samePixels(alone.image, shared.image)) << c;
            EXPECT_EQ(alone.lines, shared.lines) << c;
            EXPECT_EQ(recordTexts(alone.filters), recordTexts(shared.filters)) << c;
            EXPECT_EQ(alone.draws, shared.draws) << c;
        }
}

// Cells 0 ... 39 log a line and set up a filter each; cell 21 fails.
struct FailingGrid {
    ScriptedRandomSource random;
    std::vector<FilterRecord> filters;
    FilterObserver observer = [this](const FilterRecord& r) { filters.push_back(r); };
    std::vector<std::string> lines;
    std::optional<std::string> failedStep;
    int drawn = 0;

    explicit FailingGrid(bool drawInACell = false) {
        const img::Image picture = noisePicture(4, 4);
        fnd::LogCapture log;
        RecipeRun run("tester", picture, picture, 0, random, &observer);
        inCellBatches(
            run, 40,
            [&](RecipeRun& cell, int index) {
                cell.log("cell " + std::to_string(index));
                cell.setUp("CIColorControls", cell.U(), {{kCIInputSaturationKey, index}});
                if (index == 21) {
                    if (drawInACell) cell.uniform(0, 1);
                    else cell.fail("step twenty-one");
                }
                return index;
            },
            [&](int index, int piece) {
                EXPECT_EQ(index, piece);
                EXPECT_EQ(index, drawn);
                ++drawn;
                run.log("drawn " + std::to_string(index));
            });
        lines = log.lines();
        failedStep = run.failedStep();
    }
};

TEST(CellBatches, AFailedCellEndsTheRunAsInOrder) {
    img::ensureVips();
    for (int workers : {1, 4}) {
        Concurrency concurrency(workers);
        for (bool drawInACell : {false, true}) {
            FailingGrid grid(drawInACell);
            const std::string step = drawInACell ? "random draw in a cell" : "step twenty-one";
            std::vector<std::string> expected;
            for (int i = 0; i <= 21; ++i) {
                expected.push_back("cell " + std::to_string(i));
                if (i < 21) expected.push_back("drawn " + std::to_string(i));
            }
            expected.push_back("tester: no image from " + step);
            EXPECT_EQ(grid.lines, expected) << workers;
            EXPECT_EQ(grid.failedStep, step) << workers;
            EXPECT_EQ(grid.drawn, 21) << workers;
            ASSERT_EQ(grid.filters.size(), 22u) << workers;
            for (int i = 0; i <= 21; ++i)
                EXPECT_EQ(grid.filters[static_cast<std::size_t>(i)].number(kCIInputSaturationKey)->value, i) << workers;
            EXPECT_TRUE(grid.random.draws().empty()) << workers;
        }
    }
}

// A batch's pieces stay until every cell of it is drawn, go together, and
// then batchDone runs, before the next batch is made.
TEST(CellBatches, ABatchsPiecesGoTogetherBeforeItsBatchIsDone) {
    img::ensureVips();
    for (int workers : {1, 4}) {
        Concurrency concurrency(workers);
        const int batch = cellsPerBatch(), count = 2 * batch + 3;
        ScriptedRandomSource random;
        const img::Image picture = noisePicture(4, 4);
        RecipeRun run("tester", picture, picture, 0, random, nullptr);
        std::atomic<int> prepared = 0;
        std::vector<std::weak_ptr<int>> pieces(static_cast<std::size_t>(count));
        std::vector<int> batchesDone;
        int drawn = 0;
        inCellBatches(
            run, count,
            [&](RecipeRun&, int index) {
                ++prepared;
                return std::make_shared<int>(index);
            },
            [&](int index, const std::shared_ptr<int>& piece) {
                EXPECT_EQ(*piece, index);
                pieces[static_cast<std::size_t>(index)] = piece;
                for (int earlier = index / batch * batch; earlier < index; ++earlier)
                    EXPECT_FALSE(pieces[static_cast<std::size_t>(earlier)].expired()) << workers << ": " << earlier;
                ++drawn;
            },
            [&] {
                batchesDone.push_back(drawn);
                EXPECT_EQ(prepared.load(), drawn) << workers << ": the next batch was made";
                for (int i = 0; i < drawn; ++i)
                    EXPECT_TRUE(pieces[static_cast<std::size_t>(i)].expired()) << workers << ": " << i;
            });
        EXPECT_TRUE(run.ok());
        EXPECT_EQ(batchesDone, (std::vector<int>{batch, 2 * batch, count})) << workers;
    }
}

// The workers take a batch's cells in the order asked for (one worker takes
// them exactly so), and the cells are still drawn in their own order.
TEST(CellBatches, CellsTakenInTheOrderAskedForAreDrawnInTheirOwn) {
    img::ensureVips();
    Concurrency one(1);
    ScriptedRandomSource random;
    const img::Image picture = noisePicture(4, 4);
    RecipeRun run("tester", picture, picture, 0, random, nullptr);
    std::vector<int> prepared, drawn;
    const std::vector<int> order = {4, 2, 0, 5, 3, 1};
    EXPECT_TRUE(prepareThenConsume(
        run, 10, 6,
        [&](RecipeRun&, int index) {
            prepared.push_back(index);
            return index;
        },
        [&](int index, int piece) {
            EXPECT_EQ(index, piece);
            drawn.push_back(index);
        },
        [] {}, order));
    EXPECT_EQ(prepared, (std::vector<int>{14, 12, 10, 15, 13, 11}));
    EXPECT_EQ(drawn, (std::vector<int>{10, 11, 12, 13, 14, 15}));
}

}  // namespace
}  // namespace treatments::testing
