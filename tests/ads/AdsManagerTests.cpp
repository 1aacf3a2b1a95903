/*
 * Checks how the manager picks a network for each request, moves its rotation, enforces the
 * interval between interstitials and pays out rewards. Settings and network fills are set first,
 * because ReadyManager creates the manager and lets the networks load under them. A request then
 * goes to a named network or, with USE_ORDER, starts at currentAdTypeIndex and falls back to
 * others. The recording screen notes what was shown, and outcomes travel back over later frames to
 * the static reward events and the one-shot listener. The last group repeats the reward path on
 * the real overlay.
 */
#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "core/HashedKey.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "platform/ads/AdOverlay.h"
#include "platform/browser/Browser.h"

namespace vorn::testing {
namespace {

using Order = std::vector<AdsType>;

class AdsManagerTest : public AdsTest {};

TEST_F(AdsManagerTest, SecondInterstitialWaitsForTheInterval) {
    settings->delayBetweenAds = 60;
    AdsManagerV2* m = ReadyManager();
    ASSERT_TRUE(m->ShowAd(AdsType::LocationAds));

    Seconds(30);
    // Clearing the log ties the message below to the refused request and not to anything logged
    // earlier.
    log->Clear();
    EXPECT_FALSE(m->ShowAd(AdsType::LocationAds));
    EXPECT_TRUE(log->Contains("Cannot show ad LocationAds. Reason: Time to show ad is"));
    EXPECT_EQ(screen.shown.size(), 1u);

    // 61 s in total, just past the 60 s interval. The refused attempt at 30 s must not have
    // restarted it, or this request would be refused as well.
    Seconds(31);
    EXPECT_TRUE(m->ShowAd(AdsType::LocationAds));
    EXPECT_EQ(screen.shown.size(), 2u);
}

TEST_F(AdsManagerTest, IgnoringTheTimerShowsDuringTheIntervalAndLeavesItAlone) {
    settings->delayBetweenAds = 60;
    AdsManagerV2* m = ReadyManager();
    ASSERT_TRUE(m->ShowAd(AdsType::LocationAds));
    const int32_t index = m->currentAdTypeIndex;
    Seconds(10);
    // No frame runs between this reading and the last check, so the timer must match exactly. A
    // show that restarted the interval would have put it back to 60.
    const float left = m->adsTimer;

    EXPECT_TRUE(m->ShowAd(AdsType::PlacementAds, true));
    EXPECT_EQ(screen.Networks(), (std::vector<std::string>{"LocationAds", "PlacementAds"}));
    EXPECT_EQ(m->currentAdTypeIndex, index);
    EXPECT_FLOAT_EQ(m->adsTimer, left);
}

TEST_F(AdsManagerTest, ServedOrderedInterstitialsAdvanceTheRotationByTwo) {
    AdsManagerV2* m = ReadyManager();
    for (int i = 0; i < 3; ++i) {
        // Each serve moves the index by two, modulo three entries: (0+2)%3 = 2, (2+2)%3 = 1,
        // (1+2)%3 = 0. With the order placement, zone, location, this shows placement, location,
        // then zone.
        ASSERT_TRUE(m->ShowAd()) << i;
        Seconds(1.5);  // interval (0 s) over; the used advert reloads
    }
    EXPECT_EQ(screen.Networks(),
              (std::vector<std::string>{"PlacementAds", "LocationAds", "ZoneAds"}));
    EXPECT_EQ(m->currentAdTypeIndex, 0);  // 0 -> 2 -> 1 -> 0
}

struct StoreCase {
    const char* name;
    AdsMarket market;
    float zoneFill;
    const char* expected;
};

void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << c.name;
}

class StoreWithoutPlacementTest : public AdsManagerTest,
                                  public ::testing::WithParamInterface<StoreCase> {};

TEST_P(StoreWithoutPlacementTest, OrderedInterstitialSkipsThePlacementService) {
    settings->market = GetParam().market;
    ResetNetworks(1, GetParam().zoneFill, 1);
    AdsManagerV2* m = ReadyManager();
    // Proves that the placement service has an advert to offer, so when it is passed over the
    // market setting is the cause and not an empty load.
    ASSERT_TRUE(PlacementVideoService::Get().IsReady());
    EXPECT_TRUE(m->ShowAd());
    EXPECT_EQ(screen.Networks(), (std::vector<std::string>{GetParam().expected}));
}

// StoreB passes over the placement service, taking the zone network if it is loaded and the
// location network if not. StoreC is the contrast: the same set-up uses the placement service.
INSTANTIATE_TEST_SUITE_P(
    Stores, StoreWithoutPlacementTest,
    ::testing::Values(StoreCase{"StoreBZoneLoaded", AdsMarket::StoreB, 1, "ZoneAds"},
                      StoreCase{"StoreBNoZoneAdvert", AdsMarket::StoreB, 0, "LocationAds"},
                      StoreCase{"StoreCUsesPlacement", AdsMarket::StoreC, 1, "PlacementAds"}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the fall-back table. Fills are 0 or 1, so whether a network has an advert is certain
// and not left to chance.
struct FallbackCase {
    const char* name;
    int currentIndex;  // into [PlacementAds, ZoneAds, LocationAds]
    float placementFill, zoneFill, locationFill;
    const char* expected;  // nullptr: nothing shows
};

void PrintTo(const FallbackCase& c, std::ostream* os) {
    *os << c.name;
}

class RewardedFallbackTest : public AdsManagerTest,
                             public ::testing::WithParamInterface<FallbackCase> {};

// Rewarded videos make every network's availability controllable, so the fall-back table is
// checked on them; interstitials share the same order.
TEST_P(RewardedFallbackTest, TriesTheNetworksInTheFallbackOrder) {
    const FallbackCase& c = GetParam();
    ResetNetworks(c.placementFill, c.zoneFill, c.locationFill);
    AdsManagerV2* m = ReadyManager();
    // Set after the manager is ready and just before the request, so the row's starting network is
    // the one tried first.
    m->currentAdTypeIndex = c.currentIndex;
    bool shown = m->ShowRewardedVideo();
    if (c.expected) {
        EXPECT_TRUE(shown);
        // Exactly one entry is expected: networks tried and found empty must not reach the screen.
        EXPECT_EQ(screen.Networks(), (std::vector<std::string>{c.expected}));
    } else {
        EXPECT_FALSE(shown);
        EXPECT_TRUE(screen.shown.empty());
    }
}

// The current network is tried first, then the other two in list order, not by wrapping round.
// From zone (index 1) the next try is therefore placement, not location; from location (index 2)
// it is placement, then zone.
INSTANTIATE_TEST_SUITE_P(
    Order, RewardedFallbackTest,
    ::testing::Values(FallbackCase{"PlacementFirst", 0, 1, 1, 1, "PlacementAds"},
                      FallbackCase{"PlacementThenZone", 0, 0, 1, 1, "ZoneAds"},
                      FallbackCase{"PlacementThenZoneThenLocation", 0, 0, 0, 1, "LocationAds"},
                      FallbackCase{"ZoneFirst", 1, 1, 1, 1, "ZoneAds"},
                      FallbackCase{"ZoneThenPlacement", 1, 1, 0, 1, "PlacementAds"},
                      FallbackCase{"ZoneThenPlacementThenLocation", 1, 0, 0, 1, "LocationAds"},
                      FallbackCase{"LocationFirst", 2, 1, 1, 1, "LocationAds"},
                      FallbackCase{"LocationThenPlacement", 2, 1, 1, 0, "PlacementAds"},
                      FallbackCase{"LocationThenPlacementThenZone", 2, 0, 1, 0, "ZoneAds"},
                      FallbackCase{"NoneAvailable", 2, 0, 0, 0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsManagerTest, InterstitialFallsBackFromAnEmptyZoneToThePlacementService) {
    ResetNetworks(1, 0, 1);
    AdsManagerV2* m = ReadyManager();
    // The interstitial path starts at the empty zone network, logs why that failed, and still
    // returns true because the placement service serves the request.
    m->currentAdTypeIndex = 1;  // ZoneAds
    EXPECT_TRUE(m->ShowAd());
    EXPECT_EQ(screen.Networks(), (std::vector<std::string>{"PlacementAds"}));
    EXPECT_TRUE(log->Contains("Cannot show ad ZoneAds. Reason: Video not available (default)"));
}

// The ignore flag works differently here from a request for a named network, which does show
// during the interval. With USE_ORDER the flag is not handed down to the tries, so the call
// returns false.
TEST_F(AdsManagerTest, OrderedInterstitialFailsWhenItsTriesAreInsideTheInterval) {
    settings->delayBetweenAds = 60;
    AdsManagerV2* m = ReadyManager();
    ASSERT_TRUE(m->ShowAd(AdsType::LocationAds));
    // The outer request ignores the interval, each try still obeys it.
    EXPECT_FALSE(m->ShowAd(AdsType::USE_ORDER, true));
    EXPECT_EQ(screen.shown.size(), 1u);
}

TEST_F(AdsManagerTest, RewardedVideoIgnoresTheSwitchAndTheInterval) {
    settings->delayBetweenAds = 60;
    AdsManagerV2* m = ReadyManager();
    ASSERT_TRUE(m->ShowAd(AdsType::LocationAds));  // interval now running
    AdsSettingsV2::SetAdsEnabled(false);
    // Confirms that the interval is really running. With adverts switched off as well, both
    // conditions that hold back an interstitial are in place when the rewarded video is requested.
    ASSERT_FALSE(m->adsTimerReady);

    int watched = 0;
    Subscription sub = AdsManagerV2::onRewardWatched.Subscribe([&] { ++watched; });
    EXPECT_TRUE(m->ShowRewardedVideo(AdsType::PlacementAds));
    Frames(2);
    EXPECT_EQ(watched, 1);
}

TEST_F(AdsManagerTest, SwitchedOffInterstitialCountsAsServedWithoutShowing) {
    AdsManagerV2* m = ReadyManager();
    AdsSettingsV2::SetAdsEnabled(false);
    // True means that the request was dealt with, not that an advert appeared, so callers cannot
    // use it to tell whether something was shown. The rotation does not move either.
    EXPECT_TRUE(m->ShowAd());
    EXPECT_TRUE(m->ShowAd(AdsType::LocationAds));
    EXPECT_TRUE(screen.shown.empty());
    EXPECT_TRUE(log->Contains(
        "Cannot show ad USE_ORDER. Reason: Ads disabled. Check ads settings. (default)"));
    EXPECT_EQ(m->currentAdTypeIndex, 0);
}

TEST_F(AdsManagerTest, AdvertsSwitchIsTheExactValueOneUnderTheHashedKey) {
    const std::string key = HashedKey::Of("ads_enabled");
    EXPECT_TRUE(AdsSettingsV2::AdsEnabled());  // default 1
    AdsSettingsV2::SetAdsEnabled(false);
    // The default of -1 tells a stored 0 from a missing entry, so this also proves that the switch
    // was written under the hashed key.
    EXPECT_EQ(Prefs::GetInt(key, -1), 0);
    AdsSettingsV2::SetAdsEnabled(true);
    EXPECT_EQ(Prefs::GetInt(key, -1), 1);
    // Any check for non-zero would read 2 as enabled. The switch accepts exactly 1, so another
    // number in the preference turns adverts off.
    Prefs::SetInt(key, 2);
    EXPECT_FALSE(AdsSettingsV2::AdsEnabled());
}

TEST_F(AdsManagerTest, OneShotListenerRunsOnce) {
    AdsManagerV2* m = ReadyManager();
    int once = 0;
    ASSERT_TRUE(m->ShowRewardedVideoWithCallback(AdsType::PlacementAds, [&] { ++once; }));
    Seconds(2);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(m->tempRewardWatchedDelegate.Active());

    // A second reward from another network reaches the manager, but the listener was removed after
    // its first run and the count stays at 1.
    ASSERT_TRUE(m->ShowRewardedVideo(AdsType::LocationAds));
    Seconds(2);
    EXPECT_EQ(once, 1);
}

TEST_F(AdsManagerTest, OneShotListenerIsDroppedWhenNoVideoCanShow) {
    ResetNetworks(0, 0, 0);
    AdsManagerV2* m = ReadyManager();
    int success = 0, fail = 0;
    EXPECT_FALSE(m->ShowRewardedVideoWithCallbacks(
        AdsType::USE_ORDER, [&] { ++success; }, [&] { ++fail; }));
    // The fail callback has run before the call returns, as no frame passes in between. The
    // success callback must go at the same moment, or the unrelated reward below would trigger it.
    EXPECT_EQ(fail, 1);
    EXPECT_FALSE(m->tempRewardWatchedDelegate.Active());
    m->RewardUser();  // a later reward from anywhere
    EXPECT_EQ(success, 0);
}

TEST_F(AdsManagerTest, NewOneShotListenerReplacesAnUnfinishedOne) {
    screen.autoFinish = AdOutcome::ClosedEarly;
    AdsManagerV2* m = ReadyManager();
    int first = 0, second = 0;
    // Closed early on the location network: no result at all, the listener is left waiting.
    ASSERT_TRUE(m->ShowRewardedVideoWithCallback(AdsType::LocationAds, [&] { ++first; }));
    Seconds(2);
    screen.autoFinish = AdOutcome::Completed;
    // Takes the slot from the listener still waiting after the early close. If the manager kept
    // both, this one reward would pay for two videos.
    ASSERT_TRUE(m->ShowRewardedVideoWithCallback(AdsType::PlacementAds, [&] { ++second; }));
    Seconds(2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(AdsManagerTest, ListenerThatAsksForTheNextVideoKeepsItsNewOneShot) {
    AdsManagerV2* m = ReadyManager();
    int first = 0, second = 0;
    ASSERT_TRUE(m->ShowRewardedVideoWithCallback(AdsType::PlacementAds, [&] {
        ++first;
        // Installs a new listener while the old one is still running. The manager must not clear
        // the slot after the call returns, or this new listener would be wiped and the second
        // count would stay at 0.
        AdsManagerV2::Instance()->ShowRewardedVideoWithCallback(AdsType::LocationAds,
                                                                [&] { ++second; });
    }));
    Seconds(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

// One network and outcome, with the number of watched and failed events expected from it.
struct OutcomeCase {
    const char* name;
    AdsType type;
    AdOutcome outcome;
    int watched, failed;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class RewardOutcomeTest : public AdsManagerTest,
                          public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(RewardOutcomeTest, OnlyAVideoRunToTheEndPays) {
    const OutcomeCase& c = GetParam();
    AdsManagerV2* m = ReadyManager();
    int watched = 0, failed = 0;
    Subscription watchedSub = AdsManagerV2::onRewardWatched.Subscribe([&] { ++watched; });
    Subscription failedSub = AdsManagerV2::onRewardWatchFail.Subscribe([&] { ++failed; });
    // Holds the video open so that the test can check for early payment before it supplies the
    // outcome.
    screen.autoFinish.reset();
    ASSERT_TRUE(m->ShowRewardedVideo(c.type));
    Frames(2);
    EXPECT_EQ(watched, 0);  // nothing before the video ends
    screen.Finish(c.outcome);
    Frames(2);
    EXPECT_EQ(watched, c.watched);
    EXPECT_EQ(failed, c.failed);
}

// Just the placement service turns an early close into a fail event. The zone and location rows
// expect neither event, so code waiting for one or the other gets no answer from those networks.
INSTANTIATE_TEST_SUITE_P(
    Networks, RewardOutcomeTest,
    ::testing::Values(
        OutcomeCase{"PlacementFinished", AdsType::PlacementAds, AdOutcome::Completed, 1, 0},
        OutcomeCase{"PlacementSkipped", AdsType::PlacementAds, AdOutcome::ClosedEarly, 0, 1},
        OutcomeCase{"ZoneWatched", AdsType::ZoneAds, AdOutcome::Completed, 1, 0},
        OutcomeCase{"ZoneClosedEarly", AdsType::ZoneAds, AdOutcome::ClosedEarly, 0, 0},
        OutcomeCase{"LocationCompleted", AdsType::LocationAds, AdOutcome::Completed, 1, 0},
        OutcomeCase{"LocationClosedEarly", AdsType::LocationAds, AdOutcome::ClosedEarly, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsManagerTest, ClosedLocationInterstitialRaisesRewardFail) {
    AdsManagerV2* m = ReadyManager();
    int failed = 0;
    Subscription failedSub = AdsManagerV2::onRewardWatchFail.Subscribe([&] { ++failed; });
    // A plain interstitial, with no reward requested, still raises the fail event when it closes.
    // Subscribers must be ready for one that they did not cause.
    ASSERT_TRUE(m->ShowAd(AdsType::LocationAds));
    Frames(2);
    EXPECT_EQ(failed, 1);
}

TEST_F(AdsManagerTest, RotationEntryNamingNoNetworkCountsAsShown) {
    settings->AdsShowOrder = {AdsType::USE_ORDER, AdsType::LocationAds};
    AdsManagerV2* m = ReadyManager();
    EXPECT_TRUE(m->ShowAd());
    EXPECT_TRUE(screen.shown.empty());
    // Two steps in this two-entry list would come back to 0, as (0+2)%2 = 0. Landing on 1 shows
    // that the index moved one step, unlike a served interstitial.
    EXPECT_EQ(m->currentAdTypeIndex, 1);  // reset once, nothing tried
    Seconds(0.1);
    // Puts the rotation back on the entry that names no network, so the rewarded path meets it too
    // and gives the same answer.
    m->currentAdTypeIndex = 0;
    EXPECT_TRUE(m->ShowRewardedVideo());
    EXPECT_TRUE(screen.shown.empty());
}

TEST_F(AdsManagerTest, OrderedRewardedVideoAdvancesTheRotationByOne) {
    AdsManagerV2* m = ReadyManager();
    ASSERT_TRUE(m->ShowRewardedVideo());
    EXPECT_EQ(screen.Networks(), (std::vector<std::string>{"PlacementAds"}));
    // One step from 0 to 1, where an ordered interstitial would go to 2. The timer check below
    // holds for the placement service; a zone reward does reset the interval.
    EXPECT_EQ(m->currentAdTypeIndex, 1);
    EXPECT_TRUE(m->adsTimerReady);  // rewarded videos leave the interval alone
}

TEST_F(AdsManagerTest, ZoneAdvertsAreRequestedAgainAfterUse) {
    AdsManagerV2* m = ReadyManager();
    ASSERT_TRUE(m->zoneAd && m->zoneRewardAd);
    EXPECT_TRUE(log->Contains("[ZoneAds] Initialized 2"));
    EXPECT_TRUE(log->Contains("[ZoneAds] On request zone-a"));
    ASSERT_TRUE(m->ShowAd(AdsType::ZoneAds));
    // Long enough for the close to arrive and for the manager to request and receive a new advert.
    // The used one could not be shown again, so the second show proves that it was replaced.
    Seconds(2);
    EXPECT_TRUE(log->Contains("[ZoneAds] On closed zone-a"));
    ASSERT_TRUE(m->zoneAd);
    EXPECT_FALSE(m->zoneAd->IsExpired());
    EXPECT_TRUE(m->ShowAd(AdsType::ZoneAds));
}

TEST_F(AdsManagerTest, ExpiringZoneAdvertIsForgottenAndReplaced) {
    ZoneNetworkSettings z;
    z.network = FixedNetwork(1);
    z.network.validSeconds = 5;
    // Reset replaces the settings as a whole, so the reward zone has to be named again here.
    z.rewardZones = {"reward-a"};
    ZoneVideoNetwork::Reset(z);
    AdsManagerV2* m = ReadyManager();
    // Adverts are handed out as shared pointers, so this copy keeps the old one alive. Its address
    // cannot be reused, which makes the pointer comparison at the end meaningful.
    auto first = m->zoneAd;
    ASSERT_TRUE(first);
    Seconds(5);
    EXPECT_TRUE(log->Contains("[ZoneAds] On expiring zone-a"));
    Seconds(1.5);
    ASSERT_TRUE(m->zoneAd);
    EXPECT_NE(m->zoneAd, first);
}

TEST_F(AdsManagerTest, ZoneRewardIsLoggedWithItsSuccessFlag) {
    AdsManagerV2* m = ReadyManager();
    ASSERT_TRUE(m->ShowRewardedVideo(AdsType::ZoneAds));
    // Read before any frame runs, because the delay here is 0 s and the flag can turn true again
    // as soon as the timer is updated.
    EXPECT_FALSE(m->adsTimerReady);  // a zone reward resets the interval
    Frames(2);
    EXPECT_TRUE(log->Contains("[ZoneAds] On reward granted True zone reward-a"));
    EXPECT_TRUE(log->Contains("Showing ad ZoneAds (default)"));
}

TEST_F(AdsManagerTest, UnavailableRewardedVideosLogTheirMarks) {
    ResetNetworks(0, 0, 0);
    AdsManagerV2* m = ReadyManager();
    EXPECT_FALSE(m->ShowRewardedVideo());
    EXPECT_TRUE(
        log->Contains("Cannot show ad PlacementAds. Reason: Video not available (rewarded)"));
    // The zone network logs the "default" mark even for a rewarded request, while the other two
    // log "rewarded". Anything that searches the log by mark must allow for this.
    EXPECT_TRUE(log->Contains("Cannot show ad ZoneAds. Reason: Video not available (default)"));
    EXPECT_TRUE(
        log->Contains("Cannot show ad LocationAds. Reason: Video not available (rewarded)"));
}

TEST_F(AdsManagerTest, NothingIsLoggedWithLoggingOff) {
    settings->loggingEnabled = false;
    // The empty placement service makes both requests below fail, a path that normally logs a
    // reason, while the filled zone network gives the manager events it would normally log.
    ResetNetworks(0, 1, 1);
    AdsManagerV2* m = ReadyManager();
    m->ShowAd(AdsType::PlacementAds);
    m->ShowRewardedVideo(AdsType::PlacementAds);
    EXPECT_FALSE(log->Contains("[ZoneAds]"));
    EXPECT_FALSE(log->Contains("Cannot show ad"));
}

TEST_F(AdsManagerTest, SecondManagerDestroysItselfAndTheFirstStays) {
    AdsManagerV2* first = AdsManagerV2::CreateManager();
    Node* firstNode = first->node();
    EXPECT_EQ(AdsManagerV2::CreateManager(), first);
    // Gives a surplus manager time to disappear before the count is taken. The call above already
    // returns the first manager, so callers do not hold a pointer to the duplicate.
    Frames(1);
    EXPECT_EQ(AdsManagerV2::Instance(), first);
    EXPECT_EQ(Node::FindObjectsOfType<AdsManagerV2>().size(), 1u);
    EXPECT_EQ(firstNode->name, "AdsManagerV2");
    EXPECT_NE(firstNode->GetComponent<LocationAdNetwork>(), nullptr);
}

TEST_F(AdsManagerTest, ManagerInitialisesThePlacementServiceWhenTheProjectDoesNot) {
    settings->usePlatformAdsProject = false;
    settings->placementAdsProjectId = "project-x";
    settings->placementAdsTestMode = true;
    // The final false leaves the placement service uninitialised, which the next line confirms, so
    // the manager has to do it. The placement fill is 0, so an advert can come from test mode
    // alone.
    ResetNetworks(0, 1, 1, false);
    ASSERT_FALSE(PlacementVideoService::Get().IsInitialized());
    AdsManagerV2* m = ReadyManager();
    EXPECT_TRUE(PlacementVideoService::Get().IsInitialized());
    EXPECT_TRUE(PlacementVideoService::Get().IsTestMode());
    // Test mode always fills; the rewarded request goes to the configured placement.
    EXPECT_TRUE(m->ShowRewardedVideo(AdsType::PlacementAds));
    ASSERT_EQ(screen.shown.size(), 1u);
    EXPECT_EQ(screen.shown[0].format, AdFormat::RewardedVideo);
}

TEST_F(AdsManagerTest, ManagerSurvivesASceneChange) {
    // The scene registry is static, so it is emptied before use and again at the end to keep these
    // two scenes out of other tests.
    SceneManager::ClearRegistry();
    SceneManager::Register(0, "A", [](Scene&) {});
    SceneManager::Register(1, "B", [](Scene&) {});
    AdsManagerV2* m = ReadyManager();
    SceneManager::LoadScene(1);
    Frames(2);
    EXPECT_EQ(AdsManagerV2::Instance(), m);
    // Showing an advert after the change proves that the location network survived along with the
    // manager, not just the instance pointer.
    EXPECT_TRUE(m->ShowAd(AdsType::LocationAds));
    SceneManager::ClearRegistry();
}

TEST_F(AdsManagerTest, MoreGamesOpensThePublisherPageOfTheStore) {
    settings->market = AdsMarket::StoreB;
    // Must exist before ShowMoreGames is called, as it records the page that would be opened. The
    // market chosen above decides which publisher page that is.
    BrowserRecorder browser;
    AdsManagerV2* m = ReadyManager();
    m->ShowMoreGames();
    EXPECT_EQ(browser.opened, (std::vector<std::string>{"https://b.example/pub"}));
}

// A network and whether the player presses the close button halfway through the video.
struct OnScreenCase {
    const char* name;
    AdsType type;
    bool closeEarly;
};

void PrintTo(const OnScreenCase& c, std::ostream* os) {
    *os << c.name;
}

class OnScreenRewardTest : public AdsManagerTest,
                           public ::testing::WithParamInterface<OnScreenCase> {};

// The whole way through the real overlay: watched to the end pays, closed early does not.
TEST_P(OnScreenRewardTest, RewardFollowsWhatThePlayerDidOnTheOverlay) {
    // Removes the recorder so that Present reaches the real overlay, which needs real frames and
    // its own close button to produce an outcome.
    AdPresenter::SetHook({});
    AdsManagerV2* m = ReadyManager();
    int watched = 0;
    ASSERT_TRUE(m->ShowRewardedVideoWithCallback(GetParam().type, [&] { ++watched; }));
    AdOverlay* overlay = AdOverlay::Current();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->visible());
    EXPECT_EQ(overlay->presentation().network, AdsTypeName(GetParam().type));
    // Half of the 10 s video: nothing may have been paid yet, and the overlay is still up so its
    // close button can be pressed.
    Seconds(5);
    EXPECT_EQ(watched, 0);
    if (GetParam().closeEarly) ASSERT_TRUE(overlay->closeButton()->Press());
    // Brings the total to 11 s. After an early close this also passes the moment when the video
    // would have ended, so a late completion that paid anyway would be caught.
    Seconds(6);  // the 10 s video is over either way
    EXPECT_FALSE(overlay->visible());
    EXPECT_EQ(watched, GetParam().closeEarly ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Networks, OnScreenRewardTest,
    ::testing::Values(OnScreenCase{"PlacementWatched", AdsType::PlacementAds, false},
                      OnScreenCase{"PlacementClosed", AdsType::PlacementAds, true},
                      OnScreenCase{"ZoneWatched", AdsType::ZoneAds, false},
                      OnScreenCase{"ZoneClosed", AdsType::ZoneAds, true},
                      OnScreenCase{"LocationWatched", AdsType::LocationAds, false},
                      OnScreenCase{"LocationClosed", AdsType::LocationAds, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn::testing
