#include "app/PickerGeometry.h"

namespace app {

double menusButtonSizeFor(double screenWidth, double iPadFactor) { return screenWidth / ((iPadFactor + 1) * 4 * 0.5); }

cg::Rect bottomPickerFrame(double screenWidth, double iPadFactor, double y) {
    const double width = screenWidth - 36 * iPadFactor;
    return {{18 * iPadFactor, y}, {width, (width - 48) * 0.5 + 108}};
}

}  // namespace app
