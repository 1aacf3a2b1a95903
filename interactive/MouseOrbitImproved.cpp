#include "interactive/MouseOrbitImproved.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/physics/Rigidbody.h"
#include "interactive/GestureDetector.h"

namespace vorn {

float MouseOrbitImproved::GetTargetAngle(float current, float target) {
    if (std::fabs(current - target) > 180.f) return std::fmod(target + 360.f, 360.f);
    return target;
}

// Takes off or adds at most one full turn before limiting: with limits 10 and 80, 370 becomes 10
// and 95 becomes 80. min must not exceed max, as std::clamp requires.
float MouseOrbitImproved::ClampAngle(float angle, float min, float max) {
    if (angle < -360.f) angle += 360.f;
    if (angle > 360.f) angle -= 360.f;
    return std::clamp(angle, min, max);
}

void MouseOrbitImproved::Start() {
    const Vec3 euler = node()->eulerAngles();
    x = targetX = euler.y;
    // Pitch above the horizon reads as 0..90; the engine may hand it back as 270..360 below.
    y = targetY = euler.x > 180.f ? euler.x - 360.f : euler.x;
    // LateUpdate writes the pose directly, so a body on this node must not be moved by the physics
    // simulation as well.
    if (auto* body = GetComponent<Rigidbody>()) body->SetKinematic(true);
    Subscribe();
}

void MouseOrbitImproved::Subscribe() {
    GestureDetector* g = gestures.Get();
    if (!g) g = Node::FindObjectOfType<GestureDetector>();
    if (!g) return;
    gestures = Handle<GestureDetector>(g);
    Handle<MouseOrbitImproved> self(this);
    moveSub = g->onMove.Subscribe([self](Vec2 d) {
        if (auto* o = self.Get(); o && o->IsRunning()) o->Drag(d);
    });
    zoomSub = g->onZoom.Subscribe([self](float z) {
        if (auto* o = self.Get(); o && o->IsRunning()) o->Zoom(z);
    });
}

void MouseOrbitImproved::OnDisable() {
    // Drags while the camera is off (painting has its own camera) are not ours.
    moveSub.Reset();
    zoomSub.Reset();
}

// Sets the targets only, so the view glides there in LateUpdate. It does not hold back the
// automatic turn.
void MouseOrbitImproved::SetAngle(Vec2 angle) {
    targetX = GetTargetAngle(targetX, angle.x);
    targetY = GetTargetAngle(targetY, angle.y);
}

// Restarts the countdown on each call. With sceneTime 12 and delay 5, startTime is 12 and endTime
// 17; LateUpdate then advances startTime until it passes endTime.
void MouseOrbitImproved::ManualRotate() {
    isManualRotate = true;
    startTime = sceneTime;
    endTime = startTime + delay;
}

void MouseOrbitImproved::Drag(Vec2 d) {
    // At the default speeds a pixel is 3.5 degrees of yaw (175 * 0.02) and 1.5 of pitch. Pitch is
    // left unlimited here and clamped in LateUpdate.
    targetX += d.x * xSpeed * 0.02f;
    targetY -= d.y * ySpeed * 0.02f;
    ManualRotate();
}

void MouseOrbitImproved::Zoom(float pixels) {
    // Fingers together (or the wheel pulled back) move the camera out, spreading brings it in.
    distance = std::clamp(distance + pixels * pinchSpeed / 10.f, minDistance, maxDistance);
    ManualRotate();
}

void MouseOrbitImproved::UpdateCameraPosition() {
    if (!useTouch) return;
    const auto& touches = Input::touches();
    if (touches.size() == 1 && touches[0].phase == TouchPhase::Moved) {
        Drag(touches[0].deltaPosition);
    } else if (touches.size() >= 2 &&
               (touches[0].phase == TouchPhase::Moved || touches[1].phase == TouchPhase::Moved)) {
        curDist = glm::length(touches[0].position - touches[1].position);
        const float d = glm::length(touches[0].deltaPosition - touches[1].deltaPosition);
        // d is a length and has no sign, so the change in finger gap gives the direction: a gap
        // growing from 200 to 220 passes -d and brings the camera in.
        Zoom(curDist > lastDist ? -d : d);
        lastDist = curDist;
    }
}

void MouseOrbitImproved::LateUpdate() {
    sceneTime += Time::deltaTime;
    Node* t = target.Get();
    if (!t) return;
    if (!isManualRotate && autoRotate) {
        // 0.35 degrees a frame at 60 frames a second with the default speed, whatever the rate.
        targetX += xSpeed * 0.002f * Time::deltaTime * 60.f;
    } else {
        startTime += Time::deltaTime;
        if (endTime < startTime) isManualRotate = false;
    }
    targetY = ClampAngle(targetY, float(yMinLimit), float(yMaxLimit));
    const float k = std::clamp(Time::deltaTime * 10.f, 0.f, 1.f);
    x += (targetX - x) * k;
    y += (targetY - y) * k;
    const Quat rotation = QuatFromEuler(Vec3(y, x, 0.f));
    node()->SetRotation(rotation);
    node()->SetPosition(t->position() +
                        rotation * Vec3(offCentre.x * distance, offCentre.y * distance, -distance));
}

}  // namespace vorn
