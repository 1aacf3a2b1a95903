#pragma once
// Durations given in hours or minutes as floats, turned into 100 ns ticks without overflow.
#include <cstdint>
#include <limits>

namespace vorn {

// Whole ticks of a float count of units (hours, minutes), saturated to the 64-bit range.
inline int64_t TicksOf(double units, int64_t ticksPerUnit) {
    double t = units * double(ticksPerUnit);
    if (!(t == t)) return 0;
    if (t >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (t <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return int64_t(t);
}

// a + b, saturated.
inline int64_t AddTicks(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

}  // namespace vorn
