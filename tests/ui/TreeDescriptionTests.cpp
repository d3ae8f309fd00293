// The JSON description of a view tree, and finding views by their names.

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TreeDescription.h"

namespace ui {
namespace {

TEST(TreeDescription, DescribesViewsAndPlainLayersInOrder) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 200));
    auto panel = std::make_shared<View>(Rect(10, 20, 50, 60));
    panel->setName("panel");
    panel->setTag(7);
    panel->setAlpha(0.5);
    panel->layer().setZPosition(3);
    auto button = std::make_shared<Button>(Rect(5, 5, 20, 10));
    button->setName("list[0]");
    button->setTitle("go");
    button->setImage(img::Image::filled(2, 2, {255, 0, 0, 255}), ControlState::Normal, "pictures/red.png");
    auto shape = std::make_shared<ShapeLayer>();
    shape->setName("mask");
    shape->setFrame(Rect(1, 2, 3, 4));
    auto label = std::make_shared<Label>(Rect(0, 30, 40, 10));
    label->setText("hello");
    label->setHidden(true);
    auto picture = std::make_shared<ImageView>(Rect(0, 0, 10, 10));
    picture->setImage(img::Image::filled(1, 1, {0, 0, 0, 255}), "pictures/black.png");
    panel->addSubview(button);
    panel->layer().addSublayer(shape);
    panel->addSubview(label);
    root->addSubview(panel);
    root->addSubview(picture);
    // The button draws its title and image through parts of its own, which are not described.
    button->layoutIfNeeded();

    const nlohmann::json t = describeViewTree(*root);
    EXPECT_EQ(t["class"], "View");
    EXPECT_EQ(t["screen"], nlohmann::json({0, 0, 100, 200}));
    ASSERT_EQ(t["children"].size(), 2u);
    const nlohmann::json& p = t["children"][0];
    EXPECT_EQ(p["name"], "panel");
    EXPECT_EQ(p["tag"], 7);
    EXPECT_EQ(p["alpha"], 0.5);
    EXPECT_EQ(p["z"], 3);
    EXPECT_EQ(p["frame"], nlohmann::json({10, 20, 50, 60}));
    ASSERT_EQ(p["children"].size(), 3u);
    const nlohmann::json& b = p["children"][0];
    EXPECT_EQ(b["class"], "Button");
    EXPECT_EQ(b["name"], "list[0]");
    EXPECT_EQ(b["text"], "go");
    EXPECT_EQ(b["image"], "pictures/red.png");
    EXPECT_EQ(b["frame"], nlohmann::json({5, 5, 20, 10}));
    EXPECT_EQ(b["screen"], nlohmann::json({15, 25, 20, 10}));
    EXPECT_TRUE(b["children"].empty());
    EXPECT_EQ(p["children"][1]["class"], "ShapeLayer");
    EXPECT_EQ(p["children"][1]["name"], "mask");
    EXPECT_EQ(p["children"][1]["screen"], nlohmann::json({11, 22, 3, 4}));
    EXPECT_FALSE(p["children"][1].contains("tag"));
    EXPECT_EQ(p["children"][2]["text"], "hello");
    EXPECT_EQ(p["children"][2]["hidden"], true);
    EXPECT_EQ(t["children"][1]["image"], "pictures/black.png");
}

TEST(TreeDescription, ImagesSetWithoutANameAreNotNamed) {
    ImageView picture;
    picture.setImage(img::Image::filled(1, 1, {0, 0, 0, 255}), "pictures/black.png");
    picture.setImage(img::Image::filled(1, 1, {0, 0, 0, 255}));
    EXPECT_FALSE(describeViewTree(picture).contains("image"));
    Button button;
    button.setImage(img::Image::filled(1, 1, {0, 0, 0, 255}), ControlState::Normal, "a.png");
    button.setImage(img::Image::filled(1, 1, {0, 0, 0, 255}), ControlState::Selected, "b.png");
    EXPECT_EQ(button.currentImageName(), "a.png");
    button.setSelected(true);
    EXPECT_EQ(button.currentImageName(), "b.png");
    button.setImage(img::Image(), ControlState::Selected);
    EXPECT_EQ(button.currentImageName(), "a.png");
}

TEST(FindByName, FindsTheFirstViewOrLayerDepthFirst) {
    auto root = std::make_shared<View>();
    auto column = std::make_shared<View>();
    auto lens = std::make_shared<Button>();
    lens->setName("cameraLensActivationButton[1]");
    column->addSubview(lens);
    root->addSubview(column);
    auto preview = std::make_shared<Layer>();
    preview->setName("cameraLivePreviewLayer");
    column->layer().addSublayer(preview);
    EXPECT_EQ(root->findViewNamed("cameraLensActivationButton[1]"), lens.get());
    EXPECT_EQ(root->findViewNamed("cameraLensActivationButton[2]"), nullptr);
    EXPECT_EQ(root->findViewNamed(""), nullptr);
    EXPECT_EQ(root->layer().findLayerNamed("cameraLivePreviewLayer"), preview.get());
    EXPECT_EQ(root->layer().findLayerNamed("cameraLensActivationButton[1]"), &lens->layer());
}

}  // namespace
}  // namespace ui
