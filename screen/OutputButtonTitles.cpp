#include "app/ViewController.h"
#include "platform/foundation/Locale.h"
#include "screen/ControllerMetrics.h"

namespace app {

void ViewController::refreshOutputButtonTitles() {
    const screen::Metrics g = screen::metricsOf(*this);
    const std::string& P = currentPresetName();
    for (std::size_t i = 0; i < cameraOutputFormatButton.size() && i < cameraOutputFormatButtonStrings.size(); ++i) {
        const std::string& K = cameraOutputFormatButtonStrings[i];
        auto stored = [&](const char* key, const char* missing) {
            return appDefaults.stringForKey(K + key + P).value_or(missing);
        };
        const std::string format = stored("PhotoFileFormat_", "jpg max");
        const std::string ratio = stored("PhotoFileRatio_", "=");
        const std::string border = stored("PhotoBorder_", "skin");
        const std::string film = stored("PhotoFilmulatorState_", "no");

        const std::string line1 = ratio + " " + format;
        const std::string line2 = fnd::localized(K);
        const std::string line3 = fnd::localized(border) + " - " + film;
        ui::AttributedString title(line1 + "\n" + line2 + "\n" + line3);
        title.setForegroundColor(ui::Color::white());
        const ui::Font small = ui::Font::systemFont((g.f + 1) * 5.5), large = ui::Font::systemFont((g.f + 1) * 8.5);
        title.setFont(small, {0, line1.size()});
        title.setFont(large, {line1.size() + 1, line2.size()});
        title.setFont(small, {line1.size() + line2.size() + 2, line3.size()});
        cameraOutputFormatButton[i]->setAttributedTitle(title);
    }
}

}  // namespace app
