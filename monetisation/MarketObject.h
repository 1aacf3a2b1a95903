#pragma once
// Shown only in builds for the listed stores.
#include <vector>

#include "engine/Component.h"
#include "monetisation/AdsMarket.h"

namespace vorn {

class MarketObject : public Behaviour<MarketObject> {
public:
    std::vector<AdsMarket> availableMarkets;

    void OnEnable() override;
};

}  // namespace vorn
