// The town built headless in a real scene: its named nodes, colliders under every lane, the
// lane graph registered for the driver and the car reset, and a computer-driven car that goes
// round the town for a minute.
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "app/cars/CarTemplates.h"
#include "engine/Node.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/VehicleController.h"
#include "support/EngineFixture.h"
#include "world/RoadGraph.h"
#include "world/TownBuilder.h"

namespace vorn {
namespace {

class Town : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        VehicleHandling::SetGlobalPreset(HandlingPreset::STANDARD);
        town = BuildTown(nullptr, 1, layout);
        Frames(1);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        VehicleRoadHint::Get().nearestRoad = nullptr;
    }
    VehicleController* Car(const TownPlace& at) {
        auto tpl = CarTemplates::Build("sedan", true);
        Node* car = Node::Instantiate(
            *tpl, at.position + Vec3(0, 0.05f, 0),
            QuatFromEuler(Vec3(0, glm::degrees(std::atan2(at.forward.x, at.forward.z)), 0)));
        car->layer = Layers::Traffic;
        return car->GetComponent<VehicleController>();
    }
    float OffRoad(const Vec3& p) {
        Vec3 point, forward;
        RoadGraph::Current()->NearestOnRoad(p, point, forward);
        return glm::length(Vec2(point.x - p.x, point.z - p.z));
    }
    Node* town = nullptr;
    TownLayout layout;
};

TEST_F(Town, HasTheNamedNodesTheLevelLooksFor) {
    struct Group {
        const char* name;
        int minChildren;
    } groups[] = {{"SinglePlayerSpawnPoints", 4},
                  {"MultiplayerSpawnPoints", 10},
                  {"GasStations", 2},
                  {"MissionPlaces", 6},
                  {"CarUnlockSpots", 1},
                  {"SirenPickups", 1},
                  {"BrushPickups", 1},
                  {"StreetLamps", 20},
                  {"TrafficLights", 4}};
    for (const Group& g : groups) {
        Node* n = Node::FindByName(g.name);
        ASSERT_NE(n, nullptr) << g.name;
        EXPECT_GE(n->childCount(), g.minChildren) << g.name;
    }
    for (const char* place : {"Freight", "FreightDestination", "Escort", "EscortRoute", "EscortEnd",
                              "Intruder", "RaceEntrance_1", "RaceCheckpoints_1"})
        EXPECT_NE(Node::FindByName("MissionPlaces")->Find(place), nullptr) << place;
    EXPECT_GE(Node::FindByName("RaceCheckpoints_1")->childCount(), 5);
    Node* stations = Node::FindByName("GasStations");
    for (int i = 0; i < stations->childCount(); ++i) {
        Node* st = stations->GetChild(i);
        Node* outer = st->Find("OuterTrigger");
        Node* spot = st->Find("PumpSpot");
        ASSERT_TRUE(outer && spot) << st->name;
        ASSERT_NE(outer->GetComponent<BoxCollider>(), nullptr);
        EXPECT_TRUE(outer->GetComponent<BoxCollider>()->isTrigger);
        auto spotTriggers = spot->GetComponentsInChildren<BoxCollider>();
        ASSERT_EQ(spotTriggers.size(), 1u) << "the spot's trigger sits on a child of the spot";
        EXPECT_TRUE(spotTriggers[0]->isTrigger);
        EXPECT_NE(spotTriggers[0]->node(), spot);
    }
    Node* water = Node::FindByName("Water");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->layer, Layers::Water);
    ASSERT_NE(water->GetComponent<BoxCollider>(), nullptr);
    EXPECT_TRUE(water->GetComponent<BoxCollider>()->isTrigger);
    EXPECT_GE(layout.roadLengthMetres, 2000.f);
    EXPECT_FALSE(layout.brokenLamps.empty());
    for (auto& lamp : layout.brokenLamps) EXPECT_TRUE(lamp);
}

TEST_F(Town, EveryLaneNodeHasRoadUnderIt) {
    RoadGraph* g = RoadGraph::Current();
    ASSERT_NE(g, nullptr);
    int misses = 0;
    for (size_t i = 0; i < g->nodes.size(); ++i) {
        Vec3 p = g->nodes[i].position;
        RaycastHit hit;
        bool found = Physics::Raycast(p + Vec3(0, 5, 0), Vec3(0, -1, 0), 10.f, hit,
                                      Layers::Mask(Layers::Road));
        if (!found || std::abs(hit.point.y - p.y) > 0.05f) {
            if (++misses < 5)
                ADD_FAILURE() << "no road under lane node " << i << " at " << p.x << "," << p.z;
        }
    }
    EXPECT_EQ(misses, 0);
    // And nothing solid stands on the lanes at car height.
    int blocked = 0;
    for (size_t i = 0; i < g->nodes.size(); i += 3) {
        RaycastHit hit;
        Vec3 p = g->nodes[i].position;
        uint32_t solid = Layers::Mask(Layers::Building) | Layers::Mask(Layers::Prop);
        if (Physics::Raycast(p + Vec3(0, 6, 0), Vec3(0, -1, 0), 5.5f, hit, solid)) ++blocked;
    }
    EXPECT_EQ(blocked, 0);
}

TEST_F(Town, FewMeshesAreSharedByManyRenderers) {
    auto renderers = town->GetComponentsInChildren<MeshRenderer>();
    std::set<const Mesh*> meshes;
    int streetChunks = 0;
    for (auto* r : renderers) {
        meshes.insert(r->mesh.get());
        if (r->node()->name.rfind("Streets_", 0) == 0) ++streetChunks;
    }
    EXPECT_GT(renderers.size(), 300u);
    // Streets are merged per square; everything else is one of a dozen or so shared meshes.
    EXPECT_LE(int(meshes.size()), streetChunks + 16);
}

