#pragma once
// What the processor offers the drawing layer's vector forms (built for it
// whatever the build's target, chosen at run time), asked once.

namespace cg {

inline bool hasAVX2() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

// AVX-512 with its byte and word lanes.
inline bool hasAVX512BW() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
    }();
    return has;
#else
    return false;
#endif
}

}  // namespace cg
