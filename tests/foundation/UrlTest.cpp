#include "platform/foundation/Url.h"

#include <gtest/gtest.h>

namespace {

using fnd::QueryItem;
using fnd::Url;
using fnd::UrlComponents;
using Items = std::vector<QueryItem>;

Url parsed(std::string_view text) {
    auto url = Url::parse(text);
    EXPECT_TRUE(url) << text;
    return url.value_or(Url::fileUrl("/"));
}

TEST(Url, QueryItems) {
    const std::pair<const char*, Items> cases[] = {
        {"vordel://?ir=nerve&irm=0.5", {{"ir", "nerve"}, {"irm", "0.5"}}},
        {"vordel://?a=1&b&c=x=y", {{"a", "1"}, {"b", std::nullopt}, {"c", "x=y"}}},
        {"vordel://?q=a+b", {{"q", "a+b"}}},
        {"vordel://?%41=%41%2b", {{"A", "A+"}}},
        {"vordel://?x=1&x=2", {{"x", "1"}, {"x", "2"}}},
        {"vordel://?a=&=v", {{"a", ""}, {"", "v"}}},
        {"vordel://?a&&b", {{"a", std::nullopt}, {"", std::nullopt}, {"b", std::nullopt}}},
        {"vordel://?name=caf%C3%A9#top", {{"name", "caf\xc3\xa9"}}},
        {"vordel://?", {{"", std::nullopt}}},
        {"vordel://host/path", {}},
    };
    for (const auto& [text, items] : cases) EXPECT_EQ(parsed(text).queryItems(), items) << text;
    EXPECT_EQ(parsed("vordel://?").percentEncodedQuery(), "");
    EXPECT_FALSE(parsed("vordel://h").percentEncodedQuery());
}

TEST(Url, TextThatIsNoUrl) {
    for (const char* text :
         {"vordel://?ir=%4", "vordel://?ir=%", "http://h/%zz", "http://h/a#%g1", "", "1http://x", "ht tp://x",
          "http://h/a b", "http://h/\n", "http://h:port/", "http://h:99999/", "http://[::1/"})
        EXPECT_FALSE(Url::parse(text)) << text;
}

TEST(Url, Components) {
    const Url web = parsed("HTTPS://me@example.org:8080/a/b%20c?x=1#frag");
    EXPECT_EQ(web.scheme(), "https");
    EXPECT_EQ(web.host(), "example.org");
    EXPECT_EQ(web.port(), 8080);
    EXPECT_EQ(web.path(), "/a/b c");
    EXPECT_EQ(web.percentEncodedPath(), "/a/b%20c");
    EXPECT_EQ(web.percentEncodedQuery(), "x=1");
    EXPECT_EQ(web.fragment(), "frag");
    EXPECT_EQ(web.absoluteString(), "https://me@example.org:8080/a/b%20c?x=1#frag");

    const Url file = parsed("file:///abs/path");
    EXPECT_TRUE(file.isFileUrl());
    EXPECT_EQ(file.host(), "");
    EXPECT_EQ(file.path(), "/abs/path");
    EXPECT_EQ(file.absoluteString(), "file:///abs/path");

    const Url mail = parsed("mailto:someone@example.org");
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(mail.host(), "");
    EXPECT_EQ(mail.path(), "someone@example.org");
    EXPECT_EQ(mail.absoluteString(), "mailto:someone@example.org");

    const Url ipv6 = parsed("http://[::1]:80/x");
    EXPECT_EQ(ipv6.host(), "[::1]");
    EXPECT_EQ(ipv6.port(), 80);

    const Url relative = parsed("html/02_filmulators.html");
    EXPECT_EQ(relative.scheme(), "");
    EXPECT_EQ(relative.path(), "html/02_filmulators.html");

    for (const char* text : {"vordel://?ir=nerve&irm=0.5", "https://example.org/a", "http://h:/", "x:y?#"})
        EXPECT_EQ(parsed(text).absoluteString(), text == std::string("http://h:/") ? "http://h/" : text);
}

TEST(Url, LastPathComponent) {
    const std::pair<const char*, const char*> cases[] = {
        {"file:///a/b/", "b"},
        {"file:///", "/"},
        {"vordel://?ir=x", ""},
        {"file:///x/html/02_filmulators.html", "02_filmulators.html"},
        {"https://host/pst?ir=x", "pst"},
        {"https://host", ""},
        {"https://host//", "/"},
        {"file:///a/b%20c.txt", "b c.txt"},
        {"name", "name"},
    };
    for (const auto& [text, last] : cases) EXPECT_EQ(parsed(text).lastPathComponent(), last) << text;
}

TEST(Url, FileUrlEncodesThePath) {
    const Url url = Url::fileUrl("/tmp/a b#c%.txt");
    EXPECT_EQ(url.absoluteString(), "file:///tmp/a%20b%23c%25.txt");
    EXPECT_EQ(url.path(), "/tmp/a b#c%.txt");
    EXPECT_EQ(url.lastPathComponent(), "a b#c%.txt");
    EXPECT_EQ(Url::parse(url.absoluteString())->path(), url.path());
}

TEST(Url, PercentEncodingOfTheQuerySet) {
    const std::pair<std::string, const char*> cases[] = {
        {"azAZ09-._~", "azAZ09-._~"},
        {"!$&'()*+,;=:@/?", "!$&'()*+,;=:@/?"},
        {"a b", "a%20b"},
        {"#%[]", "%23%25%5B%5D"},
        {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"caf\xc3\xa9", "caf%C3%A9"},
        {std::string("\0\n", 2), "%00%0A"},
    };
    for (const auto& [text, encoded] : cases) {
        EXPECT_EQ(fnd::percentEncodeQuery(text), encoded);
        EXPECT_EQ(fnd::percentDecode(encoded), text);
    }
    EXPECT_EQ(fnd::percentDecode("%2b%2B+"), "+++");
    for (const char* bad : {"%", "%4", "a%zz", "%%41"}) EXPECT_FALSE(fnd::percentDecode(bad)) << bad;
}

TEST(Url, ComponentsBuildAUrlWhoseItemsReadBack) {
    UrlComponents preset{"vordel", "", "", {{"ir", "nerve"}, {"irm", "0.5"}}};
    EXPECT_EQ(preset.string(), "vordel://?ir=nerve&irm=0.5");

    const Items awkward = {{"a&b", "1=2"}, {"plus+", "x+y z"}, {"flag", std::nullopt}, {"empty", ""}, {"", "#?/"}};
    UrlComponents components{"https", "example.org", "/a b", awkward};
    const std::string text = components.string();
    EXPECT_EQ(text, "https://example.org/a%20b?a%26b=1%3D2&plus%2B=x%2By%20z&flag&empty=&=%23?/");
    const Url url = parsed(text);
    EXPECT_EQ(url.queryItems(), awkward);
    EXPECT_EQ(url.path(), "/a b");

    EXPECT_EQ((UrlComponents{"https", "h", "p", {}}).string(), "https://h/p");
    EXPECT_TRUE(parsed("https://h/p").queryItems().empty());

    // One item of empty name and no value is the empty query, and reads back so.
    const Items lone = {{"", std::nullopt}};
    const std::string loneText = UrlComponents{"vordel", "", "", lone}.string();
    EXPECT_EQ(loneText, "vordel://?");
    EXPECT_EQ(parsed(loneText).queryItems(), lone);
}

}  // namespace
