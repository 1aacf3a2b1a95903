/*
 * Steers a car along a list of points, given explicitly or planned over the lane graph. Each
 * physics step picks or extends the path, casts ahead for obstacles on every other step, and lets
 * AiDriveStep turn car state, path and obstacle distance into steering, throttle and brake.
 * AiRecovery then decides whether those controls go to the vehicle, or the car backs up or is
 * reset. The cursor, the path segment the car is on, lives across steps and is shared by both
 * kinds of path, so it must be set back whenever the plan is replaced.
 */
#include "platform/vehicle/AiDriver.h"

#include <cmath>
#include <limits>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {

namespace {

RoadGraphProvider* currentProvider = nullptr;

Vec3 Flat(const Vec3& v) {
    return Vec3(v.x, 0.f, v.z);
}

// A loop has one more segment, from the last point to the first: 5 points make 5 segments, or 4
// when open.
int SegmentCount(size_t n, bool loop) {
    if (n < 2) return 0;
    return loop ? int(n) : int(n) - 1;
}

// Horizontal projection of p on segment a-b: the parameter 0..1 and the squared distance.
float Project(const Vec3& a, const Vec3& b, const Vec3& p, float& distSq) {
    Vec3 ab = Flat(b - a), ap = Flat(p - a);
    float len2 = glm::dot(ab, ab);
    // A segment with no horizontal length projects to its start instead of dividing by zero.
    float t = len2 > 1e-8f ? std::clamp(glm::dot(ap, ab) / len2, 0.f, 1.f) : 0.f;
    Vec3 d = ap - ab * t;
    distSq = glm::dot(d, d);
    return t;
}

float HorizontalLength(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

}  // namespace

RoadGraphProvider* RoadGraphProvider::Current() {
    return currentProvider;
}
void RoadGraphProvider::SetCurrent(RoadGraphProvider* provider) {
    currentProvider = provider;
}

// Searches near the old cursor first, because a path that crosses itself or runs back alongside
// could have a closer segment far along it. The whole path is searched only when the nearby result
// is more than 25 m off.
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

// Projects the car onto the cursor segment and walks `distance` from there, so the point moves
// smoothly as the car does. Lengths are horizontal, while the height is interpolated along with
// the point. From 6 m along a 10 m segment, a distance of 9 ends 5 m into the next.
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

// Finds the highest speed now from which braking still meets each bend within the horizon, as
// sqrt(vBend^2 + 2 * decel * distance). The result is in km/h; with no bend near it is infinite,
// so the caller's target stands.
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
                // Half of each neighbouring segment is taken as the arc of the bend. Two 10 m
                // segments at a right angle give 10 / 1.57, a radius of about 6.4 m. With
                // lateralAccel 4 that allows 5 m/s, or about 15 m/s when still 20 m away with
                // brakeDecel 5.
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
        // Brakes while rolling and changes over to the handbrake below 2 km/h, never both.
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
    // For fwd (0, 0, 1) this is (1, 0, 0), so positive x, alpha and steer mean a point to the
    // right.
    const Vec3 right(fwd.z, 0.f, -fwd.x);
    Vec3 to = Flat(aim - car.position);
    float x = glm::dot(to, right), z = glm::dot(to, fwd);
    float alpha = std::atan2(x, z);
    float dist = std::max(std::sqrt(x * x + z * z), 0.5f);
    // The circle through the car and the aim point has curvature 2 * sin(alpha) / dist, and the
    // wheelbase turns that into a wheel angle. An aim 2 m right and 8 m ahead with wheelBase 2.6
    // gives about 8.7 degrees, a steer of 0.25 at a 35 degree lock.
    float wheel = std::atan(2.f * tuning.wheelBase * std::sin(alpha) / dist);
    out.steer = std::clamp(wheel / glm::radians(tuning.maxSteerDegrees), -1.f, 1.f);
    if (z < 0.f) out.steer = x >= 0.f ? 1.f : -1.f;  // aim behind: full lock towards it

    // Speed: the target, held down by the bends ahead and by what the cast found.
    float wanted = std::max(targetSpeedKmh, 0.f);
    float horizon = v * v / (2.f * tuning.brakeDecel) + 30.f;
    wanted = std::min(wanted, AiCurveSpeedLimit(path, loop, cursor, car.position, horizon, tuning));
    // Negative means nothing was found ahead. Otherwise the limit is the speed that still stops
    // stopGap short of the obstacle.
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
    // The car's speed is signed, so rolling backwards raises the throttle. Up to 2 km/h too fast
    // it just coasts, which keeps it from flicking between throttle and brake.
    out.throttle = std::clamp(err * tuning.speedGain, 0.f, 1.f);
    if (err < -2.f) out.brake = std::clamp(-err * tuning.brakeGain, 0.f, 1.f);
    return out;
}

