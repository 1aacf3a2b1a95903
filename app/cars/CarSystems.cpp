/*
 * Fits a car with its lamps, a roof beacon with siren, and a fuel tank. Lamp materials are made up
 * front in lit and unlit versions and stored on VehicleLamps next to the renderers they belong to,
 * so switching a lamp means swapping its material. Everything starts switched off: renderers carry
 * unlit materials, head beams and tank are disabled, and the beacon node is inactive.
 */
#include "app/cars/CarSystems.h"

#include <algorithm>
#include <string>

#include "content/art/MeshBuilder.h"
#include "driving/Blinker.h"
#include "driving/Gasoline.h"
#include "driving/Siren.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "platform/vehicle/VehicleLamps.h"

namespace vorn {

using art::CarMeshes;
using art::MeshBuilder;

namespace {

const Color HEAD = Color::FromHex("#FFF4D6");
const Color TAIL = Color::FromHex("#D01E24");
const Color AMBER = Color::FromHex("#FF9A1F");
const Color REVERSE = Color::FromHex("#F2F4FF");
const Color BEACON = Color::FromHex("#2F62FF");

// Each call makes a new material. Callers put the car's name in front, which tells the materials
// of different cars apart.
MaterialPtr Lamp(const std::string& name, const Color& lens, const Color& glow) {
    auto m = Material::Create("Vorn/Emissive", name);
    m->SetColor(lens);
    m->SetColor("_GlowColor", glow);
    return m;
}

// Alpha stays at 1 whatever the factor. Factors above 1 push channels past 1 for a stronger glow:
// a red of 1.0 scaled by 1.6 becomes 1.6.
Color Scaled(const Color& c, float k) {
    return Color(c.r * k, c.g * k, c.b * k, 1.f);
}

MeshRenderer* LampNode(Node& car, const std::string& name, std::shared_ptr<Mesh> mesh,
                       const MaterialPtr& off) {
    Node* n = Node::Create(name, &car);
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->castShadows = false;
    r->SetSharedMaterial(off);
    return r;
}

void AddLamps(Node& car, const art::CarBodySpec& s, const CarLampLayout& l) {
    auto* lamps = car.AddComponent<VehicleLamps>();
    const std::string id = car.name;
    // Dark lenses keep a little of their colour so they read as lamps by day.
    lamps->lampOff = Lamp(id + " Lamp Off", Color(0.55f, 0.55f, 0.55f, 1.f), Scaled(HEAD, 0.f));
    lamps->headOn = Lamp(id + " Head Lamp On", HEAD, Scaled(HEAD, 1.6f));
    lamps->tailOn = Lamp(id + " Tail Lamp On", TAIL, Scaled(TAIL, 0.7f));
    // Tail and brake lamps share the lens colour and differ only in glow, 0.7 against 1.8, so
    // braking stands out even with the tail lamps lit.
    lamps->brakeOn = Lamp(id + " Brake Lamp On", TAIL, Scaled(TAIL, 1.8f));
    lamps->reverseOn = Lamp(id + " Reverse Lamp On", REVERSE, Scaled(REVERSE, 1.4f));
    lamps->indicatorOn = Lamp(id + " Indicator On", AMBER, Scaled(AMBER, 1.8f));
    auto tailOff = Lamp(id + " Tail Lamp Off", Scaled(TAIL, 0.85f), Scaled(TAIL, 0.04f));
    auto amberOff = Lamp(id + " Indicator Off", Scaled(AMBER, 0.6f), Scaled(AMBER, 0.f));
    lamps->tailOff = tailOff;
    lamps->indicatorOff = amberOff;

    // A model without this node, or without a renderer on it, adds no entry to the list; the beams
    // further down are made all the same.
    if (Node* head = car.Find("HeadLamps"))
        if (auto* r = head->GetComponent<MeshRenderer>()) {
            lamps->headLamps.push_back({Handle<MeshRenderer>(r), 0});
            r->SetSharedMaterial(lamps->lampOff);
        }
    // Tail lamps stay red when off (with the faintest glow, so they read as lenses in shade).
    if (Node* tail = car.Find("TailLamps"))
        if (auto* r = tail->GetComponent<MeshRenderer>()) {
            lamps->tailLamps.push_back({Handle<MeshRenderer>(r), 0});
            r->SetSharedMaterial(tailOff);
        }

    // Turn signals sit under the outer end of each lamp; reversing lamps inboard of the tails.
    for (bool front : {true, false}) {
        // The centre lies 0.005 beyond the end of the body: a car 4.4 long gets z 2.205 in front
        // and -2.205 behind.
        const float z = (front ? 1.f : -1.f) * (s.length * 0.5f + 0.005f);
        const Vec2 size = front ? l.headLampSize : l.tailLampSize;
        const float y = front ? l.headLampY : l.tailLampY;
        const float x = CarMeshes::LampX(s, front, size);
        // Lines the turn signal up with the lamp's outer edge. A lamp centred at 0.6 and 0.3 wide
        // ends at 0.75; the signal, 0.12 wide and centred at 0.69, ends there too.
        const float outer = x + size.x * 0.5f;
        for (float side : {-1.f, 1.f}) {
            MeshBuilder b;
            b.AddBox({side * (outer - 0.06f), y - size.y * 0.5f - 0.03f, z}, {0.12f, 0.04f, 0.04f});
            std::string name =
                std::string(front ? "Front" : "Back") + (side < 0 ? "Left" : "Right") + "Indicator";
            MeshRenderer* r = LampNode(car, name, b.Build(name), amberOff);
            (side < 0 ? lamps->leftIndicators : lamps->rightIndicators)
                .push_back({Handle<MeshRenderer>(r), 0});
        }
        if (!front) {
            MeshBuilder b;
            // A tail lamp centred at 0.6 and 0.26 wide puts the reversing lamp at 0.4. The minimum
            // of 0.1 keeps the left and right boxes from meeting in the middle on a narrow body.
            const float inner = std::max(x - size.x * 0.5f - 0.07f, 0.1f);
            // Both boxes go into one mesh because reversing lamps light together, while the turn
            // signals need a renderer for each side.
            for (float side : {-1.f, 1.f}) b.AddBox({side * inner, y, z}, {0.09f, 0.06f, 0.04f});
            MeshRenderer* r =
                LampNode(car, "ReverseLamps", b.Build("ReverseLamps"), lamps->lampOff);
            lamps->reverseLamps.push_back({Handle<MeshRenderer>(r), 0});
        }
    }

    // Two beams from the head lamps, tipped down a little so they light the road ahead.
    const float x = CarMeshes::LampX(s, true, l.headLampSize);
    for (float side : {-1.f, 1.f}) {
        Node* beam = Node::Create(side < 0 ? "HeadBeamLeft" : "HeadBeamRight", &car);
        beam->localPosition = Vec3(side * x, l.headLampY, s.length * 0.5f + 0.05f);
        // From a height of 0.7, a beam tipped by 9 degrees meets level ground about 4.4 ahead of
        // the lamp.
        beam->localRotation = QuatFromEuler({9.f, 0.f, 0.f});
        auto* light = beam->AddComponent<Light>();
        light->type = LightType::Spot;
        light->color = Color(1.f, 0.95f, 0.84f, 1.f);
        light->SetEnabled(false);
        lamps->headBeams.emplace_back(light);
    }
}

void AddBeacon(Node& car, const art::CarBodySpec& s) {
    // The siren goes on the car itself, not on the beacon node, which is made inactive below.
    auto* siren = car.AddComponent<Siren>();
    const float roofZ = CarMeshes::ZAt(s, 0.5f * (s.roofRear + s.roofFront));
    Node* spot = Node::Create("SirenSpot", &car);
    spot->localPosition = Vec3(0.f, s.roofHeight + 0.1f, roofZ);
    siren->spawnPositons.emplace_back(spot);

    Node* beacon = Node::Create("Beacon", &car);
    beacon->localPosition = spot->localPosition;
    MeshBuilder b;
    // Raising the box by half its height puts its base at the node's origin.
    b.AddBox({0.f, 0.06f, 0.f}, {0.5f, 0.12f, 0.22f});
    auto* r = beacon->AddComponent<MeshRenderer>();
    r->mesh = b.Build("Beacon");
    r->castShadows = false;
    auto* blinker = beacon->AddComponent<Blinker>();
    blinker->blinkOn = Lamp(car.name + " Beacon On", BEACON, Scaled(BEACON, 2.2f));
    blinker->blinkOff = Lamp(car.name + " Beacon Off", Scaled(BEACON, 0.5f), Scaled(BEACON, 0.f));
    r->SetSharedMaterial(blinker->blinkOff);
    blinker->interval = 0.25f;
    blinker->lightIntensity = 3.f;
    blinker->sirenClip = Resources::Load<AudioClip>("Sounds/siren");
    auto* light = beacon->AddComponent<Light>();
    light->type = LightType::Point;
    light->color = BEACON;
    light->range = 16.f;
    // The light starts dark; the blinker holds a handle to it and its own intensity of 3.
    light->intensity = 0.f;
    blinker->light = Handle<Light>(light);
    // Blinker and node are switched off separately, so activating the node alone does not start
    // the blinking.
    blinker->SetEnabled(false);
    beacon->SetActive(false);
    siren->siren = Handle<Blinker>(blinker);
}

}  // namespace

// Call this once the body is built, because the head and tail lamps are found by node name. Every
// car gets the beacon, whatever its design.
void AddCarSystems(Node& car, const art::CarBodySpec& body, const CarLampLayout& lamps) {
    AddLamps(car, body, lamps);
    AddBeacon(car, body);
    // The level switches the tank on for the local car when its fuel model is on.
    auto* tank = car.AddComponent<Gasoline>();
    tank->threshold = 20.f;
    tank->SetEnabled(false);
}

}  // namespace vorn
