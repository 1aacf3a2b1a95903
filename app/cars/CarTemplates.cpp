/*
 * Turns each car design into a node template: a body with windows, lamps, wheel sets, optional
 * extras and two plates as child nodes, plus painters and a tuning controller that list what can
 * be recoloured or swapped. Register gives Resources two factories for each car; a factory calls
 * Build, which finds the design by id in a map made on first use and hands it to BuildCar. Inside
 * BuildCar the order counts: the wheel arches go into the body spec before the meshes are made
 * from it, and the lamps exist before the drivable car's systems are added. The garage and game
 * variants share their geometry and differ in the components added.
 */
#include "app/cars/CarTemplates.h"

// Shaders the car materials name (drawn by the renderer; properties as set here):
//   "Vorn/Mask Specular A"  car paint: _Color base (white), _MaskColor paint colour, _MainTex
//                           markings under it (police), _AlbedoTex painted decal layer (RGBA
//                           over the paint), _Glossiness and _Reflection (the clear coat; low
//                           on matt colour entries)
//   "Vorn/Mask Metallic A"  the same paint with _Metallic (colour entries' own materials)
//   "ColorMask/Lit Specular" wheel rims: _RedColor (the wheel colour) through a red _MaskTex,
//                           shaded by the rim mesh's vertex colours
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
#include "app/cars/PlateText.h"
#include "content/art/CarMeshes.h"
#include "content/art/MeshBuilder.h"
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

// The glow starts equal to the base colour. The head and tail lenses overwrite it with a fainter
// one, while the light bar's lamps keep it.
MaterialPtr Emissive(const std::string& name, const Color& c) {
    auto m = Material::Create("Vorn/Emissive", name);
    m->SetColor(c);
    m->SetColor("_GlowColor", c);
    return m;
}

// The colour goes into _MaskColor, not _Color, because this shader keeps _Color as the base under
// the paint.
MaterialPtr PaintMaterial(const std::string& name, const Color& c) {
    auto m = Material::Create("Vorn/Mask Specular A", name);
    m->SetColor("_MaskColor", c);
    m->SetFloat("_Glossiness", 0.8f);
    return m;
}

// Police markings in the body's texture space: a dark band along each flank under the belt,
// a thin light stripe above it, and a dark hood and boot; the body colour shows elsewhere.
std::shared_ptr<Texture2D> PoliceLivery(const Mesh& body, const CarBodySpec& s) {
    const Color white(1.f, 1.f, 1.f, 1.f), dark = Hex("#1B2A55"), stripe = Hex("#E8C23A");
    // The band and stripe hang from the belt height at mid-length. With a belt of 0.9 the dark
    // band covers heights 0.54 to 0.78 and the stripe 0.49 to 0.54, directly below it. The two
    // tests share the edge at belt - 0.36, so there is neither a gap nor an overlap.
    const float belt = CarMeshes::TopAt(s, 0.5f);
    return CarMeshes::PaintBodyTexture(body, 512, [&](const Vec3& p, const Vec3& n) {
        // A flank faces mostly sideways; the limit on n.y keeps surfaces that turn strongly up or
        // down out of the band.
        const bool flank = std::abs(n.x) > 0.55f && std::abs(n.y) < 0.7f;
        if (flank && p.y < belt - 0.12f && p.y > belt - 0.36f) return dark;
        if (flank && p.y <= belt - 0.36f && p.y > belt - 0.41f) return stripe;
        // Upward faces count as hood or boot only when they lie beyond the cabin's ends and at
        // least 0.1 below the roof, so the roof itself keeps the body colour.
        if (n.y > 0.6f && p.y < s.roofHeight - 0.1f &&
            (p.z > CarMeshes::ZAt(s, s.cabinFront) || p.z < CarMeshes::ZAt(s, s.cabinRear)))
            return dark;
        return white;
    });
}

// The order of mats matters to the callers: materialIndex settings on painters and customizable
// renderers count on it, such as glass in slot 0 of the windows and the rim in slot 1 of a wheel.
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

