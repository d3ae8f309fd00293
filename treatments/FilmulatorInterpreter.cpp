#include "treatments/FilmulatorInterpreter.h"

#include <optional>
#include <utility>
#include <vector>

#include "capture/ImageAnalysis.h"
#include "platform/coreimage/AutoAdjustment.h"
#include "platform/coreimage/ByteRoundTrip.h"
#include "platform/coreimage/Context.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "treatments/FilmulatorFilms.h"

namespace treatments {

namespace {

using namespace films;

// A slot's picture: a bitmap, or a filter step's output not rendered yet.
// The steps after it read that output as its bytes read back (what its
// bitmap would give them) inside their own render, so a run of filter steps
// makes one pass over the picture; the output is rendered once a step needs
// the bitmap (a canvas, an enhancement, the film's end).
struct SlotImage {
    img::Image bitmap;
    std::optional<ci::Image> output;    // not rendered yet
    std::optional<ci::Image> readBack;  // the output's bytes, read back
    std::optional<ci::Image> decoded;   // the bitmap's, made once: decoded once for all the steps of a pass
    std::string step;                   // names the output's step should its render fail
    img::Image unenhanced;              // an enhancement's own picture, kept should its render fail

    SlotImage() = default;
    SlotImage(img::Image image) : bitmap(std::move(image)) {}
};

struct Slots {
    SlotImage S, T, T2, W;
    SlotImage& operator[](Slot slot) {
        switch (slot) {
        case Slot::S: return S;
        case Slot::T: return T;
        case Slot::T2: return T2;
        case Slot::W: return W;
        }
        return W;
    }
};

ci::Value valueOf(const FilmParameter& p, float m) {
    if (p.components == 2) return ci::Vector(p.x.at(m), p.y.at(m));
    return p.x.at(m);
}

// Whether the step reads the slot.
bool reads(const FilmStep& step, Slot slot) {
    if (const auto* b = std::get_if<Blend>(&step.form)) return b->input == slot || b->background == slot;
    if (const auto* f = std::get_if<FilterApplication>(&step.form)) return f->input == slot;
    if (const auto* c = std::get_if<Canvas>(&step.form)) {
        for (const FilmLayer& layer : c->drawn())
            if (layer.image == slot) return true;
        return c->sizeOf == slot;
    }
    if (std::holds_alternative<StepwiseAutoAdjustment>(step.form)) return slot == W;
    return slot == S;  // a texture takes S's size
}

// Whether the slot's picture, read by the step at `index`, is read again: by
// a later step before one replaces it, or as the film's result (W).
bool readAfter(std::span<const FilmStep> steps, std::size_t index, Slot slot) {
    if (steps[index].target == slot) return false;  // replaced by this step
    for (std::size_t i = index + 1; i < steps.size(); ++i) {
        if (reads(steps[i], slot)) return true;
        if (steps[i].target == slot) return false;
    }
    return slot == W;
}

// Filters that read their input's whole extent for the surroundings of each
// pixel: an input not rendered yet would be computed twice.
bool readsSurroundings(std::string_view filter) {
    return filter == "CISharpenLuminance" || filter == "CIHighlightShadowAdjust";
}

// One step of one film: reads the slots, makes one image through the run's
// step forms (an empty image once the run has failed).
class StepMaker {
public:
    StepMaker(Slots& slots, std::span<const FilmStep> steps, float m, const FilmServices& services, RecipeRun& run)
        : slots_(slots), steps_(steps), m_(m), services_(services), run_(run) {}

    // The step about to be made.
    void at(std::size_t index) { index_ = index; }

    SlotImage operator()(const TextureLoad& step) { return texture(std::string(step.path)); }

    SlotImage operator()(const RandomTextureLoad& step) {
        return texture(randomTexturePath(step.folder, run_.uniformInt(step.count)));
    }

    // Input and background of one slot are one image under both keys: the
    // render builds its pixels once.
    SlotImage operator()(const Blend& step) {
        const StepInput input = inputOf(step.input);
        const StepInput background = inputOf(step.background);
        return unrendered(step.filter, run_.blendOutput(step.filter, input, background));
    }

    SlotImage operator()(const FilterApplication& step) {
        if (readsSurroundings(step.filter)) bitmapOf(slots_[step.input]);
        const StepInput input = inputOf(step.input);
        std::span<const FilmParameter> listed = step.listed();
        std::array<FilterParameter, kMaxFilterParameters> p;
        for (std::size_t i = 0; i < listed.size(); ++i) p[i] = {listed[i].key, valueOf(listed[i], m_)};
        // The run's step forms take their parameters as a braced list.
        switch (listed.size()) {
        case 0: return unrendered(step.filter, run_.filterOutput(step.filter, input));
        case 1: return unrendered(step.filter, run_.filterOutput(step.filter, input, {p[0]}));
        case 2: return unrendered(step.filter, run_.filterOutput(step.filter, input, {p[0], p[1]}));
        default: return unrendered(step.filter, run_.filterOutput(step.filter, input, {p[0], p[1], p[2]}));
        }
    }

    SlotImage operator()(const Canvas& step) {
        const img::Image& sized = bitmapOf(slots_[step.sizeOf]);
        std::optional<cg::Color> fill;
        if (step.fill == CanvasFill::white) fill = cg::Color::white();
        std::optional<cg::CanvasCompositor> canvas = run_.openCanvas({widthOf(sized), heightOf(sized)}, fill, 1.0);
        for (const FilmLayer& layer : step.drawn())
            run_.draw(canvas, {bitmapOf(slots_[layer.image]), layer.mode, layer.alpha.at(m_)});
        return run_.closeCanvas(canvas);
    }

