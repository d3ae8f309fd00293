// The info window on a controller with a bundle made by code: its look, the
// welcome page, fades, loads by text and by request, missing and unreadable
// pages, and the link protocol as one table in both languages.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "infopages/SkinFolders.h"
#include "platform/device/Application.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "tests/app/AppFixture.h"

namespace {

using apptest::writeFile;
namespace fs = std::filesystem;

// Builds a small bundle in code so that each page's text, marker and links are known exactly.
// Outside effects are caught by handlers on the shared application and by the log, and tests read
// those records after a click.
class InfoWindowTest : public apptest::AppTest {
protected:
    InfoWindowTest() {
        for (const char* page : {"00_welcome", "01_insaturators", "02_filmulators", "03_frameskins", "04_vicas",
                                 "05_camera_bag", "99_about_author", "100_user_manual"}) {
            // Each page exists plain and with the French suffix, and its text repeats its own file
            // name. A test can therefore tell from the shown text which file was loaded.
            for (const char* suffix : {"", "_fr"}) {
                const std::string name = std::string(page) + suffix;
                writeFile(bundle() / "html" / (name + ".html"),
                          "<p>page " + name + "</p><p><inApp_include:tip:></p>" + links());
            }
        }
        // The preferences page lies at the top of the bundle, without a French twin, and holds two
        // kinds of marker so that a test can see which one is expanded.
        writeFile(bundle() / "preferences.html",
                  "<p>prefs</p><swift_include:profile_1_settings:><inApp_include:tip:>" + links());
        // The same note reads differently in the two languages, which lets a test tell whose
        // strings filled in a marker.
        writeFile(bundle() / "localization" / "en.strings", "note tip=tip\n");
        writeFile(bundle() / "localization" / "fr.strings", "note tip=astuce\n");
        // Addresses are recorded and reported as opened, so nothing leaves the test. The handler
        // holds a pointer to this fixture, and so does the one below; the destructor must
        // therefore reset the shared application, or a later call would reach a fixture that is
        // gone.
        dev::Application::shared().setUrlLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        // The window's alpha is noted at the moment of the call, because afterwards it would no
        // longer show whether the window hid before or after the settings page opened.
        dev::Application::shared().setSettingsPageHandler([this] {
            ++settingsShown;
            alphaWhenSettingsOpened = view().alpha();
        });
        controller().screenSize = {390, 844};
    }
    ~InfoWindowTest() override {
        dev::Application::shared().reset();
        fnd::Locale::setLanguageOverride(std::nullopt);
    }

    // Every kind of link a page can hold, in the order of the protocol table below.
    static std::string links() {
        std::string html = "<p>";
        for (const auto& href : hrefs()) html += "<a href=\"" + href + "\">x</a> ";
        return html + "</p>";
    }
    // The order matters: the protocol test clicks link i and expects row i of its table. A link
    // added here needs a row at the same place there.
    static std::vector<std::string> hrefs() {
        std::vector<std::string> list = {"infoWindowWebView.close%20window",
                                         "preferences",
                                         "remove%20skin",
                                         "welcome",
                                         "set%20profiles",
                                         "user_manual",
                                         "insaturators",
                                         "filmulators",
                                         "about",
                                         "frameskins",
                                         "vicas",
                                         "camera_bag"};
        for (auto skin : infopages::kSelectableSkins) list.push_back("selectskin." + std::string(skin));
        for (const char* other :
             {"https://example.org/vordel/", "http://example.org/camera", "javascript:alert(1)", "file:///etc/passwd",
              "app-settings:", "100_user_manual.html#chapter2", "selectskin.vordel", "About", "http://exa%20mple.org/",
              "https://example.org/pages/about"})
            list.push_back(other);
        return list;
    }

    web::WebView& view() { return *controller().infoWindowWebView; }
    // Hiding is counted by its log line, not by alpha, since alpha can't tell one hide from two.
    std::size_t hides() const { return log.count("hiding info web view"); }

