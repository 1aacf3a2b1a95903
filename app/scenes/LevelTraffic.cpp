#include "app/scenes/LevelTraffic.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "app/SceneKit.h"
#include "app/Trace.h"
#include "app/cars/CarTemplates.h"
#include "content/art/StreetArt.h"
#include "content/art/TownArt.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "platform/path/PathMover.h"
#include "world/CanvasBillboard.h"
#include "world/ColliderDeletor.h"
#include "world/MovingTexture.h"
#include "world/RoadGraph.h"
#include "world/TVImageChanger.h"
#include "world/TrafficCollision.h"
#include "world/TrafficWheel.h"
#include "world/destroyAfter.h"
#include "world/svetofor.h"

namespace vorn {
namespace {

using art::StreetArt;

// The catalogue's everyday cars; the police car and the coupe stay the player's.
constexpr const char* kTrafficModels[] = {"sedan", "hatchback", "van", "pickup"};

// Plain street colours, a little duller than the garage's.
constexpr Color kTrafficPaints[] = {
    {0.82f, 0.82f, 0.80f, 1.f}, {0.55f, 0.57f, 0.60f, 1.f}, {0.20f, 0.22f, 0.26f, 1.f},
    {0.22f, 0.30f, 0.46f, 1.f}, {0.58f, 0.20f, 0.18f, 1.f}, {0.74f, 0.68f, 0.52f, 1.f},
    {0.27f, 0.40f, 0.33f, 1.f},
};

// Makes a new material on each call, even for a repeated name, so callers keep the pointer and
// hand it to every renderer that should share it.
MaterialPtr Lit(const std::string& name, const Color& c, float gloss) {
    auto m = Material::Create("Vorn/Lit", name);
    m->SetColor(c);
    m->SetFloat("_Glossiness", gloss);
    return m;
}

// A part of the model: the garage model's mesh (and materials unless given) at its place.
Node* CopyPart(const Node& from, Node* parent, std::vector<MaterialPtr> materials = {}) {
    // A node without a renderer or mesh gives null and creates nothing, so callers can pass
    // optional parts but must check before using the result.
    auto* r = from.GetComponent<MeshRenderer>();
    if (!r || !r->mesh) return nullptr;
    Node* n = Node::Create(from.name, parent);
    // Only the part's own local transform is carried over. Transforms of its ancestors in the
    // model are not, so the new parent has to stand for the same frame.
    n->localPosition = from.localPosition;
    n->localRotation = from.localRotation;
    n->localScale = from.localScale;
    auto* copy = n->AddComponent<MeshRenderer>();
    copy->mesh = r->mesh;
    copy->SetSharedMaterials(materials.empty() ? r->sharedMaterials() : std::move(materials));
    return n;
}

// Bit mixer that turns neighbouring inputs into unrelated-looking values. Every step is reversible
// in 32 bits, so different inputs never collide; an input of 0 stays 0.
uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

std::vector<MaterialPtr>& TrafficPaints() {
    // Built once on the first call and kept for the rest of the program. Cars of the same paint
    // share one material, so changing it on one changes it on all of them.
    static std::vector<MaterialPtr> paints = [] {
        std::vector<MaterialPtr> v;
        for (const Color& c : kTrafficPaints) v.push_back(Lit("Traffic Paint", c, 0.45f));
        return v;
    }();
    return paints;
}

// ---- street props ---------------------------------------------------------------------------

// A knocked-over post leaves its broken-off foot behind: a copy of the post cut down to a stump,
// decoration only (the colliders the copy brought along go, so cars drive over it). The fallen
// post itself is cleared from the road a while later, so the bodies of a night of knocking
// posts over do not pile up in the physics.
constexpr float kStumpShare = 0.12f;       // of the post's height
constexpr float kClearFallenAfter = 30.f;  // seconds

void LeaveStump(Node& post) {
    Node* stump = Node::Instantiate(post, post.parent());
    stump->name = post.name + " Stump";
    stump->localPosition = post.localPosition;
    stump->localRotation = post.localRotation;
    stump->localScale = post.localScale * Vec3(1.f, kStumpShare, 1.f);
    for (svetofor* s : stump->GetComponents<svetofor>()) Node::Destroy(s);
    stump->AddComponent<ColliderDeletor>();
    post.AddComponent<destroyAfter>()->destroyTime = kClearFallenAfter;
}

void AddFallingTrafficLights(Node* town) {
    Node* lights = kit::FindBelow(town, "TrafficLights");
    if (!lights) return;
    for (int i = 0; i < lights->childCount(); ++i) {
        Node* post = lights->GetChild(i);
        auto* s = post->GetComponent<svetofor>();
        if (!s) s = post->AddComponent<svetofor>();
        s->onKnocked = LeaveStump;
    }
}

// Screens beside a few street lamps, facing the road, all showing the same loop of pictures.
void AddScreens(Node* town) {
    Node* lamps = kit::FindBelow(town, "StreetLamps");
    if (!lamps || lamps->childCount() == 0) return;
    StreetArt::RegisterShaders();
    Node* group = Node::Create("StreetScreens", town);
    auto* changer = group->AddComponent<TVImageChanger>();
    changer->sprites = StreetArt::ScreenPictures();
    changer->fadeSeconds = 0.6f;
    changer->holdSeconds = 4.f;

    auto stand = StreetArt::ScreenStand();
    auto panel = StreetArt::Panel(StreetArt::kScreenWidth, StreetArt::kScreenHeight);
    auto band = StreetArt::Band(StreetArt::kScreenWidth, StreetArt::kBandHeight, 6.f);
    auto frame = Lit("Screen Frame", Color(0.16f, 0.17f, 0.19f, 1.f), 0.3f);
    auto picture = Material::Create("Vorn/Unlit", "Screen Picture");
    auto bandMaterial = Material::Create("Vorn/Scrolling", "Screen Band");
    bandMaterial->SetTexture("_AlbedoTex", StreetArt::BandTexture());

    // One by the lamp nearest each start point, so the player meets them early, and the rest
    // spread over the town.
    std::vector<Node*> at;
    // Ignores null and lamps already chosen, so a lamp near two start points, or picked again by
    // the spread below, gets one screen. Order is kept, so lamps near start points get the lowest
    // screen numbers.
    auto take = [&](Node* lamp) {
        if (lamp && std::find(at.begin(), at.end(), lamp) == at.end()) at.push_back(lamp);
    };
    if (Node* points = kit::FindBelow(town, "SinglePlayerSpawnPoints"))
        for (int i = 0; i < points->childCount(); ++i) {
            Vec3 p = points->GetChild(i)->position();
            Node* best = nullptr;
            for (int k = 0; k < lamps->childCount(); ++k) {
                Node* l = lamps->GetChild(k);
                // The strict comparison keeps the earlier lamp when two are equally near.
                if (!best || glm::distance(l->position(), p) < glm::distance(best->position(), p))
                    best = l;
            }
            take(best);
        }
    const int spread = 6;
    // Takes the middle lamp of each of six equal runs: 40 lamps give a stride of 6 and indices 3,
    // 9, 15, 21, 27 and 33. With fewer than six lamps the stride is held at 1 and the index is
    // clamped: 4 lamps give 0, 1, 2, 3, 3, 3, and the repeats are dropped by take.
    const int stride = std::max(1, lamps->childCount() / spread);
    for (int i = 0; i < spread; ++i)
        take(lamps->GetChild(std::min(i * stride + stride / 2, lamps->childCount() - 1)));
    for (size_t i = 0; i < at.size(); ++i) {
        Node* lamp = at[i];
        Node* s = Node::Create("Screen_" + std::to_string(i + 1), group);
        // Along the pavement from the lamp, facing the road the lamp reaches over and turned
        // a little towards the cars coming along the near lane (they keep to the right, so
        // they drive with this pavement on their right).
        const Vec3 f = lamp->forward();
        // The lamp's forward turned a quarter circle in the ground plane: (0, 0, 1) becomes (1, 0,
        // 0).
        const Vec3 along(f.z, 0.f, -f.x);
        // A world position goes into a local one, which holds only while the town and the group
        // have no offset, rotation or scale of their own.
        s->localPosition = lamp->position() + lamp->right() * 6.f - f * 0.4f;
        // Subtracting 0.6 of the sideways vector turns the screen by atan(0.6), about 31 degrees.
        // The sum is longer than 1, so it is normalized before it is used as a look direction.
        s->localRotation = glm::quatLookAtLH(glm::normalize(f - along * 0.6f), Vec3(0, 1, 0));
        s->layer = Layers::Prop;
        auto* r = s->AddComponent<MeshRenderer>();
        r->mesh = stand;
        r->SetSharedMaterial(frame);
        // Only the two legs are solid, from the ground up to the screen's lower edge; the picture
        // and band get no collider.
        for (float x : {-0.35f, 0.35f}) {
            auto* leg = s->AddComponent<BoxCollider>();
            leg->center =
                Vec3(x * StreetArt::kScreenWidth, StreetArt::kScreenBottom * 0.5f, -0.12f);
            leg->size = Vec3(0.2f, StreetArt::kScreenBottom, 0.2f);
        }
        Node* face = Node::Create("Picture", s);
        face->localPosition =
            Vec3(0.f, StreetArt::kScreenBottom + StreetArt::kScreenHeight * 0.5f, 0.f);
        face->layer = Layers::Prop;
        auto* fr = face->AddComponent<MeshRenderer>();
        fr->mesh = panel;
        fr->castShadows = false;
        fr->SetSharedMaterial(picture);
        TVHolder tv;
        // The changer works on the renderers in this list, so a screen has to be added here to
        // take part in the shared loop.
        tv.screen = Handle<MeshRenderer>(fr);
        changer->televisors.push_back(tv);

        Node* ticker = Node::Create("Band", s);
        // Puts the band's top edge 0.06 below the picture's lower edge.
        ticker->localPosition =
            Vec3(0.f, StreetArt::kScreenBottom - StreetArt::kBandHeight * 0.5f - 0.06f, 0.f);
        ticker->layer = Layers::Prop;
        auto* br = ticker->AddComponent<MeshRenderer>();
        br->mesh = band;
        br->castShadows = false;
        br->SetSharedMaterial(bandMaterial);
        ticker->AddComponent<MovingTexture>()->scrollSpeed = 0.25f;
    }
}

// A round fuel sign on a pole at each station's roadside corner, turned to the camera.
void AddStationSigns(Node* town, Node* camera) {
    Node* stations = kit::FindBelow(town, "GasStations");
    if (!stations) return;
    auto disc = StreetArt::Panel(2.4f, 2.4f);
    auto box = art::TownArt::UnitBox();
    auto pole = Lit("Sign Pole", Color(0.3f, 0.32f, 0.35f, 1.f), 0.4f);
    auto face = Material::Create("Vorn/Transparent", "Fuel Sign");
    face->SetMainTexture(StreetArt::FuelSign());
    face->SetFloat("_Glossiness", 0.1f);
    for (int i = 0; i < stations->childCount(); ++i) {
        Node* st = stations->GetChild(i);
        // Station frame: +z away from the road, whose edge runs along z = -15.
        Node* post = Node::Create("FuelSignPost", st);
        post->localPosition = Vec3(-20.5f, 0.f, -13.f);
        post->layer = Layers::Prop;
        Node* column = Node::Create("Column", post);
        column->localScale = Vec3(0.2f, 5.4f, 0.2f);
        column->layer = Layers::Prop;
        auto* cr = column->AddComponent<MeshRenderer>();
        cr->mesh = box;
        cr->SetSharedMaterial(pole);
        auto* cc = column->AddComponent<BoxCollider>();
        cc->center = Vec3(0.f, 0.5f, 0.f);
        Node* sign = Node::Create("FuelSign", post);
        sign->localPosition = Vec3(0.f, 6.4f, 0.f);
        sign->layer = Layers::Prop;
        auto* sr = sign->AddComponent<MeshRenderer>();
        sr->mesh = disc;
        sr->castShadows = false;
        sr->SetSharedMaterial(face);
        auto* turn = sign->AddComponent<CanvasBillboard>();
        turn->lookTransform = Handle<Node>(camera);
    }
}

// ---- traffic cars ---------------------------------------------------------------------------

// Names the car models give their parts.
constexpr const char* kBodyParts[] = {"Windows", "Trim", "HeadLamps", "TailLamps"};

}  // namespace

// Returns null, with a warning, if the model or its body mesh is missing. Any template returned
// has a "Body" child with a renderer, which AddTraffic relies on; windows, lamps, mirrors and
// wheels are optional.
NodeTemplate MakeTrafficCarTemplate(const std::string& carId) {
    NodeTemplate model = CarTemplates::Build(carId, false);
    if (!model) {
        Log::Warning("Traffic: no car model \"{}\"", carId);
        return nullptr;
    }
    Node* body = model->Find("Body");
    auto* bodyRenderer = body ? body->GetComponent<MeshRenderer>() : nullptr;
    if (!bodyRenderer || !bodyRenderer->mesh) {
        Log::Warning("Traffic: the car model \"{}\" has no body", carId);
        return nullptr;
    }
    NodeTemplate root = Node::CreateTemplate("TrafficCar " + carId);
    Node* car = root.get();
    car->layer = Layers::Traffic;
    // The paint replaces the first slot only: the others are the wheel wells and the mirror arms.
    auto repainted = [](const Node& part) {
        // Works on a copy of the list, so the garage model keeps its own materials. The first
        // paint is only a default, replaced for each car in AddTraffic.
        std::vector<MaterialPtr> slots = part.GetComponent<MeshRenderer>()->sharedMaterials();
        if (!slots.empty()) slots[0] = TrafficPaints().front();
        return slots;
    };
    CopyPart(*body, car, repainted(*body));
    for (const char* name : kBodyParts)
        if (Node* part = model->Find(name)) CopyPart(*part, car);
    // The renderer is checked first because repainted dereferences it. The copy becomes a direct
    // child called "Mirrors", the name AddTraffic looks for.
    if (Node* mirrors = model->Find("Extras/Mirrors"))
        if (mirrors->GetComponent<MeshRenderer>()) CopyPart(*mirrors, car, repainted(*mirrors));

    // The first wheel set, each wheel spinning about its axle: left wheels are turned round,
    // so their axle points the other way.
    Node* wheelsNode = Node::Create("Wheels", car);
    std::vector<Handle<TrafficWheel>> wheels;
    Node* sets = model->Find("Wheels");
    // With no wheel set this is null and the loop below is skipped, leaving a car without wheels.
    Node* set = sets && sets->childCount() > 0 ? sets->GetChild(0) : nullptr;
    for (int i = 0; set && i < set->childCount(); ++i) {
        Node* w = CopyPart(*set->GetChild(i), wheelsNode);
        if (!w) continue;
        auto* spin = w->AddComponent<TrafficWheel>();
        bool left = w->localPosition.x < 0.f;
        spin->wheelDirection = Vec3(left ? -1.f : 1.f, 0.f, 0.f);
        wheels.emplace_back(spin);
    }

    const Bounds& b = bodyRenderer->mesh->bounds();
    auto* solid = car->AddComponent<BoxCollider>();
    // Raising the centre by 0.1 and cutting the height by 0.2 trims only the underside: a body
    // from 0.3 to 1.5 gets a box from 0.5 to 1.5. The mesh bounds are used in the car's frame, so
    // Body is expected to sit at the car's origin.
    solid->center = b.center() + Vec3(0.f, 0.1f, 0.f);
    solid->size = b.size() - Vec3(0.f, 0.2f, 0.f);
    auto* rb = car->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    rb->mass = 1200.f;
    auto* mover = car->AddComponent<PathMover>();
    mover->followRoads = true;
    mover->acceleration = 7.f;
    mover->lookAhead = 3.f;

    // The forward sensor: a lane-wide box from the nose, long enough to stop in from full
    // speed (10 m/s at 7 m/s^2 takes 7.1 m).
    Node* sensor = Node::Create("Sensor", car);
    sensor->layer = Layers::Traffic;
    auto* zone = sensor->AddComponent<BoxCollider>();
    zone->isTrigger = true;
    const float reach = 9.f;
    zone->size = Vec3(std::min(b.size().x, 1.7f), 1.2f, reach);
    // Spans from 0.2 to 9.2 ahead of the nose and from 0.3 to 1.5 in height. The gap keeps the box
    // off the car's own collider, which is on a layer the sensor looks for.
    zone->center = Vec3(0.f, 0.9f, b.max.z + reach * 0.5f + 0.2f);
    auto* eyes = sensor->AddComponent<TrafficCollision>();
    eyes->trafficWheels = wheels;
    eyes->collisionMask =
        Layers::Mask(Layers::Player) | Layers::Mask(Layers::Car) | Layers::Mask(Layers::Traffic);
    // Must come after all children are created, since CopyPart leaves the layer unset and the
    // collision rules in AddTraffic go by layer.
    car->Visit([](const Node& n) {
        const_cast<Node&>(n).layer = Layers::Traffic;
        return true;
    });
    return root;
}

// Returns the node holding the cars, or null if there are no roads or no usable model. The holder
// may be empty or hold fewer cars than asked for.
Node* AddTraffic(Node* town, const TrafficSettings& settings) {
    RoadGraph* roads = RoadGraph::Current();
    if (!roads || roads->nodes.empty()) {
        Log::Warning("Traffic: the town has no roads; no traffic");
        return nullptr;
    }
    std::vector<NodeTemplate> models;
    for (const char* id : kTrafficModels)
        if (auto t = MakeTrafficCarTemplate(id)) models.push_back(std::move(t));
    if (models.empty()) return nullptr;

    // Kinematic cars need no contact with the ground or the houses, and their sensors would
    // only wade through the road's triangles.
    auto& physics = PhysicsWorld::Get();
    // This changes the physics world's layer table, so it affects everything on the Traffic layer
    // and stays in force after the call.
    for (int layer : {Layers::Road, Layers::Building, Layers::Water})
        physics.SetLayerCollision(Layers::Traffic, layer, false);

    // Starting places: straight lane nodes, spread out, away from where the player may start.
    std::vector<Vec3> starts;
    if (Node* points = kit::FindBelow(town, "SinglePlayerSpawnPoints"))
        for (int i = 0; i < points->childCount(); ++i)
            starts.push_back(points->GetChild(i)->position());
    std::vector<int> candidates;
    for (int i = 0; i < int(roads->nodes.size()); ++i) {
        const RoadNode& n = roads->nodes[size_t(i)];
        // Also drops dead ends, so the first successor can be read without a check when the car is
        // turned along its lane.
        if (n.next.size() != 1) continue;
        const RoadNode& next = roads->nodes[size_t(n.next[0])];
        if (next.next.size() != 1) continue;  // the lane ends in a junction right away
        candidates.push_back(i);
    }
    uint32_t rng = settings.seed ? settings.seed : 1u;
    // Fisher-Yates shuffle from the back. The loop stops at i = 1, so the modulo never divides by
    // zero, and empty or single-item lists pass through unchanged.
    for (size_t i = candidates.size(); i > 1; --i) {
        rng = Hash(rng + uint32_t(i));
        std::swap(candidates[i - 1], candidates[rng % i]);
    }
    std::vector<Vec3> placed;
    Node* holder = Node::Create("Traffic", town);
    int made = 0;
    for (int c : candidates) {
        if (made >= settings.cars) break;
        const Vec3 p = roads->nodes[size_t(c)].position;
        // True for an empty list, so the first car, or a town without start points, is not held
        // back.
        auto far = [&](const std::vector<Vec3>& list, float d) {
            return std::all_of(list.begin(), list.end(),
                               [&](const Vec3& q) { return glm::distance(p, q) >= d; });
        };
        // One pass is enough: placed only grows, so a candidate rejected now could not fit later.
        if (!far(placed, settings.spacing) || !far(starts, settings.clearOfStarts)) continue;
        Vec3 f = roads->nodes[size_t(roads->nodes[size_t(c)].next[0])].position - p;
        // Heading measured from +z towards +x: (0, 0, 1) gives 0 degrees and (1, 0, 0) gives 90.
        // Height is left out, so the car starts level even on a slope.
        float yaw = glm::degrees(std::atan2(f.x, f.z));
        // One hash per car decides its model, speed and paint. It uses the count of cars placed,
        // not the node index.
        uint32_t h = Hash(settings.seed * 977u + uint32_t(made));
        Node* car = Node::Instantiate(*models[h % models.size()], p, QuatFromEuler({0.f, yaw, 0.f}),
                                      holder);
        car->name = "TrafficCar_" + std::to_string(made + 1);
        auto* mover = car->GetComponent<PathMover>();
        // Setting the lowest bit keeps the seed from being zero.
        mover->seed = h | 1u;
        // The remainder runs from 0 to 999, so dividing by 999 reaches both ends of the range:
        // with speeds 6 to 10, a remainder of 333 gives about 7.33.
        mover->speed =
            settings.minSpeed + float(h % 1000u) / 999.f * (settings.maxSpeed - settings.minSpeed);
        if (Node* body = car->Find("Body"))
            body->GetComponent<MeshRenderer>()->SetSharedMaterial(
                TrafficPaints()[(h >> 10) % TrafficPaints().size()]);
        if (Node* mirrors = car->Find("Mirrors"))
            mirrors->GetComponent<MeshRenderer>()->SetSharedMaterial(
                car->Find("Body")->GetComponent<MeshRenderer>()->sharedMaterial());
        // Counted from 0 in placement order, so no two cars of this batch share a priority.
        car->GetComponentInChildren<TrafficCollision>()->priority = made;
        placed.push_back(p);
        ++made;
    }
    if (made < settings.cars) Log::Warning("Traffic: room for {} of {} cars", made, settings.cars);
    Log::Info("Traffic: {} cars on the roads", made);
    return holder;
}

namespace {
std::optional<uint32_t> levelTrafficSeed;
}  // namespace

void SetLevelTrafficSeed(std::optional<uint32_t> seed) {
    levelTrafficSeed = seed;
}

void AddLevelTraffic(Node* town, Node* camera) {
    if (!town) return;
    if (!camera) camera = Node::FindWithTag(Camera::MAIN_CAMERA_TAG);
    if (!camera) Log::Warning("Traffic: no camera for the gas station signs to face");
    TrafficSettings settings;
    if (levelTrafficSeed) settings.seed = *levelTrafficSeed;
    AddTraffic(town, settings);
    AddFallingTrafficLights(town);
    AddScreens(town);
    AddStationSigns(town, camera);
    // --trace: how many cars stand, and how many of them for the player.
    Trace::AddField("traffic", [] {
        int cars = 0, stopped = 0, forPlayer = 0;
        for (TrafficCollision* t : Node::FindObjectsOfType<TrafficCollision>()) {
            ++cars;
            stopped += t->Stopped() ? 1 : 0;
            forPlayer += t->StoppedForPlayer() ? 1 : 0;
        }
        if (cars == 0) return std::string();
        return fmt::format("cars:{},stopped:{},for_player:{}", cars, stopped, forPlayer);
    });
}

}  // namespace vorn
