#include <gtest/gtest.h>

#include "app/CarTraceFields.h"
#include "app/Game.h"
#include "app/Trace.h"
#include "app/cars/CarTemplates.h"
#include "driving/Blinker.h"
#include "driving/BlinkerEnabler.h"
#include "driving/BlinkerSpawner.h"
#include "driving/Povorot.h"
#include "driving/Siren.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleLamps.h"
#include "support/GameFixture.h"

namespace vorn {
namespace {

// A real game car of the catalogue standing on a flat road.
class CarLamps : public testing::EngineFixture {
protected:
    Node* car = nullptr;
    VehicleController* vc = nullptr;
    VehicleLamps* lamps = nullptr;

    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGameContent();
        Input::ResetBindings();
        testing::MakeFlatRoad();
        car = testing::PlaceCatalogueCar("sedan");
        ASSERT_NE(car, nullptr);
        vc = car->GetComponent<VehicleController>();
        lamps = car->GetComponent<VehicleLamps>();
        ASSERT_NE(vc, nullptr);
        ASSERT_NE(lamps, nullptr);
        vc->externalInput = true;
        Frames(2);
    }

    // Returns null when the car has no part of that name. A part that is found must carry a
    // MeshRenderer, because it is used without a check.
    MaterialPtr Slot(const char* node) const {
        Node* n = car->Find(node);
        return n ? n->GetComponent<MeshRenderer>()->sharedMaterial() : nullptr;
    }
    // Adds up the glow channels and takes a sum above 0.1 as lit. A missing part or material falls
    // back to black and so counts as dark.
    bool Glows(const char* node) const {
        MaterialPtr m = Slot(node);
        Color g = m ? m->GetColor("_GlowColor") : Color::Black();
        return g.r + g.g + g.b > 0.1f;
    }
};

TEST_F(CarLamps, ATurnSignalIsDarkForTheFirstHalfOfEachPeriodAndLitForTheSecond) {
    // With a period of 1 s the lamp is dark from 0 to 0.5 and lit from 0.5 to 1. The samples lie
    // 0.25 s from the nearest change, so frame rounding cannot flip them, and the one at 9.75
    // would reveal a rhythm that drifts.
    lamps->indicatorPeriod = 1.f;
    vc->indicator = IndicatorState::Left;
    // Seconds after the press, and whether the left lamps glow then.
    const std::pair<double, bool> samples[] = {{0.25, false}, {0.75, true},  {1.25, false},
                                               {1.75, true},  {2.25, false}, {9.75, true}};
    double at = 0;
    for (auto [t, lit] : samples) {
        // The sample times count from the press, so only the difference is stepped: 0.25, then
        // 0.5, and 7.5 before the last.
        Seconds(t - at);
        at = t;
        EXPECT_EQ(Glows("FrontLeftIndicator"), lit) << t;
        EXPECT_EQ(Glows("BackLeftIndicator"), lit) << t;
        EXPECT_FALSE(Glows("FrontRightIndicator")) << t;
    }
}

TEST_F(CarLamps, SwitchingSidesPutsTheOldSideOutAtOnceAndStartsTheNewOneDark) {
    lamps->indicatorPeriod = 1.f;
    vc->indicator = IndicatorState::Left;
    // 0.75 s is inside the lit half, so the switch happens while the left lamps are on. If the
    // right side took over the running phase it would light up at once, and the checks after one
    // frame would fail.
    Seconds(0.75);
    ASSERT_TRUE(lamps->leftLit());
    vc->indicator = IndicatorState::Right;
    Frames(1);
    EXPECT_FALSE(lamps->leftLit());
    EXPECT_FALSE(lamps->rightLit());
    // About 0.3 s after the switch the new side is still in its dark half. The next step brings it
    // to about 0.7 s, past the change at 0.5.
    Seconds(0.3);
    EXPECT_FALSE(lamps->rightLit());
    Seconds(0.4);
    EXPECT_TRUE(lamps->rightLit());
    EXPECT_FALSE(Glows("FrontLeftIndicator"));
}

TEST_F(CarLamps, HazardLightsBlinkBothSidesTogetherAndGoDarkWhenSwitchedOff) {
    lamps->indicatorPeriod = 0.8f;
    vc->indicator = IndicatorState::All;
    // Both sides are compared after every frame, so being out of step for a single frame is enough
    // to fail.
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        ASSERT_EQ(lamps->leftLit(), lamps->rightLit()) << i;
        ASSERT_EQ(Glows("FrontLeftIndicator"), Glows("BackRightIndicator")) << i;
    }
    // Waits for a lit phase, for at most 60 frames, because going dark proves nothing if the lamps
    // were dark already. The assertion catches a wait that ran out.
    for (int i = 0; i < 60 && !lamps->leftLit(); ++i) Frames(1);
    ASSERT_TRUE(lamps->leftLit());
    vc->indicator = IndicatorState::Off;
    Frames(1);
    for (const char* n :
         {"FrontLeftIndicator", "FrontRightIndicator", "BackLeftIndicator", "BackRightIndicator"})
        EXPECT_FALSE(Glows(n)) << n;
}

