/*
 * Checks where the camera ends up around a parked car in chase, first-person and orbit mode. The
 * fixture gives each test a car box at the origin and a camera targeting it. Tests change the
 * surroundings, mode or mouse input, step a few frames, then read the camera node's position.
 */
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "platform/vehicle/VehicleCamera.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class CameraRig : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        car = Node::Create("car");
        car->AddComponent<BoxCollider>()->size = Vec3(1.8f, 1.4f, 4.4f);
        rig = Node::Create("camera")->AddComponent<VehicleCamera>();
        rig->SetTarget(car);
    }
    Node* car = nullptr;
    VehicleCamera* rig = nullptr;
};

TEST_F(CameraRig, ChaseSitsBehindAndAboveLookingAtTheCar) {
    Frames(2);
    Vec3 p = rig->node()->position();
    EXPECT_NEAR(p.z, -rig->chaseDistance, 0.05f);
    EXPECT_NEAR(p.y, rig->chaseHeight, 0.05f);
    // The aim point is lookHeight above the car's origin. A dot product above 0.999 allows about
    // 2.5 degrees of error.
    Vec3 toCar = glm::normalize(Vec3(0, rig->lookHeight, 0) - p);
    EXPECT_GT(glm::dot(rig->node()->forward(), toCar), 0.999f);
}

TEST_F(CameraRig, ChaseIsPulledInFrontOfAWallBehindTheCar) {
    Node* wall = Node::Create("building");
    wall->layer = Layers::Building;
    wall->SetPosition(Vec3(0, 3, -4));
    wall->AddComponent<BoxCollider>()->size = Vec3(20, 6, 1);
    Frames(3);
    // The wall is centred at z = -4 and 1 deep, so the face towards the car is at -3.5.
    EXPECT_GT(rig->node()->position().z, -3.5f) << "the camera is inside or behind the wall";
    // A mask without buildings ignores it.
    rig->obstacleMask = Layers::Mask(Layers::Road);
    rig->Snap();
    Frames(60);
    EXPECT_NEAR(rig->node()->position().z, -rig->chaseDistance, 0.1f);
}

TEST_F(CameraRig, ATriggerVolumeBehindTheCarDoesNotPullTheChaseIn) {
    Node* volume = Node::Create("gas station volume");
    volume->layer = Layers::Trigger;
    volume->SetPosition(Vec3(0, 2, -4));
    auto* box = volume->AddComponent<BoxCollider>();
    // The volume covers z from -5 to -3, across the camera's path like the wall above, so only its
    // trigger nature and layer keep the chase distance intact.
    box->isTrigger = true;
    box->size = Vec3(20, 6, 2);
    Frames(3);
    EXPECT_NEAR(rig->node()->position().z, -rig->chaseDistance, 0.1f);
}

TEST_F(CameraRig, NextModeCyclesChaseFirstPersonOrbit) {
    EXPECT_EQ(rig->mode, CameraMode::Chase);
    rig->NextMode();
    EXPECT_EQ(rig->mode, CameraMode::FirstPerson);
    // One frame per mode means the camera must be in place at once, without easing in.
    Frames(1);
    Vec3 eye = car->TransformPoint(rig->eyeOffset);
    EXPECT_LT(glm::distance(rig->node()->position(), eye), 1e-4f);
    rig->NextMode();
    EXPECT_EQ(rig->mode, CameraMode::Orbit);
    Frames(1);
    EXPECT_NEAR(glm::distance(rig->node()->position(), Vec3(0, rig->lookHeight, 0)),
                rig->orbitDistance, 0.05f);
    rig->NextMode();
    EXPECT_EQ(rig->mode, CameraMode::Chase);
}

TEST_F(CameraRig, OrbitTurnsWithAMouseDrag) {
    rig->SetMode(CameraMode::Orbit);
    float yaw = rig->orbitYaw;
    Input::InjectMousePosition(Vec2(100, 100));
    // The press gets its own frame at x = 100, so the later move to 200 counts as a 100 pixel
    // drag.
    Input::InjectMouseButton(0, true);
    Frames(1);
    Input::InjectMousePosition(Vec2(200, 100));
    Frames(1);
    Input::InjectMouseButton(0, false);
    Frames(1);
    EXPECT_NEAR(rig->orbitYaw - yaw, 100 * rig->orbitDegreesPerPixel, 1e-3f);
}

}  // namespace
}  // namespace vorn
