/*
 * Flashes a lamp material and a light while a siren loops. Update counts `time` down, flips
 * `blink` at zero and sets material and intensity from it, while OnEnable and OnDisable switch
 * light and sound.
 */
#include "driving/Blinker.h"

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

namespace vorn {

void Blinker::Awake() {
    rend = Handle<MeshRenderer>(GetComponent<MeshRenderer>());
    time = interval;
    SetLight(false);
    Source();
}

void Blinker::OnEnable() {
    SetLight(true);
    Play();
}

void Blinker::OnDisable() {
    SetLight(false);
    Stop();
}

void Blinker::Update() {
    time -= Time::deltaTime;
    if (time <= 0.f) {
        // Restarts at a full interval without carrying the overshoot, so a 0.6 s frame with an
        // interval of 0.25 causes one flip, not two.
        time = interval;
        blink = !blink;
    }
    const MaterialPtr& m = blink ? blinkOn : blinkOff;
    if (MeshRenderer* r = rend.Get())
        if (m && r->sharedMaterial() != m) r->SetSharedMaterial(m);
    if (Light* l = light.Get()) l->intensity = blink ? lightIntensity : 0.f;
}

AudioSource* Blinker::Source() {
    // Tries the stored handle, then the node's own source, then adds one, so Play and Stop can use
    // the result unchecked.
    AudioSource* s = audioSource.Get();
    if (!s) s = GetComponent<AudioSource>();
    if (!s) {
        s = gameObject().AddComponent<AudioSource>();
        s->playOnAwake = false;
    }
    audioSource = Handle<AudioSource>(s);
    return s;
}

void Blinker::SetLight(bool on) {
    if (Light* l = light.Get()) l->SetEnabled(on);
}

void Blinker::Play() {
    AudioSource* s = Source();
    s->clip = sirenClip;
    s->loop = true;
    s->Play();
}

void Blinker::Stop() {
    Source()->Stop();
    // Phase, material and intensity are reset directly, so the lamp goes dark without waiting for
    // another Update.
    blink = false;
    if (MeshRenderer* r = rend.Get())
        if (blinkOff) r->SetSharedMaterial(blinkOff);
    if (Light* l = light.Get()) l->intensity = 0.f;
}

void Blinker::OnOff() {
    const bool was = enable;
    enable = !enable;
    if (was)
        Stop();
    else
        Play();
}

void Blinker::SetActive(bool enabled) {
    SetEnabled(enabled);
    if (enable)
        Play();
    else
        Stop();
}

}  // namespace vorn
