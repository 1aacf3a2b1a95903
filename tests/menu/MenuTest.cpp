/*
 * Builds small menu, level selection and lock screen objects from templates, without loading their
 * real scenes, and checks what their handlers leave behind. A level request is not followed to its
 * scene: it is read from the shared SceneLoader storage, where it waits while the preloader runs.
 * Game type and start point travel through SceneTransaction, and progress through Prefs. Much of
 * this state is global, so the fixtures reset it around each test, and tests that loop over cases
 * renew it between them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Game.h"
#include "core/Constants.h"
#include "core/Level.h"
#include "core/LockScreenController.h"
#include "core/PlayerInfo.h"
#include "core/QuitOnEscapeOrBack.h"
#include "core/SceneLoader.h"
#include "core/SceneTransaction.h"
#include "core/SelectLevelController.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "menu/MainMenuController.h"
#include "monetisation/AdsSettingsV2.h"
#include "platform/browser/Browser.h"
#include "platform/vehicle/VehicleHandling.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

constexpr int64_t kDay = DateTime::TicksPerDay;
// Counted from the start of year 1: 738,000 days / 365.2425 is about 2020.6 years, which falls in
// the year 2021.
constexpr int64_t kStart = 738'000 * kDay;  // some day in 2021

// Holds the clock at kStart and gives each test its own loader storage and store links, so that
// results depend on neither the real date nor an earlier test.
class Menu : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGameContent();
        DateTime::SetUtcNowOverride(kStart);
        SceneTransaction::Instance().Clear();
        SceneLoader::Storage::Instance() = std::make_shared<SceneLoader::Storage>();
        auto settings = std::make_shared<AdsSettingsV2>();
        settings->pubLinkA = "https://store-a.example/dev/us";
        settings->appLinkA = "https://store-a.example/app/vorn";
        AdsSettingsV2::SetInstance(settings);
    }
    void TearDown() override {
        AdsSettingsV2::SetInstance(nullptr);
        SceneTransaction::Instance().Clear();
        // The hook of the sleep test refers to a local variable of that test, so it must not be
        // called again once the test has ended.
        Screen::SetSleepHook(nullptr);
        EngineFixture::TearDown();
    }
    // A menu controller as the scene sets it up: the fields are in place before it is created.
    MainMenuController* MakeMenu(bool isAdmin, std::string socialA = "") {
        // Components on a template do not run; they start on the copy made by Instantiate. That is
        // why the fields are set here, before the controller's first code reads them.
        auto tmpl = Node::CreateTemplate("MenuController");
        auto* m = tmpl->AddComponent<MainMenuController>();
        m->isAdmin = isAdmin;
        m->socialLinkA = std::move(socialA);
        m->socialLinkB = "https://video.example/@vorn";
        Node* n = Node::Instantiate(*tmpl);
        return n->GetComponent<MainMenuController>();
    }
    // A fresh engine: scene loads queued by the previous case are dropped with the old one.
    void Restart() {
        // The old engine is destroyed before the new one is made. Assigning directly would
        // construct the second while the first is still alive.
        engine.reset();
        engine = std::make_unique<Engine>();
        SceneLoader::Storage::Instance() = std::make_shared<SceneLoader::Storage>();
    }
    // The scene waiting behind the preloader, or -1 when none has been asked for.
    int PendingTarget() const {
        auto& s = SceneLoader::Storage::Instance();
        return s->loadScene ? s->sceneIndex : -1;
    }
};

// The first launch date is written only while it is still 0. Moving the clock on three days would
// expose a second write.
TEST_F(Menu, FirstVisitRecordsTheFirstLaunchAndLaterVisitsKeepIt) {
    ASSERT_EQ(PlayerInfo::FirstLaunchDate(), 0);
    MakeMenu(false);
    EXPECT_EQ(PlayerInfo::FirstLaunchDate(), kStart);
    DateTime::SetUtcNowOverride(kStart + 3 * kDay);
    MakeMenu(false);
    EXPECT_EQ(PlayerInfo::FirstLaunchDate(), kStart);
}

TEST_F(Menu, UnlockAllModeFollowsTheMenuSetting) {
    MakeMenu(true);
    EXPECT_TRUE(PlayerInfo::IsAdmin());
    // A later build whose menu has it clear switches it off again.
    MakeMenu(false);
    EXPECT_FALSE(PlayerInfo::IsAdmin());
    // The key is removed, not stored as false, so nothing is left of the earlier setting.
    EXPECT_FALSE(Prefs::HasKey(PlayerInfo::AdminKey()));
}

TEST_F(Menu, TryOurGamesButtonOnlyForTheFirstStore) {
    for (auto [market, shown] :
         {std::pair{AdsMarket::StoreA, true}, std::pair{AdsMarket::StoreB, false},
          std::pair{AdsMarket::StoreC, false}}) {
        auto settings = std::make_shared<AdsSettingsV2>();
        settings->market = market;
        AdsSettingsV2::SetInstance(settings);
        auto tmpl = Node::CreateTemplate("Menu");
        // The button is a child of the template and is copied with it. The check looks at the
        // copy's button, so it also proves that the controller's handle follows the copy instead
        // of still pointing into the template.
        Node* button = Node::Create("BtnMore", tmpl.get());
        tmpl->AddComponent<MainMenuController>()->btnTryOurGames = Handle<Node>(button);
        Node* menu = Node::Instantiate(*tmpl);
        EXPECT_EQ(menu->Find("BtnMore")->activeSelf(), shown) << int(market);
    }
}

// The recorder takes the addresses in place of a real browser. Both of the first two buttons lead
// to the publisher's page, so its address is expected twice, and the order of the calls is checked
// too.
TEST_F(Menu, LinksOpenTheStorePublisherAndSocialAddresses) {
    BrowserRecorder browser;
    MainMenuController* m = MakeMenu(false, "https://social.example/g/vorn");
    m->OnBtnMore();
    m->OnBtnExitTryOurGames();
    m->OnBtnRate();
    m->OnBtnSocialA();
    m->OnBtnSocialB();
    EXPECT_EQ(browser.opened,
              (std::vector<std::string>{
                  "https://store-a.example/dev/us", "https://store-a.example/dev/us",
                  "https://store-a.example/app/vorn", "https://social.example/g/vorn",
                  "https://video.example/@vorn"}));
}

// Without an address the browser must not be called at all; the log entry is the only trace.
TEST_F(Menu, EmptySocialLinkOnlyLogs) {
    BrowserRecorder browser;
    MainMenuController* m = MakeMenu(false, "");
    m->OnBtnSocialA();
    EXPECT_TRUE(browser.opened.empty());
    EXPECT_TRUE(log->Contains("Social Group Link not defined"));
}

TEST_F(Menu, PlayFreeRideAndGarageGoThroughThePreloader) {
    MainMenuController* m = MakeMenu(false);
    m->playLevel = VornScene::SELECT_LEVEL;
    m->freeRideLevel = VornScene::LEVEL_1;
    m->garageLevel = VornScene::GARAGE;
    // The handlers are called by name, as the scene's buttons do it, so renaming one of them
    // breaks this test and not just the buttons.
    const std::pair<const char*, VornScene> cases[] = {{"OnBtnPlay", VornScene::SELECT_LEVEL},
                                                       {"OnBtnFreeRide", VornScene::LEVEL_1},
                                                       {"OnBtnGarage", VornScene::GARAGE}};
    for (auto [op, target] : cases) {
        // With fresh storage, a target left by the previous case cannot pass for this one's.
        SceneLoader::Storage::Instance() = std::make_shared<SceneLoader::Storage>();
        ASSERT_TRUE(m->node()->SendMessage(op));
        EXPECT_EQ(PendingTarget(), int(target)) << op;
    }
    Frames(3);
    // The active scene is the preloader, while the wanted scene remains a target in the storage.
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), int(VornScene::PRELOADER));
}

// Leaving takes two steps: the first button only opens the panel, and the quit request comes from
// the confirmation.
TEST_F(Menu, ExitAsksFirstAndOkQuits) {
    MainMenuController* m = MakeMenu(false);
    Node* panel = Node::Create("MenuPanel");
    Node* label = Node::Create("LoadingLbl");
    Node* exit = Node::Create("ExitPanel");
    label->SetActive(false);
    exit->SetActive(false);
    m->menuPanel = Handle<Node>(panel);
    m->loadingLbl = Handle<Node>(label);
    m->exitPanel = Handle<Node>(exit);
    m->OnBtnExit();
    EXPECT_TRUE(exit->activeSelf());
    EXPECT_FALSE(engine->QuitRequested());
    m->LoadingScreen();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(label->activeSelf());
    m->OnBtnExitOk();
    EXPECT_TRUE(engine->QuitRequested());
}

// Adds a selection controller to the menu fixture, whose clean storage and transaction it needs.
class LevelSelection : public Menu {
protected:
    // The pointers lead into the instantiated copy, and the scene owns those nodes; they are of no
    // use after the controller's node is destroyed.
    struct Built {
        SelectLevelController* controller;
        Node* panel;
        Node* singleOnly;
        Text* label;
    };
    Built MakeSelection(int levelCount) {
        auto tmpl = Node::CreateTemplate("Select");
        tmpl->tag = Constants::MAIN_TAG;
        Node* panel = Node::Create("SelectPanel", tmpl.get());
        Node* single = Node::Create("StartPoints", tmpl.get());
        Node* labelNode = Node::Create("Heading", tmpl.get());
        auto* label = labelNode->AddComponent<Text>();
        auto* c = tmpl->AddComponent<SelectLevelController>();
        // Only the first entry is LEVEL_1, so a fall back to the first level can be told from any
        // other choice.
        for (int i = 0; i < levelCount; ++i)
            c->levels.push_back(i == 0 ? VornScene::LEVEL_1 : VornScene::GARAGE);
        c->selectPanel = Handle<Node>(panel);
        c->singplePlayerLevels = {Handle<Node>(single)};
        c->label = Handle<Text>(label);
        Node* n = Node::Instantiate(*tmpl);
        Frames(1);  // Start
        // The parts are looked up again by name, because the pointers above belong to the template
        // and would not show what the controller does to its copy.
        return {n->GetComponent<SelectLevelController>(), n->Find("SelectPanel"),
                n->Find("StartPoints"), n->Find("Heading")->GetComponent<Text>()};
    }
};

TEST_F(LevelSelection, LevelIndexOutsideTheListLoadsTheFirstLevel) {
    // The list has five entries, so 7 and -1 are outside it and give the first level, while 3 is
    // valid and gives its own.
    const std::pair<int, VornScene> cases[] = {{7, VornScene::LEVEL_1},
                                               {-1, VornScene::LEVEL_1},
                                               {0, VornScene::LEVEL_1},
                                               {3, VornScene::GARAGE}};
    for (auto [index, expected] : cases) {
        Restart();
        Built s = MakeSelection(5);
        s.controller->OnBtnLevelPressed(index);
        EXPECT_EQ(PendingTarget(), int(expected)) << index;
        EXPECT_FALSE(s.panel->activeSelf());
    }
}

// The choice outlives its controller: the first one stores it, and a second one, made afterwards,
// sets itself up from it.
TEST_F(LevelSelection, GameTypeGoesIntoTheTransactionAndShapesTheNextSelection) {
    Built first = MakeSelection(2);
    EXPECT_EQ(first.label->text, "Free ride");
    EXPECT_TRUE(first.singleOnly->activeSelf());
    ASSERT_TRUE(
        first.controller->node()->SendMessage("SetGameType", std::string("MULTIPLAYER_FREE_RIDE")));
    // The fallback is RACE, so the expected value can come only from the transaction.
    EXPECT_EQ(
        SceneTransaction::Instance().Get<GameType>(SceneTransaction::GAME_TYPE_TAG, GameType::RACE),
        GameType::MULTIPLAYER_FREE_RIDE);
    // Destruction takes effect with the next frame, so one passes before the second selection is
    // built and the two never run side by side.
    Node::Destroy(first.controller->node());
    Frames(1);

    // Nothing is set on this controller: its hidden start points come from the stored multiplayer
    // type alone.
    Built next = MakeSelection(2);
    EXPECT_FALSE(next.singleOnly->activeSelf());
    EXPECT_EQ(next.label->text, "Free ride");
    next.controller->SetGameType("MULTIPLAYER_RACE");
    EXPECT_EQ(next.label->text, "Select level");
    next.controller->SetGameType("RACE");
    EXPECT_TRUE(next.singleOnly->activeSelf());

    next.controller->SetGameType("SPACE_RACE");  // unknown: logged, nothing changes
    EXPECT_EQ(next.controller->CurrentGameType(), GameType::RACE);
    EXPECT_TRUE(log->Contains("SPACE_RACE"));
}

// Messages carry an int or a string, and each has to match the parameter of its handler. An
// unknown mode leaves the preset at DRIFT instead of resetting it.
TEST_F(LevelSelection, StartPointAndHandlingPresetAreRecorded) {
    Built s = MakeSelection(1);
    ASSERT_TRUE(s.controller->node()->SendMessage("SetStartPoint", 2));
    EXPECT_EQ(SceneTransaction::Instance().GetInt(SceneTransaction::SPAWN_POSITION_TAG), 2);
    s.controller->node()->SendMessage("SetGameMode", std::string("DRIFT"));
    EXPECT_EQ(VehicleHandling::GlobalPreset(), HandlingPreset::DRIFT);
    s.controller->SetGameMode("HOVER");
    EXPECT_EQ(VehicleHandling::GlobalPreset(), HandlingPreset::DRIFT);
}

class LevelButtons : public LevelSelection {
protected:
    // A row of Level buttons under one parent, each with a "Lock" child.
    Node* MakeLevel(Node* row, const char* name, bool locked, const char* openedBy) {
        Node* n = Node::Create(name, row);
        n->AddComponent<RectTransform>();
        n->AddComponent<Image>();
        auto* b = n->AddComponent<Button>();
        // The lock is found by this name, and it exists before the Level component is added.
        Node::Create(Level::LOCK_NODE_NAME, n);
        auto* l = n->AddComponent<Level>();
        l->levelName = name;
        l->isLocked = locked;
        l->openingLevelName = openedBy;
        // The button reaches its level through a message by name, the way a scene stores the link.
        b->onClick.AddPersistentListener(n, "OnBtnLevel");
        return n;
    }
};

// The key is the opening level's name with Complete added, here TownComplete. Only the value 1
// unlocks: a missing key, 0 and 2 leave the level locked. A level that was never locked stays open
// without any key.
TEST_F(LevelButtons, LockFollowsTheOpeningLevelsCompletion) {
    struct Case {
        bool isLocked;
        int complete;  // -1: key missing
        bool lockedAfter;
    } cases[] = {
        {false, -1, false}, {true, -1, true}, {true, 0, true}, {true, 2, true}, {true, 1, false}};
    for (const auto& c : cases) {
        // Progress stored by the previous case would decide this one too.
        Prefs::DeleteAll();
        if (c.complete >= 0) Prefs::SetInt("TownComplete", c.complete);
        Node* row = Node::Create("Row");
        Node* n = MakeLevel(row, "Night", c.isLocked, "Town");
        // The lock state is worked out during this first frame, after MakeLevel has filled in the
        // fields.
        Frames(1);
        EXPECT_EQ(n->GetComponent<Level>()->isLocked, c.lockedAfter);
        EXPECT_EQ(n->Find("Lock")->activeSelf(), c.lockedAfter);
        EXPECT_EQ(n->GetComponent<Button>()->IsInteractable(), !c.lockedAfter);
        Node::Destroy(row);
        Frames(1);
    }
}

// The position counts the Level siblings only: Day 0, Night 1, Dusk 2, which is MENU in the list.
// If the title counted, Dusk would be 3, outside the list, and LEVEL_1 would load.
TEST_F(LevelButtons, PressingALevelTellsTheSelectionItsPosition) {
    Built s = MakeSelection(3);
    // Three different scenes, so that each position gives a result of its own.
    s.controller->levels = {VornScene::LEVEL_1, VornScene::GARAGE, VornScene::MENU};
    Node* row = Node::Create("Row");
    Node::Create("Title", row);  // not a level: does not count
    MakeLevel(row, "Day", false, "");
    Node* night = MakeLevel(row, "Night", true, "Day");
    Node* dusk = MakeLevel(row, "Dusk", false, "");
    Frames(1);
    // A locked button refuses the press, and the storage still holds no target afterwards.
    EXPECT_FALSE(night->GetComponent<Button>()->Press());  // locked
    EXPECT_EQ(PendingTarget(), -1);
    ASSERT_TRUE(dusk->GetComponent<Button>()->Press());
    EXPECT_EQ(PendingTarget(), int(VornScene::MENU));
}

TEST_F(Menu, ScreenSleepFollowsTheSetting) {
    // It starts at the system setting and the first case expects NeverSleep, so each case has to
    // change the value and a hook that is never called would fail.
    SleepTimeout applied = SleepTimeout::SystemSetting;
    Screen::SetSleepHook([&](SleepTimeout t) { applied = t; });
    for (bool system : {false, true}) {
        auto tmpl = Node::CreateTemplate("Lock");
        tmpl->AddComponent<LockScreenController>()->useSystemSettings = system;
        Node::Instantiate(*tmpl);
        EXPECT_EQ(applied, system ? SleepTimeout::SystemSetting : SleepTimeout::NeverSleep);
    }
}

TEST_F(Menu, BackKeyQuits) {
    for (KeyCode key : {KeyCode::Escape, KeyCode::PadBack}) {
        // A new engine for each key, since a quit request from the first would make the second
        // pass without doing anything.
        Restart();
        Node::Create("Quit")->AddComponent<QuitOnEscapeOrBack>();
        Frames(2);
        // Shows that the request comes from the key and not from the component starting up.
        EXPECT_FALSE(engine->QuitRequested());
        Input::InjectKey(key, true);
        Frames(1);
        Input::InjectKey(key, false);
        EXPECT_TRUE(engine->QuitRequested()) << Input::KeyName(key);
    }
}

}  // namespace
}  // namespace vorn
