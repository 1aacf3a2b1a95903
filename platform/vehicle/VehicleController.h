#pragma once
// The car's driving model on Bullet's raycast vehicle: one component on the car root, which also
// holds the Rigidbody and the body colliders. Speeds are in km/h.
//
// Inputs (steer -1..1, throttle, brake, handbrake 0..1) come from the devices each frame unless
// externalInput is set (computer driver, network). Keys and buttons steer through a ramp that
// reaches full lock in about 0.4 s and returns in 0.2 s; the lock shrinks with speed so a tap
// at speed does not spin the car. The automatic box shifts by revs and throttle; with
// autoReverse, holding the brake at a standstill engages reverse (and throttle there goes back
// to first).
//
// Visual wheels are the children "FrontRight", "FrontLeft", "RearRight", "RearLeft" of the
// active group under "Wheels" (or directly under it); they spin, steer and follow the
// suspension. With useDamage a hard contact dents the "Body" mesh near the point.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "platform/vehicle/VehicleFigures.h"
#include "platform/vehicle/VehicleHandling.h"
#include "platform/vehicle/VehicleRoadHint.h"

namespace vorn {

class AudioSource;
class Mesh;
class MeshRenderer;
class Rigidbody;

enum class IndicatorState { Off = 0, Left = 1, Right = 2, All = 3 };
enum class SteeringSource { Keys = 0 /*arrow buttons or keys*/, Tilt = 1, Wheel = 2 /*on-screen*/ };

class VehicleController : public Behaviour<VehicleController> {
public:
    VehicleController();
    VehicleController(const VehicleController& other);
    ~VehicleController() override;

    VehicleFigures figures;  // filled by the car's builder from the catalogue/reference figures
    HandlingPreset handling = HandlingPreset::STANDARD;  // from VehicleHandling at Awake
    bool canControl = true;      // when false inputs are ignored (missions switch it)
    bool externalInput = false;  // true: inputs come from code (AI, network), not devices
    bool automaticGear = true;
    bool autoReverse = true;  // brake at standstill reverses
    bool useDamage = false;   // body deformation on hard contacts
    SteeringSource steeringSource = SteeringSource::Keys;
    float steerInput = 0, throttleInput = 0, brakeInput = 0, handbrakeInput = 0;

    float speed() const;        // km/h, >= 0
    float signedSpeed() const;  // km/h, negative backwards
    float engineRpm() const;
    float maxEngineRpm() const;
    float maxSpeed() const;  // km/h
    int gear() const;        // -1 reverse, 0 neutral, 1..N forward
    int gearCount() const;
    void ChangeGear(int gear);  // -1..N
    int direction() const;      // travel: 1 forwards, -1 backwards, 0 standing
    bool engineRunning() const;
    void StartEngine();
    void KillEngine();
    IndicatorState indicator = IndicatorState::Off;
    bool highBeam = false;
    bool headLights = false;
    // The head lamps shine with either switch: the high beam lights them on its own.
    bool headLampsLit() const { return headLights || highBeam; }
    bool braking() const;
    bool reversing() const;
    void ResetCar();  // upright at the nearest road point facing along the road
    void RepairDamage();
    int wheelCount() const;
    Node* wheelNode(int i) const;             // visual wheels
    void SetSteeringWheelInput(float value);  // on-screen wheel, -1..1

    // More state for gauges, sounds and tests.
    float steerAngle() const;     // current front road-wheel angle, degrees (+ right)
    float smoothedSteer() const;  // the steering after the ramp, -1..1
    bool wheelGrounded(int i) const;
    float wheelSkid(int i) const;         // 0 gripping .. 1 sliding
    float wheelCompression(int i) const;  // metres above the rest length (+ compressed)
    float rearSlip() const;               // mean skid of the rear wheels, 0..1
    float damage() const;                 // total dent depth applied, metres
    bool shifting() const;
    Rigidbody* rigidbody() const;
    float skidVolume() const;  // tyre-skid loudness, 0..1
    // Seconds since the last reset (the level's real-time guard reads it).
    float secondsSinceReset() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;

    // Applies the handling preset's scaling to the raycast vehicle again (options changed).
    void ApplyHandling();

    struct State;

private:
    std::unique_ptr<State> st;
    void ReadDevices();
    void Build();
    void Teardown();
    void Drive(float dt);
    void UpdateWheelsVisual();
    void Dent(const Vec3& worldPoint, const Vec3& worldDirection, float depth);
};

}  // namespace vorn
