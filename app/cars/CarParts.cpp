#include "app/cars/CarParts.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/cars/CarDesign.h"
#include "app/cars/CarTemplates.h"
#include "content/art/CarMeshes.h"
#include "content/art/MeshBuilder.h"
#include "content/art/PanelSounds.h"
#include "content/art/TuningPartMeshes.h"
#include "driving/DamageParts.h"
#include "engine/physics/Layers.h"
#include "engine/render/MeshRenderer.h"
#include "garage/CarPainter.h"
#include "garage/CarPartBehaviours.h"
#include "garage/CarPartCategory.h"
#include "garage/CarTuningController.h"
#include "garage/PaintObject.h"
#include "garage/TuningController.h"
#include "interactive/InteractiveObject.h"
#include "interactive/InteractiveThumb.h"

namespace vorn::cars {
namespace {

// The garage hides painting surfaces outside painting and shows their display copies; the copy
// draws the same mesh with the same materials and is painted (colour, decals) with the body.
void AddDisplayCopies(Node& car) {
    auto* painter = car.GetComponent<CarPainter>();
    for (PaintObject* surface : car.GetComponentsInChildren<PaintObject>(true)) {
        if (surface->ignorePainting) continue;
        Node* source = surface->node();
        auto* renderer = source->GetComponent<MeshRenderer>();
        // Without a renderer there is no mesh to copy, and without a parent there is nowhere to
        // put the copy.
        if (!renderer || !source->parent()) continue;
        Node* display = Node::Create(source->name + " Display", source->parent());
        // The copy is a sibling of its source, so the same local pose lays it exactly over the
        // original.
        display->localPosition = source->localPosition;
        display->localRotation = source->localRotation;
        display->localScale = source->localScale;
        auto* copy = display->AddComponent<MeshRenderer>();
        copy->mesh = renderer->mesh;
        copy->SetSharedMaterials(renderer->sharedMaterials());
        // The flag marks the copy as no painting surface of its own; the check at the top of this
        // loop would skip it.
        display->AddComponent<PaintObject>()->ignorePainting = true;
        if (painter) painter->renderers.emplace_back(copy);
    }
}

using art::CarMeshes;
using art::TuningPartMeshes;

// The body pieces a lowered car drops in a level (the wheels stay with the driving model).
constexpr const char* BODY_PIECES[] = {"Body",      "Windows", "Trim",       "HeadLamps",
                                       "TailLamps", "Extras",  "Plate Rear", "Plate Front",
                                       "LightBar",  "Kit"};

// The number is the car's position in the catalogue, so reordering the catalogue changes it. An id
// that is not found gives 0, the same as the first car.
int CarNumber(const std::string& id) {
    const auto& all = CarTemplates::All();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].carId == id) return int(i);
    return 0;
}

// Wraps one mesh in a template that a ReplaceablePart can hold. With null paint no material is set
// here.
NodeTemplate PieceTemplate(const std::string& name, std::shared_ptr<Mesh> mesh,
                           const MaterialPtr& paint) {
    auto t = Node::CreateTemplate(name);
    auto* r = t->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    if (paint) r->SetSharedMaterial(paint);
    return t;
}

// Creates a category node and numbers its parts in the order of the Add calls: in the front bumper
// category Stock is 0, Lip 1 and Splitter 2. Putting a new part between existing ones shifts every
// later index, so append new parts at the end.
class CategoryBuilder {
public:
    CategoryBuilder(Node& tuning, CarPartCategories category) {
        node = Node::Create(std::string(CategoryLabel(category)), &tuning);
        auto* c = node->AddComponent<CarPartCategory>();
        c->carPartCategoryName = category;
        // The parameter hides the field of the same name, hence this->.
        this->category = category;
    }
    Node* Add(const std::string& label, int price) {
        Node* part = Node::Create(label, node);
        auto* common = part->AddComponent<CommonPart>();
        common->carPartCategoryName = category;
        common->carPartIndex = count++;
        common->label = label;
        common->price = price;
        return part;
    }
    Node* node;
    CarPartCategories category;
    int count = 0;
};

