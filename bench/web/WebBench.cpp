// Drawing the info pages: the longest bundled page laid out and drawn at the
// phone's width (390 points) at scale 2, and one frame of scrolling a drawn
// page in the info window. VORDEL_BENCH_SAVE=file.png writes the first frame.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/CairoImage.h"
#include "platform/ui/Render.h"
#include "platform/web/PageDocument.h"
#include "platform/web/WebView.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBundle = VORDEL_BUNDLE_DIR;
constexpr double kPhoneWidth = 390, kPhoneHeight = 844, kScale = 2;

// Longest means most bytes in the file, not the greatest height once laid out. Only the html
// folder itself is searched; on equal sizes the first one met stays, and with no page the path is
// empty.
fs::path longestPage() {
    fs::path longest;
    std::uintmax_t size = 0;
    for (const auto& entry : fs::directory_iterator(kBundle / "html"))
        if (entry.path().extension() == ".html" && entry.file_size() > size)
            size = entry.file_size(), longest = entry.path();
    return longest;
}

void BM_LayOutAndDrawLongestPage(benchmark::State& state) {
    const fs::path file = longestPage();
    const std::string html = fnd::readFile(file).value_or("");
    const auto base = fnd::Url::fileUrl(file.string());
    double height = 0;
    for (auto _ : state) {
        // The page is made anew in each iteration, so reading the markup into a document is timed
        // along with layout and drawing, while reading the file is not.
        web::PageDocument page(html, base, kBundle);
        page.layout(kPhoneWidth, kPhoneHeight);
        height = page.size().height;
        // The surface can only be made after layout, which gives the height. It is 780 pixels wide
        // and holds the whole page, not one screen of it.
        cg::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(kPhoneWidth * kScale),
                                                       static_cast<int>(height * kScale)));
        cairo_t* cr = cairo_create(surface.get());
        cairo_scale(cr, kScale, kScale);
        page.draw(cr, cg::Rect(0, 0, kPhoneWidth, height));
        // The context holds a reference to the surface, so leaving it would keep each iteration's
        // pixels in memory.
        cairo_destroy(cr);
        benchmark::DoNotOptimize(surface.get());
    }
    state.SetLabel(file.filename().string() + ", " + std::to_string(static_cast<int>(height)) + " points tall");
}
BENCHMARK(BM_LayOutAndDrawLongestPage)->Unit(benchmark::kMillisecond);

// The info window of a phone: 18-point margins, a 9-point content inset.
std::shared_ptr<web::WebView> infoWindow() {
    // An 18-point margin on both sides leaves 354 x 808 points.
    auto view = std::make_shared<web::WebView>(kBundle, cg::Rect(0, 0, kPhoneWidth - 36, kPhoneHeight - 36));
    view->setContentInset({9, 9, 9, 9});
    view->setScalesPageToFit(true);
    view->setBackgroundColor(cg::Color::white(1.0, 0.2));
    return view;
}

// A load as the window sees it: the file read, parsed, laid out, and its first frame drawn.
void BM_LoadAndShowFirstFrame(benchmark::State& state) {
    fnd::RunLoop loop{std::make_shared<fnd::VirtualClock>()};
    fnd::RunLoop::ScopedMain scoped{loop};
    auto view = infoWindow();
    const auto page = fnd::Url::fileUrl(longestPage().string());
    for (auto _ : state) {
        view->loadRequest(web::UrlRequest::requestWithURL(page));
        // Runs what the load has queued on the loop, so it has to come before the frame is drawn.
        loop.runPending();
        img::Image frame = ui::renderView(*view, kScale);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_LoadAndShowFirstFrame)->Unit(benchmark::kMillisecond);

void BM_ScrollDrawnPage(benchmark::State& state) {
    fnd::RunLoop loop{std::make_shared<fnd::VirtualClock>()};
    fnd::RunLoop::ScopedMain scoped{loop};
    auto view = infoWindow();
    view->loadRequest(web::UrlRequest::requestWithURL(fnd::Url::fileUrl(longestPage().string())));
    loop.runPending();
    // Written before the loop, so saving is not timed and the picture shows the page before any
    // scrolling.
    if (const char* save = std::getenv("VORDEL_BENCH_SAVE")) ui::writePNG(ui::renderView(*view, kScale), save);
    const double top = view->minimumContentOffset().y, bottom = view->maximumContentOffset().y;
    double y = top;
    for (auto _ : state) {
        // Each frame scrolls 12 points, or 24 pixels, and goes back to the top when the next step
        // would pass the bottom. With a range of 0 to 30 the offsets are 12, 24, 0, 12. On a page
        // with less than 12 points to scroll, y stays at the top.
        y = y + 12 > bottom ? top : y + 12;
        view->setContentOffset({view->contentOffset().x, y});
        img::Image frame = ui::renderView(*view, kScale);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_ScrollDrawnPage)->Unit(benchmark::kMillisecond);

}  // namespace
