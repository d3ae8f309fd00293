/*
 * Covers the settings page from its JSON definition to the finished screen. The first tests read a
 * definition into entries and try the pure rules for the next choice and the stepped number. The
 * later ones show the page in a window, tap its buttons and look at both the store and the button
 * titles, then open it through its address in a whole program. The in-memory definition gives the
 * entries fixed positions 0 to 2, choice, toggle and number, on which the other tests rely.
 */
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "app/SettingsPage.h"
#include "app/SettingsPageView.h"
#include "platform/device/Application.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/TouchInjector.h"

namespace app {
namespace {

// Of the seven items the first three are good. The others each break one rule: no key, an unknown
// type, an empty list of values, and a bare number in place of an object. Only the border has
// French texts, so the GPS entry can show the fallback to English.
const char* kDefinition = R"({
  "title": "Settings", "title_fr": "Réglages",
  "items": [
    {"key": "frame_size_preference", "type": "choice", "title": "Border", "title_fr": "Bordure",
     "values": ["5_%", "10_%"], "value_titles": ["5 %", "10 %"], "value_titles_fr": ["5 pour cent", "10 pour cent"],
     "default": "5_%"},
    {"key": "save_GPS_coordinates", "type": "toggle", "title": "GPS", "default": false},
    {"key": "megapixel_photo_size_preference", "type": "number", "title": "Megapixels", "default": "24"},
    {"type": "choice", "values": ["a"]},
    {"key": "odd", "type": "slider"},
    {"key": "empty_choice", "type": "choice", "values": []},
    7
  ]
})";

SettingsPageDefinition definition(std::string_view language = "en") {
    // value() throws when the definition cannot be read, so a broken constant fails the calling
    // test at once.
    return readSettingsPageDefinition(kDefinition, language).value();
}

TEST(SettingsPage, ReadsEntriesInThePageLanguageAndLeavesOutBrokenOnes) {
    // The capture has to exist before the definition is read, because the complaints about
    // left-out entries are logged during the reading.
    fnd::LogCapture log;
    const SettingsPageDefinition english = definition();
    EXPECT_EQ(english.title, "Settings");
    ASSERT_EQ(english.entries.size(), 3u);
    EXPECT_EQ(english.entries[0].kind, SettingsPageEntry::Kind::Choice);
    EXPECT_EQ(english.entries[0].valueTitles, (std::vector<std::string>{"5 %", "10 %"}));
    EXPECT_EQ(english.entries[1].kind, SettingsPageEntry::Kind::Toggle);
    EXPECT_FALSE(english.entries[1].defaultToggle);
    EXPECT_EQ(english.entries[2].kind, SettingsPageEntry::Kind::Number);
    EXPECT_EQ(english.entries[2].defaultText, "24");
    EXPECT_TRUE(log.contains("settings page: odd has an unknown kind and is left out"));
    EXPECT_TRUE(log.contains("settings page: empty_choice offers no choice and is left out"));

    const SettingsPageDefinition french = definition("fr");
    EXPECT_EQ(french.title, "Réglages");
    EXPECT_EQ(french.entries[0].title, "Bordure");
    EXPECT_EQ(french.entries[0].valueTitles, (std::vector<std::string>{"5 pour cent", "10 pour cent"}));
    EXPECT_EQ(french.entries[1].title, "GPS");  // no French title: the English one

    // Well-formed JSON whose top level is an array is refused just like text that breaks off;
    // neither gives an empty page.
    EXPECT_FALSE(readSettingsPageDefinition("[1, 2]", "en"));
    EXPECT_FALSE(readSettingsPageDefinition("{ cut", "en"));
}

TEST(SettingsPage, TheBundlesDefinitionReadsWhole) {
    const std::optional<std::string> text =
        fnd::readFile(std::filesystem::path(VORDEL_BUNDLE_DIR) / "settings_page.json");
    ASSERT_TRUE(text);
    fnd::LogCapture log;
    const std::optional<SettingsPageDefinition> page = readSettingsPageDefinition(*text, "fr");
    ASSERT_TRUE(page);
    // A lower bound, so entries can be added to the bundle without touching this test. The empty
    // log then shows that reading the bundle's definition raised no complaint.
    EXPECT_GE(page->entries.size(), 9u);
    EXPECT_TRUE(log.lines().empty());
}

