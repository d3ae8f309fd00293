#pragma once
// The frameskin's measures: its info text, the border size, where the photo
// and the eight pieces go on the canvas, the overlay's crops, and the name
// of the cache file of a render.

#include <array>
#include <optional>
#include <string>

#include "platform/graphics/Geometry.h"

namespace capture {

// The text between the first and the second "#key#"; "-" when there is none.
std::string markerValue(const std::string& text, const std::string& key);

struct FrameskinInfo {
    float frameFactor = 1;
    std::optional<float> imagePercentage;  // present and not 0: the border follows the photo's width
    float marginLeft = 1, marginRight = 1, marginTop = 1, marginBottom = 1;  // per cent of the border
    std::string skinName = "-";
    std::string description = "-";
};
// Numbers are read as 32-bit floats from the whole value; any other value
// counts as absent and takes the default.
FrameskinInfo parseFrameskinInfo(const std::string& text);

// "2" for the variant "0", "1" for any other.
std::string frameskinVariantFolder(const std::string& variant);

// trunc(borderSize x F) in 32-bit float; a size below 0 counts as 0.
int frameskinBorderSize(int borderSize, float frameFactor);
// trunc(photo width x P / 100 x F), not below 0.
int frameskinPercentageBorderSize(double photoWidth, float percentage, float frameFactor);

// The pixel sizes of the eight pieces, in drawing order.
enum FramePiece { kTopLeft, kTopBar, kTopRight, kRightBar, kBottomRight, kBottomBar, kBottomLeft, kLeftBar };
inline constexpr const char* kFramePieceNames[8] = {"tlc", "tb", "trc", "rb", "brc", "bb", "blc", "lb"};
using FramePieceSizes = std::array<cg::Size, 8>;

struct FrameskinLayout {
    int cornerWidth = 0, cornerHeight = 0;         // CW, CH
    int left = 0, top = 0, right = 0, bottom = 0;  // L, T, R, Bm: how far the photo reaches under the borders
    int rightWidth = 0, bottomHeight = 0;          // TW, BH
    int rightX = 0, bottomY = 0;                   // X, Y
    int interiorWidth = 0, interiorHeight = 0;
    cg::Size canvas;
    cg::Point photoOrigin;
    std::array<cg::Rect, 8> pieces;        // in FramePiece order
    std::array<cg::Rect, 8> overlayCrops;  // in FramePiece order
    cg::Rect interior;
    cg::Rect interiorOverlayCrop;
};
// None when a piece has no size or the canvas would be empty.
std::optional<FrameskinLayout> frameskinLayout(int border, const FrameskinInfo& info, const FramePieceSizes& pieces,
                                               double photoWidth, double photoHeight);

// name_variant_film_preview_B_<w>x<h>px, the sizes as decimal floats of points ("4032.0").
std::string frameskinCacheName(const std::string& frameskinName, const std::string& variantFolder,
                               const std::string& filmulatorCode, int border, double photoWidth, double photoHeight);

}  // namespace capture
