// Preset links out (the text and its opening) and in (the query items).

#include "AppFixture.h"
#include "app/AppDelegate.h"
#include "app/PresetLink.h"
#include "app/TableLookups.h"
#include "platform/device/Application.h"
#include "platform/foundation/Log.h"

namespace apptest {
namespace {

// The text is built from plain arguments, so no controller is needed. The single strength is
// written twice, as irm and as frm.
TEST(PresetLinkText, ExportForms) {
    struct Case {
        const char* ir;
        float strength;
        const char* fr;
        const char* query;
    };
    // Strengths keep at least one decimal, so 1 becomes "1.0", and 0.25 is not rounded. Names are
    // escaped byte by byte: a space becomes %20, and the two UTF-8 bytes of an accented letter
    // become %C3%A9.
    const Case cases[] = {
        {"bomber baba", 0.5f, "KD T32", "ir=bomber%20baba&irm=0.5&fr=KD%20T32&frm=0.5"},
        {"dolce", 1.0f, "none", "ir=dolce&irm=1.0&fr=none&frm=1.0"},
        {"nerve", 0.7f, "KD T32", "ir=nerve&irm=0.7&fr=KD%20T32&frm=0.7"},
        {"none", 0.0f, "none", "ir=none&irm=0.0&fr=none&frm=0.0"},
        {"\xC3\xA9t\xC3\xA9", 0.25f, "x", "ir=%C3%A9t%C3%A9&irm=0.25&fr=x&frm=0.25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::presetLinkText("www.vordel.app", c.ir, c.strength, c.fr),
                  std::string("http://www.vordel.app/pst?") + c.query);
}

TEST(PresetLinkText, ShuffleNames) {
    // For "shuffle" the link carries the name drawn last, so whoever opens it gets the same
    // treatment and not a new draw. For other names the drawn one is ignored.
    EXPECT_EQ(app::exportedTreatmentName("shuffle", "dolce"), "dolce");
    EXPECT_EQ(app::exportedTreatmentName("shuffle", ""), "shuffle") << "nothing drawn yet";
    EXPECT_EQ(app::exportedTreatmentName("nerve", "dolce"), "nerve");
}

TEST(PresetLinkItems, FirstValueOfEachNameAndFiniteStrengths) {
    using Items = std::vector<fnd::QueryItem>;
    // The second "ir" does not replace the first, and "IR" is not taken for "ir" because names are
    // matched by case.
    const app::PresetLinkValues twice =
        app::readPresetLinkItems(Items{{"ir", "dolce"}, {"ir", "nerve"}, {"irm", "0.3"}, {"IR", "x"}});
    EXPECT_EQ(twice.insaturator, "dolce");
    EXPECT_EQ(twice.insaturatorStrength, 0.3f);
    EXPECT_FALSE(twice.filmulator);
    // A strength counts only if the whole text is a finite float. "1e99" is a valid number but
    // lies beyond the float range, so it is refused like "inf".
    for (const char* bad : {"nan", "inf", "-inf", "", "0.5x", "abc", "1e99"})
        EXPECT_FALSE(app::readPresetLinkItems(Items{{"irm", bad}}).insaturatorStrength) << bad;
    // Reading does not limit the size: 7.5 comes through as it is, and any cap is left to the
    // slider.
    EXPECT_EQ(app::readPresetLinkItems(Items{{"irm", "7.5"}}).insaturatorStrength, 7.5f);
    EXPECT_FALSE(app::readPresetLinkItems(Items{{"irm", std::nullopt}}).insaturatorStrength);
}

// A link as the platform opens the program with it: through the delegate,
// whose root controller is `vc`. Text that is no URL never reaches the delegate.
bool openLink(app::ViewController& vc, const std::string& text, std::optional<std::string> source) {
    const std::optional<fnd::Url> url = fnd::Url::parse(text);
    if (!url) return false;
    app::AppDelegate delegate;
    // The delegate gets a plain pointer to a controller that belongs to the caller and outlives
    // this call.
    delegate.setRootViewController(&vc);
    std::map<std::string, std::string> options;
    // Without a source the option is left out rather than set to an empty text; that is the case
    // logged as "Unknown".
    if (source) options[app::kOpenURLSourceApplication] = *source;
    return delegate.applicationOpenURL(*url, options);
}

class PresetLinkTest : public AppTest {
protected:
    // The export test installs a launcher that refers to its own local list. Resetting the shared
    // application keeps that launcher from being called once the list is gone.
    ~PresetLinkTest() override { dev::Application::shared().reset(); }
    // The lookup result is dereferenced unchecked, so the name must be in the controller's table.
    // The same holds for filmRow.
    int insaturatorRow(const char* name) {
        return *app::indexOfNamedPresetRow(controller().insaturatorPresetNames, name);
    }
    int filmRow(const char* name) {
        return *app::indexOfNamedPresetRow(controller().outputPresetFilmulatorTypesMatrix, name);
    }
    void outputs(const char* multi, const char* separate) {
        controller().cameraOutputModesState = {std::string(multi), std::string(separate)};
    }
};

TEST_F(PresetLinkTest, ExportOpensTheWebLinkOnTheSettingsHost) {
    app::ViewController& vc = controller();
    std::vector<std::string> opened;
    // The launcher records the address instead of opening it, and its return value is what ends up
    // in the "Open url : true" log line.
    dev::Application::shared().setUrlLauncher([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    vc.currentFilterPresetNumber = insaturatorRow("bomber baba");
    vc.currentFilmulatorIndex = filmRow("KD T32");
    vc.variatorSliderValue = 0.5f;
    fnd::LogCapture log;
    vc.ExportPresetToURL();
    // The opening is given a turn of the main loop before the result is read.
    loop.runFor(0.01);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "http://www.vordel.app/pst?ir=bomber%20baba&irm=0.5&fr=KD%20T32&frm=0.5");
    EXPECT_TRUE(log.contains("exporting"));
    EXPECT_TRUE(log.contains("Open url : true"));

    // A stored host replaces the built-in one. The film selection is left from the first export,
    // so "KD T32" appears again, while "shuffle" is exported as the drawn "dolce".
    defaults.setString("preset_link_host", "presets.example.org");
    vc.currentFilterPresetNumber = insaturatorRow("shuffle");
    vc.lastShuffleInsaturatorName = "dolce";
    vc.variatorSliderValue = 1.0f;
    vc.ExportPresetToURL();
    loop.runFor(0.01);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], "http://presets.example.org/pst?ir=dolce&irm=1.0&fr=KD%20T32&frm=1.0");

    defaults.setString("preset_link_host", "bad host");  // no openable address: nothing happens
    vc.ExportPresetToURL();
    loop.runFor(0.01);
    EXPECT_EQ(opened.size(), 2u);
}

// Each link is opened on a fresh controller, then checked in the selection, the strength, the
// slider and the stored film keys.
TEST_F(PresetLinkTest, ImportTable) {
    struct Case {
        const char* link;
        const char* multi;
        const char* separate;
        const char* ir;  // expected insaturator row name
        bool bypass;
        float strength;
        const char* film;  // expected filmulator row name
        const char* separateName;
        const char* multiName;
        const char* states;
    };
    // The name keys follow the outputs that are on: with separate off, its name stays "no". The
    // two state keys follow the film alone and are "on" for a known film even when both outputs
    // are off. A link with ir=none turns the bypass on, while a missing or unknown ir leaves it
    // off.
    const Case cases[] = {
        {"vordel://pst?ir=dolce&irm=0.3&fr=KD%20T32&frm=0.3", "on", "on", "dolce", false, 0.3f, "KD T32", "KD T32",
         "KD T32", "on"},
        {"http://www.vordel.app/pst?ir=none&irm=0.5&fr=none&frm=0.5", "on", "on", "none", true, 0.5f, "no", "no", "no",
         "off"},
        {"vordel://pst?ir=nerve&irm=1.0&fr=KD%20T32&frm=1", "on", "off", "nerve", false, 1.0f, "KD T32", "no", "KD T32",
         "on"},
        {"vordel://pst?ir=nerve&irm=7&fr=KD%20T32", "off", "off", "nerve", false, 7.0f, "KD T32", "no", "no", "on"},
        // Broken keys are left out, the valid ones apply.
        {"vordel://pst?ir=unknown&irm=nan&fr=KD%20T32&frm=0.1", "on", "on", "none", false, 1.0f, "KD T32", "KD T32",
         "KD T32", "on"},
        {"vordel://pst?ir=dolce&irm=0.2&fr=nonsense", "on", "on", "dolce", false, 0.2f, "no", "no", "no", "off"},
        {"vordel://pst?irm=0.4", "on", "on", "none", false, 0.4f, "no", "no", "no", "off"},
    };
    for (const Case& c : cases) {
        // Opening a link writes these keys to the store shared by all rows, so they are put back
        // first. Otherwise a film taken from one link could pass as the result of the next.
        defaults.removeObjectForKey("insaturator_0");
        for (const char* key : {"separatePhotoFilmulatorName_preset1", "multiPhotoFilmulatorName_preset1"})
            defaults.setString(key, "no");
        for (const char* key : {"separatePhotoFilmulatorState_preset1", "multiPhotoFilmulatorState_preset1"})
            defaults.setString(key, "off");
        app::ViewController vc(app::AppEnvironment{defaults, loop, documents(), bundle()});
        vc.cameraOutputModesState = {std::string(c.multi), std::string(c.separate)};
        // Starts the slider at the controller's strength. A link with an unusable irm changes
        // neither, and both must still agree afterwards at 1.0.
        vc.variatorSlider->setValue(vc.variatorSliderValue);
        ASSERT_TRUE(openLink(vc, c.link, "test")) << c.link;
        EXPECT_EQ(vc.insaturatorPresetNames[vc.currentFilterPresetNumber][0], c.ir) << c.link;
        EXPECT_EQ(vc.inputSaturatorBypass, c.bypass) << c.link;
        EXPECT_EQ(vc.variatorSliderValue, c.strength) << c.link;
        // With irm=7 the controller keeps 7.0 while the slider stops at its maximum, so the two
        // may differ.
        EXPECT_EQ(vc.variatorSlider->value(), std::min(c.strength, vc.variatorSlider->maximumValue())) << c.link;
        const bool filmChanged = std::string(c.film) != "no";
        // A case that expects "no" means that row 0 is selected, and its name is read from the
        // table instead of being written out here.
        EXPECT_EQ(vc.outputPresetFilmulatorTypesMatrix[vc.currentFilmulatorIndex][0],
                  filmChanged ? c.film : vc.outputPresetFilmulatorTypesMatrix[0][0])
            << c.link;
        EXPECT_EQ(defaults.stringForKey("separatePhotoFilmulatorName_preset1"), c.separateName) << c.link;
        EXPECT_EQ(defaults.stringForKey("multiPhotoFilmulatorName_preset1"), c.multiName) << c.link;
        EXPECT_EQ(defaults.stringForKey("separatePhotoFilmulatorState_preset1"), c.states) << c.link;
        EXPECT_EQ(defaults.stringForKey("multiPhotoFilmulatorState_preset1"), c.states) << c.link;
        // Where the link named no usable insaturator, nothing is required of the key that was
        // removed at the start of the round.
        if (std::string(c.ir) != "none" || c.bypass) {
            EXPECT_EQ(defaults.integerForKey("insaturator_0"), vc.currentFilterPresetNumber) << c.link;
        }
    }
}

TEST_F(PresetLinkTest, LinksThatAreNotTaken) {
    app::ViewController& vc = controller();
    // These texts fail to parse, so the helper returns before a delegate exists and there is no
    // log to check.
    for (const char* link : {"", "not a url"}) EXPECT_FALSE(openLink(vc, link, std::nullopt)) << link;
    // These do parse and reach the delegate, which refuses them: the first two carry no query, and
    // the third has a query but nothing before it.
    for (const char* link : {"vordel://pst", "http://www.vordel.app/pst", "vordel:?ir=dolce"}) {
        fnd::LogCapture log;
        EXPECT_FALSE(openLink(vc, link, std::nullopt)) << link;
        EXPECT_TRUE(log.contains("Invalid URL or path missing")) << link;
        EXPECT_TRUE(log.contains("source application = Unknown"));
    }
    // A refused link must leave the controller at its starting selection and strength.
    EXPECT_EQ(vc.currentFilterPresetNumber, 0);
    EXPECT_EQ(vc.variatorSliderValue, 1.0f);
}

}  // namespace
}  // namespace apptest
