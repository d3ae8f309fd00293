#pragma once
// The step forms every insaturator recipe is written in, and the one policy
// for a step that obtains no image: the run records the first failing step,
// logs one line naming the recipe and the step, and from then on every step
// returns an empty image at once, draws nothing and logs nothing, so the rest
// of the recipe falls through and the engine hands back U.
//
// A recipe that reads pixels or sizes itself (loops over a grid, pixel
// buffers) checks ok() before it trusts an image.

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/coreimage/Filter.h"
#include "platform/foundation/RandomSource.h"
#include "platform/graphics/BlendMode.h"
#include "platform/graphics/CanvasCompositor.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/image/Image.h"

namespace treatments {

// The platform's input keys, as the recipes name them.
inline constexpr std::string_view kCIInputImageKey = "inputImage";
inline constexpr std::string_view kCIInputBackgroundImageKey = "inputBackgroundImage";
inline constexpr std::string_view kCIInputMaskImageKey = "inputMaskImage";
inline constexpr std::string_view kCIInputSaturationKey = "inputSaturation";
inline constexpr std::string_view kCIInputBrightnessKey = "inputBrightness";
inline constexpr std::string_view kCIInputContrastKey = "inputContrast";
inline constexpr std::string_view kCIInputCenterKey = "inputCenter";
inline constexpr std::string_view kCIInputScaleKey = "inputScale";
inline constexpr std::string_view kCIInputRadiusKey = "inputRadius";
inline constexpr std::string_view kCIInputIntensityKey = "inputIntensity";
inline constexpr std::string_view kCIInputEVKey = "inputEV";
inline constexpr std::string_view kCIInputAngleKey = "inputAngle";
inline constexpr std::string_view kCIInputWidthKey = "inputWidth";
inline constexpr std::string_view kCIInputSharpnessKey = "inputSharpness";
inline constexpr std::string_view kCIInputAmountKey = "inputAmount";
inline constexpr std::string_view kCIInputColorKey = "inputColor";

// One listed parameter of a step: its key and its value (numbers keep the
// type they are written in: 1 an Int, 1.0f a Float, 1.0 a Double).
using FilterParameter = std::pair<std::string_view, ci::Value>;
using FilterParameters = std::initializer_list<FilterParameter>;

// What a filter step read, for tests: the filter's name and its listed
// parameters (images left out), in the order they were set.
struct FilterRecord {
    std::string name;
    std::vector<std::pair<std::string, ci::Value>> parameters;
    // The value set under the key, or nullptr.
    const ci::Value* find(std::string_view key) const;
    // The number set under the key, or nothing.
    std::optional<ci::Number> number(std::string_view key) const;
};
using FilterObserver = std::function<void(const FilterRecord&)>;

// What a step reads: an image slot (the CoreImage image of its stored bitmap,
// orientation not applied) or a CoreImage image such as C, set unchanged.
class StepInput {
public:
    StepInput(const img::Image& image) : image_(&image) {}
    StepInput(const ci::Image& image) : coreImage_(&image) {}

private:
    friend class RecipeRun;
    const img::Image* image_ = nullptr;
    const ci::Image* coreImage_ = nullptr;
};

// One image drawn on a canvas: over the whole canvas unless a rect is given.
struct CanvasLayer {
    img::Image image;
    cg::BlendMode mode = cg::BlendMode::normal;
    double alpha = 1.0;
    std::optional<cg::Rect> rect = std::nullopt;
};

// A.w and A.h of the recipes: an image's size in points.
inline double widthOf(const img::Image& image) { return image.size().width; }
inline double heightOf(const img::Image& image) { return image.size().height; }

// A size value as the console lines print it: "(1000.0, 750.0)".
std::string sizeText(const img::Size& size);
// The description text of an image: its size in points, scale and orientation.
std::string imageDescription(const img::Image& image);

// One call of one recipe: S, U and m, the random source, and the step forms.
class RecipeRun {
public:
    RecipeRun(std::string recipeName, img::Image S, img::Image U, float m, fnd::RandomSource& random,
              const FilterObserver* observer = nullptr);

