// Looking out: what stands in the path ahead, and where a car crossing it would meet this one.
#include <algorithm>
#include <cmath>

#include "engine/Collider.h"
#include "engine/Node.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/AiDriverInternal.h"

namespace vorn {

using namespace ai_detail;

namespace {

float PointSegmentDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 1e-8f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return glm::length(p - (a + ab * t));
}

AiDriver::YieldCheck yieldCheck = nullptr;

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

void AiDriver::SetYieldCheck(YieldCheck check) {
    yieldCheck = check;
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

}  // namespace vorn
