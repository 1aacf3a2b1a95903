/*
 * Shows an engine speed on a needle through Speedometr's helpers. While following, CurrentRPM is
 * overwritten each frame from the car's VehicleController, and keeps its last value when there is
 * none.
 */
#include "driving/Tachometr.h"

#include <cmath>

#include "driving/Speedometr.h"
#include "engine/Node.h"
#include "engine/render/SpriteRenderer.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {

void Tachometr::Start() {
    image = Handle<SpriteRenderer>(GetComponent<SpriteRenderer>());
    if (!car) car = Handle<Node>(Speedometr::PlayerCar());
}

void Tachometr::Update() {
    if (!car) car = Handle<Node>(Speedometr::PlayerCar());
    if (followCarEngine)
        if (Node* c = car.Get())
            if (auto* vc = c->GetComponent<VehicleController>()) CurrentRPM = vc->engineRpm();
    // 4000 of 8000 is half the scale, so the default needle stands at -90 + 135 = 45.
    Speedometr::TurnNeedle(
        gameObject(),
        Speedometr::PointerAngle(std::abs(CurrentRPM), topRPM, minAnglePointer, maxAnglePointer));
}

}  // namespace vorn
