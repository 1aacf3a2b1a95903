/*
 * Each frame, after an optional mode switch, the camera's pose is worked out from the car's
 * current position and rotation. First person copies the car's pose directly, while chase and
 * orbit each choose a desired point and then share one path: sphere cast from a pivot above the
 * car, pull in, smooth, look at the pivot. Changing target or mode clears the smoothing state, so
 * the next placement jumps instead of gliding across the level.
 */
#include "platform/vehicle/VehicleCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Time.h"

namespace vorn {

void VehicleCamera::SetTarget(Node* car) {
    target = car;
    Snap();
}

void VehicleCamera::NextMode() {
    SetMode(CameraMode((int(mode) + 1) % 3));
}

void VehicleCamera::SetMode(CameraMode m) {
    mode = m;
    if (mode == CameraMode::Orbit && target) {
        // Start the orbit from where the chase camera looked.
        Vec3 back = node()->position() - target->position();
        // Place rebuilds the direction from this yaw with sine on x and cosine on z, so the
        // arguments go in that order. A camera straight behind a car facing +z has back.x = 0 and
        // back.z = -6.5, which gives 180 degrees.
        orbitYaw = glm::degrees(std::atan2(back.x, back.z));
    }
    Snap();
}

void VehicleCamera::Snap() {
    snapped = false;
    pulledDistance = -1;
}

void VehicleCamera::LateUpdate() {
    if (nextModeOnKey && Input::GetActionDown(InputAction::Camera)) NextMode();
    // Unscaled time keeps the camera moving when game time is slowed or stopped. A long frame
    // counts as at most 0.1 s, and a zero one as 1/60 s.
    Place(Time::unscaledDeltaTime > 0 ? std::min(Time::unscaledDeltaTime, 0.1f) : 1.f / 60.f);
}

void VehicleCamera::Place(float dt) {
    Node* car = target.Get();
    if (!car) return;
    Node& cam = *node();
    Vec3 carPos = car->position();
    Quat carRot = car->rotation();
    Vec3 pivot = carPos + Vec3(0, lookHeight, 0);

    if (mode == CameraMode::FirstPerson) {
        cam.SetPosition(car->TransformPoint(eyeOffset));
        cam.SetRotation(carRot);
        snapped = false;
        return;
    }

    Vec3 desired;
    if (mode == CameraMode::Orbit) {
        bool down = Input::GetMouseButton(0) || Input::touchCount() > 0;
        Vec2 pointer =
            Input::touchCount() > 0 ? Input::touches()[0].position : Input::mousePosition();
        // The first frame of a press only records the pointer. Without the dragging flag, the
        // distance from the previous pointer position would turn the camera suddenly.
        if (down && dragging) {
            Vec2 d = pointer - lastPointer;
            orbitYaw += d.x * orbitDegreesPerPixel;
            orbitPitch = std::clamp(orbitPitch - d.y * orbitDegreesPerPixel, -10.f, 75.f);
        }
        dragging = down;
        lastPointer = pointer;
        float yaw = glm::radians(orbitYaw), pitch = glm::radians(orbitPitch);
        Vec3 dir(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
        desired = pivot + dir * orbitDistance;
    } else {
        // Chase: follow the car's heading on the ground plane, smoothed so bumps do not shake it.
        Vec3 fwd = carRot * Vec3(0, 0, 1);
        fwd.y = 0;
        if (glm::length(fwd) < 1e-3f) fwd = smoothedForward;
        fwd = glm::normalize(fwd);
        // The exponential makes smoothing independent of frame rate: sharpness 6 at 1/60 s closes
        // about 9.5% of the gap. An unsnapped camera takes the heading whole.
        float k = snapped ? 1 - std::exp(-followSharpness * dt) : 1.f;
        smoothedForward = glm::normalize(glm::mix(smoothedForward, fwd, k) + Vec3(1e-6f, 0, 0));
        desired = carPos - smoothedForward * chaseDistance + Vec3(0, chaseHeight, 0);
    }

    // Keep a clear line from the car to the camera: stop in front of the first obstacle.
    Vec3 toCam = desired - pivot;
    float wanted = glm::length(toCam);
    float allowed = wanted;
    RaycastHit hit;
    if (wanted > 1e-3f &&
        Physics::SphereCast(pivot, clipRadius, toCam / wanted, wanted, hit, obstacleMask)) {
        // The cast starts inside the car, so hits on the car or its children are ignored.
        if (hit.node != car && !(hit.node && hit.node->IsChildOf(car)))
            allowed = std::max(hit.distance - 0.05f, 0.5f);
    }
    // Pull in at once, ease back out.
    if (pulledDistance < 0 || allowed < pulledDistance)
        pulledDistance = allowed;
    else
        pulledDistance = std::min(allowed, pulledDistance + 8.f * dt);
    Vec3 goal = pivot + (wanted > 1e-3f ? toCam / wanted * pulledDistance : Vec3(0));

    if (!snapped) {
        smoothedPos = goal;
        snapped = true;
    } else {
        float k = 1 - std::exp(-followSharpness * 1.5f * dt);
        smoothedPos = glm::mix(smoothedPos, goal, k);
        // Never lag behind the wall line: clamp to the allowed distance.
        Vec3 off = smoothedPos - pivot;
        float len = glm::length(off);
        if (len > pulledDistance && len > 1e-3f) smoothedPos = pivot + off / len * pulledDistance;
    }
    cam.SetPosition(smoothedPos);
    cam.LookAt(pivot);
}

}  // namespace vorn
