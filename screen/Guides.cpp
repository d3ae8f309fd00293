/*
 * Lays out the guides drawn over the viewfinder: tele field frames, the capture-ratio outline with
 * its mask, and the dashed reference lines. Screen metrics and the preview format give a band, the
 * geometry functions turn the band and lens ratios into frames and paths, and these methods apply
 * them to the views. A refresh runs from updateViewfinderRatioGuides into
 * updateReferenceOverlayGuide, because the reference lines take their frame from the capture-ratio
 * outline. The lens lists are indexed by lens number and may be shorter than expected, so reads
 * are checked first.
 */
#include "app/ViewController.h"
#include "platform/foundation/Log.h"
#include "screen/ControllerMetrics.h"
#include "screen/Drawing.h"
#include "screen/GuidesGeometry.h"

namespace app {
namespace {

// Gives a pointer to the element, or null when the index is outside the list, so one test replaces
// a range check. For three elements, 2 gives a pointer while 3 and -1 give null. The pointer holds
// only until the list changes.
template <class T>
const T* at(const std::vector<T>& list, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? &list[i] : nullptr;
}

// An empty list gives an empty path, which leaves nothing darkened.
cg::Path bandsPath(const std::vector<ui::Rect>& bands) {
    cg::Path path;
    for (const ui::Rect& band : bands) path.addRect(band);
    return path;
}

void styleGuide(ui::View& v, const ui::Color& border, double f) {
    v.setBackgroundColor(ui::Color::clear());
    v.layer().setBorderColor(border);
    v.layer().setBorderWidth(f);
}

}  // namespace

// Places the six tele guides and leaves them hidden; the closing call to
// updateViewfinderRatioGuides shows those that suit the current lens. Each run adds another line
// layer, so later changes belong in the update method.
void ViewController::buildTeleFieldGuides() {
    const screen::Metrics g = screen::metricsOf(*this);
    viewfinderGuidesView->setFrame(view->frame());
    viewfinderGuidesView->setBackgroundColor(ui::Color::clear());
    // Without a format size the guides are laid out over the whole screen until one is known.
    const screen::PreviewBand band =
        screen::previewBand(g, screen::previewFormatOf(*this)).value_or(screen::PreviewBand{g.H, 0});
    const screen::TeleGuides t = screen::teleGuidesAsBuilt(g, band);
    struct Guide {
        std::shared_ptr<ui::View> view;
        ui::Rect frame;
        ui::Color border;
    };
    // The last guide has a clear border because it is drawn as two lines instead of a box.
    const Guide guides[] = {
        {teleOnUltrawideInfiniteGuideView, t.infinite, ui::Color::gray().withAlpha(0.6)},
        {teleOnUltrawideInfiniteGuideRatioView, t.ultrawideRatio, ui::Color::orange().withAlpha(0.6)},
        {teleOnUltrawideCurrentFocusGuideRatioView, t.ultrawideFocus, ui::Color::red()},
        {teleOnWideInfiniteGuideView, t.infinite, ui::Color::white().withAlpha(0.6)},
        {teleOnWideInfiniteGuideRatioView, t.infiniteRatio, imageRatioBorderColor.withAlpha(0.6)},
        {teleOnWideCurrentFocusGuideRatioView, t.currentFocus, ui::Color::clear()},
    };
    for (const Guide& guide : guides) {
        guide.view->setFrame(guide.frame);
        styleGuide(*guide.view, guide.border, g.f);
    }
    // Two lines gw long and gh apart, drawn once: they follow the view wherever it moves.
    const double gw = t.infinite.width(), gh = t.infinite.height();
    // The points are in the view's own coordinates. With gw = 200 and gh = 100 the lines run from
    // (0,0) to (200,0) and from (0,100) to (200,100), the top and bottom edges without sides.
    cg::Path lines;
    lines.moveTo({0, 0});
    lines.lineTo({gw, 0});
    lines.moveTo({0, gh});
    lines.lineTo({gw, gh});
    auto shape = screen::roundShape(std::move(lines), g.f);
    shape->setStrokeColor(ui::Color::white().withAlpha(0.6));
    shape->setFillColor(ui::Color::clear());
    teleOnWideCurrentFocusGuideRatioView->layer().addSublayer(shape);
    for (const Guide& guide : guides) {
        // Inserting each at index 1 pushes the earlier ones up, so the first guide in the list
        // ends in front of the last.
        viewfinderGuidesView->insertSubview(guide.view, 1);
        guide.view->setAlpha(0);
    }
    view->insertSubviewBelow(viewfinderGuidesView, cameraControlsView);
    updateViewfinderRatioGuides();
}

// Two views share the work: one carries the outline of the captured area, the other the dark bands
// around it.
void ViewController::buildImageRatioGuide() {
    const screen::Metrics g = screen::metricsOf(*this);
    imageRatioCacheGuideView->setFrame(view->frame());
    imageRatioCacheGuideView->setBackgroundColor(ui::Color::clear());
    imageRatioGuideView->setBackgroundColor(ui::Color::clear());
    const int p = currentPreviewCameraNumber.value_or(0);
    const std::optional<screen::PreviewBand> band = screen::previewBand(g, screen::previewFormatOf(*this));
    if (band && at(cameraOriginalWidthHeightRatio, p) && at(cameraCaptureWidthHeightRatio, p)) {
        const cg::Size format = screen::previewFormatOf(*this);
        // Stores the ratio of the real preview format in the lens list, where later refreshes read
        // it. A 4000 x 3000 format gives about 1.33.
        cameraOriginalWidthHeightRatio[p] = format.width / format.height;
        const screen::RatioGuide guide =
            screen::initialRatioGuide(g, band->I, cameraOriginalWidthHeightRatio[p], cameraCaptureWidthHeightRatio[p]);
        imageRatioGuideView->setFrame(guide.rectangle);
        imageRatioGuideCachePath = bandsPath(guide.maskBands);
    } else {
        fnd::log("no preview format or lens yet: the capture-ratio guide waits for one");
    }
    imageRatioGuideView->layer().setBorderColor(imageRatioBorderColor.withAlpha(0.3));
    imageRatioGuideView->layer().setBorderWidth(g.f);
    ui::ShapeLayer& mask = *imageRatioGuideCacheShape;
    // Without a format or lens this is whatever path the field already held; the styling still
    // goes ahead, so a later refresh only has to supply geometry.
    mask.setPath(imageRatioGuideCachePath);
    mask.setStrokeColor(ui::Color::clear());
    mask.setFillColor(ui::Color::black().withAlpha(0.8));
    mask.setOpacity(1);
    mask.setLineWidth(g.f);
    mask.setLineJoin(ui::LineJoin::Round);
    imageRatioCacheGuideView->layer().addSublayer(imageRatioGuideCacheShape);
    imageRatioGuideView->setAlpha(1);
    // Both views cover the preview, so they must not take touches meant for what lies beneath.
    imageRatioGuideView->setUserInteractionEnabled(false);
    imageRatioCacheGuideView->setUserInteractionEnabled(false);
    viewfinderGuidesView->insertSubview(imageRatioGuideView, 1);
    // Inserted second at the same index, so the mask lies behind the outline.
    viewfinderGuidesView->insertSubview(imageRatioCacheGuideView, 1);
}

void ViewController::updateViewfinderRatioGuides() {
    const screen::Metrics g = screen::metricsOf(*this);
    // Hidden before any early return, so guides of a previous lens never linger when the new one
    // has none.
    for (const auto& v : {teleOnWideInfiniteGuideView, teleOnWideInfiniteGuideRatioView,
                          teleOnWideCurrentFocusGuideRatioView, teleOnUltrawideInfiniteGuideView,
                          teleOnUltrawideInfiniteGuideRatioView, teleOnUltrawideCurrentFocusGuideRatioView})
        v->setAlpha(0);
    const std::optional<screen::PreviewBand> band = screen::previewBand(g, screen::previewFormatOf(*this));
    const int p = currentPreviewCameraNumber.value_or(0);
    if (!band || !at(cameraType, p) || !at(cameraOriginalWidthHeightRatio, p) ||
        !at(cameraCaptureWidthHeightRatio, p)) {
        // A format of 0 x 0 (no preview lens yet) or no preview lens: keep the previous frames.
        fnd::log("no preview format or preview lens: the viewfinder guides are not refreshed");
        return;
    }
    const int n = cameraNumberForRealOrSimulator;
    // Tele guides are raised only over a wide preview; with another lens type they stay hidden.
    if (cameraType[p] == "wide") {
        for (int i = 0; i < n; ++i) {
            const std::optional<std::string>* capture = at(cameraCaptureState, i);
            // The tests run left to right, so the state is dereferenced only once it is known to
            // exist and be set. With a back wide preview, an active back tele passes and a front
            // tele does not. If several lenses pass, the last one sets the frames.
            if (!at(cameraType, i) || cameraType[i] != "tele" || !capture || !*capture || **capture != "active" ||
                !at(cameraSide, i) || !at(cameraSide, p) || cameraSide[i] != cameraSide[p] ||
                !at(cameraOriginalWidthHeightRatio, i) || !at(cameraCaptureWidthHeightRatio, i))
                continue;
            const screen::TeleGuides t =
                screen::teleGuidesFor(g, *band, cameraOriginalWidthHeightRatio[i], cameraCaptureWidthHeightRatio[i]);
            teleOnWideInfiniteGuideRatioView->setFrame(t.infiniteRatio);
            teleOnWideCurrentFocusGuideRatioView->setFrame(t.currentFocus);
            for (const auto& v :
                 {teleOnWideInfiniteGuideView, teleOnWideInfiniteGuideRatioView, teleOnWideCurrentFocusGuideRatioView})
                v->setAlpha(1);
        }
    }
    const screen::RatioGuide guide =
        screen::bandRatioGuide(g, *band, cameraOriginalWidthHeightRatio[p], cameraCaptureWidthHeightRatio[p]);
    imageRatioGuideView->setAlpha(guide.hidden ? 0 : 1);
    // The frame is set even when the outline is hidden, since the reference guide copies it.
    imageRatioGuideView->setFrame(guide.rectangle);

    // Old drawing is cleared before the shared shape goes back in with its new path.
    screen::removeDrawingSublayers(imageRatioCacheGuideView->layer());
    imageRatioGuideCachePath = bandsPath(guide.maskBands);
    imageRatioGuideCacheShape->setPath(imageRatioGuideCachePath);
    imageRatioGuideCacheShape->setStrokeColor(ui::Color::clear());
    imageRatioGuideCacheShape->setFillColor(ui::Color::black().withAlpha(0.8));
    imageRatioGuideCacheShape->setLineWidth(g.f);
    imageRatioGuideCacheShape->setLineJoin(ui::LineJoin::Round);
    imageRatioCacheGuideView->layer().addSublayer(imageRatioGuideCacheShape);
    // Must follow the outline's new frame, or the reference lines would be laid over the old area.
    updateReferenceOverlayGuide();
}

void ViewController::setupReferenceOverlayGuideView() {
    referenceOverlayGuideView->setFrame(thereIsNoCamera ? simulatorFalsePreviewFrontWideImage->frame()
                                                        : imageRatioGuideView->frame());
    referenceOverlayGuideView->setBackgroundColor(ui::Color::clear());
    viewfinderGuidesView->insertSubview(referenceOverlayGuideView, 200);
    referenceOverlayGuideView->setAlpha(0);
    updateReferenceOverlayGuide();
}

// Redraws the lines from nothing, so it can be called after any change of mode, lens or layout.
// With no camera the simulator picture supplies the frame.
void ViewController::updateReferenceOverlayGuide() {
    const double f = iPadFactor;
    ui::ImageView& guide = *referenceOverlayGuideView;
    guide.setFrame(thereIsNoCamera ? simulatorFalsePreviewFrontWideImage->frame() : imageRatioGuideView->frame());
    // An index outside the names gives an empty mode name instead of a read past the list.
    const std::string* mode = at(activeReferenceOverlayGuideModesNames, activeReferenceOverlayGuideModeCurrentIndex);
    activeReferenceOverlayGuideMode = mode ? *mode : "";
    screen::removeDrawingSublayers(guide.layer());
    cg::Path path;
    for (const screen::Segment& s :
         screen::referenceGuideSegments(activeReferenceOverlayGuideMode, guide.bounds().size)) {
        // Each segment starts with its own move, so separate lines are not joined.
        path.moveTo(s.from);
        path.lineTo(s.to);
    }
    // Black and white dashes alternate, so the guide shows on light and dark scenes.
    for (int layer = 0; layer < 2; ++layer) {
        // The path is passed without a move because both passes need it.
        auto dashes = screen::roundShape(path, f);
        dashes->setLineDashPattern({10, 10});
        // The pattern repeats every 20: black covers 0 to 10, and a phase of 10 starts white in
        // its gap, so it covers 10 to 20.
        if (layer == 1) dashes->setLineDashPhase(10);
        dashes->setStrokeColor((layer == 0 ? ui::Color::black() : ui::Color::white()).withAlpha(0.2));
        dashes->setFillColor(ui::Color::clear());
        guide.layer().addSublayer(dashes);
    }
    guide.layer().setZPosition(20);
}

}  // namespace app
