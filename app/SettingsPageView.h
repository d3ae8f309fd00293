#pragma once
// The settings page drawn with the toolkit: a title, one row per entry (its
// title and a button showing the value: a tap moves a choice on or flips a
// toggle; numbers have a minus and a plus), and a "Done" button that hides
// the page. Every change is written to the settings store at once.

#include <functional>
#include <memory>
#include <vector>

#include "app/SettingsPage.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace app {

class SettingsPageView : public ui::View {
public:
    SettingsPageView(fnd::UserDefaults& defaults, SettingsPageDefinition definition);

    // Lays the rows out in `frame` and shows what the store holds now.
    void show(const ui::Rect& frame);
    void hide();
    bool isShown() const { return !isHidden(); }

    // The value button of an entry, and a number entry's minus and plus (for scripts and tests).
    ui::Button* valueButton(const std::string& key);
    ui::Button* stepButton(const std::string& key, int direction);
    const SettingsPageDefinition& definition() const { return definition_; }

private:
    struct Row {
        const SettingsPageEntry* entry;
        std::shared_ptr<ui::Label> title;
        std::shared_ptr<ui::Button> value, minus, plus;
    };
    void refresh();
    void changed(const SettingsPageEntry& entry, int direction);

    fnd::UserDefaults& defaults_;
    SettingsPageDefinition definition_;
    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::Button> done_;
    std::vector<Row> rows_;
};

}  // namespace app