TEST_F(Town, ResetPutsACarBackOnTheNearestLaneFacingAlongIt) {
    TownPlace start = layout.startPoints[0];
    auto* vc = Car(start);
    Seconds(0.5);
    // Pushed onto a pavement, turned across the road.
    vc->rigidbody()->Teleport(
        start.position + Vec3(0, 0.3f, 0) + Vec3(start.forward.z, 0, -start.forward.x) * 6.f,
        QuatFromEuler(Vec3(0, 90, 0)) * vc->node()->rotation());
    Seconds(0.5);
    vc->ResetCar();
    Seconds(1);
    EXPECT_LT(OffRoad(vc->node()->position()), 1.f);
    Vec3 point, forward;
    RoadGraph::Current()->NearestOnRoad(vc->node()->position(), point, forward);
    EXPECT_GT(glm::dot(vc->node()->forward(), glm::normalize(forward)), 0.9f);
}

TEST_F(Town, ComputerDriverGoesRoundTheTownForAMinuteWithoutGettingStuck) {
    auto* vc = Car(layout.startPoints[0]);
    auto* ai = vc->node()->AddComponent<AiDriver>();
    ai->targetSpeed = 50;
    ai->seed = 3;
    Seconds(1);
    float travelled = 0, worstOffRoad = 0, still = 0, longestStill = 0;
    Vec3 last = vc->node()->position();
    for (int i = 0; i < 60 * 60; ++i) {
        Frames(1);
        Vec3 p = vc->node()->position();
        travelled += glm::length(p - last);
        last = p;
        worstOffRoad = std::max(worstOffRoad, OffRoad(p));
        still = vc->speed() < 2.f ? still + 1.f / 60.f : 0.f;
        longestStill = std::max(longestStill, still);
    }
    EXPECT_GT(travelled, 450.f);  // averaging 27 km/h or better through junctions and turns
    EXPECT_LT(longestStill, 5.f);
    EXPECT_LT(worstOffRoad, 4.f) << "left the carriageway";
    EXPECT_EQ(ai->resets(), 0);
    EXPECT_GT(vc->node()->up().y, 0.9f);
}

// The seed is set after the driver is added, as every caller does: it must still choose the
// turns, so two seeds tour the town differently and one seed always the same way.
TEST_F(Town, ComputerDriverTurnsAtJunctionsByTheSeedSetAfterItWasAdded) {
    auto plan = [&](uint32_t seed) {
        auto* vc = Car(layout.startPoints[0]);
        auto* ai = vc->node()->AddComponent<AiDriver>();
        ai->seed = seed;
        Frames(3);
        std::vector<Vec3> path = ai->CurrentPath();
        Node::Destroy(vc->node());
        Frames(1);
        return path;
    };
    const auto first = plan(7);
    ASSERT_GT(first.size(), 20u);
    EXPECT_EQ(plan(7), first);
    std::set<std::vector<std::tuple<int, int>>> tours;
    for (uint32_t seed : {7u, 11u, 12345u, 99991u}) {
        std::vector<std::tuple<int, int>> rounded;
        for (const Vec3& p : plan(seed)) rounded.emplace_back(int(p.x), int(p.z));
        tours.insert(rounded);
    }
    EXPECT_GE(tours.size(), 3u) << "the seed does not change the turns";
}

TEST_F(Town, ComputerDriverStopsBehindACarStandingInItsLane) {
    TownPlace start = layout.startPoints[0];
    auto* vc = Car(start);
    auto* ai = vc->node()->AddComponent<AiDriver>();
    ai->targetSpeed = 45;
    // A parked car 60 m down the same lane.
    auto* parked = Car(TownPlace{"", start.position + start.forward * 60.f, start.forward, {}});
    parked->handbrakeInput = 1;
    Seconds(12);
    float gap = glm::length(parked->node()->position() - vc->node()->position());
    EXPECT_LT(vc->speed(), 3.f);
    EXPECT_GT(gap, 5.f) << "ran into the parked car";
    EXPECT_LT(gap, 16.f) << "stopped far too early";
    EXPECT_LT(glm::length(parked->node()->position() - (start.position + start.forward * 60.f)),
              0.5f);
}

TEST_F(Town, ACarDrivenStraightOutOfTownStopsAtItsEdgeInsteadOfFallingOff) {
    // North from the riverside start: across the ring road, through the outskirts.
    auto* vc = Car(layout.startPoints[1]);
    vc->externalInput = true;
    vc->throttleInput = 1;
    Seconds(35);
    const Vec3 p = vc->node()->position();
    EXPECT_GT(p.y, -1.f) << "fell out of the world at z=" << p.z;
    EXPECT_LE(p.z, layout.boundsMax.y);
    EXPECT_GT(p.z, layout.boundsMax.y - 40.f)
        << "stopped short of the edge: the test drove nowhere";
}

TEST_F(Town, DestroyingTheTownTakesItsRoadsAway) {
    ASSERT_NE(RoadGraph::Current(), nullptr);
    ASSERT_TRUE(VehicleRoadHint::Get().nearestRoad);
    Node::Destroy(town);
    Frames(1);
    EXPECT_EQ(RoadGraph::Current(), nullptr);
    EXPECT_EQ(RoadGraphProvider::Current(), nullptr);
    EXPECT_FALSE(VehicleRoadHint::Get().nearestRoad);
}

}  // namespace
}  // namespace vorn
