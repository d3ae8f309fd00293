#include "platform/device/ShareSheet.h"

#include <string_view>
#include <system_error>

#include "platform/device/Device.h"
#include "platform/foundation/DateStamp.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"

namespace dev {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path>& chosenFolder() {
    static std::optional<fs::path> folder;
    return folder;
}

// "<stamp>.jpg", then "<stamp>-2.jpg" and on, so that nothing is overwritten.
fs::path freeName(const fs::path& folder, const std::string& stamp) {
    fs::path candidate = folder / (stamp + ".jpg");
    std::error_code ec;
    for (int n = 2; fs::exists(candidate, ec); ++n) candidate = folder / (stamp + "-" + std::to_string(n) + ".jpg");
    return candidate;
}

void removeAll(const std::vector<fs::path>& files) {
    std::error_code ec;
    for (const auto& file : files) fs::remove(file, ec);
}

}  // namespace

ActivityViewController::ActivityViewController(std::vector<img::Image> activityItems, std::vector<std::string>)
    : items_(std::move(activityItems)) {
    if (Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad) popover_.emplace();
}

PopoverPresentationController* ActivityViewController::popoverPresentationController() {
    return popover_ ? &*popover_ : nullptr;
}

void ActivityViewController::setShareFolder(fs::path folder) { chosenFolder() = std::move(folder); }

fs::path ActivityViewController::shareFolder() { return chosenFolder().value_or(fnd::Paths::home() / "Shared"); }

bool ActivityViewController::present() {
    const fs::path folder = shareFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string stamp = fnd::dateStamp(fnd::wallNow());

    std::vector<fs::path> written;
    bool ok = true;
    for (const auto& item : items_) {
        auto bytes = img::encodeJPEG(item, 1.0);
        const fs::path file = freeName(folder, stamp);
        std::string error;
        if (!bytes ||
            !fnd::writeFileAtomically(
                file, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &error)) {
            fnd::log("share sheet: cannot write " + file.string() + (error.empty() ? "" : ": " + error));
            ok = false;
            break;
        }
        written.push_back(file);
    }
    if (ok) {
        fnd::log("share sheet: saved " + std::to_string(written.size()) + " image(s) in " + folder.string());
    } else {
        removeAll(written);
        written.clear();
    }
    if (completion_)
        fnd::RunLoop::main().post(
            [completion = completion_, ok, written] { completion(kActivityTypeSaveToFolder, ok, written); });
    return ok;
}

}  // namespace dev