    fnd::LogCapture log;
    std::vector<std::string> opened;
    int settingsShown = 0;
    // A value no alpha can have, meaning that the settings handler has not run yet.
    double alphaWhenSettingsOpened = -1;
};

TEST_F(InfoWindowTest, CreationStylesTheViewAndLoadsTheWelcomePageRawAndHidden) {
    // The factor scales the margin and the inset but not the border or the corner radius. With a
    // factor of 2 the screen is 780 x 1688, and the frame starts at 36 and measures 708 x 1616.
    for (double f : {1.0, 2.0}) {
        for (const char* language : {"en", "fr"}) {
            fnd::Locale::setLanguageOverride(language);
            app::ViewController c({defaults, loop, documents(), bundle()});
            c.screenSize = {390 * f, 844 * f};
            c.iPadFactor = f;
            c.createInfoWebView();
            const web::WebView& v = *c.infoWindowWebView;
            EXPECT_EQ(v.frame(), cg::Rect(18 * f, 18 * f, 390 * f - 36 * f, 844 * f - 36 * f));
            EXPECT_EQ(v.alpha(), 0);
            EXPECT_EQ(*v.backgroundColor(), cg::Color::white(1.0, 0.2));
            EXPECT_TRUE(v.scalesPageToFit());
            EXPECT_EQ(v.contentInset(), cg::Insets(9 * f, 9 * f, 9 * f, 9 * f));
            EXPECT_EQ(v.layer().borderWidth(), 1);
            EXPECT_EQ(v.layer().cornerRadius(), 12);
            EXPECT_EQ(v.superview(), c.overlayPageView.get());
            const std::string welcome = std::string("00_welcome") + (language == std::string("fr") ? "_fr" : "") +
                                        ".html";
            // The controller's address is set as soon as the window is created, but the view's own
            // page address is read only after the loop has run the load.
            ASSERT_TRUE(c.theInfoWebViewURL);
            EXPECT_EQ(c.theInfoWebViewURL->lastPathComponent(), welcome);
            loop.runPending();
            EXPECT_EQ(v.pageURL()->lastPathComponent(), welcome);
            EXPECT_THAT(v.html(), testing::HasSubstr("<inApp_include:tip:>")) << "a request load is shown raw";
        }
    }
}

TEST_F(InfoWindowTest, RevealFadesInAndShowsTheWelcomePageExpandedEachTime) {
    // A language with a region must still choose the plain French pages and notes.
    fnd::Locale::setLanguageOverride("fr_CA");
    controller().createInfoWebView();
    loop.runPending();
    // The fade's final alpha can be read at once, while the page it loads arrives only when the
    // loop runs.
    controller().RevealInfoWebView();
    EXPECT_EQ(view().alpha(), 1);
    loop.runPending();
    EXPECT_THAT(view().html(), testing::HasSubstr("page 00_welcome_fr"));
    EXPECT_THAT(view().html(), testing::HasSubstr("astuce"));
    // A page loaded as text has the html folder as its address, not its own file. The closing
    // slash matters: without it a relative link would be resolved beside the folder and not inside
    // it.
    EXPECT_EQ(view().pageURL()->absoluteString(),
              fnd::Url::fileUrl(fs::absolute(bundle() / "html").string()).absoluteString() + "/");
    // Another page is put in place first, so that the second reveal can pass only by loading the
    // welcome page again.
    controller().loadInfoPageAsText("html/04_vicas");
    loop.runPending();
    controller().RevealInfoWebView();
    loop.runPending();
    EXPECT_EQ(view().alpha(), 1);
    EXPECT_THAT(view().html(), testing::HasSubstr("page 00_welcome_fr")) << "every reveal loads the welcome page";
    EXPECT_EQ(log.count("revealing info web view"), 2u);

    controller().HideInfoWebView();
    EXPECT_EQ(view().alpha(), 0);
    controller().HideInfoWebView();
    EXPECT_EQ(view().alpha(), 0);
    EXPECT_THAT(view().html(), testing::HasSubstr("page 00_welcome_fr")) << "hiding unloads nothing";
}

TEST_F(InfoWindowTest, TouchesPassThroughTheHiddenWindowOnly) {
    // Hit testing starts at the overlay, so it needs a frame that contains the points; otherwise
    // the touch on the revealed window would miss as well.
    controller().overlayPageView->setFrame(cg::Rect(0, 0, 390, 844));
    controller().createInfoWebView();
    loop.runPending();
    EXPECT_EQ(controller().overlayPageView->hitTest({200, 400}), nullptr);
    controller().RevealInfoWebView();
    loop.runPending();
    EXPECT_EQ(controller().overlayPageView->hitTest({200, 400}), controller().infoWindowWebView);
    // The window starts 18 points from the edge, so x = 5 falls in the margin and the touch goes
    // through.
    EXPECT_EQ(controller().overlayPageView->hitTest({5, 400}), nullptr) << "outside the window's margin";
}

TEST_F(InfoWindowTest, LoadByNameRevealsOnlyWhenAsked) {
    controller().createInfoWebView();
    controller().LoadHTMLPageWithPageFileNameEN("03_frameskins", false);
    loop.runPending();
    EXPECT_EQ(view().alpha(), 0);
    // The closing bracket is part of the text searched for, so the French twin, whose name goes on
    // with a suffix, would not match.
    EXPECT_THAT(view().html(), testing::HasSubstr("page 03_frameskins<"));
    EXPECT_EQ(controller().theInfoWebViewURL->lastPathComponent(), "03_frameskins.html");
    controller().LoadHTMLPageWithPageFileNameEN("02_filmulators", true);
    EXPECT_EQ(view().alpha(), 1);
    loop.runPending();
    EXPECT_THAT(view().html(), testing::HasSubstr("page 02_filmulators<"));
}

TEST_F(InfoWindowTest, AMissingPageKeepsThePageShownAndAnUnreadableOneShowsEmpty) {
    controller().createInfoWebView();
    loop.runPending();
    controller().loadInfoPageAsText("html/04_vicas");
    loop.runPending();
    const std::string shown = view().html();
    log.clear();
    // The three ways of loading are each tried with a missing page, and each must log the same
    // line, hence the count of 3. The controller forgets its address although the view keeps
    // showing the old page.
    controller().loadInfoPageAsText("html/missing");
    controller().loadInfoPageByRequest("html/missing");
    controller().LoadHTMLPageWithPageFileNameEN("missing", false);
    loop.runPending();
    EXPECT_EQ(view().html(), shown);
    EXPECT_FALSE(controller().theInfoWebViewURL);
    EXPECT_EQ(log.count("info page html/missing is missing from the bundle; the page shown stays"), 3u);

    // The byte E9 at the end of the text is not valid UTF-8. Unlike a missing file, this one is
    // found but can't be read as text, and the result is an empty page and not the previous one.
    writeFile(bundle() / "html" / "latin1.html", "caf\xE9");
    controller().loadInfoPageAsText("html/latin1");
    loop.runPending();
    EXPECT_EQ(view().html(), "");
}

// What one click did: hides, the settings page, addresses opened, the skin
// applied (as the skin application stores it), and the page then shown.
struct Effect {
    std::string href;
    std::size_t hides;
    int settings;
    bool openedOutside;
    std::string skin;   // "" when none is applied
    std::string shown;  // a text of the page shown afterwards ("" when it stays)
};

TEST_F(InfoWindowTest, TheLinkProtocolInBothLanguages) {
    // Rows follow the order of hrefs(). In the last column a hash marks where the language suffix
    // and the opening bracket of the next tag go, so "page 04_vicas#" is looked for as "page
    // 04_vicas<" in English and "page 04_vicas_fr<" in French.
    std::vector<Effect> table = {
        {"infoWindowWebView.close%20window", 1, 0, false, "", ""},
        {"preferences", 1, 1, false, "", ""},
        // The skin application hides the window, and the branch hides it again.
        {"remove%20skin", 2, 0, false, "vordel", ""},
        {"welcome", 0, 0, false, "", "page 00_welcome#"},
        // Only its named markers are expanded.
        {"set%20profiles", 0, 0, false, "",
         "<p>prefs</p><img src='vordel_x180px.png' width='180px'><inApp_include:tip:>"},
        {"user_manual", 0, 0, false, "", "page 100_user_manual#/p><p><inApp_include:tip:>"},
        {"insaturators", 0, 0, false, "", "page 01_insaturators#"},
        {"filmulators", 0, 0, false, "", "page 02_filmulators#"},
        {"about", 0, 0, false, "", "page 99_about_author#/p><p><inApp_include:tip:>"},
        {"frameskins", 0, 0, false, "", "page 03_frameskins#"},
        {"vicas", 0, 0, false, "", "page 04_vicas#"},
        {"camera_bag", 0, 0, false, "", "page 05_camera_bag#"},
    };
    for (auto skin : infopages::kSelectableSkins)
        table.push_back({"selectskin." + std::string(skin), 1, 0, false, std::string(skin), ""});
    for (const char* outside : {"https://example.org/vordel/", "http://example.org/camera"})
        table.push_back({outside, 1, 0, true, "", ""});
    for (const char* notOpened :
         {"javascript:alert(1)", "file:///etc/passwd", "app-settings:", "100_user_manual.html#chapter2",
          "selectskin.vordel", "About", "http://exa%20mple.org/"})
        table.push_back({notOpened, 1, 0, false, "", ""});
    // An address on the network whose last path component is a key runs that key.
    table.push_back(
        {"https://example.org/pages/about", 0, 0, false, "", "page 99_about_author#/p><p><inApp_include:tip:>"});
    // Equal lengths let one index serve both lists; inside the loop each link's address is also
    // checked against its row.
    ASSERT_EQ(table.size(), hrefs().size());

    for (const char* language : {"en", "fr"}) {
        fnd::Locale::setLanguageOverride(language);
        const std::string suffix = language == std::string("fr") ? "_fr" : "";
        controller().createInfoWebView();
        loop.runPending();
        for (std::size_t i = 0; i < table.size(); ++i) {
            const Effect& row = table[i];
            // Every click starts from the same page.
            controller().loadInfoPageAsText("html/00_welcome");
            loop.runPending();
            ASSERT_EQ(view().links().size(), table.size());
            ASSERT_EQ(view().links()[i].href, row.href);
            // The page's text is kept so that rows which load nothing can be checked for having
            // left it alone.
            const std::string before = view().html();
            // All records are cleared after the welcome page has loaded, so the counts below
            // belong to this one click.
            log.clear();
            opened.clear();
            settingsShown = 0;
            // The dash is no skin's name. If it is still there after the click no skin was stored,
            // which an old skin name could not show.
            defaults.setString("currentUISkin_0", "-");
            // An earlier row may have hidden the window, and each row must start with it visible
            // for the alpha check to mean anything.
            view().setAlpha(1);
            alphaWhenSettingsOpened = -1;

            // The view is told not to follow any link, since the controller does the work itself.
            // Page loads it starts are still waiting at this point, so the loop runs before the
            // results are read.
            EXPECT_FALSE(view().clickLink(i)) << row.href << ": every click is refused";
            loop.runPending();
            EXPECT_EQ(hides(), row.hides) << row.href << " " << language;
            EXPECT_EQ(settingsShown, row.settings) << row.href;
            EXPECT_EQ(view().alpha(), row.hides ? 0 : 1) << row.href << ": page loads leave the window shown";
            if (row.settings) {
                EXPECT_EQ(alphaWhenSettingsOpened, 0) << "the window hides before the settings page opens";
            }
            EXPECT_EQ(!opened.empty(), row.openedOutside) << row.href;
            if (row.openedOutside) {
                EXPECT_THAT(opened, testing::ElementsAre(row.href));
            }
            EXPECT_EQ(defaults.stringForKey("currentUISkin_0"), row.skin.empty() ? "-" : row.skin) << row.href;
            // Removing the skin stores one too, but without this log line; only the selectskin
            // rows that name a selectable skin are expected to write it.
            EXPECT_EQ(log.count("selecting skin"), row.href.starts_with("selectskin.") && !row.skin.empty() ? 1u : 0u)
                << row.href;
            // What remains after these conditions are the addresses that hide the window and do
            // nothing else. The close link also only hides, but it is a proper key and logs no
            // refusal, so it is left out by name.
            if (row.hides && !row.openedOutside && !row.settings && row.skin.empty() &&
                row.href.find("close") == std::string::npos) {
                const auto lines = log.lines();
                EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                        [](const std::string& l) { return l.starts_with("not opening "); }),
                          1)
                    << row.href << ": a refused address logs one line";
            }
            if (row.shown.empty()) {
                EXPECT_EQ(view().html(), before) << row.href;
            } else {
                std::string expected = row.shown;
                // Only the first hash is replaced. For the manual in French this gives "page
                // 100_user_manual_fr</p><p><inApp_include:tip:>", which also shows that its marker
                // was left raw.
                if (auto hash = expected.find('#'); hash != std::string::npos) expected.replace(hash, 1, suffix + "<");
                EXPECT_THAT(view().html(), testing::HasSubstr(expected)) << row.href << " " << language;
                // These pages are loaded by request and not as text. The second test also catches
                // the network address that ends in the same key, so that row is held to the same
                // rules.
                const bool requested = row.href == "user_manual" || row.href.ends_with("about");
                // Every page branch names French; the two requested pages name English too.
                if (language == std::string("fr")) {
                    EXPECT_TRUE(log.contains("Français")) << row.href;
                } else if (requested) {
                    EXPECT_TRUE(log.contains("English by default.")) << row.href;
                }
                // The profiles page is left out because its expected text doesn't begin with "page
                // ": one of its markers is meant to stay raw.
                if (!requested && row.shown.starts_with("page ")) {
                    // A text load shows its markers expanded, its notes in the device's language.
                    EXPECT_THAT(view().html(), testing::Not(testing::HasSubstr("<inApp_include:"))) << row.href;
                    const std::string note = language == std::string("fr") ? "astuce" : "tip";
                    EXPECT_THAT(view().html(), testing::HasSubstr("'>" + note + "</span>")) << row.href;
                }
                if (requested) {
                    // Requested raw with the protocol's cache policy and a 60 s time-out.
                    ASSERT_TRUE(view().request());
                    ASSERT_TRUE(view().request()->url && controller().theInfoWebViewURL);
                    // The view's request and the controller's own record must name the same file,
                    // so that neither is left pointing at an earlier page.
                    EXPECT_EQ(view().request()->url->absoluteString(),
                              controller().theInfoWebViewURL->absoluteString());
                    EXPECT_EQ(view().request()->cachePolicy, web::UrlRequestCachePolicy::UseProtocolCachePolicy);
                    EXPECT_EQ(view().request()->timeoutInterval, 60);
                }
            }
        }
    }
}

