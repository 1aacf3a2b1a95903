// The body shell and the measures the other parts take from it.
#include <algorithm>
#include <cmath>

#include "content/art/CarMeshParts.h"
#include "content/art/CarMeshes.h"
#include "content/art/MeshBuilder.h"

namespace vorn::art {

using namespace carmesh;
namespace {

float Profile(const std::vector<Vec2>& keys, float s) {
    if (keys.empty()) return 0.f;
    if (s <= keys.front().x) return keys.front().y;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (s <= keys[i].x) {
            float t = (s - keys[i - 1].x) / std::max(keys[i].x - keys[i - 1].x, 1e-6f);
            // Smooth between keys so the shell has no creases at them.
            t = t * t * (3.f - 2.f * t);
            return Lerp(keys[i - 1].y, keys[i].y, t);
        }
    }
    return keys.back().y;
}

// One point of a cross-section; creased points get separate vertices on each side so the
// edge there stays sharp, and `dark` marks the segment that starts at the point (underside).
struct SectionPoint {
    Vec2 p;
    bool crease = false;
    bool dark = false;
};

// One cross-section of the shell, counter-clockwise seen from the front: a rounded rectangle
// whose lower corners step in and up into the wheel wells (ya above yb) between xi and the side.
std::vector<SectionPoint> Section(float hw, float yb, float yt, float radius, float ya, float xi) {
    float rt = std::min({radius, 0.45f * (yt - yb), 0.45f * hw});
    // Over a tall wheel the shoulder tightens so the side above the arch keeps some height.
    rt = std::min(rt, std::max((yt - ya - 0.03f) / 1.4f, 0.02f));
    float rb = rt * 0.4f;
    ya = std::clamp(ya, yb, yt - rt - rb - 0.02f);
    xi = std::min(xi, hw - rb - 0.01f);
    std::vector<SectionPoint> pts;
    pts.push_back({{xi, yb}, true, true});
    pts.push_back({{xi, ya}, true, true});
    auto arc = [&](Vec2 c, float r, float a0, bool firstCrease, bool lastCrease, bool lastDark) {
        constexpr int STEPS = 4;
        for (int k = 0; k <= STEPS; ++k) {
            float ang = (a0 + 90.f * float(k) / STEPS) * PI / 180.f;
            SectionPoint sp{c + Vec2(std::cos(ang), std::sin(ang)) * r};
            sp.crease = (k == 0 && firstCrease) || (k == STEPS && lastCrease);
            sp.dark = k == STEPS && lastDark;
            pts.push_back(sp);
        }
    };
    arc({hw - rb, ya + rb}, rb, -90.f, true, false, false);
    arc({hw - rt, yt - rt}, rt, 0.f, false, false, false);
    arc({-hw + rt, yt - rt}, rt, 90.f, false, false, false);
    arc({-hw + rb, ya + rb}, rb, 180.f, false, true, true);
    pts.push_back({{-xi, ya}, true, true});
    pts.push_back({{-xi, yb}, true, true});
    return pts;
}

// A patch of a flat four-cornered panel between parameters (s0..s1, t0..t1).
void Patch(MeshBuilder& b, const Vec3 c[4], float s0, float s1, float t0, float t1,
           const UvRect& uv, const Vec3& outward) {
    auto P = [&](float s, float t) {
        Vec3 bottom = glm::mix(c[0], c[1], s);
        Vec3 top = glm::mix(c[3], c[2], s);
        return glm::mix(bottom, top, t);
    };
    Vec3 n = glm::normalize(outward);
    uint32_t a = b.AddVertex(P(s0, t0), uv.At(s0, t0), n);
    uint32_t bb = b.AddVertex(P(s1, t0), uv.At(s1, t0), n);
    uint32_t cc = b.AddVertex(P(s1, t1), uv.At(s1, t1), n);
    uint32_t d = b.AddVertex(P(s0, t1), uv.At(s0, t1), n);
    b.AddTriangle(a, bb, cc, outward);
    b.AddTriangle(a, cc, d, outward);
}

Vec3 FaceNormal(const Vec3 c[4], const Vec3& hint) {
    Vec3 n = glm::cross(c[1] - c[0], c[3] - c[0]);
    if (glm::dot(n, hint) < 0.f) n = -n;
    return glm::normalize(n);
}

// A cabin panel with window openings: the frame is painted, the openings get glass.
// blindUntil > 0: the panel is solid up to there along it and has one window after it (the
// load space of a van).
void FramedPanel(MeshBuilder& paint, MeshBuilder& glass, const Vec3 c[4], const Vec3& hint,
                 const UvRect& uv, float pillar, bool split, float blindUntil = 0.f) {
    Vec3 n = FaceNormal(c, hint);
    float m = pillar, mb = pillar * 1.2f, mt = pillar;
    Patch(paint, c, 0, 1, 0, mb, uv, n);
    Patch(paint, c, 0, 1, 1 - mt, 1, uv, n);
    Patch(paint, c, 0, m, mb, 1 - mt, uv, n);
    Patch(paint, c, 1 - m, 1, mb, 1 - mt, uv, n);
    std::vector<std::pair<float, float>> holes;
    if (blindUntil > m) {
        Patch(paint, c, m, blindUntil, mb, 1 - mt, uv, n);
        holes = {{blindUntil, 1 - m}};
    } else if (split) {
        Patch(paint, c, 0.5f - m * 0.5f, 0.5f + m * 0.5f, mb, 1 - mt, uv, n);
        holes = {{m, 0.5f - m * 0.5f}, {0.5f + m * 0.5f, 1 - m}};
    } else {
        holes = {{m, 1 - m}};
    }
    // Glass sits a little inside the frame.
    Vec3 inset[4] = {c[0] - n * 0.006f, c[1] - n * 0.006f, c[2] - n * 0.006f, c[3] - n * 0.006f};
    for (auto [s0, s1] : holes) Patch(glass, inset, s0, s1, mb, 1 - mt, UvRect{}, n);
}

}  // namespace

