// The hazards of the real level, headless: a hidden car unlocks when the player's car reaches
// it, the river stops the game and its panel's back key restarts the level, and the navigator
// comes up toward a gas station when the tank runs low.
#include <gtest/gtest.h>

#include "app/Game.h"
#include "app/cars/CarTemplates.h"
#include "core/CarState.h"
#include "core/CarStateHolder.h"
#include "core/Constants.h"
#include "core/ContentSettings.h"
#include "core/PlayerInfo.h"
#include "core/SceneTransaction.h"
#include "core/VornScene.h"
#include "driving/DrownController.h"
#include "driving/Gasoline.h"
#include "driving/Navigator.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/audio/AudioListener.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "support/GameFixture.h"

namespace vorn {
namespace {

class LevelHazards : public testing::GameScenesFixture {
protected:
    void SetUp() override {
        GameScenesFixture::SetUp();
        PlayerInfo::SetFirstLaunchDate(DateTime::UtcNowTicks());  // time-locked cars are locked
        SceneManager::LoadScene(int(VornScene::LEVEL_1));
        ASSERT_TRUE(engine->RunUntil([] { return Node::FindWithTag(Constants::PLAYER_TAG); }, 900));
        Frames(5);
        car = Node::FindWithTag(Constants::PLAYER_TAG);
    }
    void TearDown() override {
        Time::timeScale = 1.f;
        AudioListener::SetPause(false);
        AudioListener::SetVolume(1.f);
        EngineFixture::TearDown();
    }
    void Put(const Vec3& at) { car->GetComponent<Rigidbody>()->Teleport(at, QuatIdentity()); }
    Node* car = nullptr;
};

TEST_F(LevelHazards, AHiddenCarShowsWhileLockedAndUnlocksWhenReached) {
    Node* police = Node::FindByName("police", true);
    Node* pickup = Node::FindByName("pickup", true);
    ASSERT_NE(police, nullptr);
    ASSERT_NE(pickup, nullptr);
    CarState* state = ContentSettings::Instance()->FindCarById("police");
    ASSERT_FALSE(state->Available());
    EXPECT_TRUE(police->activeSelf());
    EXPECT_FALSE(pickup->activeSelf()) << "the pickup is not locked, so its spot stays hidden";
    auto* shown = police->GetComponentInChildren<CarStateHolder>();
    ASSERT_NE(shown, nullptr) << "the locked car stands on its spot";
    EXPECT_EQ(shown->state->id, "police");
    EXPECT_LT(glm::length(shown->node()->position() - police->position()), 0.5f);

    Put(police->position() + Vec3(0.f, 0.6f, 0.f));
    Seconds(0.5);
    EXPECT_TRUE(state->Available());
    EXPECT_FALSE(police->activeSelf());
    Node* popup = Node::FindByName("Popup");
    ASSERT_NE(popup, nullptr);
    Node* message = popup->Find("Panel") ? popup->Find("Panel")->Find("Message") : nullptr;
    ASSERT_NE(message, nullptr);
    EXPECT_NE(message->GetComponent<Text>()->text.find("Police"), std::string::npos);
}

TEST_F(LevelHazards, TheRiverStopsTheGameAndEscapeRestartsTheLevel) {
    auto* water = Node::FindObjectOfType<DrownController>();
    ASSERT_NE(water, nullptr);
    Put(Vec3(60.f, -1.f, 225.f));
    // Sinking takes a while, so the test waits for the final state, for at most 1800 frames.
    ASSERT_TRUE(engine->RunUntil([&] { return water->state() == DrownController::State::Stopped; },
                                 60 * 30));
    Node* panel = Node::FindByName("RestartGui");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->activeInHierarchy());
    EXPECT_EQ(Time::timeScale, 0.f);
    // The number of loads is what shows a restart: the level is the active scene both before and
    // after it, so the scene index alone could not tell.
    const size_t loads = SceneManager::LoadHistory().size();
    // Time stands still at this point, so the panel has to take the key from frames that run with
    // no game time passing.
    Input::InjectKey(KeyCode::Escape, true);
    Frames(1);
    Input::InjectKey(KeyCode::Escape, false);
    ASSERT_TRUE(engine->RunUntil([&] { return SceneManager::LoadHistory().size() > loads; }, 300))
        << "Escape pressed Restart";
    EXPECT_EQ(SceneManager::LoadHistory().back(), int(VornScene::PRELOADER));
    EXPECT_TRUE(engine->RunUntil(
        [] { return SceneManager::ActiveSceneIndex() == int(VornScene::LEVEL_1); }, 900));
    // The restart itself has to set time going again, as TearDown has not run yet.
    EXPECT_EQ(Time::timeScale, 1.f);
}

TEST_F(LevelHazards, ALowTankPutsUpTheNavigatorTowardAStation) {
    // The navigator is hidden while the tank is full enough, so the search has to include inactive
    // nodes.
    auto* nav = Node::FindObjectOfType<Navigator>(true);
    ASSERT_NE(nav, nullptr);
    EXPECT_FALSE(nav->node()->activeInHierarchy());
    auto* tank = car->GetComponent<Gasoline>();
    ASSERT_NE(tank, nullptr);
    tank->gasoline = 5.f;
    Seconds(1.0);
    ASSERT_TRUE(nav->node()->activeInHierarchy());
    ASSERT_TRUE(nav->HasTarget());
    // The arrow turns toward its target over several frames, and the second given above is enough
    // for it to arrive.
    EXPECT_NEAR(nav->Angle(), nav->WantedAngle(), 0.05f) << "turned toward it";
    // Filling the tank must take the navigator down again without the car having reached a
    // station.
    tank->gasoline = 100.f;
    Seconds(0.5);
    EXPECT_FALSE(nav->node()->activeInHierarchy());
}

}  // namespace
}  // namespace vorn