TEST_F(InfoWindowTest, NavigationsThatAreNoLinkClicksGoAhead) {
    controller().createInfoWebView();
    loop.runPending();
    // This address would hide the window if it were clicked. Sending it with every other kind of
    // navigation shows that the kind alone lets it through, and the count of hides must stay at
    // zero.
    const web::UrlRequest close =
        web::UrlRequest::requestWithURL(*fnd::Url::parse("file:///b/html/infoWindowWebView.close%20window"));
    for (auto type : {web::NavigationType::FormSubmitted, web::NavigationType::BackForward, web::NavigationType::Reload,
                      web::NavigationType::FormResubmitted, web::NavigationType::Other})
        EXPECT_TRUE(controller().webViewShouldStartLoadWithRequest(view(), close, type));
    // A click without an address has no key to decide on, so it is let through as well.
    EXPECT_TRUE(
        controller().webViewShouldStartLoadWithRequest(view(), web::UrlRequest{}, web::NavigationType::LinkClicked));
    EXPECT_EQ(hides(), 0u);
    // Both loads are started before the loop runs, and the later one must be the page shown at the
    // end.
    controller().loadInfoPageByRequest("html/99_about_author");
    controller().loadInfoPageAsText("html/04_vicas");
    loop.runPending();
    EXPECT_THAT(view().html(), testing::HasSubstr("page 04_vicas<")) << "the program's own loads are let through";
}

}  // namespace
