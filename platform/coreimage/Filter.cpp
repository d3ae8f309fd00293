#include "platform/coreimage/Filter.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <exception>
#include <mutex>

#include "platform/coreimage/FilterDeclaration.h"
#include "platform/foundation/Log.h"

namespace ci {

namespace {

const Value& emptyValue() {
    static const Value v;
    return v;
}

bool kindMatches(ParameterType type, const Value& v) {
    switch (type) {
    case ParameterType::Image: return v.image() != nullptr;
    case ParameterType::Number: return v.number() != nullptr;
    case ParameterType::Vector: return v.vector() != nullptr;
    case ParameterType::Color: return v.color() != nullptr;
    case ParameterType::Data: return v.data() != nullptr;
    }
    return false;
}

struct UseObserver {
    std::mutex lock;
    FilterUseObserver observer;
    std::atomic<bool> on{false};
};

UseObserver& useObserver() {
    static UseObserver o;
    return o;
}

void reportUse(std::string_view filter, std::string_view key, bool declared) {
    UseObserver& o = useObserver();
    if (!o.on.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> hold(o.lock);
    if (o.observer) o.observer({std::string(filter), std::string(key), declared});
}

}  // namespace

void setFilterUseObserver(FilterUseObserver observer) {
    UseObserver& o = useObserver();
    std::lock_guard<std::mutex> hold(o.lock);
    o.observer = std::move(observer);
    o.on = static_cast<bool>(o.observer);
}

Filter Filter::named(std::string_view name) {
    Filter f;
    f.declaration_ = findFilter(name);
    reportUse(name, {}, f.declaration_ != nullptr);
    if (f.declaration_) f.setDefaults();
    return f;
}

Filter Filter::named(std::string_view name, std::initializer_list<std::pair<std::string_view, Value>> values) {
    Filter f = named(name);
    if (f)
        for (const auto& [key, value] : values) f.setValue(key, value);
    return f;
}

std::string Filter::name() const { return declaration_ ? declaration_->name : std::string(); }

std::vector<std::string> Filter::inputKeys() const {
    std::vector<std::string> keys;
    if (declaration_)
        for (const auto& p : declaration_->parameters) keys.push_back(p.key);
    return keys;
}

int Filter::indexOf(std::string_view key) const {
    if (!declaration_) return -1;
    const auto& ps = declaration_->parameters;
    for (std::size_t i = 0; i < ps.size(); ++i)
        if (ps[i].key == key) return static_cast<int>(i);
    return -1;
}

void Filter::setValue(std::string_view key, Value value) {
    int i = indexOf(key);
    if (declaration_) reportUse(declaration_->name, key, i >= 0);
    if (i < 0) {
        assert(!declaration_ && "a key the filter does not declare");
        fnd::log(std::string(declaration_ ? declaration_->name : "(no filter)") + ": no input key " + std::string(key) +
                 ", value ignored");
        return;
    }
    const Parameter& p = declaration_->parameters[static_cast<std::size_t>(i)];
    if (value.isEmpty()) {
        values_[static_cast<std::size_t>(i)] = p.defaultValue;
        return;
    }
    if (!kindMatches(p.type, value)) {
        fnd::log(declaration_->name + ": wrong kind of value for " + p.key + ", value ignored");
        return;
    }
    values_[static_cast<std::size_t>(i)] = std::move(value);
}

const Value& Filter::value(std::string_view key) const {
    int i = indexOf(key);
    return i < 0 ? emptyValue() : values_[static_cast<std::size_t>(i)];
}

void Filter::setDefaults() {
    if (!declaration_) return;
    values_.clear();
    for (const auto& p : declaration_->parameters) values_.push_back(p.defaultValue);
}

std::optional<Image> Filter::outputImage() const {
    if (!declaration_ || !declaration_->build) return std::nullopt;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const Parameter& p = declaration_->parameters[i];
        if (p.type == ParameterType::Image && p.required && !values_[i].image()) return std::nullopt;
    }
    try {
        return declaration_->build(*this);
    } catch (const std::exception& e) {
        fnd::log(declaration_->name + ": " + e.what());
        return std::nullopt;
    }
}

std::optional<Image> Filter::image(std::string_view key) const {
    if (const Image* im = value(key).image()) return *im;
    return std::nullopt;
}

double Filter::number(std::string_view key) const {
    int i = indexOf(key);
    if (i < 0) return 0;
    const Parameter& p = declaration_->parameters[static_cast<std::size_t>(i)];
    const Number* n = values_[static_cast<std::size_t>(i)].number();
    double v = n ? n->value : 0;
    if (p.range.minimum) v = std::max(v, *p.range.minimum);
    if (p.range.maximum) v = std::min(v, *p.range.maximum);
    return v;
}

Vector Filter::vector(std::string_view key) const {
    const Vector* v = value(key).vector();
    return v ? *v : Vector();
}

Color Filter::color(std::string_view key) const {
    const Color* c = value(key).color();
    return c ? *c : Color();
}

Data Filter::data(std::string_view key) const {
    const Data* d = value(key).data();
    return d ? *d : Data();
}

}  // namespace ci
