#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/SceneKit.h"
#include "app/scenes/LevelMissionsKit.h"
#include "content/art/MeshBuilder.h"
#include "driving/GameController3.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "missions/CollisionEvents.h"
#include "missions/FollowNode.h"
#include "missions/TriggerEvents.h"
#include "missions/TriggeredObject.h"
#include "missions/TupleMissionController.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn::mission_setup {

void BuildEscort(Node* places, Node* missions, Node* ui, GameController3* level, Built& out) {
    Node* from = places->Find("Escort");
    Node* to = places->Find("EscortEnd");
    Node* routeGroup = places->Find("EscortRoute");
    std::vector<Vec3> route = Children(routeGroup);
    if (!from || !to || route.size() < 2) {
        Log::Error("Missions: escort left out, the town has no {}",
                   !from ? "\"Escort\" place"
                   : !to ? "\"EscortEnd\" place"
                         : "\"EscortRoute\" of two points or more");
        return;
    }
    auto cars = OtherCars();
    if (cars.empty()) {
        Log::Error("Missions: escort left out, the catalogue has no car for the cortege");
        return;
    }
    if (glm::length(route.back() - to->position()) > 1.f) route.push_back(to->position());

    Node* root = Node::Create("EscortMission", missions);
    root->tag = "EscortMission";
    root->SetActive(false);  // wakes up once wired, so it records the cortege's start
    auto* m = root->AddComponent<TupleMissionController>();
    m->gameController = Handle<GameController3>(level);

    // Four cars in a column along the start of the route; the player's place is behind the
    // last one, where the start marker is.
    constexpr int kCars = 4;
    constexpr float kGap = 12.f;
    AiDriver* last = nullptr;
    for (int i = 0; i < kCars; ++i) {
        Vec3 fwd;
        const Vec3 at = AlongLine(route, kGap * float(kCars - i), &fwd) + Vec3(0.f, 0.4f, 0.f);
        AiDriver* d = AiCar(root, *cars[size_t(i) % cars.size()], fmt::format("Cortege_{}", i + 1),
                            at, Facing(fwd), 7u + uint32_t(i));
        if (!d) continue;
        d->path = RouteFrom(route, kGap * float(kCars - i));
        d->loop = false;
        d->targetSpeed = 30.f;
        auto* vc = d->GetComponent<VehicleController>();
        if (vc) m->cars.emplace_back(vc);
        auto* hit = d->node()->AddComponent<CollisionEvents>();
        hit->mask = 1u << Layers::Player;
        hit->minRelativeSpeed = 2.5f;  // a brush of the bumpers is not a crash
        hit->onlyWhenStruck = true;    // the player's car hitting it, not it backing into you
        hit->enter.AddPersistentListener(root, "OnCortageCarCrashed");
        last = d;
    }
    if (!last) {
        Log::Error("Missions: escort left out, no cortege car could be made");
        Node::Destroy(root);
        return;
    }
    // The player's place rides behind the last car as a volume of its own (a kinematic body
    // that follows it), not as part of the car's body.
    Node* place = Node::Create("PlayerPosition", root);
    place->layer = Layers::Trigger;
    place->SetPosition(last->node()->TransformPoint(Vec3(0.f, 0.f, -13.f)));
    place->SetRotation(last->node()->rotation());
    {
        art::MeshBuilder b;
        b.AddBox({0.f, 0.05f, 0.f}, {4.f, 0.05f, 12.f});
        Show(place, b.Build("EscortPlace"), Glow(kEscortColor, "Escort Place"));
        auto* body = place->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        auto* box = place->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = Vec3(7.f, 4.f, 20.f);
        box->center = Vec3(0.f, 1.4f, 0.f);
        auto* follow = place->AddComponent<FollowNode>();
        follow->target = Handle<Node>(last->node());
        follow->offset = Vec3(0.f, 0.f, -13.f);
        follow->offsetAlongTarget = true;
        auto* e = PlayerEvents(place);
        e->enter.AddPersistentListener(root, "OnPlayerReturnToCortage");
        e->exit.AddPersistentListener(root, "OnPlayerOutOfCortage");
    }
    Vec3 startFwd;
    const Vec3 startAt = AlongLine(route, 0.f, &startFwd);
    Node* start =
        Marker(root, "EscortStart", startAt, Facing(startFwd), kEscortColor, Vec3(8.f, 4.f, 10.f));
    // The destination: a long zone along the end of the route, room for the column and you.
    Vec3 endFwd = glm::normalize(route.back() - route[route.size() - 2]);
    Node* goal = Marker(root, "EscortEnd", route.back() - endFwd * 40.f, Facing(endFwd), kGoalColor,
                        Vec3(14.f, 4.f, 100.f));
    auto* ge = PlayerEvents(goal);
    ge->enter.AddPersistentListener(root, "SetPlayerInEndTrigger", true);
    ge->exit.AddPersistentListener(root, "SetPlayerInEndTrigger", false);
    Node* arrow = Arrow(root, "EscortArrow", kEscortColor);

    Node* dialog = StartDialog(ui, "EscortDialog", "Escort",
                               "Drive behind the cortege to its destination. Keep your place "
                               "in the column and do not touch the cars.",
                               root, "OnMissionStart");
    start->AddComponent<TriggeredObject>()->triggeredObjects = {Handle<Node>(dialog)};
    Text* distance = nullptr;
    Node* hud = Hud(ui, "EscortHud", "To the destination", &distance);
    Text* back = nullptr;
    Node* lost = Hud(ui, "EscortLost", "Back into the column!", &back);
    back->color = kit::kDanger;
    Node* running = kit::MakeFill(ui, "EscortRunning");
    hud->SetParent(running, false);
    lost->SetParent(running, false);
    hud->SetActive(false);
    lost->SetActive(false);
    running->SetActive(false);
    Node* win = ResultPanel(ui, "EscortSuccess", "Escort complete",
                            "The cortege arrived safely. Your tank is full.", kGoalColor, root,
                            "OnMakeMissionInactive", nullptr);
    Text* reason = nullptr;
    Node* lose = ResultPanel(ui, "EscortFail", "Escort failed", "", kit::kDanger, root,
                             "OnMakeMissionInactive", &reason);

    m->distanceGUI = Handle<Node>(hud);
    m->distanceText = Handle<Text>(distance);
    m->targetIndicator = Handle<Node>(arrow);
    m->targetIndicatorGUI = Handle<Node>(lost);
    m->outOfCortageText = Handle<Text>(back);
    m->playerPosition = Handle<Node>(place);
    m->startTrigger = Handle<Node>(start);
    m->endTrigger = Handle<Node>(goal);
    m->missionUI = Handle<Node>(running);
    m->successUI = Handle<Node>(win);
    m->failUI = Handle<Node>(lose);
    m->failReasonText = Handle<Text>(reason);
    root->SetActive(true);
    out.escort = Handle<TupleMissionController>(m);
    out.escortStart = Handle<Node>(start);
}

}  // namespace vorn::mission_setup
