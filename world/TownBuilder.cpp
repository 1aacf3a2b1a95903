#include "world/TownBuilder.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "content/art/MeshBuilder.h"
#include "content/art/TownArt.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "world/TownPlan.h"
#include "world/TownRoads.h"

namespace vorn {

namespace {

using art::MeshBuilder;
using art::TownArt;
namespace pal = art::town;

constexpr float kMarkingLift = 0.02f;  // markings above the asphalt
// Kerbs rise from the ground at 0 to this height; the side facing the road is only drawn from the
// road surface up.
constexpr float kKerbTop = 0.17f;
constexpr float kKerbWidth = 0.35f;
constexpr float kChunk = 100.f;  // street meshes are merged per square of this size

// Degrees about the vertical axis: +z gives 0 and +x gives 90. The height component of forward
// plays no part.
float YawOf(const Vec3& forward) {
    return glm::degrees(std::atan2(forward.x, forward.z));
}
Quat YawRotation(float degrees) {
    return QuatFromEuler(Vec3(0.f, degrees, 0.f));
}
Vec3 Up() {
    return Vec3(0, 1, 0);
}

MaterialPtr LitMaterial(const char* name, const Color& color, float gloss = 0.15f) {
    auto m = Material::Create("Vorn/Lit", name);
    m->SetColor(color);
    m->SetFloat("_Glossiness", gloss);
    return m;
}

// What one build shares between its instances: a mesh per kind, a few materials.
struct Kit {
    // Indexed by a building's style, so styles in the plan must stay below kBuildingStyles.
    MeshPtr buildings[TownArt::kBuildingStyles];
    MeshPtr box, tree, lamp, trafficLight, canopy, pump;
    MaterialPtr white, glow, water, concrete, metal, paper, accent, window;
    MaterialPtr walls[std::size(pal::kWallTints)];

    Kit() {
        for (int s = 0; s < TownArt::kBuildingStyles; ++s) buildings[s] = TownArt::Building(s);
        box = TownArt::UnitBox();
        tree = TownArt::Tree();
        lamp = TownArt::StreetLamp();
        trafficLight = TownArt::TrafficLight();
        canopy = TownArt::GasCanopy(18.f, 12.f, 5.2f);
        pump = TownArt::GasPump();
        white = LitMaterial("Town", Color::White());
        glow = Material::Create("Vorn/Emissive", "Town Lamp Glass");
        glow->SetColor(pal::kLampGlow);
        glow->SetColor("_GlowColor", Color(0.f, 0.f, 0.f, 1.f));  // dark by day
        water = Material::Create("Vorn/Water", "Town Water");
        concrete = LitMaterial("Town Concrete", pal::kConcrete);
        metal = LitMaterial("Town Metal", pal::kMetal, 0.4f);
        paper = LitMaterial("Town Paper", pal::kPaper);
        accent = LitMaterial("Town Accent", pal::kAccent);
        window = LitMaterial("Town Window", pal::kWindow, 0.7f);
        for (size_t i = 0; i < std::size(pal::kWallTints); ++i)
            walls[i] = LitMaterial("Town Wall", pal::kWallTints[i]);
    }
};

Node* Group(const char* name, Node* parent) {
    return Node::Create(name, parent);
}

// Sets the material as shared, so objects given the same kit material are all affected by a change
// to it.
MeshRenderer* AddRenderer(Node* n, MeshPtr mesh, MaterialPtr material, bool shadows = true) {
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->SetSharedMaterial(std::move(material));
    r->castShadows = shadows;
    return r;
}

BoxCollider* AddBox(Node* n, Vec3 center, Vec3 size, bool trigger = false) {
    auto* c = n->AddComponent<BoxCollider>();
    c->center = center;
    c->size = size;
    c->isTrigger = trigger;
    return c;
}

// A scaled unit box: slabs, decks, railings, kiosks. Solid unless said otherwise.
Node* Slab(const Kit& kit, const char* name, Node* parent, Vec3 base, Vec3 size,
           MaterialPtr material, int layer, bool solid = true) {
    // base is the middle of the slab's underside, not its centre: a slab with base y = 1 and size
    // y = 3 reaches from 1 to 4.
    Node* n = Node::Create(name, parent);
    n->localPosition = base;
    n->localScale = size;
    n->layer = layer;
    AddRenderer(n, kit.box, std::move(material));
    // The node's scale stretches this collider as it does the mesh, so it is given in unit size.
    // Its centre is half a unit up because the box stands on its origin.
    if (solid) AddBox(n, Vec3(0, 0.5f, 0), Vec3(1.f));
    return n;
}

// The group word is only a fallback name; a point with a name of its own keeps it.
Node* Marker(const char* group, const TownPoint& p, Node* parent) {
    Node* n = Node::Create(p.name.empty() ? group : p.name, parent);
    n->localPosition = p.position;
    n->localRotation = YawRotation(YawOf(p.forward));
    return n;
}

// Keeps the plan's position and direction beside the node handle, so readers need not go through
// the node for them.
TownPlace Place(const TownPoint& p, Node* n) {
    return TownPlace{p.name, p.position, p.forward, Handle<Node>(n)};
}

// ---- streets ------------------------------------------------------------------------------

struct Chunk {
    // Filled side by side. Painted markings go into visual alone, which leaves the collision
    // surface without 2 cm steps.
    MeshBuilder visual, collision;
};

// Collects the street geometry of the whole town. The drawing helpers are layered: Line, Dashes
// and Rect all end in Strip, and Raised adds Wall for its sides, so the choice of chunk is made in
// just two places.
class StreetMeshes {
public:
    // Chunks are centred on multiples of kChunk, so chunk 0 covers -50 up to 50. For x = 130, 1.3
    // + 0.5 floors to 1, the chunk from 50 to 150. A chunk is created on first use, and the
    // reference stays valid as others are added.
    Chunk& At(Vec2 p) {
        auto key = std::make_pair(int(std::floor(p.x / kChunk + 0.5f)),
                                  int(std::floor(p.y / kChunk + 0.5f)));
        return chunks[key];
    }

