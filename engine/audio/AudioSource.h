#pragma once
// Plays a clip on its node: play, stop, pause, loop, volume and pitch, plus one-shots that
// overlap the main clip. The mixer (AudioMixer) renders every playing source to the sound
// device, or only advances them when there is none (headless runs, CI).
//
// A source that is disabled or whose node goes inactive stops; with playOnAwake it starts
// again each time it is enabled. Playback runs in real time: the game's time scale does not
// slow sound, AudioListener::SetPause stops it.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/audio/AudioClip.h"

namespace vorn {

enum class AudioBus { Effects = 0, Music = 1 };

class AudioSource : public Behaviour<AudioSource> {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.f;  // 0..1
    float pitch = 1.f;   // playback speed, 0.01..3
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    // Keeps playing while the listener is paused (interface sounds in a pause menu).
    bool ignoreListenerPause = false;
    // The mixer bus it plays on; each bus has its own volume (AudioMixer::SetBusVolume).
    AudioBus bus = AudioBus::Effects;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.f);

    bool isPlaying() const { return playing && !paused; }
    bool isPaused() const { return paused; }
    // Seconds into the clip.
    float time() const;
    void SetTime(float seconds);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Mixer access: renders `frames` frames at `rate` into out (adds), advancing the playhead.
    // out may be null to advance without sound.
    void MixInto(float* out, int frames, int channels, int rate, float gain);
    bool HasSound() const { return (playing && !paused) || !oneShots.empty(); }

private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double position = 0;  // frames
        float volume = 1.f;
    };
    // Returns false when the voice ran out.
    static bool MixVoice(Voice& v, bool looping, float speed, float gain, float* out, int frames,
                         int channels, int rate);

    Voice main;
    bool playing = false;
    bool paused = false;
    std::vector<Voice> oneShots;
};

}  // namespace vorn
