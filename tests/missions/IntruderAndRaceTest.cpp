#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/Constants.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "missions/Checkpoint.h"
#include "missions/Checkpoints.h"
#include "missions/CpController.h"
#include "missions/IntruderPullOver.h"
#include "missions/RaceController.h"
#include "missions/RaceInfo.h"
#include "missions/RaceInfoHolder.h"
#include "missions/StopIntruderMission.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/VehicleController.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// The intruder's body is held kinematic, so it stands (0 km/h) wherever the test puts it.
class Intruder : public testing::EngineFixture {
protected:
    StopIntruderMission* m = nullptr;
    Node* thief = nullptr;
    Node* player = nullptr;
    // Bare nodes take the place of the real panels; the tests only read whether the mission has
    // switched them on.
    Node *win = nullptr, *lose = nullptr, *bar = nullptr;
    Text* left = nullptr;

    void SetUp() override {
        EngineFixture::SetUp();
        thief = Node::Create("Intruder");
        thief->AddComponent<VehicleController>();
        if (auto* body = thief->GetComponent<Rigidbody>()) {
            body->SetKinematic(true);
            body->useGravity = false;
        }
        auto* driver = thief->AddComponent<AiDriver>();
        driver->driving = false;
        player = Node::Create("PlayerCar");
        player->tag = "Player";
        win = Node::Create("Win");
        lose = Node::Create("Lose");
        bar = Node::Create("Bar");
        left = Node::Create("Left")->AddComponent<Text>();
        Node* n = Node::Create("IntruderMission");
        // The node stays inactive until its handles and speed threshold are filled in, so the
        // mission first becomes active fully wired.
        n->SetActive(false);
        m = n->AddComponent<StopIntruderMission>();
        m->intruder = Handle<AiDriver>(driver);
        m->successGUI = Handle<Node>(win);
        m->failureGUI = Handle<Node>(lose);
        m->progressBar = Handle<Node>(bar);
        m->finalTimeText = Handle<Text>(left);
        // The car's own standstill reads a little above zero; the scene allows for it.
        m->speedTreshold = 0.5f;
        n->SetActive(true);
        m->RestartMission();
        // RestartMission sets the driver going again, so the flag cleared further up has to be
        // cleared a second time.
        thief->GetComponent<AiDriver>()->driving = false;  // no roads here: it stands
    }

    // The player is never moved from the origin, so the x passed here is the distance between the
    // two cars in metres.
    void Put(Vec3 at) { thief->GetComponent<Rigidbody>()->Teleport(at, QuatIdentity()); }
};

TEST_F(Intruder, StoppedWithin50MetresForFiveSecondsIsACaptureWithTheClockLeftShown) {
    Put(Vec3(49.f, 0.f, 0.f));
    // Just short of the five seconds a capture takes; the further 0.3 s below brings it to 5.2 and
    // completes it.
    Seconds(4.9);
    EXPECT_FALSE(m->isFinished);
    EXPECT_TRUE(m->capturing);
    EXPECT_TRUE(bar->activeSelf());
    const float clock = m->timer;
    EXPECT_NEAR(clock, 120.f, 0.1f);  // the mission clock stands still during a capture
    Seconds(0.3);
    EXPECT_TRUE(m->isFinished);
    EXPECT_TRUE(win->activeSelf());
    EXPECT_FALSE(lose->activeSelf());
    // The text shows the mission clock frozen at the start of the capture, rounded to one decimal,
    // not the capture countdown.
    EXPECT_EQ(left->text, fmt::format("{:.1f} seconds", clock));
    EXPECT_EQ(m->state(), MissionState::Success);
}

TEST_F(Intruder, Stopped51MetresAwayIsNoCaptureAndTheClockRuns) {
    Put(Vec3(51.f, 0.f, 0.f));
    Seconds(6.0);
    EXPECT_FALSE(m->capturing);
    EXPECT_FALSE(m->isFinished);
    EXPECT_NEAR(m->timer, 114.f, 0.2f);
    m->timer = 0.01f;
    Seconds(0.1);
    EXPECT_TRUE(m->isFinished);
    EXPECT_TRUE(lose->activeSelf());
    EXPECT_EQ(left->text, "0.0 seconds");  // past zero by a frame, never "-0.0"
    EXPECT_EQ(m->state(), MissionState::Failure);
}