// Lets the car drive until it has wanted to move for stuckSeconds without moving, then backs up
// for reverseSeconds, and asks for a reset after too many failures. Call it once per step, since
// the timers add up dt.
AiRecovery::Action AiRecovery::Update(float dt, bool wantsToMove, float speedKmh) {
    // Tested before the speed, because backing up would otherwise count as moving and end the
    // reverse.
    if (reversing) {
        timer += dt;
        if (timer < reverseSeconds) return Action::Reverse;
        reversing = false;
        stuckTimer = 0;
    }
    if (std::abs(speedKmh) >= movingKmh) {
        stuckTimer = 0;
        // Only a real getaway clears the count; a lurch forward into the same wall does not.
        movingTimer += dt;
        if (movingTimer > 3.f) failedTries = 0;
        return Action::Drive;
    }
    movingTimer = 0;
    if (!wantsToMove) {
        stuckTimer = 0;
        return Action::Drive;
    }
    stuckTimer += dt;
    if (stuckTimer < stuckSeconds) return Action::Drive;
    stuckTimer = 0;
    // With triesBeforeReset 2, the first two times lead to reversing and the third to a reset.
    if (++failedTries > triesBeforeReset) {
        failedTries = 0;
        return Action::Reset;
    }
    reversing = true;
    timer = 0;
    return Action::Reverse;
}

void AiRecovery::Clear() {
    reversing = false;
    timer = stuckTimer = movingTimer = 0;
    failedTries = 0;
}

}  // namespace vorn

// ---- the component -----------------------------------------------------------------------

