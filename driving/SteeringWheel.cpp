/*
 * Turns a finger's movement around the picture's centre into a wheel angle. The pointer methods
 * only record the touch; Update does the turning, adding the change since the last frame while
 * held and stepping back to zero after release. GetInput and GetAngle read the result.
 */
#include "driving/SteeringWheel.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace vorn {

float SteeringWheel::GetInput() const {
    if (maxAngle == 0.f) return 0.f;
    // In double, so a stored 0.015 is still a half and goes to the even hundredth.
    const double v = double(wheelAngle) / double(maxAngle) * 100.0;
    // With maxAngle 500, a wheelAngle of 123 gives 24.6, which rounds to 25 and returns 0.25.
    return float(std::nearbyint(v) / 100.0);
}

int SteeringWheel::GetAngle() const {
    return int(std::floor(wheelAngle));
}

float SteeringWheel::AngleFromUp(Vec2 d) {
    const float len = glm::length(d);
    if (len < 1e-6f) return 0.f;
    // The clamp keeps a rounding error from pushing acos out of its domain, which would give NaN.
    const float c = std::clamp(d.y / len, -1.f, 1.f);
    return std::acos(c) * 57.29578f;
}

void SteeringWheel::RefreshCenter() {
    if (Image* img = steeringWheel.Get()) wheelCenter = img->ScreenRect().center();
}

void SteeringWheel::Start() {
    if (!steeringWheel) steeringWheel = Handle<Image>(GetComponent<Image>());
    if (!canvasGroup && steeringWheel)
        canvasGroup = Handle<CanvasGroup>(steeringWheel->node()->GetComponent<CanvasGroup>());
    RefreshCenter();
    if (CanvasGroup* g = canvasGroup.Get()) g->alpha = defaultAlpha;
}

void SteeringWheel::PointerDown(Vec2 position) {
    RefreshCenter();  // the layout may have moved since the level began
    isHold = true;
    touchPos = position;
    // Starting from the press angle makes the wheel turn only by later movement, not jump to the
    // finger.
    wheelTempAngle = AngleFromUp(position - wheelCenter);
}

void SteeringWheel::PointerDrag(Vec2 position) {
    touchPos = position;
}

void SteeringWheel::PointerRelease() {
    isHold = false;
}

void SteeringWheel::Update() {
    Log::Debug("Current input value: {:.1f}  Current angle value: {} Is Pressed: {}", GetInput(),
               GetAngle(), isHold ? "True" : "False");
    CanvasGroup* group = canvasGroup.Get();
    if (!isHold) {
        if (group) group->alpha = defaultAlpha;
        if (std::abs(wheelAngle) > 1e-5f) {
            if (std::abs(wheelFreeSpeed) > std::abs(wheelAngle)) {
                // Snap to the centre; the picture catches up next frame.
                wheelAngle = 0.f;
                return;
            }
            // The step cannot pass zero, as smaller angles were caught above. From 25 in steps of
            // 10: 15, 5, 0.
            wheelAngle += wheelAngle > 0.f ? -wheelFreeSpeed : wheelFreeSpeed;
        }
    } else if (Interactable) {
        if (group) group->alpha = activeAlpha;
        wheelNewAngle = AngleFromUp(touchPos - wheelCenter);
        if (glm::length(touchPos - wheelCenter) > centerDeadZoneRadius) {
            float delta = wheelNewAngle - wheelTempAngle;
            // The angle from up has no sign and grows clockwise only on the right half, so the
            // change is negated there. Moving from 80 to 90 on the right makes delta -10 and
            // raises wheelAngle by 10.
            if (wheelCenter.x < touchPos.x) delta = -delta;
            wheelAngle -= delta;
        }
        wheelAngle = std::clamp(wheelAngle, -maxAngle, maxAngle);
        // Updated inside the dead zone too, so leaving it does not add the turn made there all at
        // once.
        wheelTempAngle = wheelNewAngle;
    }
    if (Image* img = steeringWheel.Get()) img->node()->SetEulerAngles(Vec3(0.f, 0.f, -wheelAngle));
}

}  // namespace vorn
