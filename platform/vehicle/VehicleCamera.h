#pragma once
// The driving level's camera rig, on the camera node. Chase follows behind and above the car,
// smoothed, and is pulled in front of anything between it and the car (a sphere cast against
// obstacleMask); first person sits at the driver's eyes; orbit turns around the car with a mouse
// or touch drag. Runs in LateUpdate, after the car has moved.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/physics/Physics.h"

namespace vorn {

enum class CameraMode { Chase = 0, FirstPerson = 1, Orbit = 2 };

class VehicleCamera : public Behaviour<VehicleCamera> {
public:
    Handle<Node> target;
    CameraMode mode = CameraMode::Chase;
    uint32_t obstacleMask = Physics::AllLayers;  // wall clipping

    float chaseDistance = 6.5f;           // metres behind
    float chaseHeight = 2.2f;             // metres above the car's origin
    float lookHeight = 1.0f;              // the point looked at, above the car's origin
    float followSharpness = 6;            // per second: how fast the rig closes in on its goal
    float clipRadius = 0.3f;              // sphere swept from the car to the camera
    Vec3 eyeOffset{-0.35f, 1.15f, 0.2f};  // first person, in the car's frame
    float orbitDistance = 7;
    float orbitYaw = 0, orbitPitch = 15;  // degrees
    float orbitDegreesPerPixel = 0.3f;
    bool nextModeOnKey = true;  // C / the Camera action switches modes

    void SetTarget(Node* car);
    void NextMode();
    void SetMode(CameraMode mode);
    // Snaps to the goal pose at once (after a reset or a mode change).
    void Snap();

    void LateUpdate() override;

private:
    Vec3 smoothedPos{0};
    Vec3 smoothedForward{0, 0, 1};
    bool snapped = false;
    bool dragging = false;
    Vec2 lastPointer{0};
    float pulledDistance = -1;
    void Place(float dt);
};

}  // namespace vorn
