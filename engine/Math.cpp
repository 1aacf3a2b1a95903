/*
 * Implements the smoothing step and the hex colour parser declared in the header.
 */
#include "engine/Math.h"

#include <cstring>

namespace vorn {

// With current 0, target 10, velocity 0, smoothTime 1 and deltaTime 0.5, x is 1 and decay about
// 0.368, giving about 2.63 and a velocity of about 7.37.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    // Written as a negation so that NaN also returns here.
    if (!(deltaTime > 0.f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    // The spring's exact decay, by its series to the third order.
    const float omega = 2.f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maxChange = maxSpeed * smoothTime;
    // Limits the distance chased, and so the speed; goal is then nearer than target.
    const float change = std::clamp(current - target, -maxChange, maxChange);
    const float goal = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float out = goal + (change + temp) * decay;
    // Never past the target.
    if ((target - current > 0.f) == (out > target)) {
        out = target;
        velocity = 0.f;
    }
    return out;
}

Color Color::FromHex(const char* hex, Color fallback) {
    if (!hex || hex[0] != '#') return fallback;
    size_t n = std::strlen(hex + 1);
    if (n != 6 && n != 8) return fallback;
    // Alpha starts at 255 for the six-digit form: "#FF8000" gives 255, 128, 0, 255.
    uint8_t v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n / 2; ++i) {
        int byte = 0;
        for (int k = 0; k < 2; ++k) {
            char c = hex[1 + i * 2 + k];
            int d = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
            if (d < 0) return fallback;
            byte = byte * 16 + d;
        }
        v[i] = uint8_t(byte);
    }
    return Color32(v[0], v[1], v[2], v[3]).ToColor();
}

}  // namespace vorn
