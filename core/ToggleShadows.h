#pragma once
// The shadows switch: every light of the scene casts soft shadows while "Shadows" is on (the
// default) and none while it is off. Without a switch it only applies the stored choice, so
// every scene with lights can carry one.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class Toggle;

class ToggleShadows : public Behaviour<ToggleShadows> {
public:
    Handle<Toggle> toggle;

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnTggleStateChanged(bool value);

    static bool Enabled();
    static void ApplyToScene(bool on);

private:
    int listener = 0;
};

}  // namespace vorn
