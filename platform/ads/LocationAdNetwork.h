#pragma once
// The location-based interstitial and video network. It is a component: it initialises itself
// when it starts, then caches interstitials and rewarded videos per named location. Showing an
// interstitial that is not cached loads one and shows it when it arrives. Results (initialised,
// interstitial closed, interstitial failed to load, rewarded video completed...) arrive on a later
// frame, on the main thread.
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Event.h"
#include "platform/ads/AdDispatcher.h"
#include "platform/ads/AdNetworkSettings.h"

namespace vorn {

class LocationAdNetwork : public Behaviour<LocationAdNetwork> {
public:
    static constexpr const char* NAME = "LocationAds";
    static constexpr const char* DEFAULT_LOCATION = "Default";

    // Settings every new network component of the running engine takes; unset: the "AdNetworks"
    // asset.
    static void UseSettings(const LocationNetworkSettings& settings);

    bool IsInitialized() const { return initialized; }

    void CacheInterstitial(std::string_view location);
    bool HasInterstitial(std::string_view location) const;
    void ShowInterstitial(std::string_view location);

    void CacheRewardedVideo(std::string_view location);
    bool HasRewardedVideo(std::string_view location) const;
    void ShowRewardedVideo(std::string_view location);

    Event<bool> onInitialized;
    Event<const std::string&> onInterstitialClosed;
    Event<const std::string&> onInterstitialFailedToLoad;
    Event<const std::string&> onRewardedVideoFailedToLoad;
    Event<const std::string&, int> onRewardedVideoCompleted;  // location, reward
    Event<const std::string&> onRewardedVideoClosed;

    const LocationNetworkSettings& settings() const { return config; }

    void Awake() override;
    void Start() override;

private:
    enum class Kind { Interstitial, Rewarded };
    struct Slot {
        bool cached = false;
        bool loading = false;
        bool showWhenLoaded = false;
        uint64_t generation = 0;
    };
    using Key = std::pair<Kind, std::string>;

    void Cache(Kind kind, std::string_view location, bool showWhenLoaded);
    void Present(Kind kind, const std::string& location);
    void Failed(Kind kind, const std::string& location);
    bool Has(Kind kind, std::string_view location) const;
    void Later(double delay, std::function<void()> action);

    LocationNetworkSettings config;
    std::mt19937 random;
    std::map<Key, Slot> slots;
    bool initialized = false;
    bool initializing = false;
    uint32_t shows = 0;
    AliveToken alive;
};

}  // namespace vorn
