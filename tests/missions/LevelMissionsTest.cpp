#include <gtest/gtest.h>

#include "app/Game.h"
#include "app/SceneKit.h"
#include "app/scenes/LevelMissions.h"
#include "core/ContentSettings.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "garage/CarTuningController.h"
#include "missions/FreightMissionController.h"
#include "missions/StopIntruderMission.h"
#include "missions/TupleMissionController.h"
#include "platform/vehicle/AiDriver.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class LevelMissions : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGameContent();
        // Drops any catalogue loaded earlier, so that the next use loads it with the game content
        // already registered.
        ContentSettings::ResetInstance();
    }
};

TEST_F(LevelMissions, AMissionWithoutItsPlacesIsLeftOutAndTheOthersStillCome) {
    Node::Create("GameController")->tag = "MAIN";
    Node* town = Node::Create("Town");
    Node* places = Node::Create("MissionPlaces", town);
    Node::Create("Freight", places);  // no destination
    Node::Create("Escort", places);   // no route, no end
    // The intruder needs only this one place, so it is the one mission here that can be built.
    Node* intruder = Node::Create("Intruder", places);
    intruder->SetPosition(Vec3(10.f, 0.f, 0.f));
    Node* canvas = kit::MakeCanvas("LevelCanvas");
    AddLevelMissions(town, canvas, nullptr);
    EXPECT_TRUE(log->Contains("freight left out, the town has no \"FreightDestination\" place"));
    EXPECT_TRUE(log->Contains("escort left out, the town has no \"EscortEnd\" place"));
    EXPECT_TRUE(log->Contains("race left out, the town has no \"RaceEntrance_1\""));
    EXPECT_EQ(Node::FindObjectOfType<FreightMissionController>(true), nullptr);
    EXPECT_EQ(Node::FindObjectOfType<TupleMissionController>(true), nullptr);
    auto* chase = Node::FindObjectOfType<StopIntruderMission>(true);
    ASSERT_NE(chase, nullptr);
    Frames(3);  // the level goes on
    // The mission exists but waits: being added to the level does not start it.
    EXPECT_FALSE(chase->IsActive());
}

// A computer car neither reads the player's stored look of its model nor logs the lack of one.
TEST_F(LevelMissions, AComputerCarKeepsItsModelsLookWhateverThePlayerStored) {
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "every car has a stored look" : "fresh store");
        Prefs::DeleteAll();
        log->Clear();
        if (stored)
            for (const auto& car : ContentSettings::Instance()->cars)
                Prefs::SetString(CarTuningController::TuningPrefsTagOf(*car),
                                 "1|ANN-11|0|0.85|[False-]");
        Node* town = Node::Create("Town");
        Node::Create("Intruder", Node::Create("MissionPlaces", town));
        AddLevelMissions(town, kit::MakeCanvas("LevelCanvas"), nullptr);
        auto* thief = Node::FindObjectOfType<AiDriver>(true);
        ASSERT_NE(thief, nullptr);
        Node* intruder = thief->node();
        ASSERT_EQ(intruder->name, "Intruder");
        auto* look = intruder->GetComponent<CarTuningController>();
        ASSERT_NE(look, nullptr);
        Frames(2);
        EXPECT_FALSE(log->Contains("Cannot deserrialize tuning state")) << log->Joined();
        EXPECT_NE(look->Number, "ANN-11");
        EXPECT_NE(look->ToneValue, 0.85f);
        Node::Destroy(town);
        Node::Destroy(Node::FindWithTag("Missions"));
        Frames(1);
    }
}

TEST_F(LevelMissions, ATownWithoutMissionPlacesHasNoMissions) {
    Node* town = Node::Create("Town");
    AddLevelMissions(town, kit::MakeCanvas("LevelCanvas"), nullptr);
    EXPECT_TRUE(log->Contains("the town has no \"MissionPlaces\""));
    Frames(2);
}

}  // namespace
}  // namespace vorn
