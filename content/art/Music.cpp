#include "content/art/Music.h"

#include <cmath>
#include <numbers>
#include <string>

#include "engine/Resources.h"

namespace vorn {
namespace {

constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;

float Midi(int note) {
    return 440.f * std::pow(2.f, float(note - 69) / 12.f);
}

// A sine by table: the loops take tens of millions of samples of oscillators.
struct SineTable {
    static constexpr int N = 4096;
    float v[N + 1];
    SineTable() {
        for (int i = 0; i <= N; ++i) v[i] = std::sin(kTwoPi * float(i) / N);
    }
    float operator()(float phase) const {  // phase in cycles
        phase -= std::floor(phase);
        const float x = phase * N;
        const int i = int(x);
        return v[i] + (v[i + 1] - v[i]) * (x - float(i));
    }
};

// One loop: a chord progression of four bars, played twice; a pad holds the chord, the bass
// pulses its root in eighths, an arpeggio walks the chord in sixteenths and a soft hat ticks.
struct Song {
    float bpm;
    int chords[4][3];  // MIDI notes of each bar's chord
    int bassOctaveDrop;
    float arpLevel;
};

const Song SONGS[] = {
    {96.f, {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}}, 24, 0.10f},   // Am F C G
    {84.f, {{50, 53, 57}, {46, 50, 53}, {53, 57, 60}, {48, 52, 55}}, 24, 0.08f},   // Dm Bb F C
    {108.f, {{52, 55, 59}, {48, 52, 55}, {55, 59, 62}, {50, 54, 57}}, 24, 0.12f},  // Em C G D
};

std::shared_ptr<AudioClip> MakeLoop(const Song& song, int index) {
    const float beat = 60.f / song.bpm;
    const float bar = 4.f * beat;
    const int bars = 8;
    const int n = int(std::lround(bar * bars * Music::RATE));
    std::vector<float> s(size_t(n), 0.f);
    static const SineTable sine;
    uint32_t noise = 0x2545F491u + uint32_t(index);
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / Music::RATE;
        const int b = int(t / bar) % bars;
        const int* chord = song.chords[b % 4];
        const float inBar = std::fmod(t, bar);
        // Pad: three detuned saws per chord note, softened by a slow swell within the bar.
        float pad = 0.f;
        for (int k = 0; k < 3; ++k) {
            const float f = Midi(chord[k]);
            for (float detune : {0.997f, 1.003f}) {
                const float cycles = t * f * detune;
                const float ph = cycles - std::floor(cycles);
                pad += (2.f * ph - 1.f) * 0.5f + sine(cycles);
            }
        }
        const float swell = 0.6f + 0.4f * sine(0.5f * inBar / bar);
        pad *= 0.018f * swell;
        // Bass: the root in eighths with a quick pluck.
        const float eighth = beat / 2.f;
        const float inEighth = std::fmod(t, eighth);
        const float bassF = Midi(chord[0] - song.bassOctaveDrop);
        const float bass = 0.22f * std::exp(-inEighth * 9.f) * std::tanh(2.5f * sine(bassF * t));
        // Arpeggio in sixteenths: up the chord and an octave.
        const float sixteenth = beat / 4.f;
        const int step = int(t / sixteenth);
        const float inStep = std::fmod(t, sixteenth);
        const int arpNotes[4] = {chord[0] + 12, chord[1] + 12, chord[2] + 12, chord[0] + 24};
        const float arpF = Midi(arpNotes[step % 4]);
        const float arp = song.arpLevel * std::exp(-inStep * 14.f) *
                          (sine(arpF * t) + 0.3f * sine(2.f * arpF * t));
        // Hat on the off-beats: a short burst of high noise.
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const float white = float(noise) / 2147483648.f - 1.f;
        const float inBeat = std::fmod(t + beat / 2.f, beat);
        const float hat = 0.05f * white * std::exp(-inBeat * 60.f);
        s[size_t(i)] = std::tanh(pad + bass + arp + hat);
    }
    // Fade the first and last few milliseconds so the loop point never clicks.
    const int edge = Music::RATE / 200;
    for (int i = 0; i < edge && i < n; ++i) {
        const float g = float(i) / float(edge);
        s[size_t(i)] *= g;
        s[size_t(n - 1 - i)] *= g;
    }
    return AudioClip::Create("music_loop_" + std::to_string(index), 1, Music::RATE, std::move(s));
}

}  // namespace

std::vector<std::shared_ptr<AudioClip>> Music::Loops() {
    static std::vector<std::shared_ptr<AudioClip>> loops;
    if (loops.empty())
        for (int i = 0; i < int(std::size(SONGS)); ++i) loops.push_back(MakeLoop(SONGS[i], i));
    return loops;
}

void Music::Register() {
    for (int i = 0; i < int(std::size(SONGS)); ++i)
        Resources::RegisterFactory<AudioClip>("Music/loop_" + std::to_string(i),
                                              [i] { return Loops()[size_t(i)]; });
}

}  // namespace vorn
