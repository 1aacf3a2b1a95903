#include "app/scenes/LevelMissionsKit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "app/SceneKit.h"
#include "content/art/InterfaceArt.h"
#include "content/art/MeshBuilder.h"
#include "core/BackButton.h"
#include "core/CarState.h"
#include "core/ContentSettings.h"
#include "core/PlayerInfo.h"
#include "driving/Gasoline.h"
#include "engine/Node.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "garage/CarTuningController.h"
#include "missions/BillboardObject.h"
#include "missions/Checkpoint.h"
#include "missions/FollowNode.h"
#include "missions/TriggerEvents.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/VehicleController.h"
#include "ui/FocusOnShow.h"
#include "ui/TimedPopup.h"
#include "world/RoadGraph.h"

namespace vorn::mission_setup {

MaterialPtr Glow(Color c, const char* name) {
    auto m = Material::Create("Vorn/Emissive", name);
    m->SetColor(c);
    m->SetColor("_GlowColor", Color(c.r * 1.2f, c.g * 1.2f, c.b * 1.2f, 1.f));
    return m;
}

void Show(Node* n, MeshPtr mesh, MaterialPtr m) {
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->SetSharedMaterial(std::move(m));
    r->castShadows = false;
}

// A place marker: a glowing pad on the road with a post and a lamp on top, and its volume.
Node* Marker(Node* parent, const char* name, const Vec3& at, const Quat& rot, Color color,
             Vec3 volume) {
    Node* n = Node::Create(name, parent);
    n->SetPosition(at);
    n->SetRotation(rot);
    n->layer = Layers::Trigger;
    art::MeshBuilder b;
    b.AddBox({0.f, 0.05f, 0.f}, {volume.x, 0.06f, volume.z});
    b.AddBox({volume.x * 0.5f + 0.4f, 2.5f, 0.f}, {0.35f, 5.f, 0.35f});
    b.AddBox({volume.x * 0.5f + 0.4f, 5.3f, 0.f}, {1.1f, 0.9f, 1.1f});
    Show(n, b.Build(std::string(name) + "Marker"), Glow(color, name));
    auto* box = n->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = volume;
    box->center = Vec3(0.f, volume.y * 0.5f, 0.f);
    return n;
}

// An arch across the road: the race's gates.
Node* Gate(Node* parent, const std::string& name, const Vec3& at, const Quat& rot, float width) {
    Node* n = Node::Create(name, parent);
    n->SetPosition(at);
    n->SetRotation(rot);
    n->layer = Layers::Trigger;
    art::MeshBuilder b;
    b.AddBox({-width * 0.5f, 2.6f, 0.f}, {0.5f, 5.2f, 0.5f});
    b.AddBox({width * 0.5f, 2.6f, 0.f}, {0.5f, 5.2f, 0.5f});
    b.AddBox({0.f, 5.4f, 0.f}, {width + 0.5f, 0.7f, 0.3f});
    Show(n, b.Build("RaceGate"), Glow(kRaceColor, "Race Gate"));
    auto* box = n->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(width, 6.f, 4.f);
    box->center = Vec3(0.f, 3.f, 0.f);
    n->AddComponent<Checkpoint>();
    n->SetActive(false);
    return n;
}

// The arrow over the player's car that points at what to drive to.
Node* Arrow(Node* parent, const char* name, Color color) {
    Node* holder = Node::Create(name, parent);
    // Just over the roof: higher up, the chase camera puts it behind the rear-view mirror.
    holder->AddComponent<FollowNode>()->offset = Vec3(0.f, 2.3f, 0.f);
    Node* arrow = Node::Create("Arrow", holder);
    art::MeshBuilder b;
    b.AddBox({0.f, 0.f, -0.4f}, {0.35f, 0.18f, 1.4f});
    b.AddBox({0.f, 0.f, 0.5f}, {0.9f, 0.18f, 0.9f}, QuatFromEuler({0.f, 45.f, 0.f}));
    Show(arrow, b.Build("DirectionArrow"), Glow(color, "Direction Arrow"));
    arrow->AddComponent<BillboardObject>();
    holder->SetActive(false);
    return holder;
}

Text* Title(Node* panel, std::string_view text, float y, int size) {
    Text* t =
        kit::MakeText(panel, "Title", text, Vec2(0.5f, 1.f), Vec2(0.f, y), Vec2(560.f, 44.f), size);
    t->fontStyle = FontStyle::Bold;
    return t;
}

// A start dialog at the bottom of the screen: what the job is, Start and Not now. Escape is
// "Not now"; the keyboard's focus starts on Start.
Node* StartDialog(Node* canvas, const char* name, std::string_view title, std::string_view body,
                  Node* target, const char* operation, std::string_view startLabel) {
    Node* panel =
        kit::MakePanel(canvas, name, Vec2(0.5f, 0.f), Vec2(0.f, 240.f), Vec2(600.f, 250.f));
    Title(panel, title, -36.f);
    Text* t = kit::MakeText(panel, "Message", body, Vec2(0.5f, 1.f), Vec2(0.f, -92.f),
                            Vec2(540.f, 70.f), 20, kit::kMuted);
    t->horizontalOverflow = HorizontalWrapMode::Wrap;
    Button* start =
        kit::MakeButton(panel, "BtnStart", startLabel, Vec2(0.5f, 0.f), Vec2(-120.f, 30.f),
                        Vec2(220.f, 60.f), kit::ButtonStyle::Primary, art::InterfaceArt::ICON_FLAG);
    kit::Bind(start, target, operation);
    Button* later = kit::MakeButton(panel, "BtnLater", "Not now", Vec2(0.5f, 0.f),
                                    Vec2(120.f, 30.f), Vec2(200.f, 60.f));
    later->onClick.AddListener([p = Handle<Node>(panel)] {
        if (Node* n = p.Get()) n->SetActive(false);
    });
    panel->AddComponent<BackButton>()->button = Handle<Button>(later);
    panel->AddComponent<FocusOnShow>()->firstSelected = Handle<Node>(start->node());
    panel->SetActive(false);
    return panel;
}

// A result panel over a dimmed level: title, message and one button.
Node* ResultPanel(Node* canvas, const char* name, std::string_view title, std::string_view body,
                  Color titleColor, Node* target, const char* operation, Text** messageOut) {
    Node* modal = kit::MakeModal(canvas, name);
    Node* panel = kit::MakePanel(modal, "Panel", Vec2(0.5f), Vec2(0.f), Vec2(600.f, 300.f));
    Title(panel, title, -46.f, 36)->color = titleColor;
    Text* t = kit::MakeText(panel, "Message", body, Vec2(0.5f), Vec2(0.f, 14.f), Vec2(540.f, 90.f),
                            24, kit::kPaper);
    if (messageOut) *messageOut = t;
    Button* ok = kit::MakeButton(panel, "BtnOk", "OK", Vec2(0.5f, 0.f), Vec2(0.f, 34.f),
                                 Vec2(220.f, 64.f), kit::ButtonStyle::Primary);
    kit::Bind(ok, target, operation);
    modal->AddComponent<BackButton>()->button = Handle<Button>(ok);
    modal->AddComponent<FocusOnShow>()->firstSelected = Handle<Node>(ok->node());
    modal->SetActive(false);
    return modal;
}

// A small panel at the top centre while a mission runs.
Node* Hud(Node* canvas, const char* name, std::string_view title, Text** valueOut, float height) {
    // Top right under the camera button: the top centre is the rear-view mirror's.
    Node* panel =
        kit::MakePanel(canvas, name, Vec2(1.f, 1.f), Vec2(-16.f, -175.f), Vec2(360.f, height));
    Text* t = kit::MakeText(panel, "Title", title, Vec2(0.5f, 1.f), Vec2(0.f, -22.f),
                            Vec2(340.f, 30.f), 20, kit::kMuted);
    (void)t;
    Text* v =
        kit::MakeText(panel, "Value", "", Vec2(0.5f, 1.f), Vec2(0.f, -66.f), Vec2(340.f, 52.f), 40);
    v->fontStyle = FontStyle::Bold;
    if (valueOut) *valueOut = v;
    panel->SetActive(false);
    return panel;
}

// A hint that fades in at the start of a job, stays a few seconds and fades out.
Node* Hint(Node* canvas, const char* name, std::string_view text) {
    Node* panel =
        kit::MakePanel(canvas, name, Vec2(0.5f, 1.f), Vec2(0.f, -300.f), Vec2(640.f, 64.f));
    kit::MakeText(panel, "Text", text, Vec2(0.5f), Vec2(0.f), Vec2(620.f, 56.f), 22);
    panel->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    auto* popup = panel->AddComponent<TimedPopup>();
    popup->durationSeconds = 4.f;
    popup->fadeTime = 0.4f;
    panel->SetActive(false);
    return panel;
}

// A computer-driven car from the catalogue, parked: its driver waits to be switched on.
AiDriver* AiCar(Node* parent, const CarState& entry, const std::string& name, const Vec3& at,
                const Quat& rot, uint32_t seed) {
    // A computer car wears its model's own look: the player's stored look is not its, and a
    // read would only log the missing one for every car.
    CarTuningController* look =
        entry.gameModel ? entry.gameModel->GetComponent<CarTuningController>() : nullptr;
    const bool stored = look && look->saveInPrefs;
    if (look) look->saveInPrefs = false;
    Node* car = entry.InstantiateGameModel(at, rot, parent);
    if (look) look->saveInPrefs = stored;
    if (!car) return nullptr;
    car->name = name;
    car->Visit(
        [](const Node& n) {
            auto& m = const_cast<Node&>(n);
            if (m.layer == Layers::Default) m.layer = Layers::Car;
            return true;
        },
        true);
    if (auto* tank = car->GetComponent<Gasoline>()) tank->SetEnabled(false);  // never runs dry
    // Computer drivers reverse on their own; a held brake must hold, not back the car away.
    if (auto* vc = car->GetComponent<VehicleController>()) vc->autoReverse = false;
    auto* driver = car->AddComponent<AiDriver>();
    driver->driving = false;
    driver->seed = seed;
    return driver;
}

Vec3 Kerbside(const Vec3& onLane, const Vec3& forward) {
    // The lane's outer edge on the town's 10 m streets: the body (under 2 m wide) straddles
    // it, over a metre clear of a car passing on the lane's centre line.
    constexpr float kOffset = 2.5f;
    Vec3 f(forward.x, 0.f, forward.z);
    if (glm::length(f) < 1e-4f) return onLane;
    f = glm::normalize(f);
    return onLane + Vec3(f.z, 0.f, -f.x) * kOffset;
}

// Catalogue cars other than the player's, round and round.
std::vector<const CarState*> OtherCars() {
    std::vector<const CarState*> out;
    ContentSettings* c = ContentSettings::Instance();
    if (!c) return out;
    auto current = PlayerInfo::CurrentCar();
    for (auto& e : c->cars)
        if (e && e->gameModel && (!current || e->id != *current)) out.push_back(e.get());
    if (out.empty())
        for (auto& e : c->cars)
            if (e && e->gameModel) out.push_back(e.get());
    return out;
}

Quat Facing(const Vec3& forward) {
    Vec3 f(forward.x, 0.f, forward.z);
    if (glm::length(f) < 1e-4f) return Quat(1.f, 0.f, 0.f, 0.f);
    return glm::quatLookAtLH(glm::normalize(f), Vec3(0.f, 1.f, 0.f));
}

// A point `metres` along a polyline (before its start for a negative one), and the direction
// there.
Vec3 AlongLine(const std::vector<Vec3>& line, float metres, Vec3* forward) {
    for (size_t i = 1; i < line.size(); ++i) {
        Vec3 d = line[i] - line[i - 1];
        float len = glm::length(d);
        if (len < 1e-4f) continue;
        if (metres <= len || i + 1 == line.size()) {
            if (forward) *forward = d / len;
            return line[i - 1] + d * (std::min(metres, len) / len);
        }
        metres -= len;
    }
    if (forward) *forward = Vec3(0.f, 0.f, 1.f);
    return line.empty() ? Vec3(0.f) : line.back();
}

// The rest of a polyline from `metres` along it.
std::vector<Vec3> RouteFrom(const std::vector<Vec3>& line, float metres) {
    std::vector<Vec3> out{AlongLine(line, metres, nullptr)};
    float walked = 0.f;
    for (size_t i = 1; i < line.size(); ++i) {
        walked += glm::length(line[i] - line[i - 1]);
        if (walked > metres + 0.5f) out.push_back(line[i]);
    }
    return out;
}

std::vector<Vec3> Children(Node* group) {
    std::vector<Vec3> out;
    for (int i = 0; group && i < group->childCount(); ++i)
        out.push_back(group->GetChild(i)->position());
    return out;
}

// Along the lanes from a to b (each joined on its lane running along its forward, not the
// one beside it going the other way); the straight line when the lanes do not join them.
void AppendRoute(std::vector<Vec3>& line, const Vec3& a, const Vec3& aForward, const Vec3& b,
                 const Vec3& bForward) {
    RoadGraph* g = RoadGraph::Current();
    std::vector<int> nodes;
    if (g && !g->nodes.empty()) {
        const int from = g->NearestAhead(a, aForward), to = g->NearestAhead(b, bForward);
        if (from >= 0 && to >= 0) nodes = g->Route(from, to);
    }
    if (nodes.empty()) {
        line.push_back(b);
        return;
    }
    for (int n : nodes) {
        const Vec3 p = g->nodes[size_t(n)].position;
        if (line.empty() || glm::length(line.back() - p) > 0.5f) line.push_back(p);
    }
}

// Gives a trigger volume an event list that calls `operation` on target for the player's car.
TriggerEvents* PlayerEvents(Node* volume) {
    auto* e = volume->AddComponent<TriggerEvents>();
    e->mask = 1u << Layers::Player;
    return e;
}

}  // namespace vorn::mission_setup
