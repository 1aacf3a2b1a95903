#include <gtest/gtest.h>

#include <string>

#include "app/Game.h"
#include "app/SceneKit.h"
#include "app/cars/CarTemplates.h"
#include "core/ContentSettings.h"
#include "core/GameType.h"
#include "core/PlayerInfo.h"
#include "core/SceneTransaction.h"
#include "core/VornScene.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/UI.h"
#include "garage/CarTuningController.h"
#include "garage/GarageController2.h"
#include "monetisation/AdsSettingsV2.h"
#include "platform/ads/AdNetworkSettings.h"
#include "platform/ads/AdOverlay.h"
#include "platform/ads/LocationAdNetwork.h"
#include "platform/ads/PlacementVideoService.h"
#include "platform/ads/ZoneVideoNetwork.h"
#include "support/GameFixture.h"

namespace vorn {
namespace {

// The real scenes, headless, driven only through the interface: the pointer clicks each
// button at its centre, so anything covering it or a canvas group blocking it fails the walk.
class Walk : public testing::GameScenesFixture {
protected:
    void SetUp() override { GameScenesFixture::SetUp(); }
    bool ReachScene(VornScene scene, int maxFrames = 900) {
        return engine->RunUntil([&] { return SceneManager::ActiveSceneIndex() == int(scene); },
                                maxFrames);
    }
    static std::string DescribeHit(Node* b) {
        if (!b) return " (no such node)";
        Node* hit = UI::Raycast(UI::CenterOf(b));
        std::string path;
        for (Node* n = hit; n; n = n->parent()) path = "/" + n->name + path;
        return " (the pointer hits " + (hit ? path : std::string("nothing")) + ")";
    }
    // Clicks the named button once the interface shows it reachable.
    void Click(const char* name) {
        Node* b = nullptr;
        ASSERT_TRUE(engine->RunUntil(
            [&] {
                b = UI::Find(name);
                return b && UI::IsReachable(b);
            },
            120))
            << name << " is not on screen in scene " << SceneManager::ActiveSceneName()
            << DescribeHit(b);
        ASSERT_TRUE(UI::Click(b));
        Frames(1);
    }
};

TEST_F(Walk, StartUpToMenuToLevelSelectionToGarageAndOnToTheLevel) {
    SceneManager::LoadScene(int(VornScene::INIT));
    ASSERT_TRUE(ReachScene(VornScene::MENU));

    Click("BtnPlay");
    ASSERT_TRUE(ReachScene(VornScene::SELECT_LEVEL));
    EXPECT_EQ(SceneManager::LoadHistory().end()[-2], int(VornScene::PRELOADER));

    // The garage shows the current car with the look stored for it.
    ContentSettings* catalogue = ContentSettings::Instance();
    ASSERT_TRUE(catalogue && catalogue->cars.size() > 1);
    const std::string carId = catalogue->cars[1]->id;
    PlayerInfo::SetCurrentCar(carId);
    Prefs::SetString(CarTuningController::TuningPrefsTagOf(carId), "2|VORN 77|0|0.5|[False-]");
    Click("BtnGarage");
    ASSERT_TRUE(ReachScene(VornScene::GARAGE));
    Frames(2);
    auto* showcase = Node::FindObjectOfType<GarageController2>();
    ASSERT_NE(showcase, nullptr);
    ASSERT_NE(showcase->currentCar.Get(), nullptr);
    auto* tuning = showcase->currentCar.Get()->GetComponentInChildren<CarTuningController>();
    ASSERT_NE(tuning, nullptr);
    EXPECT_EQ(tuning->ColorIndex, 2);
    EXPECT_EQ(tuning->Number, "VORN 77");
    Node* stand = UI::Find("Turntable");
    EXPECT_TRUE(showcase->currentCar.Get()->IsChildOf(stand));
    // Left alone, the view turns round the car.
    Node* cam = Camera::main()->node();
    const Vec3 heading = cam->forward();
    Frames(30);
    EXPECT_LT(glm::dot(heading, cam->forward()), 0.9999f);

    Click("BtnDrive");
    ASSERT_TRUE(ReachScene(VornScene::SELECT_LEVEL));
    Click("RACE");
    Click("Harbour");
    Click("Town_Night");  // locked: nothing happens
    Frames(10);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), int(VornScene::SELECT_LEVEL));
    Click("Town_Day");
    ASSERT_TRUE(ReachScene(VornScene::LEVEL_1));
    const auto& t = SceneTransaction::Instance();
    EXPECT_EQ(t.Get<GameType>(SceneTransaction::GAME_TYPE_TAG, GameType::FREE_RIDE),
              GameType::RACE);
    EXPECT_EQ(t.GetInt(SceneTransaction::SPAWN_POSITION_TAG), 1);
}

