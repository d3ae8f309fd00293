/*
 * Helpers that read bundle files and pick apart their contents for the bundle tests. Pictures go
 * from raw bytes through kindOf, which recognises the format by signature, to checks of their
 * ending, transparency and size. Texts are split into marker entries or searched for markers,
 * links and sources by plain scanning and regular expressions, not by a full HTML parser.
 * Functions given a problems list append readable messages and carry on where they can, so one run
 * can report several faults.
 */
#include "tests/bundle/BundleSupport.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <regex>

#include "platform/image/Image.h"

namespace bundle_test {

fs::path bundleDir() { return fs::path(VORDEL_BUNDLE_DIR); }

// A file that cannot be opened gives the same empty result as an empty one, which kindOf then
// reports as Missing. Binary mode keeps the bytes as stored, without newline translation.
std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Kind kindOf(const std::vector<std::uint8_t>& b) {
    if (b.empty()) return Kind::Missing;
    // The size is tested before any byte is indexed, so short files fall through to Other.
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Kind::Jpeg;
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() >= 8 && std::equal(png, png + 8, b.begin())) return Kind::Png;
    return Kind::Other;
}

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Missing: return "missing or empty";
    case Kind::Jpeg: return "JPEG";
    case Kind::Png: return "PNG";
    case Kind::Other: return "neither JPEG nor PNG";
    }
    return "?";
}

namespace {

// Reads four bytes, highest first: 00 00 01 00 gives 256. The caller must make sure that at + 4 is
// within the data. The casts come before the shifts because a byte of 0x80 or more would not fit a
// signed int after shifting by 24.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Calls fn(type, dataOffset, length) for each chunk; false when the chunks run past the end.
template <typename Fn>
bool eachPngChunk(const std::vector<std::uint8_t>& b, Fn fn) {
    // Chunks begin after the 8-byte signature, and each takes 12 bytes besides its data: length,
    // type and checksum, four each.
    std::size_t at = 8;
    while (at + 12 <= b.size()) {
        std::uint32_t length = be32(b, at);
        std::string type(b.begin() + at + 4, b.begin() + at + 8);
        if (at + 12 + std::size_t(length) > b.size()) return false;
        // A false from fn ends the walk early but still counts as success; bytes after that chunk
        // are not looked at.
        if (!fn(type, at + 8, std::size_t(length))) return true;
        at += 12 + length;
    }
    // One to eleven bytes left over cannot form a chunk, so they count as a broken file.
    return at == b.size();
}

}  // namespace

// A JPEG must have the end-of-image marker FF D9 as its very last bytes. A PNG must have whole
// chunks up to IEND; a bare signature walks without error but never sees IEND, so it fails too.
bool endsCleanly(const std::vector<std::uint8_t>& b) {
    switch (kindOf(b)) {
    case Kind::Jpeg: return b.size() >= 4 && b[b.size() - 2] == 0xFF && b[b.size() - 1] == 0xD9;
    case Kind::Png: {
        bool sawEnd = false;
        bool whole = eachPngChunk(b, [&](const std::string& type, std::size_t, std::size_t) {
            sawEnd = type == "IEND";
            return !sawEnd;
        });
        return whole && sawEnd;
    }
    default: return false;
    }
}

bool pngHasAlphaChannel(const std::vector<std::uint8_t>& b) {
    // 33 bytes are the signature plus the complete header chunk: 8 + 12 + 13. The colour type lies
    // at 25, after the signature, length, type, width, height and bit depth: 8 + 4 + 4 + 4 + 4 +
    // 1.
    if (kindOf(b) != Kind::Png || b.size() < 33) return false;
    int colourType = b[25];
    if (colourType == 4 || colourType == 6) return true;
    bool transparency = false;
    // Other colour types can still be transparent through a tRNS chunk. It has to precede the
    // image data, so the walk stops at the first IDAT.
    eachPngChunk(b, [&](const std::string& type, std::size_t, std::size_t) {
        if (type == "tRNS") transparency = true;
        return type != "IDAT";
    });
    return transparency;
}

// A wrong kind is reported once and ends the probe, leaving the size unset. A truncated picture is
// still probed, so it can add two problems.
Picture probePicture(const std::string& relative, std::vector<std::string>& problems) {
    Picture p;
    p.path = bundleDir() / relative;
    auto bytes = readBytes(p.path);
    p.kind = kindOf(bytes);
    Kind expected = relative.ends_with(".png") ? Kind::Png : Kind::Jpeg;
    if (p.kind != expected) {
        problems.push_back(relative + ": " + kindName(p.kind) + ", expected " + kindName(expected));
        return p;
    }
    if (!endsCleanly(bytes)) problems.push_back(relative + ": truncated");
    p.size = img::probeSize(bytes);
    if (!p.size || (*p.size)[0] <= 0 || (*p.size)[1] <= 0) problems.push_back(relative + ": size unreadable");
    return p;
}

