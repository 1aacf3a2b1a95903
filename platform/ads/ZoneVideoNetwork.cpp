/*
 * Imitates a zone-based video network with timers and a fill roll. Configure sets the accepted
 * zones after a delay, and RequestAd then turns a zone into a ZoneAd, which is kept in `loaded`
 * until it is shown or expires. ZoneAd::Show goes back through the network to ShowAd, which passes
 * the advert to AdPresenter and later raises the reward and closed events. Membership of `loaded`
 * decides whether an advert can still be shown.
 */
#include "platform/ads/ZoneVideoNetwork.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/ads/AdPresenter.h"

namespace vorn {

ZoneVideoNetwork& ZoneVideoNetwork::Get() {
    Services& services = Engine::Get().services();
    if (auto* network = services.Find<ZoneVideoNetwork>()) return *network;
    return services.Replace<ZoneVideoNetwork>(AdNetworksConfig::Load().zone);
}

void ZoneVideoNetwork::Reset(const ZoneNetworkSettings& settings) {
    Engine::Get().services().Replace<ZoneVideoNetwork>(settings);
}

ZoneVideoNetwork::ZoneVideoNetwork(const ZoneNetworkSettings& settings)
    : config(settings), random(settings.network.MakeRandom()) {}

void ZoneVideoNetwork::Later(double delay, std::function<void()> action) {
    AdDispatcher::Schedule(alive, delay, std::move(action));
}

// Bad arguments are refused before any state changes, so an earlier configuration stays in force.
void ZoneVideoNetwork::Configure(std::string_view appId, const std::vector<std::string>& zoneIds,
                                 ZoneOrientation orientation) {
    if (appId.empty()) {
        Log::Error("{}: cannot configure without an app id", NAME);
        return;
    }
    // Drops empty and repeated ids and keeps the order: "a", "", "a", "b" becomes "a", "b".
    std::vector<std::string> usable;
    for (auto& z : zoneIds)
        if (!z.empty() && std::find(usable.begin(), usable.end(), z) == usable.end())
            usable.push_back(z);
    if (usable.empty()) {
        Log::Error("{}: cannot configure without a zone id", NAME);
        return;
    }
    app = appId;
    screen = orientation;
    // Requests are refused from here until the new zones take effect.
    configured = false;
    const uint64_t generation = ++configureGeneration;
    Later(config.network.initSeconds, [this, usable, generation] {
        // A newer Configure call has taken over; only the latest one may set the zones.
        if (generation != configureGeneration) return;
        zones = usable;
        configured = true;
        onConfigured.Invoke(zones);
    });
}

bool ZoneVideoNetwork::IsRewardZone(const std::string& zone) const {
    return std::find(config.rewardZones.begin(), config.rewardZones.end(), zone) !=
           config.rewardZones.end();
}

void ZoneVideoNetwork::RequestAd(std::string_view zoneId) {
    std::string zone(zoneId);
    if (pending.count(zone)) return;
    if (!configured || std::find(zones.begin(), zones.end(), zone) == zones.end()) {
        Log::Warning("{}: request for zone '{}' refused: {}", NAME, zone,
                     configured ? "zone not configured" : "network not configured");
        // A refused request never enters `pending`, yet its failure still arrives later, like that
        // of a real load.
        Later(config.network.callbackSeconds, [this, zone] { onRequestFailed.Invoke(zone); });
        return;
    }
    pending.insert(zone);
    Later(config.network.loadSeconds, [this, zone] {
        // Erased before any event, so a handler can request the same zone again at once.
        pending.erase(zone);
        if (!config.network.RollFill(random)) {
            onRequestFailed.Invoke(zone);
            return;
        }
        auto ad = std::make_shared<ZoneAd>();
        // Weak, because the network owns its loaded adverts and a strong link back would keep both
        // alive. It needs the network to be held by a shared_ptr; otherwise the link is empty and
        // Show returns false.
        ad->network = weak_from_this();
        ad->zone = zone;
        ad->number = ++lastAdId;
        loaded.push_back(ad);
        std::weak_ptr<ZoneAd> weak = ad;
        Later(config.network.validSeconds, [this, weak] {
            auto ad = weak.lock();
            // ShowAd also sets `expired`, so an advert that was shown is not reported as expiring.
            if (!ad || ad->expired) return;
            // Marked and removed before the event: a handler that tries to show the advert gets
            // false.
            ad->expired = true;
            std::erase(loaded, ad);
            onExpiring.Invoke(ad);
        });
        onAdLoaded.Invoke(ad);
    });
}

bool ZoneAd::Show() {
    auto net = network.lock();
    if (!net) return false;
    // Looks up the shared pointer that owns this advert, as ShowAd has to share that ownership.
    auto self = std::find_if(net->loaded.begin(), net->loaded.end(),
                             [this](const std::shared_ptr<ZoneAd>& a) { return a.get() == this; });
    if (self == net->loaded.end()) return false;
    return net->ShowAd(*self);
}

bool ZoneVideoNetwork::ShowAd(const std::shared_ptr<ZoneAd>& adRef) {
    std::shared_ptr<ZoneAd> ad = adRef;  // adRef points into `loaded`, which changes below
    if (ad->expired) return false;
    const bool rewarded = IsRewardZone(ad->zone);
    // The advert's own number varies the picture, so a second try after a refusal shows the same
    // one.
    AdPresentation presentation{
        NAME, rewarded ? AdFormat::RewardedVideo : AdFormat::Interstitial,
        rewarded ? config.network.videoSeconds : config.network.interstitialSeconds,
        uint32_t(config.network.seed + ad->number)};
    std::weak_ptr<void> aliveWeak = alive.Weak();
    // Capturing `ad` keeps the advert alive for the closing events after it leaves `loaded`.
    bool taken = AdPresenter::Present(presentation, [this, aliveWeak, ad, rewarded](AdOutcome o) {
        if (aliveWeak.expired()) return;
        const bool watched = o == AdOutcome::Completed;
        Later(config.network.callbackSeconds, [this, ad, rewarded, watched] {
            // A reward zone reports even when the video was closed early, with success false.
            if (rewarded)
                onRewardGranted.Invoke(ad->zone, watched, config.rewardName, config.rewardAmount);
            onClosed.Invoke(ad);
        });
    });
    // Refused: the advert stays loaded and may be tried again.
    if (!taken) return false;
    // An advert shows once.
    ad->expired = true;
    std::erase(loaded, ad);
    return true;
}

}  // namespace vorn