    // Flat quads between two edges, facing up. Both builders unless visualOnly.
    void Strip(const std::vector<Vec3>& left, const std::vector<Vec3>& right, float y,
               const Color& c, bool visualOnly = false) {
        // Points are paired by index, and the longer edge's surplus is ignored. Heights in the
        // input are replaced by y.
        for (size_t i = 0; i + 1 < left.size() && i + 1 < right.size(); ++i) {
            Vec3 a = Lift(left[i], y), b = Lift(right[i], y), d = Lift(right[i + 1], y),
                 e = Lift(left[i + 1], y);
            // The whole quad goes to the chunk holding its middle, so it may reach over the
            // chunk's border but is never split or stored twice.
            Chunk& ch = At(Mid(a, d));
            ch.visual.SetColor(c);
            ch.visual.AddQuad(a, b, d, e, Up());
            if (!visualOnly) ch.collision.AddQuad(a, b, d, e, Up());
        }
    }

    // A vertical face along an edge from y0 to y1, facing `side` (+1 right of the line's
    // direction, -1 left).
    void Wall(const std::vector<Vec3>& edge, float y0, float y1, float side, const Color& c) {
        for (size_t i = 0; i + 1 < edge.size(); ++i) {
            Vec3 d = edge[i + 1] - edge[i];
            // Turns the direction a quarter to the right: a line along +z gives +x. Neighbouring
            // points must differ in x or z, otherwise there is nothing to normalize.
            Vec3 out = glm::normalize(Vec3(d.z, 0, -d.x)) * side;
            Vec3 a = Lift(edge[i], y0), b = Lift(edge[i + 1], y0), e = Lift(edge[i + 1], y1),
                 f = Lift(edge[i], y1);
            Chunk& ch = At(Mid(a, e));
            ch.visual.SetColor(c);
            ch.visual.AddQuad(a, b, e, f, out);
            ch.collision.AddQuad(a, b, e, f, out);
        }
    }

    void Rect(Vec2 min, Vec2 max, float y, const Color& c, bool visualOnly = false) {
        // Both edges run towards +z, which puts min.x on the left and max.x on the right, as Strip
        // expects.
        Strip({Vec3(min.x, 0, min.y), Vec3(min.x, 0, max.y)},
              {Vec3(max.x, 0, min.y), Vec3(max.x, 0, max.y)}, y, c, visualOnly);
    }

