#include "core/StaticSoundManager.h"

#include "engine/Node.h"
#include "engine/audio/AudioSource.h"

namespace vorn {

StaticSoundManager* StaticSoundManager::instance = nullptr;

void StaticSoundManager::Awake() {
    if (instance && instance != this && destroyInstance) {
        Node::Destroy(instance->node());
        instance = nullptr;
    }
    if (instance && instance != this) {
        instance->musicLoop = musicLoop;
        instance->playOnAwake = playOnAwake;
        if (overrideLoop) {
            instance->currentSoundIndex = 0;
            instance->PlayCurrent();
        }
        Node::Destroy(node());
        return;
    }
    instance = this;
    if (!destroyInstance) Node::DontDestroyOnLoad(node()->root());
}

void StaticSoundManager::Start() {
    Audio = GetComponent<AudioSource>();
    if (!Audio) return;
    Audio->loop = true;
    Audio->bus = AudioBus::Music;
    Audio->ignoreListenerPause = true;  // the pause menu keeps its music
    if ((Audio->clip || !musicLoop.empty()) && playOnAwake && !stopSound) PlayCurrent();
}

void StaticSoundManager::Update() {
    if (!Audio || Audio->isPlaying() || !Audio->clip) return;
    const int count = int(musicLoop.size());
    currentSoundIndex = count == 0 ? -1 : (currentSoundIndex + 1) % count;
    PlayCurrent();
}

void StaticSoundManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void StaticSoundManager::PlayCurrent() {
    if (!Audio || currentSoundIndex < 0 || currentSoundIndex >= int(musicLoop.size())) return;
    Audio->clip = musicLoop[size_t(currentSoundIndex)];
    Audio->Play();
}

void StaticSoundManager::Play() {
    if (Audio) Audio->Play();
}
void StaticSoundManager::Pause() {
    if (Audio) Audio->Pause();
}
void StaticSoundManager::Stop() {
    if (Audio) Audio->Stop();
}
void StaticSoundManager::Reset() {
    currentSoundIndex = 0;
}

}  // namespace vorn
