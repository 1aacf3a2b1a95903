#include "platform/vehicle/AiDriver.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {

namespace {

RoadGraphProvider* currentProvider = nullptr;

Vec3 Flat(const Vec3& v) {
    return Vec3(v.x, 0.f, v.z);
}

int SegmentCount(size_t n, bool loop) {
    if (n < 2) return 0;
    return loop ? int(n) : int(n) - 1;
}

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

RoadGraphProvider* RoadGraphProvider::Current() {
    return currentProvider;
}
void RoadGraphProvider::SetCurrent(RoadGraphProvider* provider) {
    currentProvider = provider;
}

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

namespace {

float PointSegmentDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 1e-8f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return glm::length(p - (a + ab * t));
}

}  // namespace

float AiMeetingDistance(std::span<const Vec3> path, bool loop, int cursor, const AiCarState& car,
                        float targetKmh, std::span<const AiOtherCar> others,
                        const AiTuning& tuning) {
    if (others.empty() || SegmentCount(path.size(), loop) == 0) return -1.f;
    Vec3 fwd = Flat(car.forward);
    const float flen = glm::length(fwd);
    fwd = flen > 1e-5f ? fwd / flen : Vec3(0, 0, 1);
    const float v0 = std::max(car.speedKmh, 0.f) / 3.6f;
    const float vT = std::max(targetKmh / 3.6f, v0);
    const float a = std::max(tuning.planAccel, 0.1f);
    const float tAcc = (vT - v0) / a;
    // Where the car will be, every quarter second.
    constexpr float kStep = 0.25f;
    constexpr int kMaxSamples = 25;
    const int samples = std::clamp(int(tuning.predictSeconds / kStep) + 1, 1, kMaxSamples);
    Vec3 at[kMaxSamples];
    float along[kMaxSamples];
    for (int k = 0; k < samples; ++k) {
        const float t = float(k) * kStep;
        along[k] = t < tAcc ? v0 * t + 0.5f * a * t * t
                            : v0 * tAcc + 0.5f * a * tAcc * tAcc + vT * (t - tAcc);
        at[k] = Flat(AiPointAhead(path, loop, cursor, car.position, along[k]));
    }
    float nearest = -1.f;
    for (const AiOtherCar& o : others) {
        const Vec3 p = Flat(o.position), v = Flat(o.velocity);
        const Vec3 rel = p - Flat(car.position);
        if (glm::dot(rel, fwd) < 0.f && glm::dot(v, fwd) > 0.5f) continue;  // following us
        const float speed = glm::length(v);
        Vec3 dir = speed > 0.5f ? v / speed : Flat(o.forward);
        const float dlen = glm::length(dir);
        dir = dlen > 1e-5f ? dir / dlen : Vec3(0, 0, 1);
        for (int k = 0; k < samples; ++k) {
            // Right beside where the car stands now there is nothing braking could do.
            if (along[k] < 1.f) continue;
            if (nearest >= 0.f && along[k] >= nearest) break;
            const float t = float(k) * kStep;
            const Vec3 from =
                p + v * std::max(t - tuning.meetWindow, 0.f) - dir * tuning.otherHalfLength;
            const Vec3 to = p + v * (t + tuning.meetWindow) + dir * tuning.otherHalfLength;
            if (PointSegmentDistance(at[k], from, to) < tuning.meetClearance) {
                nearest = along[k];
                break;
            }
        }
    }
    return nearest;
}

