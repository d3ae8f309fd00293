#pragma once
// The program around the controller: the platform objects it stands on (run
// loop, settings store, folders, photo library, virtual rig, device), the
// application delegate with its window, and the controller's start-up. The
// window shell and the script runner both drive one of these.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/AppDelegate.h"
#include "app/ViewController.h"
#include "apps/vordel/ProgramOptions.h"
#include "platform/device/Location.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Window.h"

namespace vordel {

// Where a run's files go and what device it plays.
struct ProgramSetup {
    std::filesystem::path home;
    std::filesystem::path bundle;
    bool noCamera = false;
    bool tablet = false;
    std::optional<std::string> language;
    PixelSize screen;  // points
    double screenScale = 3.0;
    std::optional<PixelSize> sensor;
    std::optional<dev::Coordinate> location;  // the position location services report
    bool headless = false;                    // the virtual clock; links opened outside are printed, not opened
};

// The setup of the options: the default home and bundle, the idiom's screen.
ProgramSetup setupOfOptions(const ProgramOptions& options);

// Scale of the images that screenshots are drawn at.
inline constexpr double kScreenshotScale = 2.0;

class Program {
public:
    explicit Program(ProgramSetup setup);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Launches: the delegate's launch, the window and the controller's start-up.
    void start();

    const ProgramSetup& setup() const { return setup_; }
    fnd::RunLoop& runLoop() { return *loop_; }
    fnd::UserDefaults& defaults() { return *defaults_; }
    app::ViewController& controller() { return *controller_; }
    app::AppDelegate& delegate() { return delegate_; }
    ui::Window& window() { return *delegate_.window(); }

    // The control of that field name on the screen, if any.
    ui::View* findControl(const std::string& name);
    // Where a finger goes for a script's NAME, in window points: a control's
    // centre (a slider's thumb), or for "link:HREF" the first box of that link in sight on the shown info page;
    // none for a control hidden, transparent or off the screen.
    std::optional<ui::Point> targetPoint(const std::string& name);
    // A preset link given on the command line, by the socket or by a script.
    bool openLink(const std::string& text);
    // The device turned, the application resigning or back in front.
    void rotate(const std::string& orientation);
    void resignActive();
    void becomeActive();

    bool writeScreenshot(const std::filesystem::path& path);
    // The view tree as JSON, and the settings store as it stands.
    nlohmann::json describeScreen();
    nlohmann::json describeSettings() const;

private:
    ProgramSetup setup_;
    std::unique_ptr<fnd::RunLoop> loop_;
    std::unique_ptr<fnd::RunLoop::ScopedMain> mainLoop_;
    std::unique_ptr<fnd::UserDefaults> defaults_;
    app::AppDelegate delegate_;
    std::unique_ptr<app::ViewController> controller_;
};

// Writes JSON through a temporary file and a rename; false and one log line on failure.
bool writeJsonFile(const std::filesystem::path& path, const nlohmann::json& json);

}  // namespace vordel
