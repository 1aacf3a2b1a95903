/*
 * Builds a glowing picture board with a trigger sphere and hands it to a controller that offers it
 * at one of the town's marked places. The pickup and the controller are both made inactive and
 * hold handles to each other, and switching the controller on is the last step. A town with no
 * such places gets neither node.
 */
#include "app/scenes/LevelPaint.h"

#include "content/art/MeshBuilder.h"
#include "engine/Node.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "paint/BrushHolder.h"
#include "paint/BrushUnlockController.h"
#include "platform/tween/Tween.h"

namespace vorn {

void AddBrushPickup(Node* town) {
    Node* places = town ? town->Find("BrushPickups") : nullptr;
    if (!places || places->childCount() == 0) return;

    // The brush's picture on both faces of a board above the road, in a warm glowing frame.
    Node* pickup = Node::Create("BrushPickup", town);
    pickup->layer = Layers::Trigger;
    // Nothing in this function switches the pickup on again; that is left to the controller.
    pickup->SetActive(false);
    Node* board = Node::Create("Picture", pickup);
    board->localPosition = Vec3(0.f, 1.6f, 0.f);
    art::MeshBuilder b;
    const float h = 0.7f;
    b.AddQuad({-h, -h, 0.01f}, {h, -h, 0.01f}, {h, h, 0.01f}, {-h, h, 0.01f}, {0, 0, 1});
    // The corners start from the opposite side, which reverses the winding so this face looks out
    // of the back. The two faces lie 0.02 apart.
    b.AddQuad({h, -h, -0.01f}, {-h, -h, -0.01f}, {-h, h, -0.01f}, {h, h, -0.01f}, {0, 0, -1});
    auto* picture = board->AddComponent<MeshRenderer>();
    picture->mesh = b.Build("BrushPickupPicture");
    picture->castShadows = false;
    auto ink = Material::Create("Vorn/Sprite", "Brush Pickup");
    ink->SetColor(Color(1.f, 0.86f, 0.3f, 1.f));
    picture->SetSharedMaterial(ink);
    art::MeshBuilder f;
    // Wider than the picture, which measures 1.4 across, so a rim shows around it.
    f.AddBox({0.f, 0.f, 0.f}, {1.7f, 1.7f, 0.01f});
    Node* frame = Node::Create("Frame", board);
    auto* fr = frame->AddComponent<MeshRenderer>();
    fr->mesh = f.Build("BrushPickupFrame");
    fr->castShadows = false;
    auto glow = Material::Create("Vorn/Emissive", "Brush Pickup Frame");
    glow->SetColor(Color(0.16f, 0.12f, 0.3f, 1.f));
    glow->SetColor("_GlowColor", Color(0.3f, 0.2f, 0.6f, 1.f));
    fr->SetSharedMaterial(glow);
    // The pulse sits on the board, so picture and frame swell together while the trigger on the
    // parent keeps its size.
    auto* pulse = board->AddComponent<TweenScale>();
    pulse->from = Vec3(1.f);
    pulse->to = Vec3(1.12f);
    pulse->duration = 0.7f;

    auto* volume = pickup->AddComponent<SphereCollider>();
    volume->isTrigger = true;
    // With its centre at 1.2 the sphere reaches from 3.6 down to -1.2, so it covers the height of
    // a car on the road.
    volume->radius = 2.4f;
    volume->center = Vec3(0.f, 1.2f, 0.f);
    auto* holder = pickup->AddComponent<BrushHolder>();
    holder->image = Handle<MeshRenderer>(picture);
    holder->collisionMask = 1u << Layers::Player;

    // Wired while off: enabling it picks the brush and places the pickup.
    Node* controller = Node::Create("BrushUnlock", town);
    controller->SetActive(false);
    auto* unlock = controller->AddComponent<BrushUnlockController>();
    unlock->holder = Handle<BrushHolder>(holder);
    unlock->spawnPointsContainer = Handle<Node>(places);
    holder->controller = Handle<BrushUnlockController>(unlock);
    controller->SetActive(true);
}

}  // namespace vorn
