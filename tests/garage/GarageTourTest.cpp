// A player's visit to the garage as the game replays it from `--input-script`: clicks by button
// name, the pointer, the wheel and typed text. It ends with the look, the parts and the wallet in
// the store.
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
#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "garage/CarTuningController.h"
#include "interactive/InteractiveObject.h"
#include "monetisation/AdsManagerV2.h"
#include "platform/ads/AdPresenter.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// The tour: browse to the coupe and wait out its lock, dress the sedan with bought parts, type
// its plate, unlock a colour with a video, turn round and zoom to open the hood, and drive.
// 5000 coins to start; the coupe opens 30 s after the start.
constexpr const char* kTour =
    R"(# browse: the coupe waits, then opens and takes a colour
0.3 click BtnNext
0.5 click BtnNext
0.7 click BtnNext
2.0 click Color1
2.2 click BtnPrevious
2.4 click BtnPrevious
2.6 click BtnPrevious
# buy a wing, star rims, smoke film and xenon lenses
3.0 click BtnParts
3.2 click CategorySpoiler
3.4 click Part2
3.6 click BtnBuyPart
3.8 click CategoryWheels
4.0 click Part2
4.2 click BtnBuyPart
4.4 click CategoryTint
4.6 click Part1
4.8 click BtnBuyPart
5.0 click CategoryHeadLights
5.2 click Part1
5.4 click BtnBuyPart
5.6 click ShopColor3
5.8 click BtnPartsDone
# tint, then the plate typed into its field
6.0 send MAIN SetToneValue 0.8
6.2 pointer 1136 226 down
6.25 pointer 1136 226 up
6.30 key Backspace down
6.35 key Backspace up
6.40 key Backspace down
6.45 key Backspace up
6.50 key Backspace down
6.55 key Backspace up
6.60 key Backspace down
6.65 key Backspace up
6.70 key Backspace down
6.75 key Backspace up
6.80 key Backspace down
6.85 key Backspace up
6.9 text VORN 13
7.0 key Return down
7.05 key Return up
# wheel colour, then a body colour behind a video
7.3 click BtnWheelColors
7.5 click Color1
7.7 click BtnBodyColors
7.9 click Color4
8.1 click BtnWatchVideo
# round to the front, closer, open the hood and a door
9.0 pointer 400 400 down
9.1 pointer 475 400 move
9.2 pointer 550 400 move
9.3 pointer 550 400 up
9.4 wheel 2
10.0 click ThumbHood
10.2 click ThumbDoorFrontLeft
11.0 click BtnDrive
)";

constexpr int64_t HOUR = DateTime::TicksPerHour;
constexpr int64_t SECOND = DateTime::TicksPerSecond;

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
        // The coupe opens a day after the first launch: 30 s from now.
        DateTime::SetUtcNowOverride(start);
        PlayerInfo::SetFirstLaunchDate(start - 24 * HOUR + 30 * SECOND);
        auto* w = Node::Create("Seed")->AddComponent<PlayerMoney>();
        w->money = 5000;
        w->SaveMoney();
    }
    void TearDown() override {
        AdPresenter::SetHook({});
        DateTime::SetUtcNowOverride(0);
        EngineFixture::TearDown();
    }
    static bool Shown(const char* name) {
        Node* n = UI::Find(name);
        return n && n->activeInHierarchy();
    }
    static bool Opened(const char* part) {
        Node* n = Node::FindByName(part, false);
        auto* p = n ? n->GetComponent<InteractiveCarPart>() : nullptr;
        return p && p->IsOpened;
    }
    const int64_t start = int64_t(63'900'000'000) * SECOND;
};

TEST_F(GarageTour, EndsWithTheLookThePartsAndTheWalletStored) {
    SceneManager::LoadScene(int(VornScene::GARAGE));
    ASSERT_TRUE(engine->RunUntil(
        [] { return SceneManager::ActiveSceneIndex() == int(VornScene::GARAGE); }, 300));
    AdsManagerV2::CreateManager();
    AdPresenter::SetHook([](const AdPresentation&, AdPresenter::Finish finish) {
        finish(AdOutcome::Completed);
        return true;
    });
    InputScript script = InputScript::Parse(kTour);
    ASSERT_TRUE(script.errors.empty());
    InputScriptPlayer::Install(std::move(script));

    // The coupe, locked and counting down.
    Seconds(1.2);
    EXPECT_EQ(PlayerInfo::CurrentCar().value_or(""), "coupe");
    EXPECT_TRUE(Shown("LockObject"));
    EXPECT_FALSE(Shown("BtnDrive"));
    const std::string counting = UI::Find("CarLockTimer")->GetComponent<Text>()->text;
    EXPECT_EQ(counting, "Time to unlock\n0:00:30");
    // Waited out while shown: it opens by itself.
    DateTime::SetUtcNowOverride(start + 31 * SECOND);
    Seconds(0.5);
    EXPECT_FALSE(Shown("LockObject"));
    EXPECT_TRUE(Shown("BtnDrive"));

    bool hoodOpened = false, doorOpened = false;
    for (int f = 0; f < 60 * 10 && !(hoodOpened && doorOpened); ++f) {
        Frames(1);
        hoodOpened = hoodOpened || Opened("Hood");
        doorOpened = doorOpened || Opened("Door Front Left");
    }
    EXPECT_TRUE(hoodOpened) << "the hood's thumb was not there to click";
    EXPECT_TRUE(doorOpened) << "the door's thumb was not there to click";
    ASSERT_TRUE(engine->RunUntil(
        [] { return SceneManager::ActiveSceneIndex() == int(VornScene::SELECT_LEVEL); }, 600));
    EXPECT_FALSE(log->Contains("no active button"));

    // 5000 - 900 (wing) - 800 (star rims) - 200 (smoke film) - 300 (xenon).
    auto* wallet = Node::Create("Check")->AddComponent<PlayerMoney>();
    wallet->LoadMoney();
    EXPECT_EQ(wallet->GetMoney(), 2800);
    EXPECT_EQ(Prefs::GetString(CarTuningController::TuningPrefsTagOf("sedan")),
              "4|VORN 13|1|0.8|[False-]");
    EXPECT_TRUE(PlayerInfo::IsRewardRecieved("sedan", 4));
    EXPECT_EQ(Prefs::GetString("InstalledParts0"), "000201012");
    EXPECT_EQ(Prefs::GetInt("CarColor0", -1), 4);
    EXPECT_EQ(Prefs::GetString(CarTuningController::TuningPrefsTagOf("coupe")).substr(0, 2), "1|");
}

}  // namespace
}  // namespace vorn
