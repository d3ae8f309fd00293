#include "platform/foundation/RandomSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fnd {

SystemRandomSource::SystemRandomSource() : generator_(std::random_device{}()) {}

SystemRandomSource::SystemRandomSource(std::uint64_t seed) : generator_(seed) {}

double SystemRandomSource::uniformDouble(double a, double b) {
    if (!(a < b)) return a;
    // The distribution is half-open; widening by one step closes the range.
    std::uniform_real_distribution<double> d(a, std::nextafter(b, std::numeric_limits<double>::infinity()));
    return std::min(d(generator_), b);
}

float SystemRandomSource::uniformFloat(float a, float b) {
    if (!(a < b)) return a;
    std::uniform_real_distribution<float> d(a, std::nextafter(b, std::numeric_limits<float>::infinity()));
    return std::min(d(generator_), b);
}

int SystemRandomSource::uniformInt(int n) {
    if (n <= 1) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(generator_);
}

RandomSource& systemRandomSource() {
    static SystemRandomSource source;
    return source;
}

double ScriptedRandomSource::next(Kind kind, double low, double high) {
    draws_.push_back({kind, low, high});
    if (values_.empty()) return low;
    double v = values_.front();
    values_.pop_front();
    return std::clamp(v, std::min(low, high), std::max(low, high));
}

double ScriptedRandomSource::uniformDouble(double a, double b) { return next(Kind::Double, a, b); }

float ScriptedRandomSource::uniformFloat(float a, float b) { return static_cast<float>(next(Kind::Float, a, b)); }

int ScriptedRandomSource::uniformInt(int n) { return static_cast<int>(next(Kind::Int, 0, std::max(n - 1, 0))); }

}  // namespace fnd