Cabin carmesh::CabinCorners(const CarBodySpec& s) {
    float zr = CarMeshes::ZAt(s, s.cabinRear), zf = CarMeshes::ZAt(s, s.cabinFront);
    float ztr = CarMeshes::ZAt(s, s.roofRear), ztf = CarMeshes::ZAt(s, s.roofFront);
    float yr = CarMeshes::TopAt(s, s.cabinRear) - 0.02f;
    float yf = CarMeshes::TopAt(s, s.cabinFront) - 0.02f;
    float hwr = CarMeshes::HalfWidthAt(s, s.cabinRear) - s.cabinInset;
    float hwf = CarMeshes::HalfWidthAt(s, s.cabinFront) - s.cabinInset;
    float hwt = std::min(hwr, hwf) - s.roofInset;
    return {{-hwr, yr, zr},
            {hwr, yr, zr},
            {-hwf, yf, zf},
            {hwf, yf, zf},
            {-hwt, s.roofHeight, ztr},
            {hwt, s.roofHeight, ztr},
            {-hwt, s.roofHeight, ztf},
            {hwt, s.roofHeight, ztf}};
}

float CarMeshes::TopAt(const CarBodySpec& shape, float s) {
    return Profile(shape.top, s);
}
float CarMeshes::BottomAt(const CarBodySpec& shape, float s) {
    return Profile(shape.bottom, s);
}

float CarMeshes::HalfWidthAt(const CarBodySpec& shape, float s) {
    // Full width through the middle, rounding in towards each end.
    float e = std::min(s, 1.f - s) / std::max(shape.endRound, 0.01f);
    float k = e >= 1.f ? 1.f : std::sqrt(std::max(0.f, 1.f - (1.f - e) * (1.f - e)));
    return shape.width * 0.5f * (1.f - shape.endTaper * (1.f - k));
}

float CarMeshes::SideBottomAt(const CarBodySpec& shape, float s) {
    float yb = BottomAt(shape, s);
    float z = ZAt(shape, s);
    for (const WheelArch& a : shape.arches) {
        float dz = z - ZAt(shape, a.at);
        if (std::abs(dz) <= a.radius)
            yb = std::max(yb, a.axleHeight + std::sqrt(a.radius * a.radius - dz * dz));
    }
    return yb;
}

