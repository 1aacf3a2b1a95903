#pragma once
// Test buttons: an interstitial (ignoring the interval) or a rewarded video from one network.
#include "engine/Component.h"
#include "monetisation/AdsType.h"

namespace vorn {

class AdsTester : public Behaviour<AdsTester> {
public:
    AdsType type = AdsType::USE_ORDER;

    void ShowAds();
    void ShowAdsReward();
    static const OperationTable& Operations();
};

}  // namespace vorn
