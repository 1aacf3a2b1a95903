#pragma once
// What the vehicle controller's sources share: its private state, the handling presets' scaling
// and the wheel ray caster. Only for platform/vehicle/VehicleController*.cpp and Vehicle*.cpp.
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {

class AudioSource;
class Mesh;
class MeshRenderer;

namespace vehicle_detail {

inline constexpr float kMsToKmh = 3.6f;
inline constexpr float kAirDensity = 1.225f;
inline constexpr float kGravity = 9.81f;
inline constexpr float kRestLength = 0.3f;  // suspension length with no load
inline constexpr float kStandstillKmh = 1.5f;
// Deceleration (in g) of the brake that holds a car left standing without drive or brake.
inline constexpr float kHoldBrakeG = 0.1f;
inline constexpr float kDentSpeed = 4.f;  // m/s of impact before the body dents
inline const char* kWheelNames[] = {"FrontRight", "FrontLeft", "RearRight", "RearLeft"};

inline btVector3 Bt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 V(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// How each preset changes the car's own figures.
struct Tune {
    float torque, gripFront, gripRear, steerRate, rollInfluence, stability, antiRoll, brake,
        traction;
};
inline Tune TuneFor(HandlingPreset p) {
    switch (p) {
        case HandlingPreset::SPORT:
            return {1.12f, 1.2f, 1.2f, 1.3f, 0.1f, 0.3f, 1.3f, 1.1f, 1.f};
        case HandlingPreset::DRIFT:
            return {1.05f, 1.05f, 0.62f, 1.2f, 0.12f, 0.f, 1.f, 1.f, 1.7f};
        case HandlingPreset::ARCADE:
            return {1.05f, 1.15f, 1.15f, 1.f, 0.03f, 1.5f, 1.6f, 1.1f, 1.f};
        case HandlingPreset::STANDARD:
            break;
    }
    return {1.f, 1.f, 1.f, 1.f, 0.12f, 0.6f, 1.f, 1.f, 1.f};
}

inline float MoveTowards(float v, float target, float step) {
    if (v < target) return std::min(v + step, target);
    return std::max(v - step, target);
}

// Wheel rays hit solid things the chassis collides with, never the car itself or a trigger.
class CarRaycaster : public btVehicleRaycaster {
public:
    CarRaycaster(Rigidbody* self, int layer) : self(self) {
        PhysicsWorld& w = PhysicsWorld::Get();
        for (int i = 0; i < 32; ++i)
            if (w.LayersCollide(layer, i)) mask |= 1u << i;
    }
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& out) override {
        Vec3 a = V(from), d = V(to) - a;
        float len = glm::length(d);
        RaycastHit hit;
        if (!Physics::Raycast(a, d, len, hit, mask, false, self)) return nullptr;
        out.m_hitPointInWorld = Bt(hit.point);
        out.m_hitNormalInWorld = Bt(hit.normal);
        out.m_distFraction = hit.distance / len;
        return hit.collider;
    }
    Rigidbody* self;
    uint32_t mask = 0;
};

}  // namespace vehicle_detail

struct VehicleController::State {
    Rigidbody* rb = nullptr;
    btRigidBody* chassis = nullptr;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<vehicle_detail::CarRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    vehicle_detail::Tune tune = vehicle_detail::TuneFor(HandlingPreset::STANDARD);

    struct Wheel {
        Handle<Node> node;
        Vec3 localPos{0};  // wheel centre at ride height, car frame
        Quat baseRot{1, 0, 0, 0};
        float baseY = 0;
        bool front = true;
        bool left = false;
    };
    std::vector<Wheel> wheels;
    float sag = 0.1f;
    float springPerMass = 22;  // Bullet's stiffness is per kilogram of chassis

    int gear = 1;
    bool engineOn = true;
    float rpm = 800;
    float shiftTimer = 0;
    int shiftTo = 1;
    float steer = 0;  // smoothed -1..1
    float steerAngleDeg = 0;
    float wheelInput = 0;
    bool wheelInputFresh = false;
    bool brakingNow = false;
    float driveInput = 0, brakeEffective = 0;
    float skid = 0;
    float sinceReset = 1e6f;

    std::shared_ptr<Mesh> originalBody, dentedBody;
    Handle<MeshRenderer> bodyRenderer;
    float damageTotal = 0;

    Handle<AudioSource> engineSound, skidSound;
};

}  // namespace vorn
