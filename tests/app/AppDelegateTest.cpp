// The delegate hands the window's leftover touches to its root controller.

#include "AppFixture.h"
#include "app/AppDelegate.h"
#include "platform/ui/Window.h"

namespace apptest {
namespace {

TEST_F(AppTest, TouchesNoViewTakesReachTheRootController) {
    app::ViewController& vc = controller();
    app::AppDelegate delegate;
    auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 390, 844), &loop);
    window->setRootView(std::make_shared<ui::View>());
    // The order the program sets them in, and the other one.
    for (bool windowFirst : {true, false}) {
        SCOPED_TRACE(windowFirst);
        vc.alertTextDisplayUITextView->setText("");
        app::AppDelegate d;
        if (windowFirst) d.setWindow(window);
        d.setRootViewController(&vc);
        if (!windowFirst) d.setWindow(window);
        window->touchDown({100, 100});
        window->touchUp({100, 100});
        // Without a camera a focus touch says so.
        EXPECT_EQ(vc.alertTextDisplayUITextView->text(), "camera error");
    }
    delegate.setWindow(window);  // no controller: the touches go nowhere
    vc.alertTextDisplayUITextView->setText("");
    window->touchDown({100, 100});
    window->touchUp({100, 100});
    EXPECT_EQ(vc.alertTextDisplayUITextView->text(), "");
}

}  // namespace
}  // namespace apptest
