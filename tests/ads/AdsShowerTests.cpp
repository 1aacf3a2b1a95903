/*
 * Checks when AdsShower asks for an advert (once after a wait, at intervals, or only on request)
 * and how rewarded requests and AdsTester reach the manager. The AdsShowerTest cases begin with
 * loaded networks, create a scheduler and move game time forward with RunTo. RunTo counts from
 * `start`, so a test that restarts the schedule must also reset `start` or measure from its own
 * mark. The NoManagerTest cases create no manager, so the code under test has to do it.
 */
#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "monetisation/AdsShower.h"
#include "monetisation/AdsTester.h"

namespace vorn::testing {
namespace {

// Every request reaches a network: with the interval at 0 and the location network always
// showing, the number of adverts on screen is the number of requests the scheduler made.
class AdsShowerTest : public AdsTest {
protected:
    // The base set-up resets the networks and must run before the manager exists. ReadyManager
    // then waits 3 seconds, which covers 1 second of initialising and 1 second of loading. Index 2
    // relies on the default order of PlacementAds, ZoneAds, LocationAds.
    void SetUp() override {
        AdsTest::SetUp();
        manager = ReadyManager();
        manager->currentAdTypeIndex = 2;  // LocationAds: shows whatever else is loaded
    }
    // The schedule starts when the component is enabled, so its type and target are set while the
    // node is inactive. `start` is taken straight after activation to line up with the scheduler's
    // own wait.
    AdsShower* MakeShower(AdsShower::AdShowType type) {
        Node* n = Node::Create("Ads");
        n->SetActive(false);
        auto* s = n->AddComponent<AdsShower>();
        s->type = type;
        s->targetAdType = AdsType::LocationAds;
        n->SetActive(true);
        start = Time::time;
        return s;
    }
    // Runs until `at` seconds of game time after the scheduler started.
    void RunTo(double at) {
        while (Time::time - start < at) Frames(1);
    }
    // Counts every advert on screen, including one that a test shows through the manager before
    // the scheduler starts.
    size_t Asked() const { return screen.shown.size(); }

