/*
 * Sets up one run of the program from its options, launches it, and lets a caller work it: find a
 * control, aim a finger, turn the device, send it to the back, read its state. Options become a
 * ProgramSetup, from which the constructor fills the process-wide platform objects before it makes
 * the controller that relies on them. start() then puts the controller's view into a window. The
 * calls that reach window() need start() first, since it dereferences the delegate's window. The
 * shared objects hold one run's state, so one Program should live at a time.
 */
#include "apps/vordel/Program.h"

#include <iostream>

#include "platform/camera/CaptureBackend.h"
#include "platform/camera/VirtualRig.h"
#include "platform/device/Application.h"
#include "platform/device/Device.h"
#include "platform/device/Location.h"
#include "platform/device/Motion.h"
#include "platform/device/ShareSheet.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/photos/PhotoLibrary.h"

#include "platform/ui/Slider.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/TreeDescription.h"
#include "platform/web/WebView.h"

namespace vordel {

namespace fs = std::filesystem;

// Paths given by the user are made absolute here, against the current directory of this moment, so
// a later change of directory does not move them.
ProgramSetup setupOfOptions(const ProgramOptions& options) {
    ProgramSetup setup;
    setup.home = options.home ? fs::absolute(*options.home) : fnd::Paths::defaultHome();
    if (options.bundle) {
        setup.bundle = fs::absolute(*options.bundle);
    } else {
        setup.bundle = fnd::Paths::defaultBundle();
    }
    setup.noCamera = options.noCamera;
    setup.tablet = options.tablet;
    setup.language = options.language;
    // An explicit size wins over the idiom's, but the scale on the next line follows the idiom
    // alone. A phone without a size gets 390x844 points at scale 3, which is 1170x2532 pixels;
    // with --tablet it is 1024x1366 at 2, which is 2048x2732.
    setup.screen = options.size.value_or(options.tablet ? PixelSize{1024, 1366} : PixelSize{390, 844});
    setup.screenScale = options.tablet ? 2.0 : 3.0;
    setup.sensor = options.sensor;
    // parseProgramOptions has already tried this text with the same function, so a location from
    // the command line yields a position here.
    if (options.location) setup.location = dev::parseCoordinate(*options.location);
    setup.headless = options.headless;
    return setup;
}

// The order matters: clock and loop, then folders, stores, device and camera, and the controller
// last, because its environment is built from the others.
Program::Program(ProgramSetup setup) : setup_(std::move(setup)) {
    std::shared_ptr<fnd::Clock> clock;
    if (setup_.headless) {
        clock = std::make_shared<fnd::VirtualClock>();
    } else {
        clock = std::make_shared<fnd::SteadyClock>();
    }
    loop_ = std::make_unique<fnd::RunLoop>(std::move(clock));
    // Made from *loop_ and declared after it in the class, so it is destroyed before the loop it
    // refers to.
    mainLoop_ = std::make_unique<fnd::RunLoop::ScopedMain>(*loop_);

    // Has to come before the lookups below, since the documents folder, the settings file and the
    // library lie under the home.
    fnd::Paths::setHome(setup_.home);
    // With an error code the call does not throw on a file system error, so a folder that cannot
    // be made does not end the launch here.
    std::error_code ignored;
    fs::create_directories(fnd::Paths::documents(), ignored);
    // Half-written files of a run that was killed during a save.
    fnd::Paths::sweepStaleTemporaries();
    fnd::sweepStaleTemporaries(dev::ActivityViewController::shareFolder());
    defaults_ = std::make_unique<fnd::UserDefaults>(fnd::Paths::settingsFile());
    photos::PhotoLibrary::setShared(std::make_unique<photos::PhotoLibrary>(fnd::Paths::library()));

    // The override is set before load(), whose second argument asks for the language code on the
    // spot.
    fnd::Locale::setLanguageOverride(setup_.language);
    fnd::Localization::shared().load(setup_.bundle, fnd::Locale::languageCode());

    dev::Device::current().setUserInterfaceIdiom(setup_.tablet ? dev::UserInterfaceIdiom::Pad
                                                               : dev::UserInterfaceIdiom::Phone);
    dev::Device::current().setOrientation(dev::DeviceOrientation::Portrait);
    dev::Screen::main().setSize(cg::Size{double(setup_.screen.width), double(setup_.screen.height)});
    dev::Screen::main().setScale(setup_.screenScale);
    // A desktop: location services on, at the position given if any; the phone held still and upright.
    dev::LocationSimulation::shared().reset();
    // Set after the reset, so that the reset cannot wipe it. Without --location this is an empty
    // optional.
    dev::LocationSimulation::shared().setPosition(setup_.location);
    dev::MotionSimulation::shared().reset();

    // A desktop has no camera the program can drive yet: the virtual rig
    // stands in, without lenses for a device without a camera.
    av::RigConfiguration rig;
    // With noCamera the configuration stays default-constructed and a given sensor size goes
    // unused.
    if (!setup_.noCamera) {
        const PixelSize sensor = setup_.sensor.value_or(PixelSize{av::kRigSensorSize.width, av::kRigSensorSize.height});
        rig = av::RigConfiguration::standard(setup_.bundle, av::VideoDimensions{sensor.width, sensor.height});
    }
    // One rig is shared by the capture backend and the controller's environment, so both see the
    // same camera.
    auto camera = std::make_shared<av::VirtualRig>(std::move(rig));
    av::setCaptureBackend(camera);

    dev::Application& application = dev::Application::shared();
    application.reset();
    if (setup_.headless) {
        // Nothing leaves a headless run: the address is printed instead.
        application.setUrlLauncher([](const std::string& url) {
            // std::endl flushes, so a process reading the output through a pipe sees the address
            // at once.
            std::cout << "open outside: " << url << std::endl;
            return true;
        });
    }

    // Takes the settings store and the loop by dereferencing their pointers, so both must already
    // have been built.
    app::AppEnvironment environment{*defaults_, *loop_, fnd::Paths::documents(), setup_.bundle};
    environment.services.camera = camera;
    controller_ = std::make_unique<app::ViewController>(environment);
    // The handler holds a bare this. Program cannot be copied, and the destructor resets the
    // application before the controller goes.
    application.setSettingsPageHandler([this] { controller_->openApplicationSettingsPage(); });
}

// Takes things down from the outside in: first the application's handlers, then the window's link
// to the controller, then the controller, and last the stores and the camera it worked with.
Program::~Program() {
    dev::Application::shared().reset();
    delegate_.setRootViewController(nullptr);  // the window keeps no handler into the controller
    controller_.reset();
    // Runs after the controller is gone, so a setting stored during its destruction is still part
    // of what is synchronized.
    defaults_->synchronize();
    photos::PhotoLibrary::setShared(nullptr);  // finishes the queued writes
    av::setCaptureBackend(nullptr);
}

// The window and a root view are in place before viewDidLoad() runs, so the controller's start-up
// can already count on them.
void Program::start() {
    delegate_.applicationDidFinishLaunchingWithOptions();
    const cg::Rect bounds(cg::Point{}, cg::Size{double(setup_.screen.width), double(setup_.screen.height)});
    auto window = std::make_shared<ui::Window>(bounds, loop_.get());
    std::shared_ptr<ui::View> root = controller_->view;
    // A controller without a view yet gets a plain one to fill the window; the check after
    // viewDidLoad() replaces it if the controller has made its own.
    if (!root) root = std::make_shared<ui::View>(bounds);
    root->setFrame(bounds);
    window->setRootView(root);
    // The local pointer is empty after this move, which is why the code below goes through
    // delegate_.window().
    delegate_.setWindow(std::move(window));
    delegate_.setRootViewController(controller_.get());
    controller_->viewDidLoad();
    // A main view made by the start-up itself takes the window over.
    if (std::shared_ptr<ui::View> made = controller_->view; made && made != root) {
        made->setFrame(bounds);
        delegate_.window()->setRootView(made);
        root = made;
    }
    // The settings page lies above the screen, hidden until it is opened.
    root->addSubview(controller_->applicationSettingsPageView());
}

namespace {

// Drawn: neither the view nor any view around it hidden or transparent.
bool isShown(const ui::View& view) {
    // Climbs from the view to the root, because a view whose own flags are fine is still unseen
    // inside a hidden parent. Only an alpha of exactly 0 counts as transparent.
    for (const ui::View* v = &view; v; v = v->superview())
        if (v->isHidden() || v->alpha() == 0) return false;
    return true;
}

}  // namespace

// The pointer is borrowed from the view tree; look the name up again after the tree may have
// changed.
ui::View* Program::findControl(const std::string& name) {
    const std::shared_ptr<ui::View>& root = window().rootView();
    return root ? root->findViewNamed(name) : nullptr;
}

// The prefix decides the way: "link:" names are searched among the page's link boxes, other names
// in the view tree.
std::optional<ui::Point> Program::targetPoint(const std::string& name) {
    constexpr std::string_view linkPrefix = "link:";
    if (!name.starts_with(linkPrefix)) {
        const ui::View* view = findControl(name);
        if (!view || !isShown(*view)) return std::nullopt;
        // A slider is taken by its thumb, wherever the value has put it.
        const auto* slider = dynamic_cast<const ui::Slider*>(view);
        const cg::Point point =
            slider ? slider->convertPoint({slider->thumbRect().midX(), slider->thumbRect().midY()}, nullptr)
                   : ui::TouchInjector::centreOf(*view);
        // A control slid off the screen is out of a finger's reach.
        if (!window().bounds().contains(point)) return std::nullopt;
        return point;
    }
    const web::WebView& page = *controller().infoWindowWebView;
    if (page.isHidden() || page.alpha() == 0) return std::nullopt;
    // Compared as exact text with the page's href, so the script must spell the address just as
    // the page does.
    const std::string href = name.substr(linkPrefix.size());
    // The first box of the link in sight: a finger cannot reach one scrolled away.
    for (const web::LinkBox& link : page.linkBoxes()) {
        if (link.href != href) continue;
        for (const cg::Rect& box : link.rects) {
            // A link broken over two lines has two boxes, each tried by its centre. A box at (10,
            // 20) of 100 by 16 gives (60, 28); if that lies outside the page's bounds, the next
            // box gets its turn.
            const cg::Point centre{box.x() + box.width() / 2, box.y() + box.height() / 2};
            if (page.bounds().contains(centre)) return page.convertPoint(centre, nullptr);
        }
    }
    return std::nullopt;
}

bool Program::openLink(const std::string& text) {
    const std::optional<fnd::Url> url = fnd::Url::parse(text);
    if (!url) {
        fnd::log("not a link: " + text);
        return false;
    }
    return delegate_.applicationOpenURL(*url);
}

void Program::rotate(const std::string& orientation) {
    // Scripts say "upside-down" where the device parser is given "portrait-upside-down"; other
    // names pass unchanged. A name the parser does not know leaves the orientation as it was.
    const std::string name = orientation == "upside-down" ? "portrait-upside-down" : orientation;
    if (const std::optional<dev::DeviceOrientation> turned = dev::parseDeviceOrientation(name))
        dev::Device::current().setOrientation(*turned);
}

// The notification goes out between the delegate's two calls, so its observers run before the
// delegate hears of the background. becomeActive() mirrors this order.
void Program::resignActive() {
    delegate_.applicationWillResignActive();
    fnd::NotificationCenter::defaultCenter().post(fnd::kApplicationWillResignActive);
    delegate_.applicationDidEnterBackground();
}

void Program::becomeActive() {
    delegate_.applicationWillEnterForeground();
    fnd::NotificationCenter::defaultCenter().post(fnd::kApplicationWillEnterForeground);
    delegate_.applicationDidBecomeActive();
}

bool Program::writeScreenshot(const fs::path& path) {
    // A failure to make the folder is dropped here; the caller learns only the result of the image
    // write itself.
    std::error_code ignored;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ignored);
    // Uses the fixed screenshot scale and not the device's, so phone and tablet images share one
    // scale.
    return window().writeScreenshot(path, kScreenshotScale);
}

nlohmann::json Program::describeScreen() {
    const std::shared_ptr<ui::View>& root = window().rootView();
    if (!root) return nlohmann::json::object();
    return ui::describeViewTree(*root);
}

nlohmann::json Program::describeSettings() const {
    nlohmann::json json = nlohmann::json::object();
    // Each stored value keeps its own type in the JSON, as visit() hands the lambda the variant's
    // current alternative. The extra capture gives the structured binding a name of its own, which
    // compilers accept more widely than capturing it directly.
    for (const auto& [key, value] : defaults_->values())
        std::visit([&, &key = key](const auto& v) { json[key] = v; }, value);
    return json;
}

bool writeJsonFile(const fs::path& path, const nlohmann::json& json) {
    std::error_code ignored;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ignored);
    std::string error;
    // Indented by two and closed with a newline, which makes dumps easy to compare line by line.
    if (!fnd::writeFileAtomically(path, json.dump(2) + "\n", &error)) {
        fnd::log("cannot write " + path.string() + ": " + error);
        return false;
    }
    return true;
}

}  // namespace vordel
