#pragma once
// What the computer driver's sources share. Only for platform/vehicle/Ai*.cpp.
#include <span>
#include <vector>

#include "engine/Math.h"

namespace vorn::ai_detail {

inline Vec3 Flat(const Vec3& v) {
    return Vec3(v.x, 0.f, v.z);
}

inline int SegmentCount(size_t n, bool loop) {
    if (n < 2) return 0;
    return loop ? int(n) : int(n) - 1;
}

// The path moved sideways by `by` metres (of each segment's right; negative: its left).
void ShiftPath(std::span<const Vec3> points, bool looped, float by, std::vector<Vec3>& out);

}  // namespace vorn::ai_detail
