#include "app/scenes/LevelHazards.h"

#include <string_view>

#include "app/SceneKit.h"
#include "core/BackButton.h"
#include "driving/DrownController.h"
#include "driving/GameController3.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/Layers.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorCorrection.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "ui/GUIGroup.h"
#include "ui/ObjectEvents.h"

namespace vorn {
namespace {

Node* FindUnder(Node* root, std::string_view name) {
    Node* found = nullptr;
    root->Visit([&](const Node& n) {
        if (!found && n.name == name) found = const_cast<Node*>(&n);
        return !found;
    });
    return found;
}

// Shown while the car sinks: a banner over the top of the screen that fades in.
Node* WastedBanner(Node* canvas) {
    Node* panel =
        kit::MakePanel(canvas, "WastedGui", Vec2(0.5f, 1.f), Vec2(0.f, -120.f), Vec2(560.f, 150.f));
    Text* title = kit::MakeText(panel, "Title", "WASTED", Vec2(0.5f, 1.f), Vec2(0.f, -20.f),
                                Vec2(520.f, 70.f), 56, kit::kDanger);
    title->fontStyle = FontStyle::Bold;
    kit::MakeText(panel, "Message", "Your car is sinking. R puts it back on the road.",
                  Vec2(0.5f, 0.f), Vec2(0.f, 18.f), Vec2(520.f, 40.f), 22, kit::kMuted);
    auto* group = panel->AddComponent<GUIGroup>();
    group->autoShow = true;
    group->fadeDuration = 0.3f;
    panel->SetActive(false);
    return panel;
}

// Shown once the game has stopped in the water: the ways on.
Node* RestartPanel(Node* canvas, Node* controller) {
    Node* modal = kit::MakeModal(canvas, "RestartGui");
    Node* panel = kit::MakePanel(modal, "Panel", Vec2(0.5f), Vec2(0.f), Vec2(640.f, 320.f));
    Text* title = kit::MakeText(panel, "Title", "Your car sank", Vec2(0.5f, 1.f), Vec2(0.f, -40.f),
                                Vec2(600.f, 56.f), 38);
    title->fontStyle = FontStyle::Bold;
    kit::MakeText(panel, "Message", "Start the level again, or go to the garage or the menu.",
                  Vec2(0.5f), Vec2(0.f, 20.f), Vec2(580.f, 60.f), 22, kit::kMuted);
    const char* labels[] = {"Restart", "Garage", "Menu"};
    const char* names[] = {"BtnRestartLevel", "BtnGarageFromWater", "BtnMenuFromWater"};
    const char* ops[] = {"OnBtnRestart", "OnBtnGarage", "OnBtnMenu"};
    const kit::ButtonStyle styles[] = {kit::ButtonStyle::Primary, kit::ButtonStyle::Secondary,
                                       kit::ButtonStyle::Danger};
    Button* restart = nullptr;
    for (int i = 0; i < 3; ++i) {
        Button* b =
            kit::MakeButton(panel, names[i], labels[i], Vec2(0.5f, 0.f),
                            Vec2(-200.f + 200.f * float(i), 40.f), Vec2(180.f, 64.f), styles[i]);
        kit::Bind(b, controller, ops[i]);
        if (i == 0) restart = b;
    }
    // Escape restarts; keys and the pad move between the buttons while it shows.
    modal->AddComponent<BackButton>()->button = Handle<Button>(restart);
    auto* events = modal->AddComponent<ObjectEvents>();
    events->onEnabled.AddListener([b = Handle<Button>(restart)] {
        EventSystem* es = EventSystem::current();
        if (!es || !b) return;
        es->sendNavigationEvents = true;
        es->SetSelectedGameObject(b->node());
    });
    modal->SetActive(false);
    return modal;
}

void AddWater(Node* town, Node* canvas, GameController3* level, Camera* camera) {
    Node* water = FindUnder(town, "Water");
    if (!water) {
        Log::Warning("Level: the town has no water");
        return;
    }
    auto* grey = camera ? camera->node()->AddComponent<ColorCorrection>() : nullptr;
    auto* drown = water->AddComponent<DrownController>();
    drown->collisionMask = 1u << Layers::Player;
    drown->time = 0.75f;  // about nine seconds from the splash to the stand-still
    if (level) drown->cameraController = level->cameraController;
    drown->colorCorrection = Handle<ColorCorrection>(grey);
    drown->wastedGUI = Handle<Node>(WastedBanner(canvas));
    drown->restartGui = Handle<Node>(RestartPanel(canvas, level ? level->node() : nullptr));
}

}  // namespace

void AddLevelHazards(Node* town, Node* canvas, GameController3* level, Camera* camera) {
    if (!town || !canvas) return;
    AddWater(town, canvas, level, camera);
}

}  // namespace vorn