    // A raised box with kerb-faced sides from the ground to `top`.
    void Raised(Vec2 min, Vec2 max, float top, const Color& c, const Color& side) {
        Rect(min, max, top, c);
        std::vector<Vec3> loop = {Vec3(min.x, 0, min.y), Vec3(max.x, 0, min.y),
                                  Vec3(max.x, 0, max.y), Vec3(min.x, 0, max.y),
                                  Vec3(min.x, 0, min.y)};
        // The loop runs anticlockwise seen from above, so outside is to its right.
        Wall(loop, 0.f, top, 1.f, side);
    }

    // A line `width` wide at `offset` to the right of the centre line, solid.
    void Line(const std::vector<Vec3>& centre, float offset, float width, const Color& c) {
        // A negative offset lies to the left of the centre line. The two edges sit half the width
        // either side of it.
        auto l = TownOffsetLine(centre, offset - width * 0.5f),
             r = TownOffsetLine(centre, offset + width * 0.5f);
        Strip(l, r, TownPlan::kRoadTop + kMarkingLift, c, true);
    }

    // Dashes along the centre line.
    void Dashes(const std::vector<Vec3>& centre, float dash, float gap, float width,
                const Color& c) {
        // s is the distance covered before the current segment and next is where the coming dash
        // starts, both measured along the whole line. With dashes of 3 and gaps of 5 they start at
        // 2.5, 10.5, 18.5 and so on.
        float s = 0, next = gap * 0.5f;
        for (size_t i = 0; i + 1 < centre.size(); ++i) {
            Vec3 a = centre[i], b = centre[i + 1];
            float len = glm::length(b - a);
            // A dash that would cross the end of a segment waits for the next one and is drawn
            // straight along that segment, starting a little before its first point. One that does
            // not fit before the end of the line is left out. A zero-length segment never enters
            // the loop, so len is not zero in the divisions.
            while (next + dash <= s + len) {
                Vec3 p = a + (b - a) * ((next - s) / len),
                     q = a + (b - a) * ((next + dash - s) / len);
                Line({p, q}, 0.f, width, c);
                next += dash + gap;
            }
            s += len;
        }
    }

