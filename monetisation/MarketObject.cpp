/*
 * Deactivates its node on enable unless the market set in AdsSettingsV2 is in availableMarkets; an
 * empty list always hides it.
 */
#include "monetisation/MarketObject.h"

#include <algorithm>

#include "engine/Node.h"
#include "monetisation/AdsSettingsV2.h"

namespace vorn {

void MarketObject::OnEnable() {
    const AdsMarket market = AdsSettingsV2::Instance().market;
    if (std::find(availableMarkets.begin(), availableMarkets.end(), market) ==
        availableMarkets.end())
        node()->SetActive(false);
}

}  // namespace vorn
