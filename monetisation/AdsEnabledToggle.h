#pragma once
// The options screen's "adverts" switch. Bind the toggle's value-changed call to
// OnToggleAdsEnabled and set the toggle's initial state from IsOn(). Off stops interstitials;
// rewarded videos stay available.
#include "engine/Component.h"

namespace vorn {

class AdsEnabledToggle : public Behaviour<AdsEnabledToggle> {
public:
    static bool IsOn();
    void OnToggleAdsEnabled(bool isOn);
};

}  // namespace vorn
