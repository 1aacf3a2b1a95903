/*
 * Maps the advert types to their names and back, for instance when settings are read from text. A
 * new type needs an entry in both the switch and the parser's list.
 */
#include "monetisation/AdsType.h"

namespace vorn {

std::string AdsTypeName(AdsType type) {
    switch (type) {
        case AdsType::PlacementAds:
            return "PlacementAds";
        case AdsType::ZoneAds:
            return "ZoneAds";
        case AdsType::LocationAds:
            return "LocationAds";
        case AdsType::USE_ORDER:
            return "USE_ORDER";
    }
    return std::to_string(int(type));
}

// Exact match only: "zoneads" gives nullopt.
std::optional<AdsType> ParseAdsType(std::string_view name) {
    for (AdsType t :
         {AdsType::PlacementAds, AdsType::ZoneAds, AdsType::LocationAds, AdsType::USE_ORDER})
        if (name == AdsTypeName(t)) return t;
    return std::nullopt;
}

}  // namespace vorn
