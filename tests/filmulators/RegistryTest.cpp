// Every step of every film through the filter registry: the tables name only
// declared filters and keys, and so does a run of each film.

#include "platform/coreimage/FilterDeclaration.h"
#include "tests/coreimage/FilterUseRecorder.h"
#include "tests/filmulators/FilmulatorFixture.h"

using namespace treatments::testing;
namespace films = treatments::films;

namespace {

bool declares(const ci::FilterDeclaration& filter, std::string_view key) {
    for (const ci::Parameter& p : filter.parameters)
        if (p.key == key) return true;
    return false;
}

}  // namespace

TEST(FilmRegistry, EveryFilmStepNamesADeclaredFilterWithDeclaredKeys) {
    int steps = 0;
    for (const films::Film& film : treatments::filmulatorFilms())
        for (std::size_t i = 0; i < film.steps.size(); ++i) {
            const std::string where = std::string(film.code) + " step " + std::to_string(i + 1);
            if (const auto* b = std::get_if<films::Blend>(&film.steps[i].form)) {
                ++steps;
                const ci::FilterDeclaration* filter = ci::findFilter(b->filter);
                ASSERT_NE(filter, nullptr) << where << ": " << b->filter;
                EXPECT_TRUE(declares(*filter, "inputImage") && declares(*filter, "inputBackgroundImage")) << where;
            } else if (const auto* f = std::get_if<films::FilterApplication>(&film.steps[i].form)) {
                ++steps;
                const ci::FilterDeclaration* filter = ci::findFilter(f->filter);
                ASSERT_NE(filter, nullptr) << where << ": " << f->filter;
                EXPECT_TRUE(declares(*filter, "inputImage")) << where;
                for (const films::FilmParameter& p : f->listed())
                    EXPECT_TRUE(declares(*filter, p.key)) << where << ": " << p.key;
            }
        }
    EXPECT_GT(steps, 20);
}

TEST(FilmRegistry, EveryFilmRunSetsOnlyDeclaredFiltersAndKeys) {
    const img::Image picture = texturePicture(24, 18, 3);
    FilmHarness h;
    for (const films::Film& film : treatments::filmulatorFilms())
        for (float m : {0.0f, 0.5f, 1.0f}) {
            citest::FilterUseRecorder uses;
            FilmOutcome out = h.film(film.code, picture, m);
            SCOPED_TRACE(std::string(film.code) + " at m " + std::to_string(m));
            EXPECT_FALSE(out.failed());
            EXPECT_GT(uses.count(), 0u);
            EXPECT_TRUE(uses.undeclared().empty()) << citest::joined(uses.undeclared());
        }
}
