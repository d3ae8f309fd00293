#pragma once
// How a filter is declared: its published name, its parameter table, its
// extent rule and the function that builds its output. The table is the one
// source of truth that the filter, its tests and the contact sheet read.
//
// Each family file (filters/*.cpp) has a declare...Filters function that
// appends its declarations; filters/Registry.cpp lists the families.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/coreimage/Filter.h"

namespace ci {

enum class ParameterType { Image, Number, Vector, Color, Data };

// Documented bounds. Values past the hard minimum or maximum are clamped when
// a filter reads them; the slider bounds only describe the useful range.
struct Range {
    std::optional<double> minimum = {}, maximum = {};
    std::optional<double> sliderMinimum = {}, sliderMaximum = {};
};

struct Parameter {
    std::string key;
    ParameterType type = ParameterType::Number;
    Value defaultValue;  // empty for images
    Range range;
    std::string description;  // one line
    bool required = false;    // images only: no output without it
};

// Where the output lies, for readers of the table (the build function makes it so).
enum class ExtentRule {
    Input,         // the input image's extent
    Union,         // union of input and background, aligned at the origin
    Background,    // the background's extent
    GrowsByReach,  // the input's extent grown by the kernel's reach
    Parameter,     // given by a parameter (an extent vector)
    Infinite,      // a generator without bounds
};

struct FilterDeclaration {
    std::string name;
    std::string description;  // one line
    std::vector<Parameter> parameters;
    ExtentRule extent = ExtentRule::Input;
    // Called with every required image present; may still give nothing.
    std::function<std::optional<Image>(const Filter&)> build;

    const Parameter* parameter(std::string_view key) const;
};

using FilterList = std::vector<FilterDeclaration>;

// Every registered filter, in the order the families declare them.
std::span<const FilterDeclaration> registeredFilters();
const FilterDeclaration* findFilter(std::string_view name);

// Parameter-table shorthands, so that a table reads like the documentation.
Parameter imageParameter(std::string key, std::string description, bool required = true);
Parameter numberParameter(std::string key, double defaultValue, Range range, std::string description);
Parameter vectorParameter(std::string key, Vector defaultValue, std::string description);
Parameter colorParameter(std::string key, Color defaultValue, std::string description);
Parameter dataParameter(std::string key, std::string description);

}  // namespace ci
