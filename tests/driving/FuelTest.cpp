#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/Game.h"
#include "app/cars/CarTemplates.h"
#include "core/Constants.h"
#include "driving/GasStationPlace.h"
#include "driving/GasStationTrigger.h"
#include "driving/Gasoline.h"
#include "driving/GuiController3.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/ui/Image.h"
#include "platform/tween/Tween.h"
#include "platform/vehicle/VehicleController.h"
#include "support/GameFixture.h"

namespace vorn {
namespace {

// A game car on a road, the level's gauge and help panel, and one gas station.
class Fuel : public testing::EngineFixture {
protected:
    GuiController3* gui = nullptr;
    Node* help = nullptr;
    Node* bar = nullptr;
    Image* gauge = nullptr;
    TweenScale* pulse = nullptr;
    Node* car = nullptr;
    Gasoline* tank = nullptr;
    VehicleController* vc = nullptr;
    Node* spot = nullptr;
    Node* place = nullptr;
    GasStationPlace* pump = nullptr;
    GasStationTrigger* outer = nullptr;

    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGameContent();
        Input::ResetBindings();
        testing::MakeFlatRoad();
        gui = Node::Create("GameController")->AddComponent<GuiController3>();
        help = Node::Create("HelpWhenFuelEnded");
        help->SetActive(false);
        gui->helpWhenFuelEnded = Handle<Node>(help);
        gauge = Node::Create("FuelGauge")->AddComponent<Image>();
        pulse = gauge->node()->AddComponent<TweenScale>();
        pulse->playOnStart = false;
        bar = Node::Create("FuelBar", gauge->node());
        gui->gasIndicator = Handle<Node>(bar);
        gui->gasLevel = Handle<Image>(gauge);

        Node* station = Node::Create("Station");
        outer = Node::Create("OuterTrigger", station)->AddComponent<GasStationTrigger>();
        spot = Node::Create("PumpSpot", station);
        place = Node::Create("Place", spot);
        pump = place->AddComponent<GasStationPlace>();
        outer->place = Handle<Node>(spot);
    }

    // The car enters the level with this much stored fuel.
    void Drive(std::optional<float> stored) {
        if (stored) Prefs::SetFloat(Gasoline::GASOLINE_KEY, *stored);
        car = testing::PlaceCatalogueCar("sedan");
        ASSERT_NE(car, nullptr);
        car->tag = Constants::PLAYER_TAG;
        vc = car->GetComponent<VehicleController>();
        vc->externalInput = true;
        tank = car->GetComponent<Gasoline>();
        ASSERT_NE(tank, nullptr);
        tank->SetEnabled(true);
        Frames(1);
    }
    Collider& Body() { return *car->GetComponent<BoxCollider>(); }
};

TEST_F(Fuel, TheTankBurnsByGameTimeAndKeepsItsLevelAcrossCars) {
    Drive(60.f);
    EXPECT_EQ(tank->indicator.Get(), bar);  // the level's gauge is found
    Seconds(20.0);
    EXPECT_NEAR(tank->gasoline, 60.f - 20.f * 0.05f, 0.02f);
    EXPECT_TRUE(vc->engineRunning());
    EXPECT_NEAR(bar->localScale.x, tank->gasoline / 100.f, 0.01f);
    EXPECT_EQ(gauge->color, tank->normalLevelColor);
    // Paused, nothing burns.
    const float before = tank->gasoline;
    Time::timeScale = Constants::FREEZE_TIME;
    Seconds(10.0);
    Time::timeScale = 1.f;
    EXPECT_NEAR(tank->gasoline, before, 1e-3f);
    // A different car picks the level up where this one left it.
    Node::Destroy(car);
    Frames(1);
    Node* van = testing::PlaceCatalogueCar("van", Vec3(10.f, 0.05f, 0.f));
    ASSERT_NE(van, nullptr);
    auto* vanTank = van->GetComponent<Gasoline>();
    vanTank->SetEnabled(true);
    EXPECT_NEAR(vanTank->gasoline, before, 0.01f);
}

TEST_F(Fuel, AStoredLevelOutsideTheTankIsClampedAndLogged) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float stored;
        float expected;
        bool logged;
    } cases[] = {{-15.f, 0.f, true}, {250.f, 100.f, true}, {nan, 100.f, true}, {42.f, 42.f, false}};
    for (const auto& c : cases) {
        log->Clear();
        Prefs::SetFloat(Gasoline::GASOLINE_KEY, c.stored);
        Node* n = testing::PlaceCatalogueCar("sedan");
        ASSERT_NE(n, nullptr);
        auto* g = n->GetComponent<Gasoline>();
        EXPECT_NEAR(g->gasoline, c.expected, 1e-4f) << c.stored;
        EXPECT_EQ(log->Contains("stored \"gasoline\""), c.logged) << c.stored;
        Node::Destroy(n);
        Frames(1);
    }
}

