/*
 * Drives the simulated advert networks frame by frame and checks when their results arrive. A test
 * starts a load or a show, advances time with Frames or Seconds, then reads what its callbacks
 * recorded. Shows normally go to the recording screen, which ends an advert itself while
 * autoFinish holds an outcome and otherwise waits for Finish; OverlayTest removes that hook and
 * runs the real overlay. Networks, presenter, time scale and audio pause are reached through
 * statics, so a Reset has to come before the subscriptions and changed globals are put back. The
 * settings tests at the end use no fixture.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AdsTestSupport.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/audio/AudioListener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "platform/ads/AdOverlay.h"
#include "platform/ads/AdPicture.h"

namespace vorn::testing {
namespace {

class AdNetworkTest : public AdsTest {};

TEST_F(AdNetworkTest, DispatchedActionRunsOnALaterFrameAfterItsDelay) {
    AliveToken owner;
    int runs = 0;
    // The checks bracket the 0.5 s delay: at 0.4 s nothing has run, at 0.6 s it has run once, and
    // at 1.6 s the count is still 1, so the action does not repeat.
    AdDispatcher::Schedule(owner, 0.5, [&] { ++runs; });
    EXPECT_EQ(runs, 0);  // never inside the scheduling call
    Seconds(0.4);
    EXPECT_EQ(runs, 0);
    Seconds(0.2);
    EXPECT_EQ(runs, 1);
    Seconds(1);
    EXPECT_EQ(runs, 1);
}

TEST_F(AdNetworkTest, DispatchedActionIsDroppedWithItsOwner) {
    auto owner = std::make_unique<AliveToken>();
    int runs = 0;
    AdDispatcher::Schedule(*owner, 0, [&] { ++runs; });
    // The token dies before any frame has passed, so the action is still queued. The counter
    // outlives the token, which lets the test see a run that should have been dropped.
    owner.reset();
    Frames(3);
    EXPECT_EQ(runs, 0);
}

TEST_F(AdNetworkTest, ActionScheduledFromAnActionWaitsForTheNextFrame) {
    AliveToken owner;
    std::vector<int64_t> frames;
    AdDispatcher::Schedule(owner, 0, [&] {
        frames.push_back(Time::frameCount);
        // Queued with no delay while the dispatcher is running actions. If new entries joined the
        // pass in progress, both recorded frame numbers would be equal; they must differ by
        // exactly one, which also stops a self-rescheduling action from looping within one frame.
        AdDispatcher::Schedule(owner, 0, [&] { frames.push_back(Time::frameCount); });
    });
    Frames(4);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], frames[0] + 1);
}

TEST_F(AdNetworkTest, DispatcherKeepsWorkingWithANewEngine) {
    // The new engine is constructed before the assignment destroys the old one, so the two overlap
    // for a moment. The dispatcher has to end up driven by the new one, not tied to the engine it
    // first met.
    engine = std::make_unique<Engine>();
    AliveToken owner;
    int runs = 0;
    AdDispatcher::Schedule(owner, 0, [&] { ++runs; });
    Frames(2);
    EXPECT_EQ(runs, 1);
}

// ---- placement service ----

TEST_F(AdNetworkTest, PlacementBecomesReadyAfterInitialisingAndLoading) {
    auto& service = PlacementVideoService::Get();
    EXPECT_FALSE(service.IsReady());
    // Initialising and loading are separate stages: at 1.5 s the service is initialised but holds
    // no advert, and at 2.5 s the load has finished too. Other tests wait 2.5 s for this reason.
    Seconds(1.5);
    EXPECT_TRUE(service.IsInitialized());
    EXPECT_FALSE(service.IsReady());
    Seconds(1);
    EXPECT_TRUE(service.IsReady());
    EXPECT_TRUE(service.IsReady(std::string("rewardedVideo")));
    EXPECT_FALSE(service.IsReady(std::string("unknown")));
}

// One row of the outcome table. The name becomes the test's suffix, so it must be unique and made
// of letters, digits or underscores.
struct ShowCase {
    const char* name;
    AdOutcome outcome;
    ShowResult expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct as raw bytes.
void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.name;
}

class PlacementShowTest : public AdNetworkTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(PlacementShowTest, ReportsTheVideoOutcomeOnALaterFrame) {
    // With no automatic outcome the video stays open until Finish is called, so the test can look
    // at the gap between the video ending and the result arriving.
    screen.autoFinish.reset();
    Seconds(2.5);
    std::optional<ShowResult> result;
    PlacementVideoService::Get().Show(std::string("rewardedVideo"),
                                      [&](ShowResult r) { result = r; });
    ASSERT_EQ(screen.shown.size(), 1u);
    EXPECT_EQ(screen.shown[0].format, AdFormat::RewardedVideo);
    EXPECT_FLOAT_EQ(screen.shown[0].seconds, 10.f);
    screen.Finish(GetParam().outcome);
    // Finish itself must not call back. The result goes out on the next frame, so callers of Show
    // are not re-entered from inside the presenter.
    EXPECT_FALSE(result);
    Frames(1);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, PlacementShowTest,
    ::testing::Values(ShowCase{"RunToTheEnd", AdOutcome::Completed, ShowResult::Finished},
                      ShowCase{"ClosedEarly", AdOutcome::ClosedEarly, ShowResult::Skipped}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdNetworkTest, PlacementShowWithNothingReadyFails) {
    std::optional<ShowResult> result;
    // No placement is named and no time has passed, so nothing is loaded. Even this immediate
    // failure is delivered a frame later, like a real result, and the screen is not touched.
    PlacementVideoService::Get().Show(std::nullopt, [&](ShowResult r) { result = r; });
    EXPECT_FALSE(result);
    Frames(1);
    EXPECT_EQ(result, ShowResult::Failed);
    EXPECT_TRUE(screen.shown.empty());
}

TEST_F(AdNetworkTest, PlacementReloadsAfterAShow) {
    auto& service = PlacementVideoService::Get();
    Seconds(2.5);
    // Showing uses up the loaded advert at once, hence not ready on the next line. The reload
    // starts without a request from the caller and is done within 1.2 s.
    service.Show();
    EXPECT_FALSE(service.IsReady());
    Seconds(1.2);
    EXPECT_TRUE(service.IsReady());
}

TEST_F(AdNetworkTest, PlacementWithoutFillNeverBecomesReady) {
    // The first argument is the placement fill. A fill of 0 affects loading alone: initialisation
    // still succeeds, but each load comes back empty however long the test waits.
    ResetNetworks(0, 1, 1);
    Seconds(10);
    EXPECT_TRUE(PlacementVideoService::Get().IsInitialized());
    EXPECT_FALSE(PlacementVideoService::Get().IsReady());
}

TEST_F(AdNetworkTest, PartialFillIsTheSameForTheSameSeed) {
    auto run = [&] {
        PlacementServiceSettings p;
        p.network = FixedNetwork(0.5f);
        p.network.retrySeconds = 1;
        p.placements = {"video"};
        // Resetting with equal settings restarts the service from the same seed, so both runs see
        // the same sequence of filled and empty loads.
        PlacementVideoService::Reset(p);
        std::string pattern;
        for (int i = 0; i < 12; ++i) {
            Seconds(2.5);
            bool ready = PlacementVideoService::Get().IsReady();
            pattern += ready ? 'x' : '.';
            // Using the advert up makes the next round depend on a fresh load. Without this, one
            // successful load would leave the service ready and turn the rest of the pattern into
            // 'x'.
            if (ready) PlacementVideoService::Get().Show();
        }
        return pattern;
    };
    std::string first = run();
    std::string second = run();
    EXPECT_EQ(first, second);
    // Both marks must occur; two runs that were all ready or all empty would match without showing
    // anything about the seed.
    EXPECT_NE(first.find('x'), std::string::npos);
    EXPECT_NE(first.find('.'), std::string::npos);
}

// ---- zone network ----

class ZoneNetworkTest : public AdNetworkTest {
protected:
    // Subscribes to each event before configuring, so none is missed. Handlers are attached to the
    // network that net() returns at this moment, so a test that wants other settings must call
    // Reset first.
    void Configure() {
        subs.push_back(net().onConfigured.Subscribe(
            [this](const std::vector<std::string>& z) { configured = z; }));
        subs.push_back(net().onAdLoaded.Subscribe(
            [this](const std::shared_ptr<ZoneAd>& ad) { loaded.push_back(ad); }));
        subs.push_back(
            net().onRequestFailed.Subscribe([this](const std::string& z) { failed.push_back(z); }));
        subs.push_back(net().onClosed.Subscribe(
            [this](const std::shared_ptr<ZoneAd>& ad) { closed.push_back(ad->zoneId()); }));
        subs.push_back(net().onExpiring.Subscribe(
            [this](const std::shared_ptr<ZoneAd>& ad) { expiring.push_back(ad->zoneId()); }));
        // Folds zone and success flag into one string, such as "reward-a:no", so a single
        // comparison checks order, zone and result together.
        subs.push_back(net().onRewardGranted.Subscribe(
            [this](const std::string& z, bool ok, const std::string&, int) {
                rewards.push_back(z + (ok ? ":yes" : ":no"));
            }));
        net().Configure("app", {"zone-i", "reward-a"}, ZoneOrientation::Landscape);
    }
    ZoneVideoNetwork& net() { return ZoneVideoNetwork::Get(); }

    std::vector<std::string> configured, failed, closed, expiring, rewards;
    std::vector<std::shared_ptr<ZoneAd>> loaded;
    // Declared last, so it is destroyed before the vectors that the handlers write into.
    std::vector<Subscription> subs;
};

TEST_F(ZoneNetworkTest, RequestBeforeConfigurationFails) {
    Configure();
    // Sent while initialisation is still running. The request fails on the next frame and is not
    // queued for later, yet configuration carries on and reports both zones in the order given.
    net().RequestAd("zone-i");
    Frames(1);
    EXPECT_EQ(failed, (std::vector<std::string>{"zone-i"}));
    Seconds(1.1);
    EXPECT_EQ(configured, (std::vector<std::string>{"zone-i", "reward-a"}));
    EXPECT_EQ(net().orientation(), ZoneOrientation::Landscape);
}

TEST_F(ZoneNetworkTest, RequestLoadsOneAdvertPerZoneAtATime) {
    Configure();
    Seconds(1.1);
    net().RequestAd("zone-i");
    // A repeat for a zone that is already loading is absorbed: it gives neither a second advert
    // nor a failure. The unconfigured zone on the next line does report a failure.
    net().RequestAd("zone-i");
    net().RequestAd("elsewhere");
    Seconds(1.1);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->zoneId(), "zone-i");
    EXPECT_EQ(failed, (std::vector<std::string>{"elsewhere"}));
}

TEST_F(ZoneNetworkTest, AdvertShowsOnceAndClosesOnALaterFrame) {
    Configure();
    Seconds(1.1);
    net().RequestAd("zone-i");
    Seconds(1.1);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_TRUE(loaded[0]->Show());
    // An advert object is good for one show, so the second call is refused even though the first
    // has already finished on the recording screen.
    EXPECT_FALSE(loaded[0]->Show());
    EXPECT_TRUE(closed.empty());
    Frames(1);
    EXPECT_EQ(closed, (std::vector<std::string>{"zone-i"}));
    EXPECT_TRUE(rewards.empty());  // not a reward zone
    EXPECT_EQ(screen.shown.at(0).format, AdFormat::Interstitial);
}

TEST_F(ZoneNetworkTest, RewardZoneReportsWhetherTheVideoRanToTheEnd) {
    Configure();
    Seconds(1.1);
    for (AdOutcome outcome : {AdOutcome::Completed, AdOutcome::ClosedEarly}) {
        screen.autoFinish = outcome;
        // Each round needs a new request because a shown advert cannot be reused; back() then
        // picks the newest. An early close still raises the reward event, with the flag false, so
        // listeners must read the flag.
        net().RequestAd("reward-a");
        Seconds(1.1);
        ASSERT_FALSE(loaded.empty());
        EXPECT_TRUE(loaded.back()->Show());
        Frames(1);
    }
    EXPECT_EQ(rewards, (std::vector<std::string>{"reward-a:yes", "reward-a:no"}));
    EXPECT_EQ(closed, (std::vector<std::string>{"reward-a", "reward-a"}));
}

TEST_F(ZoneNetworkTest, UnshownAdvertExpires) {
    ZoneNetworkSettings z;
    z.network = FixedNetwork(1);
    z.network.validSeconds = 4;
    ZoneVideoNetwork::Reset(z);
    Configure();
    Seconds(1.1);
    net().RequestAd("zone-i");
    Seconds(1.1);
    ASSERT_EQ(loaded.size(), 1u);
    // The advert is valid for 4 s from loading. After 3.8 s it is still good, and after 4.2 s it
    // has expired, been announced, and refuses to show.
    Seconds(3.8);
    EXPECT_TRUE(expiring.empty());
    Seconds(0.4);
    EXPECT_EQ(expiring, (std::vector<std::string>{"zone-i"}));
    EXPECT_TRUE(loaded[0]->IsExpired());
    EXPECT_FALSE(loaded[0]->Show());
}

TEST_F(ZoneNetworkTest, ConfigureWithoutAppIdIsRefused) {
    net().Configure("", {"zone-i"}, ZoneOrientation::Landscape);
    // Longer than the 1.1 s in which a normal configuration completes, so a false IsConfigured
    // here means refused and not merely pending.
    Seconds(2);
    EXPECT_FALSE(net().IsConfigured());
    EXPECT_TRUE(log->Contains("cannot configure without an app id"));
}

// ---- location network ----

class LocationNetworkTest : public AdNetworkTest {
protected:
    // The component starts initialising by itself once frames run, so the handlers are attached
    // here, before the caller advances time. All outcomes go into one list, which lets a test
    // prove that no other event occurred.
    LocationAdNetwork* Make() {
        auto* n = Node::Create("Location")->AddComponent<LocationAdNetwork>();
        // Adds 1 for success and 0 for failure, so a value of 1 means exactly one successful
        // report.
        subs.push_back(n->onInitialized.Subscribe([this](bool ok) { initialised += ok; }));
        subs.push_back(n->onInterstitialClosed.Subscribe(
            [this](const std::string& l) { events.push_back("closed " + l); }));
        subs.push_back(n->onInterstitialFailedToLoad.Subscribe(
            [this](const std::string& l) { events.push_back("failed " + l); }));
        subs.push_back(n->onRewardedVideoCompleted.Subscribe(
            [this](const std::string& l, int) { events.push_back("completed " + l); }));
        return n;
    }
    int initialised = 0;
    std::vector<std::string> events;
    std::vector<Subscription> subs;
};

TEST_F(LocationNetworkTest, InitialisesWhenItStarts) {
    LocationAdNetwork* n = Make();
    EXPECT_FALSE(n->IsInitialized());
    Seconds(1.2);
    EXPECT_TRUE(n->IsInitialized());
    EXPECT_EQ(initialised, 1);
}

TEST_F(LocationNetworkTest, UncachedInterstitialLoadsAndShowsOnArrival) {
    LocationAdNetwork* n = Make();
    Seconds(1.2);
    // Nothing is cached, so the call starts a load and the advert appears when it arrives, without
    // a second call. The recorder ends it at once, which gives the closed event.
    n->ShowInterstitial("Default");
    EXPECT_TRUE(screen.shown.empty());
    Seconds(1.1);
    EXPECT_EQ(screen.shown.size(), 1u);
    EXPECT_EQ(events, (std::vector<std::string>{"closed Default"}));
}

TEST_F(LocationNetworkTest, InterstitialWithoutFillFailsToLoad) {
    ResetNetworks(1, 1, 0);
    LocationAdNetwork* n = Make();
    Seconds(1.2);
    n->ShowInterstitial("Default");
    Seconds(1.1);
    EXPECT_TRUE(screen.shown.empty());
    EXPECT_EQ(events, (std::vector<std::string>{"failed Default"}));
}

TEST_F(LocationNetworkTest, RewardedVideoCompletesOnlyWhenRunToTheEnd) {
    LocationAdNetwork* n = Make();
    Seconds(1.2);
    n->CacheRewardedVideo("Default");
    Seconds(1.1);
    ASSERT_TRUE(n->HasRewardedVideo("Default"));
    screen.autoFinish = AdOutcome::ClosedEarly;
    // Showing uses the cached video and also starts loading the next one, so no further cache call
    // is needed before the second show. The early close adds no event, leaving a single
    // "completed" at the end.
    n->ShowRewardedVideo("Default");
    EXPECT_FALSE(n->HasRewardedVideo("Default"));
    Seconds(1.1);  // cached again behind the shown one
    ASSERT_TRUE(n->HasRewardedVideo("Default"));
    screen.autoFinish = AdOutcome::Completed;
    n->ShowRewardedVideo("Default");
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"completed Default"}));
}

TEST_F(LocationNetworkTest, CachingBeforeInitialisingFails) {
    LocationAdNetwork* n = Make();
    n->CacheInterstitial("Default");
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"failed Default"}));
    EXPECT_FALSE(n->HasInterstitial("Default"));
}

// ---- the on-screen advert ----

class OverlayTest : public AdNetworkTest {
protected:
    void SetUp() override {
        AdNetworkTest::SetUp();
        // Cleared after the base set-up, so nothing done there can put the recorder back.
        AdPresenter::SetHook({});  // the real overlay
    }
};

TEST_F(OverlayTest, CountsDownInRealTimeAndCompletesAtTheEnd) {
    std::optional<AdOutcome> outcome;
    ASSERT_TRUE(AdPresenter::Present({"ZoneAds", AdFormat::RewardedVideo, 3.f, 1},
                                     [&](AdOutcome o) { outcome = o; }));
    AdOverlay* overlay = AdOverlay::Current();
    ASSERT_NE(overlay, nullptr);
    Frames(1);
    EXPECT_TRUE(overlay->visible());
    EXPECT_EQ(overlay->presentation().network, "ZoneAds");
    EXPECT_EQ(overlay->countdownText(), "Reward in 3");
    Time::timeScale = 1e-9f;  // a paused game does not stop the advert
    Seconds(1.5);
    // The countdown rounds up: 1.5 s of 3 remain, which reads 2. Had it followed scaled time, it
    // would still read 3.
    EXPECT_EQ(overlay->countdown(), 2);
    EXPECT_FALSE(outcome);
    Seconds(1.6);
    // The scale is global, so it is restored before the final checks; no ASSERT above can leave
    // the test with time still slowed.
    Time::timeScale = 1.f;
    EXPECT_EQ(outcome, AdOutcome::Completed);
    EXPECT_FALSE(overlay->visible());
    EXPECT_FALSE(AdPresenter::IsShowing());
}

TEST_F(OverlayTest, CloseButtonEndsItEarly) {
    std::optional<AdOutcome> outcome;
    ASSERT_TRUE(AdPresenter::Present({"LocationAds", AdFormat::RewardedVideo, 10.f, 1},
                                     [&](AdOutcome o) { outcome = o; }));
    Seconds(2);
    AdOverlay* overlay = AdOverlay::Current();
    ASSERT_NE(overlay->closeButton(), nullptr);
    // Press reports the outcome directly, with no frame in between. The 10 s wait that follows
    // passes the video's natural end, where a second report would overwrite the outcome with
    // Completed.
    EXPECT_TRUE(overlay->closeButton()->Press());
    EXPECT_EQ(outcome, AdOutcome::ClosedEarly);
    EXPECT_FALSE(overlay->screenNode()->activeSelf());
    Seconds(10);
    EXPECT_EQ(outcome, AdOutcome::ClosedEarly);  // reported once
}

TEST_F(OverlayTest, ShowsTheNetworkAPictureAndTheCountdown) {
    ASSERT_TRUE(AdPresenter::Present({"PlacementAds", AdFormat::Interstitial, 4.f, 9}, nullptr));
    AdOverlay* overlay = AdOverlay::Current();
    Frames(1);
    EXPECT_TRUE(overlay->screenNode()->activeInHierarchy());
    EXPECT_EQ(overlay->networkLabel()->text, "PlacementAds");
    // An interstitial shows the bare number, while a rewarded video reads "Reward in 3". After 1.5
    // s, 2.5 s remain and round up to 3.
    EXPECT_EQ(overlay->countdownLabel()->text, "4");
    ASSERT_NE(overlay->picture()->sprite, nullptr);
    Seconds(1.5);
    EXPECT_EQ(overlay->countdownLabel()->text, "3");
    // It sits in front of every screen and takes the pointer.
    EXPECT_GE(overlay->screenNode()->GetComponent<Canvas>()->EffectiveSortingOrder(), 30000);
    // A point close to the corner, away from the controls, must still hit the backdrop; otherwise
    // clicks could reach the game behind the advert.
    EXPECT_EQ(UI::Raycast(Vec2(5.f, 5.f)), overlay->screenNode()->Find("Backdrop"));
}

TEST_F(OverlayTest, AudioIsPausedWhileAnAdvertShows) {
    ASSERT_FALSE(AudioListener::pause());
    ASSERT_TRUE(AdPresenter::Present({"ZoneAds", AdFormat::Interstitial, 1.f, 1}, nullptr));
    EXPECT_TRUE(AudioListener::pause());
    Seconds(1.1);
    EXPECT_FALSE(AudioListener::pause());

    // The overlay has to restore the earlier pause state, not simply unpause, or a paused game
    // would start playing sound after an advert.
    AudioListener::SetPause(true);  // the game was paused already
    ASSERT_TRUE(AdPresenter::Present({"ZoneAds", AdFormat::Interstitial, 1.f, 1}, nullptr));
    Seconds(1.1);
    EXPECT_TRUE(AudioListener::pause());
    AudioListener::SetPause(false);
}

TEST(AdPictureTest, SameSeedDrawsTheSamePicture) {
    auto a = AdPicture::Generate(5), b = AdPicture::Generate(5), c = AdPicture::Generate(6);
    ASSERT_EQ(a->width(), AdPicture::WIDTH);
    auto pa = a->GetPixels32(), pb = b->GetPixels32(), pc = c->GetPixels32();
    // This form of std::equal reads as many elements from the second range as the first has, so it
    // relies on the pictures being the same size.
    EXPECT_TRUE(std::equal(pa.begin(), pa.end(), pb.begin()));
    EXPECT_FALSE(std::equal(pa.begin(), pa.end(), pc.begin()));
    EXPECT_EQ(a->GetPixel32(3, 3).a, 255);
}

TEST_F(OverlayTest, OneAdvertAtATime) {
    ASSERT_TRUE(AdPresenter::Present({"ZoneAds", AdFormat::Interstitial, 2.f, 1}, nullptr));
    EXPECT_FALSE(AdPresenter::Present({"LocationAds", AdFormat::Interstitial, 2.f, 1}, nullptr));
    Seconds(2.1);
    EXPECT_TRUE(AdPresenter::Present({"LocationAds", AdFormat::Interstitial, 2.f, 1}, nullptr));
}

TEST_F(OverlayTest, ShowWhileAnotherAdvertIsOnScreenFailsThePlacement) {
    // Lets the placement load first, so the failure below comes from the occupied screen and not
    // from a missing advert. The refused show must leave that advert available.
    Seconds(2.5);
    ASSERT_TRUE(AdPresenter::Present({"Other", AdFormat::Interstitial, 5.f, 1}, nullptr));
    std::optional<ShowResult> result;
    PlacementVideoService::Get().Show(std::nullopt, [&](ShowResult r) { result = r; });
    Frames(1);
    EXPECT_EQ(result, ShowResult::Failed);
    EXPECT_TRUE(PlacementVideoService::Get().IsReady());  // not used up
}

// ---- settings ----

TEST(AdNetworkSettingsTest, BadValuesKeepTheirDefaults) {
    LogCapture log;
    auto config = AdNetworksConfig::FromJson(nlohmann::json::parse(R"({
        "placement": {"fill": 1.5, "loadSeconds": -1, "videoSeconds": 8, "placements": [1]},
        "zone": {"initSeconds": "soon", "rewardZones": ["r"], "seed": 42},
        "location": "nonsense"
    })"));
    EXPECT_FLOAT_EQ(config.placement.network.fill, 1.f);
    EXPECT_FLOAT_EQ(config.placement.network.loadSeconds, 2.f);
    EXPECT_FLOAT_EQ(config.placement.network.videoSeconds, 8.f);
    EXPECT_EQ(config.placement.placements, (std::vector<std::string>{"video", "rewardedVideo"}));
    EXPECT_FLOAT_EQ(config.zone.network.initSeconds, 1.f);
    EXPECT_EQ(config.zone.rewardZones, (std::vector<std::string>{"r"}));
    EXPECT_EQ(config.zone.network.seed, 42u);
    EXPECT_EQ(config.location.appId, "local-location-app");
    // One message per bad value: fill, loadSeconds, placements, initSeconds and the whole location
    // entry. Good values beside them, such as videoSeconds 8, are still taken, so one mistake does
    // not discard its section.
    EXPECT_EQ(log.Count("AdNetworks:"), 5);
}

TEST(AdNetworkSettingsTest, ShippedAssetLoads) {
    LogCapture log;
    auto config = AdNetworksConfig::Load();
    EXPECT_FALSE(log.Contains(LogLevel::Error, "AdNetworks"));
    // Zones outside this list raise no reward event, so an empty list in the asset would leave
    // zone videos unpaid.
    EXPECT_FALSE(config.zone.rewardZones.empty());
}

}  // namespace
}  // namespace vorn::testing
