#pragma once
// The advert settings: the "AdsSettings" data asset, loaded once, and the adverts switch kept in
// the preference store.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "monetisation/AdsMarket.h"
#include "monetisation/AdsType.h"

namespace vorn {

// A zone network account.
struct ZoneAdsConfig {
    std::string appId;
    std::string zone;        // interstitial zone id
    std::string rewardZone;  // rewarded-video zone id
};

class AdsSettingsV2 {
public:
    static constexpr const char* RESOURCE = "AdsSettings";
    static constexpr const char* ADS_ENABLED_TAG = "ads_enabled";

    // Never empty: an empty list in the asset falls back to the default rotation.
    std::vector<AdsType> AdsShowOrder{AdsType::PlacementAds, AdsType::ZoneAds,
                                      AdsType::LocationAds};
    AdsMarket market = AdsMarket::StoreA;
    std::string pubLinkA, pubLinkB, pubLinkC;
    std::string appLinkA, appLinkB, appLinkC;
    ZoneAdsConfig storeAConfig, storeBConfig, storeCConfig;
    bool usePlatformAdsProject = true;
    std::string placementAdsProjectId;
    bool placementAdsTestMode = false;
    std::string placementAdsZone = "rewardedVideo";
    float delayBetweenAds = 0.f;
    bool loggingEnabled = false;

    // The asset, loaded on first use (defaults and a logged error when it is missing or bad).
    static const AdsSettingsV2& Instance();
    // Replaces the loaded settings (tests); null: load the asset again on next use.
    static void SetInstance(std::shared_ptr<AdsSettingsV2> settings);
    static std::shared_ptr<AdsSettingsV2> Load();
    // Fields present and valid replace the defaults; bad ones are logged and skipped.
    static AdsSettingsV2 FromJson(const nlohmann::json& json);

    std::string DeveloperURL() const;
    std::string AppMarketURL() const;
    bool IsMarketUsingPlacementAds() const;
    // None: the service's default placement.
    std::optional<std::string> PlacementAdsZone() const;
    const ZoneAdsConfig& ZoneConfigForMarket() const;

    // The adverts switch: on only while the stored integer is exactly 1 (default 1).
    static bool AdsEnabled();
    static void SetAdsEnabled(bool enabled);
    // Raised after the switch is written, with its new value.
    static Event<bool> onAdsEnabledChanged;
};

}  // namespace vorn
