#include <gtest/gtest.h>

#include <cmath>

#include "app/cars/CarTemplates.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/VehicleController.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class Vehicle : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();  // a fresh engine: standard handling, no road registered
        Node* g = Node::Create("ground");
        g->layer = Layers::Road;
        g->AddComponent<BoxCollider>()->size = Vec3(2000, 1, 2000);
        // The box is 1 thick, so lowering its centre by half puts the surface at y = 0, which the
        // height checks rely on.
        g->SetPosition(Vec3(0, -0.5f, 0));
    }
    VehicleController* Car(const std::string& id = "sedan", Vec3 at = Vec3(0, 0.05f, 0)) {
        auto tpl = CarTemplates::Build(id, true);
        EXPECT_TRUE(tpl);
        Node* car = Node::Instantiate(*tpl, at, QuatIdentity());
        auto* vc = car->GetComponent<VehicleController>();
        // Makes the controller take the input fields the tests write. The keyboard test switches
        // it off again.
        vc->externalInput = true;
        return vc;
    }
    float Heading(Node* n) {
        Vec3 f = n->forward();
        // Zero is +z and 90 is +x, so a right turn raises the value. It wraps at 180 degrees, so a
        // difference of two headings is valid only if the turn does not cross that point.
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

TEST_F(Vehicle, SettlesOnItsWheelsAtRideHeight) {
    auto* vc = Car();
    Seconds(2);
    Node* car = vc->node();
    // The car's origin lies at ground level when it rests, not at its centre of height.
    EXPECT_NEAR(car->position().y, 0.f, 0.06f);
    EXPECT_GT(car->up().y, 0.999f);
    EXPECT_LT(vc->speed(), 0.5f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(vc->wheelGrounded(i)) << i;
        ASSERT_NE(vc->wheelNode(i), nullptr);
        // The drawn wheel touches the road.
        EXPECT_NEAR(vc->wheelNode(i)->position().y, vc->figures.wheelRadius, 0.05f) << i;
    }
}

TEST_F(Vehicle, FullThrottleAcceleratesShiftsUpAndKeepsRevsBelowTheLimit) {
    auto* vc = Car();
    Seconds(1);
    vc->throttleInput = 1;
    float maxRpm = 0;
    int maxGear = 0;
    // Revs and gear are sampled each frame because the peak comes before an upshift and would be
    // missed by looking only at the end.
    for (int i = 0; i < 60 * 12; ++i) {  // a sedan takes about 9 s to 100 km/h
        Frames(1);
        maxRpm = std::max(maxRpm, vc->engineRpm());
        maxGear = std::max(maxGear, vc->gear());
    }
    EXPECT_GT(vc->speed(), 100.f);
    EXPECT_GE(maxGear, 3);
    EXPECT_LE(maxRpm, vc->maxEngineRpm() * 1.05f);
    EXPECT_GT(vc->engineRpm(), 2000.f);
    EXPECT_GT(vc->node()->position().z, 100.f);
    EXPECT_EQ(vc->direction(), 1);
    // Straight ahead: it did not wander off the line.
    EXPECT_NEAR(vc->node()->position().x, 0.f, 1.5f);
}

TEST_F(Vehicle, BrakeStopsItFromSpeedAndLightsTheBrakeLamps) {
    auto* vc = Car();
    Seconds(1);
    vc->throttleInput = 1;
    // An assertion, because a braking distance measured from a lower speed would prove nothing.
    ASSERT_TRUE(engine->RunUntil([&] { return vc->speed() >= 100; }, 60 * 20));
    vc->throttleInput = 0;
    vc->brakeInput = 1;
    float startZ = vc->node()->position().z;
    Frames(2);
    EXPECT_TRUE(vc->braking());
    ASSERT_TRUE(engine->RunUntil([&] { return vc->speed() < 1; }, 60 * 10));
    float distance = vc->node()->position().z - startZ;
    // 100 km/h is 27.8 m/s, so stopping in 45 m takes about 8.6 m/s² and in 25 m about 15.4 m/s².
    EXPECT_LT(distance, 45.f);
    EXPECT_GT(distance, 25.f);  // not a wall: about 1 g at most
}

TEST_F(Vehicle, HoldingTheBrakeAtAStandstillReversesAndThrottleGoesBackToFirst) {
    auto* vc = Car();
    Seconds(1);
    vc->brakeInput = 1;
    Seconds(0.5);
    EXPECT_EQ(vc->gear(), -1);
    EXPECT_TRUE(vc->reversing());
    Seconds(2);
    EXPECT_LT(vc->signedSpeed(), -5.f);
    EXPECT_EQ(vc->direction(), -1);
    vc->brakeInput = 0;
    vc->throttleInput = 1;  // brakes the backwards roll first, then drives forward
    // Waits for the gear instead of a fixed time, since first is engaged only after the backwards
    // roll has been braked.
    ASSERT_TRUE(engine->RunUntil([&] { return vc->gear() == 1; }, 60 * 5));
    Seconds(2);
    EXPECT_GT(vc->signedSpeed(), 5.f);
}

TEST_F(Vehicle, WithoutAutoReverseTheBrakeOnlyHolds) {
    auto* vc = Car();
    vc->autoReverse = false;
    Seconds(1);
    vc->brakeInput = 1;
    // Four times as long as the half second in which the previous test already has reverse
    // engaged.
    Seconds(2);
    EXPECT_EQ(vc->gear(), 1);
    EXPECT_LT(vc->speed(), 0.5f);
}

// However it came to a stop, a car left without throttle or brake stays put (rolling resistance
// alone let it creep on at a third of a km/h) and pulls away at once when the throttle comes.
TEST_F(Vehicle, ALeftAloneCarStaysPutOnceStoppedAndPullsAwayAtOnce) {
    struct Case {
        const char* name;
        float throttle, brake;  // held for the first second
        float thenBrake;        // held until nearly standing
    };
    const Case cases[] = {{"coasted", 1, 0, 0}, {"braked", 1, 0, 1}, {"backed up", 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* vc = Car();
        Seconds(1);
        vc->throttleInput = c.throttle;
        vc->brakeInput = c.brake;
        Seconds(c.brake > 0 ? 2.5 : 1);
        ASSERT_GT(vc->speed(), 5.f);
        vc->throttleInput = 0;
        vc->brakeInput = c.thenBrake;
        // Let go before a held brake turns into reversing.
        ASSERT_TRUE(engine->RunUntil([&] { return vc->speed() < 1.f; }, 60 * 40));
        vc->brakeInput = 0;
        Seconds(3);
        const Vec3 stopped = vc->node()->position();
        Seconds(10);
        EXPECT_LT(glm::length(vc->node()->position() - stopped), 0.02f);
        EXPECT_LT(vc->speed(), 0.05f);
        vc->throttleInput = 1;
        Seconds(1.5);
        EXPECT_GT(vc->signedSpeed(), 10.f);
        Node::Destroy(vc->node());
        Frames(1);
    }
}

// Stuck against a wall, the computer driver backs off and then drives on forwards, whether the
// pedal reverses the car or the driver selects reverse itself (the missions' cars).
TEST_F(Vehicle, AComputerDriverThatBackedOffAWallDrivesForwardsAgain) {
    for (bool pedalReverse : {true, false}) {
        SCOPED_TRACE(pedalReverse ? "pedal reverse" : "reverse selected");
        Node* wall = Node::Create("Wall");
        wall->AddComponent<BoxCollider>()->size = Vec3(30, 4, 1);
        wall->SetPosition(Vec3(0, 1.5f, 25));
        auto* vc = Car();
        vc->autoReverse = pedalReverse;
        auto* ai = vc->node()->AddComponent<AiDriver>();
        for (int i = 0; i <= 20; ++i) ai->path.push_back(Vec3(0, 0, 10.f * float(i)));
        ai->loop = false;
        ai->targetSpeed = 30;
        ASSERT_TRUE(engine->RunUntil([&] { return vc->signedSpeed() < -2.f; }, 60 * 20))
            << "never backed off";
        EXPECT_TRUE(engine->RunUntil([&] { return vc->signedSpeed() > 3.f; }, 60 * 6))
            << "still in gear " << vc->gear() << " at " << vc->signedSpeed() << " km/h";
        EXPECT_GE(vc->gear(), 1);
        Node::Destroy(vc->node());
        Node::Destroy(wall);
        Frames(1);
    }
}

TEST_F(Vehicle, SteeringTurnsTheCarAndTheFrontWheels) {
    auto* vc = Car();
    Seconds(1);
    vc->throttleInput = 0.6f;
    ASSERT_TRUE(engine->RunUntil([&] { return vc->speed() >= 30; }, 60 * 10));
    float before = Heading(vc->node());
    vc->steerInput = 1;  // right
    Seconds(0.5);
    EXPECT_GT(vc->steerAngle(), 5.f);
    // The front wheels turned right with the steering; the rear ones did not.
    Vec3 frontFwd = vc->wheelNode(0)->rotation() * Vec3(0, 0, 1);
    // The dot product of the wheel's forward and the car's right is about the sine of the steering
    // angle, so 0.05 is roughly 3 degrees.
    Vec3 carRight = vc->node()->right();
    EXPECT_GT(glm::dot(frontFwd, carRight), 0.05f);
    Seconds(2);
    float turned = Heading(vc->node()) - before;
    EXPECT_GT(turned, 30.f);
    EXPECT_GT(vc->node()->up().y, 0.95f);  // no roll-over
}

TEST_F(Vehicle, KeySteeringRampsInAndReturnsFaster) {
    auto* vc = Car();
    Seconds(0.5);
    vc->steerInput = 1;
    Frames(6);  // 0.1 s
    float early = vc->smoothedSteer();
    EXPECT_GT(early, 0.1f);
    EXPECT_LT(early, 0.5f);
    Seconds(0.5);
    // Compared as exact values: the ramp has to land on its target, not just creep towards it.
    // Steering in gets 0.6 s in total, the return only 0.25 s.
    EXPECT_FLOAT_EQ(vc->smoothedSteer(), 1.f);
    vc->steerInput = 0;
    Seconds(0.25);
    EXPECT_FLOAT_EQ(vc->smoothedSteer(), 0.f);
}

TEST_F(Vehicle, LockShrinksWithSpeed) {
    auto* vc = Car();
    Seconds(0.5);
    vc->steerInput = 1;
    Seconds(0.6);
    float parked = vc->steerAngle();
    EXPECT_NEAR(parked, vc->figures.maxSteerAngle, 1.f);
    vc->steerInput = 0;
    vc->throttleInput = 1;
    ASSERT_TRUE(engine->RunUntil([&] { return vc->speed() >= 100; }, 60 * 20));
    vc->steerInput = 0.05f;  // analogue nudge reads the lock without turning much
    vc->steeringSource = SteeringSource::Wheel;
    Frames(10);
    // Scales the small nudge up to full input: 0.5 degrees at 0.05 would mean a lock of 10. The
    // ten frames before let the smoothed value rise above zero, as it is the divisor.
    float perUnit = vc->steerAngle() / vc->smoothedSteer();
    EXPECT_LT(perUnit, 12.f);
    EXPECT_GT(perUnit, 6.f);
}

TEST_F(Vehicle, ResetPutsAnUpsideDownCarBackOnItsWheels) {
    auto* vc = Car();
    Seconds(1);
    Node* car = vc->node();
    // The 180 about z turns the car over, and the drop from 1.5 lets it come to rest on its roof.
    car->GetComponent<Rigidbody>()->Teleport(Vec3(5, 1.5f, 5), QuatFromEuler(Vec3(0, 40, 180)));
    Seconds(2);
    ASSERT_LT(car->up().y, -0.5f);  // lying on its roof
    vc->ResetCar();
    // No frame runs between the reset and this check, so the timer must be exactly zero.
    EXPECT_EQ(vc->secondsSinceReset(), 0.f);
    Seconds(2);
    EXPECT_GT(car->up().y, 0.99f);
    // With no road registered, the car is righted where it lay.
    EXPECT_NEAR(car->position().x, 5.f, 0.5f);
    EXPECT_NEAR(car->position().z, 5.f, 0.5f);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(vc->wheelGrounded(i));
}

TEST_F(Vehicle, ResetGoesToTheNearestRoadPointFacingAlongIt) {
    // The hook fills in the point and direction and returns true. The car starts at z = 0 facing
    // +z, so both its place and heading must change to pass.
    VehicleRoadHint::Get().nearestRoad = [](const Vec3& from, Vec3& point, Vec3& forward) {
        point = Vec3(from.x, 0, 40);  // a road along x at z = 40
        forward = Vec3(-1, 0, 0);
        return true;
    };
    auto* vc = Car();
    Seconds(1);
    vc->ResetCar();
    Seconds(1.5);
    Node* car = vc->node();
    EXPECT_NEAR(car->position().z, 40.f, 0.3f);
    EXPECT_NEAR(car->forward().x, -1.f, 0.01f);
    EXPECT_GT(car->up().y, 0.99f);
}

TEST_F(Vehicle, NoControlMeansNoDrive) {
    auto* vc = Car();
    vc->externalInput = false;
    vc->canControl = false;
    Seconds(0.5);
    // W stays down through both halves, so canControl is the only thing that differs between
    // standing still and driving off.
    Input::InjectKey(KeyCode::W, true);
    Seconds(2);
    EXPECT_LT(vc->speed(), 1.f);
    vc->canControl = true;
    Seconds(2);
    EXPECT_GT(vc->speed(), 10.f);
    Input::InjectKey(KeyCode::W, false);
}

TEST_F(Vehicle, KilledEngineGivesNoDriveAndStartsAgain) {
    auto* vc = Car();
    Seconds(0.5);
    vc->KillEngine();
    vc->throttleInput = 1;
    Seconds(2);
    EXPECT_FALSE(vc->engineRunning());
    EXPECT_LT(vc->speed(), 1.f);
    EXPECT_LT(vc->engineRpm(), 100.f);
    // The throttle is still at 1 from before, so restarting the engine is enough to move the car.
    vc->StartEngine();
    Seconds(2);
    EXPECT_GT(vc->speed(), 10.f);
}

TEST_F(Vehicle, ManualGearboxHoldsItsGear) {
    auto* vc = Car();
    vc->automaticGear = false;
    vc->ChangeGear(2);
    Seconds(0.5);
    vc->throttleInput = 1;
    // Long enough for an automatic to have shifted up; here the revs must climb to the limit
    // instead.
    Seconds(10);
    EXPECT_EQ(vc->gear(), 2);
    EXPECT_GT(vc->engineRpm(), 0.9f * vc->maxEngineRpm());  // on the limiter
    vc->ChangeGear(0);                                      // neutral: no drive, the car rolls down
    float v = vc->speed();
    Seconds(2);
    EXPECT_LT(vc->speed(), v);
    vc->ChangeGear(9);  // out of range: clamped to the top gear, logged
    EXPECT_EQ(vc->gear(), vc->gearCount());
}

TEST_F(Vehicle, HardHitDentsTheBodyNearTheImpactAndRepairRestoresIt) {
    Node* wall = Node::Create("wall");
    wall->layer = Layers::Building;
    wall->SetPosition(Vec3(0, 2, 30));
    wall->AddComponent<BoxCollider>()->size = Vec3(20, 4, 1);
    auto* vc = Car();
    vc->useDamage = true;
    Node* body = vc->node()->Find("Body");
    ASSERT_NE(body, nullptr);
    auto* renderer = body->GetComponent<MeshRenderer>();
    auto original = renderer->mesh;
    // A copy of the contents, because the pointer alone would not show whether damage had written
    // into the shared mesh.
    std::vector<Vec3> before = original->vertices;
    Seconds(0.5);
    vc->throttleInput = 1;
    Seconds(4);
    ASSERT_GT(vc->damage(), 0.f);
    ASSERT_NE(renderer->mesh, original);
    EXPECT_EQ(original->vertices, before) << "the shared model mesh must stay clean";
    // Only the front moved, and backwards.
    float frontMoved = 0, rearMoved = 0;
    // Vertices are compared by index, so denting must keep their count and order. Those between z
    // = -1 and 1.5 are not checked.
    for (size_t i = 0; i < before.size(); ++i) {
        float d = glm::distance(before[i], renderer->mesh->vertices[i]);
        if (before[i].z > 1.5f) frontMoved = std::max(frontMoved, d);
        if (before[i].z < -1.f) rearMoved = std::max(rearMoved, d);
    }
    EXPECT_GT(frontMoved, 0.02f);
    EXPECT_EQ(rearMoved, 0.f);
    vc->RepairDamage();
    // Repair must put back the very same mesh object, not an equal copy.
    EXPECT_EQ(renderer->mesh, original);
    EXPECT_EQ(vc->damage(), 0.f);
}

TEST_F(Vehicle, WithoutDamageTheBodyNeverChanges) {
    Node* wall = Node::Create("wall");
    wall->SetPosition(Vec3(0, 2, 30));
    wall->AddComponent<BoxCollider>()->size = Vec3(20, 4, 1);
    auto* vc = Car();
    auto* renderer = vc->node()->Find("Body")->GetComponent<MeshRenderer>();
    // useDamage is left at its default here, so after the crash the renderer must still hold this
    // same mesh.
    auto original = renderer->mesh;
    vc->throttleInput = 1;
    Seconds(4);
    EXPECT_EQ(renderer->mesh, original);
    EXPECT_EQ(vc->damage(), 0.f);
}

TEST_F(Vehicle, SameInputsGiveTheSameDrive) {
    auto run = [&](std::vector<Vec3>& out) {
        auto* vc = Car("coupe");
        for (int i = 0; i < 60 * 6; ++i) {
            // Inputs depend only on the frame index, so both runs get the same ones. Throttle
            // starts at frame 31, and the handbrake is on for frames 120 to 179 and 300 to 359.
            vc->throttleInput = i > 30 ? 1.f : 0.f;
            vc->steerInput = std::sin(float(i) * 0.02f);
            vc->handbrakeInput = (i / 60) % 3 == 2 ? 1.f : 0.f;
            Frames(1);
        }
        out.push_back(vc->node()->position());
        out.push_back(vc->node()->eulerAngles());
        Node::Destroy(vc->node());
        Frames(1);
    };
    std::vector<Vec3> a, b;
    run(a);
    // A fresh engine for the second run, as a replay would have.
    TearDown();
    // Rebuilds the ground as well, and leaves a live engine for the TearDown that gtest calls
    // after the test.
    SetUp();
    run(b);
    // Exact float equality, with no tolerance: any drift between the runs fails.
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace vorn
