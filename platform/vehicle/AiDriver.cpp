#include "platform/vehicle/AiDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/physics/Layers.h"
#include "platform/vehicle/AiDriverInternal.h"
#include "platform/vehicle/VehicleController.h"

// The component: the plan along the roads, and each physics step feeding the driver's decisions
// from the car and its decisions to the car.
namespace vorn {

using namespace ai_detail;

namespace {

RoadGraphProvider* currentProvider = nullptr;

constexpr size_t kPlanNodes = 40;  // lane nodes planned ahead (about 350 m)

// The front wheels' lock at a speed, as the vehicle controller narrows it.
float SteerLock(const VehicleFigures& figures, float kmh) {
    float t = std::min(kmh / 100.f, 1.5f);
    if (kmh <= 100.f)
        return figures.maxSteerAngle + (figures.highSpeedSteerAngle - figures.maxSteerAngle) * t;
    return figures.highSpeedSteerAngle * (1.f - 0.3f * (t - 1.f) / 0.5f);
}

}  // namespace

RoadGraphProvider* RoadGraphProvider::Current() {
    return currentProvider;
}
void RoadGraphProvider::SetCurrent(RoadGraphProvider* provider) {
    currentProvider = provider;
}

uint32_t AiDriver::DefaultObstacles() {
    return Layers::Mask(Layers::Car) | Layers::Mask(Layers::Player) |
           Layers::Mask(Layers::Traffic) | Layers::Mask(Layers::Prop);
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