    const std::string& recipeName() const { return recipeName_; }
    const img::Image& S() const { return S_; }
    const img::Image& U() const { return U_; }
    float m() const { return m_; }
    // S's width and height in points, and its scale.
    double w() const { return w_; }
    double h() const { return h_; }
    double s() const { return s_; }

    bool ok() const { return !failedStep_; }
    const std::optional<std::string>& failedStep() const { return failedStep_; }

    // P: `resizedImage` of the image to its point size over its scale (S itself at scale 1).
    img::Image pointSizeCopy(const img::Image& image);
    img::Image pointSizeCopy() { return pointSizeCopy(S_); }
    // C: the CoreImage image of a picture's stored bitmap, or turned upright by
    // its orientation when asked. An empty image after a failure.
    ci::Image coreImage(const img::Image& image, bool applyOrientation = false);

    // 1. Filter step: X := name of input (parameters), rendered over the output's extent.
    img::Image filter(std::string_view name, StepInput input, FilterParameters parameters = {});
    // 1. The same step on a filter already in F (made by makeFilter or setUp).
    img::Image filter(ci::Filter& F, StepInput input, FilterParameters parameters = {});
    // 2. Blend step: input under kCIInputImageKey, background under kCIInputBackgroundImageKey.
    img::Image blend(std::string_view name, StepInput input, StepInput background);
    // 2. The same picture under both keys.
    img::Image blendWithItself(std::string_view name, StepInput image);
    // 1. and 2. without the render: the output of the step, for a step whose
    // render the next step takes over (nothing after a failure).
    std::optional<ci::Image> filterOutput(std::string_view name, StepInput input, FilterParameters parameters = {});
    std::optional<ci::Image> blendOutput(std::string_view name, StepInput input, StepInput background);
    // 1., 2. and 3. with the render handed on: the step's output as the next
    // step would read it from the rendered bitmap, the same bytes computed
    // tile by tile inside that step's own render (ci::byteRoundTrip), so a
    // run of steps is one pass over the picture with no bitmap between them.
    // For a result that later steps read pixel by pixel, once: a blur or any
    // other neighbourhood step, a second reader or anything that needs a
    // bitmap takes a rendered image instead, or it computes the chain again.
    // An empty image after a failure.
    ci::Image chainedFilter(std::string_view name, StepInput input, FilterParameters parameters = {});
    ci::Image chainedFilter(ci::Filter& F, StepInput input, FilterParameters parameters = {});
    ci::Image chainedBlend(std::string_view name, StepInput input, StepInput background);
    ci::Image chainedRender(const ci::Filter& F);
    // `CIColorMatrix` of the input with these red, green and blue vectors,
    // alpha passed through ("inputAVector" (0, 0, 0, 1)) and the bias given.
    img::Image colorMatrix(StepInput input, ci::Vector red, ci::Vector green, ci::Vector blue,
                           ci::Vector bias = ci::Vector(0, 0, 0, 0));
    // F := a filter of that name with its defaults (fails for an unknown name).
    ci::Filter makeFilter(std::string_view name);
    // 3. Set-up: F := name with the input and parameters set, not rendered.
    ci::Filter setUp(std::string_view name, StepInput input, FilterParameters parameters = {});
    // Sets further inputs on F (a mask or second image under its own key, say).
    void setInput(ci::Filter& F, std::string_view key, StepInput image);
    // 3. X := render of F.
    img::Image render(const ci::Filter& F);

