/*
 * Plays a node's main clip plus a bounded list of overlapping one-shots, adding their samples to
 * the mixer's buffer. Each call that starts sound registers the source with AudioMixer, and Update
 * pumps the mixer. MixInto then hands the active voices to MixVoice, which moves the playhead and
 * reports when a voice has run out, so that main is rewound or the one-shot erased. Play copies
 * clip into main, so assigning another clip does not change what is already sounding.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"

namespace vorn {
namespace {
constexpr size_t kMaxOneShots = 16;  // a burst of clicks never piles up without bound
}

void AudioSource::Play() {
    if (!clip) return;
    main = {clip, 0.0, 1.f};
    playing = true;
    paused = false;
    AudioMixer::Register(this);
}

void AudioSource::Stop() {
    playing = false;
    paused = false;
    main.position = 0;
    oneShots.clear();
}

void AudioSource::Pause() {
    if (playing) paused = true;
}

void AudioSource::UnPause() {
    if (playing && paused) {
        paused = false;
        AudioMixer::Register(this);
    }
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot || !IsRunning()) return;
    // At the limit the oldest one-shot is cut off to make room for the new one.
    if (oneShots.size() >= kMaxOneShots) oneShots.erase(oneShots.begin());
    oneShots.push_back({std::move(oneShot), 0.0, std::clamp(volumeScale, 0.f, 1.f)});
    AudioMixer::Register(this);
}

float AudioSource::time() const {
    if (!main.clip || !playing) return 0.f;
    return float(main.position / double(main.clip->frequency()));
}

void AudioSource::SetTime(float seconds) {
    if (!main.clip) main.clip = clip;
    if (!main.clip || !std::isfinite(seconds)) return;
    main.position = std::clamp(double(seconds) * main.clip->frequency(), 0.0,
                               double(std::max(0, main.clip->samples() - 1)));
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Update() {
    AudioMixer::PumpFrame();
}

bool AudioSource::MixVoice(Voice& v, bool looping, float speed, float gain, float* out, int frames,
                           int channels, int rate) {
    const AudioClip& c = *v.clip;
    const int n = c.samples();
    if (n <= 0) return false;
    // Clip frames per output frame: a 22050 Hz clip on a 44100 Hz device at speed 1 moves by 0.5.
    const double step = double(c.frequency()) / double(rate) * double(speed);
    if (!out) {
        v.position += step * frames;
        if (v.position < n) return true;
        if (!looping) return false;
        // Keeping the overshoot holds loops in time: position 1005 in a 1000-frame clip goes on
        // from 5.
        v.position = std::fmod(v.position, double(n));
        return true;
    }
    for (int i = 0; i < frames; ++i) {
        if (v.position >= n) {
            if (!looping) return false;
            v.position = std::fmod(v.position, double(n));
        }
        const int i0 = int(v.position);
        // The last frame blends towards frame 0 in a loop and towards itself otherwise, so no read
        // passes the end.
        const int i1 = i0 + 1 < n ? i0 + 1 : (looping ? 0 : i0);
        const float t = float(v.position - i0);
        for (int ch = 0; ch < channels; ++ch) {
            const float s = c.Sample(i0, ch) + (c.Sample(i1, ch) - c.Sample(i0, ch)) * t;
            out[size_t(i) * size_t(channels) + size_t(ch)] += s * gain;
        }
        v.position += step;
    }
    return true;
}

void AudioSource::MixInto(float* out, int frames, int channels, int rate, float gain) {
    // Leaving before any voice moves holds the playheads where they are.
    if (AudioListener::pause() && !ignoreListenerPause) return;
    const float speed = std::clamp(std::isfinite(pitch) ? pitch : 1.f, 0.01f, 3.f);
    const float vol =
        mute ? 0.f : std::clamp(std::isfinite(volume) ? volume : 0.f, 0.f, 1.f) * gain;
    if (playing && !paused && main.clip) {
        if (!MixVoice(main, loop, speed, vol, out, frames, channels, rate)) {
            playing = false;
            main.position = 0;
        }
    }
    std::erase_if(oneShots, [&](Voice& v) {
        return !MixVoice(v, false, speed, vol * v.volume, out, frames, channels, rate);
    });
}

}  // namespace vorn
