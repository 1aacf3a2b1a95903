#pragma once
// The options' full-screen switch, stored under "Fullscreen"; F11 changes it too, and the
// switch follows. ApplyStored sets the stored choice once at start-up.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class Toggle;

class FullscreenToggle : public Behaviour<FullscreenToggle> {
public:
    Handle<Toggle> toggle;  // null: the toggle on the same node

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Set(bool on);  // applies and stores
    static void ApplyStored();

private:
    Toggle* Target() const;
    int listener = 0;
};

}  // namespace vorn
