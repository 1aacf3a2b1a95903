/*
 * Packs a car's state into a bit stream and unpacks it again. The stream carries flags for the
 * pose and wheels but nothing about the origin or the delay field, so both sides must agree on
 * those. Write and Read must handle the same fields in the same order and widths, since one
 * differing bit shifts everything after it. Sendable screens a state on its values, while Read
 * judges what arrives, including values that no writer would produce.
 */
#include "platform/net/CarStateCodec.h"

#include <fmt/format.h>

#include <cmath>

namespace vorn {
namespace {

// No component but the largest of a unit quaternion can exceed this: two squares of one half
// already sum to 1.
constexpr float kInvSqrt2 = 0.70710678f;

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// Takes 32 bits: a 2-bit index and three 10-bit components. Zero falls between two codes, so the
// identity comes back with about 0.0007 in x, y and z before the reader normalises it.
void CarStateCodec::WriteRotation(BitWriter& out, const Quat& in) {
    Quat q = glm::normalize(in);
    float c[4] = {q.w, q.x, q.y, q.z};
    int largest = 0;
    // On a tie the lower index wins.
    for (int i = 1; i < 4; ++i)
        if (std::fabs(c[i]) > std::fabs(c[largest])) largest = i;
    // q and -q are the same rotation: make the dropped component positive.
    const float sign = c[largest] < 0 ? -1.f : 1.f;
    out.Bits(uint32_t(largest), 2);
    for (int i = 0; i < 4; ++i)
        if (i != largest) out.Unit(c[i] * sign, -kInvSqrt2, kInvSqrt2, ROTATION_BITS);
}

bool CarStateCodec::ReadRotation(BitReader& in, Quat& q) {
    const int largest = int(in.Bits(2));
    float c[4];
    float sum = 0;
    for (int i = 0; i < 4; ++i) {
        if (i == largest) continue;
        c[i] = in.Unit(-kInvSqrt2, kInvSqrt2, ROTATION_BITS);
        sum += c[i] * c[i];
    }
    // Three components of a unit quaternion, none larger than the dropped one.
    if (sum > 1.f + 1e-3f) return false;
    // The sum may pass 1 slightly within the tolerance above, so the root is kept from going
    // negative.
    c[largest] = std::sqrt(std::max(0.f, 1.f - sum));
    for (int i = 0; i < 4; ++i)
        if (i != largest && std::fabs(c[i]) > c[largest] + 2e-3f) return false;
    q = glm::normalize(Quat(c[0], c[1], c[2], c[3]));
    return true;
}

bool CarStateCodec::Sendable(const CarNetState& s, std::string& why) {
    // Must come first: comparisons with NaN are false, so the length and speed tests below would
    // let it through.
    if (!Finite(s.position) || !Finite(s.velocity) || !std::isfinite(s.steerDegrees) ||
        !std::isfinite(s.rotation.w) || !std::isfinite(s.rotation.x) ||
        !std::isfinite(s.rotation.y) || !std::isfinite(s.rotation.z)) {
        why = "a value is not finite";
        return false;
    }
    // Near zero length, the normalisation in WriteRotation would have no meaningful direction to
    // keep.
    if (glm::length(s.rotation) < 0.5f) {
        why = "the rotation is not a rotation";
        return false;
    }
    for (float w : s.wheelOffset)
        if (!std::isfinite(w)) {
            why = "a wheel offset is not finite";
            return false;
        }
    if (glm::length(s.velocity) > MAX_SPEED) {
        why = fmt::format("a speed of {:.0f} m/s", glm::length(s.velocity));
        return false;
    }
    return true;
}

// Without pose, wheels or delay a state is 24 bits. The pose adds 121, the wheels 33 and the delay
// 8, so a full state takes 186 bits.
void CarStateCodec::Write(BitWriter& out, const CarNetState& s, const Vec3& origin, bool pose,
                          bool wheels, bool withDelay) {
    out.Bits(s.timeMs, 16);
    if (withDelay) out.Bits(s.delayMs, 8);
    out.Bool(s.headLights);
    out.Bool(s.highBeam);
    out.Bool(s.braking);
    out.Bool(s.reversing);
    out.Bits(s.indicator & 3u, 2);
    out.Bool(pose);
    if (pose) {
        // An offset of 10.02 m is 320.64 steps, sent as 321 and read as 10.03125. Offsets beyond
        // the range are clamped, not refused.
        const Vec3 p = s.position - origin;
        out.Fixed(p.x, POSITION_STEP, HORIZONTAL_BITS);
        out.Fixed(p.y, POSITION_STEP, VERTICAL_BITS);
        out.Fixed(p.z, POSITION_STEP, HORIZONTAL_BITS);
        WriteRotation(out, s.rotation);
        out.Fixed(s.velocity.x, VELOCITY_STEP, VELOCITY_BITS);
        out.Fixed(s.velocity.y, VELOCITY_STEP, VELOCITY_BITS);
        out.Fixed(s.velocity.z, VELOCITY_STEP, VELOCITY_BITS);
    }
    out.Bool(wheels);
    if (wheels) {
        out.Fixed(s.steerDegrees, STEER_STEP, STEER_BITS);
        for (float w : s.wheelOffset) out.Fixed(w, WHEEL_STEP, WHEEL_BITS);
    }
}

bool CarStateCodec::Read(BitReader& in, CarNetState& s, const Vec3& origin, bool& hadPose,
                         bool& hadWheels, bool withDelay, std::string& why) {
    s.timeMs = uint16_t(in.Bits(16));
    if (withDelay) s.delayMs = uint8_t(in.Bits(8));
    s.headLights = in.Bool();
    s.highBeam = in.Bool();
    s.braking = in.Bool();
    s.reversing = in.Bool();
    s.indicator = uint8_t(in.Bits(2));
    hadPose = in.Bool();
    if (hadPose) {
        Vec3 p;
        p.x = in.Fixed(POSITION_STEP, HORIZONTAL_BITS);
        p.y = in.Fixed(POSITION_STEP, VERTICAL_BITS);
        p.z = in.Fixed(POSITION_STEP, HORIZONTAL_BITS);
        s.position = origin + p;
        if (!ReadRotation(in, s.rotation)) {
            // A truncated stream can also fail the rotation check, so the reader is asked first to
            // give the true reason.
            why = in.failed() ? "the state ends early" : "the rotation is not a unit quaternion";
            return false;
        }
        s.velocity.x = in.Fixed(VELOCITY_STEP, VELOCITY_BITS);
        s.velocity.y = in.Fixed(VELOCITY_STEP, VELOCITY_BITS);
        s.velocity.z = in.Fixed(VELOCITY_STEP, VELOCITY_BITS);
        // Each component can reach about 128 m/s on its own, so the field widths alone do not
        // enforce the limit.
        if (glm::length(s.velocity) > MAX_SPEED) {
            why = fmt::format("a speed of {:.0f} m/s", glm::length(s.velocity));
            return false;
        }
    }
    hadWheels = in.Bool();
    if (hadWheels) {
        s.steerDegrees = in.Fixed(STEER_STEP, STEER_BITS);
        // The field holds a little more than a car steers; the rest is not a car's.
        if (std::fabs(s.steerDegrees) > MAX_STEER) {
            why = fmt::format("a steering angle of {:.1f} degrees", s.steerDegrees);
            return false;
        }
        for (float& w : s.wheelOffset) w = in.Fixed(WHEEL_STEP, WHEEL_BITS);
    }
    // Fields read past the end came back as zeros and may have passed the checks above; the
    // failure flag sticks, so one test here covers them all.
    if (in.failed()) {
        why = "the state ends early";
        return false;
    }
    return true;
}

}  // namespace vorn
