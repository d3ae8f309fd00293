#include "platform/ui/Button.h"

#include <algorithm>

namespace ui {

Button::Button(const Rect& frame) : Control(frame) {}

template <class T>
std::optional<T> Button::lookup(const std::map<ControlState, T>& values, ControlState state) {
    if (auto it = values.find(state); it != values.end()) return it->second;
    // A combined state falls back to its selected form, then to normal.
    if (has(state, ControlState::Selected))
        if (auto it = values.find(ControlState::Selected); it != values.end()) return it->second;
    if (auto it = values.find(ControlState::Normal); it != values.end()) return it->second;
    return std::nullopt;
}

void Button::setTitle(std::string title, ControlState state) {
    titles_[state] = std::move(title);
    refresh();
}

void Button::setAttributedTitle(std::optional<AttributedString> title, ControlState state) {
    if (title) attributedTitles_[state] = std::move(*title);
    else attributedTitles_.erase(state);
    refresh();
}

void Button::setTitleColor(const Color& color, ControlState state) {
    titleColors_[state] = color;
    refresh();
}

void Button::setImage(img::Image image, ControlState state, std::string name) {
    const bool shown = image.hasBitmap();
    setImage(std::move(image), state);
    if (shown && !name.empty()) imageNames_[state] = std::move(name);
}

void Button::setImage(img::Image image, ControlState state) {
    imageNames_.erase(state);
    if (image.hasBitmap()) images_[state] = std::move(image);
    else images_.erase(state);
    refresh();
}

std::optional<std::string> Button::title(ControlState state) const {
    auto it = titles_.find(state);
    return it == titles_.end() ? std::nullopt : std::optional(it->second);
}

std::optional<AttributedString> Button::attributedTitle(ControlState state) const {
    auto it = attributedTitles_.find(state);
    return it == attributedTitles_.end() ? std::nullopt : std::optional(it->second);
}

std::optional<Color> Button::titleColor(ControlState state) const {
    auto it = titleColors_.find(state);
    return it == titleColors_.end() ? std::nullopt : std::optional(it->second);
}

img::Image Button::image(ControlState state) const {
    auto it = images_.find(state);
    return it == images_.end() ? img::Image() : it->second;
}

std::string Button::currentTitle() const {
    if (auto attributed = currentAttributedTitle()) return attributed->string();
    return lookup(titles_, state()).value_or(std::string());
}

std::optional<AttributedString> Button::currentAttributedTitle() const { return lookup(attributedTitles_, state()); }

Color Button::currentTitleColor() const { return lookup(titleColors_, state()).value_or(Color::white()); }

img::Image Button::currentImage() const { return lookup(images_, state()).value_or(img::Image()); }

std::string Button::currentImageName() const {
    // The name belongs to the image shown: the state's own image or the normal one's.
    ControlState shown = ControlState::Normal;
    if (images_.count(state())) shown = state();
    else if (has(state(), ControlState::Selected) && images_.count(ControlState::Selected))
        shown = ControlState::Selected;
    auto it = imageNames_.find(shown);
    return it == imageNames_.end() ? std::string() : it->second;
}

ImageView& Button::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        insertSubview(imageView_, 0);
        refresh();
    }
    return *imageView_;
}

Label& Button::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setFont(defaultButtonFont());
        titleLabel_->setTextAlignment(TextAlignment::Center);
        titleLabel_->setNumberOfLines(0);
        titleLabel_->setLineBreakMode(LineBreakMode::WordWrap);
        // Above the image view, below everything else.
        insertSubview(titleLabel_, imageView_ ? 1 : 0);
        refresh();
    }
    return *titleLabel_;
}

void Button::refresh() {
    img::Image image = currentImage();
    if (image.hasBitmap() && !imageView_) imageView();
    if (imageView_) {
        imageView_->setImage(image);
        imageView_->setHidden(!image.hasBitmap());
    }
    auto attributed = currentAttributedTitle();
    std::string plain = lookup(titles_, state()).value_or(std::string());
    bool hasTitle = attributed ? !attributed->empty() : !plain.empty();
    if (hasTitle && !titleLabel_) titleLabel();
    if (titleLabel_) {
        if (attributed) titleLabel_->setAttributedText(attributed);
        else titleLabel_->setText(plain);
        titleLabel_->setTextColor(currentTitleColor());
        titleLabel_->setHidden(!hasTitle);
    }
    setNeedsLayout();
}

void Button::layoutSubviews() {
    const Rect content(Point{}, bounds().size);
    const Rect titleArea = content.inset(titleInsets_);
    const bool fillX = contentHorizontalAlignment() == ContentAlignment::Fill;
    const bool fillY = contentVerticalAlignment() == ContentAlignment::Fill;

    Size imageSize;
    if (imageView_ && imageView_->hasImage()) {
        img::Size s = imageView_->image().size();
        // An image larger than the button is given the button's size on that axis.
        imageSize = {fillX ? content.width() : std::min(s.width, content.width()),
                     fillY ? content.height() : std::min(s.height, content.height())};
    }
    Size titleSize;
    if (titleLabel_ && !titleLabel_->isHidden()) {
        double room = std::max(0.0, titleArea.width() - imageSize.width);
        Size fit = measureText(titleLabel_->displayedText(), titleLabel_->textStyle(), room);
        titleSize = {std::min(fit.width, room), std::min(fit.height, std::max(0.0, titleArea.height()))};
        if (fillX) titleSize.width = room;
    }
    // Image and title side by side, centred as a group.
    const double groupWidth = imageSize.width + titleSize.width;
    const double left = fillX ? 0 : (content.width() - groupWidth) / 2;
    if (imageView_) {
        imageView_->setFrame(Rect(left, (content.height() - imageSize.height) / 2, imageSize.width, imageSize.height));
    }
    if (titleLabel_) {
        double shiftX = (titleInsets_.left - titleInsets_.right) / 2;
        double x = left + imageSize.width + shiftX;
        double y = titleArea.y() + (titleArea.height() - titleSize.height) / 2;
        titleLabel_->setFrame(Rect(x, y, titleSize.width, titleSize.height));
    }
}

Size Button::sizeThatFits(Size) const {
    Size imageSize;
    if (img::Image image = currentImage(); image.hasBitmap()) imageSize = {image.size().width, image.size().height};
    Size titleSize;
    if (titleLabel_) titleSize = measureText(titleLabel_->displayedText(), titleLabel_->textStyle(), kUnboundedWidth);
    return {imageSize.width + titleSize.width + titleInsets_.left + titleInsets_.right,
            std::max(imageSize.height, titleSize.height + titleInsets_.top + titleInsets_.bottom)};
}

}  // namespace ui
