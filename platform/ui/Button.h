#pragma once
// A button: a title (plain or attributed), a title colour and an image for
// each state, the selected state, title insets, and touch-up-inside targets.
// A state without its own value shows the normal state's. The image view and
// the title label are created when first needed and sit below any subviews
// added to the button.

#include <map>
#include <memory>
#include <optional>

#include "platform/image/Image.h"
#include "platform/ui/AttributedText.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

class Button : public Control {
public:
    explicit Button(const Rect& frame = Rect());

    void setTitle(std::string title, ControlState state = ControlState::Normal);
    void setAttributedTitle(std::optional<AttributedString> title, ControlState state = ControlState::Normal);
    void setTitleColor(const Color& color, ControlState state = ControlState::Normal);
    // An image without a bitmap removes the state's image.
    void setImage(img::Image image, ControlState state = ControlState::Normal);
    // The same, remembering where the image came from (a bundle name) for descriptions.
    void setImage(img::Image image, ControlState state, std::string name);

    // The values set for exactly that state.
    std::optional<std::string> title(ControlState state) const;
    std::optional<AttributedString> attributedTitle(ControlState state) const;
    std::optional<Color> titleColor(ControlState state) const;
    img::Image image(ControlState state) const;

    // What the button shows in its current state.
    std::string currentTitle() const;
    std::optional<AttributedString> currentAttributedTitle() const;
    Color currentTitleColor() const;
    img::Image currentImage() const;
    // The name given with the current image; empty when unnamed.
    std::string currentImageName() const;

    Insets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const Insets& insets) {
        titleInsets_ = insets;
        setNeedsLayout();
    }

    // Created on first use.
    ImageView& imageView();
    Label& titleLabel();
    bool hasImageView() const { return imageView_ != nullptr; }
    bool hasTitleLabel() const { return titleLabel_ != nullptr; }

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;

protected:
    void stateDidChange() override { refresh(); }

private:
    template <class T>
    static std::optional<T> lookup(const std::map<ControlState, T>& values, ControlState state);
    void refresh();

    std::map<ControlState, std::string> titles_;
    std::map<ControlState, AttributedString> attributedTitles_;
    std::map<ControlState, Color> titleColors_;
    std::map<ControlState, img::Image> images_;
    std::map<ControlState, std::string> imageNames_;
    Insets titleInsets_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<Label> titleLabel_;
};

// The font of titles the application does not style.
inline Font defaultButtonFont() { return Font::systemFont(18); }

}  // namespace ui
