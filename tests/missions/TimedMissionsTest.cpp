#include <gtest/gtest.h>

#include <string>

#include "core/Constants.h"
#include "core/RoutineHost.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "missions/FreightMissionController.h"
#include "missions/MissionPanels.h"
#include "missions/TupleMissionController.h"
#include "platform/vehicle/VehicleController.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Whole seconds are cut first and then split: 75.4 becomes 75, which is 1 minute and 15 seconds.
// Rounding would turn 59.99 into a full minute, and a clock slightly below zero must still read
// zero without a minus sign.
TEST(MissionClocks, FreightLabelCutsMinutesAndSecondsTowardZero) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{75.4f, "1 : 15"}, {9.5f, "0 : 09"}, {59.99f, "0 : 59"},
                 {60.f, "1 : 00"},  {0.f, "0 : 00"},  {-0.01f, "0 : 00"}};
    for (const auto& c : cases) EXPECT_EQ(MinutesSecondsText(c.seconds), c.text) << c.seconds;
}

// Metres are cut, so 499.9 still reads 499. The threshold itself already counts as kilometres, and
// 1234 metres is 1.234 km, shown with one decimal as 1.2.
TEST(MissionClocks, EscortDistanceSwitchesToKilometresAtTheThreshold) {
    struct Case {
        float metres;
        const char* text;
    } cases[] = {{499.f, "499 m"}, {499.9f, "499 m"}, {500.f, "0.5 km"}, {1234.f, "1.2 km"}};
    for (const auto& c : cases) EXPECT_EQ(EscortDistanceText(c.metres, 500.f), c.text);
}

class Freight : public testing::EngineFixture {
protected:
    FreightMissionController* m = nullptr;
    Node *start = nullptr, *end = nullptr, *hud = nullptr, *win = nullptr, *lose = nullptr;
    Text* label = nullptr;
    Node* host = nullptr;

    void SetUp() override {
        EngineFixture::SetUp();
        host = Node::Create("Missions");
        // The routine host sits on the parent, which stays active when the mission switches its
        // own node off, so the delayed return can still run.
        host->AddComponent<RoutineHost>();
        Node* n = Node::Create("Freight", host);
        m = n->AddComponent<FreightMissionController>();
        start = Node::Create("Start", n);
        end = Node::Create("End");
        hud = Node::Create("Hud");
        win = Node::Create("Win");
        lose = Node::Create("Lose");
        label = Node::Create("Timer", hud)->AddComponent<Text>();
        m->startTrigger = Handle<Node>(start);
        m->endTrigger = Handle<Node>(end);
        m->missionUI = Handle<Node>(hud);
        m->successUI = Handle<Node>(win);
        m->failUI = Handle<Node>(lose);
        m->timerText = Handle<Text>(label);
        // Lets the mission start up; the tests rely on the end trigger being hidden after this
        // frame.
        Frames(1);
    }
};

TEST_F(Freight, CountsDownOnGameTimeTurnsRedAtTenAndFailsAfterZero) {
    EXPECT_FALSE(end->activeSelf());
    m->OnMissionStart();
    EXPECT_TRUE(end->activeSelf());
    EXPECT_FALSE(start->activeSelf());
    Frames(1);
    // One frame takes the clock just below a full minute, and the label cuts down to 59.
    EXPECT_EQ(label->text, "0 : 59");
    EXPECT_EQ(label->color, m->defaultTimerColor);
    // A paused game stops the clock.
    Time::timeScale = Constants::FREEZE_TIME;
    Seconds(5.0);
    // The scale is shared by the whole game, so it has to be put back or the countdown below would
    // not move.
    Time::timeScale = 1.f;
    EXPECT_GT(m->timer, 59.f);
    // Written directly to skip most of the minute; the next frame's step carries it over the
    // warning limit.
    m->timer = 10.01f;
    Frames(1);
    EXPECT_EQ(label->color, m->warningTimerColor);  // 10.0 is already the warning
    // Less than one frame's step, so the clock runs out in the next frame, while the failure
    // itself follows one frame later.
    m->timer = 0.001f;
    Frames(1);
    EXPECT_TRUE(m->isStarted);  // 0 : 00 shows for a frame
    EXPECT_EQ(label->text, "0 : 00");
    Frames(1);
    EXPECT_FALSE(m->isStarted);
    EXPECT_TRUE(lose->activeSelf());
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_TRUE(start->activeSelf());
    EXPECT_EQ(m->state(), MissionState::Failure);
    EXPECT_TRUE(log->Contains("Mission freight: failure"));
    // The destination after failure pays nothing.
    m->OnMissionSuccess();
    // Success is accepted only while the mission runs, so a late arrival changes neither the panel
    // nor the state.
    EXPECT_FALSE(win->activeSelf());
    EXPECT_EQ(m->state(), MissionState::Failure);
}