TEST(SettingsPage, ValueRules) {
    const SettingsPageDefinition page = definition();
    const SettingsPageEntry& choice = page.entries[0];
    const SettingsPageEntry& number = page.entries[2];
    struct Case {
        std::string current, next;
    };
    // The last value wraps round to the first. A stored value that is no longer offered goes to
    // "5_%", and its title further down is the raw value itself.
    for (const Case& c : {Case{"5_%", "10_%"}, Case{"10_%", "5_%"}, Case{"gone", "5_%"}})
        EXPECT_EQ(nextChoice(choice, c.current), c.next) << c.current;
    EXPECT_EQ(choiceTitle(choice, "10_%"), "10 %");
    EXPECT_EQ(choiceTitle(choice, "gone"), "gone");

    struct Step {
        std::string current;
        int direction;
        std::string result;
    };
    // The step is 1 below 100 and 100 from there up, but going down from exactly 100 takes 1: 100
    // becomes 99 and 3000 becomes 2900. Results stay within 1 and 1000000. Text that is no number
    // starts from the default, so "x" gives 24 + 1 = 25, and -5 is first raised to 1, which gives
    // 2.
    for (const Step& s : {Step{"24", +1, "25"}, Step{"24", -1, "23"}, Step{"1", -1, "1"}, Step{"99", +1, "100"},
                          Step{"100", +1, "200"}, Step{"100", -1, "99"}, Step{"3000", -1, "2900"}, Step{"x", +1, "25"},
                          Step{"-5", +1, "2"}, Step{"1000000", +1, "1000000"}})
        EXPECT_EQ(steppedNumber(number, s.current, s.direction), s.result) << s.current << " " << s.direction;
}

TEST(SettingsPage, TapsEditTheStoreAndDoneHidesThePage) {
    fnd::RunLoop loop;
    fnd::RunLoop::ScopedMain main(loop);
    fnd::UserDefaults store;
    auto page = std::make_shared<SettingsPageView>(store, definition());
    ui::Window window(ui::Rect(0, 0, 390, 844), &loop);
    auto root = std::make_shared<ui::View>();
    window.setRootView(root);
    // The page must hang in the window's tree before the taps, since the injector sends its
    // touches through the window.
    root->addSubview(page);
    EXPECT_TRUE(page->isHidden());
    page->show(ui::Rect(0, 0, 390, 844));
    ASSERT_FALSE(page->isHidden());
    EXPECT_EQ(page->valueButton("frame_size_preference")->currentTitle(), "5 %");
    EXPECT_EQ(page->valueButton("save_GPS_coordinates")->currentTitle(), "Off");

    ui::TouchInjector touches(window);
    touches.tap(*page->valueButton("frame_size_preference"));
    touches.tap(*page->valueButton("save_GPS_coordinates"));
    // Two taps show that each step starts from the value just stored: 24, 25, 26. Starting from
    // the default each time would end at 25.
    touches.tap(*page->stepButton("megapixel_photo_size_preference", +1));
    touches.tap(*page->stepButton("megapixel_photo_size_preference", +1));
    // The store receives the raw value "10_%", while the button shows its title "10 %".
    EXPECT_EQ(store.stringForKey("frame_size_preference"), "10_%");
    EXPECT_TRUE(store.boolForKey("save_GPS_coordinates"));
    EXPECT_EQ(store.stringForKey("megapixel_photo_size_preference"), "26");
    EXPECT_EQ(page->valueButton("frame_size_preference")->currentTitle(), "10 %");
    EXPECT_EQ(page->valueButton("save_GPS_coordinates")->currentTitle(), "On");
    EXPECT_EQ(page->valueButton("megapixel_photo_size_preference")->currentTitle(), "26");

    // The button is reached by position, here 334, 60 on a page 390 wide, so moving it in the
    // layout means changing this point as well.
    touches.tap(ui::Point{390 - 16 - 40, 60});  // "Done"
    EXPECT_TRUE(page->isHidden());
}

TEST(SettingsPage, TheSettingsAddressOpensThePageOverTheScreen) {
    vordel::TemporaryFolder home;
    vordel::Program program(vordel::testSetup(home.path()));
    program.start();
    const std::shared_ptr<SettingsPageView>& page = program.controller().applicationSettingsPageView();
    EXPECT_EQ(page->superview(), program.window().rootView().get());
    EXPECT_GE(page->definition().entries.size(), 9u);  // the bundle's definition
    EXPECT_TRUE(page->isHidden());
    EXPECT_TRUE(dev::Application::shared().openURL(*fnd::Url::parse(dev::kOpenSettingsURLString)));
    EXPECT_FALSE(page->isHidden());
    EXPECT_EQ(page->frame(), ui::Rect(0, 0, 390, 844));
    // The last subview is drawn over its siblings, so opening the page must leave it at the end of
    // the root's list.
    EXPECT_EQ(program.window().rootView()->subviews().back(), page);
}

}  // namespace
}  // namespace app
