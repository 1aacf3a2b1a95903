// Following a path: where the car is along it, where to aim, how fast the bends ahead allow,
// and the line a forward cast runs along.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/AiDriverInternal.h"

namespace vorn {

using namespace ai_detail;

namespace {

// Horizontal projection of p on segment a-b: the parameter 0..1 and the squared distance.
float Project(const Vec3& a, const Vec3& b, const Vec3& p, float& distSq) {
    Vec3 ab = Flat(b - a), ap = Flat(p - a);
    float len2 = glm::dot(ab, ab);
    float t = len2 > 1e-8f ? std::clamp(glm::dot(ap, ab) / len2, 0.f, 1.f) : 0.f;
    Vec3 d = ap - ab * t;
    distSq = glm::dot(d, d);
    return t;
}

float HorizontalLength(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

}  // namespace

int AiAdvanceCursor(std::span<const Vec3> path, bool loop, int cursor, const Vec3& position) {
    const int segs = SegmentCount(path.size(), loop);
    if (segs == 0) return 0;
    const int n = int(path.size());
    cursor = std::clamp(cursor, 0, segs - 1);
    int best = cursor;
    float bestDist = std::numeric_limits<float>::max();
    // A short window around the cursor: one segment back (the car may have been pushed back),
    // a few ahead.
    for (int k = -1; k <= 8; ++k) {
        int i = cursor + k;
        if (loop) {
            i = ((i % segs) + segs) % segs;
        } else if (i < 0 || i >= segs) {
            continue;
        }
        float d;
        Project(path[size_t(i)], path[size_t((i + 1) % n)], position, d);
        // Ties go to the later segment so a car on a node moves on.
        if (d <= bestDist) {
            bestDist = d;
            best = i;
        }
    }
    // Further along than the window reaches (a slow planner, a teleport along the road): keep
    // moving on while the next segment is at least as close.
    for (int guard = 0; guard < segs; ++guard) {
        int i = best + 1;
        if (i >= segs) {
            if (!loop) break;
            i = 0;
        }
        float d;
        Project(path[size_t(i)], path[size_t((i + 1) % n)], position, d);
        if (d > bestDist) break;
        bestDist = d;
        best = i;
    }
    // Far from every nearby segment (the car was reset or pushed away): search the whole path.
    if (bestDist > 25.f * 25.f) {
        for (int i = 0; i < segs; ++i) {
            float d;
            Project(path[size_t(i)], path[size_t((i + 1) % n)], position, d);
            if (d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
    }
    return best;
}

Vec3 AiPointAhead(std::span<const Vec3> path, bool loop, int cursor, const Vec3& position,
                  float distance) {
    const int segs = SegmentCount(path.size(), loop);
    if (segs == 0) return path.empty() ? position : path[0];
    const int n = int(path.size());
    int i = std::clamp(cursor, 0, segs - 1);
    float d;
    const Vec3& a0 = path[size_t(i)];
    const Vec3& b0 = path[size_t((i + 1) % n)];
    Vec3 at = a0 + (b0 - a0) * Project(a0, b0, position, d);
    float left = distance;
    for (int step = 0; step <= segs; ++step) {
        const Vec3& b = path[size_t((i + 1) % n)];
        float len = HorizontalLength(b - at);
        if (len >= left) return len > 1e-6f ? at + (b - at) * (left / len) : b;
        left -= len;
        at = b;
        ++i;
        if (i >= segs) {
            if (!loop) return path.back();
            i = 0;
        }
    }
    return at;
}

float AiCurveSpeedLimit(std::span<const Vec3> path, bool loop, int cursor, const Vec3& position,
                        float horizon, const AiTuning& tuning) {
    const float inf = std::numeric_limits<float>::infinity();
    const int segs = SegmentCount(path.size(), loop);
    if (segs == 0) return 0.f;
    const int n = int(path.size());
    int i = std::clamp(cursor, 0, segs - 1);
    float d;
    Vec3 a = path[size_t(i)], b = path[size_t((i + 1) % n)];
    Vec3 at = a + (b - a) * Project(a, b, position, d);
    float travelled = HorizontalLength(b - at);
    float limit = inf;
    const float brake2 = 2.f * tuning.brakeDecel;
    for (int step = 0; step < segs && travelled <= horizon; ++step) {
        // The bend at the end of segment i.
        int j = i + 1;
        if (!loop && j >= segs) {
            // The path ends: stop a metre short of its last point.
            limit = std::min(limit, std::sqrt(brake2 * std::max(travelled - 1.f, 0.f)));
            break;
        }
        j %= segs;
        const Vec3& p0 = path[size_t(i)];
        const Vec3& p1 = path[size_t((i + 1) % n)];
        const Vec3& p2 = path[size_t((j + 1) % n)];
        Vec3 in = Flat(p1 - p0), out = Flat(p2 - p1);
        float lin = glm::length(in), lout = glm::length(out);
        if (lin > 1e-4f && lout > 1e-4f) {
            float c = std::clamp(glm::dot(in, out) / (lin * lout), -1.f, 1.f);
            float angle = std::acos(c);
            if (angle > 1e-3f) {
                float arc = std::max(0.5f * (lin + lout), 1.f);
                float radius = arc / angle;
                float vBend = std::sqrt(tuning.lateralAccel * radius);
                limit = std::min(limit, std::sqrt(vBend * vBend + brake2 * travelled));
            }
        }
        travelled += lout;
        i = j;
    }
    return limit * 3.6f;
}

AiControls AiDriveStep(const AiCarState& car, std::span<const Vec3> path, bool loop, int& cursor,
                       float targetSpeedKmh, float obstacleDistance, const AiTuning& tuning) {
    AiControls out;
    if (SegmentCount(path.size(), loop) == 0) {
        out.handbrake = std::abs(car.speedKmh) < 2.f ? 1.f : 0.f;
        out.brake = 1.f - out.handbrake;
        return out;
    }
    cursor = AiAdvanceCursor(path, loop, cursor, car.position);
    const float v = std::abs(car.speedKmh) / 3.6f;

    // Steering: pure pursuit of a point on the path a speed-dependent distance ahead.
    Vec3 aim = AiPointAhead(path, loop, cursor, car.position,
                            tuning.lookAheadMin + tuning.lookAheadPerMps * v);
    Vec3 fwd = Flat(car.forward);
    float flen = glm::length(fwd);
    fwd = flen > 1e-5f ? fwd / flen : Vec3(0, 0, 1);
    const Vec3 right(fwd.z, 0.f, -fwd.x);
    Vec3 to = Flat(aim - car.position);
    float x = glm::dot(to, right), z = glm::dot(to, fwd);
    float alpha = std::atan2(x, z);
    float dist = std::max(std::sqrt(x * x + z * z), 0.5f);
    float wheel = std::atan(2.f * tuning.wheelBase * std::sin(alpha) / dist);
    out.steer = std::clamp(wheel / glm::radians(tuning.maxSteerDegrees), -1.f, 1.f);
    if (z < 0.f) out.steer = x >= 0.f ? 1.f : -1.f;  // aim behind: full lock towards it

    // Speed: the target, held down by the bends ahead and by what the cast found.
    float wanted = std::max(targetSpeedKmh, 0.f);
    float horizon = v * v / (2.f * tuning.brakeDecel) + 30.f;
    wanted = std::min(wanted, AiCurveSpeedLimit(path, loop, cursor, car.position, horizon, tuning));
    if (obstacleDistance >= 0.f) {
        float free = obstacleDistance - tuning.stopGap;
        wanted =
            std::min(wanted, free > 0.f ? std::sqrt(2.f * tuning.brakeDecel * free) * 3.6f : 0.f);
    }
    // Far off the line (after a spin or a reset): creep round until facing the path again.
    if (std::abs(alpha) > glm::radians(60.f)) wanted = std::min(wanted, 15.f);
    out.wantedSpeedKmh = wanted;

    if (wanted < 0.5f && std::abs(car.speedKmh) < 2.f) {
        // Hold still on the handbrake: the brake pedal at a standstill would select reverse.
        out.handbrake = 1.f;
        return out;
    }
    float err = wanted - car.speedKmh;
    out.throttle = std::clamp(err * tuning.speedGain, 0.f, 1.f);
    if (err < -2.f) out.brake = std::clamp(-err * tuning.brakeGain, 0.f, 1.f);
    return out;
}

int AiCastLine(std::span<const Vec3> path, bool loop, int cursor, const Vec3& position,
               const Vec3& forward, const Vec3& nose, float noseAhead, float reach,
               Vec3 (&points)[kAiCastPoints]) {
    points[0] = nose;
    if (SegmentCount(path.size(), loop) == 0) {
        Vec3 f = Flat(forward);
        float len = glm::length(f);
        points[1] = nose + (len > 1e-5f ? f / len : Vec3(0, 0, 1)) * reach;
        return 2;
    }
    // Path points are at road level; the cast runs at the nose's height above it.
    const float lift = nose.y - position.y;
    int count = 1;
    constexpr int legs = kAiCastPoints - 1;
    const float minCos = std::cos(glm::radians(4.f));
    for (int k = 1; k <= legs; ++k) {
        Vec3 q = AiPointAhead(path, loop, cursor, position, noseAhead + reach * float(k) / legs);
        q.y += lift;
        const Vec3 leg = q - points[count - 1];
        if (glm::length(leg) < 0.5f) continue;  // the path has ended
        if (count >= 2) {
            const Vec3 prev = points[count - 1] - points[count - 2];
            const float c = glm::dot(leg, prev) / (glm::length(leg) * glm::length(prev));
            if (c > minCos) {
                points[count - 1] = q;  // hardly a bend: one longer leg
                continue;
            }
        }
        points[count++] = q;
    }
    return count;
}

}  // namespace vorn
