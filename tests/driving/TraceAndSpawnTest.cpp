#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "app/Trace.h"
#include "driving/SpawnPointController.h"
#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class TraceLine : public testing::EngineFixture {};

TEST_F(TraceLine, ReadsDashesWithoutACarAndAddedFieldsInOrder) {
    Trace::AddField("fuel", [] { return std::string("71"); });
    // The unreachable return gives the lambda its std::string result; with the throw alone the
    // result type would be void. A field that throws prints as "?" and leaves the rest of the line
    // whole.
    Trace::AddField("mission", [] {
        throw std::runtime_error("broken");
        return std::string();
    });
    Trace::AddField("fuel", [] { return std::string("70"); });  // replaced, keeps its place
    const std::string line = Trace::Line();
    EXPECT_EQ(line.rfind("trace t=", 0), 0u) << line;
    EXPECT_NE(line.find(" pos=- speed=- rpm=- gear=- fuel=70 mission=?"), std::string::npos)
        << line;
}

// A level's fields read its nodes: a later engine (the next test, the next run) must not see them.
TEST_F(TraceLine, FieldsGoWhenRemovedOrWithTheEngineThatAddedThem) {
    Trace::AddField("fuel", [] { return std::string("71"); });
    Trace::AddField("tilt", [] { return std::string("3"); });
    Trace::RemoveField("tilt");
    EXPECT_NE(Trace::Line().find("gear=- fuel=71"), std::string::npos) << Trace::Line();
    EXPECT_EQ(Trace::Line().find("tilt="), std::string::npos) << Trace::Line();
    engine.reset();
    engine = std::make_unique<Engine>();
    EXPECT_EQ(Trace::Line().find("fuel="), std::string::npos) << Trace::Line();
}

TEST_F(TraceLine, IsWrittenOncePerSecondOfGameTime) {
    Node* car = Node::Create("Car");
    car->tag = "Player";
    car->SetPosition(Vec3(1.25f, 0.f, -3.5f));
    Trace::Install();
    Seconds(3.05);
    int lines = 0;
    for (const auto& l : log->Lines())
        if (l.text.rfind("trace t=", 0) == 0) ++lines;
    EXPECT_EQ(lines, 3);
    // 1.25 is exact in binary, so at one decimal it is a tie, and the expected text has the even
    // digit, 1.2.
    EXPECT_TRUE(log->Contains("pos=1.2,0.0,-3.5"));
}

class SpawnPoint : public testing::EngineFixture {};

TEST_F(SpawnPoint, IsOccupiedWhileACarOfItsLayersStandsInItsVolume) {
    Node* spot = Node::Create("Spot");
    auto* volume = spot->AddComponent<BoxCollider>();
    volume->isTrigger = true;
    volume->size = Vec3(4.f, 2.f, 6.f);
    auto* point = spot->AddComponent<SpawnPointController>();
    // The layers field is a bit mask, one bit for each layer number.
    point->layers = 1u << Layers::Player;

    auto dropBox = [](int layer, Vec3 at) {
        Node* n = Node::Create("Box");
        n->layer = layer;
        n->SetPosition(at);
        // Without gravity a box stays where it was put while time runs.
        n->AddComponent<Rigidbody>()->useGravity = false;
        n->AddComponent<BoxCollider>()->size = Vec3(1.f);
        return n;
    };
    Node* traffic = dropBox(Layers::Traffic, Vec3(0.f));
    Seconds(0.2);
    EXPECT_FALSE(point->IsOccupied());  // not a layer it counts
    Node* player = dropBox(Layers::Player, Vec3(1.f, 0.f, 1.f));
    Seconds(0.2);
    EXPECT_TRUE(point->IsOccupied());
    // The traffic box still stands in the volume, so the point must become free although something
    // is there.
    player->GetComponent<Rigidbody>()->Teleport(Vec3(30.f, 0.f, 0.f), QuatIdentity());
    Seconds(0.2);
    EXPECT_FALSE(point->IsOccupied());
    (void)traffic;
}

}  // namespace
}  // namespace vorn