TEST_F(Intruder, ACaptureBrokenOffStartsAgainFromTheFullTime) {
    Put(Vec3(10.f, 0.f, 0.f));
    Seconds(3.0);
    // The capture timer counts down from 5, so three seconds in range leave 2.
    EXPECT_NEAR(m->captureTimer, 2.f, 0.1f);
    Put(Vec3(80.f, 0.f, 0.f));  // out of range for a moment
    Seconds(0.1);
    EXPECT_FALSE(m->capturing);
    EXPECT_FLOAT_EQ(m->captureTimer, 5.f);
    Put(Vec3(10.f, 0.f, 0.f));
    // Had the two remaining seconds been kept, these four would finish the capture. From a full 5
    // they do not, and the next 1.2 bring the total to 5.2.
    Seconds(4.0);
    EXPECT_FALSE(m->isFinished);
    Seconds(1.2);
    EXPECT_TRUE(m->isFinished);
}

TEST_F(Intruder, PausedTheMissionClockAndTheCaptureStandStill) {
    Put(Vec3(80.f, 0.f, 0.f));
    Seconds(2.0);
    const float clock = m->timer;
    Time::timeScale = Constants::FREEZE_TIME;
    Seconds(5.0);
    EXPECT_NEAR(m->timer, clock, 0.01f);
    Time::timeScale = 1.f;
    Put(Vec3(10.f, 0.f, 0.f));
    Seconds(2.0);
    const float capture = m->captureTimer;
    Time::timeScale = Constants::FREEZE_TIME;
    Seconds(5.0);
    Time::timeScale = 1.f;
    EXPECT_NEAR(m->captureTimer, capture, 0.01f);
    EXPECT_FALSE(m->isFinished);
}

// Pulling over needs the chaser close behind for the whole time: a gap starts it again.
TEST_F(Intruder, ItPullsOverOnlyAfterBeingTailedCloselyWithoutABreak) {
    auto* pull = thief->AddComponent<IntruderPullOver>();
    pull->mission = Handle<StopIntruderMission>(m);
    pull->pullOverDistance = 20.f;
    pull->pullOverSeconds = 6.f;
    m->speedTreshold = -1.f;  // it stands here, but must not count as caught in the meantime
    struct Leg {
        float distance, seconds;
    };
    struct Case {
        std::vector<Leg> legs;
        bool pulledOver;
    } cases[] = {
        {{{15.f, 6.3f}}, true},
        {{{15.f, 5.5f}}, false},
        {{{25.f, 10.f}}, false},
        {{{15.f, 4.f}, {30.f, 0.5f}, {15.f, 4.f}}, false},  // lost it for a moment
    };
    for (const Case& c : cases) {
        m->RestartMission();
        thief->GetComponent<AiDriver>()->driving = false;
        Frames(2);
        for (const Leg& leg : c.legs) {
            player->SetPosition(thief->position() - Vec3(0.f, 0.f, leg.distance));
            Seconds(leg.seconds);
        }
        EXPECT_EQ(pull->pulledOver(), c.pulledOver) << c.legs.size() << " " << c.legs[0].distance;
    }
    // Left far behind, it runs again.
    player->SetPosition(thief->position() - Vec3(0.f, 0.f, 15.f));
    Seconds(6.3);
    ASSERT_TRUE(pull->pulledOver());
    player->SetPosition(thief->position() - Vec3(0.f, 0.f, 70.f));
    Seconds(0.1);
    EXPECT_FALSE(pull->pulledOver());
    EXPECT_TRUE(thief->GetComponent<AiDriver>()->driving);
}

TEST_F(Intruder, RestartPutsTheIntruderBackAtItsStart) {
    Put(Vec3(300.f, 0.f, 0.f));
    m->RestartMission();
    Frames(2);
    // The start is where the intruder stood during setup, the origin. The small tolerance allows
    // for movement in the two frames since the restart, as it is driving again.
    EXPECT_LT(glm::length(thief->position()), 0.01f);
    EXPECT_TRUE(thief->GetComponent<AiDriver>()->driving);
}