CarBodyMeshes CarMeshes::Body(const CarBodySpec& shape) {
    MeshBuilder paint, glass;
    const UvRect shell{0.f, 0.f, 1.f, 0.6f};
    const float hwMid = HalfWidthAt(shape, 0.5f);
    const float xi = hwMid - shape.wellDepth;

    // Sections run in stretches between the arch edges; where a stretch meets an arch the two
    // sections at the same place differ, and the face between them closes the well's end.
    struct Stretch {
        float s0, s1;
        int arch;  // -1: none
    };
    std::vector<float> cuts{0.f, 1.f};
    for (const WheelArch& a : shape.arches) {
        float r = a.radius / shape.length;
        cuts.push_back(std::clamp(a.at - r, 0.01f, 0.99f));
        cuts.push_back(std::clamp(a.at + r, 0.01f, 0.99f));
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<Stretch> stretches;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        if (cuts[i + 1] - cuts[i] < 1e-4f) continue;
        float mid = 0.5f * (cuts[i] + cuts[i + 1]);
        int arch = -1;
        for (size_t k = 0; k < shape.arches.size(); ++k)
            if (std::abs(mid - shape.arches[k].at) * shape.length < shape.arches[k].radius)
                arch = int(k);
        stretches.push_back({cuts[i], cuts[i + 1], arch});
    }

    struct Ring {
        std::vector<uint32_t> in, out;  // per point: vertex ending / starting its segments
        std::vector<bool> dark;
    };
    auto makeRing = [&](float s, int arch) {
        float yb = BottomAt(shape, s), yt = TopAt(shape, s);
        float ya = yb;
        if (arch >= 0) {
            const WheelArch& a = shape.arches[size_t(arch)];
            float dz = ZAt(shape, s) - ZAt(shape, a.at);
            ya = std::max(yb,
                          a.axleHeight + std::sqrt(std::max(a.radius * a.radius - dz * dz, 0.f)));
        }
        auto pts = Section(HalfWidthAt(shape, s), yb, yt, shape.cornerRadius, ya, xi);
        std::vector<float> along(pts.size() + 1, 0.f);
        for (size_t k = 1; k <= pts.size(); ++k)
            along[k] = along[k - 1] + glm::length(pts[k % pts.size()].p - pts[k - 1].p);
        Ring ring;
        const float z = ZAt(shape, s);
        for (size_t k = 0; k < pts.size(); ++k) {
            Vec3 pos(pts[k].p, z);
            uint32_t a = paint.AddVertex(pos, shell.At(along[k] / along.back(), s));
            uint32_t b =
                pts[k].crease ? paint.AddVertex(pos, shell.At(along[k] / along.back(), s)) : a;
            ring.in.push_back(a);
            ring.out.push_back(b);
            ring.dark.push_back(pts[k].dark);
        }
        // The closing point: the first again, at u = 1.
        ring.in.push_back(paint.AddVertex(Vec3(pts[0].p, z), shell.At(1.f, s)));
        ring.out.push_back(ring.in.back());
        ring.dark.push_back(false);
        return ring;
    };
    auto strip = [&](const Ring& a, const Ring& b, bool allDark) {
        const size_t n = a.in.size() - 1;
        for (size_t k = 0; k < n; ++k) {
            paint.SetSubmesh(allDark || a.dark[k] ? 1 : 0);
            // Counter-clockwise sections with z growing forward face outwards as wound here.
            paint.AddTriangle(a.out[k], a.in[k + 1], b.in[k + 1]);
            paint.AddTriangle(a.out[k], b.in[k + 1], b.out[k]);
        }
        paint.SetSubmesh(0);
    };
    const float step = 1.f / 64.f;
    for (size_t si = 0; si < stretches.size(); ++si) {
        const Stretch& st = stretches[si];
        const float fine = st.arch >= 0 ? step * 0.4f : step;
        int count = std::max(2, int(std::ceil((st.s1 - st.s0) / fine)));
        Ring prev = makeRing(st.s0, st.arch);
        if (si > 0) {
            // The well's end wall, with vertices of its own so its edges stay sharp.
            Ring wallA = makeRing(st.s0, stretches[si - 1].arch);
            Ring wallB = makeRing(st.s0, st.arch);
            strip(wallA, wallB, true);
        }
        for (int i = 1; i <= count; ++i) {
            Ring next = makeRing(Lerp(st.s0, st.s1, float(i) / float(count)), st.arch);
            strip(prev, next, false);
            prev = std::move(next);
        }
    }
    // The two ends, flat.
    for (int end = 0; end < 2; ++end) {
        float s = float(end);
        float hw = HalfWidthAt(shape, s), yb = BottomAt(shape, s), yt = TopAt(shape, s);
        auto pts = Section(hw, yb, yt, shape.cornerRadius, yb, xi);
        UvRect uv = end == 1 ? UvRect{0.f, 0.6f, 0.5f, 0.75f} : UvRect{0.5f, 0.6f, 1.f, 0.75f};
        Vec3 n(0, 0, end == 1 ? 1.f : -1.f);
        float z = ZAt(shape, s);
        auto uvOf = [&](Vec2 p) {
            float u = (p.x + hw) / (2 * hw);
            return uv.At(end == 1 ? u : 1 - u, (p.y - yb) / std::max(yt - yb, 1e-3f));
        };
        Vec2 mid(0, (yb + yt) * 0.5f);
        uint32_t c = paint.AddVertex(Vec3(mid, z), uvOf(mid), n);
        std::vector<uint32_t> ring;
        for (auto& p : pts) ring.push_back(paint.AddVertex(Vec3(p.p, z), uvOf(p.p), n));
        for (size_t k = 0; k < ring.size(); ++k)
            paint.AddTriangle(c, ring[k], ring[(k + 1) % ring.size()], n);
    }

    // Cabin.
    Cabin cb = CabinCorners(shape);
    const Vec3 windshield[4] = {cb.bfr, cb.bfl, cb.tfl, cb.tfr};
    const Vec3 rear[4] = {cb.brl, cb.brr, cb.trr, cb.trl};
    const Vec3 right[4] = {cb.brr, cb.bfr, cb.tfr, cb.trr};
    const Vec3 left[4] = {cb.bfl, cb.brl, cb.trl, cb.tfl};
    const Vec3 roof[4] = {cb.trl, cb.trr, cb.tfr, cb.tfl};
    FramedPanel(paint, glass, windshield, {0, 0.4f, 1}, {0.0f, 0.75f, 0.2f, 1.f}, shape.pillar,
                false);
    FramedPanel(paint, glass, rear, {0, 0.4f, -1}, {0.2f, 0.75f, 0.4f, 1.f}, shape.pillar,
                shape.blindRearSides);
    // Side panels run from the rear (0) to the front (1); the left one the other way.
    const float blind = shape.blindRearSides ? 0.7f : 0.f;
    FramedPanel(paint, glass, right, {1, 0, 0}, {0.6f, 0.75f, 0.8f, 1.f}, shape.pillar,
                shape.splitSideWindows, blind);
    const Vec3 leftRearFirst[4] = {cb.brl, cb.bfl, cb.tfl, cb.trl};
    FramedPanel(paint, glass, blind > 0.f ? leftRearFirst : left, {-1, 0, 0},
                {0.8f, 0.75f, 1.f, 1.f}, shape.pillar, shape.splitSideWindows, blind);
    Patch(paint, roof, 0, 1, 0, 1, {0.4f, 0.75f, 0.6f, 1.f}, FaceNormal(roof, {0, 1, 0}));

    // The cabin's inside, seen through the glass: floor, door panels below the windows, the
    // headliner under the roof, seats, dashboard and wheel, all kept inside the cabin's shell.
    MeshBuilder in;
    const float beltY = std::min(cb.brr.y, cb.bfr.y);
    const float floorY = beltY - 0.32f;
    const float zr = cb.brr.z + 0.03f, zf = cb.bfr.z - 0.03f;
    const float hwIn = std::min(cb.brr.x, cb.bfr.x) - 0.025f;
    const Color trimDark = Color::FromHex("#1C1C20"), seat = Color::FromHex("#3A3A42"),
                seatSide = Color::FromHex("#2A2A30"), dash = Color::FromHex("#202024"),
                headliner = Color::FromHex("#8A8680");
    in.SetColor(trimDark);
    in.AddQuad({-hwIn, floorY, zr}, {hwIn, floorY, zr}, {hwIn, floorY, zf}, {-hwIn, floorY, zf},
               {0, 1, 0});
    in.AddQuad({hwIn, floorY, zr}, {hwIn, floorY, zf}, {hwIn, beltY, zf}, {hwIn, beltY, zr},
               {-1, 0, 0});
    in.AddQuad({-hwIn, floorY, zf}, {-hwIn, floorY, zr}, {-hwIn, beltY, zr}, {-hwIn, beltY, zf},
               {1, 0, 0});
    in.AddQuad({hwIn, floorY, zr}, {-hwIn, floorY, zr}, {-hwIn, beltY, zr}, {hwIn, beltY, zr},
               {0, 0, 1});
    in.SetColor(headliner);
    const float lin = 0.012f;
    in.AddQuad(cb.tfl - Vec3(0, lin, 0), cb.tfr - Vec3(0, lin, 0), cb.trr - Vec3(0, lin, 0),
               cb.trl - Vec3(0, lin, 0), {0, -1, 0});
    const float cabinLen = zf - zr;
    const float roomUp = shape.roofHeight - floorY;  // floor to roof
    const float dashZ = zf - std::min(0.3f, cabinLen * 0.18f);
    in.SetColor(dash);
    in.AddBox({0, beltY - 0.04f, dashZ + 0.08f}, {hwIn * 2.f, 0.16f, 0.22f});
    // The wheel on the left, where the driver sits.
    const float driverX = -hwIn * 0.5f;
    in.SetColor(Color::FromHex("#111114"));
    in.AddBox({driverX, beltY + 0.04f, dashZ - 0.1f}, {0.34f, 0.34f, 0.04f},
              QuatFromEuler({-25.f, 0, 0}));
    const float seatZ = dashZ - std::min(0.8f, cabinLen * 0.45f);
    const float backH = std::min(0.62f, roomUp - 0.45f);
    auto seatAt = [&](float x, float z, float w) {
        in.SetColor(seat);
        in.AddBox({x, floorY + 0.22f, z}, {w, 0.14f, 0.48f});
        in.SetColor(seatSide);
        in.AddBox({x, floorY + 0.29f + backH * 0.5f, z - 0.24f}, {w * 0.95f, backH, 0.12f},
                  QuatFromEuler({-10.f, 0, 0}));
    };
    seatAt(driverX, seatZ, 0.46f);
    seatAt(-driverX, seatZ, 0.46f);
    if (seatZ - 0.9f > zr + 0.2f) seatAt(0.f, seatZ - 0.85f, hwIn * 1.8f);

    CarBodyMeshes out;
    out.body = paint.Build("Body");
    out.windows = glass.Build("Windows");
    // Interior rides in the window mesh's second submesh so cars need no extra node for it.
    auto inside = in.Build("Interior");
    {
        auto& w = *out.windows;
        uint32_t base = uint32_t(w.vertices.size());
        w.vertices.insert(w.vertices.end(), inside->vertices.begin(), inside->vertices.end());
        w.normals.insert(w.normals.end(), inside->normals.begin(), inside->normals.end());
        w.uv.insert(w.uv.end(), inside->uv.begin(), inside->uv.end());
        // Glass takes white; the interior its own colours.
        w.colors.assign(base, Color32(255, 255, 255, 255));
        w.colors.insert(w.colors.end(), inside->colors.begin(), inside->colors.end());
        std::vector<uint32_t> tris = inside->GetTriangles(0);
        for (auto& t : tris) t += base;
        w.SetSubMeshCount(2);
        w.SetTriangles(tris, 1);
        w.RecalculateBounds();
    }
    return out;
}

}  // namespace vorn::art
