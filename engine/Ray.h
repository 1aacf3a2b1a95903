#pragma once
// A half-line from an origin along a unit direction (picking, ray casts).
#include "engine/Math.h"

namespace vorn {

struct Ray {
    Vec3 origin{0.f};
    Vec3 direction{0.f, 0.f, 1.f};

    Ray() = default;
    Ray(const Vec3& from, const Vec3& dir) : origin(from) {
        float len = glm::length(dir);
        direction = len > 0.f ? dir / len : Vec3(0.f, 0.f, 1.f);
    }
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace vorn