    // 4. Canvas: width by height points at the scale, filled when a colour is
    // named, each layer drawn in order.
    img::Image canvas(cg::Size size, std::optional<cg::Color> fill, std::initializer_list<CanvasLayer> layers,
                      double scale = 1.0);
    // A canvas for recipes that draw over many steps (grids): closeCanvas takes its image.
    std::optional<cg::CanvasCompositor> openCanvas(cg::Size size, std::optional<cg::Color> fill = std::nullopt,
                                                   double scale = 1.0);
    img::Image closeCanvas(std::optional<cg::CanvasCompositor>& canvas);
    // Draws a layer on an open canvas (nothing after a failure; an empty image fails).
    void draw(std::optional<cg::CanvasCompositor>& canvas, const CanvasLayer& layer);

    // Crops fail on a rectangle without a positive width and height.
    // 5. Bitmap crop: the pixel rectangle (origin top left) of the stored
    // bitmap, clipped to it; scale 1, orientation up.
    img::Image bitmapCrop(const img::Image& image, double x, double y, double width, double height);
    // `croppedImage`: the rectangle in points; keeps the image's scale and orientation.
    img::Image cropped(const img::Image& image, double x, double y, double width, double height);
    // 6. `resizedImage` to width by height points.
    img::Image resized(const img::Image& image, double width, double height);
    // 8. Centre crop: `croppedImage` of X about its centre at the size of `to`.
    img::Image centreCropped(const img::Image& image, const img::Image& to);
    img::Image centreCropped(const img::Image& image, double width, double height);
    // 9. JPEG copy: the image read back from its JPEG encoding at quality 0.0.
    img::Image jpegCopy(const img::Image& image);

    // The services of the capture pipeline, under the same policy.
    img::Image rotated(const img::Image& image, float angle);
    img::Image withBorder(const cg::Color& colour, int border, const img::Image& image);
    img::Image autoEnhanced(const img::Image& image);
    std::optional<cg::Color> averageColor(const img::Image& image);

    // 7. Random draws, in the order the recipe makes them.
    double uniform(double a, double b);
    float uniformFloat(float a, float b);
    int uniformInt(int n);

    // A console line of the recipe (nothing after a failure).
    void log(std::string_view line);
    // "size of picture = " + S's description + " -> " + the result's size.
    void logSizeOfPicture(const img::Image& result);

    // Takes an image a recipe made itself; an empty one is this step's failure.
    img::Image accept(std::string_view step, std::optional<img::Image> image);
    // Ends the run with this step as its failure.
    void fail(std::string_view step);

    // A run for one cell of a grid, to be prepared on an image worker while
    // this run waits: the same recipe, pictures and strength, a failure record
    // of its own, its filter records kept for adoptCell, and no random draws
    // (the recipe makes those in its own order, outside the cells; a draw on a
    // cell run is that run's failure). Made while this run is still ok.
    RecipeRun cellRun() const;
    // Takes over a cell run's steps as if they had run here: its filter
    // records go to the observer, and its failure becomes this run's (the
    // cell run has logged it already).
    void adoptCell(RecipeRun& cell);

private:
    void report(const FilterRecord& record);

    std::optional<ci::Image> coreImageOf(std::string_view step, const StepInput& input);
    img::Image runFilter(ci::Filter& F, std::string_view step, const StepInput* input, const StepInput* background,
                         FilterParameters parameters);
    // runFilter's set-up: the images and parameters set and the record reported; false after a failure.
    bool prepare(ci::Filter& F, std::string_view step, const StepInput* input, const StepInput* background,
                 FilterParameters parameters);
    std::optional<ci::Image> output(const ci::Filter& F);
    // The output as read back from its render, or an empty image and the step's failure.
    ci::Image readBack(std::string_view step, const std::optional<ci::Image>& output);

    std::string recipeName_;
    img::Image S_, U_;
    float m_ = 0;
    double w_ = 0, h_ = 0, s_ = 1;
    fnd::RandomSource& random_;
    const FilterObserver* observer_ = nullptr;
    std::optional<std::string> failedStep_;
    bool isCell_ = false;
    std::vector<FilterRecord> cellRecords_;  // a cell run's, for the observer
};

}  // namespace treatments
