#pragma once
// Deterministic randomness: the same seed gives the same art on every machine,
// so nothing here goes through the standard library's distributions.

#include <cmath>
#include <cstdint>
#include <string_view>

namespace art {

inline std::uint64_t mix64(std::uint64_t z) {
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// A seed from a file's name, so every file has its own fixed sequence.
inline std::uint64_t seedOf(std::string_view name, std::uint64_t salt = 0) {
    std::uint64_t h = 1469598103934665603ULL ^ salt;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ULL;
    return mix64(h);
}

class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        state_ += 0x9e3779b97f4a7c15ULL;
        return mix64(state_);
    }
    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    int integer(int lo, int hiInclusive) {
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hiInclusive - lo + 1));
    }
    bool chance(double p) { return uniform() < p; }
    // Standard normal (Box-Muller; the second value is dropped for simplicity).
    double normal() {
        double u = uniform(), v = uniform();
        if (u < 1e-300) u = 1e-300;
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }
private:
    std::uint64_t state_;
};

// Hash noise: a fixed value in [0, 1) for every integer lattice point. A
// 32-bit integer hash: noise fields call it billions of times.
inline float lattice(std::uint64_t seed, int x, int y) {
    std::uint32_t h = std::uint32_t(seed) ^ std::uint32_t(seed >> 32);
    h ^= std::uint32_t(x) * 0x27d4eb2dU;
    h = (h ^ (h >> 15)) * 0x2c1b3c6dU;
    h ^= std::uint32_t(y) * 0x165667b1U;
    h = (h ^ (h >> 12)) * 0x297a2d39U;
    h ^= h >> 15;
    return float(h >> 8) * (1.0f / 16777216.0f);
}

}  // namespace art