// Expects each line as #key#value#key# with both keys alike. Other lines, blank ones included, are
// reported and skipped, but a final newline does not count as an extra blank line.
std::vector<Entry> parseMarkerLines(const std::string& text, std::vector<std::string>& problems) {
    static const std::regex line(R"(#([A-Za-z_]+)#([^#\n]*)#([A-Za-z_]+)#)");
    std::vector<Entry> entries;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string l = text.substr(start, end - start);
        std::smatch m;
        if (!std::regex_match(l, m, line) || m[1] != m[3]) problems.push_back("not a marker line: \"" + l + "\"");
        else entries.push_back({m[1], m[2]});
        start = end + 1;
    }
    return entries;
}

// Returns what lies between the first two occurrences of #key#, even across lines. "#k##k#" gives
// an empty value, while a missing second marker gives none.
std::optional<std::string> markerValue(const std::string& text, const std::string& key) {
    const std::string marker = "#" + key + "#";
    std::size_t first = text.find(marker);
    if (first == std::string::npos) return std::nullopt;
    std::size_t from = first + marker.size();
    std::size_t second = text.find(marker, from);
    if (second == std::string::npos) return std::nullopt;
    return text.substr(from, second - from);
}

std::optional<float> numberValue(const std::string& value) {
    float number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole string must be consumed: "24" is a number, "24px" and " 24" are not.
    if (error != std::errc() || end != value.data() + value.size() || value.empty()) return std::nullopt;
    return number;
}

namespace {

// The pattern must keep the quote sign in group 1 and the value in group 2.
std::vector<std::string> attributeValues(const std::string& html, const std::regex& pattern) {
    std::vector<std::string> values;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), pattern); it != std::sregex_iterator(); ++it)
        values.push_back((*it)[2]);
    return values;
}

}  // namespace

std::vector<std::string> anchorHrefs(const std::string& html) {
    // The closing quote must match the opening one, so a value in double quotes may contain an
    // apostrophe.
    static const std::regex anchor(R"(<a\s[^>]*?href\s*=\s*(["'])(.*?)\1)", std::regex::icase);
    return attributeValues(html, anchor);
}

std::vector<std::string> sourceRefs(const std::string& html) {
    // The leading white space keeps names such as data-src from matching.
    static const std::regex source(R"(\ssrc\s*=\s*(["'])(.*?)\1)", std::regex::icase);
    return attributeValues(html, source);
}

// Decodes in one pass, so "%2541" becomes "%41" and no further. A percent sign without two hex
// digits after it is kept as it is.
std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool isAbsoluteAddress(const std::string& href) {
    static const std::regex scheme(R"(^[A-Za-z][A-Za-z0-9+.-]*:)");
    return std::regex_search(href, scheme);
}

// Reduces a link to its last path segment: "info/set%20profiles/?a=1" loses its query and trailing
// slash and gives "set profiles". An empty path gives "/".
std::string linkKey(const std::string& href) {
    std::string path = href.substr(0, href.find_first_of("?#"));
    if (isAbsoluteAddress(path)) {
        std::size_t authority = path.find("//");
        if (authority != std::string::npos) {
            std::size_t slash = path.find('/', authority + 2);
            // An address with a host but no path counts as "/", so the host is never taken for a
            // key.
            path = slash == std::string::npos ? "/" : path.substr(slash);
        } else {
            path = path.substr(path.find(':') + 1);
        }
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::size_t slash = path.rfind('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (last.empty()) last = "/";
    // Decoding comes last, so an encoded slash cannot split the segment.
    return percentDecoded(last);
}

std::vector<std::string> markerTokens(const std::string& text, const std::string& start,
                                      std::vector<std::string>& problems) {
    std::vector<std::string> tokens;
    std::size_t at = text.find(start);
    while (at != std::string::npos) {
        std::size_t from = at + start.size();
        std::size_t next = text.find(start, from);
        std::size_t end = text.find(":>", from);
        // An end that lies beyond the next start belongs to that later marker, so this one is
        // reported as unclosed; the scan then goes on from the next start.
        if (end == std::string::npos || (next != std::string::npos && end > next)) {
            problems.push_back("marker without its end: \"" + text.substr(at, 40) + "\"");
        } else {
            tokens.push_back(text.substr(from, end - from));
        }
        at = next;
    }
    return tokens;
}

// Counts without overlap: "aa" occurs twice in "aaaa". The searched text must not be empty, since
// the scan advances by its length.
std::size_t countOf(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

bool isValidUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot
        // start a character.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // C0 and C1 could only begin overlong forms. The last test rejects a sequence cut off by
        // the end of the text; the added 1 exempts single-byte characters, which may be the final
        // byte.
        if (extra < 0 || (extra == 1 && c < 0xC2) || i + extra >= text.size() + (extra == 0)) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace bundle_test
