// The web view: links resolved and listed, loads decided by the delegate in
// order, and nothing loaded from outside the bundle.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/UrlResolution.h"
#include "platform/web/WebView.h"
#include "tests/foundation/TempFolder.h"

namespace web {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

TEST(ResolveReference, FollowsTheRulesOfRelativeReferences) {
    const auto base = fnd::Url::parse("file:///bundle/html/");
    const auto page = fnd::Url::parse("file:///bundle/html/100_user_manual.html?x=1#intro");
    struct Case {
        const std::optional<fnd::Url>& base;
        const char* reference;
        const char* resolved;  // nullptr: none
    };
    const Case cases[] = {
        {base, "welcome", "file:///bundle/html/welcome"},
        {base, "infoWindowWebView.close window", "file:///bundle/html/infoWindowWebView.close%20window"},
        {base, "  selectskin.konoff_sevan\n", "file:///bundle/html/selectskin.konoff_sevan"},
        {base, "../preferences.html", "file:///bundle/preferences.html"},
        {base, "../../../../etc/passwd", "file:///etc/passwd"},
        {base, "/abs/path", "file:///abs/path"},
        {page, "#chapter2", "file:///bundle/html/100_user_manual.html?x=1#chapter2"},
        {page, "", "file:///bundle/html/100_user_manual.html?x=1"},
        {page, "?lang=fr", "file:///bundle/html/100_user_manual.html?lang=fr"},
        {page, "./a/./b/../c", "file:///bundle/html/a/c"},
        {base, "https://example.com/about", "https://example.com/about"},
        {base, "//example.com/x", "file://example.com/x"},
        {base, "mailto:me@example.com", "mailto:me@example.com"},
        {base, "caf\xC3\xA9", "file:///bundle/html/caf%C3%A9"},
        {base, "100%zz", nullptr},
        {std::nullopt, "welcome", nullptr},
    };
    for (const auto& [from, reference, resolved] : cases) {
        auto url = resolveReference(from, reference);
        if (!resolved) {
            EXPECT_FALSE(url) << reference;
            continue;
        }
        ASSERT_TRUE(url) << reference;
        EXPECT_EQ(url->absoluteString(), resolved) << reference;
    }
    EXPECT_EQ(resolveReference(base, "infoWindowWebView.close window")->lastPathComponent(),
              "infoWindowWebView.close window");
}

TEST(PageLinks, ListsEveryAnchorWithAnHrefInPageOrder) {
    const std::string html =
        "<html><body><p>Go <a href='welcome'>to the\n  <b>welcome</b> page</a></p>"
        "<a name='anchor-only'>no link</a><ul><li><a href=\"set profiles\">profiles</a>"
        "<li><a href='https://example.com'>out</a></ul><script>location='x'</script></body></html>";
    const auto links = linksOfPage(html, fnd::Url::parse("file:///bundle/html/"));
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].href, "welcome");
    EXPECT_EQ(links[0].text, "to the welcome page");
    EXPECT_EQ(links[1].url->lastPathComponent(), "set profiles");
    EXPECT_EQ(links[2].url->absoluteString(), "https://example.com");
}

// Records every question, and refuses link clicks as the info pages' controller does.
struct Decisions : WebViewDelegate {
    std::vector<std::pair<std::string, NavigationType>> asked;
    std::function<void(WebView&, const UrlRequest&)> onClick;
    bool refuseLinks = true;
    int finished = 0, failed = 0;

    bool webViewShouldStartLoadWithRequest(WebView& view, const UrlRequest& request, NavigationType type) override {
        asked.emplace_back(request.url ? request.url->absoluteString() : "(none)", type);
        if (type != NavigationType::LinkClicked) return true;
        if (onClick) onClick(view, request);
        return !refuseLinks;
    }
    void webViewDidFinishLoad(WebView&) override { ++finished; }
    void webViewDidFailLoadWithError(WebView&, const std::string&) override { ++failed; }
};

class WebViewTest : public ::testing::Test {
protected:
    WebViewTest() {
        fs::create_directories(bundle / "html");
        fnd::writeFileAtomically(bundle / "html" / "00_welcome.html",
                                 "<a href='camera_bag'>bag</a><a href='02.html'>2</a>");
        fnd::writeFileAtomically(bundle / "html" / "02.html", "<p>second</p>");
        fnd::writeFileAtomically(bundle / "html" / "latin1.html", "caf\xE9");
        view.setDelegate(&decisions);
    }

    fnd::Url fileUrl(const fs::path& path) { return fnd::Url::fileUrl(path.string()); }
    fnd::Url htmlFolder() { return *fnd::Url::parse(fileUrl(bundle / "html").absoluteString() + "/"); }

