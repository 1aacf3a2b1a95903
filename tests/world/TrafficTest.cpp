#include <gtest/gtest.h>

#include "core/Constants.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "platform/path/PathMover.h"
#include "support/EngineFixture.h"
#include "world/TrafficCollision.h"
#include "world/TrafficWheel.h"

namespace vorn {
namespace {

// A traffic car the way the level builds one, reduced: a kinematic box on a mover along +x,
// one wheel, and a 6 m sensor in front of its nose.
struct TestCar {
    Node* root = nullptr;
    PathMover* mover = nullptr;
    TrafficCollision* sensor = nullptr;
    Node* wheel = nullptr;
};

TestCar MakeCar(const char* name, Vec3 from, Vec3 to, float speed = 8.f, bool withMover = true) {
    TestCar c;
    c.root = Node::Create(name);
    c.root->layer = Layers::Traffic;
    c.root->SetPosition(from);
    auto* rb = c.root->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    auto* box = c.root->AddComponent<BoxCollider>();
    box->center = Vec3(0, 0.75f, 0);
    box->size = Vec3(1.8f, 1.5f, 4.2f);
    if (withMover) {
        c.mover = c.root->AddComponent<PathMover>();
        c.mover->waypoints = {from, to};
        c.mover->loop = false;
        c.mover->speed = speed;
    }
    c.wheel = Node::Create("Wheel", c.root);
    c.wheel->localPosition = Vec3(0.8f, 0.33f, 1.3f);
    auto* spin = c.wheel->AddComponent<TrafficWheel>();
    Node* s = Node::Create("Sensor", c.root);
    s->layer = Layers::Traffic;
    auto* zone = s->AddComponent<BoxCollider>();
    zone->isTrigger = true;
    zone->size = Vec3(1.6f, 1.2f, 6.f);
    zone->center = Vec3(0, 0.9f, 2.1f + 3.2f);
    c.sensor = s->AddComponent<TrafficCollision>();
    c.sensor->trafficWheels = {Handle<TrafficWheel>(spin)};
    c.sensor->collisionMask = Layers::Mask(Layers::Player) | Layers::Mask(Layers::Traffic);
    return c;
}

// The player's car standing somewhere: a still body, tagged and layered as the level does.
Node* PlayerCar(Vec3 at) {
    Node* n = Node::Create("PlayerCar");
    n->tag = Constants::PLAYER_TAG;
    n->layer = Layers::Player;
    n->SetPosition(at);
    auto* rb = n->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    auto* box = n->AddComponent<BoxCollider>();
    box->center = Vec3(0, 0.75f, 0);
    box->size = Vec3(1.8f, 1.5f, 4.2f);
    return n;
}

class Traffic_ : public testing::EngineFixture {
protected:
    // Seconds until the car's mover drives again (it stands at the start of the wait).
    double WaitUntilMoving(const TestCar& car, double limit) {
        double start = Time::time;
        while (Time::time - start < limit) {
            Frames(1);
            if (!car.mover->IsPaused()) return Time::time - start;
        }
        return -1;
    }
};

TEST_F(Traffic_, StopsBehindThePlayersCarAndDrivesOnTwoPointOneSecondsAfterItLeft) {
    TestCar car = MakeCar("TrafficCar", {0, 0, 0}, {0, 0, 300});
    Node* player = PlayerCar({0, 0, 30});
    Seconds(6.0);
    ASSERT_TRUE(car.sensor->StoppedForPlayer());
    const float stoodAt = car.root->position().z;
    EXPECT_LT(stoodAt, 30.f - 4.2f) << "drove into the player's car";
    EXPECT_GT(stoodAt, 30.f - 14.f) << "stopped far from it";
    Seconds(3.0);
    EXPECT_EQ(car.root->position().z, stoodAt);
    EXPECT_TRUE(log->Contains("stops for the player's car"));

    player->SetActive(false);  // gone: the sensor gets its leave at the next step
    double waited = WaitUntilMoving(car, 5.0);
    EXPECT_NEAR(waited, 2.1, 0.05);
    Seconds(1.0);
    EXPECT_GT(car.root->position().z, stoodAt + 3.f);
    EXPECT_TRUE(log->Contains("drives on"));
}

TEST_F(Traffic_, ASecondCarEnteringDuringTheWaitKeepsItStanding) {
    TestCar car = MakeCar("TrafficCar", {0, 0, 0}, {0, 0, 300});
    Node* first = PlayerCar({0, 0, 20});
    Seconds(4.0);
    ASSERT_TRUE(car.sensor->Stopped());
    const Vec3 sensorMiddle = car.root->position() + Vec3(0, 0, 5.3f);
    first->SetActive(false);
    Seconds(1.0);  // half way through the wait
    ASSERT_TRUE(car.mover->IsPaused());
    Node* second = PlayerCar(sensorMiddle);
    // Longer than the wait from the first car's leaving: not a single frame of driving on.
    for (int f = 0; f < 180; ++f) {
        Frames(1);
        ASSERT_TRUE(car.mover->IsPaused()) << "drove on while the second car stood in front";
    }
    second->SetActive(false);
    EXPECT_NEAR(WaitUntilMoving(car, 5.0), 2.1, 0.05);
}

TEST_F(Traffic_, OnlyBodiesOfItsLayersStopIt) {
    struct Case {
        const char* what;
        int layer;
        bool trigger;
        bool stops;
    };
    for (const Case& c :
         {Case{"player", Layers::Player, false, true},
          Case{"traffic", Layers::Traffic, false, true}, Case{"a prop", Layers::Prop, false, false},
          Case{"another car's sensor", Layers::Traffic, true, false}}) {
        TestCar car = MakeCar("TrafficCar", {0, 0, 0}, {0, 0, 300});
        Node* thing = Node::Create("thing");
        thing->layer = c.layer;
        thing->SetPosition(Vec3(0, 0, 20));
        auto* rb = thing->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        auto* box = thing->AddComponent<BoxCollider>();
        box->size = Vec3(1.5f, 1.5f, 1.5f);
        box->center = Vec3(0, 0.75f, 0);
        box->isTrigger = c.trigger;
        Seconds(5.0);
        EXPECT_EQ(car.sensor->Stopped(), c.stops) << c.what;
        Node::Destroy(car.root);
        Node::Destroy(thing);
        Frames(2);
    }
}

TEST_F(Traffic_, TwoCarsNoseToNoseDoNotWaitForEachOtherForEver) {
    TestCar a = MakeCar("A", {0, 0, 0}, {0, 0, 100});
    TestCar b = MakeCar("B", {0, 0, 40}, {0, 0, -60});
    a.sensor->priority = 1;
    b.sensor->priority = 2;
    // They meet after about 2 s; kinematic cars pass through each other once one goes.
    Seconds(12.0);
    EXPECT_GT(a.root->position().z, 40.f);
    EXPECT_LT(b.root->position().z, 0.f);
}

TEST_F(Traffic_, WheelsSpinWhileTheCarRollsAndStandWithIt) {
    Node* cam = Node::Create("Camera");
    cam->tag = Camera::MAIN_CAMERA_TAG;
    cam->AddComponent<Camera>();
    cam->SetPosition(Vec3(12, 3, 10));
    cam->LookAt(Vec3(0, 0, 10));
    TestCar car = MakeCar("TrafficCar", {0, 0, 0}, {0, 0, 300}, 4.f);
    Seconds(0.5);
    Quat before = car.wheel->localRotation;
    Seconds(0.5);
    EXPECT_LT(std::abs(glm::dot(before, car.wheel->localRotation)), 0.9999f) << "wheel stood";
    Node* player = PlayerCar({0, 0, 16});
    Seconds(3.0);
    ASSERT_TRUE(car.sensor->Stopped());
    before = car.wheel->localRotation;
    Seconds(1.0);
    EXPECT_EQ(car.wheel->localRotation, before) << "wheel turned while the car stood";
    (void)player;
}

TEST_F(Traffic_, WheelsNoCameraSeesAreLeftAlone) {
    Node* cam = Node::Create("Camera");
    cam->tag = Camera::MAIN_CAMERA_TAG;
    cam->AddComponent<Camera>();
    cam->SetPosition(Vec3(12, 3, 10));
    cam->LookAt(Vec3(40, 3, 10));  // looking away from the road
    TestCar car = MakeCar("TrafficCar", {0, 0, 0}, {0, 0, 300}, 4.f);
    Quat before = car.wheel->localRotation;
    Seconds(1.0);
    EXPECT_GT(car.root->position().z, 3.f);
    EXPECT_EQ(car.wheel->localRotation, before);
}

TEST_F(Traffic_, ACarWithoutAMoverLogsAndStaysStill) {
    TestCar car = MakeCar("Parked", {0, 0, 0}, {0, 0, 300}, 8.f, false);
    Node* player = PlayerCar({0, 0, 6});
    Seconds(2.0);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"Parked\" has no path mover"));
    EXPECT_EQ(car.root->position(), Vec3(0));
    EXPECT_FALSE(car.sensor->Stopped());
    player->SetActive(false);
    Seconds(3.0);
    EXPECT_EQ(car.root->position(), Vec3(0));
}

}  // namespace
}  // namespace vorn
