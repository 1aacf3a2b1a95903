#include "monetisation/AdsTester.h"

#include "monetisation/AdsShower.h"

namespace vorn {

void AdsTester::ShowAds() {
    AdsShower::ShowAd(type, true);
}

void AdsTester::ShowAdsReward() {
    AdsShower::ShowRewardedAd(type);
}

// Buttons bind to the two operations by name.
bool AdsTester::OnMessage(std::string_view message, const std::any&) {
    if (message == "ShowAds") {
        ShowAds();
        return true;
    }
    if (message == "ShowAdsReward") {
        ShowAdsReward();
        return true;
    }
    return false;
}

}  // namespace vorn
