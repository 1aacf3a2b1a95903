#include "app/cars/CarTemplates.h"

// Shaders the car materials name (drawn by the renderer; properties as set here):
//   "Vorn/Mask Specular A"  car paint: _Color base (white), _MaskColor paint colour,
//                           _AlbedoTex painted decal layer (RGBA over the paint), _Glossiness
//   "Vorn/Mask Metallic A"  the same paint with _Metallic (colour entries' own materials)
//   "ColorMask/Lit"         four-channel parts (wheel rims): _RedColor, _GreenColor, _BlueColor,
//                           _AlphaColor picked by the channels of _MainTex (red without one)
//   "Vorn/Glass"            transparent windows: _Color, alpha is the tint; queue 3000
//   "Vorn/Lit"              plain parts: _Color, _MainTex
//   "Vorn/Emissive"         lamps: _Color, _GlowColor the light they give off
#include <functional>
#include <map>

#include "app/cars/CarDesign.h"
#include "app/cars/CarDriving.h"
#include "app/cars/CarParts.h"
#include "app/cars/CarSystems.h"
#include "app/cars/CarTemplates.h"
#include "content/art/CarMeshes.h"
#include "engine/Resources.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "garage/CarNumber.h"
#include "garage/CarPainter.h"
#include "garage/CarTuningController.h"
#include "garage/CustomizableToneRenderer.h"
#include "garage/CustomizableWheelRenderer.h"
#include "garage/PaintObject.h"