    fnd::RunLoop loop;
    fnd::RunLoop::ScopedMain scopedMain{loop};
    fnd::testing::TempFolder bundle;
    Decisions decisions;
    WebView view{bundle.path()};
};

TEST_F(WebViewTest, AsksBeforeEachLoadOnALaterTurnAndInOrder) {
    const std::string base = htmlFolder().absoluteString();
    decisions.onClick = [&](WebView& v, const UrlRequest&) { v.loadHTMLString("<p>again</p>", htmlFolder()); };
    view.loadHTMLString("<a href='welcome'>w</a>", htmlFolder());
    EXPECT_TRUE(decisions.asked.empty()) << "not in the turn of the call";
    EXPECT_TRUE(view.isLoading());
    loop.runPending();
    ASSERT_EQ(view.links().size(), 1u);

    EXPECT_FALSE(view.clickLink(0)) << "refused by the delegate";
    EXPECT_EQ(view.html(), "<a href='welcome'>w</a>") << "a refused click changes nothing";
    loop.runPending();
    EXPECT_EQ(view.html(), "<p>again</p>");
    EXPECT_THAT(decisions.asked, ElementsAre(std::pair{base, NavigationType::Other},
                                             std::pair{base + "welcome", NavigationType::LinkClicked},
                                             std::pair{base, NavigationType::Other}));
    view.reload();
    loop.runPending();
    EXPECT_EQ(decisions.asked.back().second, NavigationType::Reload);
    EXPECT_EQ(decisions.finished, 3);
}

TEST_F(WebViewTest, ATextWithoutABaseIsAskedAsABlankPage) {
    view.loadHTMLString("<p>x</p>", std::nullopt);
    loop.runPending();
    EXPECT_THAT(decisions.asked, ElementsAre(std::pair{std::string("about:blank"), NavigationType::Other}));
    EXPECT_FALSE(view.pageURL());
}

TEST_F(WebViewTest, LoadsFilesOfTheBundleAndAnAgreedClick) {
    view.loadRequest(UrlRequest::requestWithURL(fileUrl(bundle / "html" / "00_welcome.html")));
    loop.runPending();
    ASSERT_EQ(view.links().size(), 2u);
    EXPECT_EQ(view.links()[0].url->lastPathComponent(), "camera_bag");

    decisions.refuseLinks = false;
    EXPECT_TRUE(view.clickLink(1));
    loop.runPending();
    EXPECT_EQ(view.html(), "<p>second</p>");
    EXPECT_EQ(view.pageURL()->lastPathComponent(), "02.html");
    EXPECT_EQ(std::count_if(decisions.asked.begin(), decisions.asked.end(),
                            [](const auto& q) { return q.second == NavigationType::LinkClicked; }),
              1)
        << "a clicked link is asked once";
    EXPECT_FALSE(view.clickLink(7));
}

TEST_F(WebViewTest, NothingOutsideTheBundleLoads) {
    fnd::testing::TempFolder outside;
    fnd::writeFileAtomically(outside / "secret.html", "secret");
    fs::create_symlink(outside / "secret.html", bundle / "html" / "link.html");
    view.loadHTMLString("<p>kept</p>", htmlFolder());
    loop.runPending();
    for (const std::string& address :
         {fileUrl(outside / "secret.html").absoluteString(), fileUrl(bundle / "html" / "link.html").absoluteString(),
          htmlFolder().absoluteString() + "../../" + outside.path().filename().string() + "/secret.html",
          std::string("https://example.com/page.html"), std::string("file://otherhost/etc/hosts"),
          fileUrl(bundle / "html" / "missing.html").absoluteString()}) {
        view.loadRequest(UrlRequest::requestWithURL(*fnd::Url::parse(address)));
        loop.runPending();
        EXPECT_EQ(view.html(), "<p>kept</p>") << address;
    }
    EXPECT_EQ(decisions.failed, 6);
}

TEST_F(WebViewTest, AFileThatIsNoUtf8ShowsAnEmptyPage) {
    view.loadRequest(UrlRequest::requestWithURL(fileUrl(bundle / "html" / "latin1.html")));
    loop.runPending();
    EXPECT_EQ(view.html(), "");
    EXPECT_EQ(view.pageURL()->lastPathComponent(), "latin1.html");
}

TEST_F(WebViewTest, AViewGoneBeforeItsTurnLoadsNothing) {
    auto doomed = std::make_unique<WebView>(bundle.path());
    doomed->setDelegate(&decisions);
    doomed->loadHTMLString("<p>late</p>", std::nullopt);
    doomed.reset();
    loop.runPending();
    EXPECT_TRUE(decisions.asked.empty());
}

}  // namespace
}  // namespace web