// Makes one entry for each paint, in the design's order, so defaultColor indexes both lists alike.
// The metallic and matt materials are made once and shared by the entries that ask for them; the
// colour itself travels in the entry.
std::vector<ColorState> BodyColors(const Design& d, const std::shared_ptr<Texture2D>& livery) {
    std::vector<ColorState> out;
    auto metallic = Material::Create("Vorn/Mask Metallic A", d.name + " Metallic");
    metallic->SetFloat("_Metallic", 0.8f);
    metallic->SetFloat("_Glossiness", 0.85f);
    metallic->SetFloat("_Reflection", 0.7f);
    auto matt = Material::Create("Vorn/Mask Specular A", d.name + " Matt");
    matt->SetFloat("_Glossiness", 0.22f);
    matt->SetFloat("_Reflection", 0.15f);
    // These materials stand in for the body paint, so they need the markings too; without this a
    // metallic or matt choice would lose the livery.
    if (livery) {
        metallic->SetMainTexture(livery);
        matt->SetMainTexture(livery);
    }
    for (const auto& p : d.paints) {
        ColorState cs;
        cs.color = p.color;
        cs.lockType = p.lock;
        cs.lockHours = p.hours;
        cs.unlockedMinutes = p.minutes;
        if (p.metallic) cs.material = metallic;
        // Matt is tested last, so an entry with both flags gets the matt material.
        if (p.matt) cs.material = matt;
        if (p.blackTrim) {
            // Two-tone entries carry a second colour for the extras, which otherwise follow the
            // body.
            cs.customTuningColor = true;
            cs.tuningColor = palette::INK;
        }
        out.push_back(cs);
    }
    return out;
}

// Every car gets the same five wheel colours: three free, one unlocked by an ad and one timed. The
// first element spells out std::pair so that the type of the whole list can be deduced from it.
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

// Builds a plate from a visible board and two child nodes that hold its background colour and
// text. CarNumber and PlateText point at the same Text and Image, so a number changed there
// reaches the board when PlateText next compares it with what it drew.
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
    auto* shown = plate->AddComponent<PlateText>();
    shown->source = Handle<Text>(text);
    shown->background = Handle<Image>(image);
    shown->board = Handle<MeshRenderer>(plate->GetComponent<MeshRenderer>());
    return plate;
}