TEST_F(CarLamps, HeadLightsLightTheLampsAndTheBeamsAndTheHighBeamReachesFurther) {
    // An assertion rather than an expectation, since the code below indexes both beams.
    ASSERT_EQ(lamps->headBeams.size(), 2u);
    auto beamsOn = [&] { return lamps->headBeams[0]->enabled() && lamps->headBeams[1]->enabled(); };
    EXPECT_FALSE(Glows("HeadLamps"));
    EXPECT_FALSE(lamps->headBeams[0]->enabled());
    vc->headLights = true;
    Frames(1);
    EXPECT_TRUE(Glows("HeadLamps"));
    EXPECT_TRUE(Glows("TailLamps"));  // the rear lamps come on with them
    EXPECT_TRUE(beamsOn());
    // Copied now, because the high beam changes the range of this same light.
    const float low = lamps->headBeams[0]->range;
    vc->highBeam = true;
    Frames(1);
    EXPECT_GT(lamps->headBeams[0]->range, low);
    vc->headLights = vc->highBeam = false;
    Frames(1);
    EXPECT_FALSE(Glows("HeadLamps"));
    EXPECT_FALSE(Glows("TailLamps"));
    EXPECT_FALSE(lamps->headBeams[0]->enabled());
    // Dark rear lamps and signals keep their coloured lenses, not the grey of dark head lamps.
    for (const char* part : {"TailLamps", "BackLeftIndicator"}) {
        // A grey lens has equal channels, so red exceeding blue by more than 0.2 shows that the
        // part has kept its colour.
        Color lens = Slot(part)->color();
        EXPECT_GT(lens.r, lens.b + 0.2f) << part;
    }
    // The beams point ahead and a little down, onto the road.
    Vec3 dir = lamps->headBeams[0]->node()->forward();
    // The car is not rotated and faces +z. For a unit vector, z above 0.9 stays within about 26
    // degrees of straight ahead, and y below -0.05 tilts down by about 3 degrees or more.
    EXPECT_GT(dir.z, 0.9f);
    EXPECT_LT(dir.y, -0.05f);
}

// The trace's lights field reads what the lamps show: the high beam alone lights the head lamps.
TEST_F(CarLamps, TheTraceSaysWhetherTheHeadLampsShineWhicheverSwitchLitThem) {
    car->tag = "Player";
    AddCarTraceFields();
    struct Case {
        bool headLights, highBeam;
        const char* field;
    };
    const Case cases[] = {{false, false, "lights=head:off,high:off,"},
                          {true, false, "lights=head:on,high:off,"},
                          {false, true, "lights=head:on,high:on,"},
                          {true, true, "lights=head:on,high:on,"}};
    for (const Case& c : cases) {
        vc->headLights = c.headLights;
        vc->highBeam = c.highBeam;
        Frames(1);
        const std::string line = Trace::Line();
        EXPECT_NE(line.find(c.field), std::string::npos) << line;
        EXPECT_EQ(line.find("head:on") != std::string::npos, Glows("HeadLamps")) << line;
    }
}

