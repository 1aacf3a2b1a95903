/*
 * Keeps one music player in charge and steps it through `musicLoop`. Awake settles which object
 * holds `instance`, Start prepares the source, and Update moves on when the source is idle. Track
 * changes go through PlayCurrent, which ignores an index outside the list.
 */
#include "core/StaticSoundManager.h"

#include "engine/Node.h"
#include "engine/audio/AudioSource.h"

namespace vorn {

Handle<StaticSoundManager> StaticSoundManager::instance;

StaticSoundManager* StaticSoundManager::Instance() {
    return instance.Get();
}

void StaticSoundManager::Awake() {
    StaticSoundManager* current = instance.Get();
    if (current && current != this && destroyInstance) {
        Node::Destroy(current->node());
        current = nullptr;
        instance = {};
    }
    if (current && current != this) {
        // The playlist is handed over either way; `overrideLoop` decides only whether it starts
        // now from track 0 or the present clip plays on.
        current->musicLoop = musicLoop;
        current->playOnAwake = playOnAwake;
        if (overrideLoop) {
            current->currentSoundIndex = 0;
            current->PlayCurrent();
        }
        Node::Destroy(node());
        return;
    }
    instance = Handle<StaticSoundManager>(this);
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
    // Three tracks run 0, 1, 2, 0. An empty list gives -1, which PlayCurrent refuses, and a list
    // filled later then starts at 0.
    currentSoundIndex = count == 0 ? -1 : (currentSoundIndex + 1) % count;
    PlayCurrent();
}

void StaticSoundManager::OnDestroy() {
    // A replaced or duplicate player must not clear the handle of the one in charge.
    if (instance.Get() == this) instance = {};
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
