#include "app/scenes/LevelMissions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "app/SceneKit.h"
#include "app/Trace.h"
#include "content/art/InterfaceArt.h"
#include "content/art/MeshBuilder.h"
#include "core/BackButton.h"
#include "core/CarState.h"
#include "core/Constants.h"
#include "core/ContentSettings.h"
#include "core/PlayerInfo.h"
#include "core/RoutineHost.h"
#include "driving/GameController3.h"
#include "driving/Gasoline.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "missions/BillboardObject.h"
#include "missions/Checkpoint.h"
#include "missions/Checkpoints.h"
#include "missions/CollisionEvents.h"
#include "missions/CpController.h"
#include "missions/FollowNode.h"
#include "missions/FreightMissionController.h"
#include "missions/IntruderPullOver.h"
#include "missions/MissionDirector.h"
#include "missions/RaceController.h"
#include "missions/RaceInfo.h"
#include "missions/RaceInfoHolder.h"
#include "missions/StopIntruderMission.h"
#include "missions/TriggerEvents.h"
#include "missions/TriggeredObject.h"
#include "missions/TupleMissionController.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/VehicleController.h"
#include "ui/ExpandingMessages.h"
#include "ui/FloatingMessages.h"
#include "ui/FocusOnShow.h"
#include "ui/TimedPopup.h"
#include "world/RoadGraph.h"

