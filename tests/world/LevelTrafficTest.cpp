#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/scenes/LevelTraffic.h"
#include "core/Constants.h"
#include "engine/Collider.h"
#include "engine/Node.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "platform/path/PathMover.h"
#include "support/EngineFixture.h"
#include "world/RoadGraph.h"
#include "world/TVImageChanger.h"
#include "world/TownBuilder.h"
#include "world/TrafficCollision.h"
#include "world/TrafficWheel.h"
#include "world/svetofor.h"

namespace vorn {
namespace {

// Returns the first node of that name met by the walk, or null. Testing found inside the callback
// keeps the first match even if more nodes are visited afterwards. Visit hands out const nodes,
// hence the cast for callers that need a mutable one.
Node* FindUnder(Node* root, std::string_view name) {
    Node* found = nullptr;
    root->Visit([&](const Node& n) {
        if (!found && n.name == name) found = const_cast<Node*>(&n);
        return !found;
    });
    return found;
}

class LevelTraffic_ : public testing::EngineFixture {
protected:
    Node* town = nullptr;
    TownLayout layout;
    void SetUp() override {
        EngineFixture::SetUp();
        town = Node::Create("Town");
        BuildTown(town, 1, layout);
    }
};

TEST_F(LevelTraffic_, TheTownGetsTwentyCarsThatRideItsLanes) {
    AddLevelTraffic(town);
    Frames(2);
    auto sensors = Node::FindObjectsOfType<TrafficCollision>();
    ASSERT_GE(sensors.size(), 20u);
    std::vector<Vec3> start;
    // start is filled in the order of sensors, and the later loop pairs start[i] with sensors[i],
    // so neither may be reordered or filtered in between.
    for (TrafficCollision* s : sensors) {
        Node* car = s->node()->parent();
        ASSERT_TRUE(s->mover() && s->mover()->HasPath()) << car->name;
        auto* rb = car->GetComponent<Rigidbody>();
        ASSERT_TRUE(rb && rb->isKinematic) << car->name;
        EXPECT_EQ(car->GetComponentsInChildren<TrafficWheel>().size(), 4u) << car->name;
        // Every part draws all of its mesh (the body's wheel wells, the mirrors' arms).
        for (MeshRenderer* r : car->GetComponentsInChildren<MeshRenderer>())
            EXPECT_GE(r->materialCount(), r->mesh->subMeshCount())
                << car->name << " " << r->node()->name;
        for (const TownPlace& p : layout.startPoints)
            EXPECT_GT(glm::distance(car->position(), p.position), 30.f)
                << car->name << " at " << p.name;
        start.push_back(car->position());
    }
    Seconds(5.0);
    const RoadGraph* roads = RoadGraph::Current();
    ASSERT_TRUE(roads);
    int moved = 0;
    for (size_t i = 0; i < sensors.size(); ++i) {
        Node* car = sensors[i]->node()->parent();
        Vec3 onRoad, forward;
        ASSERT_TRUE(roads->NearestOnRoad(car->position(), onRoad, forward));
        // Only x and z are compared, so a car's height above the lane does not count.
        EXPECT_LT(
            glm::distance(Vec2(onRoad.x, onRoad.z), Vec2(car->position().x, car->position().z)),
            0.3f)
            << car->name << " left its lane";
        if (glm::distance(car->position(), start[i]) > 20.f) ++moved;
    }
    // Up to three cars may be held up: with 20 sensors, 17 must end more than 20 m in a straight
    // line from where they began.
    EXPECT_GE(moved, int(sensors.size()) - 3) << "most cars should be under way";
}

// The game's seed lays the traffic out; without one it is the layout every run had so far.
TEST_F(LevelTraffic_, TheGamesSeedLaysTheTrafficOutAndNoSeedKeepsTheUsualLayout) {
    auto layout = [&](std::optional<uint32_t> seed) {
        SetLevelTrafficSeed(seed);
        AddLevelTraffic(town);
        std::vector<Vec3> cars;
        for (int i = 1; Node* car = FindUnder(town, "TrafficCar_" + std::to_string(i)); ++i)
            cars.push_back(car->position());
        TearDown();  // a fresh engine and town for the next layout
        SetUp();
        return cars;
    };
    const auto usual = layout(std::nullopt);
    ASSERT_GE(usual.size(), 20u);
    EXPECT_EQ(layout(TrafficSettings{}.seed), usual);
    const auto one = layout(1u), two = layout(2u);
    EXPECT_EQ(one.size(), usual.size());
    EXPECT_NE(one, usual);
    EXPECT_NE(two, one);
    EXPECT_EQ(layout(1u), one);  // the same seed, the same traffic
    SetLevelTrafficSeed(std::nullopt);
}

TEST_F(LevelTraffic_, EveryTrafficLightCanFallAndTheScreensShowPictures) {
    AddLevelTraffic(town);
    Frames(1);
    Node* lights = FindUnder(town, "TrafficLights");
    ASSERT_TRUE(lights && lights->childCount() > 0);
    for (int i = 0; i < lights->childCount(); ++i)
        EXPECT_TRUE(lights->GetChild(i)->GetComponent<svetofor>()) << lights->GetChild(i)->name;
    auto* screens = Node::FindObjectOfType<TVImageChanger>();
    ASSERT_TRUE(screens);
    EXPECT_GE(screens->televisors.size(), 4u);
    EXPECT_GE(screens->sprites.size(), 2u);
}

// The post falls and rolls away; its foot stays as a stump the cars drive over, and the fallen
// post is cleared from the road half a minute later.
TEST_F(LevelTraffic_, AKnockedTrafficLightLeavesAStumpAndIsClearedLater) {
    AddLevelTraffic(town);
    Frames(1);
    Node* lights = FindUnder(town, "TrafficLights");
    ASSERT_TRUE(lights && lights->childCount() > 0);
    Node* post = lights->GetChild(0);
    const std::string name = post->name;
    const int before = lights->childCount();
    // A heavy box, tagged as the player's car, sliding into the post along its right.
    Node* car = Node::Create("Car");
    car->tag = Constants::PLAYER_TAG;
    car->layer = Layers::Player;
    car->SetPosition(post->position() - post->right() * 6.f + Vec3(0.f, 0.3f, 0.f));
    car->SetRotation(post->rotation());
    auto* rb = car->AddComponent<Rigidbody>();
    rb->mass = 1200.f;
    rb->useGravity = false;
    auto* box = car->AddComponent<BoxCollider>();
    box->center = Vec3(0.f, 0.8f, 0.f);
    box->size = Vec3(1.8f, 1.2f, 4.f);
    rb->SetVelocity(post->right() * 12.f);
    Seconds(1.0);
    ASSERT_TRUE(post->GetComponent<svetofor>()->triggered);
    Node* stump = FindUnder(lights, name + " Stump");
    ASSERT_NE(stump, nullptr);
    EXPECT_EQ(lights->childCount(), before + 1);
    EXPECT_TRUE(stump->GetComponentsInChildren<Collider>(true).empty()) << "the stump still blocks";
    EXPECT_FALSE(stump->GetComponent<svetofor>());
    EXPECT_FALSE(stump->GetComponent<Rigidbody>());
    EXPECT_LT(stump->localScale.y, 0.2f);
    EXPECT_GT(glm::dot(stump->up(), Vec3(0.f, 1.f, 0.f)), 0.999f)
        << "the stump stands where it was";
    Node::Destroy(car);
    Seconds(25.0);
    EXPECT_TRUE(FindUnder(lights, name)) << "cleared too soon";
    Seconds(6.0);
    EXPECT_FALSE(FindUnder(lights, name));
    EXPECT_TRUE(FindUnder(lights, name + " Stump"));
}

}  // namespace
}  // namespace vorn