AiRecovery::Action AiRecovery::Update(float dt, bool wantsToMove, float speedKmh) {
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

AiDriver::YieldCheck yieldCheck = nullptr;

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

void AiDriver::SetYieldCheck(YieldCheck check) {
    yieldCheck = check;
}

VehicleController* AiDriver::Vehicle() {
    return node()->GetComponent<VehicleController>();
}

void AiDriver::Awake() {
    rng = seed ? seed : 1u;
    rngSeed = seed;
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
    obstacleFixed = false;
    blockedFor = 0;
    obstacleCar = {};
    followFor = shift = shiftGoal = overtakeFor = 0.f;
    overtakeSide = 0;
    overtaken = {};
    if (auto* v = Vehicle()) {
        v->steerInput = v->throttleInput = v->brakeInput = v->handbrakeInput = 0;
        if (reverseGear) v->ChangeGear(1);
    }
    reverseGear = false;
}

void AiDriver::FollowPath(std::vector<Vec3> points, bool loops) {
    path = std::move(points);
    loop = loops;
    chaseTarget = {};
    planned.clear();
    plannedNodes.clear();
    cursor = 0;
    // An overtaking carries on over the new path: it shifts whatever path it is given.
}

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
    // The seed is usually set just after the driver is added (after Awake): take it up then.
    if (rngSeed != seed) {
        rngSeed = seed;
        rng = seed ? seed : 1u;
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

float AiDriver::CastAhead(const Vec3& position, const Vec3& forward, float speedKmh,
                          std::span<const Vec3> points, bool looped) {
    const float v = std::abs(speedKmh) / 3.6f;
    const float reach = std::max(12.f, v * v / (2.f * tuning.brakeDecel) + tuning.stopGap + 10.f);
    Vec3 f = Flat(forward);
    const float flen = glm::length(f);
    f = flen > 1e-5f ? f / flen : Vec3(0, 0, 1);
    const Vec3 nose = position + f * frontOffset + Vec3(0, 0.75f, 0);
    Vec3 line[kAiCastPoints];
    const int count =
        AiCastLine(points, looped, cursor, position, forward, nose, frontOffset, reach, line);
    Node* self = node();
    float before = 0.f;
    for (int i = 1; i < count; ++i) {
        const Vec3 leg = line[i] - line[i - 1];
        const float len = glm::length(leg);
        RaycastHit hit;
        if (Physics::SphereCast(line[i - 1], 0.9f, leg, len, hit, obstacleMask)) {
            const bool own = hit.node && (hit.node == self || hit.node->IsChildOf(self));
            const bool yields = hit.node && yieldCheck && yieldCheck(*hit.node, *self);
            if (!own && !yields) {
                Rigidbody* body = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
                obstacleFixed = !body;
                obstacleCar = Handle<Node>(body ? body->node() : nullptr);
                obstacleSpeed = body ? glm::dot(body->velocity(), glm::normalize(leg)) : 0.f;
                return before + hit.distance;
            }
        }
        before += len;
    }
    obstacleCar = {};
    return -1.f;
}

float AiDriver::LookOut(const Vec3& position, const Vec3& forward, float speedKmh,
                        std::span<const Vec3> points, bool looped) {
    if (points.size() < 2) return -1.f;
    const float v = std::max(std::abs(speedKmh), targetSpeed) / 3.6f;
    const float reach = v * tuning.predictSeconds;
    Vec3 f = Flat(forward);
    const float flen = glm::length(f);
    f = flen > 1e-5f ? f / flen : Vec3(0, 0, 1);
    // Cars mostly keep to town speeds: one that may reach the path within the time looked
    // ahead is within this of the middle of the stretch the car will cover.
    const float otherReach = 12.f * tuning.predictSeconds;
    const std::vector<Collider*> near =
        Physics::OverlapSphere(position + f * (reach * 0.5f), reach * 0.5f + otherReach,
                               obstacleMask & ~Layers::Mask(Layers::Prop));
    constexpr size_t kMaxOthers = 12;
    AiOtherCar others[kMaxOthers];
    const Rigidbody* seen[kMaxOthers];
    size_t count = 0;
    Node* self = node();
    for (Collider* c : near) {
        if (count >= kMaxOthers) break;
        if (c->isTrigger) continue;
        const Rigidbody* rb = c->attachedRigidbody();
        if (!rb) continue;
        Node* n = rb->node();
        if (n == self || std::find(seen, seen + count, rb) != seen + count) continue;
        if (yieldCheck && yieldCheck(*n, *self)) continue;
        seen[count] = rb;
        others[count++] = AiOtherCar{n->position(), rb->velocity(), n->forward()};
    }
    return AiMeetingDistance(points, looped, cursor, AiCarState{position, forward, speedKmh},
                             targetSpeed, std::span<const AiOtherCar>(others, count), tuning);
}

namespace {

// The path moved sideways by `by` metres (of each segment's right; negative: its left).
void ShiftPath(std::span<const Vec3> points, bool looped, float by, std::vector<Vec3>& out) {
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

constexpr float kLaneApart = 5.f;  // metres between the lanes of a two-way street

}  // namespace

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
        if (planned.size() < 2 || (chasing && replanTimer <= 0)) {
            PlanAlongRoads(pos, fwd);
            replanTimer = 2.f;
        } else if (!chasing && plannedNodes.size() - size_t(cursor) < kPlanNodes / 2) {
            ExtendPlan();
        }
        points = &planned;
        looped = false;
    }
    if (overtakes || overtakeSide != 0) {
        Overtake(pos, fwd, kmh, *points, looped, dt);
        if (shift != 0.f) {
            ShiftPath(*points, looped, shift, shifted);
            points = &shifted;
        }
    }
    // The cast is the dearest part; every other step is often enough at 50 Hz.
    if (step++ % 2 == 0) {
        lastObstacle = CastAhead(pos, fwd, kmh, *points, looped);
        const float meet = LookOut(pos, fwd, kmh, *points, looped);
        if (meet >= 0.f) {
            // The stop short of the meeting point for the centre, less the nose's part.
            const float nose = std::max(meet - frontOffset, 0.f);
            if (lastObstacle < 0.f || nose < lastObstacle) {
                lastObstacle = nose;
                obstacleFixed = false;
            }
        }
    }

    AiTuning t = tuning;
    t.maxSteerDegrees = std::max(SteerLock(v->figures, std::abs(kmh)), 1.f);
    controls = AiDriveStep(AiCarState{pos, fwd, kmh}, *points, looped, cursor, targetSpeed,
                           lastObstacle, t);

    // Held up by something in the way: a car moves on in time (or is waited out for long), a
    // post or a wall does not, so the driver soon backs off and goes round it.
    const bool held = lastObstacle >= 0.f && lastObstacle < tuning.stopGap + 1.5f &&
                      std::abs(kmh) < recovery.movingKmh && targetSpeed > 6.f;
    blockedFor = held ? blockedFor + dt : 0.f;
    const bool giveUp = blockedFor > (obstacleFixed ? 1.5f : 15.f);
    const bool wantsToMove = (controls.wantedSpeedKmh > 6.f && controls.throttle > 0.2f) || giveUp;
    switch (recovery.Update(dt, wantsToMove, kmh)) {
        case AiRecovery::Action::Drive:
            if (reverseGear) v->ChangeGear(1);
            reverseGear = false;
            v->steerInput = controls.steer;
            v->throttleInput = controls.throttle;
            v->brakeInput = controls.brake;
            v->handbrakeInput = controls.handbrake;
            break;
        case AiRecovery::Action::Reverse:
            // Backing up with the wheels turned the other way swings the nose towards the path.
            v->steerInput = -controls.steer;
            v->handbrakeInput = 0;
            if (v->automaticGear && v->autoReverse) {
                v->throttleInput = 0;
                v->brakeInput = 1;  // held at a standstill it selects reverse, then drives back
            } else {
                // Without the pedal reverse no box leaves reverse by itself: the driver must.
                reverseGear = true;
                if (v->gear() != -1) v->ChangeGear(-1);
                v->throttleInput = 0.6f;
                v->brakeInput = 0;
            }
            break;
        case AiRecovery::Action::Reset:
            v->ResetCar();
            ++resetCount;
            planned.clear();
            plannedNodes.clear();
            cursor = 0;
            v->steerInput = v->throttleInput = v->brakeInput = v->handbrakeInput = 0;
            break;
    }
}

}  // namespace vorn
