/*
 * Keeps an advert loaded for every configured placement, with timers and a fill roll in place of a
 * real network. Initialize starts the first loads; after that Load renews itself after a miss or
 * an expiry, and Show calls it when an advert is used. Each load bumps the placement's generation,
 * so a timer set for an earlier one does nothing. Show hands a ready advert to AdPresenter, and
 * the outcome goes out through Report.
 */
#include "platform/ads/PlacementVideoService.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/ads/AdPresenter.h"

namespace vorn {

PlacementVideoService& PlacementVideoService::Get() {
    Services& services = Engine::Get().services();
    if (auto* service = services.Find<PlacementVideoService>()) return *service;
    return services.Replace<PlacementVideoService>(AdNetworksConfig::Load().placement);
}

// A reference kept from an earlier Get does not follow the replacement; call Get again.
void PlacementVideoService::Reset(const PlacementServiceSettings& settings) {
    Engine::Get().services().Replace<PlacementVideoService>(settings);
}

PlacementVideoService::PlacementVideoService(const PlacementServiceSettings& settings)
    : config(settings), random(settings.network.MakeRandom()) {
    // Naming the key creates an empty entry. This fixes the ids that can ever become ready.
    for (auto& id : config.placements) placements[id];
    // With a project id in the settings, this makes a later Initialize call do nothing, its test
    // flag included. With an empty one, the later call still works.
    if (config.initializeOnStart) Initialize(config.projectId, false);
}

void PlacementVideoService::Initialize(std::string_view projectId, bool test) {
    if (initialized || initializing) return;
    if (projectId.empty()) {
        Log::Error("{}: cannot initialise without a project id", NAME);
        return;
    }
    initializing = true;
    testMode = test;
    AdDispatcher::Schedule(alive, config.network.initSeconds, [this] {
        initializing = false;
        initialized = true;
        // Load looks the id up in this same map, but the key exists already, so nothing is
        // inserted during the loop.
        for (auto& [id, placement] : placements) Load(id, 0);
    });
}

// The advert arrives after delay plus loadSeconds: a retry delay of 10 and a load time of 2 give
// 12 seconds. The placement is not ready from the start of the load until it fills.
void PlacementVideoService::Load(const std::string& id, double delay) {
    Placement& p = placements[id];
    if (p.loading) return;
    p.loading = true;
    p.ready = false;
    const uint64_t generation = ++p.generation;
    AdDispatcher::Schedule(alive, delay + config.network.loadSeconds, [this, id, generation] {
        Placement& p = placements[id];
        if (p.generation != generation) return;
        // Has to come before the retry, since Load ignores a placement marked as loading.
        p.loading = false;
        // Test mode always has a test advert to give.
        if (!testMode && !config.network.RollFill(random)) {
            Load(id, config.network.retrySeconds);
            return;
        }
        p.ready = true;
        // If load 1 was shown meanwhile, Show bumped the generation to 2 and its reload to 3, so
        // this timer leaves the newer load alone.
        AdDispatcher::Schedule(alive, config.network.validSeconds, [this, id, generation] {
            Placement& p = placements[id];
            if (p.generation == generation && p.ready) Load(id, 0);
        });
    });
}

PlacementVideoService::Placement* PlacementVideoService::Find(
    const std::optional<std::string>& placementId) {
    auto it = placements.find(placementId.value_or(config.defaultPlacement));
    return it == placements.end() ? nullptr : &it->second;
}

const PlacementVideoService::Placement* PlacementVideoService::Find(
    const std::optional<std::string>& placementId) const {
    auto it = placements.find(placementId.value_or(config.defaultPlacement));
    return it == placements.end() ? nullptr : &it->second;
}

bool PlacementVideoService::IsReady(const std::optional<std::string>& placementId) const {
    if (!initialized) return false;
    const Placement* p = Find(placementId);
    return p && p->ready;
}

// Moves the callback out, so the caller must not use it afterwards. An empty callback schedules
// nothing.
void PlacementVideoService::Report(std::function<void(ShowResult)>& callback, ShowResult result) {
    if (!callback) return;
    AdDispatcher::Schedule(alive, config.network.callbackSeconds,
                           [callback = std::move(callback), result] { callback(result); });
}

void PlacementVideoService::Show(const std::optional<std::string>& placementId,
                                 std::function<void(ShowResult)> resultCallback) {
    const std::string id = placementId.value_or(config.defaultPlacement);
    if (!IsReady(placementId)) {
        Log::Warning("{}: placement '{}' has no advert ready", NAME, id);
        Report(resultCallback, ShowResult::Failed);
        return;
    }
    // Every placement plays a video; the default one is not announced as a reward.
    const bool rewarded = id != config.defaultPlacement;
    AdPresentation presentation{NAME, rewarded ? AdFormat::RewardedVideo : AdFormat::Interstitial,
                                config.network.videoSeconds, config.network.seed + ++shows};
    // The service may be replaced while the advert is on screen; the token tells the callback so.
    std::weak_ptr<void> alive = this->alive.Weak();
    bool taken =
        AdPresenter::Present(presentation, [this, alive, id, resultCallback](AdOutcome o) mutable {
            if (alive.expired()) return;
            Report(resultCallback,
                   o == AdOutcome::Completed ? ShowResult::Finished : ShowResult::Skipped);
        });
    // On refusal the placement stays ready for another try.
    if (!taken) {
        Report(resultCallback, ShowResult::Failed);
        return;
    }
    // The shown advert is used up; the next one loads behind it.
    Placement& p = placements[id];
    p.ready = false;
    p.loading = false;
    ++p.generation;
    Load(id, 0);
}

}  // namespace vorn
