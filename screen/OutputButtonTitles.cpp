/*
 * Rewrites the titles of the output buttons from the settings stored for the current preset. It
 * needs the buttons to exist already, and has to run again after a preset or setting changes for
 * the titles to follow.
 */
#include "app/ViewController.h"
#include "platform/foundation/Locale.h"
#include "screen/ControllerMetrics.h"

namespace app {

void ViewController::refreshOutputButtonTitles() {
    const screen::Metrics g = screen::metricsOf(*this);
    const std::string& P = currentPresetName();
    for (std::size_t i = 0; i < cameraOutputFormatButton.size() && i < cameraOutputFormatButtonStrings.size(); ++i) {
        const std::string& K = cameraOutputFormatButtonStrings[i];
        // Settings are kept per format and preset: the key is the format name, the setting's name
        // and the preset name joined. The fallback applies only when nothing is stored.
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
        // The ranges follow from the lengths of the pieces as the text counts them.
        const std::size_t n1 = ui::AttributedString(line1).length(), n2 = ui::AttributedString(line2).length(),
                          n3 = ui::AttributedString(line3).length();
        const ui::Font small = ui::Font::systemFont((g.f + 1) * 5.5), large = ui::Font::systemFont((g.f + 1) * 8.5);
        title.setFont(small, {0, n1});
        // The added 1 and 2 skip the line breaks: pieces of 9 and 3 characters give {0, 9}, {10,
        // 3} and a third range from 14.
        title.setFont(large, {n1 + 1, n2});
        title.setFont(small, {n1 + n2 + 2, n3});
        cameraOutputFormatButton[i]->setAttributedTitle(title);
    }
}

}  // namespace app
