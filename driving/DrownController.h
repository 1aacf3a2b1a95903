#pragma once
// A water volume. A car of `collisionMask` that drives in is lost: the "wasted" panel shows, the
// chase camera takes over, and each physics step the picture loses colour and time slows down
// (both critically damped over `time` seconds), the sound fading with it. Once the time scale
// falls below `timeTreshold` the game stands still and the restart panel replaces the "wasted"
// one. A car that gets out before that gets colour, speed and sound back at once. Stopped, the
// game stays still (a pause and resume does not start it again) until the level is left.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Object.h"
#include "platform/vehicle/VehicleCamera.h"

namespace vorn {

class ColorCorrection;

class DrownController : public Behaviour<DrownController> {
public:
    enum class State { Dry = 0, Sinking = 1, Stopped = 2 };

    Handle<VehicleCamera> cameraController;
    Handle<ColorCorrection> colorCorrection;
    float time = 5.f;
    float timeTreshold = 0.05f;
    uint32_t collisionMask = 0xFFFFFFFFu;
    Handle<Node> wastedGUI;
    Handle<Node> restartGui;
    float colorVelocity = 0.f, timeVelocity = 0.f;
    float defaultSaturation = 1.f, currentSaturation = 1.f;
    CameraMode cameraMode = CameraMode::Chase;

    State state() const { return drownState; }
    static const char* StateName(State s);

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    bool Counts(const Collider& other) const;
    void SetSaturation(float value);
    float Saturation() const;
    State drownState = State::Dry;
    int inside = 0;         // counted colliders in the volume
    int64_t lastStep = -1;  // a car with several colliders sinks once per step
};

}  // namespace vorn
