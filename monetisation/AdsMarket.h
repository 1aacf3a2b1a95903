#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// The store this build is published in.
enum class AdsMarket { StoreA = 0, StoreB = 1, StoreC = 2 };

std::string AdsMarketName(AdsMarket market);
std::optional<AdsMarket> ParseAdsMarket(std::string_view name);

}  // namespace vorn
