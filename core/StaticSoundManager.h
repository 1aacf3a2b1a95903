#pragma once
// The background music player. The first one becomes the process-wide instance and survives
// scene changes; a later one hands its playlist over (when `overrideLoop`) and goes away, so
// the music plays on across scenes. The source loops the current track; a source that stopped
// or was paused moves on to the next track on the following frame.
#include <memory>
#include <vector>

#include "engine/Component.h"

namespace vorn {

class AudioClip;
class AudioSource;

class StaticSoundManager : public Behaviour<StaticSoundManager> {
public:
    // The process-wide player, or null; reads null once its node is gone, whatever engine
    // it belonged to.
    static StaticSoundManager* Instance();

    bool playOnAwake = true;
    std::vector<std::shared_ptr<AudioClip>> musicLoop;
    bool overrideLoop = false;
    bool destroyInstance = false;
    bool stopSound = false;
    AudioSource* Audio = nullptr;
    int currentSoundIndex = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Play();
    void Pause();
    void Stop();
    void Reset();

private:
    void PlayCurrent();
    static Handle<StaticSoundManager> instance;
};

}  // namespace vorn
