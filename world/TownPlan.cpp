/*
 * Builds the whole town as plain data in one pass, from fixed road geometry plus a seeded random
 * stream. Junctions and roads come first, then a graph of one-way lanes derived from them. Blocks,
 * buildings, trees and street furniture follow, placed by testing against the roads, river and
 * stations already in the plan. Named places come last because many are snapped to the finished
 * lane graph. The order of the steps therefore matters, and so does the order of random draws,
 * since everything random shares one generator.
 */
#include "world/TownPlan.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr float kPitch = 100.f;  // grid street spacing
constexpr int kGrid = 2;         // grid lines at -2..2 pitches
constexpr float kRing = 300.f;   // ring road half size
constexpr float kCornerRadius = 60.f;
// Leaves an 18 m gap between lane ends on opposite sides of a junction, which the curves made in
// BuildLaneGraph fill.
constexpr float kJunctionTrim = 9.f;  // lanes stop this far from a junction's centre
constexpr float kLaneStep = 9.f;      // spacing of lane nodes
// Street centres lie 50 m from a block's middle and streets reach 5 m to each side, so a block
// ends exactly at the road edge.
constexpr float kBlockHalf = 45.f;    // raised block half size (streets are 10 m wide)

// A small deterministic generator of our own, so a seed means the same town everywhere.
struct Rng {
    uint32_t s;
    // A state of zero would stay zero through every shift and xor in Next, so it is replaced by 1.
    explicit Rng(uint32_t seed) : s(seed * 2654435761u + 0x9E3779B9u) {
        if (!s) s = 1;
    }
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // Takes one draw and can return both ends: the remainder runs from 0 to 9999 and is divided by
    // 9999. There are at most 10000 distinct results.
    float Range(float a, float b) { return a + (b - a) * float(Next() % 10000u) / 9999.f; }
    // Gives 0 to n - 1. n must be above zero, because the remainder by zero is undefined.
    int Int(int n) { return int(Next() % uint32_t(n)); }
};

// Takes plan coordinates, so the second argument is z. The height is the road surface.
Vec3 P(float x, float z) {
    return Vec3(x, TownPlan::kRoadTop, z);
}
// Facing north (0, 0, 1) gives east (1, 0, 0). The direction needs some horizontal length, or the
// normalize divides by zero.
Vec3 Right(const Vec3& d) {
    return glm::normalize(Vec3(d.z, 0.f, -d.x));
}

// step is the longest spacing allowed: 100 m at 10 m gives 10 pieces and 11 points. When pts
// already holds points, a is skipped, because the caller passes the current last point as a and a
// duplicate would make a zero-length segment.
void AppendLine(std::vector<Vec3>& pts, Vec3 a, Vec3 b, float step = 10.f) {
    float len = glm::length(b - a);
    int n = std::max(1, int(std::ceil(len / step)));
    for (int i = pts.empty() ? 0 : 1; i <= n; ++i)
        pts.push_back(a + (b - a) * (float(i) / float(n)));
}

// Angles run from +x towards +z. The start point is not added, so pts must already end there. A
// quarter turn gives 90 / 7.5 = 12 pieces.
void AppendArc(std::vector<Vec3>& pts, Vec2 centre, float radius, float fromDeg, float toDeg) {
    int n = std::max(2, int(std::ceil(std::abs(toDeg - fromDeg) / 7.5f)));
    for (int i = 1; i <= n; ++i) {
        float a = glm::radians(fromDeg + (toDeg - fromDeg) * float(i) / float(n));
        pts.push_back(P(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)));
    }
}

}  // namespace

