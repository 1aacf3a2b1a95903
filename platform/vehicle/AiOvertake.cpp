// Passing a slow or standing car: into the other lane of a two-way street while it is clear,
// and back once past.
#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/physics/Physics.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/AiDriverInternal.h"

namespace vorn {

using namespace ai_detail;

namespace {

constexpr float kLaneApart = 5.f;  // metres between the lanes of a two-way street

}  // namespace

void ai_detail::ShiftPath(std::span<const Vec3> points, bool looped, float by,
                          std::vector<Vec3>& out) {
    out.resize(points.size());
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec3& a = points[i];
        const Vec3& b = i + 1 < n ? points[i + 1] : looped ? points[0] : points[i];
        Vec3 d = Flat(i + 1 < n || looped ? b - a : a - points[i - 1]);
        const float len = glm::length(d);
        d = len > 1e-5f ? d / len : Vec3(0, 0, 1);
        out[i] = a + Vec3(d.z, 0.f, -d.x) * by;
    }
}

bool AiDriver::LaneClear(const Vec3& position, const Vec3& forward, std::span<const Vec3> points,
                         bool looped, float by, float reach) {
    ShiftPath(points, looped, by, shifted);
    Vec3 line[kAiCastPoints];
    Vec3 f = Flat(forward);
    f = glm::length(f) > 1e-5f ? glm::normalize(f) : Vec3(0, 0, 1);
    const Vec3 right(f.z, 0.f, -f.x);
    const Vec3 nose = position + f * frontOffset + right * (by - shift) + Vec3(0, 0.75f, 0);
    const int count =
        AiCastLine(shifted, looped, cursor, position, forward, nose, frontOffset, reach, line);
    for (int i = 1; i < count; ++i) {
        RaycastHit hit;
        const Vec3 leg = line[i] - line[i - 1];
        if (Physics::SphereCast(line[i - 1], 1.1f, leg, glm::length(leg), hit, obstacleMask) &&
            !(hit.node && (hit.node == node() || hit.node->IsChildOf(node()))) &&
            hit.node != overtaken.Get())
            return false;
    }
    return true;
}

void AiDriver::Overtake(const Vec3& position, const Vec3& forward, float speedKmh,
                        std::span<const Vec3> points, bool looped, float dt) {
    const float v = std::abs(speedKmh) / 3.6f;
    Vec3 f = Flat(forward);
    f = glm::length(f) > 1e-5f ? glm::normalize(f) : Vec3(0, 0, 1);
    if (overtakeSide == 0) {
        // Held behind a car clearly slower than wanted?
        Node* slow = obstacleCar.Get();
        const bool behindSlow = slow && (overtakeLayers & (1u << slow->layer)) &&
                                lastObstacle >= 0.f && lastObstacle < 30.f &&
                                obstacleSpeed < 0.75f * targetSpeed / 3.6f && targetSpeed > 30.f;
        followFor = behindSlow ? followFor + dt : 0.f;
        if (followFor < 1.5f) return;
        followFor = 0.f;
        // Only on a straight stretch of a two-way street, the other lane clear well ahead.
        // A car standing in the lane (parked, or queued behind one) is passed slowly even
        // short of a bend; a moving one only on a straight.
        const bool standing = std::abs(obstacleSpeed) < 0.5f && v < 1.f;
        if (!standing && AiCurveSpeedLimit(points, looped, cursor, position, 90.f, tuning) < 45.f)
            return;
        RoadGraphProvider* roads = RoadGraphProvider::Current();
        if (!roads) return;
        const Vec3 right(f.z, 0.f, -f.x);
        for (int side : {-1, 1}) {
            const Vec3 q = position + right * (float(side) * kLaneApart);
            const int n = roads->NearestAhead(q, -f);
            if (n < 0) continue;
            // A lane there: its nearest node lies across from the car, anywhere along the
            // node spacing, but not off to one side.
            const Vec3 d = Flat(roads->NodePosition(n) - q);
            if (std::abs(glm::dot(d, right)) > 2.f || glm::length(d) > 12.f) continue;
            overtaken = Handle<Node>(slow);
            if (!LaneClear(position, forward, points, looped, float(side) * kLaneApart,
                           std::max(100.f, v * 7.f))) {
                overtaken = {};
                return;
            }
            overtakeSide = side;
            shiftGoal = float(side) * kLaneApart;
            overtakeFor = 0.f;
            return;
        }
        return;
    }
    overtakeFor += dt;
    Node* other = overtaken.Get();
    const bool passed = !other || glm::dot(Flat(other->position() - position), f) < -7.f;
    // Past it, but with another standing in the own lane just ahead (a queue, a parked car):
    // stay out and pass that one too.
    const bool backIn = passed && LaneClear(position, forward, points, looped, 0.f, 14.f);
    if (shiftGoal != 0.f &&
        (backIn || overtakeFor > 12.f ||
         !LaneClear(position, forward, points, looped, shiftGoal, std::max(40.f, v * 4.f))))
        shiftGoal = 0.f;  // back into the own lane: done, or something coming
    const float rate = 2.5f * dt;
    shift += std::clamp(shiftGoal - shift, -rate, rate);
    if (shiftGoal == 0.f && std::abs(shift) < 1e-3f) {
        shift = 0.f;
        overtakeSide = 0;
        overtaken = {};
    }
}

}  // namespace vorn
