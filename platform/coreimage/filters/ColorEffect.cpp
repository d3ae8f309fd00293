// Colour effects: the colour cube, the component extremes and mask to alpha.

#include <algorithm>
#include <memory>
#include <string>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/ColorCube.h"
#include "platform/coreimage/filters/Families.h"
#include "platform/foundation/Log.h"

namespace ci {

namespace {

Parameter inputImage() { return imageParameter("inputImage", "The image to change."); }

Image input(const Filter& f) { return *f.image("inputImage"); }

std::optional<Image> maximumComponent(const Filter& f) {
    return colorKernel(input(f), [](float* c) { c[0] = c[1] = c[2] = std::max({c[0], c[1], c[2]}); });
}

std::optional<Image> minimumComponent(const Filter& f) {
    return colorKernel(input(f), [](float* c) { c[0] = c[1] = c[2] = std::min({c[0], c[1], c[2]}); });
}

// White, as opaque as the input is light.
std::optional<Image> maskToAlpha(const Filter& f) {
    Image in = input(f);
    return pointKernel({in}, in.extent(), [](const PixelRow& row) {
        const float* p = row.inputs[0];
        float* o = row.output;
        for (int i = 0; i < row.count; ++i, p += 4, o += 4) o[0] = o[1] = o[2] = o[3] = luma709(p[0], p[1], p[2]);
    });
}

// --- CIColorCube -------------------------------------------------------------

std::optional<Image> colorCube(const Filter& f) {
    int dimension = static_cast<int>(f.number("inputCubeDimension"));
    Data data = f.data("inputCubeData");
    const std::size_t expected = static_cast<std::size_t>(dimension) * dimension * dimension * 4 * sizeof(float);
    if (data.empty()) return input(f);  // no table: nothing to change
    if (data.size() != expected) {
        fnd::log("CIColorCube: cube data of " + std::to_string(data.size()) + " bytes does not fit dimension " +
                 std::to_string(dimension));
        return std::nullopt;
    }
    auto cube = std::make_shared<colorcube::Cube>(dimension, data.bytes().data());
    Image in = input(f);
    return pointKernel({in}, in.extent(), [cube](const PixelRow& row) {
        colorcube::cubeRow(*cube, row.inputs[0], row.output, row.count);
    });
}

}  // namespace

void declareColorEffectFilters(FilterList& list) {
    list.push_back({"CIColorCube",
                    "Looks each colour up in a 3D table, trilinearly.",
                    {inputImage(),
                     numberParameter("inputCubeDimension", 2, {.minimum = 2, .maximum = 128},
                                     "Entries along each side of the table."),
                     dataParameter("inputCubeData",
                                   "dimension^3 entries of four floats (premultiplied RGBA), red index fastest.")},
                    ExtentRule::Input,
                    colorCube});
    list.push_back({"CIMaximumComponent",
                    "Grey of the largest of red, green and blue.",
                    {inputImage()},
                    ExtentRule::Input,
                    maximumComponent});
    list.push_back({"CIMinimumComponent",
                    "Grey of the smallest of red, green and blue.",
                    {inputImage()},
                    ExtentRule::Input,
                    minimumComponent});
    list.push_back({"CIMaskToAlpha",
                    "White whose alpha is the input's luma: light stays, dark turns transparent.",
                    {inputImage()},
                    ExtentRule::Input,
                    maskToAlpha});
}

}  // namespace ci
