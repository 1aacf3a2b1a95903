#include "content/art/CarMeshes.h"

#include <algorithm>
#include <cmath>

#include "content/art/MeshBuilder.h"

namespace vorn::art {
namespace {

constexpr float PI = 3.14159265f;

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

// One cross-section of the shell: a rounded rectangle, counter-clockwise seen from the front.
std::vector<Vec2> Section(float hw, float yb, float yt, float radius) {
    float rt = std::min({radius, 0.45f * (yt - yb), 0.45f * hw});
    float rb = rt * 0.4f;
    struct Arc {
        Vec2 c;
        float r, a0;
    };
    const Arc arcs[4] = {{{hw - rb, yb + rb}, rb, -90.f},
                         {{hw - rt, yt - rt}, rt, 0.f},
                         {{-hw + rt, yt - rt}, rt, 90.f},
                         {{-hw + rb, yb + rb}, rb, 180.f}};
    std::vector<Vec2> pts;
    constexpr int STEPS = 4;
    for (auto& a : arcs)
        for (int k = 0; k <= STEPS; ++k) {
            float ang = (a.a0 + 90.f * float(k) / STEPS) * PI / 180.f;
            pts.push_back(a.c + Vec2(std::cos(ang), std::sin(ang)) * a.r);
        }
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

struct Cabin {
    Vec3 brl, brr, bfl, bfr, trl, trr, tfl, tfr;
};

Cabin CabinCorners(const CarBodySpec& s) {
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

// A cabin panel with window openings: the frame is painted, the openings get glass.
void FramedPanel(MeshBuilder& paint, MeshBuilder& glass, const Vec3 c[4], const Vec3& hint,
                 const UvRect& uv, float pillar, bool split) {
    Vec3 n = FaceNormal(c, hint);
    float m = pillar, mb = pillar * 1.2f, mt = pillar;
    Patch(paint, c, 0, 1, 0, mb, uv, n);
    Patch(paint, c, 0, 1, 1 - mt, 1, uv, n);
    Patch(paint, c, 0, m, mb, 1 - mt, uv, n);
    Patch(paint, c, 1 - m, 1, mb, 1 - mt, uv, n);
    std::vector<std::pair<float, float>> holes;
    if (split) {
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

float CarMeshes::TopAt(const CarBodySpec& shape, float s) {
    return Profile(shape.top, s);
}
float CarMeshes::BottomAt(const CarBodySpec& shape, float s) {
    return Profile(shape.bottom, s);
}

float CarMeshes::HalfWidthAt(const CarBodySpec& shape, float s) {
    // Full width through the middle, rounding in over the last tenth at each end.
    float e = std::min(s, 1.f - s) / 0.12f;
    float k = e >= 1.f ? 1.f : std::sqrt(std::max(0.f, 1.f - (1.f - e) * (1.f - e)));
    return shape.width * 0.5f * (1.f - shape.endTaper * (1.f - k));
}

CarBodyMeshes CarMeshes::Body(const CarBodySpec& shape) {
    MeshBuilder paint, glass;
    constexpr int SECTIONS = 40;
    std::vector<std::vector<uint32_t>> rings;
    const UvRect shell{0.f, 0.f, 1.f, 0.6f};
    for (int i = 0; i <= SECTIONS; ++i) {
        float s = float(i) / SECTIONS;
        auto pts =
            Section(HalfWidthAt(shape, s), BottomAt(shape, s), TopAt(shape, s), shape.cornerRadius);
        pts.push_back(pts.front());  // closing seam with its own u = 1
        std::vector<float> along(pts.size(), 0.f);
        for (size_t k = 1; k < pts.size(); ++k)
            along[k] = along[k - 1] + glm::length(pts[k] - pts[k - 1]);
        std::vector<uint32_t> ring;
        for (size_t k = 0; k < pts.size(); ++k)
            ring.push_back(paint.AddVertex(Vec3(pts[k].x, pts[k].y, ZAt(shape, s)),
                                           shell.At(along[k] / along.back(), s)));
        rings.push_back(std::move(ring));
    }
    for (int i = 0; i < SECTIONS; ++i) {
        auto& a = rings[size_t(i)];
        auto& b = rings[size_t(i) + 1];
        for (size_t k = 0; k + 1 < a.size(); ++k) {
            // Counter-clockwise sections with z growing forward face outwards as wound here.
            paint.AddTriangle(a[k], a[k + 1], b[k + 1]);
            paint.AddTriangle(a[k], b[k + 1], b[k]);
        }
    }
    // The two ends, flat.
    for (int end = 0; end < 2; ++end) {
        float s = float(end);
        float hw = HalfWidthAt(shape, s), yb = BottomAt(shape, s), yt = TopAt(shape, s);
        auto pts = Section(hw, yb, yt, shape.cornerRadius);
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
        for (auto& p : pts) ring.push_back(paint.AddVertex(Vec3(p, z), uvOf(p), n));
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
    FramedPanel(paint, glass, rear, {0, 0.4f, -1}, {0.2f, 0.75f, 0.4f, 1.f}, shape.pillar, false);
    FramedPanel(paint, glass, right, {1, 0, 0}, {0.6f, 0.75f, 0.8f, 1.f}, shape.pillar,
                shape.splitSideWindows);
    FramedPanel(paint, glass, left, {-1, 0, 0}, {0.8f, 0.75f, 1.f, 1.f}, shape.pillar,
                shape.splitSideWindows);
    Patch(paint, roof, 0, 1, 0, 1, {0.4f, 0.75f, 0.6f, 1.f}, FaceNormal(roof, {0, 1, 0}));

    // The cabin's inside, seen through the glass.
    MeshBuilder interior;
    float hwt = cb.trr.x - 0.03f;
    float y0 = std::min(cb.brr.y, cb.bfr.y) - 0.05f, y1 = shape.roofHeight - 0.03f;
    interior.AddBox({0, (y0 + y1) * 0.5f, (cb.trr.z + cb.tfr.z) * 0.5f},
                    {hwt * 2, y1 - y0, cb.tfr.z - cb.trr.z});
    CarBodyMeshes out;
    out.body = paint.Build("Body");
    out.windows = glass.Build("Windows");
    // Interior rides in the window mesh's second submesh so cars need no extra node for it.
    auto in = interior.Build("Interior");
    {
        auto& w = *out.windows;
        uint32_t base = uint32_t(w.vertices.size());
        w.vertices.insert(w.vertices.end(), in->vertices.begin(), in->vertices.end());
        w.normals.insert(w.normals.end(), in->normals.begin(), in->normals.end());
        w.uv.insert(w.uv.end(), in->uv.begin(), in->uv.end());
        std::vector<uint32_t> tris = in->GetTriangles(0);
        for (auto& t : tris) t += base;
        w.SetTriangles(tris, 1);
        w.RecalculateBounds();
    }
    return out;
}

std::shared_ptr<Mesh> CarMeshes::Trim(const CarBodySpec& shape) {
    MeshBuilder b;
    float halfL = shape.length * 0.5f;
    for (int end = 0; end < 2; ++end) {
        float s = float(end);
        float y = BottomAt(shape, s) + 0.07f;
        float z = (end ? 1.f : -1.f) * (halfL - 0.06f);
        b.AddBox({0, y, z}, {HalfWidthAt(shape, s) * 1.9f, 0.16f, 0.16f});
    }
    float sy = BottomAt(shape, 0.5f) + 0.03f;
    float hw = HalfWidthAt(shape, 0.5f);
    for (float side : {-1.f, 1.f})
        b.AddBox({side * (hw - 0.01f), sy, 0}, {0.05f, 0.08f, shape.length * 0.5f});
    return b.Build("Trim");
}

std::shared_ptr<Mesh> CarMeshes::Lamps(const CarBodySpec& shape, bool front, float height,
                                       Vec2 size) {
    MeshBuilder b;
    float s = front ? 0.995f : 0.005f;
    float hw = HalfWidthAt(shape, s);
    float z = (front ? 1.f : -1.f) * (shape.length * 0.5f - 0.03f);
    for (float side : {-1.f, 1.f})
        b.AddBox({side * (hw - size.x * 0.5f - 0.08f), height, z}, {size.x, size.y, 0.1f});
    return b.Build(front ? "HeadLamps" : "TailLamps");
}

std::shared_ptr<Mesh> CarMeshes::Wheel(float radius, float width, RimStyle style) {
    MeshBuilder b;
    const int SEG = 24;
    const float hx = width * 0.5f;
    const float rimR = radius * 0.64f;
    b.SetSubmesh(0);
    b.AddCylinderX(-hx, hx, radius, SEG, false);
    // Sidewalls: the outer one a ring around the rim, the inner one closed.
    std::vector<Vec2> outer, inner;
    for (int i = 0; i < SEG; ++i) {
        float a = float(i) / SEG * 2 * PI;
        outer.emplace_back(std::cos(a) * radius, std::sin(a) * radius);
        inner.emplace_back(std::cos(a) * rimR, std::sin(a) * rimR);
    }
    for (int i = 0; i < SEG; ++i) {
        int j = (i + 1) % SEG;
        Vec3 o0(hx, outer[i].x, outer[i].y), o1(hx, outer[j].x, outer[j].y);
        Vec3 i0(hx, inner[i].x, inner[i].y), i1(hx, inner[j].x, inner[j].y);
        b.AddQuad(o0, o1, i1, i0, {1, 0, 0});
    }
    b.AddFanX(-hx, outer, false);
    // Brake drum behind the rim, seen between the spokes.
    b.AddFanX(0.f, inner, true);

    b.SetSubmesh(1);
    const float face = hx - 0.012f;
    if (style == RimStyle::Steel) {
        b.AddFanX(face, inner, true);
        b.AddCylinderX(face, face + 0.02f, rimR * 0.28f, 12, true);
    } else {
        const int spokes = style == RimStyle::Spokes ? 5 : 12;
        const float inR = style == RimStyle::Spokes ? 0.18f : 0.55f;
        std::vector<Vec2> star;
        for (int i = 0; i < spokes * 2; ++i) {
            float a = float(i) / float(spokes * 2) * 2 * PI;
            float r = (i % 2 == 0 ? rimR * 0.92f : rimR * inR);
            star.emplace_back(std::cos(a) * r, std::sin(a) * r);
        }
        b.AddFanX(face, star, true);
        // Rim lip.
        for (int i = 0; i < SEG; ++i) {
            int j = (i + 1) % SEG;
            Vec3 o0(face, inner[i].x, inner[i].y), o1(face, inner[j].x, inner[j].y);
            Vec3 i0(face, inner[i].x * 0.88f, inner[i].y * 0.88f),
                i1(face, inner[j].x * 0.88f, inner[j].y * 0.88f);
            b.AddQuad(o0, o1, i1, i0, {1, 0, 0});
        }
        b.AddCylinderX(face, face + 0.025f, rimR * 0.2f, 12, true);
    }
    return b.Build("Wheel");
}

std::shared_ptr<Mesh> CarMeshes::Spoiler(float span, bool tall) {
    MeshBuilder b;
    if (tall) {
        for (float side : {-1.f, 1.f})
            b.AddBox({side * span * 0.32f, 0.12f, -0.02f}, {0.04f, 0.24f, 0.1f});
        b.AddBox({0, 0.26f, -0.04f}, {span, 0.035f, 0.3f}, QuatFromEuler({-8.f, 0, 0}));
        for (float side : {-1.f, 1.f})
            b.AddBox({side * span * 0.5f, 0.27f, -0.04f}, {0.02f, 0.1f, 0.32f});
    } else {
        b.AddBox({0, 0.035f, -0.02f}, {span, 0.07f, 0.14f}, QuatFromEuler({-14.f, 0, 0}));
    }
    return b.Build(tall ? "SpoilerWing" : "SpoilerLip");
}

std::shared_ptr<Mesh> CarMeshes::HoodScoop(float width, float length) {
    MeshBuilder b;
    b.SetSubmesh(0);
    b.AddBox({0, 0.04f, 0}, {width, 0.08f, length});
    b.SetSubmesh(1);
    float h = 0.06f;
    Vec3 z(0, 0, length * 0.5f + 0.002f);
    b.AddQuad(z + Vec3(-width * 0.4f, 0.01f, 0), z + Vec3(width * 0.4f, 0.01f, 0),
              z + Vec3(width * 0.4f, 0.01f + h, 0), z + Vec3(-width * 0.4f, 0.01f + h, 0),
              {0, 0, 1});
    return b.Build("HoodScoop");
}

std::shared_ptr<Mesh> CarMeshes::Plate(float width, float height) {
    MeshBuilder b;
    b.AddBox({0, 0, -0.006f}, {width, height, 0.012f});
    return b.Build("Plate");
}

std::shared_ptr<Mesh> CarMeshes::LightBar(float width) {
    MeshBuilder b;
    b.SetSubmesh(0);
    b.AddBox({0, 0.03f, 0}, {width, 0.06f, 0.22f});
    b.SetSubmesh(1);
    b.AddBox({-width * 0.25f, 0.09f, 0}, {width * 0.46f, 0.07f, 0.18f});
    b.SetSubmesh(2);
    b.AddBox({width * 0.25f, 0.09f, 0}, {width * 0.46f, 0.07f, 0.18f});
    return b.Build("LightBar");
}

std::shared_ptr<Mesh> CarMeshes::BedWalls(const CarBodySpec& shape, float from, float to,
                                          float wallHeight) {
    MeshBuilder b;
    float z0 = ZAt(shape, from), z1 = ZAt(shape, to);
    float top = std::max(TopAt(shape, from), TopAt(shape, to));
    float hw = HalfWidthAt(shape, 0.5f * (from + to)) - 0.02f;
    const float t = 0.06f;
    b.SetSubmesh(0);
    for (float side : {-1.f, 1.f})
        b.AddBox({side * (hw - t * 0.5f), top + wallHeight * 0.5f, (z0 + z1) * 0.5f},
                 {t, wallHeight, z1 - z0});
    b.AddBox({0, top + wallHeight * 0.5f, z0 + t * 0.5f}, {hw * 2, wallHeight, t});
    b.AddBox({0, top + wallHeight * 0.5f, z1 - t * 0.5f}, {hw * 2, wallHeight, t});
    b.SetSubmesh(1);
    b.AddQuad({-hw + t, top + 0.01f, z0 + t}, {hw - t, top + 0.01f, z0 + t},
              {hw - t, top + 0.01f, z1 - t}, {-hw + t, top + 0.01f, z1 - t}, {0, 1, 0});
    return b.Build("BedWalls");
}

std::shared_ptr<Mesh> CarMeshes::Mirrors(const CarBodySpec& shape) {
    MeshBuilder b;
    Cabin cb = CabinCorners(shape);
    for (float side : {-1.f, 1.f})
        b.AddBox({side * (cb.bfr.x + 0.09f), cb.bfr.y + 0.13f, cb.bfr.z - 0.12f},
                 {0.14f, 0.1f, 0.06f});
    return b.Build("Mirrors");
}

}  // namespace vorn::art