// The root owns the whole tree and is returned at the end; car and the other node pointers only
// borrow from it. Design values with names like axleRear or cabinFront are positions along the car
// from 0 at the tail to 1 at the nose, which ZAt turns into z with the front positive.
NodeTemplate BuildCar(const Design& d, bool forGame) {
    auto root = Node::CreateTemplate(d.name + (forGame ? " (Game)" : " (Garage)"));
    Node* car = root.get();
    auto* tuning = car->AddComponent<CarTuningController>();
    auto* painter = car->AddComponent<CarPainter>();

    // Works on a copy, because the arches and well depth are derived from the wheels and must be
    // set before Body cuts the mesh. The arch leaves 0.07 around the tyre: a wheel radius of 0.34
    // gives an arch of 0.41.
    CarBodySpec s = d.body;
    const float archRadius = d.wheelRadius + 0.07f;
    s.arches = {{d.axleRear, archRadius, d.wheelRadius}, {d.axleFront, archRadius, d.wheelRadius}};
    s.wellDepth = d.wheelWidth + 0.1f;
    auto bodyMeshes = CarMeshes::Body(s);
    std::shared_ptr<Texture2D> livery;
    // The markings are painted from the finished body mesh, so this has to follow Body.
    if (d.livery) livery = PoliceLivery(*bodyMeshes.body, s);
    // A design without paints comes out silver. Otherwise defaultColor must be a valid index into
    // paints, as it is used unchecked.
    auto paint =
        PaintMaterial(d.name + " Paint",
                      d.paints.empty() ? palette::SILVER : d.paints[size_t(d.defaultColor)].color);
    auto trim = Lit(d.name + " Trim", palette::TRIM);
    // Parts coloured per vertex (bumpers, grille, interior, tyres) take white.
    auto details = Lit(d.name + " Details", Color::White());
    details->SetFloat("_Glossiness", 0.45f);
    details->SetColor("_SpecColor", Color(0.35f, 0.35f, 0.35f, 1.f));
    auto underside = Lit(d.name + " Underside", Hex("#0F1012"));
    if (livery) paint->SetMainTexture(livery);
    auto glass = Material::Create("Vorn/Glass", d.name + " Glass");
    glass->SetColor(Color(palette::GLASS.r, palette::GLASS.g, palette::GLASS.b, 0.5f));
    glass->renderQueue = 3000;
    auto interior = Lit(d.name + " Interior", Color::White());

    Node* body = Part(car, "Body", bodyMeshes.body, {paint, underside});
    // The body can be painted on in the garage variant; the drivable one has no PaintObject.
    if (!forGame) body->AddComponent<PaintObject>()->ignorePainting = false;
    Node* windows = Part(car, "Windows", bodyMeshes.windows, {glass, interior});
    // Slot 0 is the glass; slot 1 holds the interior, which tinting must leave alone.
    windows->AddComponent<CustomizableToneRenderer>()->materialIndex = 0;
    Part(car, "Trim", CarMeshes::Trim(s), {details});
    if (d.pushBar) {
        art::MeshBuilder bar;
        // The bar stands 0.1 ahead of the front bumper's face, and its heights are measured from
        // the bottom of the bumper band, so it follows the body's shape.
        const float z = s.length * 0.5f + CarMeshes::BUMPER_OUT + 0.1f;
        const Vec2 band = CarMeshes::BumperBand(s, true);
        bar.SetColor(Hex("#18191B"));
        for (float side : {-1.f, 1.f})
            bar.AddBox({side * 0.3f, band.x + 0.3f, z}, {0.05f, 0.55f, 0.05f});
        // The cross bars have the same depth as the uprights; moving them 0.01 forward keeps their
        // front faces from coinciding.
        bar.AddBox({0, band.x + 0.5f, z + 0.01f}, {0.7f, 0.05f, 0.05f});
        bar.AddBox({0, band.x + 0.2f, z + 0.01f}, {0.7f, 0.05f, 0.05f});
        Part(car, "PushBar", bar.Build("PushBar"), {details});
    }
    // Lenses as they look in the showroom: clear with a faint glow; the lamps of a drivable car
    // change them with their state.
    auto headLens = Emissive(d.name + " Head Lamp", Color(0.78f, 0.8f, 0.82f, 1.f));
    headLens->SetColor("_GlowColor", Color(0.22f, 0.22f, 0.2f, 1.f));
    headLens->SetFloat("_Glossiness", 0.8f);
    headLens->SetColor("_SpecColor", Color(0.8f, 0.8f, 0.8f, 1.f));
    auto tailLens = Emissive(d.name + " Tail Lamp", palette::TAIL_LAMP);
    tailLens->SetColor("_GlowColor", Color(0.25f, 0.02f, 0.03f, 1.f));
    tailLens->SetFloat("_Glossiness", 0.8f);
    // AddCarSystems expects meshes called "HeadLamps" and "TailLamps", so these names must stay.
    // Separate lens materials let the front and rear change independently.
    Part(car, "HeadLamps", CarMeshes::Lamps(s, true, d.headLampY, d.headLampSize), {headLens});
    Part(car, "TailLamps", CarMeshes::Lamps(s, false, d.tailLampY, d.tailLampSize), {tailLens});
    Part(car, "HeadLampHousings", CarMeshes::LampHousings(s, true, d.headLampY, d.headLampSize),
         {details});
    Part(car, "TailLampHousings", CarMeshes::LampHousings(s, false, d.tailLampY, d.tailLampSize),
         {details});

    // Parts that take the body colour (or black on two-tone entries).
    Node* extras = Node::Create("Extras", car);
    // A part that should follow the body colour needs extraPaint and an entry in this painter's
    // renderers; without the entry it would stay silver.
    auto* extrasPainter = extras->AddComponent<CarPainter>();
    extrasPainter->useClone = true;
    auto extraPaint = PaintMaterial(d.name + " Extras", palette::SILVER);
    Node* mirrors = Part(extras, "Mirrors", CarMeshes::Mirrors(s), {extraPaint, trim});
    extrasPainter->renderers.emplace_back(mirrors->GetComponent<MeshRenderer>());
    if (d.bed) {
        Node* bed = Part(extras, "Bed", CarMeshes::BedWalls(s, d.bedFrom, d.bedTo, 0.22f),
                         {extraPaint, Lit(d.name + " Bed Liner", palette::TRIM)});
        extrasPainter->renderers.emplace_back(bed->GetComponent<MeshRenderer>());
    }
    if (d.lightBar) {
        // The bar sits on the roof halfway between its rear and front edges. It is not listed with
        // any painter, so its lamps keep their own colours.
        Part(car, "LightBar", CarMeshes::LightBar(0.9f),
             {trim, Emissive(d.name + " Red Lamp", Hex("#E0262E")),
              Emissive(d.name + " Blue Lamp", Hex("#2456E0"))},
             {0.f, s.roofHeight, CarMeshes::ZAt(s, 0.5f * (s.roofRear + s.roofFront))});
    }

    // Wheel sets: each set is one node holding four wheels; all rims take the wheel colour.
    Node* wheelsRoot = Node::Create("Wheels", car);
    auto* wheelsPainter = wheelsRoot->AddComponent<CarPainter>();
    wheelsPainter->useClone = true;
    // Slot 0 of a wheel is the tyre, so the wheel colour must go to slot 1, the rim.
    wheelsPainter->materialIndex = 1;
    auto tyre = Lit(d.name + " Tyre", Color::White());
    auto rim = Material::Create("ColorMask/Lit Specular", d.name + " Rim");
    // The whole rim takes the wheel colour through the mask's red channel.
    static const auto RIM_MASK = [] {
        // A single texel is enough, as every texture coordinate reads the same value. Being
        // static, the mask is made once and shared by all cars.
        auto t = Texture2D::Create(1, 1, TextureFormat::RGBA32, false);
        t->Fill(Color32(255, 0, 0, 0));
        t->Apply();
        return t;
    }();
    rim->SetTexture("_MaskTex", RIM_MASK);
    rim->SetFloat("_Glossiness", 0.7f);
    rim->SetColor("_SpecColor", Color(0.6f, 0.6f, 0.6f, 1.f));
    CarPainter::SetMaterialColor(*rim, palette::SILVER);
    const float hwMid = CarMeshes::HalfWidthAt(s, 0.5f);
    // Lets the wheels stand 0.03 out from the body. With a half width of 0.95 and wheels 0.28
    // wide, the centre is at 0.84 and the outer face at 0.98.
    const float x = hwMid - d.wheelWidth * 0.5f + 0.03f;
    // Indexed by the value of RimStyle, so the names must keep the enum's order, and a new style
    // needs a name here.
    static const char* SET_NAMES[] = {"Steel", "Spokes", "Turbine", "Twin", "Mesh", "Six"};
    for (size_t set = 0; set < d.wheelSets.size(); ++set) {
        RimStyle style = d.wheelSets[set];
        Node* group = Node::Create(std::string("Wheels ") + SET_NAMES[int(style)], wheelsRoot);
        auto mesh = CarMeshes::Wheel(d.wheelRadius, d.wheelWidth, style);
        for (int w = 0; w < 4; ++w) {
            // Counts front right, front left, rear right, rear left.
            bool front = w < 2, right = w % 2 == 0;
            float z = CarMeshes::ZAt(s, front ? d.axleFront : d.axleRear);
            Node* wheel =
                Part(group, std::string(front ? "Front" : "Rear") + (right ? "Right" : "Left"),
                     mesh, {tyre, rim}, {right ? x : -x, d.wheelRadius, z});
            // All four wheels share one mesh, so the left ones are turned half a circle to show
            // their outer face.
            if (!right) wheel->localRotation = QuatFromEuler({0.f, 180.f, 0.f});
            wheel->AddComponent<CustomizableWheelRenderer>()->materialIndex = 1;
            // Wheels of hidden sets are listed too, so they already have the chosen colour when
            // their set is switched on.
            wheelsPainter->renderers.emplace_back(wheel->GetComponent<MeshRenderer>());
        }
        // The first set in the design is the one a new car shows.
        if (set != 0) group->SetActive(false);
        CustomWheel cw;
        cw.wheels.emplace_back(group);
        tuning->customWheels.push_back(cw);
    }
    // With a single set there is nothing to choose between.
    tuning->customizeWheels = tuning->customWheels.size() > 1;

    if (d.spoilers) {
        float deckZ = CarMeshes::ZAt(s, 0.05f);
        float deckY = CarMeshes::TopAt(s, 0.05f);
        // The span is 85 percent of the car's full width: a half width of 0.95 gives 1.615 out of
        // 1.9.
        float span = hwMid * 1.7f;
        // The empty entry makes index 0 mean no spoiler, which matches both spoiler nodes starting
        // hidden; the lip is then 1 and the wing 2.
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
        // Halfway between the foot of the windscreen and the nose: a cabinFront of 0.62 gives
        // 0.81. The scoop is sunk 0.02 into the hood so no gap shows under it.
        float hoodS = 0.5f * (s.cabinFront + 1.f);
        Node* scoop =
            Part(extras, "Hood Scoop", CarMeshes::HoodScoop(0.5f, 0.6f), {extraPaint, trim},
                 {0.f, CarMeshes::TopAt(s, hoodS) - 0.02f, CarMeshes::ZAt(s, hoodS)});
        scoop->SetActive(false);
        extrasPainter->renderers.emplace_back(scoop->GetComponent<MeshRenderer>());
        // As with the spoilers, index 0 is the plain choice and the scoop is index 1.
        tuning->customHoods.push_back({});  // flat hood
        CustomHood hood;
        hood.hood = scoop;
        tuning->customHoods.push_back(hood);
        tuning->customizeHood = true;
    }

    auto plateMat = Lit(d.name + " Plate", palette::WHITE);
    plateMat->SetFloat("_Glossiness", 0.5f);
    // Plates are retroreflective: they stay readable on the shaded side of the car.
    plateMat->SetColor("_EmissionColor", Color(0.22f, 0.22f, 0.22f, 1.f));
    const float halfL = s.length * 0.5f;
    // A plate inside a bumper's band sits on its face.
    auto plateZ = [&](bool front, float y) {
        const Vec2 band = CarMeshes::BumperBand(s, front);
        // The plate is 0.12 tall, so a centre within 0.06 of the band means that the two overlap
        // and the plate must clear the bumper. Otherwise it sits 0.006 off the body's end.
        const bool onBumper = y > band.x - 0.06f && y < band.y + 0.06f;
        return halfL + (onBumper ? CarMeshes::BUMPER_OUT + 0.004f : 0.006f);
    };
    const Vec2 frontBand = CarMeshes::BumperBand(s, true);
    const float frontY = 0.5f * (frontBand.x + frontBand.y);
    // plateZ returns a distance from the car's centre, so the rear plate negates it and turns by
    // 180 degrees to face backwards.
    NumberPlate(car, "Plate Rear", plateMat, {0.f, d.plateY, -plateZ(false, d.plateY)}, 180.f,
                d.number);
    NumberPlate(car, "Plate Front", plateMat, {0.f, frontY, plateZ(true, frontY)}, 0.f, d.number);

    painter->useClone = true;
    // Only the body is listed here. The extras have their own painter, so a two-tone entry can
    // colour them differently.
    painter->renderers.emplace_back(body->GetComponent<MeshRenderer>());

    tuning->carStateId = d.id;
    tuning->tuningPainters.emplace_back(extrasPainter);
    tuning->customizeTone = true;
    tuning->toner.useClose = true;
    // This is the same material the windows use, not a copy.
    tuning->toner.material = glass;
    tuning->customizeClirrens = true;
    tuning->customizeColor = true;
    tuning->colors = BodyColors(d, livery);
    tuning->defaultColor = d.defaultColor;
    tuning->customizeWheelColor = true;
    tuning->wheelsPainter = wheelsPainter;
    tuning->wheelColors = WheelColors();
    tuning->customizeNumber = true;
    tuning->defaultNumber = d.number;
    tuning->customizeDecals = true;
    if (forGame) {
        // AddCarSystems works with the car's VehicleController, so the driving model goes on
        // first.
        AddDrivingModel(*car, d.id, s);
        AddCarSystems(*car, s, {d.headLampY, d.tailLampY, d.headLampSize, d.tailLampSize});
    }
    AddCarParts(*car, d, forGame);
    return root;
}

// Every design, in catalogue order. A new car is a file in designs/ and a name here.
std::vector<Design> Designs() {
    // All keeps this order for the catalogue, while DesignMap sorts by id.
    return {Sedan(), Hatchback(), Pickup(), Coupe(), Police(), Van()};
}

const std::map<std::string, Design>& DesignMap() {
    static const std::map<std::string, Design> map = [] {
        std::map<std::string, Design> m;
        // Ids must be unique: emplace keeps the first design with an id and drops later ones.
        for (auto& d : Designs()) m.emplace(d.id, d);
        return m;
    }();
    return map;
}

}  // namespace

const std::vector<CarTemplateInfo>& CarTemplates::All() {
    static const std::vector<CarTemplateInfo> all = [] {
        std::vector<CarTemplateInfo> v;
        // The paths use the design's name and lookups use its id, so the coupe is built by "coupe"
        // but found under "Cars/Coupe/Garage".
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
        // Nothing is built yet; the model is made when the factory runs. The lambda holds its own
        // copy of the id.
        Resources::RegisterFactory<Node>(info.garagePath, [id] { return Build(id, false); });
        Resources::RegisterFactory<Node>(info.gamePath, [id] { return Build(id, true); });
    }
}

}  // namespace vorn
