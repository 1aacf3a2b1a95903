#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// The advert networks behind AdsManagerV2; USE_ORDER asks for the rotation.
enum class AdsType { PlacementAds = 0, ZoneAds = 1, LocationAds = 2, USE_ORDER = 3 };

// "PlacementAds", "ZoneAds", "LocationAds", "USE_ORDER"; the decimal value for anything else.
std::string AdsTypeName(AdsType type);
std::optional<AdsType> ParseAdsType(std::string_view name);

}  // namespace vorn
