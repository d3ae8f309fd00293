#pragma once
// x^y and 2^x over arrays of floats with std::pow's and std::exp2's bits,
// eight or sixteen lanes at once where the processor has them and the C
// library's functions are the ones the lanes follow (PowerLanes.h); the
// library itself elsewhere.

namespace ci::designed {

enum class PowerForm { Plain, Eight, Sixteen };

// Whether `form` may run here: its instructions, and its bits equal to
// std::pow's and std::exp2's on a spread of arguments (a C library of
// another make would round some powers its own way).
bool powerFormRuns(PowerForm form);
// The widest form that runs here.
PowerForm powerForm();

// out[i] = std::pow(x[i], y[i]) for i < count, worked in `form` (one that
// runs here); out may be x or y.
void powers(PowerForm form, const float* x, const float* y, float* out, int count);
// out[i] = std::exp2(x[i]) for i < count, likewise (out may be x).
void exp2s(PowerForm form, const float* x, float* out, int count);

}  // namespace ci::designed
