// The town's traffic beside cars a computer driver drives (the missions' cars): traffic never
// drives through one that is on the move, however long it waits, and the driver knows when a
// traffic car is standing for it, so the two never wait for each other for good.
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "platform/path/PathMover.h"
#include "platform/vehicle/AiDriver.h"
#include "support/EngineFixture.h"
#include "world/TrafficCollision.h"

namespace vorn {
namespace {

struct TrafficCar {
    Node* root = nullptr;
    PathMover* mover = nullptr;
    TrafficCollision* sensor = nullptr;
};

// A traffic car as the level makes one, reduced: a kinematic box on a mover heading +z with a
// 6 m sensor in front of its nose that stops it for mission cars and the player.
TrafficCar MakeTraffic(Vec3 from) {
    TrafficCar c;
    c.root = Node::Create("TrafficCar");
    c.root->layer = Layers::Traffic;
    c.root->SetPosition(from);
    auto* rb = c.root->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    auto* box = c.root->AddComponent<BoxCollider>();
    box->center = Vec3(0, 0.75f, 0);
    box->size = Vec3(1.8f, 1.5f, 4.2f);
    c.mover = c.root->AddComponent<PathMover>();
    c.mover->waypoints = {from, from + Vec3(0, 0, 300)};
    c.mover->loop = false;
    c.mover->speed = 8.f;
    Node* s = Node::Create("Sensor", c.root);
    s->layer = Layers::Traffic;
    auto* zone = s->AddComponent<BoxCollider>();
    zone->isTrigger = true;
    zone->size = Vec3(1.6f, 1.2f, 6.f);
    zone->center = Vec3(0, 0.9f, 5.3f);
    c.sensor = s->AddComponent<TrafficCollision>();
    c.sensor->collisionMask = Layers::Mask(Layers::Car) | Layers::Mask(Layers::Traffic);
    c.sensor->giveWaySeconds = 3.f;
    return c;
}

// A mission car standing in the lane, its driver on or off (it has no vehicle, so it stays).
Node* MissionCar(Vec3 at, bool driving) {
    Node* n = Node::Create("MissionCar");
    n->layer = Layers::Car;
    n->SetPosition(at);
    auto* rb = n->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    auto* box = n->AddComponent<BoxCollider>();
    box->center = Vec3(0, 0.75f, 0);
    box->size = Vec3(1.8f, 1.5f, 4.2f);
    n->AddComponent<AiDriver>()->driving = driving;
    return n;
}

class TrafficAndMissionCars : public testing::EngineFixture {};

TEST_F(TrafficAndMissionCars, TrafficWaitsForADrivenCarButGivesUpOnAParkedOne) {
    struct Case {
        bool driving;
        bool stillWaits;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        TrafficCar t = MakeTraffic({0, 0, 0});
        Node* car = MissionCar({0, 0, 25}, c.driving);
        Seconds(4.0);
        ASSERT_TRUE(t.sensor->Stopped()) << "driving=" << c.driving;
        EXPECT_TRUE(t.sensor->WaitsFor(car));
        // Well past the give-way time.
        Seconds(5.0);
        EXPECT_EQ(t.mover->IsPaused(), c.stillWaits) << "driving=" << c.driving;
        EXPECT_EQ(t.sensor->WaitsFor(car), c.stillWaits) << "driving=" << c.driving;
        Node::Destroy(t.root);
        Node::Destroy(car);
        Frames(2);
    }
}

TEST_F(TrafficAndMissionCars, AComputerDriverKnowsWhichTrafficStandsForIt) {
    TrafficCar t = MakeTraffic({0, 0, 0});
    Node* waitedFor = MissionCar({0, 0, 25}, true);
    Node* other = MissionCar({30, 0, 25}, true);
    Seconds(4.0);
    ASSERT_TRUE(t.sensor->Stopped());
    EXPECT_TRUE(TrafficCollision::YieldsTo(*t.root, *waitedFor));
    EXPECT_FALSE(TrafficCollision::YieldsTo(*t.root, *other));
    // Only traffic stands for others this way: a mission car is no traffic.
    EXPECT_FALSE(TrafficCollision::YieldsTo(*other, *waitedFor));
}

}  // namespace
}  // namespace vorn
