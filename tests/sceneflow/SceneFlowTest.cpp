/*
 * Drives scene changes frame by frame and judges them by the scene manager's active index and load
 * history. A request made through SceneLoader is kept in shared storage, and the preloader scene
 * then opens the stored target. The other tests cover components that load a scene by name after a
 * delay, the typed values in SceneTransaction, and a routine host that refuses to be disabled.
 * Because storage, registry and transaction are reached statically, the fixture resets them before
 * each of its tests.
 */
#include <gtest/gtest.h>

#include "app/Game.h"
#include "core/GameType.h"
#include "core/LevelLoader.h"
#include "core/RoutineHost.h"
#include "core/SceneLoader.h"
#include "core/SceneTransaction.h"
#include "core/ScreenFader.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Adds the real scene table and an empty loader state to the engine fixture. The base SetUp runs
// first because it creates the engine that RunUntilScene uses.
class SceneFlow : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        SceneManager::ClearRegistry();
        // A fresh registration each time: other suites in this binary may clear it.
        RegisterScenesForTest();
        // A new storage object drops any target an earlier test left waiting, which the preloader
        // could otherwise act on.
        SceneLoader::Storage::Instance() = std::make_shared<SceneLoader::Storage>();
        SceneTransaction::Instance().Clear();
    }
    // Only declared here. The definition follows further down, after app/Scenes.h is included;
    // both unnamed namespaces are the same one within this source file, so it can define this
    // member.
    static void RegisterScenesForTest();
    // The result must be checked: maxFrames bounds the wait, so the scene may not have been
    // reached when this returns.
    bool RunUntilScene(VornScene s, int maxFrames = 60) {
        return engine->RunUntil([&] { return SceneManager::ActiveSceneIndex() == int(s); },
                                maxFrames);
    }
};

}  // namespace
}  // namespace vorn

#include "app/Scenes.h"

namespace vorn {
namespace {

void SceneFlow::RegisterScenesForTest() {
    RegisterScenes();
}

TEST_F(SceneFlow, StartupShowsTheSplashThenOpensTheMenuThroughThePreloader) {
    SceneManager::LoadScene(int(VornScene::INIT));
    ASSERT_TRUE(RunUntilScene(VornScene::MENU, 60 * 10));
    // The whole history is compared, so an extra load or a skipped preloader fails even though the
    // menu was reached.
    EXPECT_EQ(
        SceneManager::LoadHistory(),
        (std::vector<int>{int(VornScene::INIT), int(VornScene::PRELOADER), int(VornScene::MENU)}));
    // The pending flag must be down once the target is open, or a later entry into the preloader
    // would find a stale request.
    EXPECT_FALSE(SceneLoader::Storage::Instance()->loadScene);
}

TEST_F(SceneFlow, LoadSceneGoesThroughThePreloaderUnlessTold) {
    SceneManager::LoadScene(int(VornScene::MENU));
    Frames(1);
    SceneLoader::LoadScene(VornScene::GARAGE);
    ASSERT_TRUE(RunUntilScene(VornScene::GARAGE));
    auto h = SceneManager::LoadHistory();
    // Guards the index h.size() - 2 below; MENU, PRELOADER and GARAGE make the three entries
    // expected.
    ASSERT_GE(h.size(), 3u);
    EXPECT_EQ(h[h.size() - 2], int(VornScene::PRELOADER));
    EXPECT_EQ(h.back(), int(VornScene::GARAGE));

    // With both flags false the preloader is skipped: after one frame the history ends in GARAGE,
    // SELECT_LEVEL with nothing between them.
    SceneLoader::LoadScene(VornScene::SELECT_LEVEL, false, false);
    Frames(1);
    EXPECT_EQ(SceneManager::LoadHistory().back(), int(VornScene::SELECT_LEVEL));
    EXPECT_EQ(SceneManager::LoadHistory()[SceneManager::LoadHistory().size() - 2],
              int(VornScene::GARAGE));
}

TEST_F(SceneFlow, PreloaderEnteredDirectlyLoadsNothing) {
    SceneManager::LoadScene(int(VornScene::PRELOADER));
    // SetUp left no request in storage, so the preloader has no target and remains the active
    // scene.
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), int(VornScene::PRELOADER));
}

TEST_F(SceneFlow, SecondRequestBeforeThePreloaderStartsOverwritesTheTarget) {
    SceneManager::LoadScene(int(VornScene::MENU));
    Frames(1);
    SceneLoader::LoadScene(VornScene::GARAGE);
    // No frame runs between the two calls, so the preloader has not yet read the first target. One
    // slot is overwritten rather than a queue filled, which is why GARAGE must be absent from the
    // whole history.
    SceneLoader::LoadScene(VornScene::SELECT_LEVEL);
    ASSERT_TRUE(RunUntilScene(VornScene::SELECT_LEVEL));
    for (int s : SceneManager::LoadHistory()) EXPECT_NE(s, int(VornScene::GARAGE));
}

