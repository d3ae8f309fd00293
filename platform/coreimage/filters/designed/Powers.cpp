/*
 * Works x^y and 2^x over arrays: a vector loop takes the whole blocks of eight or sixteen and
 * returns how many elements it did, and the library's scalar functions finish the rest. A wide
 * form is offered once the processor has its instructions and a trial run matches the library bit
 * for bit; both answers are kept in function statics. powers and exp2s do not check the form they
 * are handed, so callers must take it from powerForm or ask powerFormRuns first.
 */
#include "platform/coreimage/filters/designed/Powers.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/coreimage/filters/designed/PowerLanes.h"

namespace ci::designed {

namespace {

// Float arguments pick std::pow's float overload; going through double would round differently
// from the lanes.
void powersPlain(const float* x, const float* y, float* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = std::pow(x[i], y[i]);
}

void exp2sPlain(const float* x, float* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = std::exp2(x[i]);
}

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC push_options
#pragma GCC target("avx2,fma")
// GCC warns of the undefined upper halves its own intrinsics start from.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
int powersEight(const float* x, const float* y, float* out, int count) {
    int i = 0;
    // Each block is loaded whole before it is stored, which lets out be x or y itself; an out
    // shifted by a few elements would overwrite inputs not yet read.
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps(out + i, power::powEight(_mm256_loadu_ps(x + i), _mm256_loadu_ps(y + i)));
    return i;
}

int exp2sEight(const float* x, float* out, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) _mm256_storeu_ps(out + i, power::exp2Eight(_mm256_loadu_ps(x + i)));
    return i;
}
#pragma GCC diagnostic pop
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f")
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
int powersSixteen(const float* x, const float* y, float* out, int count) {
    int i = 0;
    for (; i + 16 <= count; i += 16)
        _mm512_storeu_ps(out + i, power::powSixteen(_mm512_loadu_ps(x + i), _mm512_loadu_ps(y + i)));
    // A multiple of 16, and 0 for a shorter array: that goes wholly to the scalar loop, not to the
    // eight lanes.
    return i;
}

int exp2sSixteen(const float* x, float* out, int count) {
    int i = 0;
    for (; i + 16 <= count; i += 16) _mm512_storeu_ps(out + i, power::exp2Sixteen(_mm512_loadu_ps(x + i)));
    return i;
}
#pragma GCC diagnostic pop
#pragma GCC pop_options

bool hasInstructions(PowerForm form) {
    __builtin_cpu_init();
    const bool eight = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return form == PowerForm::Plain || (eight && (form == PowerForm::Eight || __builtin_cpu_supports("avx512f")));
}

// Bases over the whole float range (bit patterns a prime apart, among them
// subnormals and the edges of the centres' table) to the powers the
// filters use and some others, and 2^ of them: a library that differs
// differs in some.
bool sameBitsAsLibrary(PowerForm form) {
    // A multiple of 8 and 16, so the vector loops cover every sample.
    constexpr int kCount = 4096;
    static const float kExponents[] = {2.2f, 1 / 2.2f, 0.5f, -1.3f, 3.0f, 0.0371f, 7.9f, 1.0f};
    float x[kCount], y[kCount], mine[kCount];
    for (int i = 0; i < kCount; ++i) {
        const std::uint32_t b = static_cast<std::uint32_t>(i) * 522133u + (i % 3 == 0 ? 0x3f330000u : 0u);
        std::memcpy(&x[i], &b, sizeof b);
        // The offset can carry into the sign bit: i = 4095 gives 0xbea4586b, which becomes
        // 0x3ea4586b here.
        x[i] = std::fabs(x[i]);
        y[i] = kExponents[i % 8];
    }
    const bool sixteen = form == PowerForm::Sixteen;
    const int done = sixteen ? powersSixteen(x, y, mine, kCount) : powersEight(x, y, mine, kCount);
    for (int i = 0; i < done; ++i) {
        const float library = std::pow(x[i], y[i]);
        // Bits are compared because == would fail equal NaNs (i = 2067 gives the base 0x7f87080f)
        // and pass zeros of opposite sign.
        if (std::memcmp(&library, &mine[i], sizeof library) != 0) return false;
    }
    // 2^ of the same bases, and of them less 64 (results toward the smallest floats).
    for (int i = 0; i < kCount; ++i) y[i] = i % 2 ? x[i] : x[i] - 64;
    // y now holds the arguments of 2^, no longer exponents.
    const int twos = sixteen ? exp2sSixteen(y, mine, kCount) : exp2sEight(y, mine, kCount);
    for (int i = 0; i < twos; ++i) {
        const float library = std::exp2(y[i]);
        if (std::memcmp(&library, &mine[i], sizeof library) != 0) return false;
    }
    return true;
}
#endif

}  // namespace

bool powerFormRuns(PowerForm form) {
#if defined(__x86_64__) || defined(__i386__)
    if (form == PowerForm::Plain) return true;
    // The instruction check must come first, since the trial executes them.
    static const bool eight = hasInstructions(PowerForm::Eight) && sameBitsAsLibrary(PowerForm::Eight);
    // Sixteen also depends on Eight having passed its trial.
    static const bool sixteen = eight && hasInstructions(PowerForm::Sixteen) && sameBitsAsLibrary(PowerForm::Sixteen);
    return form == PowerForm::Eight ? eight : sixteen;
#else
    return form == PowerForm::Plain;
#endif
}

PowerForm powerForm() {
    static const PowerForm form = powerFormRuns(PowerForm::Sixteen) ? PowerForm::Sixteen
                                  : powerFormRuns(PowerForm::Eight) ? PowerForm::Eight
                                                                    : PowerForm::Plain;
    return form;
}

void powers(PowerForm form, const float* x, const float* y, float* out, int count) {
    int done = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (form == PowerForm::Sixteen) done = powersSixteen(x, y, out, count);
    if (form == PowerForm::Eight) done = powersEight(x, y, out, count);
#endif
    // With 21 elements in Sixteen, done is 16 and five are left; in Plain done stays 0 and all are
    // worked here.
    powersPlain(x + done, y + done, out + done, count - done);
}

void exp2s(PowerForm form, const float* x, float* out, int count) {
    int done = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (form == PowerForm::Sixteen) done = exp2sSixteen(x, out, count);
    if (form == PowerForm::Eight) done = exp2sEight(x, out, count);
#endif
    exp2sPlain(x + done, out + done, count - done);
}

}  // namespace ci::designed
