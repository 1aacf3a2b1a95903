/*
 * Connects an options slider to a stored bus volume: enabling shows the stored value and starts
 * listening, and each change then goes through Set to the mixer and the preferences.
 */
#include "core/AudioVolume.h"

#include <algorithm>
#include <cmath>

#include "core/Constants.h"
#include "engine/Prefs.h"
#include "engine/audio/AudioMixer.h"
#include "engine/ui/Slider.h"

namespace vorn {

const char* AudioVolume::Key(AudioBus bus) {
    return bus == AudioBus::Music ? Constants::MUSIC_VOLUME_PREF : Constants::SOUND_VOLUME_PREF;
}

float AudioVolume::Stored(AudioBus bus) {
    const float fallback = bus == AudioBus::Music ? 0.7f : 1.f;
    const float v = Prefs::GetFloat(Key(bus), fallback);
    // Checked first because clamp would let NaN through.
    return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : fallback;
}

void AudioVolume::Set(AudioBus bus, float volume) {
    if (!std::isfinite(volume)) return;
    volume = std::clamp(volume, 0.f, 1.f);
    AudioMixer::SetBusVolume(bus, volume);
    Prefs::SetFloat(Key(bus), volume);
}

void AudioVolume::ApplyStored() {
    for (AudioBus bus : {AudioBus::Effects, AudioBus::Music})
        AudioMixer::SetBusVolume(bus, Stored(bus));
}

Slider* AudioVolume::Target() const {
    if (Slider* s = slider.Get()) return s;
    return GetComponent<Slider>();
}

void AudioVolume::OnEnable() {
    Slider* s = Target();
    if (!s) return;
    // Set silently and before listening, so showing the slider doesn't write the volume back.
    s->SetValueWithoutNotify(Stored(bus));
    if (!listener) listener = s->onValueChanged.AddListener([this](float v) { Set(bus, v); });
}

void AudioVolume::OnDisable() {
    if (Slider* s = Target(); s && listener) s->onValueChanged.RemoveListener(listener);
    // Zero means not subscribed, which lets the next OnEnable add the listener again.
    listener = 0;
}

}  // namespace vorn
