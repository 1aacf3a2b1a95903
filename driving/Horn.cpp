/*
 * Drives one AudioSource whose clip is either the default horn or a custom one. OnEnable must run
 * first, as it finds or creates the source; until then the other methods do nothing.
 */
#include "driving/Horn.h"

#include "engine/Node.h"
#include "engine/audio/AudioSource.h"

namespace vorn {

bool Horn::IsPlaying() const {
    AudioSource* s = source.Get();
    return s && s->isPlaying();
}

void Horn::OnEnable() {
    AudioSource* s = GetComponent<AudioSource>();
    if (!s) {
        s = gameObject().AddComponent<AudioSource>();
        s->playOnAwake = false;
    }
    source = Handle<AudioSource>(s);
    // Enabling again also drops any custom clip.
    s->clip = defaultHorn;
    s->loop = false;
}

void Horn::PlayHorn() {
    if (AudioSource* s = source.Get()) {
        // Looping sustains the sound until StopHorn.
        s->loop = true;
        s->Play();
    }
}

void Horn::StopHorn() {
    if (AudioSource* s = source.Get()) {
        s->loop = false;
        s->Stop();
    }
}

void Horn::SetCustomHorn(std::shared_ptr<AudioClip> clip) {
    if (AudioSource* s = source.Get()) s->clip = std::move(clip);
}

void Horn::Reset() {
    if (AudioSource* s = source.Get()) s->clip = defaultHorn;
}

}  // namespace vorn