TEST(RaceFigures, TimesPlacesAndStandings) {
    EXPECT_EQ(RaceTimeText(125.34f), "2:05.3");
    // Rounding has to come before the split into minutes and seconds: 59.96 rounds to 60.0 and
    // carries into the minute, where the other order would give "0:60.0".
    EXPECT_EQ(RaceTimeText(59.96f), "1:00.0");
    // A negative time stands for no time at all and prints as a dash.
    EXPECT_EQ(RaceTimeText(-1.f), "-");
    EXPECT_EQ(PlaceText(1), "1st");
    EXPECT_EQ(PlaceText(2), "2nd");
    EXPECT_EQ(PlaceText(3), "3rd");
    EXPECT_EQ(PlaceText(4), "4th");
    // 11 ends in 1 but still takes "th", so the suffix cannot come from the last digit alone.
    EXPECT_EQ(PlaceText(11), "11th");
    // Finishers come first, by time (80 before 90). The rest go by gates passed, then by distance
    // to the next gate: 10 beats 80 at 20 gates each, while 12 gates comes last even with only 1
    // to go.
    std::vector<RaceStanding> s{{"slow", false, true, 90.f, 24, 0.f},
                                {"racing far", false, false, 0.f, 20, 80.f},
                                {"fast", false, true, 80.f, 24, 0.f},
                                {"racing near", false, false, 0.f, 20, 10.f},
                                {"behind", false, false, 0.f, 12, 1.f}};
    SortStandings(s);
    std::vector<std::string> order;
    for (auto& r : s) order.push_back(r.name);
    EXPECT_EQ(order,
              (std::vector<std::string>{"fast", "slow", "racing near", "racing far", "behind"}));
}

// A race on a two-gate chain with no opponents, the car moved through the gates by hand.
class Race : public testing::EngineFixture {
protected:
    RaceController* race = nullptr;
    RaceInfo* info = nullptr;
    Checkpoints* chain = nullptr;
    Node* car = nullptr;
    Node* result = nullptr;
    Text* title = nullptr;
    Text* best = nullptr;

    void SetUp() override {
        EngineFixture::SetUp();
        Node* main = Node::Create("GameController");
        main->tag = "MAIN";
        Node* entrance = Node::Create("RaceEntrance_1");
        info = entrance->AddComponent<RaceInfo>();
        // Two laps of two gates, so a race takes four gate passes.
        info->laps = 2;
        Node* tracks = Node::Create("Tracks");
        auto* cp = tracks->AddComponent<CpController>();
        Node* layout = Node::Create("Layout", tracks);
        Node* chainNode = Node::Create("Checkpoints", layout);
        chain = chainNode->AddComponent<Checkpoints>();
        chain->main = Handle<Node>(main);
        for (int i = 0; i < 2; ++i) {
            Node* g = Node::Create("Gate", chainNode);
            // The gates stand at x = 30 and x = 60; Through uses the same formula, so the two must
            // change together.
            g->SetPosition(Vec3(30.f * float(i + 1), 0.f, 0.f));
            auto* box = g->AddComponent<BoxCollider>();
            box->isTrigger = true;
            box->size = Vec3(4.f);
            g->AddComponent<Checkpoint>();
            // Gates start switched off; the chain switches on the one that is due.
            g->SetActive(false);
            chain->checkpoints.emplace_back(g);
        }
        cp->levels = {Handle<Node>(layout)};
        car = Node::Create("PlayerCar");
        car->tag = "Player";
        car->layer = Layers::Player;
        auto* body = car->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        car->AddComponent<BoxCollider>()->size = Vec3(2.f);
        result = Node::Create("Result");
        title = Node::Create("Title", result)->AddComponent<Text>();
        best = Node::Create("Best", result)->AddComponent<Text>();
        race = main->AddComponent<RaceController>();
        race->entrances = {Handle<RaceInfo>(info)};
        race->tracks = Handle<CpController>(cp);
        race->resultUI = Handle<Node>(result);
        race->resultTitle = Handle<Text>(title);
        race->bestTimeText = Handle<Text>(best);
        // Short enough that the tests' 1.1 second wait always outlasts it.
        race->countdownSeconds = 1.f;
        Frames(1);
    }

