/*
 * Splits the tag numbers into ranges and turns a tag into a kind and an index counted from the
 * start of its range; an index outside its list gives None.
 */
#include "interaction/ButtonTags.h"

namespace interaction {

TaggedControl taggedControl(int tag, int lenses, int outputs, int inputRows, int outputRows) {
    auto within = [](int i, int count, TagKind kind) {
        return i >= 0 && i < count ? TaggedControl{kind, i} : TaggedControl{};
    };
    if (tag >= 0 && tag <= 8) return within(tag, lenses, TagKind::Lens);
    if (tag == 9) return {TagKind::InputTriangle, 0};
    if (tag >= 10 && tag <= 18) return within(tag - 10, outputs, TagKind::Output);
    if (tag == 19) return {TagKind::OutputTriangle, 0};
    // Tag 23 means row 3, so it needs at least four input rows.
    if (tag >= 20 && tag <= 29) return within(tag - 20, inputRows, TagKind::InputSubmenu);
    if (tag >= 30 && tag <= 39) return within(tag - 30, outputRows, TagKind::OutputSubmenu);
    return {};
}

}  // namespace interaction
