#pragma once
// x^y over arrays of floats with std::pow's bits, eight or sixteen lanes at
// once where the processor has them and the C library's powf is the one the
// lanes follow (PowerLanes.h); std::pow itself elsewhere.

namespace ci::designed {

enum class PowerForm { Plain, Eight, Sixteen };

// Whether `form` may run here: its instructions, and its bits equal to
// std::pow's on a spread of arguments (a C library of another make would
// round some powers its own way).
bool powerFormRuns(PowerForm form);
// The widest form that runs here.
PowerForm powerForm();

// out[i] = std::pow(x[i], y[i]) for i < count, worked in `form` (one that runs here).
void powers(PowerForm form, const float* x, const float* y, float* out, int count);

}  // namespace ci::designed