    void Through(int gate) {
        car->GetComponent<Rigidbody>()->Teleport(Vec3(30.f * float(gate + 1), 0.f, 0.f),
                                                 QuatIdentity());
        // The trigger is noticed by the physics step, not by the teleport itself, so a few frames
        // must pass before the gate counts.
        Frames(3);
    }

    void DriveLaps(int laps) {
        for (int lap = 0; lap < laps; ++lap) {
            Seconds(5.0);
            Through(0);
            Through(1);
            // Parks the car clear of both gates, so that the next lap enters the first gate from
            // outside.
            car->GetComponent<Rigidbody>()->Teleport(Vec3(0.f, 0.f, 50.f), QuatIdentity());
            Frames(2);
        }
    }
};

TEST_F(Race, LapsCountOnlyAfterTheCountdownAndTheFinishIsStoredAsTheBest) {
    ASSERT_TRUE(race->StartRace(0));
    EXPECT_EQ(race->phase(), RaceController::Phase::Countdown);
    Through(0);  // before the start: the gate is passed but counts for nothing
    EXPECT_EQ(race->lap(), 0);
    // The early pass has already moved the chain on, so it is put back to the first gate; the car
    // is then moved out of that gate before racing begins.
    chain->ResetCheckpoints();
    car->GetComponent<Rigidbody>()->Teleport(Vec3(0.f, 0.f, 50.f), QuatIdentity());
    Seconds(1.1);
    ASSERT_EQ(race->phase(), RaceController::Phase::Racing);
    DriveLaps(1);
    EXPECT_EQ(race->lap(), 1);
    EXPECT_TRUE(chain->checkpoints[0]->activeSelf());  // the next lap starts at the first gate
    DriveLaps(1);
    EXPECT_EQ(race->phase(), RaceController::Phase::Finished);
    EXPECT_EQ(race->state(), MissionState::Success);
    EXPECT_TRUE(result->activeSelf());
    EXPECT_EQ(title->text, "You finished 1st");
    const float time = race->raceTime();
    EXPECT_NEAR(RaceController::BestTime(*info), time, 1e-3f);
    EXPECT_NE(best->text.find("New best time"), std::string::npos);

    // A slower second race keeps the first time.
    ASSERT_TRUE(race->StartRace(0));
    Seconds(1.1);
    // The extra wait makes this race about 14 seconds against about 10 for the first, so it cannot
    // be a new best.
    Seconds(4.0);
    DriveLaps(2);
    EXPECT_GT(race->raceTime(), time);
    EXPECT_NEAR(RaceController::BestTime(*info), time, 1e-3f);
    // The capital B matters: "New best time" does not contain "Best time", so this also shows that
    // no record was announced.
    EXPECT_NE(best->text.find("Best time"), std::string::npos);
}

TEST_F(Race, TheClockStandsStillWhilePaused) {
    ASSERT_TRUE(race->StartRace(0));
    Seconds(3.0);
    const float t = race->raceTime();
    EXPECT_GT(t, 1.5f);
    Time::timeScale = Constants::FREEZE_TIME;
    Seconds(5.0);
    Time::timeScale = 1.f;
    EXPECT_NEAR(race->raceTime(), t, 0.01f);
}

// An opponent still on its way when the player finishes drives on to the line and its time
// fills in the standings; the player's time and place stay as they were.
TEST_F(Race, OpponentsStillRacingAtThePlayersFinishArePlacedWhenTheyArrive) {
    Node* rival = Node::Create("Racer");
    rival->SetPosition(Vec3(0.f, 0.f, 200.f));
    auto* d = rival->AddComponent<AiDriver>();
    race->opponents = {Handle<AiDriver>(d)};
    race->opponentNames = {"Mara"};
    Text* table = Node::Create("Standings", result)->AddComponent<Text>();
    race->resultTable = Handle<Text>(table);
    info->laps = 1;
    ASSERT_TRUE(race->StartRace(0));
    rival->SetPosition(Vec3(0.f, 0.f, 200.f));  // off the grid, away from the gates
    Seconds(1.1);
    DriveLaps(1);
    ASSERT_EQ(race->state(), MissionState::Success);
    const float mine = race->raceTime();
    EXPECT_EQ(title->text, "You finished 1st");
    EXPECT_NE(table->text.find("Mara     racing"), std::string::npos) << table->text;
    Seconds(2.0);
    for (float x : {30.f, 60.f}) {
        rival->SetPosition(Vec3(x, 0.f, 0.f));
        Frames(2);
    }
    EXPECT_NE(table->text.find("2nd  Mara     " + RaceTimeText(race->result()[1].time)),
              std::string::npos)
        << table->text;
    EXPECT_GT(race->result()[1].time, mine + 1.5f);
    EXPECT_FLOAT_EQ(race->raceTime(), mine);
    EXPECT_EQ(race->state(), MissionState::Success);
    EXPECT_TRUE(log->Contains("final standings 1. You"));
    EXPECT_FALSE(d->driving);  // it stopped past the line
}

