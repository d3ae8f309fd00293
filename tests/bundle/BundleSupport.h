#pragma once
// Reading the built bundle: file kinds by their bytes, marker texts and the
// links and markers of the info pages.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bundle_test {

namespace fs = std::filesystem;

fs::path bundleDir();
std::vector<std::uint8_t> readBytes(const fs::path& path);
std::string readText(const fs::path& path);

enum class Kind { Missing, Jpeg, Png, Other };
Kind kindOf(const std::vector<std::uint8_t>& bytes);
const char* kindName(Kind kind);

// The file ends where its format says (JPEG end-of-image, PNG IEND chunk):
// a cheap guard against truncated files that are not decoded in full.
bool endsCleanly(const std::vector<std::uint8_t>& bytes);
// A PNG whose pixels carry alpha (grey or RGB with alpha, or a tRNS chunk).
bool pngHasAlphaChannel(const std::vector<std::uint8_t>& bytes);

// What a check of one picture found; empty when all is well.
struct Picture {
    fs::path path;
    Kind kind = Kind::Missing;
    std::optional<std::array<int, 2>> size;  // width, height
};
// Reads the file, checks that its bytes are of the kind its extension names
// and that it ends cleanly, and probes its size. Failures go into `problems`.
Picture probePicture(const std::string& relative, std::vector<std::string>& problems);

// The marker text form: every line "#key#value#key#". Returns the entries in
// order; a line of another form goes into `problems`.
struct Entry {
    std::string key;
    std::string value;
};
std::vector<Entry> parseMarkerLines(const std::string& text, std::vector<std::string>& problems);
// The program's reader: the text between the first and the second "#key#".
std::optional<std::string> markerValue(const std::string& text, const std::string& key);
// A number read from the whole value, as the program reads it.
std::optional<float> numberValue(const std::string& value);

// Links of a page: the href of every anchor, as written.
std::vector<std::string> anchorHrefs(const std::string& html);
// src attributes (pictures and scripts), as written.
std::vector<std::string> sourceRefs(const std::string& html);
// The link key of an address: its last path component, percent escapes
// decoded, query and fragment left out.
std::string linkKey(const std::string& href);
bool isAbsoluteAddress(const std::string& href);
std::string percentDecoded(const std::string& text);

// The markers of one family ("<inApp_include:" or "<swift_include:"): the
// token of each, in order; a marker whose ":>" is missing before the next
// marker start or the end goes into `problems`.
std::vector<std::string> markerTokens(const std::string& text, const std::string& start,
                                      std::vector<std::string>& problems);
std::size_t countOf(const std::string& text, const std::string& what);
bool isValidUtf8(const std::string& text);

// The problems found, one to a line, for a failure message.
inline std::string joined(const std::vector<std::string>& problems) {
    std::string all;
    for (const auto& p : problems) all.append("\n  ").append(p);
    return all;
}

#define EXPECT_NO_PROBLEMS(problems) EXPECT_TRUE(problems.empty()) << joined(problems)

}  // namespace bundle_test
