#include "monetisation/AdsTester.h"

#include "engine/Operations.h"
#include "monetisation/AdsShower.h"

namespace vorn {

void AdsTester::ShowAds() {
    AdsShower::ShowAd(type, true);
}

void AdsTester::ShowAdsReward() {
    AdsShower::ShowRewardedAd(type);
}

// Buttons bind to the two operations by name.
const OperationTable& AdsTester::Operations() {
    static const OperationTable table{
        Bind("ShowAds", &AdsTester::ShowAds),
        Bind("ShowAdsReward", &AdsTester::ShowAdsReward),
    };
    return table;
}

}  // namespace vorn
