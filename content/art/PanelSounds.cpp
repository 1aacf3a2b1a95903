#include "content/art/PanelSounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "content/art/Sounds.h"

namespace vorn {
namespace {

constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;

struct Noise {
    uint32_t state;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.f - 1.f;
    }
};

std::vector<float> Samples(float seconds) {
    return std::vector<float>(size_t(seconds * float(Sounds::RATE)));
}

float Time(size_t i) {
    return float(i) / float(Sounds::RATE);
}

// A metallic tick at `at` seconds: bright filtered noise with a ringing partial.
void AddClick(std::vector<float>& s, float at, float level, float ring, uint32_t seed) {
    Noise noise{seed};
    float lp = 0;
    const size_t from = size_t(at * float(Sounds::RATE));
    for (size_t i = from; i < s.size(); ++i) {
        const float t = Time(i - from);
        if (t > 0.06f) break;
        lp += (noise.Next() - lp) * 0.5f;
        const float env = std::exp(-t * 120.f);
        s[i] += level * env * (0.6f * lp + 0.4f * std::sin(kTwoPi * ring * t));
    }
}

// The body's thud: a low sine dropping in pitch with dull noise on its front.
void AddThud(std::vector<float>& s, float at, float level, float pitch, float decay,
             uint32_t seed) {
    Noise noise{seed};
    float lp = 0;
    double phase = 0;
    const size_t from = size_t(at * float(Sounds::RATE));
    for (size_t i = from; i < s.size(); ++i) {
        const float t = Time(i - from);
        const float f = pitch * (0.7f + 0.3f * std::exp(-t * 30.f));
        phase += double(kTwoPi) * f / Sounds::RATE;
        lp += (noise.Next() - lp) * 0.06f;
        const float env = std::exp(-t * decay);
        s[i] += level * env * (std::sin(float(phase)) + 1.5f * lp * std::exp(-t * 40.f));
    }
}

std::shared_ptr<AudioClip> Finish(const char* name, std::vector<float> s) {
    // Soft limit, and a few milliseconds of fade at both ends so nothing clicks by accident.
    const size_t edge = std::min<size_t>(s.size() / 4, Sounds::RATE / 200);
    for (size_t i = 0; i < s.size(); ++i) {
        float v = std::tanh(s[i]);
        if (i < edge) v *= float(i) / float(edge);
        if (s.size() - i <= edge) v *= float(s.size() - i - 1) / float(edge);
        s[i] = 0.8f * v;
    }
    return AudioClip::Create(name, 1, Sounds::RATE, std::move(s));
}

std::shared_ptr<AudioClip> MakeDoorOpen() {
    auto s = Samples(0.42f);
    AddClick(s, 0.f, 0.7f, 2600.f, 0x2545F491u);
    AddClick(s, 0.035f, 0.35f, 1900.f, 0x9E3779B9u);
    // The hinge: a narrow squeak whose pitch wavers as the door swings.
    const size_t from = size_t(0.09f * float(Sounds::RATE));
    double phase = 0;
    for (size_t i = from; i < s.size(); ++i) {
        const float t = Time(i - from);
        const float f = 620.f + 90.f * std::sin(kTwoPi * 7.f * t);
        phase += double(kTwoPi) * f / Sounds::RATE;
        const float env = std::min(1.f, t * 25.f) * std::exp(-t * 9.f);
        s[i] += 0.08f * env * (std::sin(float(phase)) + 0.4f * std::sin(float(3 * phase)));
    }
    return Finish("door_open", std::move(s));
}

std::shared_ptr<AudioClip> MakeDoorClose() {
    auto s = Samples(0.38f);
    AddThud(s, 0.f, 0.9f, 85.f, 14.f, 0x68E31DA4u);
    AddClick(s, 0.012f, 0.45f, 2200.f, 0xB5297A4Du);
    return Finish("door_close", std::move(s));
}

std::shared_ptr<AudioClip> MakeLidOpen() {
    auto s = Samples(0.6f);
    AddClick(s, 0.f, 0.6f, 1500.f, 0x1B56C4E9u);
    // The gas struts: a soft hiss that swells and fades as the lid rises.
    Noise noise{0x7F4A7C15u};
    float lp = 0, prev = 0, hp = 0;
    const size_t from = size_t(0.05f * float(Sounds::RATE));
    for (size_t i = from; i < s.size(); ++i) {
        const float t = Time(i - from);
        lp += (noise.Next() - lp) * 0.4f;
        hp = 0.95f * (hp + lp - prev);
        prev = lp;
        const float env = std::sin(std::min(1.f, t / 0.5f) * std::numbers::pi_v<float>);
        s[i] += 0.12f * env * hp;
    }
    return Finish("lid_open", std::move(s));
}

std::shared_ptr<AudioClip> MakeLidClose() {
    auto s = Samples(0.5f);
    AddThud(s, 0.f, 1.f, 70.f, 10.f, 0x3C6EF372u);
    AddClick(s, 0.018f, 0.5f, 1700.f, 0xA54FF53Au);
    return Finish("lid_close", std::move(s));
}

template <typename F>
std::shared_ptr<AudioClip> Cached(std::shared_ptr<AudioClip>& slot, F make) {
    if (!slot) slot = make();
    return slot;
}

}  // namespace

std::shared_ptr<AudioClip> PanelSounds::DoorOpen() {
    static std::shared_ptr<AudioClip> c;
    return Cached(c, MakeDoorOpen);
}
std::shared_ptr<AudioClip> PanelSounds::DoorClose() {
    static std::shared_ptr<AudioClip> c;
    return Cached(c, MakeDoorClose);
}
std::shared_ptr<AudioClip> PanelSounds::LidOpen() {
    static std::shared_ptr<AudioClip> c;
    return Cached(c, MakeLidOpen);
}
std::shared_ptr<AudioClip> PanelSounds::LidClose() {
    static std::shared_ptr<AudioClip> c;
    return Cached(c, MakeLidClose);
}

}  // namespace vorn
