#pragma once
// What a lens-column, output-column or submenu tag names, range-checked
// against the lists it indexes.

#include <optional>

namespace interaction {

enum class TagKind { Lens, InputTriangle, Output, OutputTriangle, InputSubmenu, OutputSubmenu, None };

struct TaggedControl {
    TagKind kind = TagKind::None;
    int index = 0;  // lens number, output kind or submenu row
};

// `lenses`, `outputs`, `inputRows` and `outputRows` are the sizes of the
// lists the tag indexes; a tag past its list names nothing.
TaggedControl taggedControl(int tag, int lenses, int outputs, int inputRows, int outputRows);

}  // namespace interaction