namespace vorn {

namespace {

constexpr size_t kPlanNodes = 40;  // lane nodes planned ahead (about 350 m)

// The front wheels' lock at a speed, as the vehicle controller narrows it.
float SteerLock(const VehicleFigures& figures, float kmh) {
    float t = std::min(kmh / 100.f, 1.5f);
    if (kmh <= 100.f)
        return figures.maxSteerAngle + (figures.highSpeedSteerAngle - figures.maxSteerAngle) * t;
    return figures.highSpeedSteerAngle * (1.f - 0.3f * (t - 1.f) / 0.5f);
}

}  // namespace

uint32_t AiDriver::DefaultObstacles() {
    return Layers::Mask(Layers::Car) | Layers::Mask(Layers::Player) |
           Layers::Mask(Layers::Traffic) | Layers::Mask(Layers::Prop);
}

VehicleController* AiDriver::Vehicle() {
    return node()->GetComponent<VehicleController>();
}

void AiDriver::Awake() {
    rng = seed ? seed : 1u;
}

void AiDriver::OnEnable() {
    if (auto* v = Vehicle()) v->externalInput = true;
}

void AiDriver::OnDisable() {
    if (auto* v = Vehicle()) v->steerInput = v->throttleInput = v->handbrakeInput = 0;
}

void AiDriver::ResetDriver() {
    planned.clear();
    plannedNodes.clear();
    cursor = 0;
    replanTimer = 0;
    recovery.Clear();
    controls = {};
    lastObstacle = -1;
    if (auto* v = Vehicle()) {
        v->steerInput = v->throttleInput = v->brakeInput = v->handbrakeInput = 0;
        if (reverseGear && !v->automaticGear) v->ChangeGear(1);
    }
    reverseGear = false;
}

// Returns -1 at a dead end. The caller must have made sure that a current graph exists.
int AiDriver::PickNext(int n) {
    RoadGraphProvider* roads = RoadGraphProvider::Current();
    int count = roads->NextCount(n);
    if (count <= 0) return -1;
    if (count == 1) return roads->Next(n, 0);
    if (fleeTarget && chaseTarget) {
        // Away: the branch whose end lies furthest from the chaser.
        Vec3 from = chaseTarget->position();
        int best = roads->Next(n, 0);
        float bestD = -1;
        for (int i = 0; i < count; ++i) {
            int c = roads->Next(n, i);
            float d = glm::length(roads->NodePosition(c) - from);
            if (d > bestD) {
                bestD = d;
                best = c;
            }
        }
        return best;
    }
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return roads->Next(n, int(rng % uint32_t(count)));
}

void AiDriver::ExtendPlan() {
    RoadGraphProvider* roads = RoadGraphProvider::Current();
    if (!roads || plannedNodes.empty()) return;
    // Forget what is well behind so the plan stays short.
    if (cursor > 6) {
        size_t drop = size_t(cursor - 2);
        plannedNodes.erase(plannedNodes.begin(), plannedNodes.begin() + long(drop));
        planned.erase(planned.begin(), planned.begin() + long(drop));
        cursor -= int(drop);
    }
    while (plannedNodes.size() < kPlanNodes) {
        int next = PickNext(plannedNodes.back());
        if (next < 0) break;
        plannedNodes.push_back(next);
        planned.push_back(roads->NodePosition(next));
    }
}

// A chaser gets a route to the lane node near its target; without a chase, or when no route comes
// back, the car wanders from the nearest node by PickNext. No graph or no lane near leaves the
// plan empty, and AiDriveStep then brakes to a stop.
void AiDriver::PlanAlongRoads(const Vec3& position, const Vec3& forward) {
    planned.clear();
    plannedNodes.clear();
    cursor = 0;
    RoadGraphProvider* roads = RoadGraphProvider::Current();
    if (!roads) return;
    int start = roads->NearestAhead(position, forward);
    if (start < 0) return;
    if (chaseTarget && !fleeTarget) {
        Vec3 t = chaseTarget->position();
        int goal = roads->NearestAhead(t, chaseTarget->forward());
        plannedNodes = roads->RouteNodes(start, goal);
        for (int n : plannedNodes) planned.push_back(roads->NodePosition(n));
        if (!plannedNodes.empty()) return;
    }
    plannedNodes.push_back(start);
    planned.push_back(roads->NodePosition(start));
    ExtendPlan();
}

float AiDriver::CastAhead(const Vec3& position, const Vec3& forward, float speedKmh) {
    const float v = std::abs(speedKmh) / 3.6f;
    // Covers the braking distance, so an obstacle is seen in time to stop: at 20 m/s with
    // brakeDecel 5 and stopGap 4, 40 + 4 + 10 = 54 m.
    const float reach = std::max(12.f, v * v / (2.f * tuning.brakeDecel) + tuning.stopGap + 10.f);
    Vec3 f = glm::normalize(Vec3(forward.x, 0.f, forward.z));
    Vec3 origin = position + f * frontOffset + Vec3(0, 0.75f, 0);
    RaycastHit hit;
    if (!Physics::SphereCast(origin, 0.9f, f, reach, hit, obstacleMask)) return -1.f;
    if (hit.node && (hit.node == node() || hit.node->IsChildOf(node()))) return -1.f;
    return hit.distance;
}

void AiDriver::FixedUpdate() {
    if (!driving) return;
    VehicleController* v = Vehicle();
    if (!v) return;
    v->externalInput = true;
    const float dt = Time::fixedDeltaTime;
    Node* car = node();
    const Vec3 pos = car->position(), fwd = car->forward();
    const float kmh = v->signedSpeed();

    const std::vector<Vec3>* points = &path;
    bool looped = loop;
    if (path.empty()) {
        replanTimer -= dt;
        bool chasing = chaseTarget && !fleeTarget;
        // A chaser plans again every 2 s because its target moves. Otherwise the plan is only
        // extended, once fewer than 20 nodes remain from the cursor on.
        if (planned.size() < 2 || (chasing && replanTimer <= 0)) {
            PlanAlongRoads(pos, fwd);
            replanTimer = 2.f;
        } else if (!chasing && plannedNodes.size() - size_t(cursor) < kPlanNodes / 2) {
            ExtendPlan();
        }
        points = &planned;
        looped = false;
    }
    // The cast is the dearest part; every other step is often enough at 50 Hz.
    if (step++ % 2 == 0) lastObstacle = CastAhead(pos, fwd, kmh);

    AiTuning t = tuning;
    // The steering output is a fraction of the lock, and the lock narrows with speed, so the
    // fraction must be taken from the present lock to give the intended wheel angle. At least 1
    // degree avoids dividing by zero.
    t.maxSteerDegrees = std::max(SteerLock(v->figures, std::abs(kmh)), 1.f);
    controls = AiDriveStep(AiCarState{pos, fwd, kmh}, *points, looped, cursor, targetSpeed,
                           lastObstacle, t);

    // Waiting behind an obstacle asks for little speed or throttle and so does not count as stuck.
    switch (recovery.Update(dt, controls.wantedSpeedKmh > 6.f && controls.throttle > 0.2f, kmh)) {
        case AiRecovery::Action::Drive:
            if (reverseGear && !v->automaticGear) v->ChangeGear(1);
            reverseGear = false;
            v->steerInput = controls.steer;
            v->throttleInput = controls.throttle;
            v->brakeInput = controls.brake;
            v->handbrakeInput = controls.handbrake;
            break;
        case AiRecovery::Action::Reverse:
            // Backing up with the wheels turned the other way swings the nose towards the path.
            reverseGear = true;
            v->steerInput = -controls.steer;
            v->handbrakeInput = 0;
            if (v->automaticGear && v->autoReverse) {
                v->throttleInput = 0;
                v->brakeInput = 1;  // held at a standstill it selects reverse, then drives back
            } else {
                if (v->gear() != -1) v->ChangeGear(-1);
                v->throttleInput = 0.6f;
                v->brakeInput = 0;
            }
            break;
        case AiRecovery::Action::Reset:
            v->ResetCar();
            ++resetCount;
            // The old plan is dropped so that the next step plans from where the car stands after
            // the reset.
            planned.clear();
            plannedNodes.clear();
            cursor = 0;
            v->steerInput = v->throttleInput = v->brakeInput = v->handbrakeInput = 0;
            break;
    }
}

}  // namespace vorn
