/*
 * Pedal and steering inputs are turned into forces on a Bullet raycast vehicle, whose chassis is
 * the node's rigid body. Awake creates the state and finds the wheel nodes; the first FixedUpdate
 * with a body available builds the vehicle, and Drive then runs once per physics step. Update
 * works per frame: it fills the input fields that Drive reads later, then poses the wheel models
 * and sets the sounds from the simulated state. Disabling tears down only the Bullet objects, so
 * gear, rpm and damage survive until the next step rebuilds them.
 */
#include "platform/vehicle/VehicleController.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace vorn {
namespace {

constexpr float kMsToKmh = 3.6f;
constexpr float kAirDensity = 1.225f;
constexpr float kGravity = 9.81f;
constexpr float kRestLength = 0.3f;  // suspension length with no load
constexpr float kStandstillKmh = 1.5f;
constexpr float kDentSpeed = 4.f;  // m/s of impact before the body dents
const char* kWheelNames[] = {"FrontRight", "FrontLeft", "RearRight", "RearLeft"};

btVector3 Bt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
Vec3 V(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// How each preset changes the car's own figures.
struct Tune {
    float torque, gripFront, gripRear, steerRate, rollInfluence, stability, antiRoll, brake,
        traction;
};
// The values follow the field order of Tune. Most multiply the car's own figures, but
// rollInfluence, stability and traction are used as they are. DRIFT has stability 0, which skips
// the yaw torque in Drive, and traction 1.7, which lets drive force exceed a tyre's grip.
Tune TuneFor(HandlingPreset p) {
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

// The result stops exactly on the target and never overshoots, so a held key settles at precisely
// -1, 0 or 1.
float MoveTowards(float v, float target, float step) {
    if (v < target) return std::min(v + step, target);
    return std::max(v - step, target);
}

// Wheel rays hit solid things the chassis collides with, never the car itself or a trigger.
class CarRaycaster : public btVehicleRaycaster {
public:
    // The layer mask is computed once, when the vehicle is built. A later change of the node's
    // layer has no effect on the wheel rays until the next Build.
    CarRaycaster(Rigidbody* self, int layer) : self(self) {
        PhysicsWorld& w = PhysicsWorld::Get();
        for (int i = 0; i < 32; ++i)
            if (w.LayersCollide(layer, i)) mask |= 1u << i;
    }
    // Bullet treats a non-null return as ground contact and reads the distance as a fraction of
    // the ray. A hit 0.3 m along a 0.6 m ray gives 0.5.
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

}  // namespace

// The vehicle holds a raw pointer to the raycaster, so it is declared after it and destroyed
// before it. Gear is -1 for reverse, 0 for neutral and 1 upwards for forward gears. chassis
// remembers which Bullet body the vehicle was built on, so FixedUpdate can notice a replacement.
struct VehicleController::State {
    Rigidbody* rb = nullptr;
    btRigidBody* chassis = nullptr;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<CarRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    Tune tune = TuneFor(HandlingPreset::STANDARD);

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

// Only settings are copied. The runtime state stays empty, so a copy makes its own in Awake and
// never shares Bullet objects, wheel handles or a dented mesh with the source.
VehicleController::VehicleController(const VehicleController& other)
    : Behaviour<VehicleController>(other),
      figures(other.figures),
      handling(other.handling),
      canControl(other.canControl),
      externalInput(other.externalInput),
      automaticGear(other.automaticGear),
      autoReverse(other.autoReverse),
      useDamage(other.useDamage),
      steeringSource(other.steeringSource),
      indicator(other.indicator),
      highBeam(other.highBeam),
      headLights(other.headLights) {}

VehicleController::VehicleController() = default;
// Defined here because destroying the state needs the complete State type.
VehicleController::~VehicleController() = default;

void VehicleController::Awake() {
    st = std::make_unique<State>();
    // The global preset replaces whatever handling was set before Awake. A car that needs its own
    // preset must set it afterwards and call ApplyHandling.
    handling = VehicleHandling::GlobalPreset();
    st->rb = node()->GetComponent<Rigidbody>();
    if (!st->rb) st->rb = node()->AddComponent<Rigidbody>();
    st->rb->mass = figures.mass;
    st->rb->centerOfMass = Vec3(0, figures.centreOfMassHeight, 0);
    st->rb->angularDrag = 0.1f;
    st->rpm = figures.idleRpm;

    // Visual wheels: the active set under "Wheels", or its direct children.
    Node* wheelsRoot = node()->Find("Wheels");
    Node* set = wheelsRoot;
    // If the wheel nodes are not found under "Wheels" itself, the first active child that contains
    // a front right wheel is taken as the set. With no match, the root stays selected.
    if (wheelsRoot && !wheelsRoot->Find(kWheelNames[0]))
        for (auto& child : wheelsRoot->Children())
            if (child->activeSelf() && child->Find(kWheelNames[0])) {
                set = child.get();
                break;
            }
    float halfTrack = 0.78f, halfBase = 1.3f;
    for (int i = 0; i < 4; ++i) {
        State::Wheel w;
        // The order is front right, front left, rear right, rear left. Other code depends on it:
        // anti-roll pairs 0 with 1 and 2 with 3, the wheelbase is measured from 0 to 2, and
        // rearSlip reads 2 and 3.
        w.front = i < 2;
        w.left = i % 2 == 1;
        Node* n = set ? set->Find(kWheelNames[i]) : nullptr;
        if (n) {
            w.node = n;
            w.localPos = node()->InverseTransformPoint(n->position());
            w.baseRot = n->localRotation;
            w.baseY = n->localPosition.y;
        } else {
            // A wheel without a model is still simulated, at a default position whose height
            // equals its radius, so the tyre's bottom is level with the car's origin.
            w.localPos = Vec3(w.left ? -halfTrack : halfTrack, figures.wheelRadius,
                              w.front ? halfBase : -halfBase);
        }
        st->wheels.push_back(w);
    }
    if (Node* body = node()->Find("Body")) st->bodyRenderer = body->GetComponent<MeshRenderer>();

    // Sounds are optional: a build without them drives silently.
    if (auto clip = Resources::Load<AudioClip>("Sounds/engine_loop")) {
        Node* s = Node::Create("EngineSound", node());
        auto* src = s->AddComponent<AudioSource>();
        src->clip = clip;
        src->loop = true;
        src->volume = 0.5f;
        st->engineSound = src;
    }
    if (auto clip = Resources::Load<AudioClip>("Sounds/tyre_skid")) {
        Node* s = Node::Create("SkidSound", node());
        auto* src = s->AddComponent<AudioSource>();
        src->clip = clip;
        src->loop = true;
        src->volume = 0;
        st->skidSound = src;
    }
}

void VehicleController::OnEnable() {}

void VehicleController::OnDisable() {
    Teardown();
}

void VehicleController::OnDestroy() {
    Teardown();
}

void VehicleController::Start() {}

// The action leaves the physics world before the vehicle is freed, or the world would step a
// dangling pointer. The raycaster goes last because the vehicle refers to it. Repeated calls do
// nothing, and a missing world is tolerated.
void VehicleController::Teardown() {
    if (!st || !st->vehicle) return;
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveAction(st->vehicle.get());
    st->vehicle.reset();
    st->raycaster.reset();
    st->chassis = nullptr;
}

Rigidbody* VehicleController::rigidbody() const {
    return st ? st->rb : nullptr;
}

// If the rigid body has no Bullet body yet, this returns with no vehicle, and FixedUpdate tries
// again on the next step.
void VehicleController::Build() {
    PhysicsWorld& world = PhysicsWorld::Get();
    world.Sync();
    btRigidBody* chassis = st->rb ? st->rb->body() : nullptr;
    if (!chassis) return;
    st->chassis = chassis;
    // A sleeping chassis would not respond to engine force, so deactivation is turned off for it.
    chassis->setActivationState(DISABLE_DEACTIVATION);

    // Four springs share the car, so each gets a quarter of the squared angular frequency as
    // stiffness per kilogram. At 1.5 Hz, omega is 9.42, the stiffness 22.2, and the sag under the
    // car's weight 9.81 / 88.8 = 0.11 m. Damping is the given ratio of critical damping for that
    // stiffness.
    float omega = 2 * float(M_PI) * figures.rideFrequency;
    st->springPerMass = omega * omega / 4;
    st->sag = kGravity / (4 * st->springPerMass);
    float dampPerMass = figures.dampingRatio * 2 * std::sqrt(st->springPerMass);

    st->tuning = {};
    st->tuning.m_suspensionStiffness = st->springPerMass;
    st->tuning.m_suspensionCompression = dampPerMass * 0.8f;
    st->tuning.m_suspensionDamping = dampPerMass;
    // Bullet takes this limit in centimetres. The static sag is added so that suspensionTravel
    // counts from ride height, not from the unloaded spring.
    st->tuning.m_maxSuspensionTravelCm = 100 * (st->sag + figures.suspensionTravel);
    st->tuning.m_frictionSlip = figures.tyreGrip;
    st->tuning.m_maxSuspensionForce = figures.mass * kGravity * 3;

    st->raycaster = std::make_unique<CarRaycaster>(st->rb, node()->layer);
    st->vehicle = std::make_unique<btRaycastVehicle>(st->tuning, chassis, st->raycaster.get());
    st->vehicle->setCoordinateSystem(0, 1, 2);
    // Bullet measures wheel connection points from the centre of mass, whereas localPos is
    // measured from the node's origin, so the offset is subtracted below.
    Vec3 com(0, figures.centreOfMassHeight, 0);
    for (auto& w : st->wheels) {
        // The wheel sits at its model position when the spring carries the car's weight.
        Vec3 connection = w.localPos + Vec3(0, kRestLength - st->sag, 0) - com;
        // The ray points down and the axle lies along -x. With a rest length of 0.3 and a sag of
        // 0.11, the connection point is 0.19 m above the wheel centre.
        st->vehicle->addWheel(Bt(connection), btVector3(0, -1, 0), btVector3(-1, 0, 0), kRestLength,
                              figures.wheelRadius, st->tuning, w.front);
    }
    world.AddAction(*st->rb, st->vehicle.get());
    ApplyHandling();
}

// Before the vehicle exists only the preset is stored, and Build calls this again at its end. On a
// built car it must be called after a change of handling, since Drive works from the stored tune
// and not from the handling field.
void VehicleController::ApplyHandling() {
    if (!st) return;
    st->tune = TuneFor(handling);
    if (!st->vehicle) return;
    for (int i = 0; i < st->vehicle->getNumWheels(); ++i) {
        btWheelInfo& w = st->vehicle->getWheelInfo(i);
        w.m_frictionSlip =
            figures.tyreGrip * (w.m_bIsFrontWheel ? st->tune.gripFront : st->tune.gripRear);
        w.m_rollInfluence = st->tune.rollInfluence;
    }
}

// ---- inputs ----

void VehicleController::SetSteeringWheelInput(float value) {
    if (!st) return;
    // Non-finite values are replaced before clamping because std::clamp would let a NaN through.
    st->wheelInput = std::clamp(std::isfinite(value) ? value : 0.f, -1.f, 1.f);
    st->wheelInputFresh = true;
}

void VehicleController::ReadDevices() {
    // Holding both keys cancels out to 0.
    float steerKeys = (Input::GetAction(InputAction::SteerRight) ? 1.f : 0.f) -
                      (Input::GetAction(InputAction::SteerLeft) ? 1.f : 0.f);
    float padSteer = Input::GetAxis(0);
    float padThrottle = std::max(Input::GetAxis(5), 0.f);
    float padBrake = std::max(Input::GetAxis(4), 0.f);
    // A pad stick has to pass 0.15 before it overrides the keys or the on-screen wheel, so a
    // slightly off-centre stick cannot block them. Tilt reaches full steering at a reading of
    // about 0.67.
    switch (steeringSource) {
        case SteeringSource::Tilt:
            steerInput = std::clamp(Input::acceleration().x * 1.5f, -1.f, 1.f);
            break;
        case SteeringSource::Wheel:
            // The on-screen wheel is for touch and mouse; a pad's stick still steers.
            steerInput = std::abs(padSteer) > 0.15f ? padSteer : st->wheelInput;
            break;
        case SteeringSource::Keys:
            steerInput = std::abs(padSteer) > 0.15f ? padSteer : steerKeys;
            break;
    }
    throttleInput = std::max(Input::GetAction(InputAction::Throttle) ? 1.f : 0.f, padThrottle);
    brakeInput = std::max(Input::GetAction(InputAction::Brake) ? 1.f : 0.f, padBrake);
    handbrakeInput = Input::GetAction(InputAction::Handbrake) ? 1.f : 0.f;
}

void VehicleController::Update() {
    if (!st) return;
    // With externalInput set, the input fields keep what another component wrote. Otherwise a car
    // that may not be controlled gets zeros, so old pedal values do not linger.
    if (!externalInput) {
        if (canControl)
            ReadDevices();
        else
            steerInput = throttleInput = brakeInput = handbrakeInput = 0;
    }
    UpdateWheelsVisual();
    if (auto* src = st->engineSound.Get()) {
        // t is 0 at idle and 1 at the redline, giving pitches of 0.8 and 2.8. The minimum divisor
        // of 1 covers figures where the two speeds are equal.
        float t = (st->rpm - figures.idleRpm) / std::max(figures.redlineRpm - figures.idleRpm, 1.f);
        src->pitch = std::clamp(0.8f + 2.0f * t, 0.5f, 3.f);
        src->volume = engineRunning() ? 0.35f + 0.4f * std::clamp(throttleInput, 0.f, 1.f) : 0;
        if (engineRunning() && !src->isPlaying()) src->Play();
        if (!engineRunning() && src->isPlaying()) src->Stop();
    }
    if (auto* src = st->skidSound.Get()) {
        float v = skidVolume();
        src->volume = v;
        src->pitch = 0.9f + 0.2f * std::min(speed() / 100.f, 1.f);
        if (v > 0.01f && !src->isPlaying()) src->Play();
        if (v <= 0.01f && src->isPlaying()) src->Stop();
    }
}

// ---- driving ----

void VehicleController::FixedUpdate() {
    if (!st) return;
    // The vehicle keeps a raw pointer to the Bullet body, so when the rigid body holds a different
    // one, the old vehicle must go before anything steps it. The next line then rebuilds on the
    // new body.
    if (st->vehicle && (!st->rb || st->rb->body() != st->chassis)) Teardown();
    if (!st->vehicle) Build();
    if (!st->vehicle) return;
    Drive(Time::fixedDeltaTime);
}

// The order of the steps matters: steering and gear are settled first, rpm follows from the gear,
// engine force from the rpm, and the wheel loop then limits that force by load and grip. Anti-roll
// and yaw torque act on the chassis last.
void VehicleController::Drive(float dt) {
    st->sinceReset += dt;
    btRaycastVehicle& v = *st->vehicle;
    btRigidBody& body = *st->chassis;
    const Tune& tune = st->tune;
    // Inputs may come from other components, so a NaN or infinity becomes 0 here instead of
    // spreading into the physics state.
    auto clean = [](float x, float lo, float hi) {
        return std::isfinite(x) ? std::clamp(x, lo, hi) : 0.f;
    };
    float steerIn = clean(steerInput, -1, 1);
    float throttle = clean(throttleInput, 0, 1);
    float brake = clean(brakeInput, 0, 1);
    float handbrake = clean(handbrakeInput, 0, 1);
    if (!canControl && !externalInput) steerIn = throttle = brake = handbrake = 0;

    btTransform tr = body.getCenterOfMassTransform();
    btVector3 fwd = tr.getBasis().getColumn(2);
    btVector3 up = tr.getBasis().getColumn(1);
    btVector3 vel = body.getLinearVelocity();
    float fwdSpeed = vel.dot(fwd);  // m/s
    float kmh = std::abs(fwdSpeed) * kMsToKmh;

    // Steering: keys ramp in and out; analogue sources follow closely. Lock falls with speed.
    bool digital =
        steeringSource == SteeringSource::Keys && (steerIn == 0 || std::abs(steerIn) == 1);
    // Keys take 0.4 s from centre to full steering and 0.2 s back, divided by the preset's
    // steerRate. Steering across to the other side also uses the faster rate until the centre is
    // passed. Analogue input moves at 8 per second, so full travel takes 0.125 s.
    if (digital) {
        bool returning = std::abs(steerIn) < std::abs(st->steer) || steerIn * st->steer < 0;
        float rate = (returning ? 1 / 0.2f : 1 / 0.4f) * tune.steerRate;
        st->steer = MoveTowards(st->steer, steerIn, rate * dt);
    } else {
        st->steer = MoveTowards(st->steer, steerIn, 8.f * dt);
    }
    // The lock shrinks linearly up to 100 km/h, then loses a further 30% by 150 km/h and stays
    // there. With limits of 32 and 12 degrees it is 22 at 50 km/h, 12 at 100 and 8.4 at 150.
    float lockT = std::min(kmh / 100.f, 1.5f);
    float lock = kmh <= 100 ? figures.maxSteerAngle +
                                  (figures.highSpeedSteerAngle - figures.maxSteerAngle) * lockT
                            : figures.highSpeedSteerAngle * (1 - 0.3f * (lockT - 1) / 0.5f);
    st->steerAngleDeg = st->steer * lock;
    for (int i = 0; i < v.getNumWheels(); ++i)
        v.setSteeringValue(v.getWheelInfo(i).m_bIsFrontWheel ? glm::radians(st->steerAngleDeg) : 0,
                           i);

    // Gearbox.
    bool standing = kmh < kStandstillKmh;
    // Direction changes only below 1.5 km/h, with one pedal clearly pressed and the other
    // released, so braking to a stop does not select reverse at speed. A pending shift blocks
    // this, since its end would overwrite the gear. Neutral goes to first.
    if (automaticGear && autoReverse && engineRunning() && st->shiftTimer <= 0) {
        if (st->gear >= 1 && standing && brake > 0.1f && throttle < 0.05f)
            st->gear = -1;
        else if (st->gear == -1 && standing && throttle > 0.1f && brake < 0.05f)
            st->gear = 1;
        else if (st->gear == 0)
            st->gear = 1;
    }
    // In reverse the pedals swap: brake drives backwards, throttle stops.
    float drive = throttle, stop = brake;
    if (st->gear == -1 && automaticGear && autoReverse) std::swap(drive, stop);
    st->driveInput = drive;

    // The ratio table starts at index 0 for first gear. Neutral has ratio 0, which leaves the
    // engine disengaged below and avoids dividing by it in the shift test.
    float ratio = st->gear > 0   ? figures.gearRatios[size_t(st->gear - 1)]
                  : st->gear < 0 ? figures.reverseRatio
                                 : 0.f;
    // Road speed is converted to wheel turns per minute: 20 m/s on a 0.32 m radius is 62.5 rad/s,
    // or about 597 rpm. With a gear ratio of 1.5 and a final drive of 4 the engine would turn at
    // about 3580.
    float wheelRpm = std::abs(fwdSpeed) / figures.wheelRadius * 60.f / (2 * float(M_PI));
    float launchRpm = std::max(figures.peakTorqueRpm * 0.75f, figures.idleRpm * 1.5f);
    float targetRpm;
    bool engaged = engineRunning() && ratio > 0 && st->shiftTimer <= 0;
    if (!engineRunning()) {
        targetRpm = 0;
    } else if (!engaged) {
        targetRpm = figures.idleRpm + drive * (figures.redlineRpm - figures.idleRpm);
    } else {
        float fromWheels = wheelRpm * ratio * figures.finalDrive;
        // The clutch slips at low speed so the engine can pull away near its torque.
        targetRpm = std::max(fromWheels, figures.idleRpm + drive * (launchRpm - figures.idleRpm));
    }
    // The rpm closes part of the gap each step, three times faster when engaged. At a 0.02 s step
    // that is 30% against 10%. The cap of 1 prevents overshoot on long steps.
    st->rpm += (targetRpm - st->rpm) * std::min(1.f, dt * (engaged ? 15.f : 5.f));
    st->rpm = std::clamp(st->rpm, 0.f, figures.redlineRpm * 1.05f);

    // An upshift has two phases: the timer runs with the engine disengaged, so there is no drive,
    // and the new gear is set only when it expires.
    if (st->shiftTimer > 0) {
        st->shiftTimer -= dt;
        if (st->shiftTimer <= 0) st->gear = st->shiftTo;
    } else if (automaticGear && st->gear >= 1 && engineRunning()) {
        // The upshift point rises with the pedal. For a 7000 rpm redline it is 2300 with no
        // throttle, 4230 at half and 6160 at full. The next gear must also keep the engine above
        // 1800 rpm, 300 over the downshift point, or the box would shift straight back.
        float upRpm = 2300 + (0.88f * figures.redlineRpm - 2300) * drive;
        float downRpm = 1500;
        int n = gearCount();
        float fromWheels = wheelRpm * ratio * figures.finalDrive;
        if (st->gear < n && fromWheels > upRpm &&
            fromWheels * figures.gearRatios[size_t(st->gear)] / ratio > downRpm + 300) {
            st->shiftTo = st->gear + 1;
            st->shiftTimer = figures.shiftSeconds;
        } else if (st->gear > 1 && fromWheels < downRpm) {
            st->gear -= 1;  // downshifts are quick: drive is not cut
        }
    }

    // Engine force at the driven wheels.
    float engineForce = 0;
    // Drive stops at the redline and at top speed. As an example, 200 Nm through ratios 3.5 and 4
    // at 0.9 efficiency on a 0.32 m wheel gives 7875 N, before the preset's torque factor and the
    // grip cap.
    if (engaged && drive > 0 && st->rpm < figures.redlineRpm && kmh < maxSpeed()) {
        float torque = figures.TorqueAt(std::max(st->rpm, figures.idleRpm)) * drive * tune.torque;
        engineForce =
            torque * ratio * figures.finalDrive * figures.efficiency / figures.wheelRadius;
        if (st->gear < 0) engineForce = -engineForce;
    } else if (engaged && drive == 0 && !standing) {
        // Engine braking, stronger in the low gears.
        float torque = 0.12f * figures.peakTorque * (st->rpm / figures.redlineRpm);
        engineForce = -torque * ratio * figures.finalDrive / figures.wheelRadius *
                      (fwdSpeed > 0 ? 1.f : -1.f);
    }
    int driven = 0;
    // For Front the comparison is true on front wheels; for Rear both sides are false on rear
    // wheels, so those match.
    auto isDriven = [&](const btWheelInfo& w) {
        return figures.drive == DriveType::All ||
               (figures.drive == DriveType::Front) == w.m_bIsFrontWheel;
    };
    for (int i = 0; i < v.getNumWheels(); ++i) driven += isDriven(v.getWheelInfo(i)) ? 1 : 0;

    // Brakes with anti-lock: each wheel gets at most what its tyre can take.
    float brakeForce = stop * figures.brakeDecel * figures.mass * tune.brake;
    st->brakeEffective = stop;
    st->brakingNow = stop > 0.05f && !standing;
    float skidSum = 0;
    for (int i = 0; i < v.getNumWheels(); ++i) {
        btWheelInfo& w = v.getWheelInfo(i);
        // A wheel in the air has no load, so both its brake limit and its drive limit become 0.
        float load = w.m_raycastInfo.m_isInContact ? std::max(w.m_wheelsSuspensionForce, 0.f) : 0.f;
        float grip = w.m_frictionSlip;
        // Braking grip is the tyre's own: a loose rear in DRIFT slides sideways, not longer.
        float brakeGrip = figures.tyreGrip * std::max(tune.gripFront, tune.gripRear);
        float share = (w.m_bIsFrontWheel ? figures.brakeBalance : 1 - figures.brakeBalance) * 0.5f;
        float wheelBrake = std::min(brakeForce * share, brakeGrip * load);
        bool rear = !w.m_bIsFrontWheel;
        if (rear && handbrake > 0) {
            // The handbrake asks for twice the grip to lock the wheel and also lowers rear
            // friction, to 45% at full pull, so the tail can slide. The other branch restores the
            // friction on the first step without handbrake.
            wheelBrake = std::max(wheelBrake, handbrake * 2 * grip * load);  // locks
            w.m_frictionSlip = figures.tyreGrip * tune.gripRear * (1 - 0.55f * handbrake);
        } else if (rear) {
            w.m_frictionSlip = figures.tyreGrip * tune.gripRear;
        }
        float force = 0;
        if (isDriven(w) && driven > 0) {
            force = engineForce / float(driven);
            // The preset's traction scales the limit: at 1 the drive force stays within the tyre's
            // grip, while above 1 the wheel can break loose.
            float cap = tune.traction * grip * load;
            force = std::clamp(force, -cap, cap);
        }
        if (wheelBrake > 0 && stop > 0) force = 0;  // a braked wheel takes no drive
        if (rear && handbrake > 0) force = 0;
        v.applyEngineForce(force, i);
        // Bullet takes engine input as a force but the brake as an impulse per step, hence the
        // factor dt. At 0.02 s, 3780 N becomes 75.6.
        v.setBrake(wheelBrake > 0 ? wheelBrake * dt : 0, i);
        // Bullet's skid value is 1 at full grip and falls as the tyre slides, so it is inverted.
        // Wheels off the ground add nothing.
        skidSum += w.m_raycastInfo.m_isInContact ? 1 - w.m_skidInfo : 0;
    }
    st->skid = skidSum / float(std::max(v.getNumWheels(), 1));
    // Standing still with the brake held: hold the car rather than let it creep.
    if (standing && stop > 0.05f && drive == 0)
        for (int i = 0; i < v.getNumWheels(); ++i) v.setBrake(figures.mass * kGravity * dt, i);

    // Resistances: air and rolling.
    btVector3 drag =
        -vel * (0.5f * kAirDensity * figures.dragCoefficient * figures.frontalArea * vel.length());
    // Drag grows with the square of speed and opposes the whole velocity, sideways motion
    // included. With a coefficient of 0.3 and 2.2 m^2 it is about 364 N at 30 m/s.
    body.applyCentralForce(drag);
    // Rolling resistance scales with the share of wheels touching the ground. It is left out below
    // 0.1 m/s, where its changing sign would make a resting car jitter.
    int grounded = 0;
    for (int i = 0; i < v.getNumWheels(); ++i)
        grounded += v.getWheelInfo(i).m_raycastInfo.m_isInContact;
    if (grounded > 0 && std::abs(fwdSpeed) > 0.1f)
        body.applyCentralForce(-fwd * (figures.rollingResistance * figures.mass * kGravity *
                                       (fwdSpeed > 0 ? 1.f : -1.f) * float(grounded) / 4.f));

    // Anti-roll bars: the more compressed side of an axle is lifted, the other pulled down.
    for (int axle = 0; axle < 2 && v.getNumWheels() >= 4; ++axle) {
        btWheelInfo& r = v.getWheelInfo(axle * 2);
        btWheelInfo& l = v.getWheelInfo(axle * 2 + 1);
        auto comp = [](const btWheelInfo& w) {
            return w.m_raycastInfo.m_isInContact
                       ? w.getSuspensionRestLength() - w.m_raycastInfo.m_suspensionLength
                       : -0.1f;
        };
        // A positive difference means the right side is more compressed. A wheel in the air counts
        // as extended by 0.1 m, so a lifted wheel still produces a correction.
        float diff = comp(r) - comp(l);
        float k = figures.antiRoll * tune.antiRoll * st->springPerMass * figures.mass;
        // The limit is the car's weight, which keeps a hard one-sided landing from flipping it.
        // The two forces are equal and opposite, so they roll the body without lifting it.
        float f = std::clamp(k * diff, -figures.mass * kGravity, figures.mass * kGravity);
        btVector3 com = body.getCenterOfMassPosition();
        body.applyForce(up * f, r.m_raycastInfo.m_hardPointWS - com);
        body.applyForce(-up * f, l.m_raycastInfo.m_hardPointWS - com);
    }

    // Yaw stability: pull the yaw rate towards what the steering asks for.
    if (tune.stability > 0 && grounded >= 3 && kmh > 5) {
        // The turn rate comes from a single-track model: speed times the tangent of the steering
        // angle, over the wheelbase. At 20 m/s, 5 degrees and 2.6 m this is about 0.67 rad/s. The
        // wheelbase counts as at least 1 m, so badly placed wheel models cannot blow the value up.
        float wheelBase = std::abs(st->wheels[0].localPos.z - st->wheels[2].localPos.z);
        float wanted =
            fwdSpeed * std::tan(glm::radians(st->steerAngleDeg)) / std::max(wheelBase, 1.f);
        float yawRate = body.getAngularVelocity().dot(up);
        // Our steering is positive to the right, which is a negative turn about +y.
        float error = yawRate - (-wanted);
        btVector3 inertia = body.getLocalInertia();
        body.applyTorque(-up * (tune.stability * error * inertia.y()));
    }
}

// ---- visuals ----

void VehicleController::UpdateWheelsVisual() {
    if (!st || !st->vehicle) return;
    btRaycastVehicle& v = *st->vehicle;
    for (int i = 0; i < int(st->wheels.size()) && i < v.getNumWheels(); ++i) {
        Node* n = st->wheels[size_t(i)].node.Get();
        if (!n) continue;
        const btWheelInfo& w = v.getWheelInfo(i);
        auto& wd = st->wheels[size_t(i)];
        // At ride height the suspension length equals rest length minus sag, so the offset is 0.
        // If a bump shortens it from 0.19 to 0.15, the model rises by 0.04 m.
        float offset = (kRestLength - st->sag) - w.m_raycastInfo.m_suspensionLength;
        if (!w.m_raycastInfo.m_isInContact) offset = -(st->sag + figures.suspensionTravel) * 0.5f;
        n->localPosition.y = wd.baseY + offset;
        Quat yaw = glm::angleAxis(glm::radians(-float(w.m_steering == 0 ? 0 : st->steerAngleDeg)),
                                  Vec3(0, 1, 0));
        Quat spin = glm::angleAxis(float(w.m_rotation), Vec3(1, 0, 0));
        // The rightmost rotation applies first: the model's own pose, then rolling about the axle,
        // then steering. Swapping the last two would make a steered wheel wobble as it rolls.
        n->localRotation = yaw * spin * wd.baseRot;
    }
}

// ---- damage ----

void VehicleController::OnCollisionEnter(const Collision& c) {
    if (!useDamage || !st || c.relativeSpeed < kDentSpeed) return;
    // An impact at 6 m/s gives a depth of 0.11 m, and the 0.3 m cap is reached at 10.75 m/s.
    float depth = std::min(0.04f * (c.relativeSpeed - kDentSpeed) + 0.03f, 0.3f);
    Dent(c.point, c.normal, depth);
}

void VehicleController::Dent(const Vec3& worldPoint, const Vec3& worldDirection, float depth) {
    MeshRenderer* r = st->bodyRenderer.Get();
    if (!r || !r->mesh) return;
    if (!st->dentedBody) {
        st->originalBody = r->mesh;
        // The first dent copies the mesh and switches this renderer to the copy, so other cars
        // using the same mesh keep their shape. Later dents add to that copy.
        st->dentedBody = std::make_shared<Mesh>(*r->mesh);
        r->mesh = st->dentedBody;
    }
    Node& bodyNode = *r->node();
    Vec3 local = bodyNode.InverseTransformPoint(worldPoint);
    Vec3 dir = glm::inverse(bodyNode.rotation()) * worldDirection;
    if (glm::length(dir) < 1e-4f) return;
    dir = glm::normalize(dir);
    float radius = 0.45f + depth * 2;
    auto& verts = st->dentedBody->vertices;
    // The contact point lies on the other shape's surface; start from the nearest vertex.
    float best = 1e9f;
    for (const Vec3& p : verts) best = std::min(best, glm::distance(p, local));
    // A contact over 1.5 m from the nearest vertex is ignored. An empty mesh also ends here, since
    // best keeps its huge start value.
    if (best > 1.5f) return;
    bool changed = false;
    for (Vec3& p : verts) {
        // Measuring from the nearest vertex gives that vertex the full depth, with a quadratic
        // fall-off around it. For a depth of 0.11 the radius is 0.67, and a vertex halfway out
        // moves a quarter as far, 0.0275 m.
        float d = glm::distance(p, local) - best;
        if (d > radius) continue;
        float fall = 1 - d / radius;
        p += dir * (depth * fall * fall);
        changed = true;
    }
    if (!changed) return;
    st->damageTotal += depth;
    st->dentedBody->MarkChanged();
}

void VehicleController::RepairDamage() {
    if (!st) return;
    // The renderer gets the original mesh back before the references are dropped. With both
    // cleared, the next dent starts from a fresh copy.
    if (MeshRenderer* r = st->bodyRenderer.Get(); r && st->originalBody) r->mesh = st->originalBody;
    st->dentedBody.reset();
    st->originalBody.reset();
    st->damageTotal = 0;
}

float VehicleController::damage() const {
    return st ? st->damageTotal : 0;
}

// ---- state ----

float VehicleController::signedSpeed() const {
    // This reads the rigid body and not the Bullet vehicle, so it also works before Build and
    // after Teardown. The sign is negative when moving backwards.
    if (!st || !st->rb) return 0;
    Vec3 fwd = st->rb->rotation() * Vec3(0, 0, 1);
    return glm::dot(st->rb->velocity(), fwd) * kMsToKmh;
}
float VehicleController::speed() const {
    return std::abs(signedSpeed());
}
float VehicleController::engineRpm() const {
    return st ? st->rpm : 0;
}
float VehicleController::maxEngineRpm() const {
    return figures.redlineRpm;
}
float VehicleController::maxSpeed() const {
    return figures.topSpeed;
}
int VehicleController::gear() const {
    return st ? st->gear : 1;
}
int VehicleController::gearCount() const {
    return figures.gearCount();
}

void VehicleController::ChangeGear(int g) {
    if (!st) return;
    int clamped = std::clamp(g, -1, gearCount());
    if (clamped != g) Log::Warning("VehicleController: no gear {} (have -1..{})", g, gearCount());
    // Reverse only from (nearly) standing: the box would not take it at speed.
    if (clamped == -1 && signedSpeed() > 5) return;
    // A manual change takes effect at once. Clearing the timer cancels a pending automatic shift,
    // which would otherwise replace this gear when it ended.
    st->gear = clamped;
    st->shiftTimer = 0;
}

int VehicleController::direction() const {
    float s = signedSpeed();
    // Speeds within 0.5 km/h of zero count as standing, so small physics movement does not flip
    // the direction.
    return s > 0.5f ? 1 : s < -0.5f ? -1 : 0;
}

bool VehicleController::engineRunning() const {
    return st ? st->engineOn : true;
}
void VehicleController::StartEngine() {
    if (st) st->engineOn = true;
}
void VehicleController::KillEngine() {
    // The rpm is not cleared here; Drive lets it run down towards 0 over the following steps.
    if (st) st->engineOn = false;
}
bool VehicleController::braking() const {
    return st && st->brakingNow;
}
bool VehicleController::reversing() const {
    return st && st->gear == -1;
}
float VehicleController::steerAngle() const {
    return st ? st->steerAngleDeg : 0;
}
float VehicleController::smoothedSteer() const {
    return st ? st->steer : 0;
}
bool VehicleController::shifting() const {
    return st && st->shiftTimer > 0;
}
float VehicleController::secondsSinceReset() const {
    return st ? st->sinceReset : 0;
}

int VehicleController::wheelCount() const {
    return st ? int(st->wheels.size()) : 0;
}
Node* VehicleController::wheelNode(int i) const {
    if (!st || i < 0 || i >= int(st->wheels.size())) return nullptr;
    return st->wheels[size_t(i)].node.Get();
}

bool VehicleController::wheelGrounded(int i) const {
    if (!st || !st->vehicle || i < 0 || i >= st->vehicle->getNumWheels()) return false;
    return st->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
}

float VehicleController::wheelSkid(int i) const {
    if (!wheelGrounded(i)) return 0;
    return std::clamp(1.f - float(st->vehicle->getWheelInfo(i).m_skidInfo), 0.f, 1.f);
}

float VehicleController::wheelCompression(int i) const {
    if (!wheelGrounded(i)) return 0;
    const btWheelInfo& w = st->vehicle->getWheelInfo(i);
    // Subtracting the sag makes 0 mean ride height: positive values are compressed further, and
    // negative ones extended although still touching the ground.
    return w.getSuspensionRestLength() - w.m_raycastInfo.m_suspensionLength - st->sag;
}

float VehicleController::rearSlip() const {
    return 0.5f * (wheelSkid(2) + wheelSkid(3));
}

float VehicleController::skidVolume() const {
    if (!st) return 0;
    // The wheel that slides most sets the volume, so one locked wheel is heard in full. A skid of
    // 0.1 or less is silent and about 0.77 reaches full volume.
    float s = 0;
    for (int i = 0; i < wheelCount(); ++i) s = std::max(s, wheelSkid(i));
    if (speed() < 8) s = 0;
    return std::clamp((s - 0.1f) * 1.5f, 0.f, 1.f);
}

// ---- reset ----

void VehicleController::ResetCar() {
    if (!st || !st->rb) return;
    Vec3 from = node()->position();
    Vec3 point = from, forward = node()->forward();
    auto& hint = VehicleRoadHint::Get();
    // The hint can overwrite both point and forward. Without a road the car is set upright where
    // it is, so the position below falls back to from.
    bool onRoad = hint.nearestRoad && hint.nearestRoad(from, point, forward);
    forward.y = 0;
    if (glm::length(forward) < 1e-3f) {
        // Standing on its nose or tail: take the heading from the car's up.
        forward = node()->up();
        forward.y = 0;
        if (glm::length(forward) < 1e-3f) forward = Vec3(0, 0, 1);
    }
    forward = glm::normalize(forward);
    Quat rot = glm::quatLookAtLH(forward, Vec3(0, 1, 0));
    // The 0.4 m lift lets the car settle onto its springs instead of starting with its wheels in
    // the ground.
    Vec3 pos = (onRoad ? point : from) + Vec3(0, 0.4f, 0);
    st->rb->Teleport(pos, rot);
    st->steer = 0;
    st->rpm = engineRunning() ? figures.idleRpm : 0;
    st->shiftTimer = 0;
    // A manual gearbox keeps its gear through a reset. Damage is also kept, as only RepairDamage
    // clears it.
    if (automaticGear) st->gear = 1;
    st->sinceReset = 0;
    if (st->vehicle) st->vehicle->resetSuspension();
}

}  // namespace vorn
