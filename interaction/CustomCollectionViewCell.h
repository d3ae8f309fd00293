#pragma once
// The picker's cell: a thumbnail above a name strip. Cells are only made by
// the picker, from a frame.

#include <memory>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace interaction {

class CustomCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "CustomCollectionViewCell";
    static constexpr double kLabelHeight = 20;

    explicit CustomCollectionViewCell(const ui::Rect& frame = ui::Rect());

    std::shared_ptr<ui::ImageView> myImageView;
    std::shared_ptr<ui::Label> myLabel;

    void layoutSubviews() override;
    void prepareForReuse() override;
};

}  // namespace interaction
