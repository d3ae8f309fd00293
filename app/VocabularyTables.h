#pragma once
// The vocabulary of the application: recipe names, film codes, frameskins,
// timer modes, presets, output kinds and the choices of the menus. The rows
// live in one place (VocabularyTables.cpp); the controller holds them as its
// fields (it derives from VocabularyTables) and is created with these values.

#include <string>
#include <vector>

namespace app {

// A list of texts addressed by index.
using StringList = std::vector<std::string>;
// Rows of texts whose column 0 is the row's name.
using NameTable = std::vector<StringList>;

struct TimerMode {
    std::string label;  // shown on the timer button
    int seconds = 0;    // self-timer delay
    bool operator==(const TimerMode&) const = default;
};

// Allowed width-to-height range of an output; a bound of 0 leaves the ratio unchanged.
struct AspectRatioRange {
    std::string label;
    double minimum = 0;
    double maximum = 0;
    bool operator==(const AspectRatioRange&) const = default;
};

struct EditorPage {
    int position = 0;  // place along the editor's tool bar
    std::string name;
    bool operator==(const EditorPage&) const = default;
};

// Columns of the insaturator table.
inline constexpr int kInsaturatorNameColumn = 0;
inline constexpr int kInsaturatorChamberColumn = 1;  // "monochamber" or "multichamber"
// Columns of the filmulator table.
inline constexpr int kFilmulatorCodeColumn = 0;
inline constexpr int kFilmulatorFamilyColumn = 1;  // folder under "filmulators/"
inline constexpr int kFilmulatorDisplayNameColumn = 2;

struct VocabularyTables {
    NameTable insaturatorPresetNames;             // 32 rows: name, chamber; "none" first, "shuffle" last
    NameTable outputPresetFilmulatorTypesMatrix;  // 21 rows: code, family, display name; "shuffle" last
    NameTable cameraFrameskinMatrix;              // 21 rows: name; "none" first
    std::vector<TimerMode> cameraTimerModesMatrix;
    StringList cameraPresetNames;
    StringList cameraOutputFormatButtonStrings;  // "multi", "separate"
    StringList cameraPresetInputRatioStrings;    // parallel to cameraPresetInputRatios
    std::vector<double> cameraPresetInputRatios;
    StringList outputPresetSubMenuChoices1;
    StringList outputPresetFileTypeStrings;
    StringList outputPresetBorderTypeStrings;
    StringList outputPresetFilmulatorStateStrings;
    StringList outputPresetFilmulatorCodes;  // start-up replaces it by the filmulator states
    std::vector<AspectRatioRange> outputPresetSeparateOutputMinMaxAspectRatios;
    std::vector<AspectRatioRange> outputPresetMultiOutputMinMaxAspectRatios;
    StringList activeReferenceOverlayGuideModesNames;
    std::vector<EditorPage> editorMenusOrder;
    // Still pictures shown in place of lenses on a device without a camera.
    // The side list is one entry shorter: the fourth simulated lens is never built.
    StringList simulatorLensSeries;
    StringList simulatorLensSeriesFileName;
    StringList simulatorLensSeriesSide;
    StringList simulatorLensSeriesType;
};

// The tables as the controller is created with them.
const VocabularyTables& vocabularyTables();

}  // namespace app
