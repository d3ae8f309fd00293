#include "treatments/InsaturatorEngine.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "capture/ImageHelpers.h"
#include "platform/foundation/Log.h"
#include "treatments/recipes/Recipes.h"

namespace treatments {

namespace {

using namespace recipes;

// The fixed test order: "sqare", "booty" and "bewi" are tested third, fourth
// and sixth though they stand in rows 5, 4 and 3 of the table.
constexpr std::array<DispatchEntry, 33> kDispatchTable{{
    {"nerve", nerve},         {"dolce", dolce},
    {"sqare", sqare},         {"booty", booty},
    {"geoh", geoh},           {"bewi", bewi},
    {"ouibak", ouibak},       {"moop", moop},
    {"dnaz", dnaz},           {"nethesca", nethesca},
    {"darked", darked},       {"maplaid", maplaid},
    {"arguable", arguable},   {"rondy", rondy},
    {"rib on", ribOn},        {"regerts", regerts},
    {"safrano", safrano},     {"AchDr", achDr},
    {"semi", semi},           {"morkmall", morkmall},
    {"habaen", habaen},       {"bomber baba", bomberBaba},
    {"komop", komop},         {"isla", isla},
    {"Ondo", ondo},           {"Herate", herate},
    {"gulbul", gulbul},       {"karbad bob", karbadBob},
    {"crunneshy", crunneshy}, {"cainswoe", cainswoe},
    {"shuffle", nullptr},     {"example model", exampleModel},
    {"rgb_line", nullptr},
}};

const DispatchEntry* findEntry(std::string_view name) {
    for (const DispatchEntry& entry : kDispatchTable)
        if (entry.name == name) return &entry;
    return nullptr;
}

}  // namespace

std::span<const DispatchEntry> insaturatorDispatchTable() { return kDispatchTable; }

InsaturatorEngine::InsaturatorEngine(const app::NameTable& presetNames, fnd::RandomSource& random)
    : presetNames_(presetNames), random_(random) {}

img::Image InsaturatorEngine::apply(std::string_view name, const img::Image& image, float modulation) {
    if (!image.hasBitmap()) {
        fnd::log("insaturator: the picture has no bitmap");
        return image;
    }
    img::Size size = image.size();
    std::optional<img::Image> upright = capture::scaleAndRotateImage(image, std::max(size.width, size.height));
    if (!upright) {
        fnd::log("insaturator: no upright copy of the picture");
        return image;
    }
    // Recipes read S's own bitmap in many places; only an upright S at scale 1
    // lines up with U, so any other S is replaced by U.
    bool alreadyUpright = image.orientation() == img::Orientation::Up && image.scale() == 1.0;
    const img::Image& S = alreadyUpright ? image : *upright;
    float m = std::isfinite(modulation) ? modulation : 0.0f;
    return run(name, S, *upright, m);
}

img::Image InsaturatorEngine::run(std::string_view name, const img::Image& S, const img::Image& U, float m) {
    const DispatchEntry* entry = findEntry(name);
    if (!entry) return U;
    if (!entry->recipe) {
        if (entry->name == "shuffle") return shuffle(U);
        fnd::log("RGB line filtered");
        return U;
    }
    RecipeRun recipeRun(std::string(entry->name), S, U, m, random_, observer_ ? &observer_ : nullptr);
    img::Image W = entry->recipe(recipeRun);
    if (recipeRun.ok() && !W.hasBitmap()) recipeRun.fail("result");
    return recipeRun.ok() ? W : U;
}

img::Image InsaturatorEngine::shuffle(const img::Image& U) {
    // A table of nothing but "shuffle" rows (or none at all) could never end a draw.
    bool anythingToDraw = std::any_of(presetNames_.begin(), presetNames_.end(),
                                      [](const app::StringList& row) { return row.empty() || row[0] != "shuffle"; });
    for (;;) {
        fnd::log("shuffle filtered");
        if (!anythingToDraw) return U;
        int k = random_.uniformInt(static_cast<int>(presetNames_.size()));
        const app::StringList& row = presetNames_[static_cast<std::size_t>(k)];
        std::string drawn = row.empty() ? std::string() : row[0];
        if (drawn == "shuffle") continue;
        lastShuffleName_ = drawn;
        // The drawn recipe runs on U, always at strength 0.
        return run(drawn, U, U, 0.0f);
    }
}

}  // namespace treatments
