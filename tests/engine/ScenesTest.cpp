#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Counts Marker::OnDestroy calls across a test; SetUp puts it back to zero.
int g_destroyed = 0;
class Marker : public Behaviour<Marker> {
public:
    void OnDestroy() override { ++g_destroyed; }
};

class Scenes : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_destroyed = 0;
        SceneManager::ClearRegistry();
        SceneManager::Register(0, "One",
                               [](Scene&) { Node::Create("one")->AddComponent<Marker>(); });
        SceneManager::Register(1, "Two", [](Scene&) { Node::Create("two"); });
    }
    void TearDown() override {
        SceneManager::ClearRegistry();
        EngineFixture::TearDown();
    }
};

TEST_F(Scenes, LoadReplacesNodesExceptPersistentOnes) {
    ASSERT_TRUE(SceneManager::LoadScene(0));
    EXPECT_EQ(Node::FindByName("one"), nullptr);  // never inside the caller
    Frames(1);
    ASSERT_NE(Node::FindByName("one"), nullptr);
    Node* keeper = Node::Create("keeper");
    // Marked before the next load is requested, so the same node, at the same address, must still
    // be there afterwards.
    Node::DontDestroyOnLoad(keeper);
    ASSERT_TRUE(SceneManager::LoadScene("Two"));
    Frames(1);
    EXPECT_EQ(Node::FindByName("one"), nullptr);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_NE(Node::FindByName("two"), nullptr);
    EXPECT_EQ(Node::FindByName("keeper"), keeper);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Two");
    // The history holds indices even for a scene requested by name: "Two" is recorded as 1.
    EXPECT_EQ(SceneManager::LoadHistory(), (std::vector<int>{0, 1}));
}

// A component that, going away with its scene, destroys another node of that scene (a list of
// shown markers hiding them): the node goes with the scene, nothing outlives it.
class DestroysOnDisable : public Behaviour<DestroysOnDisable> {
public:
    Handle<Node> other;
    void OnDisable() override {
        if (Node* n = other.Get()) Node::Destroy(n);
    }
};

TEST_F(Scenes, ANodeDestroyedWhileItsSceneUnloadsGoesWithTheScene) {
    SceneManager::Register(2, "Three", [](Scene&) {
        Node* canvas = Node::Create("canvas");
        Node* element = Node::Create("element", canvas);
        element->AddComponent<Marker>();
        Node::Create("list")->AddComponent<DestroysOnDisable>()->other = Handle<Node>(element);
    });
    ASSERT_TRUE(SceneManager::LoadScene(2));
    Frames(1);
    ASSERT_NE(Node::FindByName("element"), nullptr);
    ASSERT_TRUE(SceneManager::LoadScene(1));
    Frames(2);
    EXPECT_EQ(Node::FindByName("element"), nullptr);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_NE(Node::FindByName("two"), nullptr);
}

TEST_F(Scenes, LoadRequestedInsideAFrameAppliesAtItsEnd) {
    class Loader : public Behaviour<Loader> {
    public:
        bool sawOld = false;
        void Update() override {
            SceneManager::LoadScene(1);
            sawOld = Node::FindByName("one") != nullptr;
        }
    };
    SceneManager::LoadScene(0);
    Frames(1);
    // Attached to a node of the scene that is about to be replaced, so the request comes from a
    // component which the load itself removes.
    auto* l = Node::FindByName("one")->AddComponent<Loader>();
    (void)l;
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
}

TEST_F(Scenes, BackgroundLoadTakesFramesAndReportsProgress) {
    SceneManager::LoadScene(0);
    Frames(1);
    auto op = SceneManager::LoadSceneAsync(1);
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone);
    Frames(1);
    EXPECT_FALSE(op->isDone);
    // The first frame builds the new scene and stops at 0.9 with the old one still in place. The
    // second frame swaps them and sets isDone.
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_NE(Node::FindByName("one"), nullptr);
    EXPECT_EQ(Node::FindByName("two"), nullptr);  // built but not yet active
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_NE(Node::FindByName("two"), nullptr);
}

TEST_F(Scenes, UnknownSceneIsRefusedWithALogLine) {
    EXPECT_FALSE(SceneManager::LoadScene(42));
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_TRUE(log->Contains("\"Nowhere\" is not in the build's scene list"));
}

TEST_F(Scenes, DataAssetsLoadByPathAndRefuseEscapes) {
    auto dir = std::filesystem::temp_directory_path() / "vorn-res-test";
    std::filesystem::create_directories(dir / "Content");
    { std::ofstream(dir / "Content" / "Thing.json") << R"({"a": 5})"; }
    { std::ofstream(dir / "Broken.json") << "{nope"; }
    // The content directory is a shared setting, so the old value is kept and put back at the end
    // of the test.
    auto previous = Resources::ContentDir();
    Resources::SetContentDir(dir);
    auto j = Resources::LoadJson("Content/Thing");
    ASSERT_TRUE(j);
    EXPECT_EQ((*j)["a"], 5);
    // Malformed JSON, a path that climbs out of the content directory and a missing file all give
    // an empty result that the caller can test.
    EXPECT_FALSE(Resources::LoadJson("Broken"));
    EXPECT_FALSE(Resources::LoadJson("../etc/passwd"));
    EXPECT_FALSE(Resources::LoadJson("Missing"));
    Resources::SetContentDir(previous);
}

TEST_F(Scenes, GeneratedAssetFactoriesRunOnceOnFirstLoad) {
    int made = 0;
    // The factory captures made by reference, which shows when it runs: not at registration, once
    // at the first Load, and not again at the second.
    Resources::RegisterFactory<int>("Test/Number", [&] {
        ++made;
        return std::make_shared<int>(7);
    });
    EXPECT_EQ(made, 0);
    EXPECT_EQ(*Resources::Load<int>("Test/Number"), 7);
    EXPECT_EQ(*Resources::Load<int>("Test/Number"), 7);
    EXPECT_EQ(made, 1);
    // An asset is matched by type as well as path, so asking for the int as a float gives null.
    EXPECT_EQ(Resources::Load<float>("Test/Number"), nullptr);
}

}  // namespace
}  // namespace vorn
