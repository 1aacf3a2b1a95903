/*
 * Turns the build's store into its name and back; parsing compares against the naming function, so
 * each spelling is kept in one place.
 */
#include "monetisation/AdsMarket.h"

namespace vorn {

std::string AdsMarketName(AdsMarket market) {
    switch (market) {
        case AdsMarket::StoreA:
            return "StoreA";
        case AdsMarket::StoreB:
            return "StoreB";
        case AdsMarket::StoreC:
            return "StoreC";
    }
    return std::to_string(int(market));
}

// Case-sensitive; a decimal such as "1" gives nullopt.
std::optional<AdsMarket> ParseAdsMarket(std::string_view name) {
    for (AdsMarket m : {AdsMarket::StoreA, AdsMarket::StoreB, AdsMarket::StoreC})
        if (name == AdsMarketName(m)) return m;
    return std::nullopt;
}

}  // namespace vorn
