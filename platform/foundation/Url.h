#pragma once
// URLs and their query items, with the platform's parsing and encoding rules.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

struct QueryItem {
    std::string name;
    std::optional<std::string> value;  // absent for a name without "="
    bool operator==(const QueryItem&) const = default;
};

class Url {
public:
    // scheme://[user@]host[:port]/path?query#fragment, scheme:path, or a
    // relative reference without a scheme. No result for text that is no URL:
    // empty, a bad scheme or port, a space or control character, a malformed
    // percent escape anywhere. The scheme is kept in lower case.
    static std::optional<Url> parse(std::string_view text);
    static Url fileUrl(const std::string& absolutePath);

    const std::string& scheme() const { return scheme_; }
    const std::string& host() const { return host_; }
    std::optional<int> port() const { return port_; }
    // Percent-decoded path.
    std::string path() const;
    const std::string& percentEncodedPath() const { return path_; }
    // Raw query text without "?", absent when the URL has none.
    const std::optional<std::string>& percentEncodedQuery() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }

    // Split at "&", then at the first "="; names and values percent-decoded,
    // "+" stays "+"; empty when there is no query. An empty query ("x://h?")
    // is one item of empty name without a value, so that item round-trips.
    std::vector<QueryItem> queryItems() const;
    // The last component of the decoded path: "/a/b/" gives "b", "/" gives "/",
    // an empty path gives "".
    std::string lastPathComponent() const;
    bool isFileUrl() const { return scheme_ == "file"; }
    std::string absoluteString() const;

private:
    std::string scheme_, user_, host_, path_;
    std::optional<int> port_;
    std::optional<std::string> query_, fragment_;
    bool hasAuthority_ = false;
};

// Builds "scheme://host/path?items" from decoded parts. Query item names and
// values are percent-encoded with the URL-query allowed set less "&", "=" and
// "+", so every item reads back as it was given; a name without a value is
// written without "=".
struct UrlComponents {
    std::string scheme;
    std::string host;
    std::string path;
    std::vector<QueryItem> queryItems;
    std::string string() const;
};

// Percent-encodes every byte outside the URL-query allowed set (upper-case hex):
// the unreserved characters, the sub-delimiters !$&'()*+,;= and : @ / ?.
std::string percentEncodeQuery(std::string_view text);
// No result for a malformed escape ("%", "%4", "%zz"). Decoded bytes are kept
// as they are (they need not be UTF-8).
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace fnd
