// Every step of every recipe through the filter registry: each filter a
// recipe asks for is declared, and so is every key it sets.

#include "tests/coreimage/FilterUseRecorder.h"
#include "tests/insaturators/InsaturatorFixture.h"

using namespace treatments::testing;

TEST(RecipeRegistry, EveryRecipeNamesOnlyDeclaredFiltersAndKeys) {
    // Large enough for the recipes that measure a hundredth of the picture,
    // and cut evenly by the grids of 15 and 21 cells.
    const img::Image picture = gradientPicture(210, 168);
    int recipes = 0;
    for (const treatments::DispatchEntry& entry : treatments::insaturatorDispatchTable()) {
        if (!entry.recipe) continue;
        ++recipes;
        for (float m : {0.0f, 1.0f}) {
            citest::FilterUseRecorder uses;
            RecipeOutcome out = runRecipe(entry.name, picture, m);
            SCOPED_TRACE(std::string(entry.name) + " at m " + std::to_string(m));
            // A step that fails stops the recipe, and the steps after it would go unchecked.
            for (const std::string& line : out.lines)
                EXPECT_EQ(line.find(": no image from "), std::string::npos) << line;
            EXPECT_TRUE(out.image.hasBitmap());
            EXPECT_GT(uses.count(), 0u);
            EXPECT_TRUE(uses.undeclared().empty()) << citest::joined(uses.undeclared());
        }
    }
    EXPECT_EQ(recipes, 31);
}