// Turns a plain entry into one that brings a piece. An entry that never passes through here, such
// as "Stock" or "None", keeps only its label, index and price.
void Replaceable(Node* part, NodeTemplate piece, Node* mount, Node* chassis) {
    auto* r = part->AddComponent<ReplaceablePart>();
    r->tuningPart = std::move(piece);
    r->mountPoint = Handle<Node>(mount);
    r->chassis = Handle<Node>(chassis);
}

Node* Mount(Node* kit, const char* name, Vec3 at) {
    Node* m = Node::Create(name, kit);
    m->localPosition = at;
    return m;
}

// Rims sold in the shop: whole wheels made like the stock ones, hung on every wheel node (the
// nodes the driving model turns), so they spin and steer with them. The stock part keeps the
// wheel nodes' own renderers.
void AddWheelParts(Node& car, const Design& d, Node& tuning) {
    CategoryBuilder c(tuning, CarPartCategories::Wheels);
    std::vector<Handle<Node>> mounts;
    std::vector<Handle<MeshRenderer>> stock;
    std::vector<MaterialPtr> materials;
    if (Node* wheels = car.Find("Wheels"))
        for (auto& set : wheels->Children())
            for (auto& wheel : set->Children())
                if (auto* r = wheel->GetComponent<MeshRenderer>()) {
                    mounts.emplace_back(wheel.get());
                    stock.emplace_back(r);
                    if (materials.empty()) materials = r->sharedMaterials();
                }
    c.Add("Stock", 0)->AddComponent<OriginalPart>()->originalRenderers = stock;
    for (auto [label, style, price] : {std::tuple{"Blade", art::RimStyle::Blade, 650},
                                       std::tuple{"Star", art::RimStyle::Star, 800},
                                       std::tuple{"Deep", art::RimStyle::DeepDish, 950}}) {
        auto t = Node::CreateTemplate(std::string(label) + " Wheel");
        auto* r = t->AddComponent<MeshRenderer>();
        r->mesh = CarMeshes::Wheel(d.wheelRadius, d.wheelWidth, style);
        r->SetSharedMaterials(materials);
        auto* w = c.Add(label, price)->AddComponent<WheelPart>();
        w->wheelPart = std::move(t);
        w->mountPoints = mounts;
        w->rotation.assign(mounts.size(), Vec3(0.f));
    }
}

