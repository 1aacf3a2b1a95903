/*
 * Each frame, writes the touch controls and then the scripted axes into the car's
 * VehicleController. A later write replaces an earlier one, so the order of the blocks sets the
 * priority: wheel, then arrows, then overrides. An arrow, pedal or override that is not in use
 * writes nothing and leaves the controller's value in place.
 */
#include "driving/PlayerCarInput.h"

#include <algorithm>

#include "driving/GuiController3.h"
#include "driving/HoldButton.h"
#include "driving/SteeringWheel.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {
namespace {

bool Held(const Handle<HoldButton>& b) {
    HoldButton* h = b.Get();
    return h && h->IsHeld();
}

}  // namespace

void PlayerCarInput::Start() {
    if (!carController)
        carController = Handle<VehicleController>(GetComponent<VehicleController>());
}

void PlayerCarInput::Update() {
    VehicleController* vc = carController.Get();
    if (!vc || vc->externalInput || !vc->canControl) return;
    if (GuiController3* gui = controls.Get()) {
        if (SteeringWheel* wheel = gui->steeringWheel.Get())
            if (vc->steeringSource == SteeringSource::Wheel)
                vc->SetSteeringWheelInput(wheel->GetInput());
        // Both arrows held give 1 - 1 = 0, and that 0 is still written below, so it replaces the
        // earlier steering.
        const float arrows =
            (Held(gui->rightArrow) ? 1.f : 0.f) - (Held(gui->leftArrow) ? 1.f : 0.f);
        if (Held(gui->leftArrow) || Held(gui->rightArrow)) vc->steerInput = arrows;
        if (Held(gui->throttlePedal)) vc->throttleInput = 1.f;
        if (Held(gui->brakePedal)) vc->brakeInput = 1.f;
    }
    // Values out of range are clamped: a steer of -3 becomes -1, a throttle of -0.5 becomes 0.
    if (auto v = Input::AxisOverride("steer")) vc->steerInput = std::clamp(*v, -1.f, 1.f);
    if (auto v = Input::AxisOverride("throttle")) vc->throttleInput = std::clamp(*v, 0.f, 1.f);
    if (auto v = Input::AxisOverride("brake")) vc->brakeInput = std::clamp(*v, 0.f, 1.f);
}

}  // namespace vorn