TEST_F(Fuel, AnEmptyStoredTankStopsTheEngineOnTheSecondFrameAndALowOnePulsesTheGauge) {
    // Both levels lie under the low threshold and pulse the gauge, but just the empty one stops
    // the engine and shows the help.
    const struct {
        float stored;
        bool engine;
        bool helpShown;
    } cases[] = {{0.f, false, true}, {10.f, true, false}};
    bool first = true;
    for (const auto& c : cases) {
        if (!first) {
            // gtest runs the first SetUp and the last TearDown itself, so the loop adds a pair
            // just between the cases.
            TearDown();  // a fresh level per case
            SetUp();
        }
        first = false;
        Drive(c.stored);
        Frames(1);
        EXPECT_EQ(vc->engineRunning(), c.engine) << c.stored;
        EXPECT_EQ(help->activeSelf(), c.helpShown) << c.stored;
        EXPECT_TRUE(tank->lowerThanThreshold);
        EXPECT_EQ(gauge->color, tank->lowLevelColor);
        EXPECT_TRUE(pulse->IsPlaying()) << c.stored;
    }
}

TEST_F(Fuel, TheTankRunsDryIntoTheHelpPanelAndARewardBringsItBack) {
    Drive(0.1f);
    // 0.1 lasts 2 s at 0.05 a second, so 3 s is long enough to run dry.
    Seconds(3.0);
    EXPECT_EQ(tank->gasoline, 0.f);
    EXPECT_FALSE(tank->spend);
    EXPECT_FALSE(vc->engineRunning());
    EXPECT_TRUE(help->activeSelf());
    EXPECT_EQ(Prefs::GetFloat(Gasoline::GASOLINE_KEY, -1.f), 0.f);
    car->SendMessage("FuelReward");
    EXPECT_EQ(tank->gasoline, 20.f);
    EXPECT_TRUE(vc->engineRunning());
    EXPECT_FALSE(help->activeSelf());
    EXPECT_EQ(Prefs::GetFloat(Gasoline::GASOLINE_KEY, -1.f), 20.f);
    // A reward never overfills.
    tank->gasoline = 90.f;
    tank->FuelReward();
    // 90 + 20 would be 110, which is cut to the tank's 100.
    EXPECT_EQ(tank->gasoline, 100.f);
}

TEST_F(Fuel, APumpSpotFillsAnEmptyTankAndHidesItselfForHalfAMinuteWhenFull) {
    Drive(0.f);
    Frames(1);
    ASSERT_FALSE(vc->engineRunning());
    outer->OnTriggerEnter(Body());
    EXPECT_TRUE(spot->activeSelf());
    pump->OnTriggerEnter(Body());
    Seconds(10.0);
    EXPECT_NEAR(tank->gasoline, 50.f, 0.2f);  // 5 a second, engine still off
    EXPECT_FALSE(vc->engineRunning());
    // Filling from 0 at 5 a second takes 20 s. This wait ends at 20.5 s, and the half second of
    // burning costs about 0.025, which still leaves more than 99.9.
    Seconds(10.5);
    EXPECT_GT(tank->gasoline, 99.9f);  // full, and burning again since
    EXPECT_FALSE(tank->refueling);
    EXPECT_TRUE(vc->engineRunning());
    EXPECT_FALSE(help->activeSelf());
    EXPECT_FALSE(spot->activeSelf());
    // The spot went away at about 20 s and is due back at 50: this wait ends at 49.5, the next one
    // at 51.
    Seconds(29.0);
    EXPECT_FALSE(spot->activeSelf());
    Seconds(1.5);
    EXPECT_TRUE(spot->activeSelf());
}

TEST_F(Fuel, LeavingASpotEarlyRestartsTheEngineAtTheLevelReached) {
    Drive(0.f);
    Frames(1);
    pump->OnTriggerEnter(Body());
    // One second at the pump gives about 5, so the check for more than 4 leaves room for a few
    // frames.
    Seconds(1.0);
    pump->OnTriggerExit(Body());
    EXPECT_TRUE(vc->engineRunning());
    EXPECT_TRUE(tank->spend);
    EXPECT_GT(tank->gasoline, 4.f);
    EXPECT_FALSE(help->activeSelf());
}

TEST_F(Fuel, OnlyThePlayersCarRefuels) {
    Drive(50.f);
    // The car still has its tank, so the missing tag alone must keep it from refuelling.
    car->tag = "Untagged";
    pump->OnTriggerEnter(Body());
    outer->OnTriggerEnter(Body());
    EXPECT_FALSE(tank->refueling);
    // A player-tagged collider without a tank above it is ignored.
    Node* crate = Node::Create("Crate");
    crate->tag = Constants::PLAYER_TAG;
    pump->OnTriggerEnter(*crate->AddComponent<BoxCollider>());
    EXPECT_FALSE(tank->refueling);
}

}  // namespace
}  // namespace vorn
