/*
 * Pins the fixed word and number tables of the app against literal copies and checks the lookups
 * that search them. The table tests compare whole lists, so a changed spelling, order or length
 * fails, which matters because rows are found by exact name and then addressed by index. The
 * lookup tests run on the real tables and on small made-up ones that hold empty rows and
 * duplicates. The last tests separate ordered equality of string lists from equality that ignores
 * order.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/TableLookups.h"
#include "app/VocabularyTables.h"

namespace {

using app::NameTable;
using app::StringList;

// Hands out a reference to the shared tables, so the tests can keep references into them without
// copying.
const app::VocabularyTables& tables() { return app::vocabularyTables(); }

// Uses at(), so a row too short for the column throws and fails the test instead of reading past
// its end.
StringList column(const NameTable& table, int index) {
    StringList values;
    for (const StringList& row : table) values.push_back(row.at(index));
    return values;
}

TEST(VocabularyTables, InsaturatorTableHasItsRecipesAndChambers) {
    const NameTable& table = tables().insaturatorPresetNames;
    ASSERT_EQ(table.size(), 32u);
    // Asserted, not just expected, because the loop below indexes both columns without a bounds
    // check.
    for (const StringList& row : table) ASSERT_EQ(row.size(), 2u) << row.front();
    EXPECT_EQ(
        column(table, app::kInsaturatorNameColumn),
        (StringList{"none",    "nerve",   "dolce",    "bewi",   "booty",      "sqare",     "geoh",        "ouibak",
                    "moop",    "dnaz",    "nethesca", "darked", "maplaid",    "arguable",  "rondy",       "rib on",
                    "regerts", "safrano", "AchDr",    "semi",   "morkmall",   "habaen",    "bomber baba", "komop",
                    "isla",    "Ondo",    "Herate",   "gulbul", "karbad bob", "crunneshy", "cainswoe",    "shuffle"}));
    // Splits the rows by chamber word: "multichamber" rows are collected in table order, and the
    // rest must say exactly "monochamber", so a misspelt word fails under the name of its row.
    StringList multichamber;
    for (const StringList& row : table)
        if (row[app::kInsaturatorChamberColumn] == "multichamber") multichamber.push_back(row[0]);
        else EXPECT_EQ(row[app::kInsaturatorChamberColumn], "monochamber") << row[0];
    EXPECT_EQ(multichamber, (StringList{"booty", "rondy", "rib on", "regerts", "safrano", "bomber baba", "Ondo",
                                        "Herate", "karbad bob", "crunneshy"}));
}

// Compares all three columns and the row order in one go. The order counts because a film's index
// is its row: the lookup test below expects "KD T32" at 0 and "shuffle" at 20, the last of 21
// rows.
TEST(VocabularyTables, FilmulatorTableHasCodeFamilyAndDisplayName) {
    const NameTable& table = tables().outputPresetFilmulatorTypesMatrix;
    const NameTable expected = {
        {"KD T32", "kaddo", "Teem 3200"},
        {"FJ N02", "fudje", "Nextoya 200"},
        {"KD H02", "kaddo", "Heylight 200"},
        {"ME DCC", "monique", "DCC"},
        {"PL LRL", "paula", "laurel"},
        {"KD C100", "kaddo", "Color 100"},
        {"QQ C1600", "qonqa", "HS 16K"},
        {"KD V3x", "kaddo", "Whizz 3x"},
        {"FJ IX MINI", "fudje", "IX mini"},
        {"KD C100n", "kaddo", "Color 100n"},
        {"KD APSnul200", "kaddo", "APSnul 200"},
        {"RD BUG col200", "ranedow", "BUG col200"},
        {"KD might ccd", "kaddo", "might ccd"},
        {"FJ haps400 NX", "fudje", "haps400 NX"},
        {"KD Adent 100", "kaddo", "Adent 100"},
        {"KD Adent 200plus", "kaddo", "Adent 200plus"},
        {"QQ berg", "qonqa", "berg"},
        {"QQ blewd 140", "qonqa", "blewd 140"},
        {"RD Papire", "ranedow", "papire"},
        {"KD Adav200", "kaddo", "adav 200"},
        {"shuffle", "shuffle", "shuffle"},
    };
    EXPECT_EQ(table, expected);
}

// "none" holds row 0, so the first real frameskin has index 1. Each row has a single column, the
// name.
TEST(VocabularyTables, FrameskinTableStartsWithNone) {
    EXPECT_EQ(column(tables().cameraFrameskinMatrix, 0),
              (StringList{"none",  "paula6",     "diametal1", "tinbo1",  "cardy1",  "blahite", "forfi",
                          "kaddo", "redbo",      "barberbox", "oldaps",  "whidu",   "inimini", "polabox",
                          "whix",  "softmousse", "apsend",    "foldbox", "widebak", "rawbit",  "blubble"}));
    for (const StringList& row : tables().cameraFrameskinMatrix) EXPECT_EQ(row.size(), 1u);
}

TEST(VocabularyTables, SmallTablesAndLists) {
    const auto& t = tables();
    // Each mode pairs a label with a number. "0" and "H" both carry 0, so the number alone cannot
    // tell these two modes apart.
    EXPECT_EQ(t.cameraTimerModesMatrix,
              (std::vector<app::TimerMode>{{"0", 0}, {"H", 0}, {"1s", 1}, {"3s", 3}, {"10s", 10}}));
    EXPECT_EQ(t.cameraPresetNames, (StringList{"preset1", "preset2", "preset3"}));
    EXPECT_EQ(t.cameraOutputFormatButtonStrings, (StringList{"multi", "separate"}));
    EXPECT_EQ(t.cameraPresetInputRatioStrings, (StringList{"square", "4/3", "=", "3/2", "2", "3"}));
    EXPECT_EQ(t.cameraPresetInputRatios, (std::vector<double>{1.0, 1.25, 1.33, 1.5, 2.0, 3.0}));
    EXPECT_EQ(t.outputPresetSubMenuChoices1, (StringList{"ratio", "file", "frameskin", "filmulator"}));
    EXPECT_EQ(t.outputPresetFileTypeStrings, (StringList{"png", "jpg max", "jpg med", "jpg low", "jpg min"}));
    EXPECT_EQ(t.outputPresetBorderTypeStrings, (StringList{"simple", "skin"}));
    EXPECT_EQ(t.outputPresetFilmulatorStateStrings, (StringList{"off", "on", "select"}));
    EXPECT_EQ(t.outputPresetFilmulatorCodes, (StringList{"Teem 3200", "no", "no"}));
    EXPECT_EQ(t.activeReferenceOverlayGuideModesNames, (StringList{"3rd", "4th", "5th", "x", "xx"}));
    // The page numbers equal the positions in the list, 0 to 2, so a reordering has to change
    // both.
    EXPECT_EQ(t.editorMenusOrder,
              (std::vector<app::EditorPage>{{0, "ImageLayers"}, {1, "PreImageSettings"}, {2, "VicaSettings"}}));
}

// Each range is a label with its least and greatest ratio. A fixed format has both equal, as "3/2"
// with 1.5 and 1.5, "IG" spans 0.8 to 1.91, and "=" carries zeros for both.
TEST(VocabularyTables, OutputRatioRanges) {
    using R = app::AspectRatioRange;
    EXPECT_EQ(
        tables().outputPresetSeparateOutputMinMaxAspectRatios,
        (std::vector<R>{
            {"IG", 0.8, 1.91}, {"square", 1, 1}, {"4/3", 1.25, 1.25}, {"=", 0, 0}, {"3/2", 1.5, 1.5}, {"2", 2, 2}}));
    // Not the same order as the separate list: "=" is at index 3 there and at 5 here, and "5/4"
    // appears only here while "2" appears only there. An index into one list must not be used on
    // the other.
    EXPECT_EQ(tables().outputPresetMultiOutputMinMaxAspectRatios, (std::vector<R>{{"IG", 0.8, 1.91},
                                                                                  {"square", 1, 1},
                                                                                  {"4/3", 1.25, 1.25},
                                                                                  {"5/4", 1.33, 1.33},
                                                                                  {"3/2", 1.5, 1.5},
                                                                                  {"=", 0, 0}}));
}

// The side list has three entries against four in the name, file and type lists, so index 3, the
// tele lens, is valid in those but out of range for the sides.
TEST(VocabularyTables, SimulatedLensesHaveAShortSideList) {
    const auto& t = tables();
    EXPECT_EQ(t.simulatorLensSeries,
              (StringList{"1.33\nback ultrawide", "1.33\nback wide", "1.33\nfront wide", "1.33\nback tele"}));
    EXPECT_EQ(t.simulatorLensSeriesFileName,
              (StringList{"back_ultrawide.jpg", "back_wide.jpg", "front_wide_1000xpx.jpg", "back_tele.jpg"}));
    EXPECT_EQ(t.simulatorLensSeriesSide, (StringList{"back", "front", "back"}));
    EXPECT_EQ(t.simulatorLensSeriesType, (StringList{"ultrawide", "wide", "wide", "tele"}));
}

TEST(IndexOfNamedRow, FindsTheFirstExactMatch) {
    const NameTable& films = tables().outputPresetFilmulatorTypesMatrix;
    const NameTable& recipes = tables().insaturatorPresetNames;
    // The name is optional so that an absent name and an empty one can be tested apart; both must
    // give no index.
    struct Case {
        const NameTable* table;
        std::optional<std::string> name;
        std::optional<int> index;
    };
    // Matching is exact: lower case, a trailing space or a dropped inner space gives no index.
    // Rows count from zero, so "rib on", the sixteenth recipe, is 15.
    const Case cases[] = {
        {&films, "KD T32", 0},
        {&films, "shuffle", 20},
        {&films, "kd t32", std::nullopt},
        {&films, std::nullopt, std::nullopt},
        {&films, "", std::nullopt},
        {&films, "KD T32 ", std::nullopt},
        {&recipes, "none", 0},
        {&recipes, "rib on", 15},
        {&recipes, "ribon", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::indexOfNamedRow(*c.table, c.name), c.index) << c.name.value_or("(absent)");
    }
}

TEST(IndexOfNamedRow, SkipsEmptyRowsAndStopsAtTheFirstMatch) {
    // Row 0 has no first cell to compare and must be passed over, yet it still counts: "a" is
    // found at 1, not 0. The second "a" at row 3 must not be returned.
    const NameTable table = {{}, {"a", "first"}, {"b"}, {"a", "second"}};
    EXPECT_EQ(app::indexOfNamedRow(table, "a"), 1);
    EXPECT_EQ(app::indexOfNamedRow(table, "b"), 2);
    EXPECT_EQ(app::indexOfNamedRow(NameTable{}, "a"), std::nullopt);
    // The preset lookup must agree with the general one on the same table, including the empty row
    // and the duplicate.
    EXPECT_EQ(app::indexOfNamedPresetRow(table, "a"), 1);
    EXPECT_EQ(app::indexOfNamedPresetRow(tables().insaturatorPresetNames, "bomber baba"), 22);
    EXPECT_EQ(app::indexOfNamedPresetRow(tables().insaturatorPresetNames, "Bomber baba"), std::nullopt);
}

// Equality needs the same strings in the same order; the other check ignores order but not how
// often a string occurs. {"a", "a", "b"} and {"a", "b", "b"} have equal sizes and the same
// distinct strings, yet both checks must refuse them.
TEST(StringLists, EqualityKeepsOrderSameStringsDoesNot) {
    struct Case {
        StringList first, second;
        bool equal, same;
    };
    const Case cases[] = {
        {{}, {}, true, true},
        {{"a", "b"}, {"a", "b"}, true, true},
        {{"a", "b"}, {"b", "a"}, false, true},
        {{"off", "on", "select"}, {"select", "off", "on"}, false, true},
        {{"a", "a", "b"}, {"a", "b", "b"}, false, false},
        {{"a", "b"}, {"a", "b", "c"}, false, false},
        {{"a"}, {}, false, false},
        {{"A"}, {"a"}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::stringArraysEqual(c.first, c.second), c.equal);
        // Repeated with the arguments swapped, since neither answer may depend on which list comes
        // first.
        EXPECT_EQ(app::stringArraysEqual(c.second, c.first), c.equal);
        EXPECT_EQ(app::containsSameStrings(c.first, c.second), c.same);
        EXPECT_EQ(app::containsSameStrings(c.second, c.first), c.same);
    }
}

// Neither list is in alphabetical order, so sorting an argument in place to compare them would
// show up as a difference from the constant copies.
TEST(StringLists, ContainsSameStringsLeavesItsArgumentsAlone) {
    const StringList first = {"select", "off", "on"};
    const StringList second = {"on", "select", "off"};
    StringList a = first, b = second;
    EXPECT_TRUE(app::containsSameStrings(a, b));
    EXPECT_EQ(a, first);
    EXPECT_EQ(b, second);
}

}  // namespace
