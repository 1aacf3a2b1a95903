#pragma once
// One interface over the three advert networks: interstitials no more often than the configured
// interval, rewarded videos on demand, fall-back from one network to the next, a rotation of the
// preferred network, and two process-wide events telling whether a rewarded video was watched to
// the end. One manager per process; it survives scene changes.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "monetisation/AdsSettingsV2.h"
#include "monetisation/AdsType.h"
#include "platform/ads/LocationAdNetwork.h"

namespace vorn {

class ZoneAd;
class ZoneVideoNetwork;

class AdsManagerV2 : public Behaviour<AdsManagerV2> {
public:
    static constexpr const char* NODE_NAME = "AdsManagerV2";

    static AdsManagerV2* Instance();
    // A node named "AdsManagerV2" with a new manager; the manager in charge is returned (the
    // existing one when there already was one).
    static AdsManagerV2* CreateManager();
    static const AdsSettingsV2& Settings() { return AdsSettingsV2::Instance(); }

    // Interstitial. True when the request counts as served (also while adverts are switched off).
    bool ShowAd(AdsType type = AdsType::USE_ORDER, bool ignoreAdsTimer = false);
    // Rewarded video, whatever the switch and the interval say. True when one is being shown.
    bool ShowRewardedVideo(AdsType type = AdsType::USE_ORDER);
    // success runs once, when this video has been watched to the end.
    bool ShowRewardedVideoWithCallback(AdsType type, std::function<void()> success);
    // As above; fail runs at once when no video can be shown.
    bool ShowRewardedVideoWithCallbacks(AdsType type, std::function<void()> success,
                                        std::function<void()> fail);
    void ShowMoreGames();

    static Event<> onRewardWatched;
    static Event<> onRewardWatchFail;

    // State.
    int32_t currentAdTypeIndex = 0;
    bool adsTimerReady = true;
    float adsTimer = 0.f;
    ZoneAdsConfig zoneAdsConfig;
    std::shared_ptr<ZoneAd> zoneAd;
    std::shared_ptr<ZoneAd> zoneRewardAd;
    Subscription tempRewardWatchedDelegate;  // the one-shot listener of the latest request

    AdsType CurrentAdType() const;
    void ResetAdsTimer();
    void RewardUser();
    void OnRewardFail();
    LocationAdNetwork* locationNetwork() const { return location.Get(); }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    // "ShowMoreGames" from a button bound by name.
    static const OperationTable& Operations();

private:
    bool ShowSingleAd(AdsType type, bool ignoreAdsTimer);
    bool ShowOrderedAd(bool ignoreAdsTimer);
    bool ShowSingleRewardedVideo(AdsType type);
    bool ShowOrderedRewardedVideo();
    // The networks to try for a rotation entry; empty when it names none of them.
    static std::vector<AdsType> FallbackOrder(AdsType current);
    void AdvanceRotation();

    void SubscribeZoneNetwork();
    void UnsubscribeZoneNetwork();
    void RequestZoneAd(const std::string& zone);
    static bool IsLoaded(const std::shared_ptr<ZoneAd>& ad);
    void ForgetZoneAd(const std::shared_ptr<ZoneAd>& ad);

    template <typename... Args>
    void Write(fmt::format_string<Args...> f, Args&&... args) const;
    void LogFailure(AdsType type, std::string_view reason, bool rewarded) const;
    void LogShowing(AdsType type) const;

    bool duplicate = false;
    Handle<LocationAdNetwork> location;
    std::array<Subscription, 4> locationSubscriptions;
    std::array<Subscription, 6> zoneSubscriptions;
};

}  // namespace vorn