    std::map<std::pair<int, int>, Chunk> chunks;

private:
    static Vec3 Lift(const Vec3& p, float y) { return Vec3(p.x, y, p.z); }
    static Vec2 Mid(const Vec3& a, const Vec3& b) { return Vec2(a.x + b.x, a.z + b.z) * 0.5f; }
};

// Lays each street with its markings and kerbs, then the junction squares, then the city blocks.
// All of it only adds quads to s; nodes are made later from the finished chunks.
void BuildStreets(const TownPlan& plan, StreetMeshes& s) {
    const float top = TownPlan::kRoadTop;
    for (const TownRoad& road : plan.roads) {
        const float half = road.width * 0.5f;
        // An end that meets a junction is cut back by half the road's width, while a free end,
        // marked by a negative index, keeps its full length.
        auto core =
            TownTrimLine(road.centre, road.from >= 0 ? half : 0.f, road.to >= 0 ? half : 0.f, 6.f);
        // Too little is left to draw. This also skips the road's markings, kerbs and stop lines.
        if (core.size() < 2) continue;
        s.Strip(TownOffsetLine(core, -half), TownOffsetLine(core, half), top, pal::kAsphalt);
        // Centre markings are cut back 10 at both ends, so they stop well before the crossing
        // area.
        auto marked = TownTrimLine(road.centre, 10.f, 10.f, 3.f);
        if (road.kerbs) {
            // Avenues and the ring: a solid accent centre line, white edge lines and kerbs.
            s.Line(marked, -0.12f, 0.14f, pal::kCentreLine);
            s.Line(marked, 0.12f, 0.14f, pal::kCentreLine);
            s.Line(core, half - 0.45f, 0.16f, pal::kMarking);
            s.Line(core, -(half - 0.45f), 0.16f, pal::kMarking);
            for (float side : {1.f, -1.f}) {
                auto inner = TownOffsetLine(core, side * half),
                     outer = TownOffsetLine(core, side * (half + kKerbWidth));
                // Strip wants the left edge first. On the right of the road that is the inner
                // edge, on the left the outer one, hence the swap.
                if (side > 0)
                    s.Strip(inner, outer, kKerbTop, pal::kKerb);
                else
                    s.Strip(outer, inner, kKerbTop, pal::kKerb);
                // The inner face looks back at the road and starts at the asphalt; the outer one
                // looks away and goes down to the ground.
                s.Wall(inner, top, kKerbTop, -side, pal::kKerb);
                s.Wall(outer, 0.f, kKerbTop, side, pal::kKerb);
            }
        } else {
            s.Dashes(marked, 3.f, 5.f, 0.15f, pal::kMarking);
        }
        // Stop lines where a lane meets a junction of three or more streets.
        for (int end : {0, 1}) {
            // End 0 is the start of the centre line and end 1 its finish, so d below is taken from
            // the last two points at whichever end is being handled.
            int j = end == 0 ? road.from : road.to;
            if (j < 0 || plan.junctions[size_t(j)].roads.size() < 3) continue;
            const Vec3 jp = plan.junctions[size_t(j)].position;
            Vec3 d = end == 1 ? road.centre.back() - road.centre[road.centre.size() - 2]
                              : road.centre.front() - road.centre[1];
            d = glm::normalize(Vec3(d.x, 0, d.z));  // towards the junction
            Vec3 at = jp - d * 6.5f;
            // Right as seen by a driver heading for the junction. The line covers only that half
            // of the road: with a width of 8 it runs from 0.2 to 3.7 right of the centre.
            Vec3 right(d.z, 0, -d.x);
            s.Strip({at + right * 0.2f, at + right * 0.2f - d * 0.45f},
                    {at + right * (half - 0.3f), at + right * (half - 0.3f) - d * 0.45f},
                    top + kMarkingLift, pal::kMarking, true);
        }
    }
    // A square 10 m wide covers the middle of each junction, where the street strips have been cut
    // back.
    for (const TownJunction& j : plan.junctions) {
        Vec2 c(j.position.x, j.position.z);
        s.Rect(c - Vec2(5.f), c + Vec2(5.f), top, pal::kAsphalt);
    }
    // City blocks: raised pavements; the parks have lawns inside a pavement border.
    for (const TownRect& b : plan.blocks) {
        // A block counts as a park when the centre of any park rectangle falls inside it; the lawn
        // is then sized from the block, not from the park rectangle.
        bool park = false;
        for (const TownRect& p : plan.parks) park = park || b.Contains((p.min + p.max) * 0.5f);
        if (!park) {
            s.Raised(b.min, b.max, TownPlan::kPavementTop, pal::kPavement, pal::kKerb);
            continue;
        }
        const float border = 4.f, t = TownPlan::kPavementTop;
        s.Rect(b.min + Vec2(border), b.max - Vec2(border), t, pal::kParkGrass);
        // The first two border strips take the full width, and the other two only fill the length
        // between them, so no corner is laid twice at the same height.
        s.Rect(b.min, Vec2(b.max.x, b.min.y + border), t, pal::kPavement);
        s.Rect(Vec2(b.min.x, b.max.y - border), b.max, t, pal::kPavement);
        s.Rect(Vec2(b.min.x, b.min.y + border), Vec2(b.min.x + border, b.max.y - border), t,
               pal::kPavement);
        s.Rect(Vec2(b.max.x - border, b.min.y + border), Vec2(b.max.x, b.max.y - border), t,
               pal::kPavement);
        // Raised would also put pavement over the lawn, so only the outer walls are made here,
        // from the same kind of anticlockwise loop.
        std::vector<Vec3> loop = {Vec3(b.min.x, 0, b.min.y), Vec3(b.max.x, 0, b.min.y),
                                  Vec3(b.max.x, 0, b.max.y), Vec3(b.min.x, 0, b.max.y),
                                  Vec3(b.min.x, 0, b.min.y)};
        s.Wall(loop, 0.f, t, 1.f, pal::kKerb);
    }
}

// Grass all round, cut by the river: banks down to its bed.
MeshPtr GroundMesh(const TownPlan& plan, MeshPtr& collision) {
    MeshBuilder v;
    const TownRect& g = plan.ground;
    const TownRect& r = plan.river;
    const float bank = 4.f;
    // Works out the normal from the corners and turns it upwards if needed, so level ground and
    // sloping banks can share one helper.
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Color& col) {
        v.SetColor(col);
        Vec3 n = glm::cross(b - a, d - a);
        if (n.y < 0) n = -n;
        v.AddQuad(a, b, c, d, n);
    };
    // The profile along z is grass at 0, a slope down to the bed, the flat bed, a slope up and
    // grass again. With a river from 100 to 140 the grass stops at 96 and resumes at 144. Every
    // piece spans the ground's full width in x, so the river's own x range is not used.
    const float zs = r.min.y - bank, zn = r.max.y + bank;
    quad(Vec3(g.min.x, 0, g.min.y), Vec3(g.max.x, 0, g.min.y), Vec3(g.max.x, 0, zs),
         Vec3(g.min.x, 0, zs), pal::kGrass);
    quad(Vec3(g.min.x, 0, zn), Vec3(g.max.x, 0, zn), Vec3(g.max.x, 0, g.max.y),
         Vec3(g.min.x, 0, g.max.y), pal::kGrass);
    quad(Vec3(g.min.x, 0, zs), Vec3(g.max.x, 0, zs), Vec3(g.max.x, plan.riverBed, r.min.y),
         Vec3(g.min.x, plan.riverBed, r.min.y), pal::kEarth);
    quad(Vec3(g.min.x, plan.riverBed, r.max.y), Vec3(g.max.x, plan.riverBed, r.max.y),
         Vec3(g.max.x, 0, zn), Vec3(g.min.x, 0, zn), pal::kEarth);
    quad(Vec3(g.min.x, plan.riverBed, r.min.y), Vec3(g.max.x, plan.riverBed, r.min.y),
         Vec3(g.max.x, plan.riverBed, r.max.y), Vec3(g.min.x, plan.riverBed, r.max.y),
         Color(0.30f, 0.28f, 0.25f, 1.f));
    auto mesh = v.Build("TownGround");
    // Drawing and collision use the same mesh here, unlike the streets.
    collision = mesh;
    return mesh;
}

void BuildGasStation(const Kit& kit, const TownPoint& p, Node* parent, TownLayout& out) {
    Node* st = Node::Create(p.name, parent);
    st->localPosition = Vec3(p.position.x, 0.f, p.position.z);
    st->localRotation = YawRotation(YawOf(p.forward));
    const float top = TownPlan::kRoadTop;
    // Local frame: +z away from the road, whose edge runs along z = -15.
    Slab(kit, "Forecourt", st, Vec3(0, top - 0.1f, 0.f), Vec3(44.f, 0.1f, 30.f), kit.concrete,
         Layers::Road);
    Node* canopy = Node::Create("Canopy", st);
    canopy->localPosition = Vec3(0, top, 2.f);
    canopy->layer = Layers::Building;
    AddRenderer(canopy, kit.canopy, kit.white);
    for (float sx : {-1.f, 1.f})
        for (float sz : {-1.f, 1.f})
            AddBox(canopy, Vec3(sx * 7.5f, 2.4f, sz * 4.5f), Vec3(0.45f, 4.8f, 0.45f));
    AddBox(canopy, Vec3(0, 5.35f, 0), Vec3(18.f, 0.65f, 12.f));
    {
        // Lights the forecourt at night (dark by day; the time of day turns it up).
        Node* bulb = Node::Create("Light", canopy);
        bulb->localPosition = Vec3(0.f, 4.8f, 0.f);
        auto* light = bulb->AddComponent<Light>();
        light->type = LightType::Point;
        light->color = pal::kLampGlow;
        light->range = 18.f;
        light->intensity = 0.f;
    }
    for (float x : {-3.6f, 3.6f}) {
        Node* pump = Node::Create("Pump", st);
        pump->localPosition = Vec3(x, top, 2.f);
        pump->layer = Layers::Prop;
        AddRenderer(pump, kit.pump, kit.white);
        AddBox(pump, Vec3(0, 1.f, 0), Vec3(1.2f, 2.f, 2.6f));
    }
    Slab(kit, "Kiosk", st, Vec3(0, top, 11.5f), Vec3(10.f, 3.6f, 6.f), kit.paper, Layers::Building);
    Slab(kit, "KioskWindows", st, Vec3(0, top + 0.9f, 8.45f), Vec3(8.f, 1.7f, 0.12f), kit.window,
         Layers::Building, false);
    Slab(kit, "KioskSign", st, Vec3(0, top + 3.6f, 11.5f), Vec3(10.2f, 0.6f, 6.2f), kit.accent,
         Layers::Building, false);

    Node* outer = Node::Create("OuterTrigger", st);
    outer->layer = Layers::Trigger;
    AddBox(outer, Vec3(0, 3.f, 0), Vec3(44.f, 6.f, 30.f), true);
    // The pump spot is the object the station shows and hides; its trigger sits on a child.
    Node* spot = Node::Create("PumpSpot", st);
    spot->localPosition = Vec3(0, top, 2.f);
    spot->layer = Layers::Trigger;
    Node* pad = Slab(kit, "Pad", spot, Vec3(0, 0.005f, 0), Vec3(3.f, 0.01f, 6.f), kit.accent,
                     Layers::Trigger, false);
    pad->GetComponent<MeshRenderer>()->castShadows = false;
    Node* place = Node::Create("Place", spot);
    place->layer = Layers::Trigger;
    AddBox(place, Vec3(0, 1.5f, 0), Vec3(3.4f, 3.f, 6.f), true);

    out.gasStations.push_back(TownPlace{p.name, p.position, p.forward, Handle<Node>(st)});
    out.pumpSpots.push_back(TownPlace{"PumpSpot", spot->position(), p.forward, Handle<Node>(spot)});
}

}  // namespace

