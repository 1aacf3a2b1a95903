#include "content/art/Sounds.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/Resources.h"

namespace vorn {
namespace {

constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;

// Deterministic noise so every run sounds the same.
struct Noise {
    uint32_t state = 0x9E3779B9u;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.f - 1.f;
    }
};

std::shared_ptr<AudioClip> Make(const char* name, std::vector<float> samples) {
    return AudioClip::Create(name, 1, Sounds::RATE, std::move(samples));
}

// Soft saturation: keeps rich tones from clipping harshly.
float Saturate(float x) {
    return std::tanh(x);
}

std::shared_ptr<AudioClip> MakeClick() {
    const int n = Sounds::RATE * 40 / 1000;
    std::vector<float> s(static_cast<size_t>(n));
    Noise noise;
    float lp = 0;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / Sounds::RATE;
        const float env = std::exp(-t * 160.f);
        lp += (noise.Next() - lp) * 0.35f;  // dull the noise into a tap
        const float tone = std::sin(kTwoPi * 1800.f * t) * std::exp(-t * 90.f);
        s[size_t(i)] = 0.5f * env * lp + 0.35f * tone;
    }
    return Make("click", std::move(s));
}

std::shared_ptr<AudioClip> MakeHorn() {
    // 400 Hz and 500 Hz share a 10 ms period: half a second holds 50 of them.
    const int n = Sounds::RATE / 2;
    std::vector<float> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / Sounds::RATE;
        float v = 0;
        for (float f : {400.f, 500.f})
            for (int h = 1; h <= 5; h += 2) v += std::sin(kTwoPi * f * float(h) * t) / float(h);
        s[size_t(i)] = 0.35f * Saturate(1.6f * v);
    }
    return Make("horn", std::move(s));
}

std::shared_ptr<AudioClip> MakeEngineLoop() {
    // Idle at 25 Hz firing: one second holds whole cycles of every harmonic. The rumble noise is
    // made one second longer than needed and its extra tail cross-faded into its start, so it
    // repeats seamlessly too.
    const int n = Sounds::RATE;
    const int fade = Sounds::RATE / 10;
    std::vector<float> rumble(static_cast<size_t>(n + fade));
    Noise noise;
    float lp = 0;
    for (auto& r : rumble) {
        lp += (noise.Next() - lp) * 0.04f;
        r = lp;
    }
    for (int i = 0; i < fade; ++i) {
        const float w = float(i) / float(fade);
        rumble[size_t(i)] = rumble[size_t(i)] * w + rumble[size_t(n + i)] * (1 - w);
    }
    std::vector<float> s(static_cast<size_t>(n));
    const float amps[] = {1.f, 0.6f, 0.45f, 0.3f, 0.2f, 0.12f};
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / Sounds::RATE;
        float v = 0;
        for (int h = 0; h < 6; ++h)
            v += amps[h] * std::sin(kTwoPi * 25.f * float(h + 1) * t + float(h));
        // Each firing pulses the level, as cylinders do.
        const float pulse = 0.75f + 0.25f * std::sin(kTwoPi * 50.f * t);
        s[size_t(i)] = 0.3f * Saturate(pulse * (0.8f * v + 2.5f * rumble[size_t(i)]));
    }
    return Make("engine_loop", std::move(s));
}

std::shared_ptr<AudioClip> MakeSiren() {
    // f(t) = 950 - 350 cos(2 pi t / T): the cosine integrates to zero over the period, so the
    // phase advances by exactly 950 * T cycles and the loop closes.
    constexpr float T = 2.f;
    const int n = int(T * Sounds::RATE);
    std::vector<float> s(static_cast<size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / Sounds::RATE;
        const float f = 950.f - 350.f * std::cos(kTwoPi * t / T);
        const float v = std::sin(float(phase)) + 0.3f * std::sin(float(3 * phase));
        s[size_t(i)] = 0.3f * Saturate(1.4f * v);
        phase += double(kTwoPi) * f / Sounds::RATE;
    }
    return Make("siren", std::move(s));
}

