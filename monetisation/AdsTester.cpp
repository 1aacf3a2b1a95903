#include "monetisation/AdsTester.h"

#include "monetisation/AdsShower.h"

namespace vorn {

void AdsTester::ShowAds() {
    AdsShower::ShowAd(type, true);
}

void AdsTester::ShowAdsReward() {
    AdsShower::ShowRewardedAd(type);
}

}  // namespace vorn
