#pragma once
// The insaturator engine: treats a picture with one named colour recipe at a
// strength and always returns a picture. The controller's applyInsaturator
// builds one per call with its table; the capture pipeline, the editor, the
// thumbnails tool and the tests use it directly.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/VocabularyTables.h"
#include "platform/foundation/RandomSource.h"
#include "platform/image/Image.h"
#include "treatments/InsaturatorSteps.h"

namespace treatments {

using RecipeFunction = img::Image (*)(RecipeRun&);

struct DispatchEntry {
    std::string_view name;
    RecipeFunction recipe;  // nullptr for the engine's own "shuffle" and "rgb_line"
};

// Every name the engine knows, in the order it tests them.
std::span<const DispatchEntry> insaturatorDispatchTable();

class InsaturatorEngine {
public:
    // The table is read by "shuffle" only; both must outlive the engine.
    InsaturatorEngine(const app::NameTable& presetNames, fnd::RandomSource& random);

    // Optional: every filter step reports its filter and listed parameters.
    void setFilterObserver(FilterObserver observer) { observer_ = std::move(observer); }

    // The picture treated by the recipe of that name at strength m. An unknown
    // name ("none", "") gives U, the upright copy at scale 1, and logs nothing;
    // a recipe whose step obtains no image logs one line and gives U too. A
    // picture without a bitmap comes back as it is, with one log line.
    img::Image apply(std::string_view name, const img::Image& image, float modulation);

    // The name the last "shuffle" of this engine drew (never "shuffle"), if any.
    const std::optional<std::string>& lastShuffleName() const { return lastShuffleName_; }

private:
    img::Image run(std::string_view name, const img::Image& S, const img::Image& U, float m);
    img::Image shuffle(const img::Image& U);

    const app::NameTable& presetNames_;
    fnd::RandomSource& random_;
    FilterObserver observer_;
    std::optional<std::string> lastShuffleName_;
};

}  // namespace treatments
