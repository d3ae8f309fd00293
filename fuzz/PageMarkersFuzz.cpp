// Page text from outside through the marker expansion. It never ends the
// program and gives the same page twice; a page without markers comes back
// as it stands; a note's text shows as text, never as markup; every skin link
// it writes names a folder of the fixed table.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "infopages/PageMarkers.h"
#include "infopages/SkinFolders.h"
#include "platform/foundation/Log.h"

namespace {

constexpr std::string_view kHostileNote = "<b onclick='x'>&";
constexpr std::string_view kSkinLink = "<a href='selectskin.";

std::size_t count(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Every skin link the expansion added names a selectable folder.
bool skinLinksAreKnown(std::string_view page, std::string_view expanded) {
    if (page.find(kSkinLink) != std::string_view::npos) return true;  // the page wrote its own
    for (std::size_t at = expanded.find(kSkinLink); at != std::string_view::npos;
         at = expanded.find(kSkinLink, at + 1)) {
        const std::size_t start = at + kSkinLink.size();
        const std::size_t end = expanded.find('\'', start);
        if (end == std::string_view::npos) return false;
        const std::string_view folder = expanded.substr(start, end - start);
        if (infopages::skinFolderOf(folder) != std::string(folder)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fnd::LogCapture quiet;  // the expansion logs every page it makes
    quiet.clear();
    if (size == 0) return 0;
    // The first byte picks the language and whether words have notes; the rest is the page.
    const auto language = data[0] & 1 ? infopages::PageLanguage::french : infopages::PageLanguage::english;
    infopages::NoteLookup notes;
    if (data[0] & 2) notes = [](const std::string&) { return std::optional<std::string>(kHostileNote); };
    const std::string_view page(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string inApp = infopages::expandInAppIncludes(page, language, notes);
    FUZZ_CHECK(inApp == infopages::expandInAppIncludes(page, language, notes));
    if (page.find(infopages::kInAppMarkerStart) == std::string_view::npos) FUZZ_CHECK(inApp == page);
    FUZZ_CHECK(count(inApp, "<b ") <= count(page, "<b "));
    FUZZ_CHECK(skinLinksAreKnown(page, inApp));

    const std::string named = infopages::expandNamedIncludes(page);
    FUZZ_CHECK(named == infopages::expandNamedIncludes(page));
    if (page.find(infopages::kNamedMarkerStart) == std::string_view::npos) FUZZ_CHECK(named == page);
    // Each marker becomes one short snippet at the most.
    const std::size_t markers = count(page, infopages::kNamedMarkerStart);
    FUZZ_CHECK(named.size() <= page.size() + markers * 64);
    return 0;
}