std::vector<Vec3> TownTrimLine(const std::vector<Vec3>& line, float trimA, float trimB,
                               float step) {
    // acc[i] is the distance along the line from its start to point i.
    std::vector<float> acc{0.f};
    for (size_t i = 1; i < line.size(); ++i)
        acc.push_back(acc.back() + glm::length(line[i] - line[i - 1]));
    float total = acc.back();
    float a = trimA, b = total - trimB;
    // The trims leave nothing. With trims of zero or more this also catches an empty or one-point
    // line, before the lambda below would index a second point.
    if (b <= a) return {};
    auto at = [&](float s) {
        // Finds the segment that holds distance s, stopping at the last one so that rounding at
        // the far end can't run past the line.
        size_t i = 1;
        while (i + 1 < line.size() && acc[i] < s) ++i;
        float seg = acc[i] - acc[i - 1];
        float t = seg > 1e-6f ? (s - acc[i - 1]) / seg : 0.f;
        return line[i - 1] + (line[i] - line[i - 1]) * std::clamp(t, 0.f, 1.f);
    };
    // The piece count is rounded, so the spacing only comes close to step. A 100 m street trimmed
    // by 9 m at each end leaves 82 m, which becomes 9 pieces of about 9.11 m. Original corner
    // points are not kept unless a sample happens to fall on them.
    int n = std::max(1, int(std::round((b - a) / step)));
    std::vector<Vec3> out;
    for (int i = 0; i <= n; ++i) out.push_back(at(a + (b - a) * float(i) / float(n)));
    return out;
}

// Keeps the point count, so result i belongs to line i. A line with fewer than two points has no
// direction and comes back unchanged.
std::vector<Vec3> TownOffsetLine(const std::vector<Vec3>& line, float offset) {
    std::vector<Vec3> out;
    if (line.size() < 2) return line;
    for (size_t i = 0; i < line.size(); ++i) {
        Vec3 d = i + 1 < line.size() ? line[i + 1] - line[i] : line[i] - line[i - 1];
        // Inner points use the chord between their neighbours, which turns the offset smoothly
        // through a bend. The two ends have only their own segment to go by.
        if (i > 0 && i + 1 < line.size()) d = line[i + 1] - line[i - 1];
        out.push_back(line[i] + Right(d) * offset);
    }
    return out;
}

namespace {

// One end of a lane where it meets a junction. dir is the unit direction of travel there, into the
// junction for arriving lanes and out of it for leaving ones.
struct LaneEnd {
    int node;
    int road;
    Vec3 dir;
};

// Needs every road and junction in place. It first lays two one-way chains of nodes per road and
// notes where they meet junctions, then joins those ends across each junction.
void BuildLaneGraph(TownPlan& plan) {
    RoadGraph& g = plan.graph;
    std::vector<std::vector<LaneEnd>> arriving(plan.junctions.size()),
        leaving(plan.junctions.size());
    for (size_t r = 0; r < plan.roads.size(); ++r) {
        const TownRoad& road = plan.roads[r];
        auto core = TownTrimLine(road.centre, road.from >= 0 ? kJunctionTrim : 0.f,
                                 road.to >= 0 ? kJunctionTrim : 0.f, kLaneStep);
        // A road too short to survive the trimming gets no lanes. The directions taken below need
        // at least two points.
        if (core.size() < 2) continue;
        for (int dirSign : {1, -1}) {
            std::vector<Vec3> line = core;
            // Reversing the line before the offset puts the second lane on the other side, so
            // traffic keeps to the right: eastbound lanes lie 2.5 m south of the centre line and
            // westbound ones 2.5 m north.
            if (dirSign < 0) std::reverse(line.begin(), line.end());
            auto lane = TownOffsetLine(line, TownPlan::kLaneOffset);
            int first = -1, prev = -1;
            for (const Vec3& p : lane) {
                int n = g.AddNode(p);
                if (prev >= 0) g.Link(prev, n);
                if (first < 0) first = n;
                prev = n;
            }
            // For the reversed lane the road's ends swap roles, so it starts at the junction the
            // road leads to.
            int start = dirSign > 0 ? road.from : road.to;
            int end = dirSign > 0 ? road.to : road.from;
            Vec3 dStart = glm::normalize(lane[1] - lane[0]);
            Vec3 dEnd = glm::normalize(lane[lane.size() - 1] - lane[lane.size() - 2]);
            if (start >= 0) leaving[size_t(start)].push_back({first, int(r), dStart});
            if (end >= 0) arriving[size_t(end)].push_back({prev, int(r), dEnd});
        }
    }
    // Through each junction: every arriving lane to every leaving lane of another road (a dead
    // end turns back on itself), along a smooth curve.
    for (size_t j = 0; j < plan.junctions.size(); ++j) {
        for (const LaneEnd& in : arriving[j]) {
            bool onlyRoad = plan.junctions[j].roads.size() < 2;
            for (const LaneEnd& out : leaving[j]) {
                if (out.road == in.road && !onlyRoad) continue;
                // Positions are copied because AddNode extends the same graph inside the loop.
                Vec3 a = g.nodes[size_t(in.node)].position;
                Vec3 b = g.nodes[size_t(out.node)].position;
                // The curve is a cubic Bezier whose control points lie 40% of the gap ahead of the
                // arriving end and behind the leaving end, so it meets both lanes along their own
                // direction. Going straight over an 18 m gap, they sit 7.2 m in from each end.
                float k = glm::length(b - a) * 0.4f;
                Vec3 c1 = a + in.dir * k, c2 = b - out.dir * k;
                int prev = in.node;
                // Only the inner points become nodes, as t = 0 and t = 1 are the existing lane
                // ends. Each turn has its own three, so two crossing curves share no node and a
                // route can't switch between them.
                for (float t : {0.25f, 0.5f, 0.75f}) {
                    float u = 1.f - t;
                    Vec3 p = a * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) +
                             b * (t * t * t);
                    int n = g.AddNode(p);
                    g.Link(prev, n);
                    prev = n;
                }
                g.Link(prev, out.node);
            }
        }
    }
}

