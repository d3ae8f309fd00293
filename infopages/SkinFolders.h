#pragma once
// The vica skins a page can select: a fixed table, so that a page's marker or
// link can only ever name one of these folders under "vicas/".

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace infopages {

inline constexpr std::array<std::string_view, 12> kSelectableSkins = {
    "bouldor_supra", "luckyfloy_essel", "milonta_quil", "monique_m3",    "paula_laurel", "konoff_mc",
    "nixtol_am",     "aggapatix_4k",    "axelbadt_y",   "luckyfloy_now", "konoff_sevan", "oldlymp_ksa",
};
inline constexpr std::string_view kDefaultSkin = "vordel";

// The folder of the skin a page identifies (pages write the folder name); none for any other text.
std::optional<std::string> skinFolderOf(std::string_view identifier);

}  // namespace infopages
