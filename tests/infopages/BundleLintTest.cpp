// The built bundle's pages as the info window shows them, in both
// languages: every link is a key of the protocol or an address that may
// leave the program, every skin can be selected, and no marker is left raw.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "infopages/LinkProtocol.h"
#include "infopages/PageFiles.h"
#include "infopages/SkinFolders.h"
#include "platform/device/Application.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Render.h"
#include "platform/web/UrlResolution.h"
#include "tests/app/AppFixture.h"

namespace {

namespace fs = std::filesystem;

// A copy of what the view held for one key, taken because the next key replaces the view's page.
// The name carries key and language for failure messages.
struct ShownPage {
    std::string name;
    std::string html;
    std::vector<web::Link> links;
};

class BundleLintTest : public ::testing::Test {
protected:
    // The screen size is set before the window is created, since the window is laid out from it,
    // and running the loop finishes the first page load before a test begins.
    BundleLintTest() {
        controller.screenSize = {390, 844};
        controller.createInfoWebView();
        loop.runPending();
    }
    // The language override is shared by the whole process, so it is lifted here or later tests
    // would inherit the last language used.
    ~BundleLintTest() override { fnd::Locale::setLanguageOverride(std::nullopt); }

    // Every page the protocol can show, as the web view holds it.
    std::vector<ShownPage> shownPages(const char* language) {
        fnd::Locale::setLanguageOverride(language);
        std::vector<ShownPage> pages;
        const std::vector<std::string> keys = {"welcome",    "insaturators", "filmulators", "frameskins",  "vicas",
                                               "camera_bag", "about",        "user_manual", "set profiles"};
        for (const auto& key : keys) {
            controller.loadInfoPageAsText("html/none-yet");  // logs, changes nothing
            // The key is resolved against the page base as a relative link in a page would be, so
            // the controller sees the same kind of address as after a real click.
            auto url = web::resolveReference(infopages::pageBaseUrl(bundle), key);
            // False means the view must not follow the link itself; the controller starts loading
            // the matching page instead, and the loop has to run before the view holds it.
            EXPECT_FALSE(controller.webViewShouldStartLoadWithRequest(view(), web::UrlRequest::requestWithURL(*url),
                                                                      web::NavigationType::LinkClicked));
            loop.runPending();
            pages.push_back({key + " (" + language + ")", view().html(), view().links()});
        }
        return pages;
    }

    web::WebView& view() { return *controller.infoWindowWebView; }

    fs::path bundle = VORDEL_BUNDLE_DIR;
    apptest::TempHome home;
    fnd::UserDefaults defaults{home.path() / "settings.json"};
    fnd::RunLoop loop{std::make_shared<fnd::VirtualClock>()};
    fnd::RunLoop::ScopedMain mainLoop{loop};
    // Members are built in order of declaration and destroyed in reverse. The controller comes
    // last because it is given the settings, the loop and the folders above, and must go before
    // them.
    app::ViewController controller{{defaults, loop, home.path() / "Documents", bundle}};
};

TEST_F(BundleLintTest, EveryLinkOfEveryPageIsHandled) {
    for (const char* language : {"en", "fr"}) {
        for (const auto& page : shownPages(language)) {
            // Without this check a page that came up empty would pass, because the loop over its
            // links would not run at all.
            EXPECT_FALSE(page.links.empty()) << page.name;
            for (const auto& link : page.links) {
                ASSERT_TRUE(link.url) << page.name << ": " << link.href;
                const auto decision = infopages::decideLink(infopages::linkKey(*link.url));
                // The other decisions are carried out by the program itself, so only links meant
                // to leave it need an address that may be opened outside.
                if (decision.action != infopages::LinkAction::openOutside) continue;
                EXPECT_TRUE(dev::isOpenableOutside(*link.url))
                    << page.name << ": " << link.href << " is no key and may not leave the program";
            }
        }
    }
}

TEST_F(BundleLintTest, NoMarkerIsLeftRawInAShownPage) {
    for (const char* language : {"en", "fr"})
        for (const auto& page : shownPages(language))
            for (const char* raw : {"<inApp_include:", "<swift_include:", ":>"})
                EXPECT_EQ(page.html.find(raw), std::string::npos) << page.name << " shows " << raw;
}

TEST_F(BundleLintTest, EverySkinCanBeSelectedFromTheVicasPage) {
    for (const char* language : {"en", "fr"}) {
        // Links of all nine pages in one language go into a single set, so a skin counts as soon
        // as one page links to it. Each language has its own set, and a link present only in the
        // English pages can't cover for a French one.
        std::set<std::string> selectable;
        for (const auto& page : shownPages(language)) {
            for (const auto& link : page.links) {
                const auto decision = infopages::decideLink(infopages::linkKey(*link.url));
                if (decision.action == infopages::LinkAction::selectSkin) selectable.insert(decision.skin);
            }
        }
        for (auto skin : infopages::kSelectableSkins) {
            EXPECT_TRUE(selectable.count(std::string(skin))) << skin << " (" << language << ")";
            EXPECT_TRUE(fs::is_directory(bundle / "vicas" / skin)) << skin;
        }
    }
}

}  // namespace

namespace {

// The vicas page as the window draws it: its select-skin snippets are links
// with rectangles, and a click on one selects that skin.
TEST_F(BundleLintTest, ADrawnSelectSkinLinkSelectsItsSkin) {
    fnd::LogCapture log;
    // The window is created hidden, so it is made visible before it is drawn and clicked.
    view().setAlpha(1);
    controller.loadInfoPageAsText("html/04_vicas");
    loop.runPending();
    EXPECT_GT(view().contentSize().height, view().bounds().height()) << "the page scrolls";
    std::vector<web::LinkBox> selects;
    for (const auto& link : view().linkBoxes())
        if (link.href.starts_with("selectskin.")) selects.push_back(link);
    // One link is expected for each skin, so a missing or doubled snippet shows here before the
    // last one is used.
    ASSERT_EQ(selects.size(), infopages::kSelectableSkins.size());
    const web::LinkBox& last = selects.back();
    EXPECT_EQ(last.href, "selectskin.oldlymp_ksa");
    ASSERT_FALSE(last.rects.empty());
    const cg::Rect r = last.rects.front();
    // Scrolls the link to 100 points below the top edge, but no further than the page allows. If
    // the link is at 2000 and the greatest offset is 1500, the offset is 1500 and the link shows
    // 500 points down.
    view().setContentOffset({view().contentOffset().x, std::min(r.y() - 100, view().maximumContentOffset().y)});
    const img::Image frame = ui::renderView(view(), 2.0);
    // The drawn frame is written to disk only when the environment variable names a place for it;
    // the checks don't depend on it.
    if (const char* save = std::getenv("VORDEL_TEST_SAVE")) ui::writePNG(frame, save);
    ASSERT_TRUE(frame.hasBitmap());
    // The log is emptied just before the click, so the line found afterwards must come from this
    // click. The click point is the link's own rectangle centre, not corrected for the scroll
    // offset.
    log.clear();
    EXPECT_FALSE(view().clickAt({r.midX(), r.midY()}));
    EXPECT_TRUE(log.contains("selecting skin"));
}

}  // namespace
