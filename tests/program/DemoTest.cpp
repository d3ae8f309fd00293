/*
 * Starts the built program as a process of its own and judges it by its exit status, its output
 * and the files it leaves. Most runs go through one helper that forks, sends the output to a file
 * in a temporary folder and waits for the end; the test of two starts forks the first itself,
 * because it has to keep running. Saved photos are read back through the photo library once the
 * program has ended. Settings, sockets and desktop entries are led into the temporary folder by
 * options and environment variables, so the runs do not touch the user's own.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "ProgramFixture.h"
#include "app/SettingsKeys.h"
#include "platform/foundation/Paths.h"
#include "platform/image/Image.h"
#include "platform/image/Metadata.h"
#include "platform/photos/PhotoLibrary.h"

namespace vordel {
namespace {

struct ProgramRun {
    // Stays at -1 when the program was ended by a signal, which no normal exit status can be.
    int status = -1;
    std::string output;  // standard output and error
    double seconds = 0;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// A program as its own process, in `folder`, with extra environment entries.
ProgramRun runCommand(const std::filesystem::path& folder, const std::string& program,
                      const std::vector<std::string>& arguments, const Environment& environment = {}) {
    // Opened by the child only after it has changed its directory, so the folder must be an
    // absolute path.
    const auto log = folder / "output.txt";
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // Ends the child at once, without the exit handlers and buffered output it inherited from
        // the test process. 126 and 127 are what a shell reports for a command it cannot run or
        // find.
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        // Both streams share one open file and so one position, which keeps their lines in the
        // order written instead of over each other.
        dup2(fd, 2);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        // The first argument is the program itself, by convention. The pointers lead into strings
        // that stay alive until execv has replaced the process.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only if execv failed, since on success it does not return.
        _exit(127);
    }
    int status = 0;
    // Waits for as long as the program runs, so a command given here has to end by itself.
    waitpid(child, &status, 0);
    ProgramRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = fnd::readFile(log).value_or("");
    return run;
}

ProgramRun runProgram(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                      const Environment& environment = {}) {
    return runCommand(folder, VORDEL_PROGRAM, arguments, environment);
}

// Empty both for a file that is missing and for one that does not decode, so a single check covers
// the two.
std::optional<img::Image> decodeFile(const std::filesystem::path& path) {
    const std::optional<std::string> bytes = fnd::readFile(path);
    if (!bytes) return std::nullopt;
    return img::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
}

// What the demo leaves in the photo library: the index (read by the
// library itself from its SQLite store) and the saved files, each in an
// album and decoding at its recorded size. The three separate photos and the
// multi-photo carry EXIF, TIFF and GPS metadata; the editor's cached copy,
// added from its file, carries none.
void expectPhotosWithMetadata(const std::filesystem::path& libraryFolder) {
    // Opened only after the program has ended. Opening also tidies up and indexes orphan files,
    // which must not happen beside a running writer.
    const photos::PhotoLibrary library(libraryFolder);
    ASSERT_TRUE(library.isAvailable());
    std::map<std::string, std::string> albumOf;
    for (const photos::AssetCollection& album :
         library.fetchAssetCollections(photos::AssetCollectionType::Album, photos::AssetCollectionSubtype::Any, {}))
        for (const photos::Asset& asset : library.assetsInCollection(album))
            albumOf[asset.localIdentifier] = album.localizedTitle;
    std::map<std::string, int> withMetadata;  // by album
    for (const photos::Asset& asset : library.assets()) {
        SCOPED_TRACE(asset.file.string());
        // A fatal assertion leaves only this helper, and the test that called it goes on. A photo
        // in no album stops the check here.
        ASSERT_TRUE(albumOf.count(asset.localIdentifier));
        const std::optional<std::string> bytes = fnd::readFile(asset.file);
        ASSERT_TRUE(bytes);
        const auto data = std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
        const std::optional<img::Image> picture = img::decode(data);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pixelWidth(), asset.pixelWidth);
        EXPECT_EQ(picture->pixelHeight(), asset.pixelHeight);
        ASSERT_EQ(asset.format, "jpg");
        std::optional<img::PhotoPropertiesReadBack> properties = img::readPhotoProperties(data);
        ASSERT_TRUE(properties);
        // Looking up a missing tag yields an empty text, so a photo without metadata is skipped
        // here after its size and format were checked.
        if (properties->tags["Exif.Image.Make"] != "Vordel") continue;
        ++withMetadata[albumOf[asset.localIdentifier]];
        EXPECT_EQ(properties->tags["Exif.Image.Model"], "1.7.9");
        EXPECT_EQ(properties->properties.tiff.software, "[\"dolce\", \"monochamber\"]") << "the link's recipe";
        EXPECT_EQ(properties->properties.exif.userComment, "Taken with Vordel photo app version 1.7.9.");
        ASSERT_TRUE(properties->hasGpsBlock());
        ASSERT_TRUE(properties->properties.gps);
        EXPECT_NEAR(properties->properties.gps->latitude, 48.85, 1e-6);
        EXPECT_NEAR(properties->properties.gps->longitude, 2.35, 1e-6);
    }
    // An album without such photos counts as zero, so photos that were all skipped above still
    // fail here.
    EXPECT_EQ(withMetadata["Vordel separate"], 3);
    EXPECT_EQ(withMetadata["Vordel multiphotos"], 1);
}

TEST(Demo, RunsHeadlessAndWritesWhatItSays) {
    TemporaryFolder folder;
    const ProgramRun run =
        runProgram(folder.path(), {"--headless", "--home", "home", "--sensor", "64x48", "--location", "48.85,2.35",
                                   "--script", std::string(VORDEL_SOURCE_DIR) + "/scripts/demo.vscript"});
    ASSERT_EQ(run.status, 0) << run.output;
    // Every screenshot decodes, at the window's size at the screenshots' scale.
    for (const char* shot : {"welcome.png", "info-filmulators.png", "info-profiles.png", "settings-page.png",
                             "camera.png", "second-lens.png", "after-link.png", "strength.png", "after-capture.png",
                             "editor.png", "editor-strength.png"}) {
        const std::optional<img::Image> picture = decodeFile(folder.path() / "demo" / shot);
        ASSERT_TRUE(picture) << shot;
        // 780 by 1688 is 390 by 844 at a scale of two.
        EXPECT_EQ(picture->pixelWidth(), 780) << shot;
        EXPECT_EQ(picture->pixelHeight(), 1688) << shot;
    }
    const nlohmann::json settings = nlohmann::json::parse(fnd::readFile(folder.path() / "demo/settings.json").value());
    EXPECT_EQ(settings.value("currentPreset", ""), "preset1");
    EXPECT_EQ(settings.value(app::keys::saveGPSCoordinates, false), true) << "set on the settings page";
    for (const char* key : {"separatePhotoFilmulatorName_preset1", "multiPhotoFilmulatorName_preset1"})
        EXPECT_EQ(settings.value(key, ""), "KD T32") << key << ": set by the link";
    // What the run left in the store is what the settings command wrote.
    EXPECT_EQ(nlohmann::json::parse(fnd::readFile(folder.path() / "home/settings.json").value()), settings);
    // The tree of the camera screen, with its controls by name.
    const std::string tree = fnd::readFile(folder.path() / "demo/camera.json").value();
    EXPECT_TRUE(nlohmann::json::parse(tree).is_object());
    // The quotes are part of the search, so a longer name that merely contains this one does not
    // match.
    for (const char* name : {"cameraTriggerButton", "cameraLensActivationButton[1]"})
        EXPECT_NE(tree.find(std::string("\"") + name + "\""), std::string::npos) << name;
    EXPECT_NE(run.output.find("items - [ir=dolce, irm=0.7, fr=KD T32, frm=0.7]"), std::string::npos) << run.output;
    // The export from the editor: the link's recipe and film, the strength its variator set (the
    // camera's variator had set 0.5), printed instead of opened.
    const std::string exported = "open outside: http://www.vordel.app/pst?ir=dolce&irm=";
    const std::size_t at = run.output.find(exported);
    ASSERT_NE(at, std::string::npos) << run.output;
    // Cuts out the one line, without its end. The whole of it is compared below, so extra
    // parameters would be noticed.
    const std::string line = run.output.substr(at, run.output.find('\n', at) - at);
    // The strength is what stands between the known beginning and the next ampersand. It is not
    // known beforehand, so it is taken from irm and then expected again in frm.
    const std::string strength = line.substr(exported.size(), line.find('&', exported.size()) - exported.size());
    EXPECT_EQ(line, exported + strength + "&fr=KD%20T32&frm=" + strength);
    // Compared as text. It shows that the editor's variator moved, since 0.5 would be the value
    // carried over from the camera.
    EXPECT_NE(strength, "0.5");
    EXPECT_NE(run.output.find("#frameskin_state#1#frameskin_state#"), std::string::npos) << "the frameskin on";
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "home/Documents"));
    expectPhotosWithMetadata(folder.path() / "home/Library");
}

TEST(Demo, ABadLineStopsTheRunWithItsNumber) {
    TemporaryFolder folder;
    { std::ofstream(folder.path() / "bad.vscript") << "wait 1\n# fine\nscreenshot shot.jpg\nwait 1\n"; }
    ProgramRun run = runProgram(folder.path(), {"--headless", "--home", "home", "--script", "bad.vscript"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "vordel: bad.vscript: line 3: screenshot: expected FILE.png\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "home"));  // nothing ran

    { std::ofstream(folder.path() / "name.vscript") << "wait 1\ntap noSuchButton\n"; }
    run = runProgram(folder.path(), {"--headless", "--home", "home", "--script", "name.vscript"});
    EXPECT_EQ(run.status, 2);
    // Searched for rather than compared whole. Whether a view has that name shows only when the
    // command is carried out, and by then the program may have printed more.
    EXPECT_NE(run.output.find("vordel: name.vscript: line 2: no view is named noSuchButton"), std::string::npos);

    run = runProgram(folder.path(), {"--size", "big"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "vordel: --size needs WIDTHxHEIGHT, such as 390x844\nTry 'vordel --help'.\n");
    run = runProgram(folder.path(), {"--headless", "--bundle", "missing"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "vordel: no bundle at missing\nTry 'vordel --help'.\n");
    run = runProgram(folder.path(), {"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("usage: vordel"), std::string::npos);
}

TEST(Demo, WindowModeDrawsFramesUnderTheOffscreenDriver) {
    TemporaryFolder folder;
    // The frame count makes the window close by itself. The runtime folder is the test's own, so
    // the program cannot hand over to, or disturb, one already running on the desktop.
    const ProgramRun run = runProgram(folder.path(),
                                      {"--home", "home", "--sensor", "64x48", "--frames", "2", "--time-to-first-frame"},
                                      {{"SDL_VIDEODRIVER", "offscreen"}, {"XDG_RUNTIME_DIR", folder.path().string()}});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("first frame after "), std::string::npos) << run.output;
    // The running window listened for links, and stopped listening when it closed.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "vordel" / "link"));
}

TEST(Demo, ALinkGivenToASecondStartReachesTheRunningWindow) {
    TemporaryFolder folder;
    const Environment environment{{"SDL_VIDEODRIVER", "offscreen"}, {"XDG_RUNTIME_DIR", folder.path().string()}};
    const auto socket = folder.path() / "vordel" / "link";
    const auto firstOutput = folder.path() / "first.txt";
    // Forked here because the helper would wait for this program to end, while the second start
    // needs it running.
    const pid_t first = fork();
    if (first == 0) {
        // Opened before the change of directory, unlike in the helper. The path is absolute, so
        // the order makes no difference to where the file goes.
        const int fd = open(firstOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        if (chdir(folder.path().c_str()) != 0) _exit(126);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        // So many frames that the window is still open when the link arrives. The list must end in
        // a null of pointer type, as the function takes any number of arguments and cannot convert
        // it.
        execl(VORDEL_PROGRAM, VORDEL_PROGRAM, "--home", "home", "--sensor", "64x48", "--frames", "100000",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    auto waitUntil = [](const std::function<bool()>& done) {
        // Tries up to 1000 times with 10 milliseconds between, about ten seconds in all, and asks
        // once more at the end so that a late success still counts.
        for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    };
    // The socket is the sign that the first program is listening. Started any earlier, the second
    // would find nobody to take its link.
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(socket); }));

    // A second start hands the link over and ends (--frames: should it open a window of its own, it ends soon too).
    const std::string link = "vordel://pst?ir=bomber%20baba&irm=0.5&fr=KD%20T32&frm=0.5";
    // A folder of its own keeps the second program's home and output apart from the first's. It
    // has to exist, since the child changes into it.
    std::filesystem::create_directories(folder.path() / "second");
    const ProgramRun second =
        runCommand(folder.path() / "second", VORDEL_PROGRAM, {"--home", "home", "--frames", "1", link}, environment);
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.output, "vordel: the running program took the link\n");
    // The link arrives some time after the second program has ended, so the first one's output is
    // read again until the recipe appears. The %20 of the link has become a space by then.
    EXPECT_TRUE(waitUntil([&] {
        return fnd::readFile(firstOutput).value_or("").find("items - [ir=bomber baba, irm=0.5, fr=KD T32, frm=0.5]") !=
               std::string::npos;
    })) << fnd::readFile(firstOutput).value_or("");

    // Asked to end, the window closes as from its close button and stops listening.
    kill(first, SIGTERM);
    int status = 0;
    waitpid(first, &status, 0);
    // A normal exit with status 0 means that the signal was handled. Left to its default it would
    // have killed the process, and the socket would have stayed behind.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << fnd::readFile(firstOutput).value_or("");
    EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST(Demo, TheDesktopFileRegistersTheLinkScheme) {
    TemporaryFolder folder;
    const std::filesystem::path build = std::filesystem::path(VORDEL_PROGRAM).parent_path();
    // Both variables that lead to the user's data point into the temporary folder, so the script
    // does not register anything on the real desktop.
    const ProgramRun run = runCommand(folder.path(), "/bin/bash",
                                      {std::string(VORDEL_SOURCE_DIR) + "/scripts/install-desktop"},
                                      {{"HOME", folder.path().string()},
                                       {"XDG_DATA_HOME", (folder.path() / "data").string()},
                                       {"BUILD_DIR", build.string()}});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string desktop = fnd::readFile(folder.path() / "data/applications/vordel.desktop").value_or("");
    EXPECT_NE(desktop.find("MimeType=x-scheme-handler/vordel;"), std::string::npos) << desktop;
    // The quotes keep a path with spaces in one piece, and %u is where the desktop puts the link
    // that was opened.
    EXPECT_NE(desktop.find("Exec=\"" + std::string(VORDEL_PROGRAM) + "\" %u"), std::string::npos) << desktop;
}

}  // namespace
}  // namespace vordel
