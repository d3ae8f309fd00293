/*
 * Builds and refreshes the two digests, small drawings with a text that sum up the active lenses
 * and the outputs that are on. setupInputOutputDisplayButtons runs first and leaves them
 * invisible; it reads the frames of both columns and of the info button, so these must be laid out
 * before it. Each refresh then clears the old drawing, rebuilds it and the text from the
 * controller's state lists and fades both in. The lists are read through a bounds check, because
 * they may be shorter than the number of lenses.
 */
#include "app/ViewController.h"
#include "platform/device/Device.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"
#include "platform/ui/Animation.h"
#include "screen/ControllerMetrics.h"
#include "screen/DigestGeometry.h"
#include "screen/Drawing.h"
#include "screen/GestureBinder.h"

namespace app {
namespace {

std::shared_ptr<ui::ShapeLayer> digestShape(cg::Path path, double f) { return screen::roundShape(std::move(path), f); }

// The unshifted black shadow outlines the white letters, which keeps them readable over a bright
// picture. Alpha 0 holds the text back until a refresh fades it in.
void styleDigestText(ui::TextView& text, ui::TextAlignment alignment) {
    text.setTextAlignment(alignment);
    text.setTextColor(ui::Color::white());
    text.layer().setShadowColor(ui::Color::black());
    text.layer().setShadowOffset({0, 0});
    text.layer().setShadowOpacity(1);
    text.layer().setShadowRadius(1);
    text.setBackgroundColor(ui::Color::clear());
    text.setEditable(false);
    text.setSelectable(false);
    text.setAlpha(0);
}

void setAlphaOneOnTwoViews(ui::View& a, ui::View& b) {
    a.setAlpha(1);
    b.setAlpha(1);
}

// Gives null past the end of the list. A negative int turns into a huge index on the way in and so
// gives null too.
template <class T>
const T* at(const std::vector<T>& list, std::size_t i) {
    return i < list.size() ? &list[i] : nullptr;
}

}  // namespace

void ViewController::setupInputOutputDisplayButtons() {
    const screen::Metrics g = screen::metricsOf(*this);
    auto buildTriangle = [&](ui::Button& triangle, const ui::Rect& column, int tag, const char* control) {
        triangle.setFrame(screen::columnTriangleFrame(g, column));
        triangle.setBackgroundColor(ui::Color::clear());
        screen::bindGestures(*this, triangle, control);
        triangle.setTag(tag);
        // The shape is drawn to the triangle's bounds, so the frame has to be set before this.
        auto shape = digestShape(screen::triangleShape(triangle.bounds().size), 3 * g.f);
        // Replaces the round joins that roundShape sets, to give the triangle pointed corners.
        shape->setLineJoin(ui::LineJoin::Miter);
        shape->setStrokeColor(ui::Color::white());
        shape->setFillColor(ui::Color::white().withAlpha(0.2));
        triangle.layer().addSublayer(shape);
    };
    buildTriangle(*inputButtonsDisplayButton, inputSwitchButtonsButton->frame(), 9, "inputButtonsDisplayButton");
    cameraControlsView->insertSubview(inputButtonsDisplayButton, 20);
    buildTriangle(*outputButtonsDisplayButton, outputSwitchButtonsButton->frame(), 19, "outputButtonsDisplayButton");
    cameraControlsView->insertSubview(outputButtonsDisplayButton, 20);

    // The y of 0 is a placeholder that each refresh replaces. The width is final: the cones and
    // rectangles are scaled to it.
    inputDigestButton->setFrame(ui::Rect(0, 0, g.m, g.m));
    inputDigestButton->setBackgroundColor(ui::Color::clear());
    outputDigestButton->setFrame(ui::Rect(g.W - g.m, 0, g.m, g.m));
    outputDigestButton->setBackgroundColor(ui::Color::clear());
    // Invisible until their first refresh.
    inputDigestButton->setAlpha(0);
    outputDigestButton->setAlpha(0);

    const double appInfoY = appInfoButton->frame().y();
    inputDigestTextView->setFrame(screen::inputDigestTextFrame(g, appInfoY));
    styleDigestText(*inputDigestTextView, ui::TextAlignment::Left);
    outputDigestTextView->setFrame(screen::outputDigestTextFrame(g, appInfoY));
    styleDigestText(*outputDigestTextView, ui::TextAlignment::Right);

    for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
             inputDigestButton, inputDigestTextView, outputDigestButton, outputDigestTextView})
        cameraViewfinderView->insertSubview(v, 2);
    // Raises the digests over sibling layers with a lower z position, whatever their place among
    // the subviews.
    inputDigestButton->layer().setZPosition(50);
    outputDigestButton->layer().setZPosition(50);

    buildTeleFieldGuides();
    buildImageRatioGuide();
    setupReferenceOverlayGuideView();
}

