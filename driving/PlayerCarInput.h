#pragma once
// Adds what the vehicle controller does not read from the devices itself: the on-screen arrows,
// pedals and wheel, and scripted axes (Input axis overrides "steer", "throttle", "brake", which
// win over everything). It runs after the controller on the car, so it has the last word for
// the frame, and stands aside while code drives the car (computer driver, network).
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class GuiController3;
class VehicleController;

class PlayerCarInput : public Behaviour<PlayerCarInput> {
public:
    Handle<VehicleController> carController;
    Handle<GuiController3> controls;  // on-screen pedals, arrows and wheel; may be empty

    void Start() override;
    void Update() override;
};

}  // namespace vorn
