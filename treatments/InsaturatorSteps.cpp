/*
 * Carries out the single steps of a recipe, such as filters, blends, canvases, crops and random
 * draws, and keeps the first failure for the whole run. Once a step has failed, later ones return
 * early with an empty result, so a recipe can call them in a row without checking each. Filter
 * steps look the filter up, prepare its images and parameters, report a record, take the output,
 * then render it to a picture or read it back as a Core Image image. A cell run does the same, but
 * holds its records back until another run adopts it.
 */
#include "treatments/InsaturatorSteps.h"

#include "capture/ImageAnalysis.h"
#include "capture/ImageHelpers.h"
#include "platform/coreimage/ByteRoundTrip.h"
#include "platform/coreimage/Context.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"

namespace treatments {

namespace {

std::string_view orientationName(img::Orientation o) {
    switch (o) {
    case img::Orientation::Up: return "up";
    case img::Orientation::UpMirrored: return "upMirrored";
    case img::Orientation::Down: return "down";
    case img::Orientation::DownMirrored: return "downMirrored";
    case img::Orientation::LeftMirrored: return "leftMirrored";
    case img::Orientation::Right: return "right";
    case img::Orientation::RightMirrored: return "rightMirrored";
    case img::Orientation::Left: return "left";
    }
    return "up";
}

// A crop keeps a rectangle only when it has a positive width and height: the
// drawing layer would turn a negative size around and keep the wrong part, as
// insets larger than a small picture ask for.
bool hasArea(double width, double height) { return width > 0 && height > 0; }

// What a failed step hands on: the next step fails on it at once.
ci::Image noCoreImage() { return ci::Image::constantColor({0, 0, 0, 0}).croppedTo(cg::Rect()); }

}  // namespace

// Gives the first value under that key as a pointer into this record, so it is good only while the
// parameters stay unchanged.
const ci::Value* FilterRecord::find(std::string_view key) const {
    for (const auto& [k, v] : parameters)
        if (k == key) return &v;
    return nullptr;
}

std::optional<ci::Number> FilterRecord::number(std::string_view key) const {
    const ci::Value* v = find(key);
    if (!v || !v->number()) return std::nullopt;
    return *v->number();
}

std::string sizeText(const img::Size& size) {
    return "(" + fnd::numberText(size.width) + ", " + fnd::numberText(size.height) + ")";
}

std::string imageDescription(const img::Image& image) {
    if (!image.hasBitmap()) return "<image without bitmap>";
    return "<image " + sizeText(image.size()) + " scale " + fnd::numberText(image.scale()) + " orientation " +
           std::string(orientationName(image.orientation())) + ">";
}

// Size and scale are read from the member S_, as the parameter S has been moved from by then. They
// are S's, not U's.
RecipeRun::RecipeRun(std::string recipeName, img::Image S, img::Image U, float m, fnd::RandomSource& random,
                     const FilterObserver* observer)
    : recipeName_(std::move(recipeName)), S_(std::move(S)), U_(std::move(U)), m_(m), random_(random),
      observer_(observer) {
    img::Size size = S_.size();
    w_ = size.width;
    h_ = size.height;
    s_ = S_.scale();
}

// The first failure wins: later calls neither replace the step nor log, so a run writes one
// failure line however many steps follow.
void RecipeRun::fail(std::string_view step) {
    if (failedStep_) return;
    failedStep_ = std::string(step);
    fnd::log(recipeName_ + ": no image from " + std::string(step));
}

// The cell gets the same pictures, strength, random source and observer, but starts without
// records or a failure of its own. isCell_ makes report hold its records back and makes random
// draws fail.
RecipeRun RecipeRun::cellRun() const {
    RecipeRun cell(recipeName_, S_, U_, m_, random_, observer_);
    cell.isCell_ = true;
    return cell;
}

// The observer sees whole cells in the order they are adopted, whatever order they ran in. Records
// go through this run's report, so a cell that adopts another holds them in turn. The failure is
// copied without calling fail because the cell has already logged it.
void RecipeRun::adoptCell(RecipeRun& cell) {
    for (const FilterRecord& record : cell.cellRecords_) report(record);
    cell.cellRecords_.clear();
    if (cell.failedStep_ && !failedStep_) failedStep_ = cell.failedStep_;
}

void RecipeRun::report(const FilterRecord& record) {
    if (!observer_ || !*observer_) return;
    if (isCell_) cellRecords_.push_back(record);
    else (*observer_)(record);
}

// The common end of the steps that make a picture: no image and an image without a bitmap both
// count as a failure of the named step.
img::Image RecipeRun::accept(std::string_view step, std::optional<img::Image> image) {
    if (!ok()) return {};
    if (!image || !image->hasBitmap()) {
        fail(step);
        return {};
    }
    return std::move(*image);
}

// A size of 300 by 200 at scale 2 asks for 150 by 100.
img::Image RecipeRun::pointSizeCopy(const img::Image& image) {
    if (!ok()) return {};
    img::Size size = image.size();
    return resized(image, size.width / image.scale(), size.height / image.scale());
}

ci::Image RecipeRun::coreImage(const img::Image& image, bool applyOrientation) {
    if (ok()) {
        if (auto c = ci::Image::fromImage(image, applyOrientation)) return *c;
        fail("CoreImage image");
    }
    return noCoreImage();
}

// An empty extent is what a failed step hands on, so it fails here under the new step's name.
// Without a Core Image image, image_ is read unchecked, so an input has to hold one of the two.
std::optional<ci::Image> RecipeRun::coreImageOf(std::string_view step, const StepInput& input) {
    if (input.coreImage_) {
        if (input.coreImage_->extent().isEmpty()) {
            fail(step);
            return std::nullopt;
        }
        return *input.coreImage_;
    }
    auto c = ci::Image::fromImage(*input.image_);
    if (!c) fail(step);
    return c;
}

// Alpha's row is fixed, so alpha can change through the fourth number of bias only. A red row of
// (0, 1, 0, 0) without bias puts the input's green into red.
img::Image RecipeRun::colorMatrix(StepInput input, ci::Vector red, ci::Vector green, ci::Vector blue, ci::Vector bias) {
    return filter("CIColorMatrix", input,
                  {{"inputRVector", red},
                   {"inputGVector", green},
                   {"inputBVector", blue},
                   {"inputAVector", ci::Vector(0, 0, 0, 1)},
                   {"inputBiasVector", bias}});
}

ci::Filter RecipeRun::makeFilter(std::string_view name) {
    if (!ok()) return {};
    ci::Filter F = ci::Filter::named(name);
    if (!F) fail(name);
    return F;
}

void RecipeRun::setInput(ci::Filter& F, std::string_view key, StepInput image) {
    if (!ok()) return;
    if (!F) return fail("filter");
    if (auto c = coreImageOf(F.name(), image)) F.setValue(key, *c);
}

// Returns the filter with its image and parameters set but not run. The record is reported here,
// so handing the filter to output, render or chainedRender reports nothing more, while filter or
// chainedFilter on it would add a second record.
ci::Filter RecipeRun::setUp(std::string_view name, StepInput input, FilterParameters parameters) {
    ci::Filter F = makeFilter(name);
    if (!ok()) return F;
    if (auto c = coreImageOf(name, input)) F.setValue(kCIInputImageKey, *c);
    FilterRecord record{std::string(name), {}};
    for (const auto& [key, value] : parameters) {
        F.setValue(key, value);
        record.parameters.emplace_back(std::string(key), value);
    }
    if (ok()) report(record);
    return F;
}

std::optional<ci::Image> RecipeRun::output(const ci::Filter& F) {
    if (!ok()) return std::nullopt;
    if (!F) {
        fail("filter");
        return std::nullopt;
    }
    std::optional<ci::Image> output = F.outputImage();
    if (!output) fail(F.name());
    return output;
}

img::Image RecipeRun::render(const ci::Filter& F) {
    // The local variable hides the method of the same name, hence the this.
    std::optional<ci::Image> output = this->output(F);
    if (!output) return {};
    return accept(F.name(), ci::Context().render(*output));
}

// An empty output comes from a step that has already recorded its failure, so it passes through
// without another fail.
ci::Image RecipeRun::readBack(std::string_view step, const std::optional<ci::Image>& output) {
    if (!output) return noCoreImage();
    if (std::optional<ci::Image> bytes = ci::byteRoundTrip(*output)) return *bytes;
    fail(step);  // the render would give nothing
    return noCoreImage();
}

ci::Image RecipeRun::chainedRender(const ci::Filter& F) { return readBack(F.name(), output(F)); }

// The front half shared by the filter and blend steps. Parameters are set after the images, so one
// under an image's key would replace it. The report comes last, so a step whose image could not be
// made leaves no record, while one that fails later, in its output or render, has been reported
// already. step names the failure; the record carries F's own name.
bool RecipeRun::prepare(ci::Filter& F, std::string_view step, const StepInput* input, const StepInput* background,
                        FilterParameters parameters) {
    if (!ok()) return false;
    if (!F) {
        fail(step);
        return false;
    }
    std::optional<ci::Image> inputImage;
    if (input)
        if ((inputImage = coreImageOf(step, *input))) F.setValue(kCIInputImageKey, *inputImage);
    // A picture blended with itself is one image to the render, which then
    // decodes it once.
    const bool sameAsInput = input && background && inputImage && background->image_ &&
                             background->image_ == input->image_;
    // The match is by address, so two equal copies are converted separately. If the input's
    // conversion failed, inputImage is empty and the background is converted on its own, but fail
    // keeps the first failure.
    if (background) {
        if (sameAsInput) F.setValue(kCIInputBackgroundImageKey, *inputImage);
        else if (auto c = coreImageOf(step, *background)) F.setValue(kCIInputBackgroundImageKey, *c);
    }
    if (!ok()) return false;
    FilterRecord record{F.name(), {}};
    for (const auto& [key, value] : parameters) {
        F.setValue(key, value);
        record.parameters.emplace_back(std::string(key), value);
    }
    report(record);
    return true;
}

img::Image RecipeRun::runFilter(ci::Filter& F, std::string_view step, const StepInput* input,
                                const StepInput* background, FilterParameters parameters) {
    if (!prepare(F, step, input, background, parameters)) return {};
    return render(F);
}

std::optional<ci::Image> RecipeRun::filterOutput(std::string_view name, StepInput input, FilterParameters parameters) {
    ci::Filter F = makeFilter(name);
    if (!prepare(F, name, &input, nullptr, parameters)) return std::nullopt;
    return output(F);
}

std::optional<ci::Image> RecipeRun::blendOutput(std::string_view name, StepInput input, StepInput background) {
    ci::Filter F = makeFilter(name);
    if (!prepare(F, name, &input, &background, {})) return std::nullopt;
    return output(F);
}

img::Image RecipeRun::filter(std::string_view name, StepInput input, FilterParameters parameters) {
    ci::Filter F = makeFilter(name);
    return runFilter(F, name, &input, nullptr, parameters);
}

// Values set on F earlier stay in force, but the record lists just the parameters given here. The
// step is called "filter" when preparing fails, as F may be empty and have no name to give.
img::Image RecipeRun::filter(ci::Filter& F, StepInput input, FilterParameters parameters) {
    return runFilter(F, "filter", &input, nullptr, parameters);
}

img::Image RecipeRun::blend(std::string_view name, StepInput input, StepInput background) {
    ci::Filter F = makeFilter(name);
    return runFilter(F, name, &input, &background, {});
}

ci::Image RecipeRun::chainedFilter(std::string_view name, StepInput input, FilterParameters parameters) {
    return readBack(name, filterOutput(name, input, parameters));
}

ci::Image RecipeRun::chainedFilter(ci::Filter& F, StepInput input, FilterParameters parameters) {
    if (!prepare(F, "filter", &input, nullptr, parameters)) return noCoreImage();
    return chainedRender(F);
}

ci::Image RecipeRun::chainedBlend(std::string_view name, StepInput input, StepInput background) {
    return readBack(name, blendOutput(name, input, background));
}

// When the input holds a picture, both arguments carry the same image_, which is what prepare
// looks for to convert it once.
img::Image RecipeRun::blendWithItself(std::string_view name, StepInput image) { return blend(name, image, image); }

std::optional<cg::CanvasCompositor> RecipeRun::openCanvas(cg::Size size, std::optional<cg::Color> fill, double scale) {
    if (!ok()) return std::nullopt;
    auto canvas = cg::CanvasCompositor::create(size, scale, false, fill);
    if (!canvas) fail("canvas");
    return canvas;
}

// A layer without a rectangle covers the whole canvas. One without a bitmap fails the run, and
// closeCanvas then gives no picture even if earlier layers were drawn.
void RecipeRun::draw(std::optional<cg::CanvasCompositor>& canvas, const CanvasLayer& layer) {
    if (!ok() || !canvas) return;
    if (!layer.image.hasBitmap()) return fail("canvas layer");
    cg::Rect rect = layer.rect.value_or(cg::Rect(0, 0, canvas->size().width, canvas->size().height));
    canvas->drawImage(layer.image, rect, layer.mode, layer.alpha);
}

img::Image RecipeRun::closeCanvas(std::optional<cg::CanvasCompositor>& canvas) {
    if (!ok()) return {};
    // openCanvas fails the run when it gets no canvas, so this catches one that was never opened.
    if (!canvas) {
        fail("canvas");
        return {};
    }
    // The layers' surfaces go before the image is made: the peak holds one
    // picture less.
    canvas->context().releaseDrawnSurfaces();
    return accept("canvas", canvas->makeImage());
}

img::Image RecipeRun::canvas(cg::Size size, std::optional<cg::Color> fill, std::initializer_list<CanvasLayer> layers,
                             double scale) {
    auto context = openCanvas(size, fill, scale);
    for (const CanvasLayer& layer : layers) draw(context, layer);
    return closeCanvas(context);
}

// The rectangle counts in stored pixels: with scale and orientation reset, the same numbers pick
// the same part however the picture is meant to be shown. cropped passes the picture on with both
// in place.
img::Image RecipeRun::bitmapCrop(const img::Image& image, double x, double y, double width, double height) {
    if (!ok()) return {};
    if (!hasArea(width, height)) return accept("bitmap crop", std::nullopt);
    // The stored bitmap as a plain picture: pixels are points and nothing turns.
    img::Image stored = image.withScale(1).withOrientation(img::Orientation::Up);
    return accept("bitmap crop", capture::croppedImage(stored, x, y, width, height));
}

img::Image RecipeRun::cropped(const img::Image& image, double x, double y, double width, double height) {
    if (!ok()) return {};
    if (!hasArea(width, height)) return accept("croppedImage", std::nullopt);
    return accept("croppedImage", capture::croppedImage(image, x, y, width, height));
}

img::Image RecipeRun::resized(const img::Image& image, double width, double height) {
    if (!ok()) return {};
    return accept("resizedImage", capture::resizedImage(image, width, height));
}

// The leftover is split evenly between the sides: 60 by 40 out of 100 by 80 starts at (20, 20).
img::Image RecipeRun::centreCropped(const img::Image& image, double width, double height) {
    if (!ok()) return {};
    if (!hasArea(width, height)) return accept("centre crop", std::nullopt);
    img::Size size = image.size();
    return accept("centre crop",
                  capture::croppedImage(image, (size.width - width) / 2, (size.height - height) / 2, width, height));
}

img::Image RecipeRun::centreCropped(const img::Image& image, const img::Image& to) {
    img::Size size = to.size();
    return centreCropped(image, size.width, size.height);
}

img::Image RecipeRun::jpegCopy(const img::Image& image) {
    if (!ok()) return {};
    return accept("JPEG copy", img::jpegRoundTrip(image, 0.0));
}

img::Image RecipeRun::rotated(const img::Image& image, float angle) {
    if (!ok()) return {};
    return accept("rotatedImage", capture::rotatedImage(image, angle));
}

img::Image RecipeRun::withBorder(const cg::Color& colour, int border, const img::Image& image) {
    if (!ok()) return {};
    return accept("imageWithBorder", capture::imageWithBorder(colour, border, image));
}

img::Image RecipeRun::autoEnhanced(const img::Image& image) {
    if (!ok()) return {};
    return accept("autoEnhancedImage", capture::autoEnhancedImage(image));
}

// The result is a colour and not a picture, so the failure is recorded here and not through
// accept.
std::optional<cg::Color> RecipeRun::averageColor(const img::Image& image) {
    if (!ok()) return std::nullopt;
    auto colour = capture::averageColorOfImage(image);
    if (!colour) fail("averageColorOfImage");
    return colour;
}

// A cell's draw would come out of order with the recipe's other draws.
double RecipeRun::uniform(double a, double b) {
    if (isCell_) fail("random draw in a cell");
    // After a failure, including the one just recorded for a cell, nothing is taken from the
    // shared source and the caller gets a.
    return ok() ? random_.uniformDouble(a, b) : a;
}

float RecipeRun::uniformFloat(float a, float b) {
    if (isCell_) fail("random draw in a cell");
    return ok() ? random_.uniformFloat(a, b) : a;
}

int RecipeRun::uniformInt(int n) {
    if (isCell_) fail("random draw in a cell");
    return ok() ? random_.uniformInt(n) : 0;
}

void RecipeRun::log(std::string_view line) {
    if (ok()) fnd::log(line);
}

// S is described with its scale and orientation, the result by its size alone. After a failure log
// drops the line.
void RecipeRun::logSizeOfPicture(const img::Image& result) {
    log("size of picture = " + imageDescription(S_) + " -> " + sizeText(result.size()));
}

}  // namespace treatments