namespace vorn {
namespace {

constexpr Color kFreightColor{0.98f, 0.62f, 0.16f, 1.f};
constexpr Color kEscortColor{0.36f, 0.62f, 0.98f, 1.f};
constexpr Color kIntruderColor{0.87f, 0.29f, 0.27f, 1.f};
constexpr Color kRaceColor{0.95f, 0.96f, 0.98f, 1.f};
constexpr Color kGoalColor{0.36f, 0.86f, 0.42f, 1.f};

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
    holder->AddComponent<FollowNode>();
    Node* arrow = Node::Create("Arrow", holder);
    art::MeshBuilder b;
    b.AddBox({0.f, 0.f, -0.4f}, {0.35f, 0.18f, 1.4f});
    b.AddBox({0.f, 0.f, 0.5f}, {0.9f, 0.18f, 0.9f}, QuatFromEuler({0.f, 45.f, 0.f}));
    Show(arrow, b.Build("DirectionArrow"), Glow(color, "Direction Arrow"));
    arrow->AddComponent<BillboardObject>();
    holder->SetActive(false);
    return holder;
}

Text* Title(Node* panel, std::string_view text, float y, int size = 30) {
    Text* t =
        kit::MakeText(panel, "Title", text, Vec2(0.5f, 1.f), Vec2(0.f, y), Vec2(560.f, 44.f), size);
    t->fontStyle = FontStyle::Bold;
    return t;
}

// A start dialog at the bottom of the screen: what the job is, Start and Not now. Escape is
// "Not now"; the keyboard's focus starts on Start.
Node* StartDialog(Node* canvas, const char* name, std::string_view title, std::string_view body,
                  Node* target, const char* operation, std::string_view startLabel = "Start") {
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
Node* Hud(Node* canvas, const char* name, std::string_view title, Text** valueOut,
          float height = 110.f) {
    Node* panel =
        kit::MakePanel(canvas, name, Vec2(0.5f, 1.f), Vec2(0.f, -165.f), Vec2(360.f, height));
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
    Node* car = entry.InstantiateGameModel(at, rot, parent);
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

// A point `metres` along a polyline, and the direction there.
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

struct Built {
    Handle<FreightMissionController> freight;
    Handle<TupleMissionController> escort;
    Handle<StopIntruderMission> intruder;
    Handle<RaceController> race;
    Handle<Node> freightStart, escortStart, intruderStart, intruderChasePoint;
};

void BuildFreight(Node* places, Node* missions, Node* ui, GameController3* level, Built& out) {
    Node* from = places->Find("Freight");
    Node* to = places->Find("FreightDestination");
    if (!from || !to) {
        Log::Error("Missions: freight left out, the town has no \"{}\" place",
                   from ? "FreightDestination" : "Freight");
        return;
    }
    Node* root = Node::Create("FreightMission", missions);
    root->tag = "FreightMission";  // scripts reach it: send FreightMission OnMissionFail
    auto* m = root->AddComponent<FreightMissionController>();
    m->gameController = Handle<GameController3>(level);
    m->warningTimerColor = kit::kDanger;
    m->defaultTimerColor = kit::kPaper;
    // The clock suits the route: a minute, or more where the lanes take the long way round
    // (one-way streets), at a brisk 38 km/h on average.
    std::vector<Vec3> road;
    AppendRoute(road, from->position(), from->forward(), to->position(), to->forward());
    float metres = 0.f;
    for (size_t i = 1; i < road.size(); ++i) metres += glm::length(road[i] - road[i - 1]);
    m->missionTime = std::max(60.f, std::ceil(metres / 10.5f / 10.f) * 10.f);
    Log::Debug("Missions: freight route {:.0f} m, {:.0f} s", metres, m->missionTime);
    Node* start = Marker(root, "FreightStart", from->position(), from->rotation(), kFreightColor,
                         Vec3(8.f, 4.f, 10.f));
    Node* goal = Marker(root, "FreightDestination", to->position(), to->rotation(), kGoalColor,
                        Vec3(10.f, 4.f, 12.f));
    PlayerEvents(goal)->enter.AddPersistentListener(root, "OnMissionSuccess");
    Node* arrow = Arrow(root, "FreightArrow", kFreightColor);

    Node* dialog = StartDialog(
        ui, "FreightDialog", "Freight",
        fmt::format("Take the load across town to the green marker. You have {:.0f} seconds.",
                    m->missionTime),
        root, "OnMissionStart");
    start->AddComponent<TriggeredObject>()->triggeredObjects = {Handle<Node>(dialog)};
    Text* timer = nullptr;
    Node* hud = Hud(ui, "FreightHud", "Deliver the freight", &timer);
    Node* hint = Hint(ui, "FreightHint", "Follow the arrow to the green marker");
    Node* win =
        ResultPanel(ui, "FreightSuccess", "Delivered!", "Right on time. Your tank is full again.",
                    kGoalColor, root, "OnMakeMissionInactive", nullptr);
    Node* lose =
        ResultPanel(ui, "FreightFail", "Too late", "The clock ran out before the freight arrived.",
                    kit::kDanger, root, "OnMakeMissionInactive", nullptr);
    // The hint fades in whenever the delivery is accepted.
    if (Node* b = dialog->Find("BtnStart"))
        b->GetComponent<Button>()->onClick.AddListener([h = Handle<Node>(hint)] {
            if (Node* n = h.Get()) n->SetActive(true);
        });

    m->timerText = Handle<Text>(timer);
    m->targetIndicator = Handle<Node>(arrow);
    m->startTrigger = Handle<Node>(start);
    m->endTrigger = Handle<Node>(goal);
    m->missionUI = Handle<Node>(hud);
    m->successUI = Handle<Node>(win);
    m->failUI = Handle<Node>(lose);
    out.freight = Handle<FreightMissionController>(m);
    out.freightStart = Handle<Node>(start);
}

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
    Node* lost = Hud(ui, "EscortLost", "Back to your place in the column!", &back);
    back->color = kit::kDanger;
    Node* running = kit::MakeFill(ui, "EscortRunning");
    hud->SetParent(running, false);
    lost->SetParent(running, false);
    hud->SetActive(false);
    lost->SetActive(false);
    running->SetActive(false);
    Node* win = ResultPanel(ui, "EscortSuccess", "Escort complete",
                            "The cortege arrived safely. Your tank is full again.", kGoalColor,
                            root, "OnMakeMissionInactive", nullptr);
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

void BuildIntruder(Node* places, Node* missions, Node* ui, Built& out) {
    Node* from = places->Find("Intruder");
    if (!from) {
        Log::Error("Missions: intruder left out, the town has no \"Intruder\" place");
        return;
    }
    auto cars = OtherCars();
    if (cars.empty()) {
        Log::Error("Missions: intruder left out, the catalogue has no car for the intruder");
        return;
    }
    Node* root = Node::Create("IntruderMission", missions);
    root->tag = "IntruderMission";
    root->SetActive(false);  // wakes up once wired, so it records the intruder's start
    // The intruder waits a little up the street from the marker.
    const Vec3 at = from->position() + from->forward() * 28.f + Vec3(0.f, 0.4f, 0.f);
    AiDriver* thief =
        AiCar(missions, *cars[cars.size() > 4 ? 4 : 0], "Intruder", at, from->rotation(), 99u);
    if (!thief) {
        Log::Error("Missions: intruder left out, its car could not be made");
        Node::Destroy(root);
        return;
    }
    thief->targetSpeed = 42.f;
    thief->fleeTarget = true;
    Node* start = Marker(root, "IntruderStart", from->position(), from->rotation(), kIntruderColor,
                         Vec3(8.f, 4.f, 10.f));
    Node* arrow = Arrow(root, "IntruderArrow", kIntruderColor);
    arrow->GetComponentInChildren<BillboardObject>(true)->lookTransform =
        Handle<Node>(thief->node());

    Node* dialog = StartDialog(ui, "IntruderDialog", "Stop the intruder",
                               "A car is fleeing through town. Catch it and keep it stopped "
                               "within 50 m for 5 seconds. You get the siren.",
                               root, "RestartMission", "Chase");
    start->AddComponent<TriggeredObject>()->triggeredObjects = {Handle<Node>(dialog)};

    Text* clock = nullptr;
    Node* hud = Hud(ui, "IntruderHud", "Stop the intruder", &clock, 150.f);
    Node* bar = kit::MakeRect(hud, "Capture", Vec2(0.5f, 0.f), Vec2(0.f, 14.f), Vec2(300.f, 22.f));
    bar->AddComponent<Image>()->color = kit::kRaised;
    Image* fill =
        kit::MakeImage(bar, "Fill", Vec2(0.f, 0.5f), Vec2(0.f), Vec2(300.f, 22.f), kit::kAccent);
    Text* captureLeft =
        kit::MakeText(bar, "Seconds", "", Vec2(0.5f), Vec2(0.f), Vec2(300.f, 22.f), 16, kit::kInk);
    bar->SetActive(false);
    Node* finish = kit::MakeModal(ui, "IntruderResult");
    Node* panel = kit::MakePanel(finish, "Panel", Vec2(0.5f), Vec2(0.f), Vec2(600.f, 320.f));
    Text* ok = Title(panel, "Intruder stopped!", -46.f, 36);
    ok->color = kGoalColor;
    Text* bad = Title(panel, "The intruder got away", -46.f, 36);
    bad->color = kit::kDanger;
    Text* left =
        kit::MakeText(panel, "TimeLeft", "", Vec2(0.5f), Vec2(0.f, 20.f), Vec2(540.f, 50.f), 26);
    kit::MakeText(panel, "Label", "left on the clock", Vec2(0.5f), Vec2(0.f, -20.f),
                  Vec2(540.f, 30.f), 20, kit::kMuted);
    Button* close = kit::MakeButton(panel, "BtnOk", "OK", Vec2(0.5f, 0.f), Vec2(0.f, 34.f),
                                    Vec2(220.f, 64.f), kit::ButtonStyle::Primary);
    kit::Bind(close, root, "SetMissionActive", false);
    finish->AddComponent<BackButton>()->button = Handle<Button>(close);
    finish->AddComponent<FocusOnShow>()->firstSelected = Handle<Node>(close->node());

    auto* m = root->AddComponent<StopIntruderMission>();
    m->missionName = "Stop the intruder";
    m->intruder = Handle<AiDriver>(thief);
    // A braked car on its springs never reads quite 0 km/h.
    m->speedTreshold = 0.5f;
    m->timerText = Handle<Text>(clock);
    m->defaultTimerColor = kit::kPaper;
    m->warningTimerColor = kit::kDanger;
    m->objctivesGUI = Handle<Node>(hud);
    m->finishGUI = Handle<Node>(finish);
    m->successGUI = Handle<Node>(ok->node());
    m->failureGUI = Handle<Node>(bad->node());
    m->finalTimeText = Handle<Text>(left);
    m->progressBar = Handle<Node>(bar);
    m->progress = Handle<RectTransform>(fill->node()->GetComponent<RectTransform>());
    m->progressText = Handle<Text>(captureLeft);
    m->objectsToActivate = {Handle<Node>(arrow), Handle<Node>(finish)};
    m->objectToDisable = {Handle<Node>(start)};
    fill->node()->GetComponent<RectTransform>()->pivot = Vec2(0.f, 0.5f);
    m->defaultProgress = Vec2(300.f, 22.f);
    hud->SetActive(false);
    finish->SetActive(false);
    auto* pullOver = thief->node()->AddComponent<IntruderPullOver>();
    pullOver->mission = Handle<StopIntruderMission>(m);
    pullOver->pullOverDistance = 30.f;
    pullOver->pullOverSeconds = 6.f;  // a chase, not a tap on the bumper at the start
    Node* ahead = Node::Create("IntruderChasePoint", missions);
    auto* follow = ahead->AddComponent<FollowNode>();
    follow->target = Handle<Node>(thief->node());
    follow->offset = Vec3(0.f, 0.f, 40.f);
    follow->offsetAlongTarget = true;
    out.intruderChasePoint = Handle<Node>(ahead);
    root->SetActive(true);
    out.intruder = Handle<StopIntruderMission>(m);
    out.intruderStart = Handle<Node>(start);
}

void BuildRace(Node* places, Node* missions, Node* ui, Node* main, Built& out) {
    Node* entrancePlace = places->Find("RaceEntrance_1");
    Node* gates = places->Find("RaceCheckpoints_1");
    if (!entrancePlace || !gates) {
        Log::Error("Missions: race left out, the town has no \"{}\"",
                   entrancePlace ? "RaceCheckpoints_1" : "RaceEntrance_1");
        return;
    }
    auto cars = OtherCars();
    const Vec3 e = entrancePlace->position();
    // The race runs from the entrance towards the first gate, whichever way the entrance's own
    // lane runs.
    Vec3 f = entrancePlace->forward();
    if (gates->childCount() > 0) {
        Vec3 d = gates->GetChild(0)->position() - e;
        d.y = 0.f;
        if (glm::length(d) > 1.f) f = glm::normalize(d);
    }
    const Quat facing = Facing(f);

    Node* root = Node::Create("Races", missions);
    Node* entrance = Marker(root, "RaceEntrance_1", e, facing, kRaceColor, Vec3(10.f, 4.f, 10.f));
    auto* info = entrance->AddComponent<RaceInfo>();
    info->raceName = "Ring Road";
    info->laps = 2;

    // The grid behind the entrance in single file, the player on pole.
    std::vector<Handle<Node>> grid;
    const Vec3 slots[] = {e - f * 16.f, e - f * 27.f, e - f * 38.f, e - f * 49.f};
    for (size_t i = 0; i < std::size(slots); ++i) {
        Node* s = Node::Create(fmt::format("Grid_{}", i + 1), root);
        s->SetPosition(slots[i] + Vec3(0.f, 0.4f, 0.f));
        s->SetRotation(facing);
        grid.emplace_back(s);
    }
    info->spawnPoint = grid.front();

    // The chain: the town's gates round the ring, then the finish line at the entrance.
    Node* tracks = Node::Create("RaceTracks", root);
    auto* cp = tracks->AddComponent<CpController>();
    Node* layout = Node::Create("Layout_1", tracks);
    Node* chainNode = Node::Create("Checkpoints", layout);
    auto* chain = chainNode->AddComponent<Checkpoints>();
    chain->main = Handle<Node>(main);
    // Each gate faces the way the race runs through it (from the gate before towards the one
    // after), whichever lane the town's marker stands on; the finish line closes the lap.
    std::vector<Vec3> at;
    for (int i = 0; i < gates->childCount(); ++i) at.push_back(gates->GetChild(i)->position());
    at.push_back(e + f * 6.f);
    const size_t n = at.size();
    std::vector<Vec3> along(n);
    for (size_t i = 0; i < n; ++i) {
        Vec3 d = at[(i + 1) % n] - at[(i + n - 1) % n];
        d.y = 0.f;
        along[i] = glm::length(d) > 1e-3f ? glm::normalize(d) : f;
    }
    along[n - 1] = f;
    for (size_t i = 0; i < n; ++i)
        chain->checkpoints.emplace_back(
            Gate(chainNode, i + 1 == n ? std::string("Finish") : fmt::format("Gate_{}", i + 1),
                 at[i], Facing(along[i]), 14.f));
    cp->levels = {Handle<Node>(layout)};
    layout->SetActive(false);

    // The opponents' line: along the lanes from the grid through every gate and round again.
    // One closed loop through every gate along the lanes, turned to begin where the grid is,
    // so a driver that follows it round never doubles back to the start.
    std::vector<Vec3> line{at[n - 1]};
    for (size_t i = 0; i < n; ++i)
        AppendRoute(line, line.back(), along[(i + n - 1) % n], at[i], along[i]);
    if (line.size() > 1 && glm::length(line.back() - line.front()) < 0.5f) line.pop_back();
    size_t nearest = 0;
    for (size_t i = 0; i < line.size(); ++i)
        if (glm::length(line[i] - slots[0]) < glm::length(line[nearest] - slots[0])) nearest = i;
    std::rotate(line.begin(), line.begin() + long(nearest), line.end());

    auto* race = main->AddComponent<RaceController>();
    race->entrances = {Handle<RaceInfo>(info)};
    race->tracks = Handle<CpController>(cp);
    race->racingLines = {line};
    race->grid = grid;
    race->opponentNames = {"Mara", "Oskar", "Lene"};
    const float speeds[] = {58.f, 62.f, 66.f};
    for (int i = 0; i < 3 && !cars.empty(); ++i) {
        AiDriver* d =
            AiCar(root, *cars[size_t(i + 1) % cars.size()], fmt::format("Racer_{}", i + 1),
                  slots[i + 1], entrancePlace->rotation(), 31u + uint32_t(i));
        if (!d) continue;
        d->targetSpeed = speeds[i];
        // Racers do not brake for one another: two cars each waiting for the other would stand
        // for good; a bump is part of racing and a car that is stuck gets itself out.
        d->obstacleMask &= ~((1u << Layers::Car) | (1u << Layers::Player));
        race->opponents.emplace_back(d);
    }
    if (race->opponents.size() < 3)
        Log::Warning("Missions: the race has {} opponents instead of 3", race->opponents.size());

    Node* dialog =
        kit::MakePanel(ui, "RaceDialog", Vec2(0.5f, 0.f), Vec2(0.f, 240.f), Vec2(600.f, 270.f));
    Text* name = Title(dialog, "Race", -36.f);
    Text* laps = kit::MakeText(dialog, "Laps", "", Vec2(0.5f, 1.f), Vec2(-120.f, -86.f),
                               Vec2(120.f, 40.f), 30, kit::kAccent);
    laps->fontStyle = FontStyle::Bold;
    kit::MakeText(dialog, "LapsLabel", "laps", Vec2(0.5f, 1.f), Vec2(-40.f, -86.f),
                  Vec2(80.f, 40.f), 22, kit::kMuted);
    Text* best = kit::MakeText(dialog, "Best", "", Vec2(0.5f, 1.f), Vec2(130.f, -86.f),
                               Vec2(260.f, 40.f), 22, kit::kMuted);
    kit::MakeText(dialog, "Message", "Three drivers from town against you, round the ring road.",
                  Vec2(0.5f, 1.f), Vec2(0.f, -134.f), Vec2(540.f, 40.f), 20, kit::kMuted);
    Button* go =
        kit::MakeButton(dialog, "BtnStartRace", "Race", Vec2(0.5f, 0.f), Vec2(-120.f, 30.f),
                        Vec2(220.f, 60.f), kit::ButtonStyle::Primary, art::InterfaceArt::ICON_FLAG);
    kit::Bind(go, main, "OnBtnStartRace");
    Button* later = kit::MakeButton(dialog, "BtnLater", "Not now", Vec2(0.5f, 0.f),
                                    Vec2(120.f, 30.f), Vec2(200.f, 60.f));
    later->onClick.AddListener([p = Handle<Node>(dialog)] {
        if (Node* n = p.Get()) n->SetActive(false);
    });
    dialog->AddComponent<BackButton>()->button = Handle<Button>(later);
    dialog->AddComponent<FocusOnShow>()->firstSelected = Handle<Node>(go->node());
    auto* holder = dialog->AddComponent<RaceInfoHolder>();
    holder->raceNameText = Handle<Text>(name);
    holder->lapsText = Handle<Text>(laps);
    // The best time comes from the save store each time the panel opens.
    info->onRaceEnter.AddListener([b = Handle<Text>(best)](RaceInfo* i) {
        if (Text* t = b.Get(); t && i) {
            const float s = RaceController::BestTime(*i);
            t->text = s > 0.f ? "Best " + RaceTimeText(s) : std::string("No best time yet");
        }
    });
    dialog->SetActive(false);

    Node* hud =
        kit::MakePanel(ui, "RaceHud", Vec2(0.5f, 1.f), Vec2(0.f, -165.f), Vec2(520.f, 96.f));
    auto column = [&](const char* label, float x, Text** value) {
        kit::MakeText(hud, fmt::format("{}Label", label), label, Vec2(0.5f, 1.f), Vec2(x, -20.f),
                      Vec2(160.f, 26.f), 18, kit::kMuted);
        *value =
            kit::MakeText(hud, label, "", Vec2(0.5f, 1.f), Vec2(x, -60.f), Vec2(160.f, 44.f), 34);
        (*value)->fontStyle = FontStyle::Bold;
    };
    Text *lapT = nullptr, *posT = nullptr, *timeT = nullptr;
    column("Lap", -170.f, &lapT);
    column("Position", 0.f, &posT);
    column("Time", 170.f, &timeT);
    hud->SetActive(false);

    Node* messages =
        kit::MakeRect(ui, "RaceMessages", Vec2(0.5f), Vec2(0.f, 60.f), Vec2(10.f, 10.f));
    Text* count = kit::MakeText(messages, "Countdown", "", Vec2(0.5f), Vec2(0.f),
                                Vec2(300.f, 160.f), 120, kit::kAccent);
    count->fontStyle = FontStyle::Bold;
    auto* grow = count->node()->AddComponent<ExpandingMessages>();
    grow->speed = 0.5f;
    grow->lifeTime = 0.95f;
    grow->color = kit::kAccent;
    count->node()->SetActive(false);
    Text* note = kit::MakeText(messages, "Note", "", Vec2(0.5f), Vec2(0.f), Vec2(500.f, 50.f), 30);
    note->fontStyle = FontStyle::Bold;
    auto* rise = note->node()->AddComponent<FloatingMessages>();
    rise->speed = 60.f;
    rise->lifeTime = 1.2f;
    note->node()->SetActive(false);

    Node* result = kit::MakeModal(ui, "RaceResult");
    Node* panel = kit::MakePanel(result, "Panel", Vec2(0.5f), Vec2(0.f), Vec2(640.f, 460.f));
    Text* title = Title(panel, "", -46.f, 36);
    Text* table = kit::MakeText(panel, "Standings", "", Vec2(0.5f, 1.f), Vec2(0.f, -196.f),
                                Vec2(440.f, 200.f), 24);
    table->alignment = TextAnchor::UpperLeft;
    Text* bestLine = kit::MakeText(panel, "Best", "", Vec2(0.5f, 0.f), Vec2(0.f, 110.f),
                                   Vec2(560.f, 36.f), 22, kit::kAccent);
    Button* again =
        kit::MakeButton(panel, "BtnRaceAgain", "Race again", Vec2(0.5f, 0.f), Vec2(-130.f, 30.f),
                        Vec2(240.f, 64.f), kit::ButtonStyle::Primary, art::InterfaceArt::ICON_FLAG);
    kit::Bind(again, main, "OnBtnRestartRace");
    Button* ride = kit::MakeButton(panel, "BtnFreeRide", "Free ride", Vec2(0.5f, 0.f),
                                   Vec2(130.f, 30.f), Vec2(240.f, 64.f),
                                   kit::ButtonStyle::Secondary, art::InterfaceArt::ICON_FREE_RIDE);
    kit::Bind(ride, main, "OnBtnFreeRide");
    result->AddComponent<BackButton>()->button = Handle<Button>(ride);
    result->AddComponent<FocusOnShow>()->firstSelected = Handle<Node>(again->node());
    result->SetActive(false);

    race->entranceUI = Handle<Node>(dialog);
    race->hudUI = Handle<Node>(hud);
    race->lapText = Handle<Text>(lapT);
    race->positionText = Handle<Text>(posT);
    race->timeText = Handle<Text>(timeT);
    race->resultUI = Handle<Node>(result);
    race->resultTitle = Handle<Text>(title);
    race->resultTable = Handle<Text>(table);
    race->bestTimeText = Handle<Text>(bestLine);
    race->countdownTemplate = Handle<Node>(count->node());
    race->floatingTemplate = Handle<Node>(note->node());
    race->messageParent = Handle<Node>(messages);
    out.race = Handle<RaceController>(race);
}

std::string TimeLeftText(float seconds) {
    return seconds >= 0.f ? fmt::format("{:.1f}", seconds) : std::string("-");
}

}  // namespace

void AddLevelMissions(Node* town, Node* canvas, GameController3* level) {
    Node* places = kit::FindBelow(town, "MissionPlaces");
    if (!places) {
        Log::Error("Missions: the town has no \"MissionPlaces\"; the level has no missions");
        return;
    }
    Node* main = level ? level->node() : Node::FindWithTag(Constants::MAIN_TAG);
    // Timed returns run here while a mission's own node is off.
    Node* missions = Node::Create("Missions");
    missions->tag = "Missions";  // scripts reach it: send Missions StartMission escort
    missions->AddComponent<RoutineHost>();
    Node* ui = canvas ? kit::MakeFill(canvas, "MissionsCanvas") : nullptr;
    if (!ui) {
        Log::Error("Missions: no canvas for the missions' panels; the level has no missions");
        return;
    }
    Built built;
    BuildFreight(places, missions, ui, level, built);
    BuildEscort(places, missions, ui, level, built);
    BuildIntruder(places, missions, ui, built);
    if (main)
        BuildRace(places, missions, ui, main, built);
    else
        Log::Error("Missions: race left out, the level has no main object (tagged \"MAIN\")");

    auto* director = missions->AddComponent<MissionDirector>();
    director->freight = built.freight;
    director->escort = built.escort;
    director->intruder = built.intruder;
    director->race = built.race;
    director->freightStart = built.freightStart;
    director->escortStart = built.escortStart;
    director->intruderStart = built.intruderStart;
    director->intruderChasePoint = built.intruderChasePoint;

    Handle<MissionDirector> d(director);
    Trace::AddField("mission", [d] { return d ? d->ReportedName() : std::string("none"); });
    Trace::AddField("state", [d] {
        return d ? MissionStateName(d->StateOf(d->ReportedName())) : std::string("idle");
    });
    Trace::AddField("time_left", [d] {
        return d ? TimeLeftText(d->TimeLeftOf(d->ReportedName())) : std::string("-");
    });
}

}  // namespace vorn
