/*
 * Tests several small driving helpers that do not depend on each other: a layer-filtered trigger,
 * car unlock spots, a direction arrow, a mirrored camera, a camera that stops at walls, and a
 * steering readout. What they share is a fixture that can make weightless unit-sized bodies on a
 * chosen layer. Two derived fixtures add what their subjects need: registered cars with fresh
 * content settings, and a camera tied to a car. Physics results are read after a short run, since
 * triggers and moved bodies are noticed in simulation steps.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "app/cars/CarTemplates.h"
#include "core/CarState.h"
#include "core/ContentSettings.h"
#include "core/PlayerInfo.h"
#include "driving/CameraInverter.h"
#include "driving/CarUnlockTrigger.h"
#include "driving/CollisionDetector.h"
#include "driving/DebugInfo.h"
#include "driving/Navigator.h"
#include "driving/SteeringWheel.h"
#include "driving/WallClip.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class Helpers : public testing::EngineFixture {
protected:
    Node* Body(const char* name, int layer, Vec3 at) {
        Node* n = Node::Create(name);
        n->layer = layer;
        n->SetPosition(at);
        n->AddComponent<Rigidbody>()->useGravity = false;
        n->AddComponent<BoxCollider>()->size = Vec3(1.f);
        return n;
    }
    std::vector<Node*> entered;  // outlives the scene, which is torn down after the test
};

TEST_F(Helpers, CollisionDetectorReportsItsLayersAndClearsWhenOneLeaves) {
    Node* gate = Node::Create("gate");
    auto* volume = gate->AddComponent<BoxCollider>();
    volume->isTrigger = true;
    volume->size = Vec3(6.f, 2.f, 6.f);
    auto* detector = gate->AddComponent<CollisionDetector>();
    detector->collisionMask = 1u << Layers::Player;
    detector->onCollide.AddListener([this](Collider& c) { entered.push_back(c.node()); });

    Body("traffic", Layers::Traffic, Vec3(0.f));
    Seconds(0.2);
    EXPECT_TRUE(entered.empty());
    EXPECT_FALSE(detector->IsCollided());
    Node* a = Body("a", Layers::Player, Vec3(1.5f, 0.f, 0.f));
    Node* b = Body("b", Layers::Player, Vec3(-1.5f, 0.f, 0.f));
    Seconds(0.2);
    ASSERT_EQ(entered.size(), 2u);
    EXPECT_TRUE(detector->IsCollided());
    // The state has to follow the bodies still inside: a flag cleared at the first exit would fail
    // the next check, with b still in the volume.
    a->GetComponent<Rigidbody>()->Teleport(Vec3(40.f, 0.f, 0.f), QuatIdentity());
    Seconds(0.1);
    EXPECT_TRUE(detector->IsCollided()) << "the other one is still inside";
    b->GetComponent<Rigidbody>()->Teleport(Vec3(-40.f, 0.f, 0.f), QuatIdentity());
    Seconds(0.1);
    EXPECT_FALSE(detector->IsCollided());
    EXPECT_EQ(entered.size(), 2u);
}

class UnlockSpot : public Helpers {
protected:
    void SetUp() override {
        Helpers::SetUp();
        CarTemplates::Register();
        ContentSettings::ResetInstance();
        PlayerInfo::SetFirstLaunchDate(DateTime::UtcNowTicks());
    }
    CarUnlockTrigger* Spot(const char* id, bool showAnyway) {
        Node* n = Node::Create(id);
        // The spot decides whether to show itself when it becomes active, so its id and flag must
        // be set while the node is off.
        n->SetActive(false);
        auto* t = n->AddComponent<CarUnlockTrigger>();
        t->carId = id;
        t->showAnyway = showAnyway;
        n->SetActive(true);
        return t;
    }
};

TEST_F(UnlockSpot, ShowsOnlyWhileItsCarIsLockedUnlessShownAnyway) {
    ASSERT_NE(ContentSettings::Instance(), nullptr);
    // The table below rests on these two: police locked, sedan free. An id that no car has counts
    // like a free car, hidden unless shown anyway.
    ASSERT_FALSE(ContentSettings::Instance()->FindCarById("police")->Available());
    ASSERT_TRUE(ContentSettings::Instance()->FindCarById("sedan")->Available());
    struct Case {
        const char* id;
        bool showAnyway;
        bool shown;
    } cases[] = {{"police", false, true},
                 {"sedan", false, false},
                 {"sedan", true, true},
                 {"no-such", false, false},
                 {"no-such", true, true}};
    for (const Case& c : cases)
        EXPECT_EQ(Spot(c.id, c.showAnyway)->node()->activeSelf(), c.shown)
            << c.id << (c.showAnyway ? " shown anyway" : "");
}

TEST_F(UnlockSpot, ReachingItUnlocksTheCarForGood) {
    CarUnlockTrigger* spot = Spot("police", false);
    // True means this call did the unlocking; a car that is already open or an unknown id gives
    // false.
    EXPECT_TRUE(spot->MakeCarAvailable());
    EXPECT_FALSE(spot->MakeCarAvailable()) << "once is enough";
    ContentSettings::ResetInstance();  // as a later launch reads it
    // Without that reset the check could pass on the object in memory, even if nothing had been
    // stored.
    EXPECT_TRUE(ContentSettings::Instance()->FindCarById("police")->Available());
    EXPECT_FALSE(Spot("police", false)->node()->activeSelf());
    EXPECT_FALSE(Spot("no-such", true)->MakeCarAvailable());
}

TEST_F(Helpers, NavigatorTurnsAtItsRateTowardWhereTheTargetWas) {
    Node* arrow = Node::Create("arrow");
    auto* nav = arrow->AddComponent<Navigator>();
    Node* target = Node::Create("station");
    target->SetPosition(Vec3(-100.f, 0.f, 0.f));  // to the left of +Z
    nav->SetTarget(target);
    target->SetPosition(Vec3(100.f, 0.f, 0.f));  // moved after: not followed
    const float wanted = nav->WantedAngle();
    EXPECT_NEAR(wanted, -glm::half_pi<float>(), 1e-4f);
    Frames(6);  // five physics steps of 0.02 s: at most 0.7 radians
    // The arrow needs a quarter turn, about 1.57 radians, so after 0.7 it is still on its way at
    // full rate. The step count is read from the clock, so the check does not assume exactly five.
    EXPECT_NEAR(nav->Angle(), -Navigator::TURN_RATE * 0.02f * float(Time::fixedStepCount), 1e-3f);
    Seconds(1.0);
    EXPECT_NEAR(nav->Angle(), wanted, 1e-4f);
    const Quat q = arrow->localRotation;
    // With x and y at zero the turn is purely about z, in the plane of the picture.
    EXPECT_NEAR(q.x, 0.f, 1e-6f);
    EXPECT_NEAR(q.y, 0.f, 1e-6f);
    // Straight up is where the viewer looks: facing the target, the arrow points up.
    Node* viewer = Node::Create("camera");
    // A yaw of -90 degrees looks along -X, straight at the remembered place.
    viewer->SetRotation(QuatFromEuler(Vec3(0.f, -90.f, 0.f)));
    nav->viewer = Handle<Node>(viewer);
    EXPECT_NEAR(nav->WantedAngle(), 0.f, 1e-3f);
}

TEST_F(Helpers, CameraInverterMirrorsThePictureAndFlipsCullingOnlyWhileDrawing) {
    Node* n = Node::Create("mirror");
    auto* cam = n->AddComponent<Camera>();
    auto* inverter = n->AddComponent<CameraInverter>();
    Frames(1);
    const Vec3 right(3.f, 0.f, 10.f);  // ahead and to the right
    const Vec3 before = cam->WorldToViewportPoint(right);
    inverter->OnPreCull(*cam);
    const Vec3 after = cam->WorldToViewportPoint(right);
    EXPECT_GT(before.x, 0.5f);
    EXPECT_NEAR(after.x, 1.f - before.x, 1e-4f);
    EXPECT_NEAR(after.y, before.y, 1e-4f);
    // A mirror applied to an already mirrored projection would cancel out, so each call has to
    // start from the plain one.
    inverter->OnPreCull(*cam);  // every frame, not compounding
    EXPECT_NEAR(cam->WorldToViewportPoint(right).x, after.x, 1e-4f);
    // Mirroring reverses the winding of triangles, so culling must be flipped or front faces would
    // be dropped. The flag is static and would affect other cameras if it stayed on after drawing.
    inverter->OnPreRender(*cam);
    EXPECT_TRUE(Camera::invertCulling);
    inverter->OnPostRender(*cam);
    EXPECT_FALSE(Camera::invertCulling);
}

class Clip : public Helpers {
protected:
    void SetUp() override {
        Helpers::SetUp();
        car = Body("car", Layers::Player, Vec3(0.f, 1.f, 0.f));
        camNode = Node::Create("camera");
        clip = camNode->AddComponent<WallClip>();
        clip->SetTarget(car);
    }
    // Where the camera ends up when it wants to be 10 m behind the car.
    float PlacedZ() {
        // The clip moves this same node, so the wished place is set anew at each call; otherwise
        // the last pulled-in place would be the start.
        camNode->SetPosition(Vec3(0.f, 1.f, -10.f));
        Frames(1);
        return camNode->position().z;
    }
    Node* car = nullptr;
    Node* camNode = nullptr;
    WallClip* clip = nullptr;
};

TEST_F(Clip, AWallPullsTheCameraToItsFaceButTriggersAndThePlayersCarsDoNot) {
    EXPECT_FLOAT_EQ(PlacedZ(), -10.f);
    Node* trigger = Node::Create("volume");
    trigger->SetPosition(Vec3(0.f, 1.f, -3.f));
    auto* t = trigger->AddComponent<BoxCollider>();
    t->isTrigger = true;
    // Spans z from -5 to -1, right between the car and the camera at -10.
    t->size = Vec3(4.f);
    Node* other = Body("other player car", Layers::Car, Vec3(0.f, 1.f, -6.f));
    other->tag = "Player";
    Frames(2);
    EXPECT_FLOAT_EQ(PlacedZ(), -10.f) << "a trigger or a body tagged Player pulled it in";
    Node* wall = Node::Create("wall");
    wall->layer = Layers::Building;
    wall->SetPosition(Vec3(0.f, 1.f, -8.f));
    wall->AddComponent<BoxCollider>()->size = Vec3(10.f, 10.f, 1.f);
    Frames(2);
    // The wall is 1 m thick around z = -8, so the face toward the car is at -7.5.
    EXPECT_NEAR(PlacedZ(), -7.5f, 1e-3f) << "on the wall's near face";
    clip->WallClipEnable(false);
    EXPECT_FLOAT_EQ(PlacedZ(), -10.f);
}

TEST_F(Helpers, SteeringDebugLabelReadsTheWheel) {
    Node* n = Node::Create("label");
    auto* text = n->AddComponent<Text>();
    auto* wheel = Node::Create("wheel")->AddComponent<SteeringWheel>();
    auto* debug = n->AddComponent<DebugInfo>();
    debug->debugText = Handle<Text>(text);
    debug->steeringWheelController = Handle<SteeringWheel>(wheel);
    wheel->wheelAngle = -250.7f;
    wheel->isHold = true;
    Frames(1);
    // Set again so the second frame starts from the same angle, whatever the first made of it. The
    // label rounds: -250.7 reads -251 and not -250.
    wheel->wheelAngle = -250.7f;
    Frames(1);
    EXPECT_EQ(text->text, "Input value: -0.5 Angle value: -251 Pressed: True");
}

}  // namespace
}  // namespace vorn
