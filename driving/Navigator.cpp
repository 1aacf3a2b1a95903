/*
 * Turns an arrow toward a ground position at a limited rate. SetTarget supplies the position,
 * WantedAngle turns it into an angle relative to the viewer's heading, and FixedUpdate moves
 * `angle` toward that.
 */
#include "driving/Navigator.h"

#include <cmath>

#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/Time.h"

namespace vorn {
namespace {

constexpr float kPi = 3.14159265358979f;

float Wrap(float a) {
    while (a > kPi) a -= 2.f * kPi;
    while (a < -kPi) a += 2.f * kPi;
    return a;
}

// Heading on the ground, radians clockwise from +Z seen from above.
float Heading(const Vec3& v) {
    return std::atan2(v.x, v.z);
}

}  // namespace

void Navigator::SetTarget(Node* newTarget) {
    target = Handle<Node>(newTarget);
    hasTarget = newTarget != nullptr;
    // The position is copied once; a target that moves later is not followed.
    if (newTarget) targetCalc = newTarget->position();
}

void Navigator::ClearTarget() {
    target = {};
    hasTarget = false;
}

float Navigator::WantedAngle() const {
    const Node* from = origin ? origin.Get() : &gameObject();
    Vec3 dir = targetCalc - from->position();
    dir.y = 0.f;
    // Almost on top of the target the direction means nothing, so the present angle is kept.
    if (glm::length(dir) < 1e-3f) return angle;
    const float view = viewer ? Heading(viewer.Get()->forward()) : 0.f;
    return Wrap(Heading(dir) - view);
}

void Navigator::FixedUpdate() {
    if (!hasTarget) return;
    const float step = TURN_RATE * Time::deltaTime;
    // Wrapping the difference takes the shorter way round: from 3.0 to -3.0 the raw -6.0 becomes
    // about 0.28.
    const float diff = Wrap(WantedAngle() - angle);
    angle = Wrap(angle + std::clamp(diff, -step, step));
    Node* arrow = myTransform ? myTransform.Get() : &gameObject();
    // Clockwise on the screen is a negative turn about the depth axis.
    arrow->localRotation = glm::angleAxis(-angle, Vec3(0.f, 0.f, 1.f));
}

const OperationTable& Navigator::Operations() {
    static const OperationTable table{
        Bind<Node*>("SetTarget", &Navigator::SetTarget),
    };
    return table;
}

}  // namespace vorn
