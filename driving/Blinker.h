#pragma once
// A flashing beacon with a looping siren: while enabled the lamp swaps between `blinkOn` and
// `blinkOff` every `interval` seconds, the light follows at `lightIntensity` or 0, and the siren
// clip loops. Disabled it is dark, at intensity 0 and silent.
#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/render/Material.h"

namespace vorn {

class AudioClip;
class AudioSource;
class Light;
class MeshRenderer;

class Blinker : public Behaviour<Blinker> {
public:
    MaterialPtr blinkOn;
    MaterialPtr blinkOff;
    Handle<Light> light;
    std::shared_ptr<AudioClip> sirenClip;
    float interval = 0.25f;
    float lightIntensity = 4.f;
    bool enable = false;
    float time = 0.f;
    bool blink = false;
    Handle<MeshRenderer> rend;
    Handle<AudioSource> audioSource;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void Play();
    void Stop();
    void OnOff();
    void SetActive(bool enabled);

private:
    AudioSource* Source();
    void SetLight(bool on);
};

}  // namespace vorn
