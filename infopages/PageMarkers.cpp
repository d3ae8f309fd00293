/*
 * Replaces markers in page text by HTML snippets in a single pass from left to right. The two
 * public expanders hand their own start text and snippet function to one shared template, which
 * cuts the text at each start and passes the token to that function. A snippet goes straight into
 * the result and is not searched again in that pass.
 */
#include "infopages/PageMarkers.h"

#include <vector>

#include "infopages/SkinFolders.h"
#include "platform/foundation/Log.h"

namespace infopages {

namespace {

// Each input character is handled once, so the "&" of an entity just written is not escaped again.
// Quotes pass unchanged, which suits element text but not attribute values.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: out += c;
        }
    }
    return out;
}

// Gives at least one field: an empty token yields one empty field, and "select|" yields "select"
// and an empty one. The views point into the token's text, which must outlive them.
std::vector<std::string_view> fieldsOf(std::string_view token) {
    std::vector<std::string_view> fields;
    for (std::size_t from = 0;;) {
        const std::size_t bar = token.find('|', from);
        fields.push_back(token.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
        if (bar == std::string_view::npos) return fields;
        from = bar + 1;
    }
}

// One pass: each marker start begins a marker; its token runs to the first
// ":>" after it. Pieces without ":>" are written back as they stand.
template <class Snippet>
std::string expand(std::string_view text, std::string_view start, Snippet&& snippet) {
    std::size_t at = text.find(start);
    if (at == std::string_view::npos) {
        fnd::log(text);
        return std::string(text);
    }
    std::string result(text.substr(0, at));
    int index = 0;
    while (at != std::string_view::npos) {
        const std::size_t pieceStart = at + start.size();
        // The piece stops at the next start, so a marker without its end cannot swallow the marker
        // after it.
        const std::size_t next = text.find(start, pieceStart);
        const std::string_view piece =
            text.substr(pieceStart, next == std::string_view::npos ? std::string_view::npos : next - pieceStart);
        ++index;
        const std::size_t end = piece.find(kMarkerEnd);
        if (end == std::string_view::npos) {
            fnd::log("marker without its end kept as text");
            result += start;
            result += piece;
        } else {
            result += snippet(piece.substr(0, end));
            result += piece.substr(end + kMarkerEnd.size());
        }
        fnd::log("hohoparse " + std::to_string(index));
        at = next;
    }
    fnd::log(result);
    return result;
}

}  // namespace

std::string inAppSnippet(std::string_view token, PageLanguage language, const NoteLookup& notes) {
    const bool french = language == PageLanguage::french;
    const auto fields = fieldsOf(token);
    if (fields.size() == 1) {
        fnd::log("the var = " + std::string(token));
        fnd::log(languageLogLine(language));
        const std::string word(token);
        // Calling an empty std::function throws, so a missing lookup is treated as a word without
        // a note.
        const auto note = notes ? notes(word) : std::nullopt;
        return "<span style='color:#ffffff'>" + escaped(note ? *note : word) + "</span>";
    }
    fnd::log("the action " + std::string(fields[0]));
    fnd::log(languageLogLine(language));
    if (fields[0] != "select") return "-";
    // A second field exists here because a single field has already returned; fields after it are
    // ignored.
    const auto folder = skinFolderOf(fields[1]);
    if (!folder) return "";
    return "<a href='selectskin." + *folder + "'>" + (french ? "choisir peau" : "select skin") + "</a>";
}

std::string namedSnippet(std::string_view name) {
    if (name == kProfileMarker) return "<img src='vordel_x180px.png' width='180px'>";
    return "meu";
}

std::string expandInAppIncludes(std::string_view text, PageLanguage language, const NoteLookup& notes) {
    return expand(text, kInAppMarkerStart,
                  [&](std::string_view token) { return inAppSnippet(token, language, notes); });
}

std::string expandNamedIncludes(std::string_view text) { return expand(text, kNamedMarkerStart, namedSnippet); }

}  // namespace infopages
