#pragma once
// Set-ups the game's own tests share (only for test folders that link the whole game):
//   GameScenesFixture  the real scenes, headless: the game's content and car models registered,
//                      the catalogue loaded again with them, a 1280 x 720 screen and no scene
//                      hand-over left from an earlier test.
//   MakeFlatRoad       a 2 km square of road whose top is y = 0.
//   PlaceCatalogueCar  a car of the catalogue as the game builds it, standing at a point.
#include <gtest/gtest.h>

#include <string>

#include "app/Game.h"
#include "app/cars/CarTemplates.h"
#include "core/ContentSettings.h"
#include "core/SceneTransaction.h"
#include "engine/Node.h"
#include "engine/Screen.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "support/EngineFixture.h"

namespace vorn::testing {

class GameScenesFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGameContent();
        CarTemplates::Register();
        // The catalogue resolves its models when loaded: load it again now they are registered.
        ContentSettings::ResetInstance();
        Screen::SetSize(1280, 720);
        SceneTransaction::Instance().Clear();
    }
};

inline Node* MakeFlatRoad() {
    Node* ground = Node::Create("Ground");
    ground->layer = Layers::Road;
    ground->AddComponent<BoxCollider>()->size = Vec3(2000.f, 1.f, 2000.f);
    ground->SetPosition(Vec3(0.f, -0.5f, 0.f));
    return ground;
}

// Null (and a test failure) when the catalogue has no such car.
inline Node* PlaceCatalogueCar(const std::string& id, Vec3 at = Vec3(0.f, 0.05f, 0.f)) {
    auto model = CarTemplates::Build(id, true);
    EXPECT_TRUE(model) << "no car model \"" << id << "\"";
    if (!model) return nullptr;
    return Node::Instantiate(*model, at, Quat(1.f, 0.f, 0.f, 0.f));
}

}  // namespace vorn::testing
