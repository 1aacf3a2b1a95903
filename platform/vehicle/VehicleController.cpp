// Set-up, inputs and reset of the car's driving model; the step itself is in VehicleDrive.cpp.
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/MeshRenderer.h"
#include "platform/vehicle/VehicleControllerInternal.h"

namespace vorn {

using namespace vehicle_detail;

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
