/*
 * Fills a freshly built town with traffic and checks the running result. The fixture builds the
 * town and its layout before each test; a test then calls AddLevelTraffic, runs some frames and
 * searches the live scene for components. The first test follows the cars for five seconds against
 * the current road graph, and the second looks at the traffic lights and the screens.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "app/scenes/LevelTraffic.h"
#include "engine/Node.h"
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

}  // namespace
}  // namespace vorn
