#pragma once
// Shared set-up for the advert tests: a headless engine, the three local networks with fixed
// timings and a fixed seed, test advert settings, and a screen that records every advert.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "monetisation/AdsManagerV2.h"
#include "monetisation/AdsSettingsV2.h"
#include "platform/ads/AdDispatcher.h"
#include "platform/ads/AdNetworkSettings.h"
#include "platform/ads/AdPresenter.h"
#include "platform/ads/LocationAdNetwork.h"
#include "platform/ads/PlacementVideoService.h"
#include "platform/ads/ZoneVideoNetwork.h"
#include "support/EngineFixture.h"

namespace vorn::testing {

// Records the adverts the networks put on screen. With autoFinish set each advert ends at once
// with that outcome; otherwise the test ends it with Finish.
struct RecordingScreen {
    std::vector<AdPresentation> shown;
    std::optional<AdOutcome> autoFinish = AdOutcome::Completed;
    AdPresenter::Finish pending;

    void Install() {
        AdPresenter::SetHook([this](const AdPresentation& p, AdPresenter::Finish finish) {
            shown.push_back(p);
            if (autoFinish)
                finish(*autoFinish);
            else
                pending = std::move(finish);
            return true;
        });
    }
    void Finish(AdOutcome outcome) {
        auto f = std::move(pending);
        pending = nullptr;
        if (f) f(outcome);
    }
    std::vector<std::string> Networks() const {
        std::vector<std::string> out;
        for (auto& p : shown) out.push_back(p.network);
        return out;
    }
};

inline AdNetworkSettings FixedNetwork(float fill) {
    AdNetworkSettings s;
    s.fill = fill;
    s.initSeconds = 1;
    s.loadSeconds = 1;
    s.validSeconds = 3600;
    s.retrySeconds = 1000;
    s.videoSeconds = 10;
    s.interstitialSeconds = 4;
    s.callbackSeconds = 0;
    s.seed = 7;
    return s;
}

inline std::shared_ptr<AdsSettingsV2> TestAdsSettings() {
    auto s = std::make_shared<AdsSettingsV2>();
    s->market = AdsMarket::StoreA;
    s->storeAConfig = {"app-a", "zone-a", "reward-a"};
    s->storeBConfig = {"app-b", "zone-b", "reward-b"};
    s->storeCConfig = {"app-c", "zone-c", "reward-c"};
    s->pubLinkA = "https://a.example/pub";
    s->pubLinkB = "https://b.example/pub";
    s->pubLinkC = "https://c.example/pub";
    s->appLinkA = "https://a.example/app";
    s->appLinkB = "https://b.example/app";
    s->appLinkC = "https://c.example/app";
    s->delayBetweenAds = 0;
    s->loggingEnabled = true;
    return s;
}

class AdsTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        screen.Install();
        settings = TestAdsSettings();
        AdsSettingsV2::SetInstance(settings);
        ResetNetworks(1, 1, 1);
    }
    void TearDown() override {
        engine.reset();  // the advert networks, the presenter and the queue go with it
        AdsManagerV2::onRewardWatched.RemoveAllListeners();
        AdsManagerV2::onRewardWatchFail.RemoveAllListeners();
        AdsSettingsV2::onAdsEnabledChanged.RemoveAllListeners();
        AdsSettingsV2::SetInstance(nullptr);
        EngineFixture::TearDown();
    }

    // Fresh networks with these fills; call before the manager exists.
    void ResetNetworks(float placementFill, float zoneFill, float locationFill,
                       bool placementStartsItself = true) {
        PlacementServiceSettings p;
        p.network = FixedNetwork(placementFill);
        p.initializeOnStart = placementStartsItself;
        PlacementVideoService::Reset(p);
        ZoneNetworkSettings z;
        z.network = FixedNetwork(zoneFill);
        z.rewardZones = {"reward-a", "reward-b", "reward-c"};
        ZoneVideoNetwork::Reset(z);
        LocationNetworkSettings l;
        l.network = FixedNetwork(locationFill);
        LocationAdNetwork::UseSettings(l);
    }

    // A manager with every network that has fill loaded.
    AdsManagerV2* ReadyManager() {
        AdsManagerV2* m = AdsManagerV2::CreateManager();
        Seconds(3);
        return m;
    }

    RecordingScreen screen;
    std::shared_ptr<AdsSettingsV2> settings;
};

}  // namespace vorn::testing