// The parts shop's categories, in category order (the stored digits depend on it): stock first
// and open, the rest bought. Pieces hang below "Kit" so a lowered body takes them along.
void AddTuningParts(Node& car, const Design& d, bool forGame) {
    const art::CarBodySpec& s = d.body;
    auto* locked = car.AddComponent<CarLocked>();
    locked->carIndex = CarNumber(d.id);
    Node* kit = Node::Create("Kit", &car);
    Node* tuning = Node::Create("Tuning", &car);
    tuning->tag = TuningController::TUNING_TAG;

    MaterialPtr paint;
    if (Node* mirrors = car.Find("Extras/Mirrors"))
        if (auto* r = mirrors->GetComponent<MeshRenderer>()) paint = r->sharedMaterial();
    const float halfL = s.length * 0.5f;
    const float frontW = CarMeshes::HalfWidthAt(s, 0.98f) * 2.f - 0.1f;
    const float rearW = CarMeshes::HalfWidthAt(s, 0.02f) * 2.f - 0.1f;
    Node* front =
        Mount(kit, "MountFront", {0.f, CarMeshes::BottomAt(s, 0.97f) - 0.01f, halfL - 0.1f});
    Node* rear =
        Mount(kit, "MountRear", {0.f, CarMeshes::BottomAt(s, 0.03f) - 0.01f, -halfL + 0.1f});
    const float sillFrom = CarMeshes::ZAt(s, d.axleRear) + d.wheelRadius + 0.05f;
    const float sillTo = CarMeshes::ZAt(s, d.axleFront) - d.wheelRadius - 0.05f;
    Node* sills = Mount(kit, "MountSills",
                        {0.f, CarMeshes::BottomAt(s, 0.5f) + 0.02f, 0.5f * (sillFrom + sillTo)});
    const float deck = d.bed ? 0.5f * (d.bedFrom + d.bedTo) : 0.04f;
    Node* boot = Mount(kit, "MountSpoiler",
                       {0.f, CarMeshes::TopAt(s, deck) - 0.01f, CarMeshes::ZAt(s, deck)});
    // A spoiler on a pickup sits on the cab's roof edge instead of the open bed.
    if (d.bed) boot->localPosition = {0.f, s.roofHeight - 0.02f, CarMeshes::ZAt(s, s.roofRear)};

    {
        CategoryBuilder c(*tuning, CarPartCategories::BumperFront);
        c.Add("Stock", 0);
        Replaceable(c.Add("Lip", 450),
                    PieceTemplate("Front Lip", TuningPartMeshes::FrontLip(frontW), paint), front,
                    kit);
        Replaceable(c.Add("Splitter", 700),
                    PieceTemplate("Splitter", TuningPartMeshes::Splitter(frontW), paint), front,
                    kit);
    }
    {
        CategoryBuilder c(*tuning, CarPartCategories::BumperRear);
        c.Add("Stock", 0);
        Replaceable(c.Add("Diffuser", 550),
                    PieceTemplate("Diffuser", TuningPartMeshes::Diffuser(rearW), paint), rear, kit);
    }
    {
        CategoryBuilder c(*tuning, CarPartCategories::Porog);
        c.Add("Stock", 0);
        Replaceable(c.Add("Skirts", 400),
                    PieceTemplate("Side Skirts",
                                  TuningPartMeshes::SideSkirts(
                                      CarMeshes::HalfWidthAt(s, 0.5f) - 0.01f, sillTo - sillFrom),
                                  paint),
                    sills, kit);
    }
    {
        CategoryBuilder c(*tuning, CarPartCategories::Spoyler);
        const float span = CarMeshes::HalfWidthAt(s, deck) * 1.7f;
        c.Add("None", 0);
        Replaceable(c.Add("Ducktail", 500),
                    PieceTemplate("Ducktail", TuningPartMeshes::Ducktail(span), paint), boot, kit);
        Replaceable(c.Add("Wing", 900), PieceTemplate("Wing", TuningPartMeshes::Wing(span), paint),
                    boot, kit);
    }
    // Lenses: a picture on the lamp model; the stock part puts the plain one back. A drivable
    // car's lamps take it into their lit and dark materials.
    for (auto [category, node, name, color, price] :
         {std::tuple{CarPartCategories::RearLights, "TailLamps", "Smoked",
                     Color(0.42f, 0.36f, 0.38f, 1.f), 250},
          std::tuple{CarPartCategories::HeadLights, "HeadLamps", "Xenon",
                     Color(0.66f, 0.82f, 1.f, 1.f), 300}}) {
        CategoryBuilder c(*tuning, category);
        Node* model = car.Find(node);
        auto lens = [&](Node* part, const Color& picture) {
            auto* t = part->AddComponent<TexturedPart>();
            t->tuningTexture = TuningPartMeshes::LensPicture(picture);
            t->texturingModel = Handle<Node>(model);
        };
        lens(c.Add("Stock", 0), Color::White());
        lens(c.Add(name, price), color);
    }
    {
        CategoryBuilder c(*tuning, CarPartCategories::LowRide);
        for (auto [label, drop, price] :
             {std::tuple{"Stock", 0.f, 0}, std::tuple{"Low", 0.04f, 350},
              std::tuple{"Slammed", 0.08f, 600}}) {
            auto* l = c.Add(label, price)->AddComponent<LengthSetting>();
            l->wheelDeltaPosY = drop;
            l->isGarage = !forGame;
            if (Node* wheels = car.Find("Wheels")) l->wheels.emplace_back(wheels);
            for (const char* piece : BODY_PIECES)
                if (Node* n = car.Find(piece)) l->carParts.emplace_back(n);
        }
    }
    {
        // Window film: its colour under the tint; the stock glass colour first.
        CategoryBuilder c(*tuning, CarPartCategories::Tinting);
        Color glass = palette::GLASS;
        if (auto* tc = car.GetComponent<CarTuningController>(); tc && tc->toner.material)
            glass = tc->toner.material->color();
        for (auto [label, film, price] : {std::tuple{"Stock", glass, 0},
                                          std::tuple{"Smoke", Color(0.03f, 0.03f, 0.04f, 1.f), 200},
                                          std::tuple{"Bronze", Color(0.3f, 0.17f, 0.05f, 1.f), 300},
                                          std::tuple{"Blue", Color(0.04f, 0.12f, 0.32f, 1.f), 300}})
            c.Add(label, price)->AddComponent<TintPart>()->film = film;
    }
    AddWheelParts(car, d, *tuning);
}