Node* BuildTown(Node* root, uint32_t seed, TownLayout& out) {
    out = TownLayout{};
    TownPlan plan = MakeTownPlan(seed);
    Kit kit;
    Node* town = Node::Create("Town", root);

    // Light: a low afternoon sun with soft shadows, a cool sky fill, haze in the distance.
    Node* env = Group("Environment", town);
    auto* settings = env->AddComponent<RenderSettings>();
    settings->ambientLight = Color(0.46f, 0.50f, 0.58f, 1.f);
    settings->fog = true;
    settings->fogMode = FogMode::Linear;
    settings->fogColor = Color(0.70f, 0.76f, 0.84f, 1.f);
    settings->fogStartDistance = 220.f;
    settings->fogEndDistance = 620.f;
    Node* sunNode = Node::Create("Sun", env);
    sunNode->localRotation = QuatFromEuler(Vec3(48.f, -38.f, 0.f));
    auto* sun = sunNode->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->color = Color(1.f, 0.95f, 0.86f, 1.f);
    sun->intensity = 1.15f;
    sun->shadows = LightShadows::Soft;
    sun->shadowStrength = 0.72f;
    out.sun = Handle<Node>(sunNode);

    // Ground and streets.
    Node* ground = Node::Create("Ground", town);
    MeshPtr groundCollision;
    AddRenderer(ground, GroundMesh(plan, groundCollision), kit.white, false);
    ground->AddComponent<MeshCollider>()->mesh = groundCollision;
    // Unseen walls along the ground's edge: a car driven off the ring road into the outskirts
    // stops there instead of falling out of the world. Thick, or a fast car's chassis is
    // pushed out through the far side.
    {
        Node* edge = Group("Edge", town);
        const Vec2 lo = plan.ground.min, hi = plan.ground.max, mid = (lo + hi) * 0.5f;
        const Vec2 span = hi - lo;
        constexpr float kWall = 20.f, kHeight = 8.f;
        const Vec3 walls[4][2] = {
            {{mid.x, 0.f, lo.y - kWall * 0.5f}, {span.x + 2 * kWall, kHeight, kWall}},
            {{mid.x, 0.f, hi.y + kWall * 0.5f}, {span.x + 2 * kWall, kHeight, kWall}},
            {{lo.x - kWall * 0.5f, 0.f, mid.y}, {kWall, kHeight, span.y + 2 * kWall}},
            {{hi.x + kWall * 0.5f, 0.f, mid.y}, {kWall, kHeight, span.y + 2 * kWall}}};
        for (const auto& [at, size] : walls) {
            Node* wall = Node::Create("Wall", edge);
            wall->localPosition = at;
            wall->layer = Layers::Building;
            AddBox(wall, Vec3(0.f, kHeight * 0.5f, 0.f), size);
        }
    }
    StreetMeshes streets;
    BuildStreets(plan, streets);
    Node* roads = Group("Roads", town);
    for (auto& [key, chunk] : streets.chunks) {
        std::string name =
            "Streets_" + std::to_string(key.first) + "_" + std::to_string(key.second);
        Node* n = Node::Create(name, roads);
        n->layer = Layers::Road;
        AddRenderer(n, chunk.visual.Build(name), kit.white, false)->castShadows = true;
        n->AddComponent<MeshCollider>()->mesh = chunk.collision.Build(name + " Collision");
    }
    auto* network = roads->AddComponent<TownRoads>();
    network->graph = std::make_shared<RoadGraph>(std::move(plan.graph));
    network->Register();

    // The river: a water surface and the volume a car falls into.
    Node* water = Node::Create("Water", town);
    water->layer = Layers::Water;
    {
        const TownRect& r = plan.river;
        MeshBuilder b;
        b.AddQuad(Vec3(r.min.x, plan.waterLevel, r.min.y), Vec3(r.max.x, plan.waterLevel, r.min.y),
                  Vec3(r.max.x, plan.waterLevel, r.max.y), Vec3(r.min.x, plan.waterLevel, r.max.y),
                  Up());
        AddRenderer(water, b.Build("TownWater"), kit.water, false)->receiveShadows = true;
        float h = plan.waterLevel + 0.5f - plan.riverBed;
        AddBox(
            water,
            Vec3((r.min.x + r.max.x) * 0.5f, plan.riverBed + h * 0.5f, (r.min.y + r.max.y) * 0.5f),
            Vec3(r.max.x - r.min.x, h, r.max.y - r.min.y), true);
        out.water = Handle<Node>(water);
    }
    Node* bridges = Group("Bridges", town);
    for (size_t i = 0; i < plan.bridges.size(); ++i) {
        const TownBox& b = plan.bridges[i];
        Node* br = Node::Create("Bridge_" + std::to_string(i + 1), bridges);
        br->localPosition = Vec3(b.center.x, 0.f, b.center.z);
        br->localRotation = YawRotation(b.yaw);
        Slab(kit, "Deck", br, Vec3(0, -b.size.y, 0), Vec3(b.size.x, b.size.y, b.size.z),
             kit.concrete, Layers::Road);
        for (float sx : {-1.f, 1.f}) {
            Slab(kit, "Railing", br, Vec3(sx * (b.size.x * 0.5f - 0.15f), 0.f, 0),
                 Vec3(0.3f, 1.05f, b.size.z), kit.metal, Layers::Building);
            Slab(kit, "Pier", br, Vec3(0, plan.riverBed, sx * 5.f),
                 Vec3(b.size.x - 3.f, -plan.riverBed - b.size.y, 1.6f), kit.concrete,
                 Layers::Building);
        }
    }

    // Buildings: one of four unit meshes, scaled to the lot, in one of four wall tints.
    Node* buildings = Group("Buildings", town);
    for (size_t i = 0; i < plan.buildings.size(); ++i) {
        const TownBox& b = plan.buildings[i];
        Node* n = Node::Create("Building_" + std::to_string(i + 1), buildings);
        n->localPosition = b.center;
        n->localRotation = YawRotation(b.yaw);
        n->localScale = b.size;
        n->layer = Layers::Building;
        AddRenderer(n, kit.buildings[b.style],
                    kit.walls[(i * 7 + size_t(b.style)) % std::size(kit.walls)]);
        AddBox(n, Vec3(0, 0.5f, 0), Vec3(1.f));
    }
    out.buildingCount = int(plan.buildings.size());

    Node* trees = Group("Trees", town);
    for (size_t i = 0; i < plan.trees.size(); ++i) {
        Node* n = Node::Create("Tree_" + std::to_string(i + 1), trees);
        n->localPosition = plan.trees[i];
        n->localRotation = YawRotation(float((i * 137) % 360));
        n->localScale = Vec3(0.85f + 0.05f * float(i % 7));
        n->layer = Layers::Prop;
        AddRenderer(n, kit.tree, kit.white);
        AddBox(n, Vec3(0, 1.2f, 0), Vec3(0.5f, 2.4f, 0.5f));
    }

    Node* lamps = Group("StreetLamps", town);
    for (size_t i = 0; i < plan.lamps.size(); ++i) {
        Node* n = Marker("StreetLamp", plan.lamps[i], lamps);
        n->layer = Layers::Prop;
        auto* r = AddRenderer(n, kit.lamp, kit.white);
        r->SetSharedMaterial(1, kit.glow);
        AddBox(n, Vec3(0, 3.75f, 0), Vec3(0.3f, 7.5f, 0.3f));
        Node* bulb = Node::Create("Light", n);
        bulb->localPosition = TownArt::StreetLampBulb();
        bulb->localRotation = QuatFromEuler(Vec3(90.f, 0.f, 0.f));
        auto* light = bulb->AddComponent<Light>();
        light->type = LightType::Point;
        light->color = pal::kLampGlow;
        light->range = 16.f;
        light->intensity = 0.f;  // dark by day; the time of day turns it up
    }
    for (int i : plan.brokenLamps) out.brokenLamps.push_back(Handle<Node>(lamps->GetChild(i)));

    Node* signals = Group("TrafficLights", town);
    for (const TownPoint& t : plan.trafficLights) {
        Node* n = Marker("TrafficLight", t, signals);
        n->layer = Layers::Prop;
        AddRenderer(n, kit.trafficLight, kit.white);
        AddBox(n, Vec3(0, 2.f, 0), Vec3(0.45f, 4.1f, 0.4f));
    }

    Node* stations = Group("GasStations", town);
    for (const TownPoint& p : plan.gasStations) BuildGasStation(kit, p, stations, out);

    // Named places: empty nodes the level fills.
    Node* sp = Group("SinglePlayerSpawnPoints", town);
    for (const TownPoint& p : plan.startPoints)
        out.startPoints.push_back(Place(p, Marker("Start", p, sp)));
    Node* mp = Group("MultiplayerSpawnPoints", town);
    for (const TownPoint& p : plan.onlineStartPoints)
        out.onlineStartPoints.push_back(Place(p, Marker("Spawn", p, mp)));
    Node* missions = Group("MissionPlaces", town);
    for (const TownPoint& p : plan.missionPlaces)
        out.missionPlaces.push_back(Place(p, Marker("Place", p, missions)));
    Node* route = Group("EscortRoute", missions);
    for (const TownPoint& p : plan.escortRoute) Marker("Point", p, route);
    Node* race = Group("RaceCheckpoints_1", missions);
    for (const TownPoint& p : plan.raceCheckpoints) Marker("Checkpoint", p, race);
    Node* unlocks = Group("CarUnlockSpots", town);
    for (const TownPoint& p : plan.unlockSpots)
        out.unlockSpots.push_back(Place(p, Marker("Car", p, unlocks)));
    Node* sirens = Group("SirenPickups", town);
    for (const TownPoint& p : plan.sirenPickups)
        out.sirenPickups.push_back(Place(p, Marker("Siren", p, sirens)));
    Node* brushes = Group("BrushPickups", town);
    for (const TownPoint& p : plan.brushPickups)
        out.brushPickups.push_back(Place(p, Marker("Brush", p, brushes)));

    out.roadLengthMetres = plan.RoadLengthMetres();
    out.boundsMin = plan.ground.min;
    out.boundsMax = plan.ground.max;
    Log::Info("Town built: {:.0f} m of road, {} buildings, {} lane nodes", out.roadLengthMetres,
              out.buildingCount, network->graph->nodes.size());
    return town;
}

void ApplyTownDrawDistances(Camera& camera) {
    // The linear fog set in BuildTown is complete at 620, so things have faded into its colour
    // before they are cut off here. The two numbers should be changed together.
    camera.farClipPlane = 650.f;
    // Clears every layer first, so that distances from earlier use of the camera do not remain on
    // layers not named below.
    camera.layerCullDistances.fill(0.f);
    camera.layerCullDistances[size_t(Layers::Prop)] = 160.f;
    camera.layerCullDistances[size_t(Layers::Trigger)] = 120.f;
    // Less than the fog's end: at 560 the fog is at (560 - 220) / 400 = 0.85, so a building
    // vanishes while still slightly visible. Small props go much sooner.
    camera.layerCullDistances[size_t(Layers::Building)] = 560.f;
    camera.layerCullSpherical = true;
}

}  // namespace vorn
