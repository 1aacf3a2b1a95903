/*
 * Assembles meshes from coloured boxes, quads and triangles gathered in a local MeshBuilder, which
 * Build turns into a named mesh at the end. Buildings go from Building through Walls to Facade,
 * which lays out one side at a time; props are stacks of ColorBox calls, and the tree's crown
 * comes from Frustum. The builder holds a current colour and submesh, so both must be set before
 * the geometry they apply to. Nothing is cached: each call builds a new mesh, so a caller that
 * wants to share one has to keep it.
 */
#include "content/art/TownArt.h"

#include <cmath>
#include <vector>

#include "content/art/MeshBuilder.h"

namespace vorn::art {

namespace {

using namespace town;

// White passes the material's tint through unchanged; the darker window and roof colours are
// multiplied by the same tint.
constexpr Color kWall{1.f, 1.f, 1.f, 1.f};  // tinted by the material
constexpr float kTau = 6.2831853f;

// One face of a building: floors of wall strips and window rows, tiled edge to edge in one
// plane (nothing overlaps, so nothing flickers). origin is the bottom-left corner seen from
// outside; along runs to the right.
void Facade(MeshBuilder& b, Vec3 origin, Vec3 along, float width, float y0, float y1, int floors,
            int columns, bool shopFloor, Vec3 outward) {
    const Vec3 up(0, 1, 0);
    auto quad = [&](float u0, float u1, float v0, float v1, const Color& c) {
        b.SetColor(c);
        b.AddQuad(origin + along * u0 + up * v0, origin + along * u1 + up * v0,
                  origin + along * u1 + up * v1, origin + along * u0 + up * v1, outward);
    };
    const float fh = (y1 - y0) / float(floors);
    for (int f = 0; f < floors; ++f) {
        float base = y0 + fh * float(f);
        bool shop = shopFloor && f == 0;
        // Window bottom and top as fractions of the floor height: shop windows start lower, at
        // 0.08 instead of 0.3, so they read as display glass.
        float w0 = base + fh * (shop ? 0.08f : 0.3f), w1 = base + fh * (shop ? 0.8f : 0.84f);
        quad(0, width, base, w0, kWall);
        quad(0, width, w1, base + fh, kWall);
        int cols = shop ? std::max(1, columns / 2) : columns;
        float cw = width / float(cols);
        float pier = cw * (shop ? 0.12f : 0.22f);
        // u is the right edge of the last window, so the piers of two neighbours become one wall
        // quad. With width 1 and columns 5, a shop floor has 2 windows: cw is 0.5, pier 0.06, and
        // the row runs wall to 0.06, glass to 0.44, wall to 0.56, glass to 0.94, wall to 1.
        float u = 0;
        for (int c = 0; c < cols; ++c) {
            float a = cw * float(c) + pier, e = cw * float(c + 1) - pier;
            quad(u, a, w0, w1, kWall);
            quad(a, e, w0, w1, shop ? kShopWindow : kWindow);
            u = e;
        }
        quad(u, width, w0, w1, kWall);
    }
}

// The four walls of a box footprint (x, z half sizes) between two heights.
void Walls(MeshBuilder& b, float hx, float hz, float y0, float y1, int floors, int columns,
           bool shopFloor) {
    // The faces go round the footprint, each starting at the corner where the previous one ended.
    // Origins stay at y = 0 because Facade takes y0 and y1 as absolute heights.
    Facade(b, Vec3(-hx, 0, -hz), Vec3(1, 0, 0), 2 * hx, y0, y1, floors, columns, shopFloor,
           Vec3(0, 0, -1));
    Facade(b, Vec3(hx, 0, -hz), Vec3(0, 0, 1), 2 * hz, y0, y1, floors, columns, shopFloor,
           Vec3(1, 0, 0));
    Facade(b, Vec3(hx, 0, hz), Vec3(-1, 0, 0), 2 * hx, y0, y1, floors, columns, shopFloor,
           Vec3(0, 0, 1));
    Facade(b, Vec3(-hx, 0, hz), Vec3(0, 0, -1), 2 * hz, y0, y1, floors, columns, shopFloor,
           Vec3(-1, 0, 0));
}

void FlatRoof(MeshBuilder& b, float hx, float hz, float y) {
    b.SetColor(kRoof);
    b.AddQuad(Vec3(-hx, y, -hz), Vec3(hx, y, -hz), Vec3(hx, y, hz), Vec3(-hx, y, hz),
              Vec3(0, 1, 0));
}

void ColorBox(MeshBuilder& b, const Color& c, Vec3 center, Vec3 size) {
    b.SetColor(c);
    b.AddBox(center, size);
}

// A cone-like solid of `sides` faces between two rings (a ring of radius 0 is an apex).
void Frustum(MeshBuilder& b, const Color& c, float y0, float r0, float y1, float r1, int sides) {
    // Needs y1 above y0 for outward normals and at least 3 sides: with two, d0 and d1 cancel out
    // and their sum can't be normalised.
    b.SetColor(c);
    for (int i = 0; i < sides; ++i) {
        float a0 = kTau * float(i) / float(sides), a1 = kTau * float(i + 1) / float(sides);
        Vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
        Vec3 mid = glm::normalize(d0 + d1);
        // The normal tilts up when the radius shrinks with height and down when it grows. For the
        // treetop, 2.7 high and narrowing by 2.5, it is about 0.73 outwards and 0.68 up.
        Vec3 out = glm::normalize(mid * (y1 - y0) + Vec3(0, r0 - r1, 0));
        Vec3 p0 = d0 * r0 + Vec3(0, y0, 0), p1 = d1 * r0 + Vec3(0, y0, 0);
        Vec3 q0 = d0 * r1 + Vec3(0, y1, 0), q1 = d1 * r1 + Vec3(0, y1, 0);
        // At an apex two corners of the quad would coincide, so a single triangle is made instead.
        // Its vertices belong to this face alone, which keeps the facets flat-shaded.
        if (r1 <= 1e-4f) {
            uint32_t a = b.AddVertex(p0, Vec2(0), out), e = b.AddVertex(p1, Vec2(0), out);
            uint32_t t = b.AddVertex(q0, Vec2(0), out);
            b.AddTriangle(a, e, t, out);
        } else if (r0 <= 1e-4f) {
            uint32_t a = b.AddVertex(p0, Vec2(0), out), t0 = b.AddVertex(q0, Vec2(0), out);
            uint32_t t1 = b.AddVertex(q1, Vec2(0), out);
            b.AddTriangle(a, t0, t1, out);
        } else {
            b.AddQuad(p0, p1, q1, q0, out);
        }
    }
}

}  // namespace

int TownArt::Floors(int style) {
    static constexpr int floors[kBuildingStyles] = {3, 6, 12, 18};
    return floors[std::clamp(style, 0, kBuildingStyles - 1)];
}

std::shared_ptr<Mesh> TownArt::Building(int style) {
    // Out-of-range styles fall back to the nearest one, as in Floors; this also keeps the index
    // into names valid.
    style = std::clamp(style, 0, kBuildingStyles - 1);
    MeshBuilder b;
    const float h = 0.5f;
    switch (style) {
        case 0: {  // house: walls to 0.78, a tiled gable roof running along x
            // The roof reaches 0.53, so it overhangs the walls at 0.5 by 0.03 on each side.
            const float eave = 0.78f, o = 0.53f;
            Walls(b, h, h, 0.f, eave, 3, 3, false);
            b.SetColor(kTile);
            b.AddQuad(Vec3(-o, eave, -o), Vec3(o, eave, -o), Vec3(o, 1.f, 0), Vec3(-o, 1.f, 0),
                      Vec3(0, 0.5f, -0.22f));
            b.AddQuad(Vec3(o, eave, o), Vec3(-o, eave, o), Vec3(-o, 1.f, 0), Vec3(o, 1.f, 0),
                      Vec3(0, 0.5f, 0.22f));
            b.SetColor(kWall);
            // Closes the triangle under the roof at both ends. The vertex order is the same for
            // both, so only the direction taken from the sign of x tells them apart.
            for (float x : {-h, h}) {
                uint32_t a = b.AddVertex(Vec3(x, eave, -h), Vec2(0), Vec3(x, 0, 0));
                uint32_t c = b.AddVertex(Vec3(x, eave, h), Vec2(0), Vec3(x, 0, 0));
                uint32_t t = b.AddVertex(Vec3(x, 1.f, 0), Vec2(0), Vec3(x, 0, 0));
                b.AddTriangle(a, c, t, Vec3(x, 0, 0));
            }
            break;
        }
        case 1:  // flats: plain floors, a stair housing on the roof
            Walls(b, h, h, 0.f, 1.f, Floors(style), 4, false);
            FlatRoof(b, h, h, 1.f);
            // Stands on the roof at 1 and rises to 1.06, so roof details go slightly above the
            // unit height.
            ColorBox(b, kRoof, Vec3(0.2f, 1.03f, -0.15f), Vec3(0.22f, 0.06f, 0.2f));
            break;
        case 2:  // office: shop windows on the ground floor
            Walls(b, h, h, 0.f, 1.f, Floors(style), 5, true);
            FlatRoof(b, h, h, 1.f);
            ColorBox(b, kRoof, Vec3(-0.18f, 1.02f, 0.1f), Vec3(0.3f, 0.04f, 0.25f));
            break;
        default: {  // tower: fourteen floors on the full footprint, four set back above
            // Splitting at 14/18 makes all floors 1/18 high in both parts. The split, the counts
            // 14 and 4 and the 18 in Floors must change together.
            const float split = 14.f / 18.f, t = 0.34f;
            Walls(b, h, h, 0.f, split, 14, 6, true);
            FlatRoof(b, h, h, split);
            Walls(b, t, t, split, 1.f, 4, 4, false);
            FlatRoof(b, t, t, 1.f);
            ColorBox(b, kMetal, Vec3(0.1f, 1.03f, 0.05f), Vec3(0.03f, 0.06f, 0.03f));
            break;
        }
    }
    // In the order of the styles; a new style needs a name here too.
    static const char* names[] = {"TownHouse", "TownFlats", "TownOffice", "TownTower"};
    return b.Build(names[style]);
}

std::shared_ptr<Mesh> TownArt::UnitBox() {
    MeshBuilder b;
    b.SetColor(Color::White());
    // Centred at y = 0.5 so that scaling y grows the box upwards from the ground.
    b.AddBox(Vec3(0, 0.5f, 0), Vec3(1.f));
    return b.Build("TownBox");
}

std::shared_ptr<Mesh> TownArt::Tree() {
    MeshBuilder b;
    ColorBox(b, Color(0.36f, 0.27f, 0.21f, 1.f), Vec3(0, 1.2f, 0), Vec3(0.36f, 2.4f, 0.36f));
    const Color leaves{0.31f, 0.49f, 0.29f, 1.f}, top{0.38f, 0.56f, 0.32f, 1.f};
    // The crown starts as a point at 2, below the trunk's top at 2.4, where it is already wide
    // enough to hide that top. Both halves share the ring of radius 2.5 at 4.1, so they meet
    // without a gap.
    Frustum(b, leaves, 2.f, 0.f, 4.1f, 2.5f, 7);
    Frustum(b, top, 4.1f, 2.5f, 6.8f, 0.f, 7);
    return b.Build("TownTree");
}

std::shared_ptr<Mesh> TownArt::StreetLamp() {
    MeshBuilder b;
    ColorBox(b, kMetal, Vec3(0, 0.25f, 0), Vec3(0.36f, 0.5f, 0.36f));
    ColorBox(b, kMetal, Vec3(0, 3.75f, 0), Vec3(0.16f, 7.5f, 0.16f));
    ColorBox(b, kMetal, Vec3(0, 7.44f, 1.1f), Vec3(0.1f, 0.1f, 2.2f));
    ColorBox(b, kMetal, Vec3(0, 7.38f, 2.35f), Vec3(0.42f, 0.18f, 0.8f));
    // Must come after the metal parts and before the glass, or the wrong boxes would take the
    // glowing material. The glass ends at 7.29, exactly the underside of the head.
    b.SetSubmesh(1);
    ColorBox(b, kLampGlow, Vec3(0, 7.265f, 2.35f), Vec3(0.32f, 0.05f, 0.62f));
    return b.Build("TownStreetLamp");
}

Vec3 TownArt::StreetLampBulb() {
    // Shares the head's z of 2.35 and lies 0.14 under the glass; move it along with the head in
    // StreetLamp.
    return Vec3(0, 7.1f, 2.35f);
}

std::shared_ptr<Mesh> TownArt::TrafficLight() {
    MeshBuilder b;
    ColorBox(b, kMetal, Vec3(0, 1.6f, 0), Vec3(0.15f, 3.2f, 0.15f));
    ColorBox(b, Color(0.12f, 0.13f, 0.16f, 1.f), Vec3(0, 3.55f, 0.05f), Vec3(0.42f, 1.1f, 0.3f));
    const Color lamps[] = {
        {0.92f, 0.22f, 0.18f, 1.f}, {0.98f, 0.62f, 0.16f, 1.f}, {0.30f, 0.80f, 0.42f, 1.f}};
    // The lamps go from the top down, 0.32 apart, and stand 0.025 out from the head's front at z =
    // 0.2.
    for (int i = 0; i < 3; ++i)
        ColorBox(b, lamps[i], Vec3(0, 3.88f - 0.32f * float(i), 0.21f), Vec3(0.22f, 0.22f, 0.03f));
    return b.Build("TownTrafficLight");
}

std::shared_ptr<Mesh> TownArt::GasCanopy(float width, float depth, float height) {
    MeshBuilder b;
    // height is where the slab meets the accent band, not the clearance: the band hangs 0.35
    // lower, so a height of 5 leaves 4.65 beneath it. The columns end there, with centres 1.5 in
    // from the edges, so width and depth must be over 3 to keep them apart.
    ColorBox(b, kPaper, Vec3(0, height + 0.15f, 0), Vec3(width, 0.3f, depth));
    ColorBox(b, kAccent, Vec3(0, height - 0.175f, 0), Vec3(width, 0.35f, depth));
    for (float sx : {-1.f, 1.f})
        for (float sz : {-1.f, 1.f})
            ColorBox(b, kPaper,
                     Vec3(sx * (width * 0.5f - 1.5f), (height - 0.35f) * 0.5f,
                          sz * (depth * 0.5f - 1.5f)),
                     Vec3(0.45f, height - 0.35f, 0.45f));
    return b.Build("TownGasCanopy");
}

std::shared_ptr<Mesh> TownArt::GasPump() {
    MeshBuilder b;
    ColorBox(b, kConcrete, Vec3(0, 0.1f, 0), Vec3(1.2f, 0.2f, 2.6f));
    ColorBox(b, kPaper, Vec3(0, 0.95f, 0), Vec3(0.7f, 1.5f, 0.5f));
    ColorBox(b, kAccent, Vec3(0, 1.85f, 0), Vec3(0.72f, 0.3f, 0.52f));
    // The displays start on the body's faces at z = ±0.25 and stick out 0.02, one for each side of
    // the pump.
    ColorBox(b, kWindow, Vec3(0, 1.3f, 0.26f), Vec3(0.46f, 0.3f, 0.02f));
    ColorBox(b, kWindow, Vec3(0, 1.3f, -0.26f), Vec3(0.46f, 0.3f, 0.02f));
    return b.Build("TownGasPump");
}

}  // namespace vorn::art
