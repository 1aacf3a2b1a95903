/*
 * Puts a car into a water volume and follows the controller from dry through sinking to stopped.
 * While the car sinks, time, sound and colour fade together; once time runs slowly enough the game
 * stands still and the restart panel replaces the wasted one. Getting out, or switching the water
 * off, sets time and sound running again. Time scale and audio are global, so the fixture resets
 * them after each test.
 */
#include <gtest/gtest.h>

#include "driving/DrownController.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/audio/AudioListener.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ColorCorrection.h"
#include "platform/vehicle/VehicleCamera.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class Drowning : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Node* camNode = Node::Create("camera");
        cam = camNode->AddComponent<VehicleCamera>();
        cam->SetMode(CameraMode::FirstPerson);
        grey = camNode->AddComponent<ColorCorrection>();
        grey->saturation = 0.9f;  // the scene's own grade, given back on the way out
        wasted = Node::Create("wasted");
        restart = Node::Create("restart");
        Node* river = Node::Create("Water");
        river->SetActive(false);  // set up first, as a scene would, then shown
        river->layer = Layers::Water;
        river->SetPosition(Vec3(0.f, -2.f, 0.f));
        auto* volume = river->AddComponent<BoxCollider>();
        volume->isTrigger = true;
        // Centred at y = -2 and 4 high, the water reaches from -4 up to 0, so a car body 1.4 high
        // placed at -1 lies wholly inside it.
        volume->size = Vec3(20.f, 4.f, 20.f);
        water = river->AddComponent<DrownController>();
        water->cameraController = Handle<VehicleCamera>(cam);
        water->colorCorrection = Handle<ColorCorrection>(grey);
        water->wastedGUI = Handle<Node>(wasted);
        water->restartGui = Handle<Node>(restart);
        water->collisionMask = 1u << Layers::Player;
        water->time = 0.3f;
        river->SetActive(true);
        Frames(1);
    }
    void TearDown() override {
        // These are static and would carry a stopped clock and a silent, paused sound into the
        // next test in the same process.
        Time::timeScale = 1.f;
        AudioListener::SetPause(false);
        AudioListener::SetVolume(1.f);
        EngineFixture::TearDown();
    }
    Node* Car(int layer, Vec3 at) {
        Node* n = Node::Create("car");
        n->layer = layer;
        n->SetPosition(at);
        n->AddComponent<Rigidbody>()->useGravity = false;
        n->AddComponent<BoxCollider>()->size = Vec3(1.8f, 1.4f, 4.4f);
        return n;
    }
    // Real seconds until the game stands still, or -1 within the limit.
    double UntilStopped(double limit) {
        // Counts frames at 60 a second and not game time, which slows as the car sinks and would
        // not reach the limit. A limit of 30 is at most 1800 frames.
        for (int i = 0; i < int(limit * 60); ++i) {
            Frames(1);
            if (water->state() == DrownController::State::Stopped) return (i + 1) / 60.0;
        }
        return -1;
    }
    VehicleCamera* cam = nullptr;
    ColorCorrection* grey = nullptr;
    Node* wasted = nullptr;
    Node* restart = nullptr;
    DrownController* water = nullptr;
};

TEST_F(Drowning, EnablingHidesBothPanels) {
    EXPECT_FALSE(wasted->activeSelf());
    EXPECT_FALSE(restart->activeSelf());
    EXPECT_EQ(water->state(), DrownController::State::Dry);
}

TEST_F(Drowning, ACarThatStaysInFadesToGreyAndStopsTheGame) {
    Car(Layers::Player, Vec3(0.f, -1.f, 0.f));
    Frames(3);
    ASSERT_EQ(water->state(), DrownController::State::Sinking);
    EXPECT_TRUE(wasted->activeSelf());
    EXPECT_FALSE(restart->activeSelf());
    EXPECT_EQ(cam->mode, CameraMode::Chase);

    Seconds(0.3);
    const float midScale = Time::timeScale, midGrey = grey->saturation;
    EXPECT_LT(midScale, 1.f);
    EXPECT_GT(midScale, 0.05f);
    EXPECT_LT(midGrey, 0.9f);
    EXPECT_NEAR(AudioListener::volume(), midScale, 1e-4f) << "the sound fades with the time";

    ASSERT_GT(UntilStopped(30), 0) << "time never fell below the threshold";
    // Compared exactly: the fade ends in a jump to 0 and does not just come close to it.
    EXPECT_EQ(Time::timeScale, 0.f);
    EXPECT_EQ(grey->saturation, 0.f);
    EXPECT_FALSE(wasted->activeSelf());
    EXPECT_TRUE(restart->activeSelf());
    EXPECT_TRUE(AudioListener::pause());

    // A pause and resume sets the time scale back to 1; the water keeps the game still.
    Time::timeScale = 1.f;
    Frames(2);
    EXPECT_EQ(Time::timeScale, 0.f);
    EXPECT_TRUE(restart->activeSelf());
}

TEST_F(Drowning, GettingOutBeforeTheStandStillGivesEverythingBack) {
    Node* car = Car(Layers::Player, Vec3(0.f, -1.f, 0.f));
    Seconds(0.25);
    ASSERT_EQ(water->state(), DrownController::State::Sinking);
    ASSERT_LT(Time::timeScale, 0.9f);
    // The volume ends 10 m from its centre, so 40 m along z is well clear of it.
    car->GetComponent<Rigidbody>()->Teleport(Vec3(0.f, 10.f, 40.f), QuatIdentity());
    Seconds(0.5);
    EXPECT_EQ(water->state(), DrownController::State::Dry);
    EXPECT_EQ(Time::timeScale, 1.f);
    // The scene's own 0.9 comes back and not a neutral 1, so the controller has to remember the
    // value from before the fade.
    EXPECT_FLOAT_EQ(grey->saturation, 0.9f);
    EXPECT_EQ(AudioListener::volume(), 1.f);
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_FALSE(wasted->activeSelf());
    EXPECT_FALSE(restart->activeSelf());
    EXPECT_EQ(cam->mode, CameraMode::FirstPerson) << "the camera the player had";
}

TEST_F(Drowning, OnlyTheLayersOfItsMaskSink) {
    Car(Layers::Traffic, Vec3(0.f, -1.f, 0.f));
    Seconds(0.5);
    EXPECT_EQ(water->state(), DrownController::State::Dry);
    EXPECT_EQ(Time::timeScale, 1.f);
    EXPECT_FALSE(wasted->activeSelf());
}

TEST_F(Drowning, LeavingTheLevelStoppedInTheWaterLeavesTimeRunning) {
    Car(Layers::Player, Vec3(0.f, -1.f, 0.f));
    ASSERT_GT(UntilStopped(30), 0);
    // The car has not left the water, so switching the node off has to undo the stop by itself.
    water->node()->SetActive(false);  // what unloading the level does to it
    EXPECT_EQ(Time::timeScale, 1.f);
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_EQ(AudioListener::volume(), 1.f);
}

}  // namespace
}  // namespace vorn