    // The suggestion is made once for W; each filter then starts from the
    // rendering of the one before: its bytes read back inside the next
    // filter's render (one pass over the picture), or its bitmap for the last
    // filter and before one that reads the surroundings of its pixels.
    SlotImage operator()(const StepwiseAutoAdjustment&) {
        img::Image current = bitmapOf(slots_.W);
        ci::Image measured = run_.coreImage(current);
        if (!run_.ok()) return {};
        std::vector<ci::Filter> filters = ci::autoAdjustmentFilters(measured, {.enhance = true});
        std::optional<ci::Image> chained;
        for (std::size_t i = 0; i < filters.size(); ++i) {
            const StepInput input = chained ? StepInput(*chained) : StepInput(current);
            if (i + 1 == filters.size() || readsSurroundings(filters[i + 1].name())) {
                current = run_.filter(filters[i], input);
                chained.reset();
            } else {
                chained = run_.chainedFilter(filters[i], input);
            }
            if (!run_.ok()) return {};
        }
        return current;
    }

    // The slot's bitmap, its output rendered now if it has not been (also
    // after a later step failed: the output is the last one its step made).
    const img::Image& bitmapOf(SlotImage& slot) {
        if (slot.output) {
            std::optional<img::Image> rendered = ci::Context().render(*slot.output);
            if (!rendered && slot.unenhanced.hasBitmap()) {
                fnd::log(run_.recipeName() + ": no image from autoEnhancedImage, the step's image is kept");
                rendered = slot.unenhanced;
            }
            if (run_.ok()) slot.bitmap = run_.accept(slot.step, std::move(rendered));
            else slot.bitmap = rendered.value_or(img::Image());
            slot.output.reset();
            slot.readBack.reset();
            slot.decoded.reset();
            slot.unenhanced = {};
        }
        return slot.bitmap;
    }

    // The step's image through autoEnhancedImage, rendered with the steps
    // that read it; the image itself when there is nothing to render.
    SlotImage enhanced(SlotImage made) {
        const img::Image& picture = bitmapOf(made);
        if (!run_.ok()) return made;
        std::optional<ci::Image> chain = capture::autoEnhancedFilterImage(picture);
        std::optional<ci::Image> readBack = chain ? ci::byteRoundTrip(*chain) : std::nullopt;
        if (!readBack) {
            fnd::log(run_.recipeName() + ": no image from autoEnhancedImage, the step's image is kept");
            return made;
        }
        SlotImage result;
        result.output = std::move(chain);
        result.readBack = std::move(readBack);
        result.step = "autoEnhancedImage";
        result.unenhanced = picture;
        return result;
    }

private:
    // What a filter step reads of a slot. An output that a later step reads
    // as well is rendered now, once, rather than in each of their renders.
    StepInput inputOf(Slot name) {
        SlotImage& slot = slots_[name];
        if (slot.output && readAfter(steps_, index_, name)) bitmapOf(slot);
        if (slot.readBack) return *slot.readBack;
        if (!slot.decoded && slot.bitmap.hasBitmap()) slot.decoded = ci::Image::fromImage(slot.bitmap);
        if (slot.decoded) return *slot.decoded;
        return slot.bitmap;  // the step fails on it, naming itself
    }

    SlotImage unrendered(std::string_view step, std::optional<ci::Image> output) {
        if (!output) return {};
        std::optional<ci::Image> readBack = ci::byteRoundTrip(*output);
        if (!readBack) return run_.accept(step, std::nullopt);  // the render would give nothing
        SlotImage made;
        made.output = std::move(output);
        made.readBack = std::move(readBack);
        made.step = std::string(step);
        return made;
    }

    // Stretched to S's size unless it already has it.
    img::Image texture(const std::string& path) {
        if (!run_.ok()) return {};
        if (services_.textureObserver && *services_.textureObserver) (*services_.textureObserver)(path);
        std::optional<std::filesystem::path> file = fnd::safeJoin(services_.bundle, path);
        std::optional<img::Image> texture = file ? services_.textures.image(*file, slots_.S.bitmap.size())
                                                 : std::nullopt;
        if (!texture) {
            run_.fail("texture " + path);
            return {};
        }
        return *texture;
    }

    Slots& slots_;
    std::span<const FilmStep> steps_;
    std::size_t index_ = 0;
    float m_;
    const FilmServices& services_;
    RecipeRun& run_;
};

}  // namespace

img::Image runFilm(const Film& film, const img::Image& S, float m, const FilmServices& services) {
    const std::string name = "filmulator " + std::string(film.code);
    RecipeRun run(name, S, S, m, services.random, services.filterObserver);
    Slots slots{S, {}, {}, {}};
    StepMaker make(slots, film.steps, m, services, run);
    for (std::size_t index = 0; index < film.steps.size(); ++index) {
        const FilmStep& step = film.steps[index];
        make.at(index);
        // What a slot no longer holds is gone before the next step begins.
        SlotImage made = std::visit(make, step.form);
        if (!run.ok()) break;
        if (step.enhance) {
            made = make.enhanced(std::move(made));
            if (!run.ok()) break;
        }
        slots[step.target] = std::move(made);
    }
    const img::Image& W = make.bitmapOf(slots.W);
    return W.hasBitmap() ? W : S;
}

}  // namespace treatments
