#include "app/scenes/LevelLife.h"

#include <string_view>

#include "app/SceneKit.h"
#include "app/scenes/LevelPaint.h"
#include "content/art/MeshBuilder.h"
#include "driving/GasStationPlace.h"
#include "driving/GasStationTrigger.h"
#include "driving/GuiController3.h"
#include "driving/SirenSphere.h"
#include "driving/SirenSpherePlace.h"
#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "platform/tween/Tween.h"
#include "world/DayTimeCycle.h"
#include "world/EmitRenderer.h"

namespace vorn {
namespace {

// The first node under root (root included) that holds a trigger volume.
Node* TriggerUnder(Node* root) {
    for (Collider* c : root->GetComponentsInChildren<Collider>(true))
        if (c->isTrigger) return c->node();
    return nullptr;
}

void AddGasStations(Node* town) {
    Node* stations = kit::FindBelow(town, "GasStations");
    if (!stations) return;
    int wired = 0;
    for (int i = 0; i < stations->childCount(); ++i) {
        Node* st = stations->GetChild(i);
        Node* outer = st->Find("OuterTrigger");
        Node* spot = st->Find("PumpSpot");
        Node* place = spot ? TriggerUnder(spot) : nullptr;
        // The refuelling trigger has to sit on a node below the pump spot, so a trigger found on
        // the spot itself is refused. A station that fails is skipped with a warning and the
        // others are still wired.
        if (!outer || !spot || !place || place == spot) {
            Log::Warning("Level: gas station \"{}\" lacks its outer trigger or pump spot",
                         st->name);
            continue;
        }
        outer->AddComponent<GasStationTrigger>()->place = Handle<Node>(spot);
        place->AddComponent<GasStationPlace>();
        spot->SetActive(false);  // the station shows it when the player's car comes in
        ++wired;
    }
    Log::Debug("Level: {} gas stations", wired);
}

void AddSirenPickup(Node* town) {
    Node* places = kit::FindBelow(town, "SirenPickups");
    if (!places || places->childCount() == 0) return;
    places->AddComponent<SirenSpherePlace>();
    Node* sphere = Node::Create("SirenSphere", town);
    sphere->layer = Layers::Trigger;
    art::MeshBuilder b;
    // The box is centred 1.2 above the node's origin and the trigger sphere below shares that
    // centre: with its radius of 2.2 it reaches from -1.0 to 3.4 in height. Move one and the other
    // must follow.
    b.AddBox({0.f, 1.2f, 0.f}, {0.9f, 0.9f, 0.9f}, QuatFromEuler({45.f, 0.f, 45.f}));
    auto* r = sphere->AddComponent<MeshRenderer>();
    r->mesh = b.Build("SirenPickup");
    r->castShadows = false;
    auto glow = Material::Create("Vorn/Emissive", "Siren Pickup");
    glow->SetColor(Color(0.2f, 0.35f, 1.f, 1.f));
    glow->SetColor("_GlowColor", Color(0.25f, 0.45f, 1.4f, 1.f));
    r->SetSharedMaterial(glow);
    auto* volume = sphere->AddComponent<SphereCollider>();
    volume->isTrigger = true;
    volume->radius = 2.2f;
    volume->center = Vec3(0.f, 1.2f, 0.f);
    auto* pickup = sphere->AddComponent<SirenSphere>();
    pickup->collisionMask = 1u << Layers::Player;
    // The scale works about the node's origin, not the box's centre, so at 1.15 the centre also
    // rises from 1.2 to 1.38.
    auto* spin = sphere->AddComponent<TweenScale>();
    spin->from = Vec3(1.f);
    spin->to = Vec3(1.15f);
    spin->duration = 0.6f;
}

// Window glass and lamp glass glow at night; the street lamps' lights come up with them.
void AddDayAndNight(Node* town) {
    Node* sunNode = nullptr;
    for (Light* l : town->GetComponentsInChildren<Light>(true))
        if (l->type == LightType::Directional) {
            sunNode = l->node();
            break;
        }
    if (!sunNode) return;
    sunNode->tag = "Sun";  // scripts reach it: send Sun SetSunHeight -0.5
    auto* cycle = sunNode->AddComponent<DayTimeCycle>();
    cycle->speedKeys = false;  // Q and E are the indicators while driving
    cycle->nightEmission = Color(1.f, 0.84f, 0.55f, 1.f);
    if (Node* water = kit::FindBelow(town, "Water"))
        cycle->waterRenderer = Handle<MeshRenderer>(water->GetComponent<MeshRenderer>());
    // A little light is left at night, so the car and the streets still show between lamps.
    cycle->minAmbient = 0.14f;
    for (const char* group : {"StreetLamps", "GasStations"})
        if (Node* lamps = kit::FindBelow(town, group))
            for (Light* l : lamps->GetComponentsInChildren<Light>(true))
                if (l->type == LightType::Point) cycle->nightLights.emplace_back(l);
    for (MeshRenderer* r : town->GetComponentsInChildren<MeshRenderer>(true)) {
        const auto& slots = r->sharedMaterials();
        for (int i = 0; i < int(slots.size()); ++i) {
            const MaterialPtr& m = slots[size_t(i)];
            if (!m) continue;
            const bool glass = m->name.find("Window") != std::string::npos ||
                               m->name.find("Lamp Glass") != std::string::npos;
            if (!glass) continue;
            if (m->shader == "Vorn/Lit") m->shader = "Vorn/Emissive";
            auto* e = r->node()->AddComponent<EmitRenderer>();
            e->materialIndex = i;
            e->useSharedMaterial = true;
        }
    }
}

}  // namespace

void AddLevelLife(Node* town) {
    if (!town) return;
    AddGasStations(town);
    AddSirenPickup(town);
    AddBrushPickup(town);
    AddDayAndNight(town);
}

void AddFuelGauge(Node* parent, GuiController3* gui) {
    // Right of the refuel button, clear of its round face.
    Image* frame = kit::MakeImage(parent, "FuelGauge", Vec2(0.f, 1.f), Vec2(226.f, -40.f),
                                  Vec2(150.f, 30.f), Color(0.36f, 0.86f, 0.42f, 1.f));
    Node* gauge = frame->node();
    Image* back = kit::MakeImage(gauge, "FuelBack", Vec2(0.f, 0.5f), Vec2(4.f, 0.f),
                                 Vec2(142.f, 22.f), Color(0.05f, 0.06f, 0.08f, 0.9f));
    Image* bar = kit::MakeImage(gauge, "FuelBar", Vec2(0.f, 0.5f), Vec2(4.f, 0.f),
                                Vec2(142.f, 22.f), Color(0.93f, 0.95f, 0.97f, 1.f));
    (void)back;
    // Pulses while the tank is low; the tank plays and pauses it.
    auto* pulse = gauge->AddComponent<TweenScale>();
    pulse->from = Vec3(1.f);
    pulse->to = Vec3(1.12f, 1.25f, 1.f);
    pulse->duration = 0.45f;
    pulse->playOnStart = false;
    pulse->useRealTime = false;
    if (gui) {
        gui->gasIndicator = Handle<Node>(bar->node());
        gui->gasLevel = Handle<Image>(frame);
    }
}

}  // namespace vorn
