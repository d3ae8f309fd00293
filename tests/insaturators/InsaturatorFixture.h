#pragma once
// Small pictures, a scripted random source and a filter recorder for the
// insaturator tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/VocabularyTables.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RandomSource.h"
#include "platform/image/Image.h"
#include "treatments/InsaturatorEngine.h"

namespace treatments::testing {

using fnd::RandomSource;
using fnd::ScriptedRandomSource;
using fnd::SystemRandomSource;

// A picture of w by h pixels whose colour runs over both axes, so that crops,
// turns and mirrors all show.
inline img::Image gradientPicture(int w, int h, double scale = 1.0,
                                  img::Orientation orientation = img::Orientation::Up) {
    img::PixelBytes rgba(static_cast<std::size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(40 + 180 * x / std::max(w - 1, 1));
            p[1] = static_cast<std::uint8_t>(30 + 160 * y / std::max(h - 1, 1));
            p[2] = static_cast<std::uint8_t>(200 - 120 * x / std::max(w - 1, 1));
            p[3] = 255;
        }
    return img::Image::fromRGBA(w, h, std::move(rgba), scale, orientation);
}

inline bool samePixels(const img::Image& a, const img::Image& b) {
    return a.hasBitmap() && b.hasBitmap() && a.pixelWidth() == b.pixelWidth() && a.pixelHeight() == b.pixelHeight() &&
           a.bitmap()->rgba == b.bitmap()->rgba;
}

inline img::Size pointSize(const img::Image& image) { return image.size(); }

// The default insaturator table of the application.
inline const app::NameTable& defaultInsaturatorTable() {
    static const app::NameTable table = app::vocabularyTables().insaturatorPresetNames;
    return table;
}

// An engine over the default table with a scripted source; every filter step is recorded.
struct EngineHarness {
    ScriptedRandomSource random;
    InsaturatorEngine engine{defaultInsaturatorTable(), random};
    std::vector<FilterRecord> filters;

    EngineHarness() {
        engine.setFilterObserver([this](const FilterRecord& r) { filters.push_back(r); });
    }
    img::Image apply(std::string_view name, const img::Image& picture, float m) {
        filters.clear();
        return engine.apply(name, picture, m);
    }
    // The records of one filter name, in order.
    std::vector<FilterRecord> recordsOf(std::string_view name) const {
        std::vector<FilterRecord> out;
        for (const auto& r : filters)
            if (r.name == name) out.push_back(r);
        return out;
    }
};

// The number set under the key: its value (to single-precision accuracy) and type.
inline void expectNumber(const FilterRecord& record, std::string_view key, double value, ci::NumberType type) {
    auto n = record.number(key);
    ASSERT_TRUE(n) << record.name << " has no number under " << key;
    EXPECT_NEAR(n->value, value, 1e-6) << record.name << " " << key;
    EXPECT_EQ(n->type, type) << record.name << " " << key;
}

inline ci::Vector vectorOf(const FilterRecord& record, std::string_view key) {
    const ci::Value* v = record.find(key);
    return v && v->vector() ? *v->vector() : ci::Vector();
}

// One run of a recipe: its result, its console lines and its filter records.
struct RecipeOutcome {
    img::Image image;
    std::vector<std::string> lines;
    std::vector<FilterRecord> filters;
    std::vector<ScriptedRandomSource::Draw> draws;
    std::vector<FilterRecord> recordsOf(std::string_view name) const {
        std::vector<FilterRecord> out;
        for (const auto& r : filters)
            if (r.name == name) out.push_back(r);
        return out;
    }
};

// Runs a recipe with the draws given (a dry source gives the low ends).
inline RecipeOutcome runRecipe(std::string_view name, const img::Image& picture, float m,
                               const std::vector<double>& draws = {}) {
    EngineHarness h;
    for (double d : draws) h.random.push(d);
    fnd::LogCapture log;
    RecipeOutcome out;
    out.image = h.apply(name, picture, m);
    out.lines = log.lines();
    out.filters = h.filters;
    out.draws = h.random.draws();
    return out;
}

inline std::vector<std::string> lines(std::initializer_list<const char*> texts) {
    return std::vector<std::string>(texts.begin(), texts.end());
}

}  // namespace treatments::testing
