/*
 * Polls the vehicle controller once a frame and passes its readings to Show, which maps each to a
 * needle angle and a label. Without a controller, assigned or found by Start, the gauges keep
 * their last state.
 */
#include "driving/Dashboard.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/ui/Text.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {

// With the default range of 0 to 180 degrees, -50 against a top of 200 gives t = 0.25 and 45
// degrees. A zero top rests the needle at minAngle.
float Dashboard::NeedleAngle(const DeviceConfig& gauge, float value, float top) {
    float t = top != 0.f ? std::abs(value / top) : 0.f;
    // NaN would pass through the clamp.
    if (!std::isfinite(t)) t = 0.f;
    t = std::clamp(t, 0.f, 1.f);
    return gauge.minAngle + (gauge.maxAngle - gauge.minAngle) * t;
}

void Dashboard::TurnNeedle(Node& needle, float angle) {
    needle.localRotation = QuatFromEuler(Vec3(0.f, 0.f, -angle));
}

void Dashboard::Start() {
    if (!carController)
        carController = Handle<VehicleController>(GetComponent<VehicleController>());
}

void Dashboard::LateUpdate() {
    VehicleController* vc = carController.Get();
    if (!vc) return;
    Show(vc->engineRpm(), vc->maxEngineRpm(), vc->signedSpeed(), vc->maxSpeed());
}

void Dashboard::Show(float rpm, float maxRpm, float speed, float topSpeed) {
    if (Node* needle = tahometer.transform.Get()) {
        TurnNeedle(*needle, NeedleAngle(tahometer, rpm, maxRpm));
        // C#'s general float format: up to seven significant digits, no trailing zeros.
        if (Text* label = tahometer.uiPresentation.Get())
            label->text = fmt::format("{:.7g} rpm", rpm);
    }
    if (Node* needle = speedometer.transform.Get()) {
        TurnNeedle(*needle, NeedleAngle(speedometer, speed, topSpeed));
        if (Text* label = speedometer.uiPresentation.Get()) {
            // Truncated toward zero: -12.7 with multiplier 1 shows 12.
            const double shown = std::trunc(double(speed) * double(speedMultiplier));
            label->text = fmt::format("{}", std::isfinite(shown) ? int64_t(std::abs(shown)) : 0);
        }
    }
}

}  // namespace vorn
