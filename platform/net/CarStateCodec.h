#pragma once
// The packed state of a networked car: what the owner's simulation produces and a remote copy
// needs to draw it. Positions are relative to the room's origin in 1/32 m steps, rotations as
// the three smallest quaternion components, velocities in 1/16 m/s, the wheels as the steering
// angle and each wheel's suspension offset (spin follows from the speed on the reader's side),
// the lamps as bits. A moving car costs about 22 bytes a state instead of 38 floats.
//
// A state may leave out the body pose or the wheels (a car parked for a while); the reader keeps
// what it had. Read checks every field and refuses the whole state with a reason.
#include <array>
#include <cstdint>
#include <string>

#include "engine/Math.h"
#include "platform/net/BitPack.h"

namespace vorn {

struct CarNetState {
    uint16_t timeMs = 0;  // the owner's clock when the state was taken, wrapping
    uint8_t delayMs = 0;  // the owner's one-way delay to the server, 0..255 ms
    Vec3 position{0.f};   // world
    Quat rotation = QuatIdentity();
    Vec3 velocity{0.f};                  // m/s, world
    float steerDegrees = 0;              // front road wheels, + right
    std::array<float, 4> wheelOffset{};  // metres above the rest pose: FR, FL, RR, RL
    bool headLights = false, highBeam = false, braking = false, reversing = false;
    uint8_t indicator = 0;  // IndicatorState: off, left, right, all
};

class CarStateCodec {
public:
    static constexpr float POSITION_STEP = 1.f / 32.f;
    static constexpr int HORIZONTAL_BITS = 19;  // +-8192 m
    static constexpr int VERTICAL_BITS = 15;    // +-512 m
    static constexpr int ROTATION_BITS = 10;
    static constexpr float VELOCITY_STEP = 1.f / 16.f;
    static constexpr int VELOCITY_BITS = 12;  // +-128 m/s
    static constexpr float STEER_STEP = 0.25f;
    static constexpr int STEER_BITS = 9;  // +-64 degrees
    static constexpr float WHEEL_STEP = 0.01f;
    static constexpr int WHEEL_BITS = 6;       // +-0.32 m
    static constexpr float MAX_SPEED = 100.f;  // m/s; faster is not a car
    static constexpr float MAX_STEER = 45.f;

    // `origin` is the room's origin: positions go relative to it. `pose` and `wheels` false
    // leave those parts out (the reader keeps its own).
    static void Write(BitWriter& out, const CarNetState& s, const Vec3& origin, bool pose,
                      bool wheels, bool withDelay);
    // Fills the parts present; false with `why` on any field out of range (then `s` may be half
    // written: read into a copy).
    static bool Read(BitReader& in, CarNetState& s, const Vec3& origin, bool& hadPose,
                     bool& hadWheels, bool withDelay, std::string& why);
    // A state's values can be sent at all (finite, speeds a car can have).
    static bool Sendable(const CarNetState& s, std::string& why);

    static void WriteRotation(BitWriter& out, const Quat& q);
    static bool ReadRotation(BitReader& in, Quat& q);
};

}  // namespace vorn