std::shared_ptr<AudioClip> MakeCoin() {
    const int n = Sounds::RATE * 45 / 100;
    const int split = Sounds::RATE * 8 / 100;
    std::vector<float> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const bool second = i >= split;
        const float t = float(second ? i - split : i) / Sounds::RATE;
        const float f = second ? 1318.5f : 987.8f;  // B5 then E6
        const float env = second ? std::exp(-t * 7.f) : 1.f;
        const float attack = std::min(1.f, t * 400.f);
        const float v = std::sin(kTwoPi * f * t) + 0.25f * std::sin(kTwoPi * 2 * f * t);
        s[size_t(i)] = 0.3f * attack * env * v;
    }
    return Make("coin", std::move(s));
}

std::shared_ptr<AudioClip> MakeTyreSkid() {
    // A band of noise around 1-2 kHz with a slow judder, the squeal of rubber sliding. Half a
    // second, the tail cross-faded into the start so the loop has no seam.
    const int n = Sounds::RATE / 2;
    const int fade = Sounds::RATE / 20;
    std::vector<float> raw(static_cast<size_t>(n + fade));
    Noise noise;
    float lp = 0, hp = 0, prev = 0;
    for (int i = 0; i < n + fade; ++i) {
        const float t = float(i) / Sounds::RATE;
        lp += (noise.Next() - lp) * 0.3f;
        hp = 0.92f * (hp + lp - prev);
        prev = lp;
        const float squeal = std::sin(kTwoPi * 1400.f * t + 3.f * std::sin(kTwoPi * 6.f * t));
        raw[size_t(i)] = 0.6f * hp + 0.25f * squeal * (0.6f + 0.4f * std::sin(kTwoPi * 12.f * t));
    }
    for (int i = 0; i < fade; ++i) {
        const float w = float(i) / float(fade);
        raw[size_t(i)] = raw[size_t(i)] * w + raw[size_t(n + i)] * (1 - w);
    }
    raw.resize(static_cast<size_t>(n));
    for (auto& v : raw) v = 0.35f * Saturate(2.f * v);
    return Make("tyre_skid", std::move(raw));
}

template <typename F>
std::shared_ptr<AudioClip> Cached(std::shared_ptr<AudioClip>& slot, F make) {
    if (!slot) slot = make();
    return slot;
}

}  // namespace

std::shared_ptr<AudioClip> Sounds::Click() {
    static std::shared_ptr<AudioClip> c;
    return Cached(c, MakeClick);
}
std::shared_ptr<AudioClip> Sounds::Horn() {
    static std::shared_ptr<AudioClip> c;
    return Cached(c, MakeHorn);
}

std::shared_ptr<AudioClip> Sounds::TyreSkid() {
    static std::shared_ptr<AudioClip> c;
    return Cached(c, MakeTyreSkid);
}

std::shared_ptr<AudioClip> Sounds::EngineLoop() {
    static std::shared_ptr<AudioClip> c;
    return Cached(c, MakeEngineLoop);
}
std::shared_ptr<AudioClip> Sounds::Siren() {
    static std::shared_ptr<AudioClip> c;
    return Cached(c, MakeSiren);
}
std::shared_ptr<AudioClip> Sounds::Coin() {
    static std::shared_ptr<AudioClip> c;
    return Cached(c, MakeCoin);
}

void Sounds::Register() {
    Resources::RegisterFactory<AudioClip>("Sounds/click", [] { return Click(); });
    Resources::RegisterFactory<AudioClip>("Sounds/horn", [] { return Horn(); });
    Resources::RegisterFactory<AudioClip>("Sounds/engine_loop", [] { return EngineLoop(); });
    Resources::RegisterFactory<AudioClip>("Sounds/tyre_skid", [] { return TyreSkid(); });
    Resources::RegisterFactory<AudioClip>("Sounds/siren", [] { return Siren(); });
    Resources::RegisterFactory<AudioClip>("Sounds/coin", [] { return Coin(); });
}

}  // namespace vorn
