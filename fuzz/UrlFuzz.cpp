// URL text and query items from outside. Parsed text writes back as text that
// parses to the same URL; query items built into a URL read back as given;
// percent-encoding is undone by decoding.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/foundation/Url.h"

namespace {

// The input as query items: one per line ("\n" ends it), the name before the
// first tab and the value after it; a line without a tab has no value.
std::vector<fnd::QueryItem> itemsOf(std::string_view text) {
    std::vector<fnd::QueryItem> items;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::size_t tab = line.find('\t');
        fnd::QueryItem item{std::string(line.substr(0, tab)), std::nullopt};
        if (tab != std::string_view::npos) item.value = std::string(line.substr(tab + 1));
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto url = fnd::Url::parse(text)) {
        const std::string written = url->absoluteString();
        const auto again = fnd::Url::parse(written);
        FUZZ_CHECK(again);
        FUZZ_CHECK(again->absoluteString() == written);
        FUZZ_CHECK(again->queryItems() == url->queryItems());
        FUZZ_CHECK(again->path() == url->path());
        (void)url->lastPathComponent();
    }

    const std::vector<fnd::QueryItem> items = itemsOf(text);
    for (const char* host : {"", "example.org"}) {
        const std::string built = fnd::UrlComponents{"vordel", host, host[0] ? "/p" : "", items}.string();
        const auto url = fnd::Url::parse(built);
        FUZZ_CHECK(url);
        FUZZ_CHECK(url->queryItems() == items);
    }

    const std::string encoded = fnd::percentEncodeQuery(text);
    FUZZ_CHECK(fnd::percentDecode(encoded) == std::string(text));
    return 0;
}
