// Bumpers, grilles, seams and the lamps with their housings.
#include <algorithm>
#include <cmath>

#include "content/art/CarMeshParts.h"
#include "content/art/CarMeshes.h"
#include "content/art/MeshBuilder.h"

namespace vorn::art {

using namespace carmesh;
namespace {

const Color kBlack = Color::FromHex("#141517");
const Color kRubber = Color::FromHex("#1E1F22");
const Color kChrome = Color::FromHex("#C9CDD2");
const Color kDarkChrome = Color::FromHex("#5A5F66");
const Color kSeam = Color::FromHex("#0B0C0E");
const Color kGrilleBack = Color::FromHex("#08090A");

// A closed outline in the x-y plane (counter-clockwise), for lamp lenses and grilles.
std::vector<Vec2> Outline(LampShape shape, Vec2 size, bool outerOnRight) {
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    std::vector<Vec2> o;
    auto roundRect = [&](float r) {
        r = std::min({r, hx, hy});
        const Vec2 c[4] = {
            {hx - r, -hy + r}, {hx - r, hy - r}, {-hx + r, hy - r}, {-hx + r, -hy + r}};
        for (int q = 0; q < 4; ++q)
            for (int k = 0; k <= 3; ++k) {
                float a = (-90.f + 90.f * float(q) + 30.f * float(k)) * PI / 180.f;
                o.push_back(c[q] + Vec2(std::cos(a), std::sin(a)) * r);
            }
    };
    switch (shape) {
        case LampShape::Round:
            for (int k = 0; k < 20; ++k) {
                float a = float(k) / 20.f * 2.f * PI;
                o.emplace_back(std::cos(a) * hx, std::sin(a) * hy);
            }
            break;
        case LampShape::Swept: {
            // Tall at the outer end, tapering inwards.
            const float side = outerOnRight ? 1.f : -1.f;
            std::vector<Vec2> raw = {{-hx, -hy * 0.2f}, {hx, -hy}, {hx, hy}, {-hx, hy * 0.35f}};
            for (auto& p : raw) o.emplace_back(p.x * side, p.y);
            if (side < 0) std::reverse(o.begin(), o.end());
            break;
        }
        case LampShape::Slim:
            roundRect(hy);
            break;
        case LampShape::Tall:
        case LampShape::Rect:
        default:
            roundRect(std::min(hx, hy) * 0.35f);
            break;
    }
    return o;
}

// A flat polygon facing +z at depth z with side walls back to z - depth.
void Lens(MeshBuilder& b, const std::vector<Vec2>& outline, Vec2 at, float z, float depth,
          float dir) {
    Vec3 n(0, 0, dir);
    Vec2 c(0.f);
    for (auto& p : outline) c += p;
    c /= float(outline.size());
    uint32_t centre = b.AddVertex(Vec3(at + c, z), {0.5f, 0.5f}, n);
    std::vector<uint32_t> ring;
    for (auto& p : outline) ring.push_back(b.AddVertex(Vec3(at + p, z), {0.5f, 0.5f}, n));
    for (size_t i = 0; i < ring.size(); ++i)
        b.AddTriangle(centre, ring[i], ring[(i + 1) % ring.size()], n);
    for (size_t i = 0; i < outline.size(); ++i) {
        Vec2 p0 = at + outline[i], p1 = at + outline[(i + 1) % outline.size()];
        Vec2 e = p1 - p0;
        Vec3 out = glm::normalize(Vec3(e.y, -e.x, 0.f));
        if (glm::dot(Vec2(out), (p0 + p1) * 0.5f - (at + c)) < 0) out = -out;
        b.AddQuad(Vec3(p0, z), Vec3(p1, z), Vec3(p1, z - depth * dir), Vec3(p0, z - depth * dir),
                  out);
    }
}

// A band around the body's plan at one end (bumpers): its outer wall `out` beyond the body,
// a top and a bottom face reaching `inset` back inside it.
void EndBand(MeshBuilder& b, const CarBodySpec& s, bool front, float y0, float y1, float out,
             float inset, float reach) {
    std::vector<Vec2> plan;  // (x, z), from the right side around the end to the left
    const int SIDE = 8;
    for (int i = 0; i <= SIDE; ++i) {
        float t = float(i) / SIDE;
        float sp = front ? 1.f - reach * (1.f - t) : reach * (1.f - t);
        plan.emplace_back(CarMeshes::HalfWidthAt(s, sp), CarMeshes::ZAt(s, sp));
    }
    const int ACROSS = 6;
    float hwEnd = CarMeshes::HalfWidthAt(s, front ? 1.f : 0.f);
    float zEnd = CarMeshes::ZAt(s, front ? 1.f : 0.f);
    for (int i = 1; i < ACROSS; ++i)
        plan.emplace_back(hwEnd * (1.f - 2.f * float(i) / ACROSS), zEnd);
    for (int i = SIDE; i >= 0; --i) plan.emplace_back(-plan[size_t(i)].x, plan[size_t(i)].y);
    const float dir = front ? 1.f : -1.f;
    // Offset each point outwards along the plan's normal.
    std::vector<Vec2> outer, inner;
    for (size_t i = 0; i < plan.size(); ++i) {
        Vec2 prev = plan[i == 0 ? 0 : i - 1], next = plan[std::min(i + 1, plan.size() - 1)];
        Vec2 t = glm::normalize(next - prev);
        Vec2 n(t.y, -t.x);
        if (glm::dot(n, Vec2(plan[i].x, plan[i].y - zEnd * 0.5f)) < 0) n = -n;
        if (std::abs(plan[i].y - zEnd) < 1e-4f) n = Vec2(0, dir);
        outer.push_back(plan[i] + n * out);
        inner.push_back(plan[i] - n * inset);
    }
    std::vector<uint32_t> lo, hi;
    for (auto& p : outer) {
        lo.push_back(b.AddVertex(Vec3(p.x, y0, p.y), {0, 0}));
        hi.push_back(b.AddVertex(Vec3(p.x, y1, p.y), {0, 0}));
    }
    for (size_t i = 0; i + 1 < outer.size(); ++i) {
        Vec2 mid = (outer[i] + outer[i + 1]) * 0.5f;
        Vec3 hint(mid.x, 0.f, (mid.y - zEnd * 0.3f));
        b.AddTriangle(lo[i], lo[i + 1], hi[i + 1], hint);
        b.AddTriangle(lo[i], hi[i + 1], hi[i], hint);
        for (float y : {y0, y1}) {
            Vec3 n(0, y == y1 ? 1.f : -1.f, 0);
            b.AddQuad(Vec3(outer[i].x, y, outer[i].y), Vec3(outer[i + 1].x, y, outer[i + 1].y),
                      Vec3(inner[i + 1].x, y, inner[i + 1].y), Vec3(inner[i].x, y, inner[i].y), n);
        }
    }
}

}  // namespace

Vec2 CarMeshes::BumperBand(const CarBodySpec& shape, bool front) {
    float yb = BottomAt(shape, front ? 1.f : 0.f);
    float yt = TopAt(shape, front ? 1.f : 0.f);
    float h = std::clamp((yt - yb) * 0.45f, 0.12f, 0.24f);
    return {yb - 0.02f, yb - 0.02f + h};
}

std::shared_ptr<Mesh> CarMeshes::Trim(const CarBodySpec& shape) {
    MeshBuilder b;
    // Bumpers wrapping round the corners.
    for (bool front : {true, false}) {
        Vec2 band = BumperBand(shape, front);
        b.SetColor(kRubber);
        EndBand(b, shape, front, band.x, band.y, BUMPER_OUT, 0.08f, shape.endRound * 0.9f);
        // A thin bright strip along it.
        b.SetColor(kDarkChrome);
        EndBand(b, shape, front, band.y - 0.035f, band.y - 0.02f, BUMPER_OUT + 0.006f, 0.0f,
                shape.endRound * 0.6f);
    }
    // Side skirts between the arches (or the whole sill without them).
    const float hwMid = HalfWidthAt(shape, 0.5f);
    float from = 0.12f, to = 0.88f;
    if (shape.arches.size() >= 2) {
        auto [rearIt, frontIt] =
            std::minmax_element(shape.arches.begin(), shape.arches.end(),
                                [](const WheelArch& a, const WheelArch& c) { return a.at < c.at; });
        from = rearIt->at + rearIt->radius / shape.length + 0.005f;
        to = frontIt->at - frontIt->radius / shape.length - 0.005f;
    }
    if (to > from) {
        const float sy = BottomAt(shape, 0.5f);
        b.SetColor(kRubber);
        for (float side : {-1.f, 1.f})
            b.AddBox({side * (hwMid - 0.015f), sy + 0.035f, ZAt(shape, 0.5f * (from + to))},
                     {0.07f, 0.09f, (to - from) * shape.length});
    }

    // Grille on the front end.
    const float zf = shape.length * 0.5f;
    const float hwFront = HalfWidthAt(shape, 1.f);
    Vec2 gs = shape.grilleSize;
    gs.x = std::min(gs.x, hwFront * 1.4f);
    const float gy = shape.grilleY;
    b.SetColor(kGrilleBack);
    b.AddBox({0, gy, zf + 0.004f}, {gs.x, gs.y, 0.012f});
    b.SetColor(kChrome);
    const float frame = 0.018f;
    b.AddBox({0, gy + gs.y * 0.5f, zf + 0.012f}, {gs.x + frame * 2, frame, 0.02f});
    b.AddBox({0, gy - gs.y * 0.5f, zf + 0.012f}, {gs.x + frame * 2, frame, 0.02f});
    for (float side : {-1.f, 1.f})
        b.AddBox({side * gs.x * 0.5f, gy, zf + 0.012f}, {frame, gs.y, 0.02f});
    switch (shape.grille) {
        case GrilleStyle::Bars:
            // Heavy horizontal bars and a centre post (work trucks).
            for (int i = 1; i <= 2; ++i)
                b.AddBox({0, gy - gs.y * 0.5f + gs.y * float(i) / 3.f, zf + 0.014f},
                         {gs.x, 0.03f, 0.024f});
            b.AddBox({0, gy, zf + 0.016f}, {0.05f, gs.y, 0.026f});
            break;
        case GrilleStyle::Wide:
            for (int i = 1; i <= 3; ++i)
                b.AddBox({0, gy - gs.y * 0.5f + gs.y * float(i) / 4.f, zf + 0.01f},
                         {gs.x, 0.008f, 0.014f});
            break;
        case GrilleStyle::Mouth:
            b.SetColor(kDarkChrome);
            for (int i = -6; i <= 6; ++i)
                b.AddBox({gs.x * float(i) / 14.f, gy, zf + 0.008f}, {0.008f, gs.y, 0.01f});
            break;
        case GrilleStyle::Van:
            for (int i = 1; i <= 4; ++i)
                b.AddBox({0, gy - gs.y * 0.5f + gs.y * float(i) / 5.f, zf + 0.01f},
                         {gs.x, 0.012f, 0.014f});
            break;
        case GrilleStyle::Slot:
        default:
            break;
    }

    // Door seams and handles on both sides.
    const float beltY = std::min(TopAt(shape, shape.cabinRear), TopAt(shape, shape.cabinFront));
    const float seamTop = beltY - std::min(shape.cornerRadius, 0.12f) - 0.02f;
    std::vector<float> seams;
    const float doorFront = shape.cabinFront + 0.02f;
    if (shape.doors >= 2) {
        float mid = 0.5f * (shape.cabinRear + shape.cabinFront);
        seams = {doorFront, mid + 0.01f, shape.cabinRear + 0.03f};
    } else {
        seams = {doorFront, shape.cabinRear + 0.06f};
    }
    for (float side : {-1.f, 1.f}) {
        auto seamAt = [&](float s, float bottomUp) {
            float x = side * (HalfWidthAt(shape, s) + 0.0025f);
            float y0 = SideBottomAt(shape, s) + 0.04f + bottomUp;
            if (seamTop - y0 < 0.08f) return;
            b.SetColor(kSeam);
            b.AddBox({x, 0.5f * (y0 + seamTop), ZAt(shape, s)}, {0.004f, seamTop - y0, 0.012f});
        };
        for (float s : seams) seamAt(s, 0.f);
        if (shape.slidingDoor && side > 0) {
            b.SetColor(kBlack);
            float s0 = 0.5f * (shape.cabinRear + shape.cabinFront) - 0.02f;
            b.AddBox(
                {side * (HalfWidthAt(shape, 0.5f) + 0.004f), beltY - 0.05f, ZAt(shape, s0) - 0.4f},
                {0.01f, 0.025f, 0.9f});
        }
        // Handles just below the belt, at the rear end of each door.
        b.SetColor(kDarkChrome);
        for (size_t i = 1; i < seams.size(); ++i) {
            float s = seams[i - 1] - 0.045f;
            if (shape.doors < 2 && i > 1) break;
            float x = side * (HalfWidthAt(shape, s) + 0.008f);
            b.AddBox({x, seamTop - 0.09f, ZAt(shape, s)}, {0.016f, 0.03f, 0.13f});
        }
    }
    return b.Build("Trim");
}

float CarMeshes::LampX(const CarBodySpec& shape, bool front, Vec2 size) {
    const float hw = HalfWidthAt(shape, front ? 1.f : 0.f);
    return std::max(hw - size.x * 0.5f - 0.05f, size.x * 0.5f + 0.05f);
}

std::shared_ptr<Mesh> CarMeshes::Lamps(const CarBodySpec& shape, bool front, float height,
                                       Vec2 size) {
    MeshBuilder b;
    const float dir = front ? 1.f : -1.f;
    const float z = dir * (shape.length * 0.5f + 0.018f);
    const float x = LampX(shape, front, size);
    const LampShape kind = front ? shape.headShape : shape.tailShape;
    for (float side : {-1.f, 1.f}) {
        // Seen from behind the car the right side is on the left: the outline mirrors for it.
        const bool outerOnRight = (side > 0) == front;
        auto outline = Outline(kind, size, outerOnRight);
        if (!front)
            for (auto& p : outline) p.x = -p.x;
        if (!front) std::reverse(outline.begin(), outline.end());
        Lens(b, outline, {side * x, height}, z, 0.03f, dir);
        if (kind == LampShape::Round && front) {
            // Twin round lamps: a second, smaller lens inboard.
            std::vector<Vec2> small;
            for (auto& p : outline) small.push_back(p * 0.72f);
            Lens(b, small, {side * (x - size.x * 0.95f), height}, z, 0.03f, dir);
        }
    }
    return b.Build(front ? "HeadLamps" : "TailLamps");
}

std::shared_ptr<Mesh> CarMeshes::LampHousings(const CarBodySpec& shape, bool front, float height,
                                              Vec2 size) {
    MeshBuilder b;
    const float dir = front ? 1.f : -1.f;
    const float z = dir * (shape.length * 0.5f + 0.008f);
    const float x = LampX(shape, front, size);
    const LampShape kind = front ? shape.headShape : shape.tailShape;
    for (float side : {-1.f, 1.f}) {
        const bool outerOnRight = (side > 0) == front;
        auto outline = Outline(kind, size, outerOnRight);
        if (!front) {
            for (auto& p : outline) p.x = -p.x;
            std::reverse(outline.begin(), outline.end());
        }
        // A dark surround a little larger than the lens.
        std::vector<Vec2> rim;
        for (auto& p : outline) rim.push_back(p + glm::normalize(p + Vec2(1e-5f)) * 0.022f);
        b.SetColor(kSeam);
        Lens(b, rim, {side * x, height}, z, 0.02f, dir);
        if (front && kind == LampShape::Round) {
            std::vector<Vec2> small;
            for (auto& p : rim) small.push_back(p * 0.75f);
            Lens(b, small, {side * (x - size.x * 0.95f), height}, z, 0.02f, dir);
        }
        if (front && kind != LampShape::Round) {
            // A projector ring and a reflector cup in front of the lens's outer half.
            const float r = std::min(size.y * 0.36f, size.x * 0.2f);
            const Vec2 at(side * (x + size.x * 0.2f), height);
            std::vector<Vec2> ring, cup;
            for (int i = 0; i < 16; ++i) {
                float a = float(i) / 16.f * 2.f * PI;
                ring.emplace_back(std::cos(a) * r, std::sin(a) * r);
                cup.emplace_back(std::cos(a) * r * 0.6f, std::sin(a) * r * 0.6f);
            }
            b.SetColor(kChrome);
            Lens(b, ring, at, z + dir * 0.016f, 0.004f, dir);
            b.SetColor(Color::FromHex("#E9ECEF"));
            Lens(b, cup, at, z + dir * 0.018f, 0.002f, dir);
        }
    }
    return b.Build(front ? "HeadLampHousings" : "TailLampHousings");
}

}  // namespace vorn::art
