// The image layers: their state machine, the blend weights and the blend file.

#include "editor/LayerStates.h"
#include "tests/editor/EditorFixture.h"

namespace editortest {
namespace {

using editor::LayerState;

TEST(LayerStatesTest, StoreSwitchAndClear) {
    // The first flag says that a picture is stored, the second that the layer is selected.
    const LayerState empty{}, stored{true, true}, storedOff{true, false};
    struct Case {
        LayerState before, switched, afterStore;
        bool storeSelects;
    };
    // An empty layer cannot be switched on. A store ends stored and selected from any state, and
    // counts as selecting the layer only when it was not selected before.
    const Case cases[] = {
        {empty, empty, stored, true},
        {stored, storedOff, stored, false},
        {storedOff, stored, stored, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editor::switchedLayer(c.before), c.switched);
        EXPECT_EQ(editor::storedLayer(c.before), c.afterStore);
        EXPECT_EQ(editor::storeSelectsLayer(c.before), c.storeSelects);
        EXPECT_EQ(editor::clearedLayer(c.before), empty);
    }
}

// The weights are those of the base and the three layers, from the bottom up. Each selected layer
// takes the given opacity and scales everything below it by the rest, so a row sums to 1. Halves
// are exact in binary, which allows plain equality.
TEST(LayerStatesTest, BlendWeights) {
    struct Case {
        std::array<bool, 3> selected;
        std::array<double, 4> weights;
    };
    // With all three selected the base goes 1, 0.5, 0.25, 0.125, while the last layer keeps 0.5.
    // In the final row the first layer is skipped, so the base is halved only twice and ends at
    // 0.25.
    const Case cases[] = {
        {{false, false, false}, {1, 0, 0, 0}},
        {{true, false, false}, {0.5, 0.5, 0, 0}},
        {{true, true, true}, {0.125, 0.125, 0.25, 0.5}},
        {{false, true, true}, {0.25, 0, 0.25, 0.5}},
    };
    for (const Case& c : cases) EXPECT_EQ(editor::blendWeights(c.selected, 0.5), c.weights);
}

TEST_F(EditorTest, StoredLayersBlendOverTheRenderAndTheTransmodifierShowsIt) {
    writeTwoPhotoCapture();
    app::ViewController& c = controller();
    log.clear();
    c.SwitchTransmodifierButton();
    EXPECT_FALSE(c.currentPictureTransmodifierButton->isSelected()) << "no layer stored yet";
    EXPECT_TRUE(c.editorProcessActivityIndicator->isAnimating()) << "a render is scheduled instead";
    loop.runFor(0.2);
    const std::string first = c.lastEditorCacheFileName;
    // The blend file is written after this render although no layer is stored yet.
    EXPECT_TRUE(log.contains("could save image cmliwin"));

    // The long press stores the name of the last cached render, so a render must have finished
    // before it.
    longPress([&](ui::GestureRecognizer& press) { c.SetLayerPicture1WithSender(press); });
    EXPECT_EQ(c.layer1FileName, first);
    EXPECT_TRUE(c.currentPictureLayer1Button->isSelected());
    EXPECT_EQ(c.currentPictureLayer1Button->backgroundColor(), cg::Color::green());

    c.SwitchLayer1Button();
    EXPECT_FALSE(c.currentPictureLayer1Button->isSelected());
    c.SwitchLayer1Button();
    EXPECT_TRUE(c.currentPictureLayer1Button->isSelected());

    // The same switch that was refused above now turns on, because a layer is stored.
    c.SwitchTransmodifierButton();
    EXPECT_TRUE(c.currentPictureTransmodifierButton->isSelected());
    EXPECT_TRUE(fs::exists(documents() / "image_cache/multiImage.image"));
    // Base and layer are the same joined picture, two crops of 6 pixels, so the blend keeps its
    // width of 12.
    EXPECT_EQ(shown().pixelWidth(), 12);

    c.ClearTransmodifierLayers();
    EXPECT_FALSE(c.currentPictureTransmodifierButton->isSelected());
    EXPECT_EQ(c.layer1FileName, first) << "a clear keeps the file name";
    // The stored flag decides this, not the file name that is still there.
    c.SwitchLayer1Button();
    EXPECT_FALSE(c.currentPictureLayer1Button->isSelected()) << "a cleared layer needs a new store";
}

TEST_F(EditorTest, ABlendWithoutACachedBaseUsesThePictureShown) {
    app::ViewController& c = controller();
    // No file of this name exists yet, so the blend has to save the picture shown under it and use
    // that as its base.
    c.lastEditorCacheFileName = "250314-093015";
    c.wholeScreenEditorViewButton->setImage(img::Image::filled(5, 4, {200, 10, 10, 255}));
    c.recalculateTransmodulatedImage(c.lastEditorCacheFileName);
    EXPECT_TRUE(fs::exists(documents() / "image_cache/250314-093015.image"));
    const img::Image blend = c.loadCachedImage("multiImage.image", "image_cache");
    // The odd size of 5 x 4 identifies the picture set above as the source of the blend.
    EXPECT_EQ(blend.pixelWidth(), 5);
    EXPECT_EQ(blend.pixelHeight(), 4);
}

}  // namespace
}  // namespace editortest