TEST_F(Race, NoLapsOrAOneGateChainIsRefusedWithAReason) {
    info->laps = 0;
    EXPECT_FALSE(race->StartRace(0));
    EXPECT_TRUE(log->Contains("0 laps; a race needs at least one"));
    info->laps = 3;
    // Leaves a single gate, one below the minimum, while the lap count is valid again, so only the
    // chain can be the reason for the refusal.
    chain->checkpoints.pop_back();
    EXPECT_FALSE(race->StartRace(0));
    EXPECT_TRUE(log->Contains("1 gate(s); it needs two or more"));
    EXPECT_EQ(race->phase(), RaceController::Phase::Idle);
    // The controller has one entrance, index 0, so 5 is out of range and is refused as well.
    EXPECT_FALSE(race->StartRace(5));
}

TEST_F(Race, AnUnreadableStoredBestTimeIsIgnoredAndReplaced) {
    const std::string key = RaceController::BestTimeKey(*info);
    // NaN needs its own case because every ordered comparison with it is false, so a plain "zero
    // or less" check would let it through. Being last, it is also the value still stored when the
    // race below is run.
    for (float bad : {-3.f, 0.f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        Prefs::SetFloat(key, bad);
        EXPECT_LT(RaceController::BestTime(*info), 0.f) << bad;
    }
    EXPECT_TRUE(log->Contains("is not a time"));
    ASSERT_TRUE(race->StartRace(0));
    Seconds(1.1);
    DriveLaps(2);
    EXPECT_GT(RaceController::BestTime(*info), 0.f);
}

TEST_F(Race, AnEntranceTellsOnlyItsSubscribersAndFillsThePanel) {
    Node* volume = info->node();
    auto* box = volume->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(6.f);
    // Moved 40 away from the car at the origin, so the car starts outside the volume and the first
    // teleport is a real entry.
    volume->SetPosition(Vec3(0.f, 0.f, -40.f));
    Frames(2);
    int entered = 0, left = 0;
    // Adds one only when the event carries this very entrance, so a wrong argument would leave the
    // count at zero.
    info->onRaceEnter.AddListener([&](RaceInfo* i) { entered += i == info; });
    info->onRaceExit.AddListener([&](RaceInfo* i) { left += i == info; });
    car->GetComponent<Rigidbody>()->Teleport(Vec3(0.f, 0.f, -40.f), QuatIdentity());
    Frames(3);
    car->GetComponent<Rigidbody>()->Teleport(Vec3(0.f, 0.f, 40.f), QuatIdentity());
    Frames(3);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);

    Node* panel = Node::Create("Panel");
    auto* holder = panel->AddComponent<RaceInfoHolder>();
    Text* name = Node::Create("Name", panel)->AddComponent<Text>();
    Text* laps = Node::Create("Laps", panel)->AddComponent<Text>();
    holder->raceNameText = Handle<Text>(name);
    holder->lapsText = Handle<Text>(laps);
    name->text = "unchanged";
    // A null entrance leaves the panel's texts as they were.
    holder->SetRaceInfo(nullptr);
    EXPECT_EQ(name->text, "unchanged");
    info->raceName = "Ring Road";
    holder->SetRaceInfo(info);
    EXPECT_EQ(name->text, "Ring Road");
    EXPECT_EQ(laps->text, "2");
}

}  // namespace
}  // namespace vorn
