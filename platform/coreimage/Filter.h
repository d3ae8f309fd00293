#pragma once
// Named image filters with string-keyed inputs. A filter is made by its
// published name; each name is declared once (FilterDeclaration.h) with its
// parameter table, and a new filter holds the table's defaults. Filters are
// values: copying one copies its inputs.

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/coreimage/Image.h"
#include "platform/coreimage/Values.h"

namespace ci {

struct FilterDeclaration;

// One input value: nothing, an image, a number, a vector, a colour or data.
class Value {
public:
    Value() = default;
    Value(Image image) : v_(std::move(image)) {}
    Value(int n) : v_(Number{static_cast<double>(n), NumberType::Int}) {}
    Value(float n) : v_(Number{static_cast<double>(n), NumberType::Float}) {}
    Value(double n) : v_(Number{n, NumberType::Double}) {}
    Value(Number n) : v_(n) {}
    Value(Vector v) : v_(v) {}
    Value(Color c) : v_(c) {}
    Value(Data d) : v_(std::move(d)) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(v_); }
    const Image* image() const { return std::get_if<Image>(&v_); }
    const Number* number() const { return std::get_if<Number>(&v_); }
    const Vector* vector() const { return std::get_if<Vector>(&v_); }
    const Color* color() const { return std::get_if<Color>(&v_); }
    const Data* data() const { return std::get_if<Data>(&v_); }

private:
    std::variant<std::monostate, Image, Number, Vector, Color, Data> v_;
};

class Filter {
public:
    Filter() = default;  // no filter
    // The filter of that published name with its defaults; no filter for an unknown name.
    static Filter named(std::string_view name);
    // The same, with inputs set in one call (as setValue one by one).
    static Filter named(std::string_view name, std::initializer_list<std::pair<std::string_view, Value>> values);

    explicit operator bool() const { return declaration_ != nullptr; }
    const FilterDeclaration* declaration() const { return declaration_; }
    std::string name() const;
    std::vector<std::string> inputKeys() const;

    // Sets an input. A key the filter does not declare is a fault of the
    // caller: a debug build stops on it, a release build ignores it with a log
    // line, as it does a value of another kind than the key takes. An empty
    // Value removes an image and puts any other key back to its default.
    void setValue(std::string_view key, Value value);
    // The value under the key (empty for an unknown key or an unset image).
    const Value& value(std::string_view key) const;
    // Every key back to its default; images are removed.
    void setDefaults();

    // The result, built lazily; nothing when there is no filter, a required
    // image is missing, or the inputs make no image.
    std::optional<Image> outputImage() const;

    // Inputs as build functions read them: the value set, else the default
    // (numbers clamped to the declared minimum and maximum).
    std::optional<Image> image(std::string_view key) const;
    double number(std::string_view key) const;
    Vector vector(std::string_view key) const;
    Color color(std::string_view key) const;
    Data data(std::string_view key) const;

private:
    int indexOf(std::string_view key) const;
    const FilterDeclaration* declaration_ = nullptr;
    std::vector<Value> values_;  // one per declared parameter
};

// Every filter name looked up and every key set, for a test that walks the
// treatments through the registry: a lookup reports an empty key. Off when
// empty (the default); calls may come from any thread, one at a time.
struct FilterUse {
    std::string filter, key;
    bool declared;  // the name, or the key of that filter, is declared
};
using FilterUseObserver = std::function<void(const FilterUse&)>;
void setFilterUseObserver(FilterUseObserver observer);

}  // namespace ci
