// Haptics, opening addresses outside the program, the share sheet and the picker.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/device/Application.h"
#include "platform/device/Device.h"
#include "platform/device/Haptics.h"
#include "platform/device/ImagePicker.h"
#include "platform/device/ShareSheet.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "tests/foundation/TempFolder.h"

namespace dev {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = FeedbackEvent::Kind;

TEST(Haptics, EveryGeneratorPlaysItsOwnPatternOnce) {
    auto sink = std::make_shared<RecordingFeedbackSink>();
    setFeedbackSink(sink);
    ImpactFeedbackGenerator heavy(ImpactStyle::Heavy);
    heavy.impactOccurred();
    ImpactFeedbackGenerator(ImpactStyle::Light).impactOccurred();
    NotificationFeedbackGenerator().notificationOccurred(NotificationFeedbackType::Warning);
    SelectionFeedbackGenerator first, second;
    first.selectionChanged();
    second.selectionChanged();
    playAlertSound(kSystemSoundIDVibrate);
    setFeedbackSink(nullptr);
    SelectionFeedbackGenerator().selectionChanged();  // a desktop plays nothing

    const auto& events = sink->events();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0], (FeedbackEvent{Kind::Impact, 2, heavy.identity()}));
    EXPECT_EQ(events[1].value, 0);
    EXPECT_EQ(events[2].kind, Kind::Notification);
    EXPECT_EQ(events[2].value, 1);
    EXPECT_NE(events[3].generator, events[4].generator) << "two generators, two identities";
    EXPECT_EQ(events[5], (FeedbackEvent{Kind::AlertSound, 4095, 0}));
}

TEST(OpeningOutside, OnlyWellFormedWebAddressesQualify) {
    struct Case {
        const char* address;
        bool openable;
    };
    for (const auto& [address, openable] : {
             Case{"https://example.com/manual?lang=fr#top", true},
             Case{"http://127.0.0.1:8080/x", true},
             Case{"HTTPS://Example.com", true},
             Case{"http://[::1]/", true},
             Case{"file:///etc/passwd", false},
             Case{"vordel://preset?x=1", false},
             Case{"javascript:alert(1)", false},
             Case{"app-settings:", false},
             Case{"mailto:someone@example.com", false},
             Case{"http:///no-host", false},
             Case{"http://-rf/", false},
             Case{"https://exa$mple.com/", false},
             Case{"https://example.com/caf\xC3\xA9", false},
             Case{"relative/page.html", false},
         }) {
        auto url = fnd::Url::parse(address);
        ASSERT_TRUE(url) << address;
        std::string reason;
        EXPECT_EQ(isOpenableOutside(*url, &reason), openable) << address;
        EXPECT_EQ(reason.empty(), openable) << address;
    }
}

class ApplicationTest : public ::testing::Test {
protected:
    ApplicationTest() {
        Application::shared().setUrlLauncher([this](const std::string& url) {
            launched.push_back(url);
            return true;
        });
    }
    ~ApplicationTest() override { Application::shared().reset(); }

    fnd::RunLoop loop;
    fnd::RunLoop::ScopedMain scopedMain{loop};
    std::vector<std::string> launched;
};

TEST_F(ApplicationTest, RefusesAndLogsWhatIsNoWebAddress) {
    fnd::LogCapture log;
    EXPECT_FALSE(Application::shared().openURL(*fnd::Url::parse("file:///home")));
    EXPECT_FALSE(Application::shared().openURL(*fnd::Url::parse("custom:thing")));
    EXPECT_THAT(launched, IsEmpty());
    EXPECT_EQ(log.lines().size(), 2u);

    std::vector<bool> answers;
    Application::shared().openURL(*fnd::Url::parse("https://example.com/a%20b"), {},
                                  [&](bool opened) { answers.push_back(opened); });
    EXPECT_THAT(launched, ElementsAre("https://example.com/a%20b"));
    EXPECT_THAT(answers, IsEmpty()) << "answered on a later turn";
    loop.runPending();
    EXPECT_THAT(answers, ElementsAre(true));
}

TEST_F(ApplicationTest, TheSettingsAddressOpensTheSettingsPage) {
    int shown = 0;
    EXPECT_FALSE(Application::shared().openURL(*fnd::Url::parse(kOpenSettingsURLString))) << "no page yet";
    Application::shared().setSettingsPageHandler([&] { ++shown; });
    EXPECT_TRUE(Application::shared().openURL(*fnd::Url::parse(kOpenSettingsURLString)));
    EXPECT_EQ(shown, 1);
    EXPECT_THAT(launched, IsEmpty());
}