// A hinged panel: the hinge node turns, the panel hangs from it by `offset`.
Node* Hinged(Node& car, const std::string& name, Vec3 hinge, Vec3 offset, Vec3 size, Quat tilt,
             Vec3 openEuler, const MaterialPtr& paint, CarPainter* painter) {
    Node* h = Node::Create(name, &car);
    h->localPosition = hinge;
    Node* panel = Node::Create(name + " Panel", h);
    panel->localPosition = offset;
    panel->localRotation = tilt;
    art::MeshBuilder b;
    b.AddBox(Vec3(0.f), size);
    auto* r = panel->AddComponent<MeshRenderer>();
    r->mesh = b.Build(name);
    if (paint) r->SetSharedMaterial(paint);
    if (painter) painter->renderers.emplace_back(r);
    // Off while painting: strokes go on the body under it.
    panel->AddComponent<PaintObject>()->ignorePainting = true;
    auto* part = h->AddComponent<InteractiveCarPart>();
    part->rotateOnInteract = true;
    part->targetLocalRotation = openEuler;
    part->time = 0.8f;
    auto* sound = h->AddComponent<InteractiveSound>();
    const bool door = name.starts_with("Door");
    sound->open = door ? PanelSounds::DoorOpen() : PanelSounds::LidOpen();
    sound->close = door ? PanelSounds::DoorClose() : PanelSounds::LidClose();
    return h;
}

// The thumb over a part: a small round button the garage floats over the car.
void Thumb(Node* part, const char* name, Vec3 at, Node* dependsOn = nullptr,
           bool visibleWhenOpen = false) {
    Node* anchor = Node::Create(name, part->parent());
    anchor->localPosition = at;
    // Layer 0 is never offered to the garage's thumb reach.
    anchor->layer = Layers::Trigger;
    auto* thumb = anchor->AddComponent<CarPartThumb>();
    thumb->attachedObject = Handle<InteractiveObject>(part->GetComponent<InteractiveCarPart>());
    if (dependsOn) {
        thumb->dependedObject =
            Handle<DependableInteractiveObject>(dependsOn->GetComponent<InteractiveCarPart>());
        thumb->visibleOnOpenDepended = visibleWhenOpen;
    }
}