    AdsManagerV2* manager = nullptr;
    double start = 0;
};

// MakeShower is not used here because it would overwrite the two defaults being checked. Times are
// tested 0.1 seconds either side of the mark, since game time moves in whole frames.
TEST_F(AdsShowerTest, DefaultSchedulerAsksOnceAfterThirtySeconds) {
    Node* n = Node::Create("Ads");
    auto* s = n->AddComponent<AdsShower>();
    start = Time::time;
    EXPECT_EQ(s->type, AdsShower::AdShowType::AT_START);
    EXPECT_EQ(s->targetAdType, AdsType::USE_ORDER);
    RunTo(29.9);
    EXPECT_EQ(Asked(), 0u);
    RunTo(30.1);
    EXPECT_EQ(Asked(), 1u);
    RunTo(300);
    EXPECT_EQ(Asked(), 1u);
}

TEST_F(AdsShowerTest, PeriodicSchedulerAsksAtThirtyThenEverySixtySeconds) {
    MakeShower(AdsShower::AdShowType::PERIODICALLY);
    std::vector<size_t> counts;
    for (double t : {29.9, 30.1, 89.9, 90.1, 149.9, 150.1}) {
        RunTo(t);
        counts.push_back(Asked());
    }
    // Requests fall at 30, 90 and 150 seconds: the first wait is 30 and each later one is 60.
    EXPECT_EQ(counts, (std::vector<size_t>{0, 1, 1, 2, 2, 3}));
}

TEST_F(AdsShowerTest, ShowAdAsksAtOnceAndRestartsTheSchedule) {
    AdsShower* s = MakeShower(AdsShower::AdShowType::PERIODICALLY);
    RunTo(10);
    s->ShowAd();
    EXPECT_EQ(Asked(), 1u);
    // The request made at 10 seconds begins a new 30 second wait, so the next one comes at 40. Had
    // the old wait survived, a second advert would appear at 30 and the check below would fail.
    const double restarted = Time::time;
    while (Time::time - restarted < 29.9) Frames(1);
    EXPECT_EQ(Asked(), 1u);
    while (Time::time - restarted < 30.1) Frames(1);
    EXPECT_EQ(Asked(), 2u);
}

TEST_F(AdsShowerTest, ReEnablingRestartsTheSchedule) {
    AdsShower* s = MakeShower(AdsShower::AdShowType::AT_START);
    RunTo(20);
    s->SetEnabled(false);
    EXPECT_EQ(AdsShower::Instance(), nullptr);
    RunTo(40);
    EXPECT_EQ(Asked(), 0u);  // the disabled scheduler's wait stopped
    s->SetEnabled(true);
    EXPECT_EQ(AdsShower::Instance(), s);
    // Enabling again starts a full 30 second wait; the 20 seconds that passed before the disable
    // do not count.
    start = Time::time;
    RunTo(29.9);
    EXPECT_EQ(Asked(), 0u);
    RunTo(30.1);
    EXPECT_EQ(Asked(), 1u);
}

TEST_F(AdsShowerTest, ManualSchedulerNeverAsksByItself) {
    AdsShower* s = MakeShower(AdsShower::AdShowType::MANUALLY);
    RunTo(200);
    EXPECT_EQ(Asked(), 0u);
    s->ShowAd();
    EXPECT_EQ(Asked(), 1u);
}

TEST_F(AdsShowerTest, WaitsStandStillWhileTheGameIsPaused) {
    MakeShower(AdsShower::AdShowType::AT_START);
    RunTo(20);
    // With so small a scale, the frames run here add next to nothing to game time, so about 10
    // seconds of the wait remain.
    Time::timeScale = 1e-9f;
    Seconds(60);
    EXPECT_EQ(Asked(), 0u);
    // RunTo loops on game time, so the scale must be back at 1 before it is called or the loop
    // would hardly advance.
    Time::timeScale = 1.f;
    RunTo(30.1);
    EXPECT_EQ(Asked(), 1u);
}

TEST_F(AdsShowerTest, ScheduledAdvertObeysTheInterval) {
    settings->delayBetweenAds = 100;
    ASSERT_TRUE(manager->ShowAd(AdsType::LocationAds));
    MakeShower(AdsShower::AdShowType::PERIODICALLY);
    // The single advert counted is the one shown by hand at 0. The request at 150 is the first to
    // come more than 100 seconds after it.
    RunTo(95);  // asks at 30 and 90 fall inside the interval
    EXPECT_EQ(Asked(), 1u);
    RunTo(150.1);
    EXPECT_EQ(Asked(), 2u);
}

// The interval of 1000 seconds would block every later advert if the tester respected it. The
// expected seven are the opening advert, three from ShowAds and three from ShowAdsReward.
TEST_F(AdsShowerTest, TesterShowsEachNetworkIgnoringTheInterval) {
    settings->delayBetweenAds = 1000;
    ASSERT_TRUE(manager->ShowAd(AdsType::LocationAds));
    Seconds(1.5);
    auto* tester = Node::Create("Tester")->AddComponent<AdsTester>();
    for (AdsType t : {AdsType::PlacementAds, AdsType::ZoneAds, AdsType::LocationAds}) {
        tester->type = t;
        tester->ShowAds();
        Seconds(1.5);
    }
    for (AdsType t : {AdsType::PlacementAds, AdsType::ZoneAds, AdsType::LocationAds}) {
        tester->type = t;
        tester->ShowAdsReward();
        Seconds(1.5);
    }
    EXPECT_EQ(screen.Networks(),
              (std::vector<std::string>{"LocationAds", "PlacementAds", "ZoneAds", "LocationAds",
                                        "PlacementAds", "ZoneAds", "LocationAds"}));
}

class NoManagerTest : public AdsTest {};

TEST_F(NoManagerTest, StaticRewardedRequestCreatesTheManagerAndAsksIt) {
    Seconds(3);  // the placement service readies itself without a manager
    ASSERT_EQ(AdsManagerV2::Instance(), nullptr);
    int watched = 0;
    EXPECT_TRUE(AdsShower::ShowRewardedAd(AdsType::PlacementAds, [&] { ++watched; }));
    ASSERT_NE(AdsManagerV2::Instance(), nullptr);
    // The reward callback is checked after two frames and not straight after the call, so it need
    // not run inside ShowRewardedAd.
    Frames(2);
    EXPECT_EQ(watched, 1);
}

TEST_F(NoManagerTest, StaticRewardedRequestRunsFailWhenNothingCanShow) {
    int failed = 0;
    EXPECT_FALSE(AdsShower::ShowRewardedAd(AdsType::ZoneAds, nullptr, [&] { ++failed; }));
    // No frame passes between the call and this check, so the failure callback must run before
    // ShowRewardedAd returns. The missing reward callback has to be accepted as well.
    EXPECT_EQ(failed, 1);
    EXPECT_NE(AdsManagerV2::Instance(), nullptr);
}

TEST_F(NoManagerTest, EnablingASchedulerCreatesTheManager) {
    Node::Create("Ads")->AddComponent<AdsShower>();
    EXPECT_NE(AdsManagerV2::Instance(), nullptr);
}

}  // namespace
}  // namespace vorn::testing
