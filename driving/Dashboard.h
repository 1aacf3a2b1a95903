#pragma once
// The car's gauges: turns a tachometer and a speedometer needle and writes their numbers into
// labels after every frame's updates. On the car model, beside its vehicle controller.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class Text;
class VehicleController;

// One gauge: a needle and a label, both optional.
struct DeviceConfig {
    Handle<Node> transform;
    Handle<Text> uiPresentation;
    float minAngle = 0.f;
    float maxAngle = 180.f;
};

class Dashboard : public Behaviour<Dashboard> {
public:
    DeviceConfig tahometer;
    DeviceConfig speedometer;
    float speedMultiplier = 1.f;
    Handle<VehicleController> carController;  // taken from the same node at start

    void Start() override;
    void LateUpdate() override;

    // Shows these readings (speed signed, km/h): what LateUpdate does with the controller's.
    void Show(float rpm, float maxRpm, float speed, float topSpeed);

    // lerp(min, max, |value / top|) with the fraction clamped to 0..1.
    static float NeedleAngle(const DeviceConfig& gauge, float value, float top);
    // The needle turns clockwise as the angle grows.
    static void TurnNeedle(Node& needle, float angle);
};

}  // namespace vorn