// Snaps a rough spot to the road network and takes its heading from there. The side of the street
// matters: (50, -2) lies by the eastbound lane at z = -2.5, not the westbound one at z = 2.5. If
// no lane is found, the spot is kept with the default forward. Needs the lane graph to be built.
TownPoint OnLane(const TownPlan& plan, std::string name, Vec2 near) {
    TownPoint p;
    p.name = std::move(name);
    Vec3 point, forward;
    if (plan.graph.NearestOnRoad(P(near.x, near.y), point, forward)) {
        p.position = point;
        forward.y = 0;
        p.forward = glm::normalize(forward);
    } else {
        p.position = P(near.x, near.y);
    }
    return p;
}

// clearance is measured from the road's edge: with a 10 m road and 12 m clearance, anything closer
// than 17 m to the centre line counts as near.
bool NearRoad(const TownPlan& plan, Vec2 p, float clearance) {
    for (const TownRoad& r : plan.roads)
        for (size_t i = 1; i < r.centre.size(); ++i) {
            Vec2 a(r.centre[i - 1].x, r.centre[i - 1].z), b(r.centre[i].x, r.centre[i].z);
            Vec2 ab = b - a;
            // Clamping t measures to the segment rather than the endless line through it. The
            // lower limit on the divisor covers a segment of zero length.
            float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.f, 1.f);
            if (glm::length(p - (a + ab * t)) < r.width * 0.5f + clearance) return true;
        }
    return false;
}

// Height of the ground or pavement at p: raised inside the city blocks.
float GroundAt(const TownPlan& plan, Vec2 p) {
    // Reads plan.blocks, so callers must run after the blocks are filled. A point exactly on a
    // block's edge counts as raised.
    for (const TownRect& b : plan.blocks)
        if (b.Contains(p)) return TownPlan::kPavementTop;
    return 0.f;
}

}  // namespace

float TownPlan::RoadLengthMetres() const {
    // Summed in double, so the many short segments lose little to rounding.
    double total = 0;
    for (const TownRoad& r : roads)
        for (size_t i = 1; i < r.centre.size(); ++i)
            total += glm::length(r.centre[i] - r.centre[i - 1]);
    return float(total);
}