TEST_F(Freight, ClosingTheResultHidesItUntilTheReturnDelayHasPassed) {
    m->resetMissionTime = 2.f;
    m->OnMissionStart();
    m->OnMissionSuccess();
    EXPECT_TRUE(win->activeSelf());
    EXPECT_EQ(m->state(), MissionState::Success);
    m->OnMakeMissionInactive();
    EXPECT_FALSE(m->node()->activeSelf());
    EXPECT_FALSE(win->activeSelf());
    // The two waits sit on either side of the 2 second delay: after 1.5 the node is still hidden,
    // after 2.5 it is back and idle.
    Seconds(1.5);
    EXPECT_FALSE(m->node()->activeSelf());
    Seconds(1.0);
    EXPECT_TRUE(m->node()->activeSelf());
    EXPECT_EQ(m->state(), MissionState::Idle);
}

TEST_F(Freight, WithoutARoutineHostAboveItStaysHiddenAndSaysWhy) {
    // Detaching the node removes the only RoutineHost above it, so nothing can run the delayed
    // return.
    m->node()->SetParent(nullptr);
    m->OnMakeMissionInactive();
    EXPECT_TRUE(log->Contains("has to be a child of a RoutineHost"));
    Seconds(1.0);
    EXPECT_FALSE(m->node()->activeSelf());
}

class Escort : public testing::EngineFixture {
protected:
    TupleMissionController* m = nullptr;
    Node *fail = nullptr, *win = nullptr, *indicator = nullptr;
    Text* reason = nullptr;

    void SetUp() override {
        EngineFixture::SetUp();
        Node* host = Node::Create("Missions");
        host->AddComponent<RoutineHost>();
        Node* n = Node::Create("Escort", host);
        m = n->AddComponent<TupleMissionController>();
        fail = Node::Create("Fail");
        win = Node::Create("Win");
        indicator = Node::Create("BackToPlace");
        reason = Node::Create("Reason", fail)->AddComponent<Text>();
        m->failUI = Handle<Node>(fail);
        m->successUI = Handle<Node>(win);
        m->targetIndicatorGUI = Handle<Node>(indicator);
        m->failReasonText = Handle<Text>(reason);
        Frames(1);
        // Each test begins with a running mission and the player in place. Start has to come
        // first, as the return handler acts on the running mission.
        m->OnMissionStart();
        m->OnPlayerReturnToCortage();
    }
};

TEST_F(Escort, EachDepartureGivesTheFullFifteenSecondsAgain) {
    m->OnPlayerOutOfCortage();
    EXPECT_TRUE(indicator->activeSelf());
    Seconds(10.0);
    // 15 - 10 leaves 5 seconds; the margin covers time passing in whole frames.
    EXPECT_NEAR(m->timer, 5.f, 0.1f);
    m->OnPlayerReturnToCortage();
    EXPECT_FALSE(indicator->activeSelf());
    Seconds(10.0);  // in place: no countdown
    m->OnPlayerOutOfCortage();
    // A departure refills the clock instead of going on from the 5 seconds left by the first one.
    EXPECT_FLOAT_EQ(m->timer, 15.f);
    // Half a second remains after this wait, so the mission still runs; the next full second takes
    // it past zero.
    Seconds(14.5);
    EXPECT_TRUE(m->isStarted);
    Seconds(1.0);
    EXPECT_FALSE(m->isStarted);
    EXPECT_TRUE(fail->activeSelf());
    EXPECT_EQ(reason->text, "You've lost cortage");
}

TEST_F(Escort, TheLostCountdownStandsStillWhilePaused) {
    m->OnPlayerOutOfCortage();
    Seconds(4.0);
    const float left = m->timer;
    Time::timeScale = Constants::FREEZE_TIME;
    Seconds(20.0);
    Time::timeScale = 1.f;
    EXPECT_NEAR(m->timer, left, 0.01f);
    EXPECT_TRUE(m->isStarted);
}

TEST_F(Escort, AHitOnTheCortegeFailsAtOnceAndIsIgnoredWhenNotRunning) {
    m->OnCortageCarCrashed();
    EXPECT_FALSE(m->isStarted);
    EXPECT_EQ(reason->text, "You've crashed");
    EXPECT_EQ(m->state(), MissionState::Failure);
    // Emptied so that a second crash report would be noticed if it wrote its reason again.
    reason->text.clear();
    m->OnCortageCarCrashed();
    EXPECT_TRUE(reason->text.empty());
}

TEST_F(Escort, SucceedsOnlyInPlaceInTheEndZoneBelowOneKmh) {
    // Speed comes from the player's controller: a car standing still reads 0.
    Node* car = Node::Create("PlayerCar");
    auto* vc = car->AddComponent<VehicleController>();
    m->playerController = Handle<VehicleController>(vc);
    m->OnPlayerOutOfCortage();
    // The zone flag is set while the player is out of place and is not set again. Returning to the
    // convoy must be enough to finish, without entering the zone a second time.
    m->SetPlayerInEndTrigger(true);
    Frames(5);
    EXPECT_TRUE(m->isStarted);  // out of place: standing in the zone is not enough
    m->OnPlayerReturnToCortage();
    Frames(2);
    EXPECT_FALSE(m->isStarted);
    EXPECT_TRUE(win->activeSelf());
    EXPECT_EQ(m->state(), MissionState::Success);
}

}  // namespace
}  // namespace vorn
