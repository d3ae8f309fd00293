/*
 * Splits URL text into parts that are stored still percent-encoded, and writes URLs back out of
 * parts. Parsing checks the escapes of the whole text once, then cuts off scheme, authority, path,
 * query and fragment from left to right; each cut relies on the one before it. The accessors
 * decode on demand, after splitting, so an escaped delimiter inside a query item cannot split it.
 * Building goes the other way: one encoder takes a predicate that says which bytes may stand as
 * they are in that part of the URL.
 */
#include "platform/foundation/Url.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fnd {

namespace {

// The unsigned parameter matters: std::isalnum is undefined for negative values, which a plain
// char gives for bytes from 0x80 up.
bool isUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

bool isSubDelimiter(unsigned char c) {
    return c == '!' || c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '+' || c == ',' ||
           c == ';' || c == '=';
}

bool queryAllowed(unsigned char c) {
    return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@' || c == '/' || c == '?';
}

// Inside one query item "&", "=" and "+" are escaped too: the first two would
// split the item, and "+" reads as a space to many servers.
bool queryItemAllowed(unsigned char c) { return queryAllowed(c) && c != '&' && c != '=' && c != '+'; }

// "?" and "#" are left out because either would end the path when the text is parsed again.
bool pathAllowed(unsigned char c) { return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@' || c == '/'; }

// Colons and brackets stay, so "[::1]:80" passes through unchanged, while "/" or "@" is escaped
// and cannot end the host or turn part of it into a user.
bool hostAllowed(unsigned char c) { return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '[' || c == ']'; }

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes. A space (0x20)
// gives "%20" and byte 0xE9 gives "%E9". No predicate here allows "%", so text that is already
// encoded is encoded again: "%20" becomes "%2520".
std::string percentEncode(std::string_view text, bool (*allowed)(unsigned char)) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (allowed(c)) {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += kHexDigits[c >> 4];
            encoded += kHexDigits[c & 0x0f];
        }
    }
    return encoded;
}

// Returns -1 for a character that is no hex digit, which the decoder uses as its failure mark.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isScheme(std::string_view s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s.front()))) return false;
    return std::all_of(s.begin(), s.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
    });
}

// An empty port, as in "host:", is accepted and means no port, so the caller must look at ok and
// not at the result to see a failure. The range is tested after every digit, which also keeps the
// int from overflowing: "65536" fails on its last digit, 6553 * 10 + 6.
std::optional<int> parsePort(std::string_view text, bool& ok) {
    ok = true;
    if (text.empty()) return std::nullopt;
    int port = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)) || (port = port * 10 + (c - '0')) > 65535) {
            ok = false;
            return std::nullopt;
        }
    }
    return port;
}

}  // namespace

std::string percentEncodeQuery(std::string_view text) { return percentEncode(text, queryAllowed); }

std::optional<std::string> percentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // An escape cut off by the end of the text gets -1 for the absent digit and fails like a
        // bad one. "%41" gives 4 * 16 + 1 = 65, the letter A.
        const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

std::optional<Url> Url::parse(std::string_view text) {
    // Spaces and control characters never stand unescaped in a URL.
    if (text.empty() || std::any_of(text.begin(), text.end(), [](char ch) {
            const auto c = static_cast<unsigned char>(ch);
            return c <= 0x20 || c == 0x7f;
        }))
        return std::nullopt;
    // The decoded text is dropped; only the check counts. The delimiters used below are neither
    // "%" nor hex digits, so no later cut can break an escape in two.
    if (!percentDecode(text)) return std::nullopt;

    Url url;
    std::string_view rest = text;
    const std::size_t colon = rest.find(':');
    // A colon ends a scheme only when it comes before any "/", "?" or "#". "a/b:c" is therefore a
    // relative reference, while "1a:b" is refused for its bad scheme.
    if (colon != std::string_view::npos && colon < rest.find_first_of("/?#")) {
        const std::string_view scheme = rest.substr(0, colon);
        if (!isScheme(scheme)) return std::nullopt;
        url.scheme_.resize(scheme.size());
        std::transform(scheme.begin(), scheme.end(), url.scheme_.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        rest.remove_prefix(colon + 1);
    }

    if (rest.starts_with("//")) {
        url.hasAuthority_ = true;
        rest.remove_prefix(2);
        // Clamping npos to the size lets the authority run to the end of the text when no path,
        // query or fragment follows.
        const std::size_t end = std::min(rest.find_first_of("/?#"), rest.size());
        std::string_view authority = rest.substr(0, end);
        rest.remove_prefix(end);
        // The last "@" separates the user, so earlier ones stay part of it.
        if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
            url.user_ = authority.substr(0, at);
            authority.remove_prefix(at + 1);
        }
        // A bracketed IPv6 host holds colons of its own.
        const std::size_t hostEnd = authority.starts_with('[') ? authority.find(']') : 0;
        if (hostEnd == std::string_view::npos) return std::nullopt;
        // The search for the port starts at the closing bracket. In "[::1]:80" that is index 4, so
        // the colon at 5 is found and the host keeps its brackets.
        const std::size_t portColon = authority.find(':', hostEnd);
        url.host_ = authority.substr(0, portColon);
        if (portColon != std::string_view::npos) {
            bool ok = false;
            url.port_ = parsePort(authority.substr(portColon + 1), ok);
            if (!ok) return std::nullopt;
        }
    }

    const std::size_t pathEnd = std::min(rest.find_first_of("?#"), rest.size());
    url.path_ = rest.substr(0, pathEnd);
    rest.remove_prefix(pathEnd);
    if (rest.starts_with('?')) {
        const std::size_t queryEnd = std::min(rest.find('#'), rest.size());
        url.query_ = std::string(rest.substr(1, queryEnd - 1));
        rest.remove_prefix(queryEnd);
    }
    if (rest.starts_with('#')) url.fragment_ = std::string(rest.substr(1));
    return url;
}