TownPlan MakeTownPlan(uint32_t seed) {
    TownPlan plan;
    // Every random choice below draws from this one stream. Adding, removing or moving a draw
    // changes everything drawn after it, for every seed.
    Rng rng(seed);
    plan.ground = {{-520.f, -520.f}, {520.f, 520.f}};
    plan.river = {{-520.f, 212.f}, {520.f, 238.f}};

    // Junctions: the grid, then the ring road's four joints.
    auto gridId = [](int i, int j) { return (i + kGrid) * (2 * kGrid + 1) + (j + kGrid); };
    // The push order must match gridId, with i outside and j inside: (-2, -2) is 0, (-2, -1) is 1
    // and (2, 2) is 24.
    for (int i = -kGrid; i <= kGrid; ++i)
        for (int j = -kGrid; j <= kGrid; ++j)
            plan.junctions.push_back({P(i * kPitch, j * kPitch), {}});
    // North, east, south and west must be pushed in this order, since the other three ids are
    // counted on from ringN.
    const int ringN = int(plan.junctions.size());
    plan.junctions.push_back({P(0, kRing), {}});
    plan.junctions.push_back({P(kRing, 0), {}});
    plan.junctions.push_back({P(0, -kRing), {}});
    plan.junctions.push_back({P(-kRing, 0), {}});
    const int ringE = ringN + 1, ringS = ringN + 2, ringW = ringN + 3;

    // Both ends must be real junction ids, as they index the junctions directly. The road's own
    // index is read from the size before it is pushed.
    auto addRoad = [&](std::vector<Vec3> centre, int from, int to, bool kerbs) {
        TownRoad r;
        r.centre = std::move(centre);
        r.from = from;
        r.to = to;
        r.kerbs = kerbs;
        plan.junctions[size_t(from)].roads.push_back(int(plan.roads.size()));
        plan.junctions[size_t(to)].roads.push_back(int(plan.roads.size()));
        plan.roads.push_back(std::move(r));
    };
    // Grid streets, east-west then north-south.
    for (int j = -kGrid; j <= kGrid; ++j)
        for (int i = -kGrid; i < kGrid; ++i) {
            std::vector<Vec3> c;
            AppendLine(c, P(i * kPitch, j * kPitch), P((i + 1) * kPitch, j * kPitch));
            addRoad(c, gridId(i, j), gridId(i + 1, j), false);
        }
    for (int i = -kGrid; i <= kGrid; ++i)
        for (int j = -kGrid; j < kGrid; ++j) {
            std::vector<Vec3> c;
            AppendLine(c, P(i * kPitch, j * kPitch), P(i * kPitch, (j + 1) * kPitch));
            addRoad(c, gridId(i, j), gridId(i, j + 1), false);
        }
    // Avenues out to the ring (the northern one crosses the river on a bridge).
    const float edge = kGrid * kPitch;
    auto straight = [&](Vec3 a, Vec3 b) {
        std::vector<Vec3> c;
        AppendLine(c, a, b);
        return c;
    };
    addRoad(straight(P(0, edge), P(0, kRing)), gridId(0, kGrid), ringN, true);
    addRoad(straight(P(edge, 0), P(kRing, 0)), gridId(kGrid, 0), ringE, true);
    addRoad(straight(P(0, -edge), P(0, -kRing)), gridId(0, -kGrid), ringS, true);
    addRoad(straight(P(-edge, 0), P(-kRing, 0)), gridId(-kGrid, 0), ringW, true);
    // The ring: four quarters, each a straight, a wide curve round the corner and a straight.
    const float c = kRing - kCornerRadius;
    {
        std::vector<Vec3> q;
        // The first straight stops at z = 240, where the arc about (240, 240) begins at (300,
        // 240). The arc ends at (240, 300), and the last straight carries on from there.
        AppendLine(q, P(kRing, 0), P(kRing, c));
        AppendArc(q, {c, c}, kCornerRadius, 0.f, 90.f);
        // AppendLine takes its points by value, so passing q.back() stays valid while q grows.
        AppendLine(q, q.back(), P(0, kRing));
        addRoad(q, ringE, ringN, true);
    }
    {
        std::vector<Vec3> q;
        // All four quarters run the same way round, each starting where the one before ended. The
        // trees and lamps rely on this to find the outside of the ring.
        AppendLine(q, P(0, kRing), P(-c, kRing));
        AppendArc(q, {-c, c}, kCornerRadius, 90.f, 180.f);
        AppendLine(q, q.back(), P(-kRing, 0));
        addRoad(q, ringN, ringW, true);
    }
    {
        std::vector<Vec3> q;
        AppendLine(q, P(-kRing, 0), P(-kRing, -c));
        AppendArc(q, {-c, -c}, kCornerRadius, 180.f, 270.f);
        AppendLine(q, q.back(), P(0, -kRing));
        addRoad(q, ringW, ringS, true);
    }
    {
        std::vector<Vec3> q;
        AppendLine(q, P(0, -kRing), P(c, -kRing));
        AppendArc(q, {c, -c}, kCornerRadius, 270.f, 360.f);
        AppendLine(q, q.back(), P(kRing, 0));
        addRoad(q, ringS, ringE, true);
    }
    // Must follow the last addRoad and come before the first OnLane or Route call.
    BuildLaneGraph(plan);

    // Bridges where roads cross the river.
    const float riverMid = 0.5f * (plan.river.min.y + plan.river.max.y);
    // The river is 26 m wide, so the deck is 34 m long and rests 4 m on each bank. The crossings
    // are the northern avenue and the two straight sides of the ring.
    const float span = plan.river.max.y - plan.river.min.y + 8.f;
    for (float x : {0.f, kRing, -kRing})
        plan.bridges.push_back({P(x, riverMid), Vec3(13.f, 1.2f, span), 0.f, 0});

    // Gas stations: a forecourt beside the ring road, its back away from the road.
    plan.gasStations.push_back({"GasStation_1", P(-150.f, -kRing + 20.f), Vec3(0, 0, 1)});
    plan.gasStations.push_back({"GasStation_2", P(kRing - 20.f, -110.f), Vec3(-1, 0, 0)});
    // Treats a station as a circle of 30 m radius, widened by margin.
    auto inStation = [&](Vec2 p, float margin) {
        for (const TownPoint& s : plan.gasStations)
            if (glm::length(p - Vec2(s.position.x, s.position.z)) < 30.f + margin) return true;
        return false;
    };

    // City blocks; two of them are parks.
    auto isPark = [](int bx, int bz) { return (bx == 1 && bz == 2) || (bx == 3 && bz == 0); };
    for (int bx = 0; bx < 4; ++bx)
        for (int bz = 0; bz < 4; ++bz) {
            // Block middles fall halfway between the streets, at -150, -50, 50 and 150.
            Vec2 mid(-150.f + 100.f * bx, -150.f + 100.f * bz);
            TownRect block{mid - Vec2(kBlockHalf), mid + Vec2(kBlockHalf)};
            plan.blocks.push_back(block);
            if (isPark(bx, bz)) {
                plan.parks.push_back({mid - Vec2(kBlockHalf - 4.f), mid + Vec2(kBlockHalf - 4.f)});
                // 26 is the number of tries, not of trees. A try that lands on the open cross
                // plants nothing but has still used its two draws.
                for (int t = 0; t < 26; ++t) {
                    Vec2 p = mid + Vec2(rng.Range(-36.f, 36.f), rng.Range(-36.f, 36.f));
                    // Keep a cross of open lawn through the middle.
                    if (std::abs(p.x - mid.x) < 4.f || std::abs(p.y - mid.y) < 4.f) continue;
                    plan.trees.push_back(Vec3(p.x, TownPlan::kPavementTop, p.y));
                }
                continue;
            }
            // Eight buildings round a courtyard; taller towards the middle of town.
            float fromCentre = glm::length(mid);
            // Three cells across the block less 8 m, about 27.3 m each. Buildings are at most 24.3
            // m wide and shift by up to 1 m, so neighbours keep at least 1 m apart. Width and
            // depth share one range, so quarter turns don't upset this.
            const float cell = (2.f * kBlockHalf - 8.f) / 3.f;
            for (int cx = 0; cx < 3; ++cx)
                for (int cz = 0; cz < 3; ++cz) {
                    if (cx == 1 && cz == 1) continue;
                    Vec2 cc = mid + Vec2((cx - 1) * cell, (cz - 1) * cell);
                    int style;
                    // Block middles lie about 71, 158 or 212 m from the centre, which gives styles
                    // 2 to 3, 1 to 2 and 0 to 1 in turn.
                    if (fromCentre < 100.f)
                        style = 2 + rng.Int(2);
                    else if (fromCentre < 200.f)
                        style = 1 + rng.Int(2);
                    else
                        style = rng.Int(2);
                    // Indexed by style, at 3.2 m a floor and up to 8% either way: style 3 is 18
                    // floors, about 53 to 62 m.
                    const float floors[] = {3.f, 6.f, 12.f, 18.f};
                    TownBox b;
                    b.style = style;
                    b.size = Vec3(rng.Range(cell - 7.f, cell - 3.f),
                                  floors[style] * 3.2f * rng.Range(0.92f, 1.08f),
                                  rng.Range(cell - 7.f, cell - 3.f));
                    b.center = Vec3(cc.x + rng.Range(-1.f, 1.f), TownPlan::kPavementTop,
                                    cc.y + rng.Range(-1.f, 1.f));
                    b.yaw = float(rng.Int(4)) * 90.f;
                    plan.buildings.push_back(b);
                }
        }

    // Outskirts between the grid and the ring: houses and trees, clear of roads, water and
    // the gas stations.
    const TownRect bands[] = {{{218.f, -190.f}, {282.f, 190.f}},
                              {{-282.f, -190.f}, {-218.f, 190.f}},
                              {{-190.f, -282.f}, {190.f, -218.f}},
                              {{-190.f, 246.f}, {190.f, 286.f}}};
    for (const TownRect& band : bands) {
        bool alongX = band.max.x - band.min.x > band.max.y - band.min.y;
        float len = alongX ? band.max.x - band.min.x : band.max.y - band.min.y;
        // Each band is 380 m long, which gives 14 slots of about 27 m, with two rows in each.
        int n = int(len / 26.f);
        for (int k = 0; k < n; ++k) {
            float s = (float(k) + 0.5f) / float(n);
            for (int row = 0; row < 2; ++row) {
                // In the narrowest band, 40 m across, the rows are still 18.4 m apart, more than
                // the widest house at 16 m.
                float across = row == 0 ? 0.27f : 0.73f;
                Vec2 p = alongX ? Vec2(band.min.x + s * (band.max.x - band.min.x),
                                       band.min.y + across * (band.max.y - band.min.y))
                                : Vec2(band.min.x + across * (band.max.x - band.min.x),
                                       band.min.y + s * (band.max.y - band.min.y));
                // The 12 m from the road's edge exceeds half the diagonal of the largest house,
                // about 11.3 m, so no turn brings a corner onto the road. Skipped slots draw
                // nothing, but they depend only on fixed geometry and are the same for every seed.
                if (NearRoad(plan, p, 12.f) || inStation(p, 10.f) || plan.river.Contains(p, 10.f))
                    continue;
                if (rng.Int(10) < 4) {
                    plan.trees.push_back(
                        Vec3(p.x + rng.Range(-3.f, 3.f), 0.f, p.y + rng.Range(-3.f, 3.f)));
                    continue;
                }
                TownBox b;
                // A third of the houses are style 1. The floors table here has two entries, so the
                // style must stay 0 or 1.
                b.style = rng.Int(3) == 0 ? 1 : 0;
                const float floors[] = {3.f, 6.f};
                b.size =
                    Vec3(rng.Range(11.f, 16.f), floors[b.style] * 3.2f * rng.Range(0.92f, 1.08f),
                         rng.Range(11.f, 16.f));
                b.center = Vec3(p.x, 0.f, p.y);
                b.yaw = float(rng.Int(4)) * 90.f;
                plan.buildings.push_back(b);
            }
        }
    }
    // Trees along the outside of the ring road.
    for (size_t r = plan.roads.size() - 4; r < plan.roads.size(); ++r) {
        const auto& cl = plan.roads[r].centre;
        // Starts at 1 and stops before the last point because the direction uses both neighbours.
        for (size_t i = 1; i + 1 < cl.size(); i += 3) {
            Vec3 d = cl[i + 1] - cl[i - 1];
            Vec3 p =
                cl[i] + Right(d) * 13.f;  // quarters run anticlockwise: outside is to the right
            Vec2 q(p.x, p.z);
            if (plan.river.Contains(q, 6.f) || inStation(q, 6.f) || NearRoad(plan, q, 5.f))
                continue;
            plan.trees.push_back(Vec3(p.x + rng.Range(-2.f, 2.f), 0.f, p.z + rng.Range(-2.f, 2.f)));
        }
    }

    // Street lamps: two per grid street on alternate pavements, and along one side of the
    // avenues and the ring. Each reaches over the road.
    for (size_t r = 0; r < plan.roads.size(); ++r) {
        const TownRoad& road = plan.roads[r];
        const auto& cl = road.centre;
        // The last 12 m of a road get no lamp. A 100 m grid street has them at 33 and 66 m, and an
        // avenue at 40 and 80 m.
        float step = road.kerbs ? 40.f : 33.f;
        std::vector<float> acc{0.f};
        for (size_t i = 1; i < cl.size(); ++i)
            acc.push_back(acc.back() + glm::length(cl[i] - cl[i - 1]));
        int side = int(r) % 2 == 0 ? 1 : -1;
        for (float s = step; s < acc.back() - 12.f; s += step) {
            size_t i = 1;
            while (i + 1 < cl.size() && acc[i] < s) ++i;
            float t = (s - acc[i - 1]) / std::max(acc[i] - acc[i - 1], 1e-4f);
            Vec3 at = cl[i - 1] + (cl[i] - cl[i - 1]) * t;
            Vec3 right = Right(cl[i] - cl[i - 1]);
            // Flipped before every lamp, so the two on a street stand on opposite sides. The
            // starting side alternates with the road index.
            if (!road.kerbs) side = -side;
            // 1.3 m beyond the road's edge, 6.3 m from the centre line. On the ring the right-hand
            // side is the outside.
            Vec3 p = at + right * (float(road.kerbs ? 1 : side) * (road.width * 0.5f + 1.3f));
            // Leaves out lamps in or within 4 m of the water, such as the northern avenue's first
            // one at z = 240. Names are numbered from the lamps kept, so they have no gaps.
            if (plan.river.Contains(Vec2(p.x, p.z), 4.f)) continue;
            TownPoint lamp;
            lamp.name = "StreetLamp_" + std::to_string(plan.lamps.size() + 1);
            lamp.position = Vec3(p.x, GroundAt(plan, Vec2(p.x, p.z)), p.z);
            lamp.forward = glm::normalize(Vec3(at.x - p.x, 0.f, at.z - p.z));
            plan.lamps.push_back(lamp);
        }
    }
    // About one lamp in eleven is broken by chance. Lamps 7, 36 and 65 are added while fewer than
    // three are broken, so there are at least three; the grid streets alone supply 80 lamps. The
    // random test comes first so that every lamp uses one draw.
    for (size_t i = 0; i < plan.lamps.size(); ++i)
        if (rng.Int(11) == 0 || (plan.brokenLamps.size() < 3 && i % 29 == 7))
            plan.brokenLamps.push_back(int(i));

    // Traffic lights: two posts on opposite corners of every junction of three or more streets
    // inside the grid.
    for (int i = -kGrid; i <= kGrid; ++i)
        for (int j = -kGrid; j <= kGrid; ++j) {
            const TownJunction& jn = plan.junctions[size_t(gridId(i, j))];
            // The four corners of the grid have only two streets and get no lights. Avenues count,
            // so the other 21 junctions have a pair each.
            if (jn.roads.size() < 3) continue;
            // Measured along both axes, which puts a post 1.6 m outside the edges of both streets.
            const float o = 6.6f;
            for (int corner : {1, -1}) {
                TownPoint t;
                t.name = "TrafficLight_" + std::to_string(plan.trafficLights.size() + 1);
                Vec2 at(jn.position.x + corner * o, jn.position.z + corner * o);
                t.position = Vec3(at.x, GroundAt(plan, at), at.y);
                // The north-east post faces south, towards northbound cars, and the south-west
                // post faces north.
                t.forward = Vec3(0, 0, -float(corner));  // faces the traffic coming towards it
                plan.trafficLights.push_back(t);
            }
        }

    // Named places.
    plan.startPoints = {
        OnLane(plan, "Centre", {50.f, -2.f}), OnLane(plan, "Riverside", {2.f, 262.f}),
        OnLane(plan, "Park", {-50.f, 102.f}), OnLane(plan, "RingRoad", {-302.f, -150.f}),
        OnLane(plan, "GasStation", {-110.f, -302.f})};
    // The 2 m shift off each street's centre picks the lane: (-150, 2) is by the westbound one and
    // (150, -2) by the eastbound.
    const Vec2 online[] = {{-150.f, 2.f},   {150.f, -2.f},   {-2.f, 150.f},  {2.f, -150.f},
                           {-150.f, 198.f}, {150.f, -198.f}, {198.f, 150.f}, {-198.f, -150.f},
                           {302.f, 120.f},  {-302.f, 120.f}, {120.f, 302.f}, {-120.f, -302.f}};
    for (size_t i = 0; i < std::size(online); ++i)
        plan.onlineStartPoints.push_back(
            OnLane(plan, "SpawnPoint_" + std::to_string(i + 1), online[i]));

    TownPoint freight = OnLane(plan, "Freight", {-200.f, 50.f});
    TownPoint freightTo = OnLane(plan, "FreightDestination", {150.f, 302.f});
    TownPoint escort = OnLane(plan, "Escort", {-98.f, -150.f});
    TownPoint escortEnd = OnLane(plan, "EscortEnd", {250.f, -2.f});
    TownPoint intruder = OnLane(plan, "Intruder", {102.f, 50.f});
    TownPoint race = OnLane(plan, "RaceEntrance_1", {-302.f, 60.f});
    plan.missionPlaces = {freight, freightTo, escort, escortEnd, intruder, race};
    // The escort follows the lanes; its route is every third lane node on the way.
    {
        // Runs between the graph nodes nearest to the two places. If the route is empty, the loop
        // adds no points and escortRoute stays empty.
        auto route = plan.graph.Route(plan.graph.Nearest(escort.position),
                                      plan.graph.Nearest(escortEnd.position));
        for (size_t k = 0; k < route.size(); k += 3) {
            TownPoint p;
            p.name = "Point_" + std::to_string(plan.escortRoute.size() + 1);
            p.position = plan.graph.nodes[size_t(route[k])].position;
            // The last node has no successor, so it is compared with itself. The zero length then
            // fails the test below and the point keeps the default forward.
            size_t nxt = std::min(k + 1, route.size() - 1);
            Vec3 d = plan.graph.nodes[size_t(route[nxt])].position - p.position;
            if (glm::length(d) > 1e-3f) p.forward = glm::normalize(d);
            plan.escortRoute.push_back(p);
        }
    }
    // Race: gates round the ring road, anticlockwise from the entrance.
    {
        const Vec2 gates[] = {{-302.f, 150.f}, {-250.f, 250.f},  {-120.f, 302.f}, {120.f, 302.f},
                              {250.f, 250.f},  {302.f, 120.f},   {302.f, -120.f}, {250.f, -250.f},
                              {0.f, -302.f},   {-250.f, -250.f}, {-302.f, -60.f}};
        for (size_t i = 0; i < std::size(gates); ++i)
            plan.raceCheckpoints.push_back(
                OnLane(plan, "Checkpoint_" + std::to_string(i + 1), gates[i]));
    }
    // Hidden cars, siren beacons and brushes: off the lanes, in corners worth finding.
    plan.unlockSpots = {{"police", Vec3(-50.f, TownPlan::kPavementTop, 50.f), Vec3(0, 0, 1)},
                        {"pickup", Vec3(255.f, 0.f, 255.f), Vec3(-1, 0, 0)},
                        {"van", Vec3(-160.f, 0.f, -262.f), Vec3(1, 0, 0)}};
    plan.sirenPickups = {OnLane(plan, "Siren_1", {100.f, -150.f}),
                         OnLane(plan, "Siren_2", {-300.f, -250.f}),
                         OnLane(plan, "Siren_3", {-150.f, 100.f})};
    // Placed as written, without snapping to a lane. Brush_1 is in the middle of a park, inside
    // the cross kept free of trees, and so at pavement height; the other two are outside the
    // blocks at ground level.
    plan.brushPickups = {{"Brush_1", Vec3(150.f, TownPlan::kPavementTop, -150.f), Vec3(0, 0, 1)},
                         {"Brush_2", Vec3(-40.f, 0.f, 270.f), Vec3(0, 0, 1)},
                         {"Brush_3", Vec3(-260.f, 0.f, 60.f), Vec3(0, 0, 1)}};
    return plan;
}

}  // namespace vorn
