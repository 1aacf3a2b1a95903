// A player's visit to the garage as the game replays it from `--input-script`: clicks by
// button name only. It ends with the look, the parts and the wallet in the store.
#include <gtest/gtest.h>

#include "app/Game.h"
#include "app/cars/CarTemplates.h"
#include "core/ContentSettings.h"
#include "core/PlayerInfo.h"
#include "core/PlayerMoney.h"
#include "core/SceneTransaction.h"
#include "core/VornScene.h"
#include "engine/InputScript.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "garage/CarTuningController.h"
#include "interactive/InteractiveObject.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// The same tour the README shows; 3000 coins to start.
constexpr const char* kTour =
    R"(# buy a wing, star rims, smoke film and xenon lenses, then dress and drive
0.5 click BtnParts
0.7 click CategorySpoiler
0.9 click Part2
1.1 click BtnBuyPart
1.3 click CategoryWheels
1.5 click Part2
1.7 click BtnBuyPart
1.9 click CategoryTint
2.1 click Part1
2.3 click BtnBuyPart
2.5 click CategoryHeadLights
2.7 click Part1
2.9 click BtnBuyPart
3.1 click ShopColor3
3.3 click BtnPartsDone
3.5 send MAIN SetToneValue 0.8
3.7 send MAIN OnCarNumberChanged VORN13
3.8 send MAIN OnCarNumberSaved VORN13
3.9 click BtnWheelColors
4.1 click Color1
4.3 click BtnBodyColors
4.6 click ThumbDoorFrontRight
6.0 click BtnDrive
)";

class GarageTour : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGameContent();
        CarTemplates::Register();
        ContentSettings::ResetInstance();
        Screen::SetSize(1280, 720);
        SceneTransaction::Instance().Clear();
        PlayerInfo::SetCurrentCar("sedan");
        auto* w = Node::Create("Seed")->AddComponent<PlayerMoney>();
        w->money = 3000;
        w->SaveMoney();
    }
};

TEST_F(GarageTour, EndsWithTheLookThePartsAndTheWalletStored) {
    SceneManager::LoadScene(int(VornScene::GARAGE));
    ASSERT_TRUE(engine->RunUntil(
        [] { return SceneManager::ActiveSceneIndex() == int(VornScene::GARAGE); }, 300));
    InputScript script = InputScript::Parse(kTour);
    ASSERT_TRUE(script.errors.empty());
    InputScriptPlayer::Install(std::move(script));
    bool doorOpened = false;
    for (int f = 0; f < 60 * 6 && !doorOpened; ++f) {
        Frames(1);
        if (Node* door = Node::FindByName("Door Front Right", false))
            if (auto* part = door->GetComponent<InteractiveCarPart>()) doorOpened = part->IsOpened;
    }
    EXPECT_TRUE(doorOpened) << "the door's thumb was not there to click";
    ASSERT_TRUE(engine->RunUntil(
        [] { return SceneManager::ActiveSceneIndex() == int(VornScene::SELECT_LEVEL); }, 600));
    EXPECT_FALSE(log->Contains("no active button"));

    // 3000 - 900 (wing) - 800 (star rims) - 200 (smoke film) - 300 (xenon).
    auto* wallet = Node::Create("Check")->AddComponent<PlayerMoney>();
    wallet->LoadMoney();
    EXPECT_EQ(wallet->GetMoney(), 800);
    EXPECT_EQ(Prefs::GetString(CarTuningController::TuningPrefsTagOf("sedan")),
              "3|VORN13|1|0.8|[False-]");
    EXPECT_EQ(Prefs::GetString("InstalledParts0"), "000201012");
    EXPECT_EQ(Prefs::GetInt("CarColor0", -1), 3);
}

}  // namespace
}  // namespace vorn
