#include "treatments/FilmulatorInterpreter.h"

#include <optional>
#include <utility>

#include "capture/ImageAnalysis.h"
#include "platform/coreimage/AutoAdjustment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "treatments/FilmulatorFilms.h"

namespace treatments {

namespace {

using namespace films;

struct Slots {
    img::Image S, T, T2, W;
    img::Image& operator[](Slot slot) {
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

// One step of one film: reads the slots, makes one image through the run's
// step forms (an empty image once the run has failed).
class StepMaker {
public:
    StepMaker(Slots& slots, float m, const FilmServices& services, RecipeRun& run)
        : slots_(slots), m_(m), services_(services), run_(run) {}

    img::Image operator()(const TextureLoad& step) { return texture(std::string(step.path)); }

    img::Image operator()(const RandomTextureLoad& step) {
        return texture(randomTexturePath(step.folder, run_.uniformInt(step.count)));
    }

    img::Image operator()(const Blend& step) {
        if (step.input == step.background) {
            // One image under both keys: the render builds its pixels once.
            const ci::Image itself = run_.coreImage(slots_[step.input]);
            return run_.blend(step.filter, itself, itself);
        }
        return run_.blend(step.filter, slots_[step.input], slots_[step.background]);
    }

    img::Image operator()(const FilterApplication& step) {
        const img::Image& input = slots_[step.input];
        std::span<const FilmParameter> listed = step.listed();
        std::array<FilterParameter, kMaxFilterParameters> p;
        for (std::size_t i = 0; i < listed.size(); ++i) p[i] = {listed[i].key, valueOf(listed[i], m_)};
        // The run's step forms take their parameters as a braced list.
        switch (listed.size()) {
        case 0: return run_.filter(step.filter, input);
        case 1: return run_.filter(step.filter, input, {p[0]});
        case 2: return run_.filter(step.filter, input, {p[0], p[1]});
        default: return run_.filter(step.filter, input, {p[0], p[1], p[2]});
        }
    }

    img::Image operator()(const Canvas& step) {
        const img::Image& sized = slots_[step.sizeOf];
        std::optional<cg::Color> fill;
        if (step.fill == CanvasFill::white) fill = cg::Color::white();
        std::optional<cg::CanvasCompositor> canvas = run_.openCanvas({widthOf(sized), heightOf(sized)}, fill, 1.0);
        for (const FilmLayer& layer : step.drawn())
            run_.draw(canvas, {slots_[layer.image], layer.mode, layer.alpha.at(m_)});
        return run_.closeCanvas(canvas);
    }

    // The suggestion is made once for W; each filter then starts from the
    // rendering of the one before.
    img::Image operator()(const StepwiseAutoAdjustment&) {
        img::Image current = slots_.W;
        ci::Image measured = run_.coreImage(current);
        if (!run_.ok()) return {};
        for (ci::Filter filter : ci::autoAdjustmentFilters(measured, {.enhance = true})) {
            current = run_.filter(filter, current);
            if (!run_.ok()) return {};
        }
        return current;
    }

private:
    // Stretched to S's size unless it already has it.
    img::Image texture(const std::string& path) {
        if (!run_.ok()) return {};
        if (services_.textureObserver && *services_.textureObserver) (*services_.textureObserver)(path);
        std::optional<std::filesystem::path> file = fnd::safeJoin(services_.bundle, path);
        std::optional<img::Image> texture = file ? services_.textures.image(*file, slots_.S.size()) : std::nullopt;
        if (!texture) {
            run_.fail("texture " + path);
            return {};
        }
        return *texture;
    }

    Slots& slots_;
    float m_;
    const FilmServices& services_;
    RecipeRun& run_;
};

}  // namespace

img::Image runFilm(const Film& film, const img::Image& S, float m, const FilmServices& services) {
    const std::string name = "filmulator " + std::string(film.code);
    RecipeRun run(name, S, S, m, services.random, services.filterObserver);
    Slots slots{S, {}, {}, {}};
    StepMaker make(slots, m, services, run);
    for (const FilmStep& step : film.steps) {
        // Each step's intermediates are gone before the next step begins.
        img::Image made = std::visit(make, step.form);
        if (!run.ok()) break;
        if (step.enhance) {
            if (std::optional<img::Image> enhanced = capture::autoEnhancedImage(made)) made = std::move(*enhanced);
            else fnd::log(name + ": no image from autoEnhancedImage, the step's image is kept");
        }
        slots[step.target] = std::move(made);
    }
    return slots.W.hasBitmap() ? slots.W : S;
}

}  // namespace treatments
