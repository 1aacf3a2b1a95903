#include "multiplayer/NetworkCarController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/physics/Rigidbody.h"
#include "garage/CarTuningController.h"
#include "multiplayer/MultiplayerSpawnController.h"
#include "multiplayer/NetworkObject.h"
#include "multiplayer/PlayerHolder.h"
#include "multiplayer/ProfileHolder.h"
#include "platform/net/LogText.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleLamps.h"

namespace vorn {
namespace {

// The order matters: ApplyWheels steers indices 0 and 1, the front pair, and wheelOffset uses the
// same indices.
constexpr const char* kWheelNames[4] = {"FrontRight", "FrontLeft", "RearRight", "RearLeft"};
// Parts of a state repeat this many sends after they stop changing, so a lost packet or two
// never leaves a copy without the last change.
constexpr int kRepeats = 3;
// How much of the measured clock offset a new sample moves.
constexpr double kOffsetGain = 0.05;
// Extrapolation uses the measured acceleration and turn only this far ahead; past it, straight.
constexpr float kCurveSeconds = 0.3f;
// These cap values measured from two neighbouring states, where a small error divided by a short
// time can grow large.
constexpr float kMaxAcceleration = 12.f;  // m/s^2
constexpr float kMaxTurnRate = 4.f;       // rad/s

Quat SafeNormalize(const Quat& q) {
    float l = glm::length(q);
    return l > 1e-6f ? q / l : QuatIdentity();
}

// Rotation that takes a to b, as a rotation vector (axis times angle).
Vec3 RotationVector(const Quat& a, const Quat& b) {
    Quat d = SafeNormalize(b * glm::inverse(a));
    // q and -q are the same rotation; a positive w selects the short way round, 10 degrees rather
    // than 350.
    if (d.w < 0) d = -d;
    // The sine of half the angle, which scales the vector part to a unit axis. Near zero there is
    // no axis to find, so the result is a zero vector.
    const float s = std::sqrt(std::max(0.f, 1.f - d.w * d.w));
    const float angle = 2.f * std::acos(std::clamp(d.w, -1.f, 1.f));
    if (s < 1e-5f) return Vec3(0.f);
    return Vec3(d.x, d.y, d.z) / s * angle;
}

Quat FromRotationVector(const Vec3& v) {
    const float angle = glm::length(v);
    // A tiny vector has no usable axis, and dividing by its length would give nonsense.
    if (angle < 1e-6f) return QuatIdentity();
    return glm::angleAxis(angle, v / angle);
}

}  // namespace

// clock, when set, replaces real time for both stamping and playback.
double NetworkCarController::Now() const {
    return clock ? clock() : Time::realtimeSinceStartup();
}

// ------------------------------------------------------------------ set-up

void NetworkCarController::OnNetworkInstantiate(bool local, const PlayerHolder& owner,
                                                Node* camera) {
    Node& car = *node();
    Log::Info("Instantiate {}", car.name);
    remote = !local;
    auto* vc = GetComponent<VehicleController>();
    vehicle = Handle<VehicleController>(vc);
    auto* rb = GetComponent<Rigidbody>();
    body = Handle<Rigidbody>(rb);
    if (vc) wheelRadius = vc->figures.wheelRadius;
    if (auto* view = GetComponent<NetworkView>()) {
        // This component's part comes first, then the car's lamps and sounds in scene order.
        view->Observe(this);
        for (auto* c : car.GetComponentsInChildren<Component>(true)) view->Observe(c);
    }
    for (auto* o : car.GetComponentsInChildren<NetworkObject>(true)) o->OnNetworkInstantiate(local);
    // A copy is placed by Update from received states, so physics must not move it as well.
    if (rb) rb->SetKinematic(remote);

    ProfileHolder* plate = car.GetComponentInChildren<ProfileHolder>(true);
    if (remote)
        SetUpRemote(owner, camera);
    else
        FindWheels();
    if (plate) {
        plate->SetNickname(owner.Nickname());
        // A player never sees the board above the own car.
        plate->SetEnabled(remote);
        if (!remote && plate->billboardCanvas) plate->billboardCanvas->SetActive(false);
    }
    for (auto& h : localOnly)
        if (Component* c = h.Get()) c->SetEnabled(local);
    if (vc) vc->SetEnabled(local);
    if (auto* l = GetComponent<VehicleLamps>()) l->externalState = remote;
}

void NetworkCarController::SetUpRemote(const PlayerHolder& owner, Node* camera) {
    Node& car = *node();
    // layersToChange is a bit mask: 0b100 picks the colliders on layer 2.
    if (targetLayer >= 0 && targetLayer < 32 && layersToChange != 0)
        for (auto* c : car.GetComponentsInChildren<Collider>(true))
            if (layersToChange & (1u << uint32_t(c->node()->layer))) c->node()->layer = targetLayer;
    if (auto* spawn = GetComponent<MultiplayerSpawnController>()) spawn->ApplyToRemoteCopy();
    if (auto* tuning = GetComponent<CarTuningController>()) {
        // The owner's look, never written to this device's store.
        tuning->saveInPrefs = false;
        const std::string state = owner.TuningState();
        if (state.empty())
            Log::Info("{} : the owner published no tuning state; default look", car.name);
        else
            tuning->ApplyTuningState(state);
    }
    if (auto* plate = car.GetComponentInChildren<ProfileHolder>(true)) {
        if (camera)
            plate->lookAt = Handle<Node>(camera);
        else
            Log::Warning("{} : Cannot find the vehicle camera!", car.name);
    }
    // The nickname comes from another player, so the joined name goes through Printable before it
    // serves as a node name and in logs.
    car.name = net::Printable(fmt::format("{}_{}", car.name, owner.Nickname()));
    // Comes after the tuning state, because tuning picks the active wheel set.
    FindWheels();
}

// Records the rest pose of the four wheels. A wheel that is not found still gets an entry, with an
// empty handle, so indices keep matching kWheelNames. Run it before ApplyWheels has moved these
// wheels, or a moved pose becomes the rest pose.
void NetworkCarController::FindWheels() {
    wheels.clear();
    Node* root = node()->Find("Wheels");
    Node* set = root;
    // The active wheel set (tuning picks one), or wheels straight under "Wheels".
    if (root && !root->Find(kWheelNames[0]))
        for (auto& child : root->Children())
            if (child->activeSelf() && child->Find(kWheelNames[0])) {
                set = child.get();
                break;
            }
    for (const char* name : kWheelNames) {
        Wheel w;
        if (Node* n = set ? set->Find(name) : nullptr) {
            w.node = Handle<Node>(n);
            w.baseY = n->localPosition.y;
            w.baseRot = n->localRotation;
        }
        wheels.push_back(w);
    }
}

// ------------------------------------------------------------------ owner

CarNetState NetworkCarController::Capture() {
    CarNetState s;
    const Node& car = *node();
    // Only the low 16 bits of the milliseconds are sent, so the stamp wraps every 65.536 s;
    // ApplyStream unwraps it.
    s.timeMs = uint16_t(int64_t(std::floor(Now() * 1000.0)) & 0xFFFF);
    // The delay has to fit in one byte: 300 ms is sent as 255.
    s.delayMs = uint8_t(std::clamp(ownDelaySeconds * 1000.f, 0.f, 255.f));
    s.position = car.position();
    s.rotation = car.rotation();
    Rigidbody* rb = body.Get();
    if (rb && !rb->isKinematic) {
        s.velocity = rb->velocity();
    } else if (lastCaptureTime > 0 && Now() > lastCaptureTime) {
        // Moved by code (a kinematic or bodiless car): the velocity is how it moved.
        s.velocity = (s.position - lastCapturePosition) / float(Now() - lastCaptureTime);
    }
    if (VehicleController* vc = vehicle.Get()) {
        s.steerDegrees =
            std::clamp(vc->steerAngle(), -CarStateCodec::MAX_STEER, CarStateCodec::MAX_STEER);
        // Each wheel's height above its rest pose, as the controller drew it.
        for (size_t i = 0; i < wheels.size() && i < 4; ++i)
            if (const Node* n = wheels[i].node.Get())
                s.wheelOffset[i] = std::clamp(n->localPosition.y - wheels[i].baseY, -0.3f, 0.3f);
        s.headLights = vc->headLights;
        s.highBeam = vc->highBeam;
        s.braking = vc->braking();
        s.reversing = vc->reversing();
        s.indicator = uint8_t(int(vc->indicator) & 3);
    }
    // Kept for the velocity of a car moved by code: 0.5 m in 0.05 s gives 10 m/s.
    lastCapturePosition = s.position;
    lastCaptureTime = Now();
    return s;
}

void NetworkCarController::WriteStream(BitWriter& out, const StreamContext& c) {
    CarNetState s = Capture();
    std::string why;
    if (!CarStateCodec::Sendable(s, why)) {
        // Nothing false goes out; the copies keep the last good state.
        Log::Warning("{} : not sending the car's pose: {}", node()->name, why);
        // The car is reported standing at the last sent pose; zero velocity keeps copies from
        // extrapolating onwards.
        s.position = sent.position;
        s.rotation = sent.rotation;
        s.velocity = Vec3(0.f);
        s.steerDegrees = 0;
        s.wheelOffset = {};
    }
    // sent holds what was last written, not last captured, so slow drift adds up until it passes a
    // limit. The rotation limit is about half a degree, and fabs treats q and -q as equal.
    const bool poseChanged = glm::length(s.position - sent.position) > 0.01f ||
                             std::fabs(glm::dot(s.rotation, sent.rotation)) < 0.99999f ||
                             glm::length(s.velocity - sent.velocity) > 0.03f;
    bool wheelsChanged = std::fabs(s.steerDegrees - sent.steerDegrees) > 0.1f;
    for (size_t i = 0; i < 4; ++i)
        wheelsChanged |= std::fabs(s.wheelOffset[i] - sent.wheelOffset[i]) > 0.005f;
    // The last change is written with the counter at 0 and repeated at 1 and 2; at 3 the part is
    // left out. A full state carries both parts whatever the counters say.
    poseQuiet = poseChanged ? 0 : poseQuiet + 1;
    wheelsQuiet = wheelsChanged ? 0 : wheelsQuiet + 1;
    const bool pose = c.full || poseQuiet < kRepeats;
    const bool wheelsToo = c.full || wheelsQuiet < kRepeats;
    CarStateCodec::Write(out, s, c.origin, pose, wheelsToo, c.full);
    if (pose) {
        sent.position = s.position;
        sent.rotation = s.rotation;
        sent.velocity = s.velocity;
    }
    if (wheelsToo) {
        sent.steerDegrees = s.steerDegrees;
        sent.wheelOffset = s.wheelOffset;
    }
}

// ------------------------------------------------------------------ reader

bool NetworkCarController::ReadStream(BitReader& in, const StreamContext& c, std::string& why) {
    // Starting from last lets a packet that omits a part keep the previous values, and last stays
    // untouched if the packet is refused.
    staged = last;
    if (!CarStateCodec::Read(in, staged, c.origin, stagedPose, stagedWheels, c.full, why))
        return false;
    if (c.full && !(stagedPose && stagedWheels)) {
        why = "a whole state without the car's pose";
        return false;
    }
    // The parts left out would otherwise be filled from a last that no owner ever sent.
    if (!haveLast && !c.full) {
        why = "a partial state before any whole one";
        return false;
    }
    const Vec3& p = staged.position;
    if (stagedPose && (p.x < boundsMin.x || p.y < boundsMin.y || p.z < boundsMin.z ||
                       p.x > boundsMax.x || p.y > boundsMax.y || p.z > boundsMax.z)) {
        why = fmt::format("position {:.0f},{:.0f},{:.0f} is far outside the town", p.x, p.y, p.z);
        return false;
    }
    return true;
}

void NetworkCarController::ApplyStream() {
    const double now = Now();
    // The owner's stamp, unwrapped into seconds on its clock.
    if (!haveLast) {
        stampBase = staged.timeMs / 1000.0;
    } else {
        // The signed 16-bit difference carries the stamp over its wrap: from 65530 to 10 is +16
        // ms. An older packet gives a negative step. This holds for gaps of up to 32.767 s.
        const int16_t step = int16_t(uint16_t(staged.timeMs - lastStamp));
        stampBase += step / 1000.0;
    }
    lastStamp = staged.timeMs;
    const double ownerTime = stampBase;
    // The stamp fields have already moved to this packet, so the next step is measured from it;
    // last and the buffer keep the newer state.
    if (!buffer.empty() && ownerTime <= buffer.back().ownerTime) return;  // reordered: older

    // Clock mapping: arrival minus stamp is the clocks' difference plus the trip; the trip is
    // the owner's delay to the server, the wait there for its tick and ours from it.
    const double sample = now - ownerTime;
    // The first sample, or one more than 2 s off, is taken whole. Otherwise a sample 100 ms high
    // moves the offset by just 5 ms, which evens out jitter.
    if (!clockKnown || std::fabs(sample - offset) > 2.0) {
        offset = sample;
        clockKnown = true;
    } else {
        offset += (sample - offset) * kOffsetGain;
    }
    oneWay = staged.delayMs / 1000.0 + serverHoldSeconds + ownDelaySeconds;

    Vec3 before{0.f};
    Quat beforeRot = QuatIdentity();
    // Target is asked before and after the new state joins the buffer, so the difference is what
    // that state changes.
    const bool hadTarget = drawnOnce && Target(now, before, beforeRot);

    // Owner times rise strictly along the buffer because older packets returned above; the search
    // in Target depends on it.
    buffer.push_back({ownerTime, staged});
    while (buffer.size() > 8) buffer.pop_front();
    last = staged;
    haveLast = true;
    selfPos = staged.position;
    selfRot = staged.rotation;
    rigVelocity = staged.velocity;
    updateTime = now;

    if (!hadTarget) return;
    Vec3 after{0.f};
    Quat afterRot = QuatIdentity();
    Target(now, after, afterRot);
    // The drawn car stays where it was; the difference fades. A jump is shown as a jump.
    positionError += before - after;
    // Solves new error * after = old error * before, so the drawn rotation does not change at this
    // moment.
    rotationError = SafeNormalize(rotationError * beforeRot * glm::inverse(afterRot));
    if (glm::length(positionError) > DISTANCE_TRESHOLD) {
        positionError = Vec3(0.f);
        rotationError = QuatIdentity();
    }
}

// Gives the pose without the fading error that Update adds. With an empty buffer it returns false
// and leaves the outputs alone.
bool NetworkCarController::Target(double now, Vec3& position, Quat& rotation) const {
    if (buffer.empty()) return false;
    const double t = now - ClockOffset();  // the owner's clock now
    const Received& b = buffer.back();
    // Between two received states: Hermite along both velocities.
    if (t < b.ownerTime && buffer.size() >= 2) {
        for (size_t i = buffer.size() - 1; i > 0; --i) {
            const Received& a = buffer[i - 1];
            const Received& c = buffer[i];
            if (t < a.ownerTime) continue;
            // The velocities are multiplied by span because the curve runs over u from 0 to 1, not
            // over seconds. At u = 0.5 both positions weigh 0.5 and the velocities weigh span / 8
            // and -span / 8.
            const float span = float(c.ownerTime - a.ownerTime);
            const float u = span > 0 ? float(t - a.ownerTime) / span : 1.f;
            const float u2 = u * u, u3 = u2 * u;
            position = (2 * u3 - 3 * u2 + 1) * a.state.position +
                       (u3 - 2 * u2 + u) * span * a.state.velocity +
                       (-2 * u3 + 3 * u2) * c.state.position + (u3 - u2) * span * c.state.velocity;
            rotation = glm::slerp(a.state.rotation, c.state.rotation, u);
            return true;
        }
    }
    // Late: on along the velocity, bending with the last measured acceleration and turn.
    const float age = float(std::clamp(t - b.ownerTime, 0.0, double(maxExtrapolationSeconds)));
    Vec3 accel{0.f};
    Vec3 turn{0.f};
    if (buffer.size() >= 2) {
        const Received& a = buffer[buffer.size() - 2];
        const float dt = float(b.ownerTime - a.ownerTime);
        if (dt > 1e-3f && dt < 0.5f) {
            accel = (b.state.velocity - a.state.velocity) / dt;
            if (glm::length(accel) > kMaxAcceleration)
                accel = glm::normalize(accel) * kMaxAcceleration;
            turn = RotationVector(a.state.rotation, b.state.rotation) / dt;
            if (glm::length(turn) > kMaxTurnRate) turn = glm::normalize(turn) * kMaxTurnRate;
        }
    }
    const float curve = std::min(age, kCurveSeconds);
    // After curve seconds the speed gained is kept and the path runs straight. With 10 m/s^2 and
    // an age of 0.5 s, curve is 0.3 s and the acceleration adds 0.45 + 0.6 = 1.05 m.
    position = b.state.position + b.state.velocity * age + 0.5f * accel * curve * curve +
               accel * curve * (age - curve);
    rotation = SafeNormalize(FromRotationVector(turn * curve) * b.state.rotation);
    // Too long without news: back to the last known place, and hold it.
    if (glm::length(position - b.state.position) > DISTANCE_TRESHOLD) {
        position = b.state.position;
        rotation = b.state.rotation;
    }
    return true;
}

void NetworkCarController::Update() {
    if (!remote || buffer.empty()) return;
    const float dt = Time::deltaTime;
    Vec3 p{0.f};
    Quat q = QuatIdentity();
    Target(Now(), p, q);
    if (drawnOnce) {
        positionError *= std::max(0.f, 1.f - dt * CHASIS_POSITION_CHANGE_SPEED);
        rotationError = SafeNormalize(
            glm::slerp(rotationError, QuatIdentity(), std::min(1.f, dt * CHASIS_ROTATION_SPEED)));
    }
    drawnOnce = true;
    stepClock = Now();
    node()->SetPosition(p + positionError);
    node()->SetRotation(SafeNormalize(rotationError * q));
    if (VehicleController* vc = vehicle.Get()) {
        // The copy's lamps read these; its controller does not run.
        vc->headLights = last.headLights;
        vc->highBeam = last.highBeam;
        vc->indicator = IndicatorState(last.indicator & 3);
    }
    if (auto* l = GetComponent<VehicleLamps>()) {
        l->externalBrake = last.braking;
        l->externalReverse = last.reversing;
    }
    ApplyWheels(dt);
}

void NetworkCarController::FixedUpdate() {
    // The physics steps of a slow frame each move the copy's body its share of the way. Moved
    // once a frame, its body would cover a whole frame's motion in one step and hit whatever it
    // touches with that speed: a car nudged at walking pace would be flung down the street.
    if (!remote || buffer.empty() || !drawnOnce || !body.Get()) return;
    const double now = Now();
    stepClock = std::clamp(stepClock + double(Time::fixedDeltaTime),
                           now - double(Time::unscaledDeltaTime), now);
    Vec3 p{0.f};
    Quat q = QuatIdentity();
    Target(stepClock, p, q);
    node()->SetPosition(p + positionError);
    node()->SetRotation(SafeNormalize(rotationError * q));
}

void NetworkCarController::ApplyWheels(float dt) {
    // Shared by steering and suspension; the cap of 1 makes a long frame land on the received
    // value instead of passing it.
    const float t = std::min(1.f, dt * WHEEL_ROTATION_SPEED);
    steerShown += (last.steerDegrees - steerShown) * t;
    const Vec3 forward = node()->rotation() * Vec3(0, 0, 1);
    // Rolling without slip: 10 m/s on a 0.3 m radius is 33.3 rad/s, negative in reverse. The floor
    // of 0.05 avoids dividing by a zero radius.
    spin += glm::dot(rigVelocity, forward) / std::max(0.05f, wheelRadius) * dt;
    // Whole turns are dropped so the float keeps its precision on a long drive.
    spin = std::fmod(spin, 6.2831853f);
    for (size_t i = 0; i < wheels.size() && i < 4; ++i) {
        Node* n = wheels[i].node.Get();
        if (!n) continue;
        offsetShown[i] += (last.wheelOffset[i] - offsetShown[i]) * t;
        n->localPosition.y = wheels[i].baseY + offsetShown[i];
        const Quat yaw = glm::angleAxis(glm::radians(i < 2 ? -steerShown : 0.f), Vec3(0, 1, 0));
        // Applied from right to left: rest pose, spin about the axle, then steering, so a steered
        // wheel still rolls about its own axle.
        n->localRotation = yaw * glm::angleAxis(spin, Vec3(1, 0, 0)) * wheels[i].baseRot;
    }
}

}  // namespace vorn
