/*
 * Mixes the registered sources into the installed output once per frame, or moves them forward
 * silently when there is none. PumpFrame asks the output how many frames it wants, has Mix add up
 * the sources with master and bus volume applied, and submits the buffer. Sources enter through
 * Register and are dropped when the voice list is next scanned after they are gone or have no
 * sound.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <vector>

#include "engine/Time.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

namespace vorn {
namespace {

struct MixerState {
    std::shared_ptr<AudioOutput> output;
    std::vector<Handle<AudioSource>> voices;
    int64_t lastFrame = -1;
    std::vector<float> buffer;
};

MixerState& S() {
    static MixerState s;
    return s;
}

// Live sources with something to play; drops the rest.
std::vector<AudioSource*> Playing() {
    auto& v = S().voices;
    // The handle is tested before it is followed, because a source may have been destroyed since
    // it registered.
    std::erase_if(v, [](const Handle<AudioSource>& h) { return !h || !h->HasSound(); });
    std::vector<AudioSource*> out;
    for (auto& h : v) out.push_back(h.Get());
    return out;
}

}  // namespace

void AudioMixer::SetOutput(std::shared_ptr<AudioOutput> output) {
    S().output = std::move(output);
}
AudioOutput* AudioMixer::Output() {
    return S().output.get();
}

void AudioMixer::Register(AudioSource* source) {
    if (!source) return;
    // A source listed twice would be mixed twice, doubling its level and its pace.
    for (auto& h : S().voices)
        if (h.Get() == source) return;
    S().voices.emplace_back(source);
}

void AudioMixer::PumpFrame() {
    auto& s = S();
    // A second call in the same frame would advance the sources again. lastFrame starts at -1 so
    // frame 0 is not skipped.
    if (s.lastFrame == Time::frameCount) return;
    s.lastFrame = Time::frameCount;
    if (AudioOutput* out = s.output.get()) {
        const int frames = std::clamp(out->FramesWanted(), 0, 48000);
        if (frames <= 0) return;
        const int channels = std::max(1, out->Channels());
        s.buffer.assign(size_t(frames) * size_t(channels), 0.f);
        Mix(s.buffer.data(), frames, channels, out->SampleRate());
        out->Submit(s.buffer.data(), frames);
    } else {
        // Uses real frame time, so timeScale does not change how fast silent playback proceeds.
        Advance(Time::unscaledDeltaTime);
    }
}

void AudioMixer::Mix(float* out, int frames, int channels, int rate) {
    if (!out || frames <= 0 || channels <= 0 || rate <= 0) return;
    std::fill(out, out + size_t(frames) * size_t(channels), 0.f);
    const float gain = AudioListener::volume();
    // Playing returns a separate list, so a source registering during the mix does not disturb
    // this loop.
    for (AudioSource* src : Playing())
        src->MixInto(out, frames, channels, rate, gain * BusVolume(src->bus));
    // Overlapping sounds clip at full scale.
    for (size_t i = 0; i < size_t(frames) * size_t(channels); ++i)
        out[i] = std::clamp(out[i], -1.f, 1.f);
}

void AudioMixer::Advance(double seconds) {
    if (seconds <= 0) return;
    constexpr int rate = 48000;
    // Rounds to the nearest frame: 1/60 s gives 800. A longer stall counts as one second at most.
    const int frames = int(std::min(seconds, 1.0) * rate + 0.5);
    if (frames <= 0) return;
    // The null buffer means there is nowhere to write samples; the call is made for playback
    // progress only.
    for (AudioSource* src : Playing()) src->MixInto(nullptr, frames, 2, rate, 1.f);
}

namespace {
float busVolume[2] = {1.f, 1.f};
}

void AudioMixer::SetBusVolume(AudioBus bus, float volume) {
    // The mask keeps the index within the two-element array for any enum value.
    busVolume[int(bus) & 1] = std::clamp(volume, 0.f, 1.f);
}

float AudioMixer::BusVolume(AudioBus bus) {
    return busVolume[int(bus) & 1];
}

int AudioMixer::PlayingCount() {
    return int(Playing().size());
}

}  // namespace vorn
