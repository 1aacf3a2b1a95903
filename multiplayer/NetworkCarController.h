#pragma once
// A car of the room. On its owner's device it is the real car (full simulation) and packs its
// state once per send: body pose and velocity, steering and suspension, lamps. On every other
// device it is a kinematic copy that draws the owner's car where it is now: it keeps the last
// received states, maps the owner's clock onto this one (the stream carries the owner's time
// and delay to the server), interpolates between states when it can and extrapolates along the
// velocity when the next one is late. Corrections fade out (CHASIS_POSITION_CHANGE_SPEED,
// CHASIS_ROTATION_SPEED) instead of the copy chasing the owner, so it does not lag behind at
// speed; a correction beyond DISTANCE_TRESHOLD is a jump, shown as one.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "multiplayer/NetworkView.h"
#include "platform/net/CarStateCodec.h"
#include "platform/net/INetworked.h"

namespace vorn {

class PlayerHolder;
class ProfileHolder;
class Rigidbody;
class VehicleController;

class NetworkCarController : public Behaviour<NetworkCarController>,
                             public INetworkStream,
                             public INetworked {
public:
    static constexpr float WHEEL_ROTATION_SPEED = 10.f;
    static constexpr float CHASIS_ROTATION_SPEED = 4.f;
    static constexpr float CHASIS_POSITION_CHANGE_SPEED = 4.f;
    static constexpr float DISTANCE_TRESHOLD = 5.f;

    uint32_t layersToChange = 0;  // colliders on these layers go to targetLayer on copies
    int targetLayer = -2;         // no valid layer: the scene sets one
    // Components that run only on the owner's device (fuel, gauges).
    std::vector<Handle<Component>> localOnly;
    // States placing the car outside this box (the town and a margin) are dropped.
    Vec3 boundsMin{-4000.f, -200.f, -4000.f}, boundsMax{4000.f, 500.f, 4000.f};
    float maxExtrapolationSeconds = 1.f;
    // Half of this device's round trip to the server, kept up to date by the room's objects.
    float ownDelaySeconds = 0.f;
    float serverHoldSeconds = 0.01f;  // states wait this long at the server for its tick
    // The clock states are stamped and read with; the real-time clock unless a test sets one.
    std::function<double()> clock;

    // Last received values (world).
    Vec3 selfPos{0.f};
    Quat selfRot = QuatIdentity();
    Vec3 rigVelocity{0.f};
    double updateTime = 0;  // when the last state arrived, on `clock`

    // The room made the car: set it up as the owner's or as a copy with the owner's look.
    // `camera` is the node the name board turns to; null: none (logged).
    void OnNetworkInstantiate(bool local, const PlayerHolder& owner, Node* camera);

    void Update() override;
    void FixedUpdate() override;
    void WriteStream(BitWriter& out, const StreamContext& context) override;
    bool ReadStream(BitReader& in, const StreamContext& context, std::string& why) override;
    void ApplyStream() override;

    bool isRemote() const { return remote; }
    bool hasState() const { return !buffer.empty(); }
    // Where the copy wants the car now (before corrections fade), for tests and the harness.
    bool Target(double now, Vec3& position, Quat& rotation) const;
    const CarNetState& latest() const { return last; }
    // Seconds to add to a received stamp to get this device's clock.
    double ClockOffset() const { return offset - oneWay; }

private:
    struct Received {
        double ownerTime = 0;  // seconds on the owner's clock
        CarNetState state;
    };
    double Now() const;
    CarNetState Capture();
    void SetUpRemote(const PlayerHolder& owner, Node* camera);
    void ApplyWheels(float dt);
    void FindWheels();

    bool remote = false;
    std::deque<Received> buffer;
    CarNetState last;  // newest good state (all parts filled)
    bool haveLast = false;
    // Writer side: what went out and how long things stayed the same.
    CarNetState sent;
    int poseQuiet = 0, wheelsQuiet = 0;
    Vec3 lastCapturePosition{0.f};
    double lastCaptureTime = 0;
    // Reader side, staged by ReadStream until the whole state is good.
    CarNetState staged;
    bool stagedPose = false, stagedWheels = false;
    // Clock mapping.
    bool clockKnown = false;
    double offset = 0;  // smoothed (arrival - owner stamp), seconds
    double oneWay = 0;  // owner to here through the server, seconds
    double stampBase = 0;
    uint16_t lastStamp = 0;
    // Drawn pose = target + fading correction.
    Vec3 positionError{0.f};
    Quat rotationError = QuatIdentity();
    bool drawnOnce = false;
    double stepClock = 0;  // the time the last physics step drew the copy at, on `clock`
    // Wheels of the copy.
    struct Wheel {
        Handle<Node> node;
        float baseY = 0;
        Quat baseRot = QuatIdentity();
    };
    std::vector<Wheel> wheels;
    float wheelRadius = 0.33f;
    float steerShown = 0, spin = 0;
    float offsetShown[4] = {0, 0, 0, 0};
    Handle<VehicleController> vehicle;
    Handle<Rigidbody> body;
    std::vector<Handle<Component>> lamps;
};

}  // namespace vorn
