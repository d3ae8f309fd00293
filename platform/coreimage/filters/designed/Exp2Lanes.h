#pragma once
// 2^x of many floats at once with the bits of std::exp2(float), where the
// processor has AVX-512: the C library's own method (a 32-entry table of
// 2^(i/32) and a cubic in double, with its fused multiply-adds where it has
// them), eight lanes at a time. Arguments it does not cover (|x| >= 128, NaN)
// go to std::exp2 one by one, as does every argument on other processors.

#include <vector>

namespace ci::designed {

// out[i] = std::exp2(x[i]) for i < count; out may be x.
void exp2Floats(const float* x, float* out, int count);

// The forms this processor runs, the plain one (std::exp2) first, for the
// tests that hold each to it.
struct Exp2Form {
    const char* name;
    void (*run)(const float* x, float* out, int count);
};
const std::vector<Exp2Form>& exp2Forms();

}  // namespace ci::designed