// Draws one cone for each lens and writes one line of text for each lens that captures. It may be
// called as often as the state changes, since nothing from the last call is kept but the button's
// x, its size and its gestures.
void ViewController::refreshInputDigest() {
    const screen::Metrics g = screen::metricsOf(*this);
    ui::Button& digest = *inputDigestButton;
    // Without this each refresh would stack new cones on the old ones.
    screen::removeDrawingSublayers(digest.layer());
    // Bound at the first refresh and not again, so that one tap isn't handled several times.
    if (digest.gestureRecognizers().empty()) screen::bindGestures(*this, digest, "inputDigestButton");

    const int n = cameraNumberForRealOrSimulator;
    ui::Rect frame = digest.frame();
    // The slot width depends on the number of lenses, so y is worked out afresh; x and the size
    // stay as they were set up.
    frame.origin.y = screen::inputDigestButtonFrame(g, n, inputButtonsDisplayButton->frame().height()).y();
    digest.setFrame(frame);

    std::string text;
    for (int i = 0; i < n; ++i) {
        const std::string side = at(cameraSide, i) ? cameraSide[i] : "";
        const std::string type = at(cameraType, i) ? cameraType[i] : "";
        const std::vector<ui::Point> cone = screen::inputDigestCone(digest.frame().width(), n, i, side, type);
        cg::Path path;
        // The path isn't closed: it runs from one broad corner through the narrow end to the
        // other, so the stroke leaves the broad end open while the fill still covers the whole
        // cone. A lens with an unknown side has no points and gives an empty path.
        for (std::size_t k = 0; k < cone.size(); ++k) k == 0 ? path.moveTo(cone[k]) : path.lineTo(cone[k]);
        auto shape = digestShape(std::move(path), g.f);
        const std::optional<std::string>* capture = at(cameraCaptureState, i);
        // A missing entry, an empty optional and any other word all count as not capturing.
        const bool active = capture && *capture && **capture == "active";
        if (active) {
            shape->setStrokeColor(inputDigestStrokeColor);
            shape->setFillColor(inputDigestFillColor.withAlpha(0.6));
        } else {
            shape->setStrokeColor(ui::Color::white().withAlpha(0.5));
            shape->setFillColor(ui::Color::clear());
        }
        // Comes after the capture colours so that the preview lens's stroke wins over either of
        // them; the fill goes on showing whether the lens captures.
        if (at(cameraPreviewState, i) && cameraPreviewState[i] == "active")
            shape->setStrokeColor(inputDigestStrokeSelectedColor);
        digest.layer().addSublayer(shape);
        if (active) {
            const double ratio = at(cameraCaptureWidthHeightRatio, i) ? cameraCaptureWidthHeightRatio[i] : 0.0;
            text += fnd::localized(side) + " " + fnd::localized(type) + " " + fnd::numberText(ratio) + "\n";
        }
    }
    inputDigestTextView->setText(text);
    ui::animate(0.5, [this] { fadeInInputDigest(); });
}

void ViewController::fadeInInputDigest() { setAlphaOneOnTwoViews(*inputDigestTextView, *inputDigestButton); }
void ViewController::fadeInOutputDigest() { setAlphaOneOnTwoViews(*outputDigestTextView, *outputDigestButton); }