// Uses plain TEST, without the fixture's reset, so it clears the shared instance itself before
// starting.
TEST(SceneTransactionTest, ValuesKeepTheirType) {
    auto& t = SceneTransaction::Instance();
    t.Clear();
    t.Put(SceneTransaction::GAME_TYPE_TAG, GameType::RACE);
    EXPECT_EQ(t.GetInt("game_type"), -1);  // a GameType is not an int
    EXPECT_EQ(t.Get<GameType>("game_type", GameType::FREE_RIDE), GameType::RACE);
    t.Put("spawn_pos", 2);
    EXPECT_EQ(t.GetInt("spawn_pos"), 2);
    EXPECT_FLOAT_EQ(t.GetFloat("spawn_pos"), -1.f);
    EXPECT_EQ(t.GetString("spawn_pos"), nullptr);
    // Popping a missing key returns the fallback, 9, and must not create the key. Popping a
    // present one returns the stored 2 and removes it.
    EXPECT_EQ(t.Pop<int>("missing", 9), 9);
    EXPECT_FALSE(t.ContainsKey("missing"));
    EXPECT_EQ(t.Pop<int>("spawn_pos", 0), 2);
    EXPECT_FALSE(t.ContainsKey("spawn_pos"));
    EXPECT_TRUE(t.Remove("game_type"));
    EXPECT_FALSE(t.Remove("game_type"));
}

TEST_F(SceneFlow, LevelLoaderWaitsItsDelayAndWaitAdsCancelsItUntilTheTimeOut) {
    struct Case {
        bool cancel;
        double loadedBy;   // seconds
        double notBefore;  // seconds
    };
    // Both cases set a delay of 2 s. Without cancelling, 108 frames (1.8 s) must leave the
    // preloader active and 24 more (2.2 s in all) must open the menu. With WaitAds(true) the 2 s
    // delay no longer counts, and the load has to fall between 29 and 30.5 s.
    for (Case c : {Case{false, 2.2, 1.8}, Case{true, 30.5, 29.0}}) {
        // The first case ends in the menu, so each pass goes back to the preloader before creating
        // its own loader.
        SceneManager::LoadScene(int(VornScene::PRELOADER));
        Frames(1);
        auto* loader = Node::Create("loader")->AddComponent<LevelLoader>();
        loader->levelName = "Menu";
        loader->delay = 2.f;
        Frames(1);
        if (c.cancel) loader->WaitAds(true);
        Seconds(c.notBefore);
        EXPECT_EQ(SceneManager::ActiveSceneIndex(), int(VornScene::PRELOADER)) << c.cancel;
        Seconds(c.loadedBy - c.notBefore);
        EXPECT_EQ(SceneManager::ActiveSceneIndex(), int(VornScene::MENU)) << c.cancel;
    }
}

TEST_F(SceneFlow, LevelLoaderCanReadTheSceneNameFromThePreferenceStore) {
    Prefs::SetString("Level", "Garage");
    SceneManager::LoadScene(int(VornScene::PRELOADER));
    Frames(1);
    auto* loader = Node::Create("loader")->AddComponent<LevelLoader>();
    loader->readLevelFromPrefs = true;
    loader->levelName = "Menu";
    // Far longer than the frames this test runs, so the load seen below can only come from
    // WaitAds(false), not from the delay running out.
    loader->delay = 10.f;
    Frames(1);
    loader->WaitAds(false);
    EXPECT_EQ(loader->levelName, "Garage");
    Frames(1);  // the loader goes with the old scene
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), int(VornScene::GARAGE));
}

TEST_F(SceneFlow, ScreenFaderShowsTheFirstTargetUntilShowLogoThenFadesAndLoads) {
    SceneManager::LoadScene(int(VornScene::PRELOADER));
    Frames(1);
    // Set up inactive, as a scene builder does, so the values are in place when it is created.
    Node* n = Node::Create("splash");
    n->SetActive(false);
    auto* img = n->AddComponent<Image>();
    auto* fader = n->AddComponent<ScreenFader1>();
    fader->showLogoDelay = 2.f;
    fader->nextLevelName = "Menu";
    // The colour is checked with no frame in between, so activation itself has to set it.
    n->SetActive(true);
    // Created: the start colour of the second fader is opaque black.
    EXPECT_EQ(Color32(img->color), (Color32{0, 0, 0, 255}));
    Seconds(1.0);
    EXPECT_EQ(Color32(img->color), (Color32{255, 255, 255, 255}));
    EXPECT_TRUE(fader->up);
    // Loading the menu destroys the fader and leaves the raw pointer dangling. The handle can
    // still be tested afterwards and turns false.
    Handle<ScreenFader1> alive(fader);
    // ShowLogo at 2 s: the image drops to transparent within a frame and the menu loads.
    ASSERT_TRUE(engine->RunUntil(
        [&] { return SceneManager::ActiveSceneIndex() == int(VornScene::MENU); }, 90));
    // The lower bound on the wait: the loop above would also succeed if the menu had opened too
    // early.
    EXPECT_GE(Time::time, 2.0);
    EXPECT_FALSE(alive);
}

TEST_F(SceneFlow, RoutineHostSwitchesItselfBackOnAndKeepsRoutinesRunning) {
    Node* n = Node::Create("host");
    auto* host = n->AddComponent<RoutineHost>();
    Frames(1);
    // No frame runs before the checks, so the host must switch itself back on within this call.
    host->SetEnabled(false);
    EXPECT_TRUE(host->enabled());
    EXPECT_TRUE(host->IsRunning());
    n->SetActive(false);  // a deactivated node stays deactivated
    EXPECT_FALSE(host->IsRunning());
    // The component's own flag is separate from its node's state: it stays true while the inactive
    // node keeps the host from running.
    EXPECT_TRUE(host->enabled());
}

}  // namespace
}  // namespace vorn
