#pragma once
// Where the road is, for putting a car back on it. The town registers the query; null means
// reset in place, upright. One per engine (a service of the running engine), so a new engine
// starts with no road; with no engine running, Get gives a blank hint that keeps nothing.
#include <functional>

#include "engine/Math.h"

namespace vorn {

struct VehicleRoadHint {
    std::function<bool(const Vec3& from, Vec3& point, Vec3& forward)> nearestRoad;
    static VehicleRoadHint& Get();
};

}  // namespace vorn