// Collects the outputs that are on, then draws them from the ratios of the active lenses. With no
// output on, the old drawing is still removed and the text becomes empty.
void ViewController::refreshOutputDigest() {
    const screen::Metrics g = screen::metricsOf(*this);
    const std::string& P = currentPresetName();
    std::string text;
    std::vector<std::string> on;
    for (std::size_t i = 0; i < cameraOutputFormatButtonStrings.size(); ++i) {
        const std::optional<std::string>* state = at(cameraOutputModesState, i);
        if (!state || !*state || **state != "on") continue;
        const std::string& K = cameraOutputFormatButtonStrings[i];
        // The settings are stored per output and preset: the key is the output's name, the
        // setting's name and the preset's name joined in that order. A setting that was never
        // stored shows as an empty word.
        auto stored = [&](const std::string& key) { return appDefaults.stringForKey(K + key + P).value_or(""); };
        text += fnd::localized(K) + " " + stored("PhotoFileRatio_") + " " + stored("PhotoFileFormat_") + " " +
                stored("PhotoBorder_") + " border\n";
        on.push_back(K);
    }
    ui::Button& digest = *outputDigestButton;
    screen::removeDrawingSublayers(digest.layer());
    if (digest.gestureRecognizers().empty()) screen::bindGestures(*this, digest, "outputDigestButton");
    ui::Rect frame = digest.frame();
    // The button's bottom ends half its height above the strip that the triangle's height takes at
    // the foot of the screen.
    frame.origin.y = g.H - outputButtonsDisplayButton->frame().height() - 1.5 * frame.height();
    digest.setFrame(frame);

    if (!on.empty()) {
        // Stays false for a device lying flat or of unknown orientation, so those are drawn as
        // portrait.
        bool landscape = false;
        switch (dev::Device::current().orientation()) {
        case dev::DeviceOrientation::Portrait:
        case dev::DeviceOrientation::PortraitUpsideDown: break;
        case dev::DeviceOrientation::LandscapeLeft:
        case dev::DeviceOrientation::LandscapeRight: landscape = true; break;
        default: fnd::log("no orientation");
        }
        // The active lenses in activation order: for each order value, the first
        // lens holding it (or the lens of that number when none does).
        const int n = cameraNumberForRealOrSimulator;
        std::vector<double> ratios;
        // With activation orders 2, 0, 1 the lenses are visited as 1, 2, 0. If two lenses hold the
        // same value, the lower number is taken.
        for (int j = 0; j < n; ++j) {
            int lens = j;
            for (int k = 0; k < n; ++k)
                if (at(cameraLensActivationOrder, k) && cameraLensActivationOrder[k] == j) {
                    lens = k;
                    break;
                }
            const std::optional<std::string>* capture = at(cameraCaptureState, lens);
            // An active lens without a known ratio is left out, as it could not be given a shape.
            if (capture && *capture && **capture == "active" && at(cameraCaptureWidthHeightRatio, lens))
                ratios.push_back(cameraCaptureWidthHeightRatio[lens]);
        }
        std::vector<screen::DigestOutput> outputs;
        // Every output is drawn from the same ratios; what differs is the kind, which decides
        // between gaps and overlaps.
        for (const std::string& kind : on) outputs.push_back({kind, ratios});
        if (ratios.empty()) fnd::log("outputs are on but no lens is active: the output digest draws nothing");
        cg::Path path;
        // All rectangles go into one path, so a single layer carries the whole drawing.
        for (const ui::Rect& r : screen::outputDigestRectangles(digest.frame().width(), g.f, outputs, landscape))
            path.addRect(r);
        auto shape = digestShape(std::move(path), g.f);
        shape->setStrokeColor(outputDigestStrokeColor);
        shape->setFillColor(outputDigestFillColor.withAlpha(0.6));
        digest.layer().addSublayer(shape);
    }
    outputDigestTextView->setText(text);
    ui::animate(0.5, [this] { fadeInOutputDigest(); });
}

}  // namespace app
