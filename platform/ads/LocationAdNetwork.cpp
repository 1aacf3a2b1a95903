/*
 * Imitates a location-based advert network, with timers and a random fill roll in place of real
 * requests. Awake picks the settings, Start initialises after a delay, and from then on Cache
 * fills one slot per kind and location. The show calls pass a cached slot to Present, which hands
 * the advert to AdPresenter, empties the slot and, with auto-cache on, starts the next load. Each
 * slot carries a generation number, by which a timer set for an earlier load sees that its advert
 * is gone.
 */
#include "platform/ads/LocationAdNetwork.h"

#include <memory>
#include <optional>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/ads/AdPresenter.h"

namespace vorn {
namespace {

// Settings the engine's new network components take instead of the asset's.
struct LocationSettingsOverride {
    std::optional<LocationNetworkSettings> settings;
};

}  // namespace

// Read once per component, in Awake: components that are already awake keep the settings they
// have.
void LocationAdNetwork::UseSettings(const LocationNetworkSettings& settings) {
    if (Engine* engine = Engine::Current())
        engine->Service<LocationSettingsOverride>().settings = settings;
    else
        Log::Error("{}: settings not kept: no engine running", NAME);
}

void LocationAdNetwork::Awake() {
    Engine* engine = Engine::Current();
    auto* chosen = engine ? engine->services().Find<LocationSettingsOverride>() : nullptr;
    config = chosen && chosen->settings ? *chosen->settings : AdNetworksConfig::Load().location;
    // The generator is made from the chosen settings, so config has to be set first.
    random = config.network.MakeRandom();
}

void LocationAdNetwork::Later(double delay, std::function<void()> action) {
    AdDispatcher::Schedule(alive, delay, std::move(action));
}

// Does nothing while initialisation runs or once it is done. An empty app id leaves both flags
// false, so Cache goes on refusing loads.
void LocationAdNetwork::Start() {
    if (initialized || initializing) return;
    if (config.appId.empty()) {
        Log::Error("{}: cannot initialise without an app id", NAME);
        Later(config.network.callbackSeconds, [this] { onInitialized.Invoke(false); });
        return;
    }
    initializing = true;
    Later(config.network.initSeconds, [this] {
        initializing = false;
        initialized = true;
        onInitialized.Invoke(true);
    });
}

bool LocationAdNetwork::Has(Kind kind, std::string_view location) const {
    // find, not [], so that asking about an unknown location adds no slot.
    auto it = slots.find({kind, std::string(location)});
    return it != slots.end() && it->second.cached;
}

bool LocationAdNetwork::HasInterstitial(std::string_view location) const {
    return Has(Kind::Interstitial, location);
}

bool LocationAdNetwork::HasRewardedVideo(std::string_view location) const {
    return Has(Kind::Rewarded, location);
}

void LocationAdNetwork::CacheInterstitial(std::string_view location) {
    Cache(Kind::Interstitial, location, false);
}

void LocationAdNetwork::CacheRewardedVideo(std::string_view location) {
    Cache(Kind::Rewarded, location, false);
}

void LocationAdNetwork::Failed(Kind kind, const std::string& location) {
    // The location is captured by copy: the caller's string may be gone when the event fires.
    Later(config.network.callbackSeconds, [this, kind, location] {
        if (kind == Kind::Interstitial)
            onInterstitialFailedToLoad.Invoke(location);
        else
            onRewardedVideoFailedToLoad.Invoke(location);
    });
}

void LocationAdNetwork::Cache(Kind kind, std::string_view locationView, bool showWhenLoaded) {
    std::string location(locationView);
    if (!initialized) {
        Log::Warning("{}: cannot load at '{}' before the network is initialised", NAME, location);
        Failed(kind, location);
        return;
    }
    Slot& slot = slots[{kind, location}];
    // A show request joins a load already on its way. The "or" keeps a later plain cache request
    // from cancelling it.
    slot.showWhenLoaded = slot.showWhenLoaded || showWhenLoaded;
    if (slot.cached || slot.loading) return;
    slot.loading = true;
    // Numbers this load. If it is 1, showing the advert bumps the slot to 2 and auto-cache to 3,
    // so the expiry timer of load 1 finds 3 and leaves the new advert alone.
    const uint64_t generation = ++slot.generation;
    Later(config.network.loadSeconds, [this, kind, location, generation] {
        Slot& slot = slots[{kind, location}];
        if (slot.generation != generation) return;
        slot.loading = false;
        if (!config.network.RollFill(random)) {
            // The wish to show ends with the failed load; left set, it would make a later plain
            // cache load pop up on screen.
            slot.showWhenLoaded = false;
            if (kind == Kind::Interstitial)
                onInterstitialFailedToLoad.Invoke(location);
            else
                onRewardedVideoFailedToLoad.Invoke(location);
            return;
        }
        slot.cached = true;
        // Expiry only empties the slot; nothing loads again until the next request.
        Later(config.network.validSeconds, [this, kind, location, generation] {
            Slot& slot = slots[{kind, location}];
            if (slot.generation == generation) slot.cached = false;
        });
        if (slot.showWhenLoaded) {
            // Cleared before Present, which may start the next load through auto-cache: that load
            // would otherwise show itself too.
            slot.showWhenLoaded = false;
            Present(kind, location);
        }
    });
}

void LocationAdNetwork::ShowInterstitial(std::string_view locationView) {
    std::string location(locationView);
    if (Has(Kind::Interstitial, location))
        Present(Kind::Interstitial, location);
    else
        Cache(Kind::Interstitial, location, true);  // shows on arrival
}

void LocationAdNetwork::ShowRewardedVideo(std::string_view locationView) {
    std::string location(locationView);
    // Unlike an interstitial, a missing video is neither loaded nor shown later; the call just
    // fails.
    if (!Has(Kind::Rewarded, location)) {
        Log::Warning("{}: no rewarded video cached at '{}'", NAME, location);
        Failed(Kind::Rewarded, location);
        return;
    }
    Present(Kind::Rewarded, location);
}

void LocationAdNetwork::Present(Kind kind, const std::string& location) {
    const bool rewarded = kind == Kind::Rewarded;
    // The show count varies the picture: with seed 100 the first two attempts use 101 and 102.
    // Refused attempts count too.
    AdPresentation presentation{
        NAME, rewarded ? AdFormat::RewardedVideo : AdFormat::Interstitial,
        rewarded ? config.network.videoSeconds : config.network.interstitialSeconds,
        config.network.seed + ++shows};
    // The advert may still be on screen when this component is gone, so the token is checked
    // before `this` is touched.
    std::weak_ptr<void> aliveWeak = alive.Weak();
    bool taken =
        AdPresenter::Present(presentation, [this, aliveWeak, rewarded, location](AdOutcome o) {
            if (aliveWeak.expired()) return;
            const bool watched = o == AdOutcome::Completed;
            Later(config.network.callbackSeconds, [this, rewarded, watched, location] {
                if (!rewarded)
                    onInterstitialClosed.Invoke(location);
                else if (watched)
                    onRewardedVideoCompleted.Invoke(location, config.rewardAmount);
                else
                    onRewardedVideoClosed.Invoke(location);
            });
        });
    // A refused advert stays cached and can be shown until it expires.
    if (!taken) {
        Failed(kind, location);
        return;
    }
    Slot& slot = slots[{kind, location}];
    // Both flags must be false, or the Cache call below would return without loading.
    slot.cached = false;
    slot.loading = false;
    ++slot.generation;
    // Like the real network's auto-cache: the next advert of this kind loads behind the shown one.
    if (config.autoCache) Cache(kind, location, false);
}

}  // namespace vorn
