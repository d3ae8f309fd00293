#include "app/SettingsPageView.h"

#include "platform/ui/Font.h"

namespace app {

namespace {

constexpr double kMargin = 16;
constexpr double kRowHeight = 56;
constexpr double kStepWidth = 40;

std::shared_ptr<ui::Button> makeButton(const std::string& name) {
    auto button = std::make_shared<ui::Button>();
    button->setName(name);
    button->setBackgroundColor(cg::Color::white(0.2));
    button->layer().setCornerRadius(8);
    button->setTitleColor(cg::Color::white());
    return button;
}

}  // namespace

SettingsPageView::SettingsPageView(fnd::UserDefaults& defaults, SettingsPageDefinition definition)
    : defaults_(defaults), definition_(std::move(definition)) {
    setName("applicationSettingsPage");
    setBackgroundColor(cg::Color::white(0.08));
    setHidden(true);
    title_ = std::make_shared<ui::Label>();
    title_->setText(definition_.title);
    title_->setFont(ui::Font::boldSystemFont(22));
    title_->setTextColor(cg::Color::white());
    addSubview(title_);
    done_ = makeButton("applicationSettingsPageDoneButton");
    done_->setTitle("Done");
    done_->addTarget(ui::ControlEvents::TouchUpInside, [this](ui::Control&) { hide(); });
    addSubview(done_);

    for (const SettingsPageEntry& entry : definition_.entries) {
        Row row{&entry, std::make_shared<ui::Label>(), makeButton(entry.key), nullptr, nullptr};
        row.title->setText(entry.title);
        row.title->setNumberOfLines(2);
        row.title->setFont(ui::Font::systemFont(15));
        row.title->setTextColor(cg::Color::white());
        addSubview(row.title);
        addSubview(row.value);
        if (entry.kind == SettingsPageEntry::Kind::Number) {
            row.minus = makeButton(entry.key + "[minus]");
            row.plus = makeButton(entry.key + "[plus]");
            row.minus->setTitle("-");
            row.plus->setTitle("+");
            row.minus->addTarget(ui::ControlEvents::TouchUpInside,
                                 [this, &entry](ui::Control&) { changed(entry, -1); });
            row.plus->addTarget(ui::ControlEvents::TouchUpInside, [this, &entry](ui::Control&) { changed(entry, +1); });
            addSubview(row.minus);
            addSubview(row.plus);
        } else {
            row.value->addTarget(ui::ControlEvents::TouchUpInside,
                                 [this, &entry](ui::Control&) { changed(entry, +1); });
        }
        rows_.push_back(std::move(row));
    }
}

void SettingsPageView::show(const ui::Rect& frame) {
    setFrame(frame);
    const double width = frame.size.width;
    title_->setFrame(ui::Rect(kMargin, 40, width - 3 * kMargin - 80, 40));
    done_->setFrame(ui::Rect(width - kMargin - 80, 44, 80, 32));
    double y = 100;
    const double half = (width - 3 * kMargin) / 2;
    for (Row& row : rows_) {
        row.title->setFrame(ui::Rect(kMargin, y, half, kRowHeight - 8));
        const double x = 2 * kMargin + half;
        if (row.minus) {
            row.minus->setFrame(ui::Rect(x, y + 6, kStepWidth, kRowHeight - 20));
            row.value->setFrame(ui::Rect(x + kStepWidth + 4, y + 6, half - 2 * kStepWidth - 8, kRowHeight - 20));
            row.plus->setFrame(ui::Rect(x + half - kStepWidth, y + 6, kStepWidth, kRowHeight - 20));
        } else {
            row.value->setFrame(ui::Rect(x, y + 6, half, kRowHeight - 20));
        }
        y += kRowHeight;
    }
    refresh();
    setHidden(false);
}

void SettingsPageView::hide() { setHidden(true); }

void SettingsPageView::refresh() {
    for (Row& row : rows_) {
        const SettingsPageEntry& entry = *row.entry;
        switch (entry.kind) {
        case SettingsPageEntry::Kind::Choice:
            row.value->setTitle(choiceTitle(entry, storedText(defaults_, entry)));
            break;
        case SettingsPageEntry::Kind::Toggle: row.value->setTitle(storedToggle(defaults_, entry) ? "On" : "Off"); break;
        case SettingsPageEntry::Kind::Number: row.value->setTitle(storedText(defaults_, entry)); break;
        }
    }
}

void SettingsPageView::changed(const SettingsPageEntry& entry, int direction) {
    switch (entry.kind) {
    case SettingsPageEntry::Kind::Choice:
        defaults_.setString(entry.key, nextChoice(entry, storedText(defaults_, entry)));
        break;
    case SettingsPageEntry::Kind::Toggle: defaults_.setBool(entry.key, !storedToggle(defaults_, entry)); break;
    case SettingsPageEntry::Kind::Number:
        defaults_.setString(entry.key, steppedNumber(entry, storedText(defaults_, entry), direction));
        break;
    }
    defaults_.synchronize();
    refresh();
}

ui::Button* SettingsPageView::valueButton(const std::string& key) {
    for (Row& row : rows_)
        if (row.entry->key == key) return row.value.get();
    return nullptr;
}

ui::Button* SettingsPageView::stepButton(const std::string& key, int direction) {
    for (Row& row : rows_)
        if (row.entry->key == key) return direction < 0 ? row.minus.get() : row.plus.get();
    return nullptr;
}

}  // namespace app
