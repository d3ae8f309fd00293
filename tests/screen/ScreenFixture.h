#pragma once
// A controller on a temporary home and the built bundle, with the screen
// metrics of a phone (390 x 844, f = 1) or a tablet (f = 2), and helpers that
// read the screen's tree description.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/ViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/TreeDescription.h"
#include "screen/ScreenMetrics.h"
#include "tests/foundation/TempFolder.h"

namespace screentest {

namespace fs = std::filesystem;

struct Device {
    const char* name;
    double W, H, f;
};
inline constexpr Device kPhone{"phone", 390, 844, 1};
inline constexpr Device kTablet{"tablet", 768, 1024, 2};

class ScreenTest : public ::testing::Test {
protected:
    ~ScreenTest() override { controller_.reset(); }

    // The controller as start-up leaves it before the screen is built.
    app::ViewController& controller(const Device& device = kPhone, fs::path bundle = VORDEL_BUNDLE_DIR) {
        if (!controller_) {
            app::AppEnvironment environment{defaults_, loop_, home_ / "Documents", std::move(bundle)};
            environment.services = services_;
            controller_ = std::make_unique<app::ViewController>(environment);
            controller_->screenSize = {device.W, device.H};
            controller_->iPadFactor = device.f;
            controller_->menusButtonSize = screen::menusButtonSizeFor(device.W, device.f);
        }
        return *controller_;
    }

    // The screen as start-up builds it: screen, digest controls and guides, output titles.
    app::ViewController& built(const Device& device = kPhone, fs::path bundle = VORDEL_BUNDLE_DIR) {
        app::ViewController& c = controller(device, std::move(bundle));
        c.buildCameraScreen();
        c.setupInputOutputDisplayButtons();
        c.refreshOutputButtonTitles();
        return c;
    }

    // The devices of the next controller made (a virtual rig for the camera).
    void setServices(app::DeviceServices services) { services_ = std::move(services); }

    nlohmann::json tree() { return ui::describeViewTree(*controller_->view); }

    const fs::path& home() const { return home_; }
    fnd::RunLoop& loop() { return loop_; }
    fnd::UserDefaults& defaults() { return defaults_; }

private:
    // First, so that it goes last: the settings store writes its file as it closes.
    fnd::testing::TempFolder folder_;
    fs::path home_ = folder_.path();
    fnd::UserDefaults defaults_{home_ / "settings.json"};
    fnd::RunLoop loop_{std::make_shared<fnd::VirtualClock>()};
    fnd::RunLoop::ScopedMain mainLoop_{loop_};
    app::DeviceServices services_;
    std::unique_ptr<app::ViewController> controller_;
};

// The entry of the tree description named `name`, depth first; null when none.
inline const nlohmann::json* findNamed(const nlohmann::json& entry, const std::string& name) {
    if (entry.value("name", std::string()) == name) return &entry;
    for (const auto& child : entry["children"])
        if (const nlohmann::json* found = findNamed(child, name)) return found;
    return nullptr;
}

inline screen::Rect rectOf(const nlohmann::json& r) {
    return screen::Rect(r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>());
}

// Rectangles equal to within a thousandth of a point.
inline ::testing::AssertionResult sameRect(const screen::Rect& actual, const screen::Rect& expected) {
    auto near = [](double a, double b) { return std::fabs(a - b) < 1e-3; };
    if (near(actual.x(), expected.x()) && near(actual.y(), expected.y()) && near(actual.width(), expected.width()) &&
        near(actual.height(), expected.height()))
        return ::testing::AssertionSuccess();
    auto text = [](const screen::Rect& r) {
        return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " + std::to_string(r.width()) + ", " +
               std::to_string(r.height()) + ")";
    };
    return ::testing::AssertionFailure() << text(actual) << " is not " << text(expected);
}

}  // namespace screentest
