/*
 * Turns a frameskin's marker text into numbers and computes where its eight pieces, the photo and
 * the overlay crops go. The parsed margins feed the layout, together with a border size from one
 * of the two border functions. Everything is pure calculation without shared state; a layout that
 * cannot be drawn comes back empty.
 */
#include "capture/FrameskinGeometry.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/foundation/NumberText.h"

namespace capture {
namespace {

// The whole text must be one finite number: "12 px" is refused, because parsing stops before its
// end.
std::optional<float> numberValue(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    return value;
}

int roundedFloat(float value) { return static_cast<int>(std::round(value)); }

}  // namespace

// The same marker opens and closes a value: "#skin_name#Oak#skin_name#" gives "Oak". Without the
// closing marker the rest of the text is taken. The "-" for a missing key is no number, so numeric
// fields fall back to their defaults.
std::string markerValue(const std::string& text, const std::string& key) {
    const std::string marker = "#" + key + "#";
    const std::size_t first = text.find(marker);
    if (first == std::string::npos) return "-";
    const std::size_t start = first + marker.size();
    const std::size_t second = text.find(marker, start);
    return text.substr(start, second == std::string::npos ? std::string::npos : second - start);
}

FrameskinInfo parseFrameskinInfo(const std::string& text) {
    FrameskinInfo info;
    auto number = [&](const char* key) { return numberValue(markerValue(text, key)); };
    info.frameFactor = number("frame_factor").value_or(1);
    // Left empty when missing, unlike the other numbers, so that a caller can tell that no
    // percentage was given.
    info.imagePercentage = number("image_percentage");
    info.marginLeft = number("margin_left_px").value_or(1);
    info.marginRight = number("margin_right_px").value_or(1);
    info.marginTop = number("margin_top_px").value_or(1);
    info.marginBottom = number("margin_bottom_px").value_or(1);
    info.skinName = markerValue(text, "skin_name");
    info.description = markerValue(text, "description");
    return info;
}

std::string frameskinVariantFolder(const std::string& variant) { return variant == "0" ? "2" : "1"; }

// Rounds toward zero: 25 at a factor of 0.5 gives 12. Negative and NaN results become 0.
int frameskinBorderSize(int borderSize, float frameFactor) {
    const float b = std::trunc(static_cast<float>(borderSize) * frameFactor);
    return b > 0 ? static_cast<int>(b) : 0;
}

// For a photo 1000 wide, 5 percent at a factor of 1.5 gives 75.
int frameskinPercentageBorderSize(double photoWidth, float percentage, float frameFactor) {
    const float b = std::trunc(static_cast<float>(photoWidth) * percentage / 100 * frameFactor);
    return b > 0 ? static_cast<int>(b) : 0;
}

// Works outward from the top-left corner: its size sets the right column's width, which sets the
// bottom row's height. Pieces and crops run clockwise from the top left.
std::optional<FrameskinLayout> frameskinLayout(int B, const FrameskinInfo& info, const FramePieceSizes& p, double w,
                                               double h) {
    for (const cg::Size& s : p)
        if (!(s.width > 0 && s.height > 0)) return std::nullopt;
    FrameskinLayout l;
    const cg::Size tlc = p[kTopLeft], tb = p[kTopBar], trc = p[kTopRight], rb = p[kRightBar], brc = p[kBottomRight],
                   bb = p[kBottomBar], blc = p[kBottomLeft], lb = p[kLeftBar];
    const double a = tlc.width / tlc.height;
    // B goes to the corner's longer side and the other keeps the proportion: a 200 x 100 corner
    // with B = 50 becomes 50 x 25.
    if (a > 1) {
        l.cornerWidth = B;
        l.cornerHeight = static_cast<int>(std::trunc(B / a));
    } else {
        l.cornerHeight = B;
        l.cornerWidth = static_cast<int>(std::trunc(B * a));
    }
    const int CW = l.cornerWidth, CH = l.cornerHeight;
    // Margins are percentages of the frame piece and say how far the photo reaches under it: 20 on
    // a corner 50 wide is 10.
    l.left = roundedFloat(info.marginLeft * static_cast<float>(CW) / 100);
    l.top = roundedFloat(info.marginTop * static_cast<float>(CH) / 100);
    l.rightWidth = roundedFloat(static_cast<float>(trc.width / trc.height * CH));
    l.right = roundedFloat(info.marginRight * static_cast<float>(l.rightWidth) / 100);
    // With CW 50, both margins 10 and a photo 400 wide, the photo spans 40 to 440, the right
    // column starts at 430 and the interior is 380 wide.
    l.rightX = static_cast<int>(CW - l.left + w - l.right);
    l.interiorWidth = l.rightX - CW;
    l.bottomHeight = roundedFloat(static_cast<float>(l.rightWidth * brc.height / brc.width));
    l.bottom = roundedFloat(info.marginBottom * static_cast<float>(l.bottomHeight) / 100);
    l.interiorHeight = static_cast<int>(h - l.top - l.bottom);
    l.bottomY = CH + l.interiorHeight;
    const int X = l.rightX, Y = l.bottomY, TW = l.rightWidth, BH = l.bottomHeight, Iw = l.interiorWidth,
              Ih = l.interiorHeight;
    l.canvas = {static_cast<double>(X + TW - 1), static_cast<double>(Y + BH - 1)};
    // A photo no larger than its margins leaves no interior, so there is nothing to lay out.
    if (!(l.canvas.width > 0 && l.canvas.height > 0) || Iw <= 0 || Ih <= 0) return std::nullopt;
    l.photoOrigin = {static_cast<double>(CW - l.left), static_cast<double>(CH - l.top)};
    auto rect = [](double x, double y, double width, double height) { return cg::Rect({x, y}, {width, height}); };
    l.pieces = {rect(0, 0, CW, CH), rect(CW, 0, Iw, CH), rect(X, 0, TW, CH), rect(X, CH, TW, Ih),
                rect(X, Y, TW, BH), rect(CW, Y, Iw, BH), rect(0, Y, CW, BH), rect(0, CH, CW, Ih)};
    // Crops are measured in the art's own pixels, not in the scaled layout, so their offsets add
    // up the original piece sizes.
    const double right = tlc.width + tb.width, lower = trc.height + rb.height;
    l.overlayCrops = {rect(0, 0, tlc.width, tlc.height),         rect(tlc.width, 0, tb.width, tb.height),
                      rect(right, 0, trc.width, trc.height),     rect(right, trc.height, rb.width, rb.height),
                      rect(right, lower, brc.width, brc.height), rect(tlc.width, lower, bb.width, bb.height),
                      rect(0, lower, blc.width, blc.height),     rect(0, trc.height, lb.width, lb.height)};
    l.interior = rect(CW, CH, Iw, Ih);
    l.interiorOverlayCrop = rect(tlc.width, tlc.height, tb.width, rb.height);
    return l;
}

std::string frameskinCacheName(const std::string& name, const std::string& variantFolder, const std::string& film,
                               int border, double w, double h) {
    return name + "_" + variantFolder + "_" + film + "_preview_" + std::to_string(border) + "_" + fnd::numberText(w) +
           "x" + fnd::numberText(h) + "px";
}

}  // namespace capture