// Doors, hood and boot that open from thumbs in the garage. They are panels laid over the body
// (a thin skin in the body colour), hinged where a real one is.
void AddOpeningParts(Node& car, const Design& d) {
    const art::CarBodySpec& s = d.body;
    auto* painter = car.GetComponent<CarPainter>();
    MaterialPtr paint;
    if (Node* body = car.Find("Body"))
        if (auto* r = body->GetComponent<MeshRenderer>()) paint = r->sharedMaterial();
    const float skin = 0.012f;
    // Doors: from the cabin's front back to its rear (two each side on four-door bodies).
    const float front = s.cabinFront - 0.02f, rear = s.cabinRear + 0.03f;
    std::vector<std::pair<float, float>> spans;
    // The front span must come first, since the counter below names the first one "Door Front".
    // With front at 0.68 and rear at 0.28 the middle is 0.48, giving 0.48 to 0.68 for the front
    // door and 0.28 to 0.48 for the rear one.
    if (s.splitSideWindows) {
        const float mid = 0.5f * (front + rear);
        spans = {{mid, front}, {rear, mid}};
    } else {
        spans = {{rear, front}};
    }
    int n = 0;
    for (auto [from, to] : spans) {
        const float z0 = CarMeshes::ZAt(s, from), z1 = CarMeshes::ZAt(s, to);
        const float midS = 0.5f * (from + to);
        const float bottom = CarMeshes::BottomAt(s, midS) + 0.1f;
        const float belt = CarMeshes::TopAt(s, midS) - 0.04f;
        // The panel stops 0.01 short of both ends of its span, which leaves a gap of 0.02 between
        // neighbouring doors.
        const float length = z1 - z0 - 0.02f;
        for (float side : {-1.f, 1.f}) {
            // Moving out by half the skin puts the panel's inner face on the body's side and its
            // full thickness outside.
            const float x = side * (CarMeshes::HalfWidthAt(s, midS) + skin * 0.5f);
            const std::string name =
                std::string(n == 0 ? "Door Front " : "Door Rear ") + (side < 0 ? "Left" : "Right");
            // The hinge is at the door's front edge and the panel reaches backwards from it. The
            // angle changes sign with the side, 62 on the left and -62 on the right, so both doors
            // swing outwards.
            Node* door =
                Hinged(car, name, {x, 0.f, z1 - 0.01f},
                       {0.f, 0.5f * (bottom + belt), -length * 0.5f}, {skin, belt - bottom, length},
                       Quat(1.f, 0.f, 0.f, 0.f), {0.f, -side * 62.f, 0.f}, paint, painter);
            Thumb(door, ("Thumb " + name).c_str(),
                  {x + side * 0.15f, 0.5f * (bottom + belt), 0.5f * (z0 + z1)});
        }
        ++n;
    }
    // Hood: from the windscreen's foot to just short of the nose, hinged at the windscreen.
    {
        const float s0 = s.cabinFront + 0.03f, s1 = 0.95f;
        const Vec3 a(0.f, CarMeshes::TopAt(s, s0) + skin, CarMeshes::ZAt(s, s0));
        const Vec3 b(0.f, CarMeshes::TopAt(s, s1) + skin, CarMeshes::ZAt(s, s1));
        const Vec3 along = b - a;
        // Tilts the flat box along the line from a to b. A hood that drops 0.2 over a length of
        // 1.2 gets about 9.5 degrees, nose down.
        const float pitch = glm::degrees(std::atan2(-along.y, along.z));
        const float width = CarMeshes::HalfWidthAt(s, 0.5f * (s0 + s1)) * 1.7f;
        // The hood reaches forwards from its hinge, so a negative turn about x lifts its free end.
        Node* hood = Hinged(car, "Hood", a, along * 0.5f, {width, skin, glm::length(along)},
                            QuatFromEuler({pitch, 0.f, 0.f}), {-48.f, 0.f, 0.f}, paint, painter);
        Thumb(hood, "Thumb Hood", a + along * 0.5f + Vec3(0.f, 0.25f, 0.f));
    }
    // Boot: behind the rear window, hinged at its foot; none on an open bed.
    if (!d.bed && s.cabinRear > 0.12f) {
        const float s0 = s.cabinRear - 0.03f, s1 = 0.04f;
        const Vec3 a(0.f, CarMeshes::TopAt(s, s0) + skin, CarMeshes::ZAt(s, s0));
        const Vec3 b(0.f, CarMeshes::TopAt(s, s1) + skin, CarMeshes::ZAt(s, s1));
        const Vec3 along = b - a;
        // Here the line runs backwards, so the angle comes out near 180: a drop of 0.1 over 0.7
        // gives about 172 degrees. The box is symmetric, so the half turn does not show.
        const float pitch = glm::degrees(std::atan2(-along.y, along.z));
        const float width = CarMeshes::HalfWidthAt(s, 0.5f * (s0 + s1)) * 1.7f;
        // The lid reaches backwards from its hinge, so it takes a positive turn to lift, the
        // opposite sign to the hood.
        Node* boot = Hinged(car, "Boot", a, along * 0.5f, {width, skin, glm::length(along)},
                            QuatFromEuler({pitch, 0.f, 0.f}), {52.f, 0.f, 0.f}, paint, painter);
        Thumb(boot, "Thumb Boot", a + along * 0.5f + Vec3(0.f, 0.25f, 0.f));
    }
}

}  // namespace

void AddCarParts(Node& car, const Design& design, bool forGame) {
    if (!forGame) {
        AddDisplayCopies(car);
        AddOpeningParts(car, design);
    }
    // A drivable car lists its bought pieces for denting.
    if (forGame) car.AddComponent<DamageParts>();
    AddTuningParts(car, design, forGame);
}

}  // namespace vorn::cars