TEST_F(CarLamps, BrakeLampsShowWhileBrakingAndReversingLampsInReverse) {
    // Two seconds of throttle get the car moving, so that the brake input slows it down instead of
    // engaging reverse.
    vc->throttleInput = 1.f;
    Seconds(2.0);
    vc->throttleInput = 0.f;
    vc->brakeInput = 1.f;
    Frames(3);
    EXPECT_TRUE(vc->braking());
    EXPECT_TRUE(lamps->brakeLit());
    // Compares pointers: the tail lamps must show the shared brake material itself, not one that
    // looks like it.
    EXPECT_EQ(Slot("TailLamps"), lamps->brakeOn);
    // Held at a standstill the brake engages reverse.
    Seconds(6.0);
    vc->brakeInput = 1.f;
    Seconds(1.0);
    ASSERT_TRUE(vc->reversing());
    EXPECT_TRUE(Glows("ReverseLamps"));
    // The brake is let go before the gear change, since holding it at a standstill would engage
    // reverse again.
    vc->brakeInput = 0.f;
    vc->ChangeGear(1);
    Frames(1);
    EXPECT_FALSE(vc->reversing());
    EXPECT_FALSE(Glows("ReverseLamps"));
}

TEST_F(CarLamps, AnIndicatorZoneSetsTheSignalOfACarOfItsLayersOnly) {
    Node* zone = Node::Create("Zone");
    auto* enabler = zone->AddComponent<BlinkerEnabler>();
    enabler->direction = BlinkerDirection::LEFT;
    // The mask holds one bit per layer, so shifting 1 by the layer number admits that layer alone.
    enabler->collisionMask = 1u << Layers::Car;
    auto* body = car->GetComponent<BoxCollider>();
    car->layer = Layers::Traffic;  // outside the mask
    enabler->OnTriggerEnter(*body);
    EXPECT_EQ(vc->indicator, IndicatorState::Off);
    car->layer = Layers::Car;
    enabler->OnTriggerEnter(*body);
    EXPECT_EQ(vc->indicator, IndicatorState::Left);
    enabler->OnTriggerExit(*body);
    EXPECT_EQ(vc->indicator, IndicatorState::Off);
    // A collider with no car above it is left alone.
    auto* post = Node::Create("Post")->AddComponent<BoxCollider>();
    // The layer matches the mask, so the zone does not turn the post away for its layer and has to
    // cope with finding no car.
    post->node()->layer = Layers::Car;
    enabler->OnTriggerEnter(*post);
}

// The beacon the car carries: mounted dark, flashing with its siren, and dark again.
TEST_F(CarLamps, TheBeaconMountsDarkFlashesWhenSwitchedAndEndsDarkAndSilent) {
    auto* siren = car->GetComponent<Siren>();
    ASSERT_NE(siren, nullptr);
    EXPECT_FALSE(siren->Mounted());
    car->BroadcastMessage("Spawn");
    Frames(1);
    ASSERT_TRUE(siren->Mounted());
    EXPECT_FALSE(siren->Active());
    // The blinker is fetched only after mounting has been confirmed, because before that there is
    // no beacon to read.
    Blinker* b = siren->siren.Get();
    Node* beacon = b->node();
    EXPECT_NEAR(glm::length(beacon->position() - car->Find("SirenSpot")->position()), 0.f, 1e-3f);
    auto* audio = beacon->GetComponent<AudioSource>();
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(audio->isPlaying());

    car->BroadcastMessage("SetSirenActive", true);
    // Each count must exceed 10 of the 60 frames, so a light that stays on, stays off or gives a
    // single flash fails.
    int lit = 0, dark = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        (b->light->intensity > 0.f ? lit : dark)++;
    }
    EXPECT_TRUE(siren->Active());
    EXPECT_TRUE(audio->isPlaying());
    EXPECT_GT(lit, 10);
    EXPECT_GT(dark, 10);

    // Switched off in the middle of a lit phase.
    while (b->light->intensity == 0.f) Frames(1);
    // Stopping the flashing is not enough here: a light caught in its lit phase has to be put out,
    // and the mesh has to return to its dark material.
    car->BroadcastMessage("SetSirenActive", false);
    Frames(1);
    EXPECT_TRUE(siren->Mounted());
    EXPECT_FALSE(siren->Active());
    EXPECT_EQ(b->light->intensity, 0.f);
    EXPECT_EQ(beacon->GetComponent<MeshRenderer>()->sharedMaterial(), b->blinkOff);
    EXPECT_FALSE(audio->isPlaying());

    car->BroadcastMessage("Detach");
    EXPECT_FALSE(siren->Mounted());
}

