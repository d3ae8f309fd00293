/*
 * Builds the application's fixed vocabulary, the names, labels and ratios its menus offer, and
 * hands it out as one shared read-only object. The first call to the accessor runs the builder and
 * keeps the result; later calls return the same object. Nothing here checks the rows, so their
 * order and column positions are the contract: entries are found by index, and some lists are
 * paired only by position.
 */
#include "app/VocabularyTables.h"

namespace app {

namespace {

VocabularyTables makeTables() {
    VocabularyTables t;
    // Columns are read by position through the kInsaturator constants: row 4 gives "booty" at
    // column 0 and "multichamber" at column 1. A swapped pair would still compile, since both are
    // plain strings.
    t.insaturatorPresetNames = {
        {"none", "monochamber"},     {"nerve", "monochamber"},        {"dolce", "monochamber"},
        {"bewi", "monochamber"},     {"booty", "multichamber"},       {"sqare", "monochamber"},
        {"geoh", "monochamber"},     {"ouibak", "monochamber"},       {"moop", "monochamber"},
        {"dnaz", "monochamber"},     {"nethesca", "monochamber"},     {"darked", "monochamber"},
        {"maplaid", "monochamber"},  {"arguable", "monochamber"},     {"rondy", "multichamber"},
        {"rib on", "multichamber"},  {"regerts", "multichamber"},     {"safrano", "multichamber"},
        {"AchDr", "monochamber"},    {"semi", "monochamber"},         {"morkmall", "monochamber"},
        {"habaen", "monochamber"},   {"bomber baba", "multichamber"}, {"komop", "monochamber"},
        {"isla", "monochamber"},     {"Ondo", "multichamber"},        {"Herate", "multichamber"},
        {"gulbul", "monochamber"},   {"karbad bob", "multichamber"},  {"crunneshy", "multichamber"},
        {"cainswoe", "monochamber"}, {"shuffle", "monochamber"},
    };
    // Column order follows the kFilmulator constants. Row 4 reads as code "PL LRL", family
    // "paula", display name "laurel". The last row repeats "shuffle" in all three columns.
    t.outputPresetFilmulatorTypesMatrix = {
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
    // Each row holds a single text but is still a row, so a name needs two indexes: [1][0] is
    // "paula6".
    t.cameraFrameskinMatrix = {
        {"none"},  {"paula6"},     {"diametal1"}, {"tinbo1"},  {"cardy1"},  {"blahite"}, {"forfi"},
        {"kaddo"}, {"redbo"},      {"barberbox"}, {"oldaps"},  {"whidu"},   {"inimini"}, {"polabox"},
        {"whix"},  {"softmousse"}, {"apsend"},    {"foldbox"}, {"widebak"}, {"rawbit"},  {"blubble"},
    };
    // "0" and "H" both carry a delay of 0 seconds, so the seconds alone cannot tell these two
    // modes apart; the label or the index can.
    t.cameraTimerModesMatrix = {{"0", 0}, {"H", 0}, {"1s", 1}, {"3s", 3}, {"10s", 10}};
    t.cameraPresetNames = {"preset1", "preset2", "preset3"};
    t.cameraOutputFormatButtonStrings = {"multi", "separate"};
    // "4/3" stands for 1.25 and "=" for 1.33, the lenses' native ratio.
    t.cameraPresetInputRatioStrings = {"square", "4/3", "=", "3/2", "2", "3"};
    // Must keep the length and order of the strings above: index 2 is "=" there and 1.33 here.
    t.cameraPresetInputRatios = {1.0, 1.25, 1.33, 1.5, 2.0, 3.0};
    t.outputPresetSubMenuChoices1 = {"ratio", "file", "frameskin", "filmulator"};
    t.outputPresetFileTypeStrings = {"png", "jpg max", "jpg med", "jpg low", "jpg min"};
    t.outputPresetBorderTypeStrings = {"simple", "skin"};
    t.outputPresetFilmulatorStateStrings = {"off", "on", "select"};
    t.outputPresetFilmulatorCodes = {"Teem 3200", "no", "no"};
    // Equal bounds fix one ratio, while "IG" accepts 0.8 to 1.91. "=" sits at index 3 here but at
    // index 5 in the multi table, so an index into one table must not be used on the other.
    t.outputPresetSeparateOutputMinMaxAspectRatios = {
        {"IG", 0.8, 1.91}, {"square", 1, 1}, {"4/3", 1.25, 1.25}, {"=", 0, 0}, {"3/2", 1.5, 1.5}, {"2", 2, 2},
    };
    // In the multi table "5/4" stands for 1.33.
    t.outputPresetMultiOutputMinMaxAspectRatios = {
        {"IG", 0.8, 1.91}, {"square", 1, 1}, {"4/3", 1.25, 1.25}, {"5/4", 1.33, 1.33}, {"3/2", 1.5, 1.5}, {"=", 0, 0},
    };
    t.activeReferenceOverlayGuideModesNames = {"3rd", "4th", "5th", "x", "xx"};
    t.editorMenusOrder = {{0, "ImageLayers"}, {1, "PreImageSettings"}, {2, "VicaSettings"}};
    t.simulatorLensSeries = {"1.33\nback ultrawide", "1.33\nback wide", "1.33\nfront wide", "1.33\nback tele"};
    t.simulatorLensSeriesFileName = {"back_ultrawide.jpg", "back_wide.jpg", "front_wide_1000xpx.jpg", "back_tele.jpg"};
    t.simulatorLensSeriesSide = {"back", "front", "back"};
    t.simulatorLensSeriesType = {"ultrawide", "wide", "wide", "tele"};
    return t;
}

}  // namespace

const VocabularyTables& vocabularyTables() {
    // A function-local static is initialised once, on the first call, even when threads race to
    // it. The returned reference stays valid until the program's static objects are destroyed.
    static const VocabularyTables tables = makeTables();
    return tables;
}

}  // namespace app