Url Url::fileUrl(const std::string& absolutePath) {
    std::error_code ec;
    std::filesystem::path path = absolutePath;
    if (!path.is_absolute()) path = std::filesystem::absolute(path, ec);
    Url url;
    url.scheme_ = "file";
    url.hasAuthority_ = true;
    // A literal "%" in a file name becomes "%25", so path() gives the name back as it was.
    url.path_ = percentEncode(path.string(), pathAllowed);
    return url;
}

std::string Url::path() const { return percentDecode(path_).value_or(path_); }

std::vector<QueryItem> Url::queryItems() const {
    std::vector<QueryItem> items;
    // An empty query is one item of empty name and no value, as "a&&b" holds
    // one between its "&"s: that item is what writes an empty query.
    if (!query_) return items;
    std::string_view rest = *query_;
    for (;;) {
        const std::size_t amp = rest.find('&');
        const std::string_view piece = rest.substr(0, amp);
        // Only the first "=" separates: "a=1=2" is name "a" with value "1=2". "a=" has an empty
        // value, "a" has none.
        const std::size_t eq = piece.find('=');
        QueryItem item;
        // The escapes were checked when the URL was parsed.
        item.name = percentDecode(piece.substr(0, eq)).value_or("");
        if (eq != std::string_view::npos) item.value = percentDecode(piece.substr(eq + 1)).value_or("");
        items.push_back(std::move(item));
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return items;
}

std::string Url::lastPathComponent() const {
    const std::string decoded = path();
    // Trailing slashes are skipped first. For "/a/b/" end is 3 and the slash before it is at 2, so
    // one character from index 3 is taken.
    const std::size_t end = decoded.find_last_not_of('/');
    if (end == std::string::npos) return decoded.empty() ? "" : "/";
    const std::size_t slash = decoded.rfind('/', end);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return decoded.substr(start, end + 1 - start);
}

std::string Url::absoluteString() const {
    std::string text;
    if (!scheme_.empty()) text += scheme_ + ":";
    if (hasAuthority_) {
        text += "//";
        if (!user_.empty()) text += user_ + "@";
        text += host_;
        // The port is written from its number, so "h:080" comes out as "h:80" and "h:" as "h".
        if (port_) text += ":" + std::to_string(*port_);
    }
    text += path_;
    if (query_) text += "?" + *query_;
    if (fragment_) text += "#" + *fragment_;
    return text;
}

std::string UrlComponents::string() const {
    std::string text;
    if (!scheme.empty()) text += scheme + ":";
    // A scheme brings "//" even with an empty host. With both empty the result is a relative
    // reference.
    if (!scheme.empty() || !host.empty()) text += "//" + percentEncode(host, hostAllowed);
    // Without this slash, host "h" and path "a" would run together as "ha".
    if (!host.empty() && !path.empty() && path.front() != '/') text += '/';
    text += percentEncode(path, pathAllowed);
    for (std::size_t i = 0; i < queryItems.size(); ++i) {
        const QueryItem& item = queryItems[i];
        text += i == 0 ? '?' : '&';
        text += percentEncode(item.name, queryItemAllowed);
        if (item.value) text += "=" + percentEncode(*item.value, queryItemAllowed);
    }
    return text;
}

}  // namespace fnd
