#pragma once
// The options screen's adverts switch. Put it on the node of a Toggle (or point `toggle` at
// one): while enabled it shows the stored value on the toggle and stores every change the player
// makes. Scenes may also bind a toggle's value-changed call to "OnToggleAdsEnabled" by name.
// Off stops interstitials; rewarded videos stay available.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace vorn {

class Toggle;

class AdsEnabledToggle : public Behaviour<AdsEnabledToggle> {
public:
    Handle<Toggle> toggle;  // empty: the Toggle on this node

    static bool IsOn();
    void OnToggleAdsEnabled(bool isOn);

    void OnEnable() override;
    void OnDisable() override;
    static const OperationTable& Operations();

private:
    Toggle* Target() const;
    Subscription listener;
};

}  // namespace vorn
