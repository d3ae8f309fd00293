// A page drawn by the web view: its layout's boxes and link rectangles, large
// areas probed by pixel (never text), scrolling, and taps on a link's
// rectangle reaching the delegate as the same click that clickLink asks.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/image/Image.h"
#include "platform/ui/Render.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "tests/foundation/TempFolder.h"

namespace web {
namespace {

namespace fs = std::filesystem;

struct Clicks : WebViewDelegate {
    std::vector<std::pair<std::string, NavigationType>> asked;
    bool webViewShouldStartLoadWithRequest(WebView&, const UrlRequest& request, NavigationType type) override {
        asked.emplace_back(request.url ? request.url->absoluteString() : "(none)", type);
        return type != NavigationType::LinkClicked;
    }
};

// Two blocks of known colour and size, a text link, a button-like link and
// pictures: one from the bundle, one from outside it that must not load.
const char* const kPage = R"(<!DOCTYPE html><html><head><style>
body { margin: 0; padding: 10px; background: #204060; font-size: 15px; }
.red { height: 200px; background: #ff0000; }
.green { height: 300px; margin-top: 20px; background: #00ff00; border: 4px solid #0000ff; border-radius: 12px; }
.button { display: inline-block; padding: 4px 10px; background: #ffffff; color: #000000; }
</style></head><body>
<div class="red"></div>
<p>Read <a href="welcome">the welcome page</a> first.</p>
<p><a class="button" href="set%20profiles">profiles</a></p>
<p><img src="pic.png" width="40" height="30"><img src="../../outside.png" width="40" height="30"></p>
<div class="green"></div>
</body></html>)";

class PageDrawingTest : public ::testing::Test {
protected:
    PageDrawingTest() {
        fs::create_directories(bundle / "html");
        fnd::writeFileAtomically(bundle / "html" / "page.html", kPage);
        auto picture = img::encodePNG(img::Image::filled(4, 3, {255, 255, 0, 255}));
        fnd::writeFileAtomically(bundle / "html" / "pic.png", std::string(picture->begin(), picture->end()));
        view->setDelegate(&clicks);
        view->setFrame(ui::Rect(0, 0, 300, 400));
        view->setContentInset({9, 9, 9, 9});
        view->setBackgroundColor(ui::Color::white());
        window->setRootView(view);
        view->loadRequest(UrlRequest::requestWithURL(fnd::Url::fileUrl((bundle / "html" / "page.html").string())));
        loop.runPending();
    }

    // The colour of the rendered view at a point of its bounds (scale 2).
    img::Pixel at(const img::Image& image, double x, double y) const {
        const ui::Rect b = view->bounds();
        return image.pixel(static_cast<int>((x - b.origin.x) * 2), static_cast<int>((y - b.origin.y) * 2));
    }

    fnd::RunLoop loop{std::make_shared<fnd::VirtualClock>()};
    fnd::RunLoop::ScopedMain scopedMain{loop};
    fnd::testing::TempFolder bundle;
    Clicks clicks;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect(0, 0, 300, 400), &loop);
    std::shared_ptr<WebView> view = std::make_shared<WebView>(bundle.path());
};

MATCHER_P3(IsColour, r, g, b, "") {
    return std::abs(arg.r - r) <= 2 && std::abs(arg.g - g) <= 2 && std::abs(arg.b - b) <= 2;
}

TEST_F(PageDrawingTest, LaysThePageOutInTheWidthTheInsetsLeave) {
    const ui::Size size = view->pageSize();
    EXPECT_EQ(size.width, 300 - 18);
    // Padding, the red block, two paragraphs of text, pictures, the green block with its border.
    EXPECT_GT(size.height, 10 + 200 + 20 + 308 + 10 + 40);
    EXPECT_LT(size.height, 900);
    EXPECT_EQ(view->contentSize(), size);
    EXPECT_EQ(view->contentOffset(), ui::Point(-9, -9)) << "a new page starts at its top";
    EXPECT_EQ(view->maximumContentOffset().y, size.height + 9 - 400);
}

TEST_F(PageDrawingTest, ListsEveryLinkWithItsRectangles) {
    const auto links = view->linkBoxes();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].href, "welcome");
    EXPECT_EQ(links[1].href, "set%20profiles");
    for (const auto& link : links) {
        ASSERT_FALSE(link.rects.empty()) << link.href;
        for (const auto& r : link.rects) {
            EXPECT_GT(r.y(), 10 + 200) << "below the red block: " << link.href;
            EXPECT_LT(r.maxY(), 10 + 200 + 200) << link.href;
            EXPECT_GE(r.x(), 10) << link.href;
            EXPECT_LE(r.maxX(), 282 - 10) << link.href;
            EXPECT_GT(r.height(), 12) << link.href;
        }
    }
    // The text link sits after "Read " on its line; the button is a box with its padding.
    EXPECT_GT(links[0].rects[0].x(), 20);
    EXPECT_GT(links[0].rects[0].width(), 60);
    EXPECT_EQ(links[1].rects.size(), 1u);
    EXPECT_GT(links[1].rects[0].width(), 20 + 30);
    EXPECT_GT(links[1].rects[0].y(), links[0].rects.back().maxY());
}

TEST_F(PageDrawingTest, DrawsTheBlocksWhereTheLayoutPutThem) {
    const img::Image image = ui::renderView(*view, 2.0);
    ASSERT_EQ(image.pixelWidth(), 600);
    ASSERT_EQ(image.pixelHeight(), 800);
    // Content coordinates: the page's origin is (0, 0), the view shows from (-9, -9).
    EXPECT_THAT(at(image, -5, -5), IsColour(255, 255, 255)) << "the inset shows the view's background";
    EXPECT_THAT(at(image, 5, 100), IsColour(0x20, 0x40, 0x60)) << "the body's padding";
    EXPECT_THAT(at(image, 140, 110), IsColour(255, 0, 0));
    EXPECT_THAT(at(image, 140, 205), IsColour(255, 0, 0));
    EXPECT_THAT(at(image, 140, 215), IsColour(0x20, 0x40, 0x60));
    const auto button = view->linkBoxes()[1].rects[0];
    EXPECT_THAT(at(image, button.x() + 3, button.y() + 2), IsColour(255, 255, 255)) << "the button's background";
}

TEST_F(PageDrawingTest, ShowsPicturesOfTheBundleOnly) {
    const img::Image image = ui::renderView(*view, 2.0);
    const auto button = view->linkBoxes()[1].rects[0];
    // The pictures' paragraph follows the button's; find the yellow one below it.
    bool yellow = false;
    double yellowY = 0;
    for (double y = button.maxY(); y < button.maxY() + 60 && !yellow; y += 1)
        if (at(image, 30, y).r > 250 && at(image, 30, y).g > 250 && at(image, 30, y).b < 5) yellow = true, yellowY = y;
    ASSERT_TRUE(yellow) << "the bundle's picture is drawn";
    EXPECT_THAT(at(image, 10 + 40 + 20, yellowY + 5), IsColour(0x20, 0x40, 0x60)) << "nothing from outside the bundle";
}

TEST_F(PageDrawingTest, ScrollingMovesThePictureUnderTheView) {
    view->setContentOffset({-9, 300});
    const img::Image image = ui::renderView(*view, 2.0);
    // The green block starts at 10 + 200 + 20 + text, ends 308 points later; its inside is green.
    const double greenMiddle = view->pageSize().height - 10 - 154;
    EXPECT_THAT(at(image, 140, greenMiddle), IsColour(0, 255, 0));
    EXPECT_THAT(at(image, 140, view->pageSize().height - 12), IsColour(0, 0, 255)) << "its border";
    EXPECT_THAT(at(image, 140, view->pageSize().height - 3), IsColour(0x20, 0x40, 0x60));
}

TEST_F(PageDrawingTest, AClickAtALinksRectangleIsTheClickOfThatLink) {
    const auto links = view->linkBoxes();
    ASSERT_EQ(links.size(), view->links().size());
    for (std::size_t i = 0; i < links.size(); ++i) {
        const ui::Rect r = links[i].rects[0];
        clicks.asked.clear();
        EXPECT_FALSE(view->clickAt({r.midX(), r.midY()})) << "refused by the delegate";
        ASSERT_EQ(clicks.asked.size(), 1u) << links[i].href;
        EXPECT_EQ(clicks.asked[0].first, view->links()[i].url->absoluteString());
        EXPECT_EQ(clicks.asked[0].second, NavigationType::LinkClicked);
    }
    clicks.asked.clear();
    EXPECT_FALSE(view->clickAt({140, 100})) << "on the red block";
    EXPECT_TRUE(clicks.asked.empty());
}

TEST_F(PageDrawingTest, ATapOnTheScreenReachesTheDelegateAndADragScrolls) {
    ui::TouchInjector touch(*window);
    clicks.asked.clear();
    const ui::Rect r = view->linkBoxes()[0].rects[0];
    touch.tap(view->convertPoint({r.midX(), r.midY()}, nullptr));
    ASSERT_EQ(clicks.asked.size(), 1u);
    EXPECT_EQ(clicks.asked[0].second, NavigationType::LinkClicked);
    EXPECT_EQ(fnd::Url::parse(clicks.asked[0].first)->lastPathComponent(), "welcome");

    clicks.asked.clear();
    touch.drag({150, 300}, {150, 200});
    EXPECT_GT(view->contentOffset().y, 50);
    EXPECT_TRUE(clicks.asked.empty()) << "a drag is no click";
}

TEST_F(PageDrawingTest, AWidePageIsShrunkToTheViewOnlyWhenAsked) {
    view->loadHTMLString(
        "<body style='margin:0'><div style='width:564px;height:100px;background:#ff0000'>"
        "<a href='welcome'>w</a></div></body>",
        std::nullopt);
    loop.runPending();
    EXPECT_EQ(view->pageSize().width, 564) << "laid out wider than the view";
    const double plainHeight = view->pageSize().height;
    view->setScalesPageToFit(true);
    EXPECT_EQ(view->pageSize().width, 282);
    EXPECT_EQ(view->pageSize().height, plainHeight / 2);
    const ui::Rect link = view->linkBoxes()[0].rects[0];
    EXPECT_LT(link.maxX(), 20);
    clicks.asked.clear();
    view->clickAt({link.midX(), link.midY()});
    ASSERT_EQ(clicks.asked.size(), 1u) << "the click is found on the shrunk page";
    const img::Image image = ui::renderView(*view, 2.0);
    EXPECT_THAT(at(image, 270, 40), IsColour(255, 0, 0)) << "the block's right part is on the screen";
    EXPECT_THAT(at(image, 140, 60), IsColour(255, 255, 255)) << "below the shrunk block";
}

}  // namespace
}  // namespace web
