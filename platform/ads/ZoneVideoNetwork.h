#pragma once
// The zone-based video network: configure once with an app id and the zones the game uses, then
// request an advert per zone. A loaded advert is a ZoneAd that can be shown once and expires after
// a while. Reward zones report a granted reward (success when the video ran to its end) before the
// advert reports closed. Everything reports on a later frame, on the main thread.
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "platform/ads/AdDispatcher.h"
#include "platform/ads/AdNetworkSettings.h"

namespace vorn {

enum class ZoneOrientation { Any, Portrait, Landscape };

class ZoneVideoNetwork;

class ZoneAd {
public:
    const std::string& zoneId() const { return zone; }
    uint64_t id() const { return number; }
    bool IsExpired() const { return expired; }
    // Shows the advert; false when it expired, was already shown or cannot show now.
    bool Show();

private:
    friend class ZoneVideoNetwork;
    std::weak_ptr<ZoneVideoNetwork> network;
    std::string zone;
    uint64_t number = 0;
    bool expired = false;
};

class ZoneVideoNetwork : public std::enable_shared_from_this<ZoneVideoNetwork> {
public:
    static constexpr const char* NAME = "ZoneAds";

    // The running engine's network (engine/Services.h), made from the "AdNetworks" asset on first
    // use; Reset replaces it with a fresh one. Both need a running engine.
    static ZoneVideoNetwork& Get();
    static void Reset(const ZoneNetworkSettings& settings);

    void Configure(std::string_view appId, const std::vector<std::string>& zoneIds,
                   ZoneOrientation orientation);
    bool IsConfigured() const { return configured; }
    const std::string& appId() const { return app; }
    ZoneOrientation orientation() const { return screen; }

    // One request per zone at a time; a request while one is on its way is ignored.
    void RequestAd(std::string_view zoneId);
    bool IsRequestPending(std::string_view zoneId) const {
        return pending.count(std::string(zoneId)) > 0;
    }

    Event<const std::vector<std::string>&> onConfigured;
    Event<const std::shared_ptr<ZoneAd>&> onAdLoaded;
    Event<const std::string&> onRequestFailed;
    Event<const std::shared_ptr<ZoneAd>&> onClosed;
    Event<const std::shared_ptr<ZoneAd>&> onExpiring;
    // zone id, success, reward name, amount
    Event<const std::string&, bool, const std::string&, int> onRewardGranted;

    const ZoneNetworkSettings& settings() const { return config; }

    explicit ZoneVideoNetwork(const ZoneNetworkSettings& settings);

private:
    friend class ZoneAd;
    bool ShowAd(const std::shared_ptr<ZoneAd>& ad);
    bool IsRewardZone(const std::string& zone) const;
    void Later(double delay, std::function<void()> action);

    ZoneNetworkSettings config;
    std::mt19937 random;
    std::string app;
    std::vector<std::string> zones;
    ZoneOrientation screen = ZoneOrientation::Any;
    bool configured = false;
    uint64_t configureGeneration = 0;
    std::set<std::string> pending;
    std::vector<std::shared_ptr<ZoneAd>> loaded;  // adverts handed out and not yet used up
    uint64_t lastAdId = 0;
    AliveToken alive;
};

}  // namespace vorn
