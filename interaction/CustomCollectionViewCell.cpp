/*
 * Builds a picker cell with placeholder content and divides it into a picture area and a name
 * strip of fixed height. The constructor fills the subviews and lays them out once; later layout
 * passes divide the current size again. Reuse clears the name and the background colour but leaves
 * the picture, so whoever fills the cell has to set a new one.
 */
#include "interaction/CustomCollectionViewCell.h"

#include "platform/ui/SymbolImage.h"

namespace interaction {

CustomCollectionViewCell::CustomCollectionViewCell(const ui::Rect& frame)
    : ui::CollectionViewCell(frame), myImageView(std::make_shared<ui::ImageView>()),
      myLabel(std::make_shared<ui::Label>()) {
    if (auto house = ui::systemSymbolImage("house")) myImageView->setImage(*house, "house");
    myImageView->setBackgroundColor(ui::Color::black());
    myImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    myImageView->setClipsToBounds(true);

    myLabel->setText("custom");
    myLabel->setBackgroundColor(ui::Color::white().withAlpha(0.3));
    myLabel->setTextColor(ui::Color::black());
    myLabel->setTextAlignment(ui::TextAlignment::Center);

    contentView().setBackgroundColor(ui::Color::white());
    contentView().addSubview(myImageView);
    contentView().addSubview(myLabel);
    contentView().setClipsToBounds(true);
    layoutSubviews();
}

void CustomCollectionViewCell::layoutSubviews() {
    const ui::Size size = contentView().bounds().size;
    myLabel->setFrame(ui::Rect(0, size.height - kLabelHeight, size.width, kLabelHeight));
    // The picture gets what the strip leaves: 80 of a cell 100 high.
    myImageView->setFrame(ui::Rect(0, 0, size.width, size.height - kLabelHeight));
}

void CustomCollectionViewCell::prepareForReuse() {
    myLabel->setText("");
    contentView().setBackgroundColor(ui::Color::white());
}

}  // namespace interaction
