// The info window on the camera screen as it is built: created once, hidden,
// the overlay page view's top child with the frameskin panel just below it.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/app/AppFixture.h"

namespace {

TEST(InfoWindowOnTheCameraScreen, IsTheOverlaysTopChildAboveThePanel) {
    apptest::TempHome home;
    fnd::UserDefaults defaults{home.path() / "settings.json"};
    fnd::RunLoop loop{std::make_shared<fnd::VirtualClock>()};
    fnd::RunLoop::ScopedMain mainLoop{loop};
    app::ViewController c({defaults, loop, home.path() / "Documents", VORDEL_BUNDLE_DIR});
    c.screenSize = {390, 844};
    c.menusButtonSize = 390 / 4.0;
    c.buildCameraScreen();
    loop.runPending();

    const auto& children = c.overlayPageView->subviews();
    ASSERT_GE(children.size(), 2u);
    EXPECT_EQ(children.back(), c.infoWindowWebView);
    EXPECT_EQ(children[children.size() - 2], c.frameskinFilmulatorPanelView);
    EXPECT_EQ(std::count(children.begin(), children.end(), c.infoWindowWebView), 1);
    EXPECT_EQ(c.infoWindowWebView->alpha(), 0);
    ASSERT_TRUE(c.infoWindowWebView->pageURL());
    EXPECT_EQ(c.infoWindowWebView->pageURL()->lastPathComponent(), "00_welcome.html");
    EXPECT_GT(c.infoWindowWebView->pageSize().height, 0) << "laid out in the window's width";
}

}  // namespace
