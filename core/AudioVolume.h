#pragma once
// A volume slider of the options (sound effects or music), stored under its key. ApplyStored
// sets both buses from the store once at start-up, so the choice holds in every scene.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/audio/AudioSource.h"

namespace vorn {

class Slider;

class AudioVolume : public Behaviour<AudioVolume> {
public:
    Handle<Slider> slider;  // null: the slider on the same node
    AudioBus bus = AudioBus::Effects;

    void OnEnable() override;
    void OnDisable() override;

    static const char* Key(AudioBus bus);
    static float Stored(AudioBus bus);
    static void Set(AudioBus bus, float volume);  // applies and stores
    static void ApplyStored();

private:
    Slider* Target() const;
    int listener = 0;
};

}  // namespace vorn