TEST_F(ApplicationTest, CanOpenAnswersAsOpenWouldWithoutOpeningOrLogging) {
    fnd::LogCapture log;
    struct Case {
        const char* address;
        bool openable;
    };
    for (const auto& [address, openable] : {
             Case{"https://example.com/manual?lang=fr#top", true}, Case{"http://127.0.0.1:8080/x", true},
             Case{"file:///etc/passwd", false}, Case{"vordel://preset?x=1", false}, Case{"javascript:alert(1)", false},
             Case{"https://exa$mple.com/", false}, Case{kOpenSettingsURLString, false},  // no settings page yet
         }) {
        EXPECT_EQ(Application::shared().canOpenURL(*fnd::Url::parse(address)), openable) << address;
    }
    int shown = 0;
    Application::shared().setSettingsPageHandler([&] { ++shown; });
    EXPECT_TRUE(Application::shared().canOpenURL(*fnd::Url::parse(kOpenSettingsURLString)));
    EXPECT_EQ(shown, 0);
    EXPECT_THAT(launched, IsEmpty());
    EXPECT_THAT(log.lines(), IsEmpty());
    loop.runPending();
    EXPECT_THAT(launched, IsEmpty());
}

class ShareSheetTest : public ::testing::Test {
protected:
    ShareSheetTest() { ActivityViewController::setShareFolder(folder / "Shared"); }
    ~ShareSheetTest() override { Device::current().setUserInterfaceIdiom(UserInterfaceIdiom::Phone); }
    fnd::RunLoop loop;
    fnd::RunLoop::ScopedMain scopedMain{loop};
    fnd::testing::TempFolder folder;
};

TEST_F(ShareSheetTest, SavesTheSharedImagesInTheNamedFolder) {
    ActivityViewController sheet({img::Image::filled(3, 2, {9, 9, 9, 255}), img::Image::filled(2, 2, {1, 1, 1, 255})});
    sheet.setExcludedActivityTypes({kActivityTypeAirDrop, kActivityTypePostToFacebook});
    EXPECT_FALSE(sheet.popoverPresentationController()) << "a phone shows no popover";
    std::vector<fs::path> files;
    sheet.setCompletionWithItemsHandler([&](const std::string&, bool completed, const std::vector<fs::path>& written) {
        if (completed) files = written;
    });
    ASSERT_TRUE(sheet.present());
    loop.runPending();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(files[0], files[1]) << "nothing overwritten";
    for (const auto& file : files) {
        EXPECT_EQ(file.parent_path(), folder / "Shared");
        EXPECT_EQ(file.extension(), ".jpg");
    }
    auto shared = img::decodeFile(files[0].string());
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->pixelWidth(), 3);
}

TEST_F(ShareSheetTest, ATabletShowsAPopover) {
    Device::current().setUserInterfaceIdiom(UserInterfaceIdiom::Pad);
    ActivityViewController sheet({img::Image::filled(1, 1, {0, 0, 0, 255})});
    auto* popover = sheet.popoverPresentationController();
    ASSERT_TRUE(popover);
    popover->sourceRect = cg::Rect(195, 422, 0, 0);
    popover->permittedArrowDirections = 0;
    EXPECT_EQ(sheet.popoverPresentationController()->permittedArrowDirections, 0u);
}

struct RecordingPickerDelegate : ImagePickerControllerDelegate {
    std::vector<PickedMediaInfo> picked;
    int cancelled = 0;
    void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController&,
                                                            const PickedMediaInfo& info) override {
        picked.push_back(info);
    }
    void imagePickerControllerDidCancel(ImagePickerController&) override { ++cancelled; }
};

TEST_F(ShareSheetTest, ThePickerOffersTheLibrarysImages) {
    photos::PhotoLibrary::setShared(std::make_unique<photos::PhotoLibrary>(folder / "Library"));
    bool saved = false;
    photos::PhotoLibrary::shared().performChanges(
        [](photos::Changes& c) {
            c.creationRequestForAssetFromImage(img::Image::filled(5, 4, {0, 90, 0, 255}));
        },
        [&](bool ok, const std::optional<photos::Error>&) { saved = ok; });
    ASSERT_TRUE(loop.waitFor([&] { return saved; }));

    ImagePickerController picker;
    RecordingPickerDelegate delegate;
    picker.setDelegate(&delegate);
    picker.setSourceType(ImagePickerSourceType::SavedPhotosAlbum);
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::SavedPhotosAlbum));
    const auto offered = picker.offeredAssets();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_FALSE(picker.pick(offered[0].localIdentifier)) << "not shown";
    picker.present();
    EXPECT_FALSE(picker.pick("NOT-IN-THE-LIBRARY"));
    EXPECT_TRUE(picker.pick(offered[0].localIdentifier));
    EXPECT_TRUE(picker.cancel());
    EXPECT_TRUE(delegate.picked.empty()) << "answered on a later turn";
    loop.runPending();
    ASSERT_EQ(delegate.picked.size(), 1u);
    ASSERT_TRUE(delegate.picked[0].originalImage);
    EXPECT_EQ(delegate.picked[0].originalImage->pixelWidth(), 5);
    EXPECT_EQ(delegate.cancelled, 1);
    photos::PhotoLibrary::setShared(nullptr);
}

}  // namespace
}  // namespace dev
