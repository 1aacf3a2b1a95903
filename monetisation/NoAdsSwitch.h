#pragma once
// Shows its node only while adverts are switched on (things that only make sense with adverts).
// It follows the switch when the player changes it in the options.
#include "engine/Component.h"
#include "engine/Event.h"

namespace vorn {

class NoAdsSwitch : public Behaviour<NoAdsSwitch> {
public:
    void Awake() override;
    void OnDestroy() override;

private:
    Subscription subscription;
};

}  // namespace vorn
