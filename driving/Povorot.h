#pragma once
// A lamp object that blinks while this component is enabled: `target` is shown and hidden
// every `speed` seconds, and hidden when the component is switched off.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class Povorot : public Behaviour<Povorot> {
public:
    float speed = 0.5f;
    Handle<Node> target;
    float timer = 0.f;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void SetLightsEnabled(bool enabled);
    bool isLightsEnabled() const;
};

}  // namespace vorn