TEST_F(Walk, MenuExitAsksBeforeQuittingAndStayKeepsPlaying) {
    SceneManager::LoadScene(int(VornScene::MENU));
    ASSERT_TRUE(ReachScene(VornScene::MENU));
    Click("BtnExit");
    // The dialog covers the menu: its buttons can no longer be reached.
    EXPECT_FALSE(UI::IsReachable(UI::Find("BtnPlay")));
    Click("BtnExitCancel");
    EXPECT_FALSE(engine->QuitRequested());
    Click("BtnExit");
    Click("BtnExitOk");
    EXPECT_TRUE(engine->QuitRequested());
}

TEST_F(Walk, KeyboardAloneGetsFromTheMenuToTheLevelSelection) {
    SceneManager::LoadScene(int(VornScene::MENU));
    ASSERT_TRUE(ReachScene(VornScene::MENU));
    Frames(2);
    for (KeyCode k : {KeyCode::Down, KeyCode::Return}) {
        Input::InjectKey(k, true);
        Frames(1);
        Input::InjectKey(k, false);
        Frames(1);
    }
    // The first key press selects Play (the scene's first selection); Return presses it.
    EXPECT_TRUE(ReachScene(VornScene::SELECT_LEVEL, 120));
}

TEST_F(Walk, OptionsHoldTheAdvertsSwitch) {
    SceneManager::LoadScene(int(VornScene::MENU));
    ASSERT_TRUE(ReachScene(VornScene::MENU));
    Click("BtnOptions");
    Node* toggle = UI::Find("AdsToggle");
    ASSERT_NE(toggle, nullptr);
    const bool before = AdsSettingsV2::AdsEnabled();
    Click("AdsToggle");
    EXPECT_NE(AdsSettingsV2::AdsEnabled(), before);
    Click("BtnOptionsClose");
    EXPECT_FALSE(toggle->activeInHierarchy());
}

TEST_F(Walk, OptionsTestButtonsShowEachNetworksAdvert) {
    // The game's own network settings, with full fill so every button has an advert to show.
    AdNetworksConfig config = AdNetworksConfig::Load();
    config.placement.network.fill = config.zone.network.fill = config.location.network.fill = 1.f;
    PlacementVideoService::Reset(config.placement);
    ZoneVideoNetwork::Reset(config.zone);
    LocationAdNetwork::UseSettings(config.location);
    // A player's options hold no test buttons; a developer's do.
    SceneManager::LoadScene(int(VornScene::MENU));
    ASSERT_TRUE(ReachScene(VornScene::MENU));
    Click("BtnOptions");
    EXPECT_EQ(UI::Find("BtnTestPlacementAd"), nullptr);
    kit::SetDeveloperMode(true);
    struct Reset {
        ~Reset() { kit::SetDeveloperMode(false); }
    } reset;
    SceneManager::LoadScene(int(VornScene::MENU));
    ASSERT_TRUE(ReachScene(VornScene::MENU));
    Seconds(5);  // the menu's scheduler has started the networks; let them load
    Click("BtnOptions");
    for (const char* name : {"BtnTestPlacementAd", "BtnTestZoneReward", "BtnTestLocationReward"}) {
        Click(name);
        ASSERT_TRUE(engine->RunUntil(
            [] { return AdOverlay::Current() && AdOverlay::Current()->visible(); }, 120))
            << name << " showed no advert";
        // Close it early: the next test button must be reachable again.
        AdOverlay::Current()->Close();
        Frames(2);
        EXPECT_FALSE(AdOverlay::Current() && AdOverlay::Current()->visible()) << name;
        Seconds(4);  // the network caches its next advert
    }
}

}  // namespace
}  // namespace vorn
