#pragma once
// Vector maths: glm types under the engine's names, plus colours.
#include <algorithm>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace vorn {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // note: glm::quat(w, x, y, z) constructor order
using Mat4 = glm::mat4;

inline Quat QuatIdentity() {
    return Quat(1.f, 0.f, 0.f, 0.f);
}
inline Quat QuatFromEuler(const Vec3& degrees) {
    return Quat(glm::radians(degrees));
}
inline float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
// Critically damped move of current toward target, reaching it in about smoothTime seconds
// without overshoot; velocity carries the motion from call to call. A zero or negative
// deltaTime changes nothing.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 3.4e38f);

struct Color32;

// Linear RGBA colour with float components, usually 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static Color Lerp(const Color& x, const Color& y, float t) {
        t = Clamp01(t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                x.a + (y.a - x.a) * t};
    }
    // "#RRGGBB" or "#RRGGBBAA"; returns fallback for anything else.
    static Color FromHex(const char* hex, Color fallback = White());

    bool operator==(const Color&) const = default;
};

// 8-bit RGBA colour.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    explicit Color32(const Color& c)
        : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}
    Color ToColor() const { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
    static Color32 Lerp(const Color32& x, const Color32& y, float t) {
        t = Clamp01(t);
        auto l = [t](uint8_t p, uint8_t q) { return uint8_t(p + (int(q) - int(p)) * t); };
        return {l(x.r, y.r), l(x.g, y.g), l(x.b, y.b), l(x.a, y.a)};
    }
    bool operator==(const Color32&) const = default;

private:
    static uint8_t ToByte(float v) { return uint8_t(Clamp01(v) * 255.f + 0.5f); }
};

}  // namespace vorn
