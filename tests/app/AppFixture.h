#pragma once
// A controller on a temporary home (settings store, documents, bundle) and a
// run loop on a virtual clock, removed with everything in it afterwards.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/ViewController.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace apptest {

namespace fs = std::filesystem;

class TempHome {
public:
    TempHome() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vordel-app-XXXXXX";
        if (char* made = mkdtemp(pattern.data())) path_ = made;
        EXPECT_FALSE(path_.empty()) << "mkdtemp failed";
    }
    ~TempHome() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Writes `content` to `path`, making its folders.
inline void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(fnd::writeFileAtomically(path, content));
}

class AppTest : public ::testing::Test {
protected:
    fs::path documents() const { return home.path() / "Documents"; }
    fs::path bundle() const { return home.path() / "bundle"; }

    app::ViewController& controller() {
        if (!controller_) {
            app::AppEnvironment environment{defaults, loop, documents(), bundle()};
            environment.services = services;
            controller_ = std::make_unique<app::ViewController>(environment);
        }
        return *controller_;
    }

    TempHome home;
    fnd::UserDefaults defaults{home.path() / "settings.json"};
    fnd::RunLoop loop{std::make_shared<fnd::VirtualClock>()};
    fnd::RunLoop::ScopedMain mainLoop{loop};
    app::DeviceServices services;  // the platform's own unless a test sets them before the controller is made

private:
    std::unique_ptr<app::ViewController> controller_;
};

}  // namespace apptest
