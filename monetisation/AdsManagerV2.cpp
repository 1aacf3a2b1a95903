/*
 * Serves interstitials and rewarded videos from three networks through one manager that is kept
 * across scene loads. Awake settles which instance stays, OnEnable wires up the location network,
 * and Start sets up the zone and placement ones. A request names one network, or asks for the
 * rotation, which tries the current entry and then falls back to the others. Interstitials also
 * wait for an interval that Update counts down. Rewards from the three networks meet in
 * RewardUser, which fires one static event.
 */
#include "monetisation/AdsManagerV2.h"

#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/Time.h"
#include "platform/ads/LocationAdNetwork.h"
#include "platform/ads/PlacementVideoService.h"
#include "platform/ads/ZoneVideoNetwork.h"
#include "platform/browser/Browser.h"

namespace vorn {
namespace {

Handle<AdsManagerV2> g_instance;

constexpr const char* DEFAULT_MARK = "(default)";
constexpr const char* REWARDED_MARK = "(rewarded)";
constexpr const char* NOT_AVAILABLE = "Video not available";

}  // namespace

Event<> AdsManagerV2::onRewardWatched;
Event<> AdsManagerV2::onRewardWatchFail;

AdsManagerV2* AdsManagerV2::Instance() {
    AdsManagerV2* m = g_instance.Get();
    // A manager already being destroyed counts as none, so a new one can take its place in Awake.
    return m && !m->IsDestroyed() ? m : nullptr;
}

AdsManagerV2* AdsManagerV2::CreateManager() {
    Node* node = Node::Create(NODE_NAME);
    AdsManagerV2* created = node->AddComponent<AdsManagerV2>();
    // The new component may have lost to an existing manager in Awake, so the registered one is
    // preferred over the one just created.
    if (AdsManagerV2* current = Instance()) return current;
    return created;
}

template <typename... Args>
void AdsManagerV2::Write(fmt::format_string<Args...> f, Args&&... args) const {
    // The switch only stops the output; callers' arguments are evaluated either way, so they
    // should be cheap and free of side effects.
    if (Settings().loggingEnabled) Log::Info(f, std::forward<Args>(args)...);
}

void AdsManagerV2::LogFailure(AdsType type, std::string_view reason, bool rewarded) const {
    Write("Cannot show ad {0}. Reason: {1} {2}", AdsTypeName(type), reason,
          rewarded ? REWARDED_MARK : DEFAULT_MARK);
}

void AdsManagerV2::LogShowing(AdsType type) const {
    Write("Showing ad {0} {1}", AdsTypeName(type), DEFAULT_MARK);
}

// ---- lifetime ----

void AdsManagerV2::Awake() {
    if (Instance() && Instance() != this) {
        // The flag makes the later callbacks of this instance do nothing, so it cannot subscribe
        // beside the real manager and pay out a reward twice.
        duplicate = true;
        Node::Destroy(node());
        return;
    }
    g_instance = this;
    Node::DontDestroyOnLoad(node());
}

void AdsManagerV2::OnEnable() {
    if (duplicate) return;
    LocationAdNetwork* network = GetComponent<LocationAdNetwork>();
    // Added only when missing, so enabling the manager again reuses the same network component.
    if (!network) network = node()->AddComponent<LocationAdNetwork>();
    location = network;
    locationSubscriptions = {
        network->onInitialized.Subscribe([this](bool) {
            if (LocationAdNetwork* n = location.Get()) {
                // The first videos are requested only once the network reports that it is
                // initialized.
                n->CacheRewardedVideo(LocationAdNetwork::DEFAULT_LOCATION);
                n->CacheInterstitial(LocationAdNetwork::DEFAULT_LOCATION);
            }
        }),
        network->onInterstitialClosed.Subscribe([this](const std::string&) { OnRewardFail(); }),
        network->onInterstitialFailedToLoad.Subscribe(
            [this](const std::string&) { OnRewardFail(); }),
        network->onRewardedVideoCompleted.Subscribe(
            [this](const std::string&, int) { RewardUser(); }),
    };
}

void AdsManagerV2::OnDisable() {
    if (duplicate) return;
    for (Subscription& s : locationSubscriptions) s.Reset();
}

void AdsManagerV2::Start() {
    if (duplicate) return;
    const AdsSettingsV2& settings = Settings();
    zoneAdsConfig = settings.ZoneConfigForMarket();
    // Subscribed before Configure, so the configured event, which triggers the first ad requests,
    // cannot be missed.
    SubscribeZoneNetwork();
    ZoneVideoNetwork::Get().Configure(zoneAdsConfig.appId,
                                      {zoneAdsConfig.zone, zoneAdsConfig.rewardZone},
                                      ZoneOrientation::Landscape);
    PlacementVideoService& placement = PlacementVideoService::Get();
    // The service is shared, so it may already have been initialized elsewhere; it is also left
    // alone when the settings choose the platform's own project.
    if (!settings.usePlatformAdsProject && !placement.IsInitialized())
        placement.Initialize(settings.placementAdsProjectId, settings.placementAdsTestMode);
}

void AdsManagerV2::OnDestroy() {
    // The zone network outlives scenes and managers; it must not call a manager that is gone.
    UnsubscribeZoneNetwork();
    if (duplicate) return;
    tempRewardWatchedDelegate.Reset();
    // Only the registered manager clears the slot, so a newer one that has taken over stays
    // registered.
    if (g_instance.Get() == this) g_instance = nullptr;
}

void AdsManagerV2::Update() {
    if (adsTimerReady) return;
    adsTimer -= Time::deltaTime;
    // Once ready, the timer rests until ResetAdsTimer starts the next interval.
    if (adsTimer < 0) adsTimerReady = true;
}

// ---- rotation and interval ----

AdsType AdsManagerV2::CurrentAdType() const {
    const auto& order = Settings().AdsShowOrder;
    if (order.empty()) return AdsType::USE_ORDER;
    int32_t n = int32_t(order.size());
    // The double modulo also brings a negative index into range: with 3 entries, -1 gives -1, then
    // 2, then 2, the last entry.
    return order[size_t(((currentAdTypeIndex % n) + n) % n)];
}

void AdsManagerV2::AdvanceRotation() {
    int32_t n = int32_t(Settings().AdsShowOrder.size());
    currentAdTypeIndex = n > 0 ? (currentAdTypeIndex + 1) % n : 0;
}

// Starts a new interval and moves the rotation on, so the next ordered request begins with another
// network when the order holds several.
void AdsManagerV2::ResetAdsTimer() {
    AdvanceRotation();
    adsTimerReady = false;
    adsTimer = Settings().delayBetweenAds;
}

// Puts the given network first and the other two after it. A value that names no network gives an
// empty list, which the ordered methods treat as served.
std::vector<AdsType> AdsManagerV2::FallbackOrder(AdsType current) {
    switch (current) {
        case AdsType::PlacementAds:
            return {AdsType::PlacementAds, AdsType::ZoneAds, AdsType::LocationAds};
        case AdsType::ZoneAds:
            return {AdsType::ZoneAds, AdsType::PlacementAds, AdsType::LocationAds};
        case AdsType::LocationAds:
            return {AdsType::LocationAds, AdsType::PlacementAds, AdsType::ZoneAds};
        default:
            return {};
    }
}

// ---- interstitials ----

bool AdsManagerV2::ShowAd(AdsType type, bool ignoreAdsTimer) {
    bool served = ShowSingleAd(type, ignoreAdsTimer);
    // Runs after failed attempts too, so a missing or expired zone ad is asked for again and may
    // be ready next time.
    if (!IsLoaded(zoneAd)) RequestZoneAd(zoneAdsConfig.zone);
    return served;
}

bool AdsManagerV2::ShowSingleAd(AdsType type, bool ignoreAdsTimer) {
    if (!AdsSettingsV2::AdsEnabled()) {
        LogFailure(type, "Ads disabled. Check ads settings.", false);
        // Switched-off ads count as served, so the caller does not go looking for another network.
        // The timer and the rotation stay as they are.
        return true;
    }
    if (!adsTimerReady && !ignoreAdsTimer) {
        LogFailure(type, fmt::format("Time to show ad is {0}", adsTimer), false);
        return false;
    }
    bool shown = false;
    switch (type) {
        case AdsType::PlacementAds: {
            PlacementVideoService& service = PlacementVideoService::Get();
            if (Settings().IsMarketUsingPlacementAds() && service.IsReady()) {
                service.Show();
                shown = true;
            }
            break;
        }
        case AdsType::ZoneAds:
            // A loaded ad may still refuse to show, so the result of Show decides, not the loaded
            // check alone.
            shown = IsLoaded(zoneAd) && zoneAd->Show();
            break;
        case AdsType::LocationAds:
            if (LocationAdNetwork* network = location.Get()) {
                network->ShowInterstitial(LocationAdNetwork::DEFAULT_LOCATION);
                // Counts as shown once the request is handed over; what becomes of it arrives
                // later through the network's events.
                shown = true;
            }
            break;
        case AdsType::USE_ORDER:
            return ShowOrderedAd(ignoreAdsTimer);
        default:
            return true;
    }
    if (!shown) {
        LogFailure(type, NOT_AVAILABLE, false);
        return false;
    }
    LogShowing(type);
    if (!ignoreAdsTimer) ResetAdsTimer();
    return true;
}

bool AdsManagerV2::ShowOrderedAd(bool ignoreAdsTimer) {
    const AdsType current = CurrentAdType();
    const std::vector<AdsType> tries = FallbackOrder(current);
    bool served = tries.empty();  // a rotation entry naming no network counts as shown
    for (AdsType t : tries) {
        // The list holds only concrete networks, so this call back into ShowAd cannot reach the
        // ordered path again. The first network that serves ends the search.
        if (ShowAd(t, false)) {
            served = true;
            break;
        }
    }
    if (!served) {
        LogFailure(AdsType::USE_ORDER, NOT_AVAILABLE, false);
        return false;
    }
    if (!ignoreAdsTimer) ResetAdsTimer();
    return true;
}

// ---- rewarded videos ----

bool AdsManagerV2::ShowRewardedVideo(AdsType type) {
    // Rewarded videos check neither the adverts switch nor the interval timer. The stock is topped
    // up after the attempt, whether or not it succeeded.
    bool shown = ShowSingleRewardedVideo(type);
    if (LocationAdNetwork* network = location.Get())
        if (!network->HasRewardedVideo(LocationAdNetwork::DEFAULT_LOCATION))
            network->CacheRewardedVideo(LocationAdNetwork::DEFAULT_LOCATION);
    if (!IsLoaded(zoneRewardAd)) RequestZoneAd(zoneAdsConfig.rewardZone);
    return shown;
}

bool AdsManagerV2::ShowSingleRewardedVideo(AdsType type) {
    switch (type) {
        case AdsType::PlacementAds: {
            PlacementVideoService& service = PlacementVideoService::Get();
            const std::optional<std::string> placement = Settings().PlacementAdsZone();
            if (!Settings().IsMarketUsingPlacementAds() || !service.IsReady(placement)) {
                LogFailure(type, NOT_AVAILABLE, true);
                return false;
            }
            // The result may come after this manager is gone, so the callback holds a handle and
            // looks the manager up again instead of capturing this.
            Handle<AdsManagerV2> self(this);
            service.Show(placement, [self](ShowResult result) {
                AdsManagerV2* manager = self.Get();
                if (!manager) return;
                // Any result other than Finished, such as a skipped video, goes to the fail event
                // and pays nothing.
                if (result == ShowResult::Finished)
                    manager->RewardUser();
                else
                    manager->OnRewardFail();
            });
            LogShowing(type);
            return true;
        }
        case AdsType::ZoneAds:
            if (!IsLoaded(zoneRewardAd) || !zoneRewardAd->Show()) {
                LogFailure(type, NOT_AVAILABLE, false);
                return false;
            }
            LogShowing(type);
            ResetAdsTimer();
            return true;
        case AdsType::LocationAds: {
            LocationAdNetwork* network = location.Get();
            if (!network || !network->HasRewardedVideo(LocationAdNetwork::DEFAULT_LOCATION)) {
                LogFailure(type, NOT_AVAILABLE, true);
                return false;
            }
            network->ShowRewardedVideo(LocationAdNetwork::DEFAULT_LOCATION);
            LogShowing(type);
            return true;
        }
        case AdsType::USE_ORDER:
            return ShowOrderedRewardedVideo();
        default:
            return true;
    }
}

bool AdsManagerV2::ShowOrderedRewardedVideo() {
    const std::vector<AdsType> tries = FallbackOrder(CurrentAdType());
    // As with interstitials, a rotation entry that names no network counts as shown.
    if (tries.empty()) return true;
    for (AdsType t : tries) {
        // Going through ShowRewardedVideo, not the single version, means each failed attempt also
        // asks for the videos that are missing.
        if (ShowRewardedVideo(t)) {
            AdvanceRotation();
            return true;
        }
    }
    return false;
}

bool AdsManagerV2::ShowRewardedVideoWithCallback(AdsType type, std::function<void()> success) {
    return ShowRewardedVideoWithCallbacks(type, std::move(success), nullptr);
}

// The success callback is subscribed before the video is shown, so even an immediate reward
// reaches it. The fail callback covers only a video that could not be started; one that starts and
// is not finished is reported through onRewardWatchFail.
bool AdsManagerV2::ShowRewardedVideoWithCallbacks(AdsType type, std::function<void()> success,
                                                  std::function<void()> fail) {
    // Only the latest request's listener may stay: an abandoned one left subscribed would run on
    // every later reward.
    tempRewardWatchedDelegate = onRewardWatched.Subscribe(std::move(success));
    bool shown = ShowRewardedVideo(type);
    if (!shown) {
        // Dropped before fail runs: if fail makes a new request, that request's listener must not
        // be the one removed here.
        tempRewardWatchedDelegate.Reset();
        if (fail) fail();
    }
    return shown;
}

void AdsManagerV2::RewardUser() {
    // A listener that asks for the next video registers a new one-shot; only this one goes, when
    // the call is over.
    Subscription oneShot = std::move(tempRewardWatchedDelegate);
    onRewardWatched.Invoke();
}

void AdsManagerV2::OnRewardFail() {
    onRewardWatchFail.Invoke();
}

void AdsManagerV2::ShowMoreGames() {
    Browser::OpenURL(Settings().DeveloperURL());
}

const OperationTable& AdsManagerV2::Operations() {
    static const OperationTable table{
        Bind("ShowMoreGames", &AdsManagerV2::ShowMoreGames),
    };
    return table;
}

// ---- zone network ----

bool AdsManagerV2::IsLoaded(const std::shared_ptr<ZoneAd>& ad) {
    return ad && !ad->IsExpired();
}

void AdsManagerV2::RequestZoneAd(const std::string& zone) {
    // A zone left empty in the configuration is simply not used.
    if (zone.empty()) return;
    ZoneVideoNetwork::Get().RequestAd(zone);
}

void AdsManagerV2::ForgetZoneAd(const std::shared_ptr<ZoneAd>& ad) {
    // Compared by identity, because a newer ad may already fill the slot when an older one closes
    // or expires.
    if (zoneAd == ad) zoneAd.reset();
    if (zoneRewardAd == ad) zoneRewardAd.reset();
}

void AdsManagerV2::SubscribeZoneNetwork() {
    // Earlier subscriptions go first, so calling this again cannot leave two handlers on one event
    // and double a reward.
    UnsubscribeZoneNetwork();
    ZoneVideoNetwork& net = ZoneVideoNetwork::Get();
    zoneSubscriptions = {
        net.onConfigured.Subscribe([this](const std::vector<std::string>& zones) {
            Write("[ZoneAds] Initialized {0}", zones.size());
            RequestZoneAd(zoneAdsConfig.zone);
            RequestZoneAd(zoneAdsConfig.rewardZone);
        }),
        net.onAdLoaded.Subscribe([this](const std::shared_ptr<ZoneAd>& ad) {
            Write("[ZoneAds] On request {0}", ad->zoneId());
            // Two separate tests, not an either-or: if both settings name the same zone, one ad
            // fills both slots.
            if (ad->zoneId() == zoneAdsConfig.zone) zoneAd = ad;
            if (ad->zoneId() == zoneAdsConfig.rewardZone) zoneRewardAd = ad;
        }),
        net.onRequestFailed.Subscribe([this](const std::string& zone) {
            Write("[ZoneAds] On request failed {0}", zone);
            // Only empties the slot. The next request comes from ShowAd or ShowRewardedVideo,
            // which avoids asking in a tight loop while the network has nothing.
            if (zone == zoneAdsConfig.zone) zoneAd.reset();
            if (zone == zoneAdsConfig.rewardZone) zoneRewardAd.reset();
        }),
        net.onClosed.Subscribe([this](const std::shared_ptr<ZoneAd>& ad) {
            Write("[ZoneAds] On closed {0}", ad->zoneId());
            // A closed ad is used up, so it is forgotten and its zone asked for a replacement at
            // once; an expiring one is treated the same way below.
            ForgetZoneAd(ad);
            RequestZoneAd(ad->zoneId());
        }),
        net.onExpiring.Subscribe([this](const std::shared_ptr<ZoneAd>& ad) {
            Write("[ZoneAds] On expiring {0}", ad->zoneId());
            ForgetZoneAd(ad);
            RequestZoneAd(ad->zoneId());
        }),
        net.onRewardGranted.Subscribe(
            [this](const std::string& zone, bool success, const std::string&, int) {
                Write("[ZoneAds] On reward granted {0} zone {1}", success ? "True" : "False", zone);
                if (success) {
                    RewardUser();
                    RequestZoneAd(zone);
                }
            }),
    };
}

void AdsManagerV2::UnsubscribeZoneNetwork() {
    // Also runs before the first subscription and for duplicates, when there is nothing to release
    // yet.
    for (Subscription& s : zoneSubscriptions) s.Reset();
}

}  // namespace vorn
