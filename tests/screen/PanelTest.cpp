// The frameskin and filmulator panel's contents and the frameskin buttons' state.

#include <gtest/gtest.h>

#include <fstream>
#include "ScreenFixture.h"

#include "platform/image/Image.h"
#include "screen/MarkerText.h"

namespace screentest {
namespace {

// The same tag opens and closes a value, and text before the first one is skipped, as with the "a"
// pair in the second case. A tag that is never closed counts as missing and gives nullopt, not the
// rest of the text.
TEST(MarkerText, ValueBetweenTheFirstTwoTags) {
    EXPECT_EQ(screen::markerValue("#description#Fast film#description#", "description"), "Fast film");
    EXPECT_EQ(screen::markerValue("#a#1#a#\n#description#x#description#", "description"), "x");
    EXPECT_EQ(screen::markerValue("#description#open", "description"), std::nullopt);
    EXPECT_EQ(screen::markerValue("---", "description"), std::nullopt);
}

TEST_F(ScreenTest, PanelShowsTheFilmulatorsLogoAndDescription) {
    app::ViewController& c = built(kPhone);
    EXPECT_EQ(c.filmulatorLogoButton->currentImageName(), "filmulators/monique/logo.jpg");
    c.currentFilmulatorIndex = 0;  // "KD T32" of the kaddo family
    // Setting the index does not redraw the panel by itself; the logo and description are read
    // again in this call.
    c.refreshFilmulatorPanelInfo();
    EXPECT_EQ(c.filmulatorLogoButton->currentImageName(), "filmulators/kaddo/logo.jpg");
    // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
    // rest of the description free.
    EXPECT_EQ(c.filmulatorDescriptionTextView->text().rfind("Teem 3200", 0), 0u);
    // A film without an info text shows "-".
    c.outputPresetFilmulatorTypesMatrix[0][0] = "no such film";
    // The film name is looked up in the matrix at each refresh, so the changed entry takes effect
    // with the index still at 0.
    c.refreshFilmulatorPanelInfo();
    EXPECT_EQ(c.filmulatorDescriptionTextView->text(), "-");
}

TEST_F(ScreenTest, FrameskinButtonsFollowTheMultiOutputsBorder) {
    app::ViewController& c = built(kPhone);
    struct Case {
        const char* border;
        bool selected;
        const char* symbol;
    };
    // The order matters, since one controller runs through the cases: "double" expects exactly the
    // state that "skin" left behind.
    for (const Case& k : {Case{"simple", true, "squareshape.squareshape.dashed"}, Case{"none", false, nullptr},
                          Case{"skin", true, "squareshape.dashed.squareshape"},
                          // A value of no known kind changes nothing.
                          Case{"double", true, "squareshape.dashed.squareshape"}}) {
        SCOPED_TRACE(k.border);
        defaults().setString("multiPhotoBorder_preset1", k.border);
        c.refreshFrameskinButtons();
        EXPECT_EQ(c.frameskinButton->isSelected(), k.selected);
        EXPECT_EQ(c.currentPictureFrameskinButton->isSelected(), k.selected);
        // A null symbol means that the case says nothing about the image: with "none" only the
        // selection is checked.
        if (k.symbol) {
            EXPECT_EQ(c.frameskinButton->currentImageName(), k.symbol);
        }
    }
    // With no stored border the buttons, selected since the "skin" case, are still expected to be
    // selected.
    defaults().removeObjectForKey("multiPhotoBorder_preset1");
    c.refreshFrameskinButtons();
    EXPECT_TRUE(c.frameskinButton->isSelected());
}

}  // namespace
}  // namespace screentest

namespace screentest {
namespace {

// A bundle whose sample photo is a few pixels, so the examples are quick to treat.
fs::path bundleWithSmallSample(const fs::path& home) {
    const fs::path bundle = home / "small-bundle";
    fs::create_directories(bundle);
    std::optional<std::vector<std::uint8_t>> png = img::encodePNG(img::Image::filled(8, 6, {200, 120, 40, 255}));
    EXPECT_TRUE(png);
    // Binary mode keeps the encoded bytes unchanged. The stream is a temporary, so it is closed at
    // the end of this statement and the file is complete before the path is returned.
    std::ofstream(bundle / "back_wide.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    return bundle;
}

TEST_F(ScreenTest, ExamplesUnderTheTriggerShowOnlyForAnOutputOnWithASkinBorder) {
    app::ViewController& c = built(kPhone, bundleWithSmallSample(home()));
    defaults().setString("frameFilmSkin_preset1", "paula6");
    // In `states` index 0 is the multi output and index 1 the separate one. `alpha` is 1 only if
    // an output that is on has the "skin" border itself: in the second case multi has the border
    // but is off, and separate is on with "simple", so the result is 0.
    struct Case {
        const char* name;
        const char* multiBorder;
        const char* separateBorder;
        std::vector<std::optional<std::string>> states;
        double alpha;
    };
    const Case cases[] = {
        {"multi on with a skin border", "skin", "simple", {"on", "off"}, 1},
        {"multi off with a skin border", "skin", "simple", {"off", "on"}, 0},
        {"separate on with a skin border", "simple", "skin", {"off", "on"}, 1},
        {"no skin border", "simple", "none", {"on", "on"}, 0},
    };
    // Both borders and both states are set anew in each pass, so no case leans on the one before
    // it.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        defaults().setString("multiPhotoBorder_preset1", k.multiBorder);
        defaults().setString("separatePhotoBorder_preset1", k.separateBorder);
        c.cameraOutputModesState = k.states;
        c.refreshFrameskinFilmulatorExample();
        // The pictures are expected even in the cases with alpha 0: the example is made either
        // way, and only its opacity hides it.
        EXPECT_TRUE(c.frameskinFilmulatorExamplePhotoButton->currentImage().hasBitmap());
        EXPECT_TRUE(c.frameskinFilmulatorPreviewImageView->hasImage());
        EXPECT_EQ(c.frameskinFilmulatorPreviewImageView->alpha(), k.alpha);
    }
}

}  // namespace
}  // namespace screentest
