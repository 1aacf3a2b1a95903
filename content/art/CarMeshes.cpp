/*
 * Builds the meshes of a car and its parts from a CarBodySpec, and can bake a colour function into
 * a texture laid out by the body's UVs. Places along the car are given as s, from 0 at the rear to
 * 1 at the front, and TopAt, BottomAt, HalfWidthAt and ZAt turn s into coordinates with +x right,
 * +y up and +z forward. The shell, bumpers, lamps, seams and bed walls all ask these same
 * functions, so a change to the outline moves them together. Body() joins cross-sections from
 * Section() into a shell, then adds the cabin and its interior. Submeshes keep surfaces with
 * different materials apart, while vertex colours tell parts within one material from each other.
 */
#include "content/art/CarMeshes.h"

#include <algorithm>
#include <cmath>

#include "content/art/MeshBuilder.h"

namespace vorn::art {
namespace {

constexpr float PI = 3.14159265f;

const Color kBlack = Color::FromHex("#141517");
const Color kRubber = Color::FromHex("#1E1F22");
const Color kChrome = Color::FromHex("#C9CDD2");
const Color kDarkChrome = Color::FromHex("#5A5F66");
const Color kSeam = Color::FromHex("#0B0C0E");
const Color kGrilleBack = Color::FromHex("#08090A");

// Keys are (position, value) pairs and must be sorted by position. Outside their range the nearest
// end value holds, and no keys at all gives 0. Two keys at the same position make a step.
float Profile(const std::vector<Vec2>& keys, float s) {
    if (keys.empty()) return 0.f;
    if (s <= keys.front().x) return keys.front().y;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (s <= keys[i].x) {
            // The lower bound keeps the division sound when two keys nearly coincide. After the
            // smoothing below, a quarter of the way between 0.4 and 0.8 gives t = 0.156 and a
            // value of about 0.46, not the linear 0.5.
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
    // Limits the shoulder to 45 percent of the height and of the half width, so the arcs on either
    // side cannot run into each other.
    float rt = std::min({radius, 0.45f * (yt - yb), 0.45f * hw});
    // Over a tall wheel the shoulder tightens so the side above the arch keeps some height.
    rt = std::min(rt, std::max((yt - ya - 0.03f) / 1.4f, 0.02f));
    float rb = rt * 0.4f;
    // std::clamp needs its bounds in order, which holds once the section is more than about 0.055
    // high. Thinner sections must not be passed in.
    ya = std::clamp(ya, yb, yt - rt - rb - 0.02f);
    xi = std::min(xi, hw - rb - 0.01f);
    // The list has 24 points whatever the sizes: four single ones and four arcs of five. Body()
    // joins neighbouring sections point by point, so this count and order must stay the same for
    // all inputs. Without an arch ya equals yb and the first two points coincide, which keeps the
    // count.
    std::vector<SectionPoint> pts;
    // The first point starts the well's inner wall and the second its ceiling. The same two come
    // mirrored at the end, and the last segment back to the start is the underside.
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
    // Corners 0 and 1 are the bottom edge, 3 and 2 the top edge above them, so s runs along the
    // panel and t up it. The same s and t pick the UV, so the patches of one panel continue each
    // other's picture without a jump.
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

// Works for either winding of the corners, since the hint only decides the sign. Corners 0, 1 and
// 3 must not lie on one line, or there is no normal to scale to length one.
Vec3 FaceNormal(const Vec3 c[4], const Vec3& hint) {
    Vec3 n = glm::cross(c[1] - c[0], c[3] - c[0]);
    if (glm::dot(n, hint) < 0.f) n = -n;
    return glm::normalize(n);
}

// The letters give bottom or top, rear or front, left (-x) or right (+x). CabinCorners() fills the
// fields by position, so their order matters.
struct Cabin {
    Vec3 brl, brr, bfl, bfr, trl, trr, tfl, tfr;
};

Cabin CabinCorners(const CarBodySpec& s) {
    float zr = CarMeshes::ZAt(s, s.cabinRear), zf = CarMeshes::ZAt(s, s.cabinFront);
    float ztr = CarMeshes::ZAt(s, s.roofRear), ztf = CarMeshes::ZAt(s, s.roofFront);
    // The cabin's foot is sunk 0.02 into the body so no gap shows along the joint.
    float yr = CarMeshes::TopAt(s, s.cabinRear) - 0.02f;
    float yf = CarMeshes::TopAt(s, s.cabinFront) - 0.02f;
    float hwr = CarMeshes::HalfWidthAt(s, s.cabinRear) - s.cabinInset;
    float hwf = CarMeshes::HalfWidthAt(s, s.cabinFront) - s.cabinInset;
    // The roof takes its width from the narrower end of the base, so it stays a rectangle even
    // when the body tapers.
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
// blindUntil > 0: the panel is solid up to there along it and has one window after it (the
// load space of a van).
void FramedPanel(MeshBuilder& paint, MeshBuilder& glass, const Vec3 c[4], const Vec3& hint,
                 const UvRect& uv, float pillar, bool split, float blindUntil = 0.f) {
    Vec3 n = FaceNormal(c, hint);
    // The frame widths are fractions of the panel, not lengths, so a long side panel gets wider
    // pillars than a short one from the same value.
    float m = pillar, mb = pillar * 1.2f, mt = pillar;
    Patch(paint, c, 0, 1, 0, mb, uv, n);
    Patch(paint, c, 0, 1, 1 - mt, 1, uv, n);
    Patch(paint, c, 0, m, mb, 1 - mt, uv, n);
    Patch(paint, c, 1 - m, 1, mb, 1 - mt, uv, n);
    std::vector<std::pair<float, float>> holes;
    // A blind part takes precedence over a split. With pillar = 0.08 a split panel gets a post
    // from 0.46 to 0.54 and holes from 0.08 to 0.46 and 0.54 to 0.92; with blindUntil = 0.7 there
    // is one hole from 0.7 to 0.92.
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

// A closed outline in the x-y plane (counter-clockwise), for lamp lenses and grilles.
std::vector<Vec2> Outline(LampShape shape, Vec2 size, bool outerOnRight) {
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    std::vector<Vec2> o;
    auto roundRect = [&](float r) {
        // A radius above the smaller half size would make the corner centres cross over and fold
        // the outline.
        r = std::min({r, hx, hy});
        const Vec2 c[4] = {
            {hx - r, -hy + r}, {hx - r, hy - r}, {-hx + r, hy - r}, {-hx + r, -hy + r}};
        // Goes round from the lower right corner, four points per corner 30 degrees apart: the
        // first covers -90 to 0 degrees, the next 0 to 90.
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
            // Mirroring turns the outline clockwise; reversing the points restores the promised
            // order.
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
    // dir is 1 for a lens facing forward and -1 for one facing back. It also decides which way the
    // side walls run, so they lead from the face towards the car at both ends.
    Vec3 n(0, 0, dir);
    Vec2 c(0.f);
    for (auto& p : outline) c += p;
    c /= float(outline.size());
    // The face is a fan round the average of the points, which suits outlines whose every edge can
    // be seen from there. There is no back face, as the lens is placed against the body.
    uint32_t centre = b.AddVertex(Vec3(at + c, z), {0.5f, 0.5f}, n);
    std::vector<uint32_t> ring;
    for (auto& p : outline) ring.push_back(b.AddVertex(Vec3(at + p, z), {0.5f, 0.5f}, n));
    for (size_t i = 0; i < ring.size(); ++i)
        b.AddTriangle(centre, ring[i], ring[(i + 1) % ring.size()], n);
    for (size_t i = 0; i < outline.size(); ++i) {
        Vec2 p0 = at + outline[i], p1 = at + outline[(i + 1) % outline.size()];
        Vec2 e = p1 - p0;
        Vec3 out = glm::normalize(Vec3(e.y, -e.x, 0.f));
        // Turns the wall's normal away from the middle, so the walls come out right for either
        // direction of the outline.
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
    // The plan has 23 points: 9 along the right side, 5 inside the end face and the 9 mirrored for
    // the left. The loop across leaves out both corners because the sides already supply them.
    const int SIDE = 8;
    for (int i = 0; i <= SIDE; ++i) {
        float t = float(i) / SIDE;
        // reach is the share of the car's length that the band covers along each side. At the
        // front s runs from 1 - reach to 1, at the rear from reach down to 0.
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
        // The direction at a point comes from its two neighbours; the first and last point have
        // only one and use themselves for the other.
        Vec2 prev = plan[i == 0 ? 0 : i - 1], next = plan[std::min(i + 1, plan.size() - 1)];
        Vec2 t = glm::normalize(next - prev);
        Vec2 n(t.y, -t.x);
        if (glm::dot(n, Vec2(plan[i].x, plan[i].y - zEnd * 0.5f)) < 0) n = -n;
        // On the end face the normal is set straight along z. Otherwise the corner points would
        // lean sideways and the band would not be flat across the end.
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

float CarMeshes::TopAt(const CarBodySpec& shape, float s) {
    return Profile(shape.top, s);
}
float CarMeshes::BottomAt(const CarBodySpec& shape, float s) {
    return Profile(shape.bottom, s);
}

// The outline closes in along a quarter circle over the last endRound of the length, and endTaper
// is the share of the width lost at the very end. With width 1.8, taper 0.2 and rounding 0.1 the
// half width is 0.72 at s = 0, about 0.876 at s = 0.05 and 0.9 from s = 0.1 on.
float CarMeshes::HalfWidthAt(const CarBodySpec& shape, float s) {
    // Full width through the middle, rounding in towards each end.
    float e = std::min(s, 1.f - s) / std::max(shape.endRound, 0.01f);
    float k = e >= 1.f ? 1.f : std::sqrt(std::max(0.f, 1.f - (1.f - e) * (1.f - e)));
    return shape.width * 0.5f * (1.f - shape.endTaper * (1.f - k));
}

// The lowest height at which the body's side exists at s: the sill, or the rim of the wheel
// opening where that is higher. An arch with its axle at 0.33 and radius 0.36 gives 0.69 right
// above the axle. Trim() starts the door seams from this.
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
    // The body texture is shared out in bands of v: the shell takes 0 to 0.6, the two end faces
    // 0.6 to 0.75 and the cabin panels the rest. On the shell u runs round the section and v along
    // the car.
    const UvRect shell{0.f, 0.f, 1.f, 0.6f};
    const float hwMid = HalfWidthAt(shape, 0.5f);
    // The inner wall of the wells stands at one x for the whole car, measured from the width at
    // the middle, so it does not follow the taper at the ends.
    const float xi = hwMid - shape.wellDepth;

    // Sections run in stretches between the arch edges; where a stretch meets an arch the two
    // sections at the same place differ, and the face between them closes the well's end.
    struct Stretch {
        float s0, s1;
        int arch;  // -1: none
    };
    std::vector<float> cuts{0.f, 1.f};
    for (const WheelArch& a : shape.arches) {
        // Converts the radius to the scale of s. With radius 0.36 on a car 4.5 long it is 0.08, so
        // an arch at 0.2 cuts the shell at 0.12 and 0.28. The clamps keep the ends of the car as
        // the outermost cuts.
        float r = a.radius / shape.length;
        cuts.push_back(std::clamp(a.at - r, 0.01f, 0.99f));
        cuts.push_back(std::clamp(a.at + r, 0.01f, 0.99f));
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<Stretch> stretches;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        // Cuts that fall together would give a stretch without length, whose slices have no area.
        if (cuts[i + 1] - cuts[i] < 1e-4f) continue;
        float mid = 0.5f * (cuts[i] + cuts[i + 1]);
        int arch = -1;
        // A stretch belongs to an arch when its middle lies under it; where arches overlap, the
        // later one in the list is used.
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
            // At the edge of the arch dz equals the radius, and rounding could make the difference
            // slightly negative; the inner max keeps the root defined.
            ya = std::max(yb,
                          a.axleHeight + std::sqrt(std::max(a.radius * a.radius - dz * dz, 0.f)));
        }
        auto pts = Section(HalfWidthAt(shape, s), yb, yt, shape.cornerRadius, ya, xi);
        // Measures the way round the section up to each point, with one extra entry for the return
        // to the start. Dividing by that last entry spreads u from 0 to 1 by length, so the
        // texture is not stretched over the small corner arcs.
        std::vector<float> along(pts.size() + 1, 0.f);
        for (size_t k = 1; k <= pts.size(); ++k)
            along[k] = along[k - 1] + glm::length(pts[k % pts.size()].p - pts[k - 1].p);
        Ring ring;
        const float z = ZAt(shape, s);
        for (size_t k = 0; k < pts.size(); ++k) {
            Vec3 pos(pts[k].p, z);
            uint32_t a = paint.AddVertex(pos, shell.At(along[k] / along.back(), s));
            // At a crease the segment that ends here and the one that starts here get different
            // vertices, so a normal shared by vertex cannot round off the edge. Elsewhere both use
            // the same vertex.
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
        // A ring has one entry more than it has segments because of the closing point.
        const size_t n = a.in.size() - 1;
        for (size_t k = 0; k < n; ++k) {
            paint.SetSubmesh(allDark || a.dark[k] ? 1 : 0);
            // Counter-clockwise sections with z growing forward face outwards as wound here.
            paint.AddTriangle(a.out[k], a.in[k + 1], b.in[k + 1]);
            paint.AddTriangle(a.out[k], b.in[k + 1], b.out[k]);
        }
        // The end faces and cabin panels are added later without choosing a submesh, so the
        // builder has to be back on the paint.
        paint.SetSubmesh(0);
    };
    const float step = 1.f / 64.f;
    for (size_t si = 0; si < stretches.size(); ++si) {
        const Stretch& st = stretches[si];
        // Under an arch the slices are 2.5 times finer so the round opening looks round. A stretch
        // of 0.16 gets 26 slices there and 11 elsewhere.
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
            // The next slice starts from this ring's vertices, so the shell shades smoothly along
            // the car within a stretch.
            prev = std::move(next);
        }
    }
    // The two ends, flat.
    for (int end = 0; end < 2; ++end) {
        float s = float(end);
        float hw = HalfWidthAt(shape, s), yb = BottomAt(shape, s), yt = TopAt(shape, s);
        // Passing yb as the arch height gives a section without wells, which closes the end across
        // its full height.
        auto pts = Section(hw, yb, yt, shape.cornerRadius, yb, xi);
        UvRect uv = end == 1 ? UvRect{0.f, 0.6f, 0.5f, 0.75f} : UvRect{0.5f, 0.6f, 1.f, 0.75f};
        Vec3 n(0, 0, end == 1 ? 1.f : -1.f);
        float z = ZAt(shape, s);
        auto uvOf = [&](Vec2 p) {
            float u = (p.x + hw) / (2 * hw);
            // The rear end's u runs against x and the front's with it.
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
    // In each panel the first two corners are the bottom edge and the last two the top edge, as
    // Patch() expects.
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
    // The blind part is measured from the first corner, so for it to cover the rear on both sides
    // the left panel's corners are listed from the rear too. The facing comes from the hint and
    // does not change.
    const Vec3 leftRearFirst[4] = {cb.brl, cb.bfl, cb.tfl, cb.trl};
    FramedPanel(paint, glass, blind > 0.f ? leftRearFirst : left, {-1, 0, 0},
                {0.8f, 0.75f, 1.f, 1.f}, shape.pillar, shape.splitSideWindows, blind);
    Patch(paint, roof, 0, 1, 0, 1, {0.4f, 0.75f, 0.6f, 1.f}, FaceNormal(roof, {0, 1, 0}));

    // The cabin's inside, seen through the glass: floor, door panels below the windows, the
    // headliner under the roof, seats, dashboard and wheel, all kept inside the cabin's shell.
    MeshBuilder in;
    // The lower end of the window line is used, so the door panels cannot rise into the glass
    // where the body slopes.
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
    // The side and rear walls face into the cabin, since they are looked at from across it through
    // the windows.
    in.AddQuad({hwIn, floorY, zr}, {hwIn, floorY, zf}, {hwIn, beltY, zf}, {hwIn, beltY, zr},
               {-1, 0, 0});
    in.AddQuad({-hwIn, floorY, zf}, {-hwIn, floorY, zr}, {-hwIn, beltY, zr}, {-hwIn, beltY, zf},
               {1, 0, 0});
    in.AddQuad({hwIn, floorY, zr}, {-hwIn, floorY, zr}, {-hwIn, beltY, zr}, {hwIn, beltY, zr},
               {0, 0, 1});
    in.SetColor(headliner);
    const float lin = 0.012f;
    // Hangs just below the roof so that the two surfaces do not lie in one plane and flicker.
    in.AddQuad(cb.tfl - Vec3(0, lin, 0), cb.tfr - Vec3(0, lin, 0), cb.trr - Vec3(0, lin, 0),
               cb.trl - Vec3(0, lin, 0), {0, -1, 0});
    const float cabinLen = zf - zr;
    const float roomUp = shape.roofHeight - floorY;  // floor to roof
    // Fixed sizes are limited by a share of the cabin's length, so short cabins still fit their
    // contents. A cabin 1.5 long gets its dashboard 0.27 behind the front and its seats 0.675
    // behind that, where a long one would get 0.3 and 0.8.
    const float dashZ = zf - std::min(0.3f, cabinLen * 0.18f);
    in.SetColor(dash);
    in.AddBox({0, beltY - 0.04f, dashZ + 0.08f}, {hwIn * 2.f, 0.16f, 0.22f});
    // The wheel on the left, where the driver sits.
    const float driverX = -hwIn * 0.5f;
    in.SetColor(Color::FromHex("#111114"));
    in.AddBox({driverX, beltY + 0.04f, dashZ - 0.1f}, {0.34f, 0.34f, 0.04f},
              QuatFromEuler({-25.f, 0, 0}));
    const float seatZ = dashZ - std::min(0.8f, cabinLen * 0.45f);
    // Backrests get lower under a low roof: with 0.8 from floor to roof they are 0.35 high, not
    // 0.62.
    const float backH = std::min(0.62f, roomUp - 0.45f);
    auto seatAt = [&](float x, float z, float w) {
        in.SetColor(seat);
        in.AddBox({x, floorY + 0.22f, z}, {w, 0.14f, 0.48f});
        in.SetColor(seatSide);
        // The backrest starts at floorY + 0.29, the top of the cushion, and leans by 10 degrees.
        in.AddBox({x, floorY + 0.29f + backH * 0.5f, z - 0.24f}, {w * 0.95f, backH, 0.12f},
                  QuatFromEuler({-10.f, 0, 0}));
    };
    seatAt(driverX, seatZ, 0.46f);
    seatAt(-driverX, seatZ, 0.46f);
    // The rear bench, nearly as wide as the cabin, is added only when there is room for it before
    // the rear wall.
    if (seatZ - 0.9f > zr + 0.2f) seatAt(0.f, seatZ - 0.85f, hwIn * 1.8f);

    CarBodyMeshes out;
    out.body = paint.Build("Body");
    out.windows = glass.Build("Windows");
    // Interior rides in the window mesh's second submesh so cars need no extra node for it.
    auto inside = in.Build("Interior");
    {
        auto& w = *out.windows;
        // Has to be read before the interior is appended: it is the number of glass vertices, by
        // which the interior's indices are shifted below. Positions, normals, UVs and colours must
        // all grow in the same order, or the attributes would belong to the wrong vertices.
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

Vec2 CarMeshes::BumperBand(const CarBodySpec& shape, bool front) {
    float yb = BottomAt(shape, front ? 1.f : 0.f);
    float yt = TopAt(shape, front ? 1.f : 0.f);
    // The height is 45 percent of the end face within 0.12 to 0.24. For an end from 0.3 to 0.9
    // that would be 0.27, so the limit applies and the band runs from 0.28 to 0.52.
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
        // Stands 0.006 further out than the bumper, since at the same distance it would be lost in
        // the bumper's own wall.
        EndBand(b, shape, front, band.y - 0.035f, band.y - 0.02f, BUMPER_OUT + 0.006f, 0.0f,
                shape.endRound * 0.6f);
    }
    // Side skirts between the arches (or the whole sill without them).
    const float hwMid = HalfWidthAt(shape, 0.5f);
    float from = 0.12f, to = 0.88f;
    if (shape.arches.size() >= 2) {
        // Takes the rearmost and frontmost arch whatever their order in the list. With arches at
        // 0.2 and 0.8, each 0.08 in radius along s, the skirt runs from 0.285 to 0.715.
        auto [rearIt, frontIt] =
            std::minmax_element(shape.arches.begin(), shape.arches.end(),
                                [](const WheelArch& a, const WheelArch& c) { return a.at < c.at; });
        from = rearIt->at + rearIt->radius / shape.length + 0.005f;
        to = frontIt->at - frontIt->radius / shape.length - 0.005f;
    }
    // When the arches leave no space between them there is no skirt, rather than a box of negative
    // length.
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
    // Limits the grille to 70 percent of the front's full width, so it stays clear of the rounded
    // corners.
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
    // The styles only differ in what is laid over the dark backing inside the frame. Slot, like an
    // unknown value, leaves it empty.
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
            // Thirteen upright slats, spread from -6/14 to 6/14 of the width so that none
            // coincides with the frame.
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
    // Keeps the seams below the rounded shoulder, where a straight upright box would stick out of
    // the body.
    const float seamTop = beltY - std::min(shape.cornerRadius, 0.12f) - 0.02f;
    std::vector<float> seams;
    const float doorFront = shape.cabinFront + 0.02f;
    // Seams are listed from front to rear. With the cabin from 0.3 to 0.7 two doors give 0.72,
    // 0.51 and 0.33, while a single door gives 0.72 and 0.36.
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
            // Over a tall wheel opening little or nothing of the side is left, so a seam shorter
            // than 0.08 is dropped. This also keeps the box height below from going negative.
            if (seamTop - y0 < 0.08f) return;
            b.SetColor(kSeam);
            b.AddBox({x, 0.5f * (y0 + seamTop), ZAt(shape, s)}, {0.004f, seamTop - y0, 0.012f});
        };
        for (float s : seams) seamAt(s, 0.f);
        // The rail of the sliding door is on the right side only.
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

// Places the lamp's outer edge 0.05 inside the body's side: with a half width of 0.75 and a lamp
// 0.4 wide the centre is at 0.5. On a narrow end the second value keeps the pair from meeting in
// the middle. Lamps() and LampHousings() both use it, so lens and housing stay aligned.
float CarMeshes::LampX(const CarBodySpec& shape, bool front, Vec2 size) {
    const float hw = HalfWidthAt(shape, front ? 1.f : 0.f);
    return std::max(hw - size.x * 0.5f - 0.05f, size.x * 0.5f + 0.05f);
}

std::shared_ptr<Mesh> CarMeshes::Lamps(const CarBodySpec& shape, bool front, float height,
                                       Vec2 size) {
    MeshBuilder b;
    const float dir = front ? 1.f : -1.f;
    // The lens face lies 0.01 beyond that of the housing, so the housing shows only as a rim
    // around it.
    const float z = dir * (shape.length * 0.5f + 0.018f);
    const float x = LampX(shape, front, size);
    const LampShape kind = front ? shape.headShape : shape.tailShape;
    for (float side : {-1.f, 1.f}) {
        // Seen from behind the car the right side is on the left: the outline mirrors for it.
        const bool outerOnRight = (side > 0) == front;
        auto outline = Outline(kind, size, outerOnRight);
        // Together with the choice above this puts the tall end of a swept lens on the car's outer
        // side at both ends. For the right rear lamp the outline is made with it at -x and the
        // flip brings it to +x; the reversal then restores the point order.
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

// Repeats the placement and mirroring of Lamps(), and the two must be changed together or the
// surrounds will no longer fit their lenses.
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
        // Moves each point 0.022 straight away from the lamp's centre. The tiny offset keeps a
        // point lying exactly at the centre from being scaled to length one, which has no result.
        for (auto& p : outline) rim.push_back(p + glm::normalize(p + Vec2(1e-5f)) * 0.022f);
        b.SetColor(kSeam);
        Lens(b, rim, {side * x, height}, z, 0.02f, dir);
        if (front && kind == LampShape::Round) {
            std::vector<Vec2> small;
            // Slightly larger than the 0.72 used for the small lens in Lamps(), so a dark rim
            // remains around that one too.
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
            // Ring and cup end up 0.024 and 0.026 beyond the body's end. The lens face is at
            // 0.018, so they stand in front of it, with the cup over the ring.
            Lens(b, ring, at, z + dir * 0.016f, 0.004f, dir);
            b.SetColor(Color::FromHex("#E9ECEF"));
            Lens(b, cup, at, z + dir * 0.018f, 0.002f, dir);
        }
    }
    return b.Build(front ? "HeadLampHousings" : "TailLampHousings");
}

// The axle lies along x and the visible face points to +x. Tyre, brake and the closed inner side
// go into submesh 0 and the rim into submesh 1, so a rim can have its own material. White parts of
// the rim show that material's colour unchanged, and the darker parts are set by vertex colour.
std::shared_ptr<Mesh> CarMeshes::Wheel(float radius, float width, RimStyle style) {
    MeshBuilder b;
    const int SEG = 28;
    const float hx = width * 0.5f;
    const float rimR = radius * 0.66f;
    // Tyre: a rounded profile turned about the axle, from the inner bead to the outer one.
    b.SetSubmesh(0);
    b.SetColor(Color::FromHex("#1B1B1D"));
    const std::vector<Vec2> profile = {
        {-hx + 0.01f, rimR * 1.02f},    {-hx - 0.006f, radius * 0.8f},
        {-hx + 0.012f, radius * 0.97f}, {-hx + 0.04f, radius},
        {-hx * 0.3f, radius},           {-hx * 0.2f, radius * 0.985f},
        {hx * 0.2f, radius * 0.985f},   {hx * 0.3f, radius},
        {hx - 0.04f, radius},           {hx - 0.012f, radius * 0.97f},
        {hx + 0.006f, radius * 0.8f},   {hx - 0.01f, rimR * 1.02f}};
    std::vector<std::vector<uint32_t>> rings;
    // The last ring repeats the first one's place with u = 1, so the final segment does not run
    // its texture coordinate back to 0.
    for (int i = 0; i <= SEG; ++i) {
        float a = float(i) / SEG * 2.f * PI;
        std::vector<uint32_t> ring;
        for (auto& p : profile)
            ring.push_back(b.AddVertex(Vec3(p.x, std::cos(a) * p.y, std::sin(a) * p.y),
                                       {float(i) / SEG, 0.f}));
        rings.push_back(std::move(ring));
    }
    for (int i = 0; i < SEG; ++i)
        for (size_t k = 0; k + 1 < profile.size(); ++k) {
            auto &r0 = rings[size_t(i)], &r1 = rings[size_t(i) + 1];
            float a = (float(i) + 0.5f) / SEG * 2.f * PI;
            Vec2 mid = (profile[k] + profile[k + 1]) * 0.5f;
            Vec2 e = profile[k + 1] - profile[k];
            Vec2 n2(e.y, -e.x);
            if (n2.y * mid.y < 0 || (std::abs(n2.y) < 1e-6f && n2.x * mid.x < 0)) n2 = -n2;
            Vec3 hint(n2.x, std::cos(a) * n2.y, std::sin(a) * n2.y);
            b.AddTriangle(r0[k], r0[k + 1], r1[k + 1], hint);
            b.AddTriangle(r0[k], r1[k + 1], r1[k], hint);
        }
    // Brake disc and calliper behind the rim, seen between the spokes.
    std::vector<Vec2> disc;
    for (int i = 0; i < SEG; ++i) {
        float a = float(i) / SEG * 2.f * PI;
        disc.emplace_back(std::cos(a) * rimR * 0.8f, std::sin(a) * rimR * 0.8f);
    }
    b.SetColor(Color::FromHex("#6E6F72"));
    b.AddFanX(-0.02f, disc, true);
    b.SetColor(Color::FromHex("#8C2B26"));
    b.AddBox({-0.005f, rimR * 0.62f, -rimR * 0.3f}, {0.04f, rimR * 0.3f, rimR * 0.5f},
             QuatFromEuler({-25.f, 0, 0}));
    // Inner face closed, dark.
    b.SetColor(Color::FromHex("#0E0E10"));
    std::vector<Vec2> bead;
    for (int i = 0; i < SEG; ++i) {
        float a = float(i) / SEG * 2.f * PI;
        bead.emplace_back(std::cos(a) * rimR * 1.03f, std::sin(a) * rimR * 1.03f);
    }
    b.AddFanX(-hx + 0.012f, bead, false);

    // Rim: lip, barrel, a deep dish and the spokes of its style, hub and nuts.
    b.SetSubmesh(1);
    b.SetColor(Color::White());
    const float face = hx - 0.008f;
    std::vector<Vec2> lipO, lipI;
    for (int i = 0; i <= SEG; ++i) {
        float a = float(i) / SEG * 2.f * PI;
        // Points on the unit circle, scaled to each radius needed: the lip, the barrel, the steel
        // plate and the dish behind the spokes. The extra point at the end lets the loop below
        // read i + 1 without wrapping.
        lipO.emplace_back(std::cos(a), std::sin(a));
    }
    for (int i = 0; i < SEG; ++i) {
        Vec2 c0 = lipO[size_t(i)], c1 = lipO[size_t(i) + 1];
        // The lip is a flat ring from 0.9 to 1.03 of the rim's radius, reaching a little over the
        // tyre's inner edge at 1.02 so that no gap shows. The quad after it runs from the lip back
        // into the wheel and faces the axle.
        b.AddQuad(Vec3(face, c0 * rimR * 1.03f), Vec3(face, c1 * rimR * 1.03f),
                  Vec3(face, c1 * rimR * 0.9f), Vec3(face, c0 * rimR * 0.9f), {1, 0, 0});
        Vec3 inward = -glm::normalize(Vec3(0, c0.x + c1.x, c0.y + c1.y));
        b.SetColor(Color::FromHex("#8A8C90"));
        b.AddQuad(Vec3(face, c0 * rimR * 0.9f), Vec3(face, c1 * rimR * 0.9f),
                  Vec3(-hx + 0.03f, c1 * rimR * 0.9f), Vec3(-hx + 0.03f, c0 * rimR * 0.9f), inward);
        b.SetColor(Color::White());
    }
    const float dish = face - 0.05f;
    // A spoke from the hub out to the barrel, its outer end set back by the dish's depth.
    auto spoke = [&](float angleDeg, float w, float inner, float outer, float depthIn,
                     float depthOut) {
        float a = angleDeg * PI / 180.f;
        Vec3 radial(0.f, std::cos(a), std::sin(a));
        Vec3 p0 = Vec3(depthIn, 0.f, 0.f) + radial * inner;
        Vec3 p1 = Vec3(depthOut, 0.f, 0.f) + radial * outer;
        Vec3 along = glm::normalize(p1 - p0);
        // Perpendicular to both the axle and the radius, and therefore also to the slanting spoke.
        // That makes the three columns below a pure rotation, which quat_cast needs.
        Vec3 across = glm::normalize(glm::cross(Vec3(1, 0, 0), radial));
        Vec3 normal = glm::cross(along, across);
        // Box axes: x through the spoke's thickness, y along it, z across it.
        glm::mat3 basis(normal, along, across);
        b.AddBox((p0 + p1) * 0.5f, {0.022f, glm::length(p1 - p0), w}, glm::quat_cast(basis));
    };
    // A flat disc facing out, centred off the axle.
    auto fanAt = [&](float x, Vec2 centre, float r, int n) {
        Vec3 nrm(1, 0, 0);
        uint32_t c = b.AddVertex(Vec3(x, centre), {0.5f, 0.5f}, nrm);
        std::vector<uint32_t> ring;
        for (int i = 0; i < n; ++i) {
            float t = float(i) / float(n) * 2.f * PI;
            ring.push_back(b.AddVertex(Vec3(x, centre + Vec2(std::cos(t), std::sin(t)) * r),
                                       {0.5f, 0.5f}, nrm));
        }
        for (int i = 0; i < n; ++i)
            b.AddTriangle(c, ring[size_t(i)], ring[size_t((i + 1) % n)], nrm);
    };
    const float hubR = rimR * 0.24f;
    switch (style) {
        case RimStyle::Steel: {
            // Pressed steel: a flat disc with round vents and a domed cap.
            b.SetColor(Color::FromHex("#B4B7BB"));
            // The vents are not holes but dark discs lying 0.002 in front of the plate, placed
            // halfway between the eighths of the circle.
            std::vector<Vec2> plate;
            for (int i = 0; i < SEG; ++i) plate.push_back(lipO[size_t(i)] * rimR * 0.9f);
            b.AddFanX(dish + 0.03f, plate, true);
            b.SetColor(Color::FromHex("#1A1A1C"));
            for (int k = 0; k < 8; ++k) {
                float a = (float(k) + 0.5f) / 8.f * 2.f * PI;
                fanAt(dish + 0.032f, Vec2(std::cos(a), std::sin(a)) * rimR * 0.6f, rimR * 0.11f,
                      10);
            }
            b.SetColor(Color::White());
            break;
        }
        case RimStyle::Spokes:
            for (int k = 0; k < 5; ++k)
                spoke(72.f * float(k), rimR * 0.2f, hubR, rimR * 0.92f, face - 0.005f,
                      face - 0.03f);
            break;
        case RimStyle::Twin:
            for (int k = 0; k < 5; ++k)
                for (float off : {-7.f, 7.f})
                    spoke(72.f * float(k) + off, rimR * 0.09f, hubR, rimR * 0.92f, face - 0.004f,
                          face - 0.035f);
            break;
        case RimStyle::Mesh:
            for (int k = 0; k < 10; ++k) {
                // Ten pairs lie 12 degrees to either side of every 36 degree step, at 12, 24, 48,
                // 60 and so on. Neighbours overlap near the hub, so the second set lies 0.004
                // deeper to keep their faces out of one plane.
                spoke(36.f * float(k) + 12.f, rimR * 0.06f, hubR, rimR * 0.92f, face - 0.01f,
                      face - 0.02f);
                spoke(36.f * float(k) - 12.f, rimR * 0.06f, hubR, rimR * 0.92f, face - 0.014f,
                      face - 0.024f);
            }
            break;
        case RimStyle::Six:
            for (int k = 0; k < 6; ++k)
                spoke(60.f * float(k), rimR * 0.26f, hubR, rimR * 0.92f, face - 0.01f,
                      face - 0.012f);
            break;
        case RimStyle::Turbine:
        default:
            for (int k = 0; k < 12; ++k)
                spoke(30.f * float(k), rimR * 0.1f, hubR * 1.4f, rimR * 0.92f, face - 0.006f,
                      face - 0.03f);
            break;
    }
    // Dark dish behind the spokes.
    b.SetColor(Color::FromHex("#3C3E42"));
    {
        std::vector<Vec2> back;
        for (int i = 0; i < SEG; ++i) back.push_back(lipO[size_t(i)] * rimR * 0.9f);
        // Closes the wheel behind the spokes in every style, at the radius where the barrel
        // begins.
        b.AddFanX(dish, back, true);
    }
    b.SetColor(Color::White());
    // The hub reaches from the dish to just past the face and so covers the inner ends of spokes
    // that start at its radius.
    b.AddCylinderX(dish, face + 0.004f, hubR, 14, true);
    b.SetColor(Color::FromHex("#9A9DA2"));
    for (int k = 0; k < 5; ++k) {
        float a = float(k) / 5.f * 2.f * PI;
        Vec3 at(face + 0.01f, std::cos(a) * hubR * 0.62f, std::sin(a) * hubR * 0.62f);
        b.AddBox(at, {0.012f, hubR * 0.22f, hubR * 0.22f});
    }
    return b.Build("Wheel");
}

std::shared_ptr<Mesh> CarMeshes::Spoiler(float span, bool tall) {
    MeshBuilder b;
    // Both forms stand on y = 0 before their tilt, so the origin is the place where the part meets
    // the body. The tall one is a wing on two posts with an upright plate at each end, the low one
    // a single tilted lip.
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
    // The dark opening is a flat quad 0.002 ahead of the block's front face; in the same plane the
    // two would flicker.
    Vec3 z(0, 0, length * 0.5f + 0.002f);
    b.AddQuad(z + Vec3(-width * 0.4f, 0.01f, 0), z + Vec3(width * 0.4f, 0.01f, 0),
              z + Vec3(width * 0.4f, 0.01f + h, 0), z + Vec3(-width * 0.4f, 0.01f + h, 0),
              {0, 0, 1});
    return b.Build("HoodScoop");
}

std::shared_ptr<Mesh> CarMeshes::Plate(float width, float height) {
    MeshBuilder b;
    // The face carries the texture; the edges and back map to its border.
    // Seen from in front (+z) the car's right, +x, is on the viewer's left: u runs towards -x.
    b.AddQuad({width * 0.5f, -height * 0.5f, 0.f}, {-width * 0.5f, -height * 0.5f, 0.f},
              {-width * 0.5f, height * 0.5f, 0.f}, {width * 0.5f, height * 0.5f, 0.f}, {0, 0, 1});
    // A tiny patch near the corner of the texture, so the back and edges take a nearly even colour
    // from the border instead of showing the plate's picture again.
    const UvRect edge{0.01f, 0.01f, 0.02f, 0.02f};
    const float d = 0.012f;
    b.AddQuad({-width * 0.5f, -height * 0.5f, -d}, {-width * 0.5f, height * 0.5f, -d},
              {width * 0.5f, height * 0.5f, -d}, {width * 0.5f, -height * 0.5f, -d}, {0, 0, -1},
              edge);
    for (float sx : {-1.f, 1.f})
        b.AddQuad({sx * width * 0.5f, -height * 0.5f, -d}, {sx * width * 0.5f, -height * 0.5f, 0},
                  {sx * width * 0.5f, height * 0.5f, 0}, {sx * width * 0.5f, height * 0.5f, -d},
                  {sx, 0, 0}, edge);
    for (float sy : {-1.f, 1.f})
        b.AddQuad({-width * 0.5f, sy * height * 0.5f, -d}, {width * 0.5f, sy * height * 0.5f, -d},
                  {width * 0.5f, sy * height * 0.5f, 0}, {-width * 0.5f, sy * height * 0.5f, 0},
                  {0, sy, 0}, edge);
    return b.Build("Plate");
}

std::shared_ptr<Mesh> CarMeshes::LightBar(float width) {
    MeshBuilder b;
    b.SetSubmesh(0);
    b.AddBox({0, 0.03f, 0}, {width, 0.06f, 0.22f});
    for (float side : {-1.f, 1.f}) b.AddBox({side * width * 0.3f, -0.02f, 0}, {0.06f, 0.05f, 0.3f});
    // The two lenses have a submesh each, apart from the base, so each side can be given its own
    // material. They are centred a quarter of the width out and 0.46 wide, which leaves a gap of
    // 0.04 of the width in the middle.
    b.SetSubmesh(1);
    b.AddBox({-width * 0.25f, 0.09f, 0}, {width * 0.46f, 0.07f, 0.18f});
    b.SetSubmesh(2);
    b.AddBox({width * 0.25f, 0.09f, 0}, {width * 0.46f, 0.07f, 0.18f});
    return b.Build("LightBar");
}

std::shared_ptr<Mesh> CarMeshes::BedWalls(const CarBodySpec& shape, float from, float to,
                                          float wallHeight) {
    MeshBuilder b;
    // from is the rear end and to the front end; swapped, the wall lengths would come out
    // negative. The higher of the two body heights is used, so the level walls and floor do not
    // sink into a sloping deck.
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
    // The liner floor lies 0.01 above the deck, clear of the body's own surface, and stops at the
    // inner faces of the walls.
    b.AddQuad({-hw + t, top + 0.01f, z0 + t}, {hw - t, top + 0.01f, z0 + t},
              {hw - t, top + 0.01f, z1 - t}, {-hw + t, top + 0.01f, z1 - t}, {0, 1, 0});
    // Ribs on the liner.
    for (int i = 1; i < 6; ++i) {
        // Five ribs divide the width between the walls into six equal parts. They run from the
        // floor's level to 0.02 above it.
        float x = -hw + t + (2.f * (hw - t)) * float(i) / 6.f;
        b.AddBox({x, top + 0.02f, (z0 + z1) * 0.5f}, {0.04f, 0.02f, z1 - z0 - 2 * t});
    }
    return b.Build("BedWalls");
}

std::shared_ptr<Mesh> CarMeshes::Mirrors(const CarBodySpec& shape) {
    MeshBuilder b;
    Cabin cb = CabinCorners(shape);
    // Mirrors are placed from the cabin's lower front corner, so they follow changes to the
    // cabin's position and width.
    const float y = cb.bfr.y + 0.1f;
    const float z = cb.bfr.z - 0.1f;
    for (float side : {-1.f, 1.f}) {
        const float root = side * (cb.bfr.x + 0.01f);
        const float head = side * (cb.bfr.x + 0.2f);
        b.SetSubmesh(0);
        // Housing: a rounded wedge, wider at its back where the glass is.
        b.AddBox({head, y, z + 0.02f}, {0.18f, 0.11f, 0.08f});
        // Narrower, lower and further forward than the main box, which makes the housing taper
        // towards the front.
        b.AddBox({head - side * 0.02f, y, z + 0.07f}, {0.12f, 0.08f, 0.04f});
        b.SetSubmesh(1);
        // Arm from the door to the housing.
        b.AddBox({(root + head) * 0.5f, y - 0.03f, z + 0.03f},
                 {std::abs(head - root), 0.03f, 0.05f});
        // The glass facing back.
        b.AddQuad({head - 0.08f, y - 0.045f, z - 0.0205f}, {head + 0.08f, y - 0.045f, z - 0.0205f},
                  {head + 0.08f, y + 0.045f, z - 0.0205f}, {head - 0.08f, y + 0.045f, z - 0.0205f},
                  {0, 0, -1});
    }
    return b.Build("Mirrors");
}

std::shared_ptr<Texture2D> CarMeshes::PaintBodyTexture(
    const Mesh& body, int size, const std::function<Color(const Vec3&, const Vec3&)>& shade) {
    // Bounds the memory and work asked for, and keeps the size above zero for the divisions below.
    size = std::clamp(size, 4, 2048);
    auto tex = Texture2D::Create(size, size, TextureFormat::RGBA32, true);
    tex->Fill(Color32(255, 255, 255, 255));
    // Without a shading function, or with UVs that do not match the vertices, the texture stays
    // plain white, which leaves a material's own colour unchanged.
    if (!shade || body.uv.size() != body.vertices.size()) {
        tex->Apply();
        return tex;
    }
    Color32* px = tex->MutablePixels();
    // Only the painted submesh is drawn. The dark underside and wells have UVs in the same shell
    // area but are left out.
    auto tris = body.GetTriangles(0);
    const bool normals = body.normals.size() == body.vertices.size();
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const uint32_t i0 = tris[t], i1 = tris[t + 1], i2 = tris[t + 2];
        Vec2 a = body.uv[i0] * float(size), bb = body.uv[i1] * float(size),
             c = body.uv[i2] * float(size);
        // Twice the signed area in texels. The weights below are divided by it, sign included, so
        // triangles that are mirrored in the texture work as well.
        float area = (bb.x - a.x) * (c.y - a.y) - (c.x - a.x) * (bb.y - a.y);
        if (std::abs(area) < 1e-9f) continue;
        // One texel of margin so filtering at the seams reads the right colour.
        int x0 = std::max(0, int(std::floor(std::min({a.x, bb.x, c.x}))) - 1);
        int x1 = std::min(size - 1, int(std::ceil(std::max({a.x, bb.x, c.x}))) + 1);
        int y0 = std::max(0, int(std::floor(std::min({a.y, bb.y, c.y}))) - 1);
        int y1 = std::min(size - 1, int(std::ceil(std::max({a.y, bb.y, c.y}))) + 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
                // Each weight is the area of the triangle between the texel's centre and the side
                // opposite a corner, as a share of the whole. At a corner its own weight is 1 and
                // the others are 0.
                float w0 = ((bb.x - p.x) * (c.y - p.y) - (c.x - p.x) * (bb.y - p.y)) / area;
                float w1 = ((c.x - p.x) * (a.y - p.y) - (a.x - p.x) * (c.y - p.y)) / area;
                float w2 = 1.f - w0 - w1;
                // How far below zero a weight may go: about -0.059 for a size of 1024. Texels just
                // outside the triangle are thus painted too, with a position continued past its
                // edge, while the box above limits how far this spreads.
                const float e = -1.5f / float(size) * 40.f;
                if (w0 < e || w1 < e || w2 < e) continue;
                Vec3 pos = body.vertices[i0] * w0 + body.vertices[i1] * w1 + body.vertices[i2] * w2;
                // The small offset keeps the sum from being exactly zero when the corner normals
                // cancel out. Without matching normals the shader is given straight up.
                Vec3 n = normals ? glm::normalize(body.normals[i0] * w0 + body.normals[i1] * w1 +
                                                  body.normals[i2] * w2 + Vec3(1e-6f))
                                 : Vec3(0, 1, 0);
                px[size_t(y) * size_t(size) + size_t(x)] = Color32(shade(pos, n));
            }
    }
    tex->Apply();
    return tex;
}

}  // namespace vorn::art
