// contact_sheet [OUT.png] [--picture FILE] [--filters NAME,NAME...] [--columns N] [--cell WIDTH]
//
// Renders every filter of the catalogue, at the parameter values the recipes
// hand it, on one picture, into a labelled PNG grid, so that the looks can be
// judged at a glance. The picture is FILE, else the bundle's "back_wide.jpg",
// else one drawn here.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "SamplePicture.h"
#include "Variants.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/Filter.h"
#include "platform/coreimage/FilterDeclaration.h"
#include "platform/graphics/Context.h"

namespace {

constexpr int kPictureWidth = 480;
constexpr double kLabelHeight = 30, kGap = 6;

struct Cell {
    std::string title, label;
    std::optional<img::Image> picture;
};

// The picture at the sheet's working width, upright.
img::Image workingPicture(const std::optional<std::string>& path) {
    std::vector<std::string> candidates;
    if (path) candidates.push_back(*path);
    candidates.push_back((std::filesystem::path(VORDEL_BUNDLE_DIR) / "back_wide.jpg").string());
    for (const auto& candidate : candidates) {
        if (!std::filesystem::exists(candidate)) continue;
        auto photo = img::decodeFile(candidate);
        if (!photo) continue;
        img::Image upright = photo->upright();
        double height = kPictureWidth * static_cast<double>(upright.pixelHeight()) / upright.pixelWidth();
        auto canvas = cg::Context::create({kPictureWidth, std::round(height)});
        if (!canvas) continue;
        canvas->drawImage(upright, cg::Rect(0, 0, kPictureWidth, std::round(height)));
        return canvas->makeImage();
    }
    return sheet::samplePicture(kPictureWidth, kPictureWidth * 3 / 4);
}

std::vector<std::string> splitNames(const std::string& list) {
    std::vector<std::string> names;
    std::stringstream in(list);
    for (std::string name; std::getline(in, name, ',');)
        if (!name.empty()) names.push_back(name);
    return names;
}

Cell render(const ci::FilterDeclaration& declaration, const sheet::Variant& variant, const ci::Image& picture,
            const ci::Image& backdrop, const ci::Image& mask) {
    Cell cell{declaration.name, variant.label, std::nullopt};
    ci::Filter filter = ci::Filter::named(declaration.name);
    for (const auto& p : declaration.parameters) {
        if (p.type != ci::ParameterType::Image) continue;
        const bool isMask = p.key.find("Mask") != std::string::npos;
        const bool isBackground = p.key.find("Background") != std::string::npos;
        filter.setValue(p.key, isMask ? mask : isBackground ? backdrop : picture);
    }
    for (const auto& [key, value] : variant.values) filter.setValue(key, value);
    if (auto out = filter.outputImage()) {
        // Over the picture's own rect: growth is cut, as the recipes cut it.
        // A reduction's few pixels are shown filling the cell instead.
        const bool reduction = out->extent().width() < 4 && out->extent().height() < 4;
        cell.picture = reduction ? ci::Context().render(*out) : ci::Context().render(*out, picture.extent());
    }
    return cell;
}

void drawChecks(cg::Context& sheet, const cg::Rect& r) {
    sheet.fillRect(r, cg::Color::white(0.42));
    sheet.saveState();
    sheet.clipToRect(r);
    sheet.setFillColor(cg::Color::white(0.3));
    for (double y = r.minY(); y < r.maxY(); y += 8)
        for (double x = r.minX() + (static_cast<int>((y - r.minY()) / 8) % 2) * 8; x < r.maxX(); x += 16)
            sheet.fillRect(cg::Rect(x, y, 8, 8));
    sheet.restoreState();
}

}  // namespace

int main(int argc, char** argv) {
    std::string outPath = "contact_sheet.png";
    std::optional<std::string> picturePath;
    std::vector<std::string> only;
    int columns = 6;
    double cellWidth = 240;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--picture" && i + 1 < argc) picturePath = argv[++i];
        else if (arg == "--filters" && i + 1 < argc) only = splitNames(argv[++i]);
        else if (arg == "--columns" && i + 1 < argc) columns = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--cell" && i + 1 < argc) cellWidth = std::clamp(std::atof(argv[++i]), 60.0, 2000.0);
        else if (!arg.empty() && arg[0] != '-') outPath = arg;
        else {
            std::fprintf(
                stderr,
                "usage: contact_sheet [OUT.png] [--picture FILE] [--filters A,B] [--columns N] [--cell WIDTH]\n");
            return 2;
        }
    }
    img::ensureVips();
    img::Image photo = workingPicture(picturePath);
    const int w = photo.pixelWidth(), h = photo.pixelHeight();
    ci::Image picture = *ci::Image::fromImage(photo);
    ci::Image backdrop = *ci::Image::fromImage(sheet::backdropPicture(w, h));
    ci::Image mask = *ci::Image::fromImage(sheet::maskPicture(w, h));

    std::vector<Cell> cells = {{"original", "", photo}};
    for (const auto& declaration : ci::registeredFilters()) {
        if (!only.empty() && std::find(only.begin(), only.end(), declaration.name) == only.end()) continue;
        for (const auto& variant : sheet::variantsFor(declaration.name, w, h))
            cells.push_back(render(declaration, variant, picture, backdrop, mask));
    }

    const double thumbHeight = std::round(cellWidth * h / w);
    const double cellHeight = thumbHeight + kLabelHeight;
    const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
    auto sheet = cg::Context::create({kGap + columns * (cellWidth + kGap), kGap + rows * (cellHeight + kGap)}, 1.0,
                                     true, cg::Color::white(0.12));
    if (!sheet) return 1;
    const cg::Font font = cg::Font::system(10), bold = cg::Font::boldSystem(10);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const double x = kGap + static_cast<double>(i % columns) * (cellWidth + kGap);
        const double y = kGap + static_cast<double>(i / columns) * (cellHeight + kGap);
        const Cell& cell = cells[i];
        sheet->drawText(cell.title, cg::Rect(x, y, cellWidth, 14), bold, cg::Color::white(0.95));
        sheet->drawText(cell.label, cg::Rect(x, y + 14, cellWidth, 14), font, cg::Color::white(0.7));
        cg::Rect thumb(x, y + kLabelHeight, cellWidth, thumbHeight);
        drawChecks(*sheet, thumb);
        if (cell.picture) sheet->drawImage(*cell.picture, thumb);
        else sheet->drawText("no output", thumb.insetBy(8, 8), bold, cg::Color::rgba(1, 0.3, 0.3));
    }
    auto png = img::encodePNG(sheet->makeImage());
    if (!png) return 1;
    std::ofstream(outPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    std::printf("%s: %zu cells\n", outPath.c_str(), cells.size());
    return 0;
}
