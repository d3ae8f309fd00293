#pragma once
// The system's random source, behind an interface: the treatment recipes and
// films draw from the one the controller's environment hands in. The program
// draws from the system (seeded once); tests script the draws and read back
// which draws were asked for, in order.

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace fnd {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform over the closed range [a, b].
    virtual double uniformDouble(double a, double b) = 0;
    virtual float uniformFloat(float a, float b) = 0;
    // Uniform over 0 ... n-1; 0 when n is 1 or less.
    virtual int uniformInt(int n) = 0;
};

// The system's random source: seeded once from std::random_device, or from a
// fixed seed where the same draws are wanted on every run (the bundle's art).
class SystemRandomSource final : public RandomSource {
public:
    SystemRandomSource();
    explicit SystemRandomSource(std::uint64_t seed);
    double uniformDouble(double a, double b) override;
    float uniformFloat(float a, float b) override;
    int uniformInt(int n) override;

private:
    std::mt19937_64 generator_;
};

// The one system source of the program (main thread only).
RandomSource& systemRandomSource();

// Returns queued values in order, each clamped into the range asked for; a
// source that has run dry returns the low end of the range. Every draw asked
// for is recorded.
class ScriptedRandomSource final : public RandomSource {
public:
    enum class Kind { Double, Float, Int };
    struct Draw {
        Kind kind;
        double low, high;  // for Int: 0 and n - 1
        bool operator==(const Draw&) const = default;
    };

    ScriptedRandomSource() = default;
    ScriptedRandomSource(std::initializer_list<double> values) : values_(values) {}
    void push(double value) { values_.push_back(value); }

    double uniformDouble(double a, double b) override;
    float uniformFloat(float a, float b) override;
    int uniformInt(int n) override;

    const std::vector<Draw>& draws() const { return draws_; }
    std::size_t remaining() const { return values_.size(); }

private:
    double next(Kind kind, double low, double high);
    std::deque<double> values_;
    std::vector<Draw> draws_;
};

}  // namespace fnd
