#pragma once
// The 8-bit opacity cairo paints with for an alpha (it rounds its own way
// near 0 and 1), for kernels that must give the bytes of cairo's own paint.

#include <cstdint>

namespace cg {

// Measured once per thread for the last alpha asked about, on one pixel.
std::uint32_t cairoOpacity(double alpha);

}  // namespace cg
