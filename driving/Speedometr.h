#pragma once
// A needle for the player's car's speed, measured from its rigid body every third frame
// (ground speed only: the vertical part of the motion does not count).
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class SpriteRenderer;

class Speedometr : public Behaviour<Speedometr> {
public:
    float currentSpeed = 0.f;  // km/h
    float topSpeed = 150.f;
    int minAnglePointer = -90;
    int maxAnglePointer = 180;
    Handle<SpriteRenderer> image;
    int showSpeedCounter = 0;
    Handle<Node> car;

    void Start() override;
    void Update() override;

    // km/h from a velocity (m/s) projected on the car's forward and right axes.
    static float GroundSpeed(const Vec3& velocity, const Vec3& forward, const Vec3& right);
    // lerp(min, max, value / top) with the fraction clamped to 0..1.
    static float PointerAngle(float value, float top, int minAngle, int maxAngle);
    // The needle's local rotation: clockwise as the angle grows.
    static void TurnNeedle(Node& needle, float angle);
    // The player's car, asked from the level controller on the node tagged "MAIN".
    static Node* PlayerCar();
};

}  // namespace vorn