TEST_F(CarLamps, ACarWithoutRoofPositionsNeverShowsABeacon) {
    auto* siren = car->GetComponent<Siren>();
    // The list is emptied before Spawn, which leaves nowhere to mount. Switching the siren on
    // afterwards must then have no effect.
    siren->spawnPositons.clear();
    siren->Spawn();
    siren->SetSirenActive(true);
    Frames(2);
    EXPECT_FALSE(siren->Mounted());
    EXPECT_FALSE(siren->Active());
}

class StreetLamps : public testing::EngineFixture {};

TEST_F(StreetLamps, ABlinkingLampTogglesItsTargetEverySpeedSecondsAndHidesItWhenOff) {
    Node* lamp = Node::Create("Lamp");
    Node* glow = Node::Create("Glow", lamp);
    auto* p = lamp->AddComponent<Povorot>();
    p->speed = 0.5f;
    p->target = Handle<Node>(glow);
    // Switching the component off and on makes it start again with speed and target already set.
    p->SetEnabled(false);
    p->SetEnabled(true);
    EXPECT_TRUE(p->isLightsEnabled());
    // The target toggles at 0.5 s and 1.0 s. The checks fall at about 0.3, 0.6 and 1.1 s, which
    // gives shown, hidden and shown again.
    Seconds(0.3);
    EXPECT_TRUE(glow->activeSelf());
    Seconds(0.3);
    EXPECT_FALSE(glow->activeSelf());
    Seconds(0.5);
    EXPECT_TRUE(glow->activeSelf());
    p->SetEnabled(false);
    EXPECT_FALSE(p->isLightsEnabled());
    // Without a target nothing happens.
    auto* bare = Node::Create("Bare")->AddComponent<Povorot>();
    Seconds(1.0);
    EXPECT_FALSE(bare->isLightsEnabled());
}

TEST_F(StreetLamps, ASpawnerMovesToOneOfItsPositionsAndStaysPutWithNone) {
    Node* thing = Node::Create("Thing");
    thing->SetPosition(Vec3(5.f, 0.f, 5.f));
    auto* spawner = thing->AddComponent<BlinkerSpawner>();
    // The position is chosen when the component is enabled, so each off and on makes one choice.
    // With an empty list the node keeps its place.
    spawner->SetEnabled(false);
    spawner->SetEnabled(true);
    EXPECT_EQ(thing->position(), Vec3(5.f, 0.f, 5.f));
    const Vec3 spots[] = {{10.f, 0.f, 0.f}, {-10.f, 0.f, 3.f}};
    for (const Vec3& at : spots) {
        Node* marker = Node::Create("Spot");
        marker->SetPosition(at);
        spawner->positions.emplace_back(marker);
    }
    // Only membership is checked, since a free choice may repeat a spot and ten rounds need not
    // visit both.
    for (int i = 0; i < 10; ++i) {
        spawner->SetEnabled(false);
        spawner->SetEnabled(true);
        const Vec3 p = thing->position();
        EXPECT_TRUE(p == spots[0] || p == spots[1]);
    }
}

}  // namespace
}  // namespace vorn
