#include "platform/ui/TreeDescription.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

namespace ui {
namespace {

// The class's own name, without its namespace.
std::string className(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    if (auto colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
    return name;
}

nlohmann::json rectJson(const Rect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// A layer's frame carried up to the root's coordinates.
Rect screenRect(const Layer& layer) {
    Rect rect = layer.frame();
    for (const Layer* up = layer.superlayer(); up; up = up->superlayer()) {
        if (const View* view = up->view()) return view->convertRect(rect, nullptr);
        // A plain layer between: its bounds' coordinates into its superlayer's.
        const Rect& b = up->bounds();
        Rect local = rect.offsetBy(-(b.x() + b.width() / 2), -(b.y() + b.height() / 2));
        rect = up->transform().apply(local).offsetBy(up->position().x, up->position().y);
    }
    return rect;
}

void addText(nlohmann::json& entry, const View& view) {
    if (auto* button = dynamic_cast<const Button*>(&view)) {
        if (auto attributed = button->currentAttributedTitle()) entry["text"] = attributed->string();
        else if (std::string title = button->currentTitle(); !title.empty()) entry["text"] = title;
        if (std::string image = button->currentImageName(); !image.empty()) entry["image"] = image;
    } else if (auto* label = dynamic_cast<const Label*>(&view)) {
        entry["text"] = label->displayedText().string();
    } else if (auto* text = dynamic_cast<const TextView*>(&view)) {
        entry["text"] = text->attributedText() ? text->attributedText()->string() : text->text();
    } else if (auto* image = dynamic_cast<const ImageView*>(&view)) {
        if (!image->imageName().empty()) entry["image"] = image->imageName();
    }
}

nlohmann::json describeLayer(const Layer& layer) {
    const View* view = layer.view();
    nlohmann::json entry;
    entry["class"] = view ? className(typeid(*view)) : className(typeid(layer));
    if (!layer.name().empty()) entry["name"] = layer.name();
    if (view) entry["tag"] = view->tag();
    entry["frame"] = rectJson(layer.frame());
    entry["screen"] = rectJson(screenRect(layer));
    entry["alpha"] = layer.opacity();
    entry["hidden"] = layer.isHidden();
    entry["z"] = layer.zPosition();
    if (view) addText(entry, *view);
    nlohmann::json children = nlohmann::json::array();
    for (const auto& sub : layer.sublayers()) {
        // A button's own image view and title label are parts of the button, not children.
        if (auto* button = dynamic_cast<const Button*>(view)) {
            const View* part = sub->view();
            if (part && part->superview() == view && part->name().empty() &&
                ((button->hasImageView() && part == &const_cast<Button*>(button)->imageView()) ||
                 (button->hasTitleLabel() && part == &const_cast<Button*>(button)->titleLabel())))
                continue;
        }
        children.push_back(describeLayer(*sub));
    }
    entry["children"] = std::move(children);
    return entry;
}

}  // namespace

nlohmann::json describeViewTree(const View& root) {
    nlohmann::json entry = describeLayer(root.layer());
    // The root's own frame is its place on the screen.
    entry["screen"] = entry["frame"];
    return entry;
}

}  // namespace ui
