#include "platform/web/UrlResolution.h"

#include <cctype>
#include <cstring>
#include <string>

namespace web {

namespace {

// The five parts of RFC 3986 appendix B; absent parts are none, not empty.
struct Parts {
    std::optional<std::string> scheme, authority;
    std::string path;
    std::optional<std::string> query, fragment;

    static Parts split(std::string_view text) {
        Parts p;
        if (auto colon = text.find(':'); colon != std::string_view::npos && colon > 0 &&
                                         colon < text.find_first_of("/?#") &&
                                         std::isalpha(static_cast<unsigned char>(text[0]))) {
            bool valid = true;
            for (char c : text.substr(0, colon))
                valid = valid && (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
            if (valid) {
                p.scheme = std::string(text.substr(0, colon));
                text.remove_prefix(colon + 1);
            }
        }
        if (text.starts_with("//")) {
            text.remove_prefix(2);
            const auto end = std::min(text.find_first_of("/?#"), text.size());
            p.authority = std::string(text.substr(0, end));
            text.remove_prefix(end);
        }
        if (auto hash = text.find('#'); hash != std::string_view::npos) {
            p.fragment = std::string(text.substr(hash + 1));
            text = text.substr(0, hash);
        }
        if (auto question = text.find('?'); question != std::string_view::npos) {
            p.query = std::string(text.substr(question + 1));
            text = text.substr(0, question);
        }
        p.path = std::string(text);
        return p;
    }

    std::string join() const {
        std::string text;
        if (scheme) text += *scheme + ":";
        if (authority) text += "//" + *authority;
        text += path;
        if (query) text += "?" + *query;
        if (fragment) text += "#" + *fragment;
        return text;
    }
};

// RFC 3986, 5.2.4.
std::string removeDotSegments(std::string_view input) {
    std::string output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const auto slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            const auto next = input.find('/', input.starts_with('/') ? 1 : 0);
            output += input.substr(0, next);
            input = next == std::string_view::npos ? std::string_view() : input.substr(next);
        }
    }
    return output;
}

// RFC 3986, 5.2.3.
std::string merge(const Parts& base, const std::string& reference) {
    if (base.authority && base.path.empty()) return "/" + reference;
    const auto slash = base.path.rfind('/');
    return (slash == std::string::npos ? std::string() : base.path.substr(0, slash + 1)) + reference;
}

// Browsers drop tabs and line breaks, trim the ends and escape the rest of
// what may not stand in a URL.
std::string escapedReference(std::string_view reference) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    while (!reference.empty() && isBlank(reference.front())) reference.remove_prefix(1);
    while (!reference.empty() && isBlank(reference.back())) reference.remove_suffix(1);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (char ch : reference) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\t' || c == '\n' || c == '\r') continue;
        if (c <= 0x20 || c >= 0x7f || std::strchr("\"<>\\^`{|}", ch)) {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 0xF];
        } else {
            escaped += ch;
        }
    }
    return escaped;
}

}  // namespace

std::optional<fnd::Url> resolveReference(const std::optional<fnd::Url>& base, std::string_view reference) {
    const Parts r = Parts::split(escapedReference(reference));
    if (r.scheme) {
        Parts target = r;
        target.path = removeDotSegments(r.path);
        return fnd::Url::parse(target.join());
    }
    if (!base) return std::nullopt;
    const Parts b = Parts::split(base->absoluteString());
    Parts target;
    target.scheme = b.scheme;
    target.fragment = r.fragment;
    if (r.authority) {
        target.authority = r.authority;
        target.path = removeDotSegments(r.path);
        target.query = r.query;
    } else {
        target.authority = b.authority;
        if (r.path.empty()) {
            target.path = b.path;
            target.query = r.query ? r.query : b.query;
        } else {
            target.path = removeDotSegments(r.path.starts_with('/') ? r.path : merge(b, r.path));
            target.query = r.query;
        }
    }
    return fnd::Url::parse(target.join());
}

}  // namespace web