namespace vorn {
namespace {

using namespace cars;
using art::CarMeshes;

MaterialPtr Lit(const std::string& name, const Color& c) {
    auto m = Material::Create("Vorn/Lit", name);
    m->SetColor(c);
    return m;
}

MaterialPtr Emissive(const std::string& name, const Color& c) {
    auto m = Material::Create("Vorn/Emissive", name);
    m->SetColor(c);
    m->SetColor("_GlowColor", c);
    return m;
}

MaterialPtr PaintMaterial(const std::string& name, const Color& c) {
    auto m = Material::Create("Vorn/Mask Specular A", name);
    m->SetColor("_MaskColor", c);
    m->SetFloat("_Glossiness", 0.55f);
    return m;
}

MeshRenderer* AddRenderer(Node* node, std::shared_ptr<Mesh> mesh, std::vector<MaterialPtr> mats) {
    auto* r = node->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->SetSharedMaterials(std::move(mats));
    return r;
}

Node* Part(Node* parent, const std::string& name, std::shared_ptr<Mesh> mesh,
           std::vector<MaterialPtr> mats, Vec3 at = Vec3(0.f)) {
    Node* n = Node::Create(name, parent);
    n->localPosition = at;
    AddRenderer(n, std::move(mesh), std::move(mats));
    return n;
}

std::vector<ColorState> BodyColors(const Design& d) {
    std::vector<ColorState> out;
    auto metallic = Material::Create("Vorn/Mask Metallic A", d.name + " Metallic");
    metallic->SetFloat("_Metallic", 0.8f);
    metallic->SetFloat("_Glossiness", 0.85f);
    for (const auto& p : d.paints) {
        ColorState cs;
        cs.color = p.color;
        cs.lockType = p.lock;
        cs.lockHours = p.hours;
        cs.unlockedMinutes = p.minutes;
        if (p.metallic) cs.material = metallic;
        if (p.blackTrim) {
            cs.customTuningColor = true;
            cs.tuningColor = palette::INK;
        }
        out.push_back(cs);
    }
    return out;
}

std::vector<ColorState> WheelColors() {
    std::vector<ColorState> out;
    for (auto [c, lock] : {std::pair{palette::SILVER, Lock::None},
                           {palette::GRAPHITE, Lock::None},
                           {palette::INK, Lock::None},
                           {palette::WHITE, Lock::ByAd},
                           {palette::GOLD, Lock::Timed}}) {
        ColorState cs;
        cs.color = c;
        cs.lockType = lock;
        cs.unlockedMinutes = 30.f;
        out.push_back(cs);
    }
    return out;
}

Node* NumberPlate(Node* car, const std::string& name, const MaterialPtr& plateMat, Vec3 at,
                  float yaw, const std::string& number) {
    Node* plate = Part(car, name, CarMeshes::Plate(0.52f, 0.12f), {plateMat}, at);
    plate->localRotation = QuatFromEuler({0.f, yaw, 0.f});
    auto* cn = plate->AddComponent<CarNumber>();
    Node* bg = Node::Create("Background", plate);
    auto* image = bg->AddComponent<Image>();
    image->color = palette::WHITE;
    Node* label = Node::Create("Number", plate);
    label->localPosition = {0.f, 0.f, 0.002f};
    auto* text = label->AddComponent<Text>();
    text->text = number;
    text->color = palette::PLATE_INK;
    text->fontSize = 48;
    text->alignment = TextAnchor::MiddleCenter;
    text->fontStyle = FontStyle::Bold;
    cn->numberText = text;
    cn->numberBackground = image;
    return plate;
}

NodeTemplate BuildCar(const Design& d, bool forGame) {
    auto root = Node::CreateTemplate(d.name + (forGame ? " (Game)" : " (Garage)"));
    Node* car = root.get();
    auto* tuning = car->AddComponent<CarTuningController>();
    auto* painter = car->AddComponent<CarPainter>();

    const CarBodySpec& s = d.body;
    auto bodyMeshes = CarMeshes::Body(s);
    auto paint =
        PaintMaterial(d.name + " Paint",
                      d.paints.empty() ? palette::SILVER : d.paints[size_t(d.defaultColor)].color);
    auto trim = Lit(d.name + " Trim", palette::TRIM);
    auto glass = Material::Create("Vorn/Glass", d.name + " Glass");
    glass->SetColor(Color(palette::GLASS.r, palette::GLASS.g, palette::GLASS.b, 0.5f));
    glass->renderQueue = 3000;
    auto interior = Lit(d.name + " Interior", palette::INTERIOR);

    Node* body = Part(car, "Body", bodyMeshes.body, {paint});
    if (!forGame) body->AddComponent<PaintObject>()->ignorePainting = false;
    Node* windows = Part(car, "Windows", bodyMeshes.windows, {glass, interior});
    windows->AddComponent<CustomizableToneRenderer>()->materialIndex = 0;
    Part(car, "Trim", CarMeshes::Trim(s), {trim});
    Part(car, "HeadLamps", CarMeshes::Lamps(s, true, d.headLampY, d.headLampSize),
         {Emissive(d.name + " Head Lamp", palette::HEAD_LAMP)});
    Part(car, "TailLamps", CarMeshes::Lamps(s, false, d.tailLampY, d.tailLampSize),
         {Emissive(d.name + " Tail Lamp", palette::TAIL_LAMP)});

    // Parts that take the body colour (or black on two-tone entries).
    Node* extras = Node::Create("Extras", car);
    auto* extrasPainter = extras->AddComponent<CarPainter>();
    extrasPainter->useClone = true;
    auto extraPaint = PaintMaterial(d.name + " Extras", palette::SILVER);
    Node* mirrors = Part(extras, "Mirrors", CarMeshes::Mirrors(s), {extraPaint});
    extrasPainter->renderers.emplace_back(mirrors->GetComponent<MeshRenderer>());
    if (d.bed) {
        Node* bed = Part(extras, "Bed", CarMeshes::BedWalls(s, d.bedFrom, d.bedTo, 0.22f),
                         {extraPaint, Lit(d.name + " Bed Liner", palette::TRIM)});
        extrasPainter->renderers.emplace_back(bed->GetComponent<MeshRenderer>());
    }
    if (d.lightBar) {
        Part(car, "LightBar", CarMeshes::LightBar(0.9f),
             {trim, Emissive(d.name + " Red Lamp", Hex("#E0262E")),
              Emissive(d.name + " Blue Lamp", Hex("#2456E0"))},
             {0.f, s.roofHeight, CarMeshes::ZAt(s, 0.5f * (s.roofRear + s.roofFront))});
    }

    // Wheel sets: each set is one node holding four wheels; all rims take the wheel colour.
    Node* wheelsRoot = Node::Create("Wheels", car);
    auto* wheelsPainter = wheelsRoot->AddComponent<CarPainter>();
    wheelsPainter->useClone = true;
    wheelsPainter->materialIndex = 1;
    auto tyre = Lit(d.name + " Tyre", palette::TYRE);
    auto rim = Material::Create("ColorMask/Lit", d.name + " Rim");
    CarPainter::SetMaterialColor(*rim, palette::SILVER);
    const float hwMid = CarMeshes::HalfWidthAt(s, 0.5f);
    const float x = hwMid - d.wheelWidth * 0.5f + 0.03f;
    static const char* SET_NAMES[] = {"Steel", "Spokes", "Turbine"};
    for (size_t set = 0; set < d.wheelSets.size(); ++set) {
        RimStyle style = d.wheelSets[set];
        Node* group = Node::Create(std::string("Wheels ") + SET_NAMES[int(style)], wheelsRoot);
        auto mesh = CarMeshes::Wheel(d.wheelRadius, d.wheelWidth, style);
        for (int w = 0; w < 4; ++w) {
            bool front = w < 2, right = w % 2 == 0;
            float z = CarMeshes::ZAt(s, front ? d.axleFront : d.axleRear);
            Node* wheel =
                Part(group, std::string(front ? "Front" : "Rear") + (right ? "Right" : "Left"),
                     mesh, {tyre, rim}, {right ? x : -x, d.wheelRadius, z});
            if (!right) wheel->localRotation = QuatFromEuler({0.f, 180.f, 0.f});
            wheel->AddComponent<CustomizableWheelRenderer>()->materialIndex = 1;
            wheelsPainter->renderers.emplace_back(wheel->GetComponent<MeshRenderer>());
        }
        if (set != 0) group->SetActive(false);
        CustomWheel cw;
        cw.wheels.emplace_back(group);
        tuning->customWheels.push_back(cw);
    }
    tuning->customizeWheels = tuning->customWheels.size() > 1;

    if (d.spoilers) {
        float deckZ = CarMeshes::ZAt(s, 0.05f);
        float deckY = CarMeshes::TopAt(s, 0.05f);
        float span = hwMid * 1.7f;
        tuning->customSpoilers.push_back({});  // none
        Node* lip = Part(extras, "Spoiler Lip", CarMeshes::Spoiler(span, false), {extraPaint},
                         {0.f, deckY - 0.01f, deckZ});
        Node* wing = Part(extras, "Spoiler Wing", CarMeshes::Spoiler(span, true), {extraPaint},
                          {0.f, deckY - 0.01f, deckZ});
        lip->SetActive(false);
        wing->SetActive(false);
        for (Node* n : {lip, wing}) {
            extrasPainter->renderers.emplace_back(n->GetComponent<MeshRenderer>());
            CustomSpoiler sp;
            sp.spoiler = n;
            tuning->customSpoilers.push_back(sp);
        }
        tuning->customizeSpoiler = true;
    }
    if (d.hoodScoop) {
        float hoodS = 0.5f * (s.cabinFront + 1.f);
        Node* scoop =
            Part(extras, "Hood Scoop", CarMeshes::HoodScoop(0.5f, 0.6f), {extraPaint, trim},
                 {0.f, CarMeshes::TopAt(s, hoodS) - 0.02f, CarMeshes::ZAt(s, hoodS)});
        scoop->SetActive(false);
        extrasPainter->renderers.emplace_back(scoop->GetComponent<MeshRenderer>());
        tuning->customHoods.push_back({});  // flat hood
        CustomHood hood;
        hood.hood = scoop;
        tuning->customHoods.push_back(hood);
        tuning->customizeHood = true;
    }

    auto plateMat = Lit(d.name + " Plate", palette::WHITE);
    float halfL = s.length * 0.5f;
    NumberPlate(car, "Plate Rear", plateMat, {0.f, d.plateY, -halfL - 0.005f}, 180.f, d.number);
    NumberPlate(car, "Plate Front", plateMat,
                {0.f, CarMeshes::BottomAt(s, 1.f) + 0.1f, halfL + 0.005f}, 0.f, d.number);

    painter->useClone = true;
    painter->renderers.emplace_back(body->GetComponent<MeshRenderer>());

    tuning->carStateId = d.id;
    tuning->tuningPainters.emplace_back(extrasPainter);
    tuning->customizeTone = true;
    tuning->toner.useClose = true;
    tuning->toner.material = glass;
    tuning->customizeClirrens = true;
    tuning->customizeColor = true;
    tuning->colors = BodyColors(d);
    tuning->defaultColor = d.defaultColor;
    tuning->customizeWheelColor = true;
    tuning->wheelsPainter = wheelsPainter;
    tuning->wheelColors = WheelColors();
    tuning->customizeNumber = true;
    tuning->defaultNumber = d.number;
    tuning->customizeDecals = true;
    if (forGame) {
        AddDrivingModel(*car, d.id, s);
        AddCarSystems(*car, s, {d.headLampY, d.tailLampY, d.headLampSize, d.tailLampSize});
    }
    AddCarParts(*car, d, forGame);
    return root;
}

// Every design, in catalogue order. A new car is a file in designs/ and a name here.
std::vector<Design> Designs() {
    return {Sedan(), Hatchback(), Pickup(), Coupe(), Police(), Van()};
}

const std::map<std::string, Design>& DesignMap() {
    static const std::map<std::string, Design> map = [] {
        std::map<std::string, Design> m;
        for (auto& d : Designs()) m.emplace(d.id, d);
        return m;
    }();
    return map;
}

}  // namespace

const std::vector<CarTemplateInfo>& CarTemplates::All() {
    static const std::vector<CarTemplateInfo> all = [] {
        std::vector<CarTemplateInfo> v;
        for (auto& d : Designs())
            v.push_back({d.id, "Cars/" + d.name + "/Garage", "Cars/" + d.name + "/Game"});
        return v;
    }();
    return all;
}

NodeTemplate CarTemplates::Build(const std::string& carId, bool forGame) {
    auto it = DesignMap().find(carId);
    if (it == DesignMap().end()) return nullptr;
    return BuildCar(it->second, forGame);
}

void CarTemplates::Register() {
    static bool done = false;
    if (done) return;
    done = true;
    for (const auto& info : All()) {
        std::string id = info.carId;
        Resources::RegisterFactory<Node>(info.garagePath, [id] { return Build(id, false); });
        Resources::RegisterFactory<Node>(info.gamePath, [id] { return Build(id, true); });
    }
}

}  // namespace vorn
