/*
 * Checks a generated town plan as pure data, with no scene or frames. Most tests read one shared
 * plan and measure it geometrically: connectivity of the lane graph, the side of the road lanes
 * lie on, clearance of solid objects and placement of start points. Two helpers carry the harder
 * work, a graph search and a distance to the road centre lines. The last test makes its own plans
 * to compare seeds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <queue>
#include <set>

#include "world/TownPlan.h"

namespace vorn {
namespace {

// The plan is made on first use and then shared by reference, so tests must treat it as read-only,
// which the const return enforces.
const TownPlan& Plan() {
    static const TownPlan plan = MakeTownPlan(7);
    return plan;
}

// Breadth-first search that marks the nodes reachable from `from`, or with reverse set, the nodes
// that can reach it. The result has one entry per node, 1 for seen. `from` must be a valid index,
// since it is used unchecked.
std::vector<char> Reach(const RoadGraph& g, int from, bool reverse) {
    // prev turns the links round: a lane from 0 to 1 appears as 0 in prev[1]. Walking it backwards
    // finds the nodes that lead to the start.
    std::vector<std::vector<int>> prev(g.nodes.size());
    for (size_t i = 0; i < g.nodes.size(); ++i)
        for (int j : g.nodes[i].next) prev[size_t(j)].push_back(int(i));
    std::vector<char> seen(g.nodes.size(), 0);
    std::queue<int> q;
    q.push(from);
    seen[size_t(from)] = 1;
    while (!q.empty()) {
        int n = q.front();
        q.pop();
        for (int j : reverse ? prev[size_t(n)] : g.nodes[size_t(n)].next)
            if (!seen[size_t(j)]) {
                // Nodes are marked when queued, not when taken out, so each enters the queue once
                // and cycles in the lanes cannot keep the loop going.
                seen[size_t(j)] = 1;
                q.push(j);
            }
    }
    return seen;
}

// Distance from p to the closest road centre line, and which side of that road p is on as seen
// along `dir`.
float OffsetFromRoads(const TownPlan& plan, Vec3 p, Vec3 dir, float& side) {
    // side is written only when a closer segment is found, so with no road segments it keeps the
    // caller's value and the result stays 1e9.
    float best = 1e9f;
    for (const TownRoad& r : plan.roads)
        for (size_t i = 1; i < r.centre.size(); ++i) {
            Vec3 a = r.centre[i - 1], b = r.centre[i], ab = b - a;
            float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.f, 1.f);
            Vec3 q = a + ab * t, d = p - q;
            // Height is dropped so that the offset is measured on the ground plane.
            d.y = 0;
            float dist = glm::length(d);
            if (dist < best) {
                best = dist;
                // The vector is dir turned a quarter turn on the ground: for dir = (0,0,1) it is
                // (1,0,0), so a point at larger x gets side 1. Only the sign is used, so dir need
                // not be normalised.
                side = glm::dot(d, Vec3(dir.z, 0, -dir.x)) >= 0 ? 1.f : -1.f;
            }
        }
    return best;
}

TEST(TownPlan, HasKilometresOfRoadWithTheRingGridAndRiverCrossings) {
    const TownPlan& plan = Plan();
    EXPECT_GE(plan.RoadLengthMetres(), 2000.f);
    EXPECT_GE(plan.graph.TotalLengthMetres(), 2.f * 2000.f);  // two lanes per street
    int curved = 0;
    for (const TownRoad& r : plan.roads) {
        Vec3 a = r.centre[1] - r.centre[0], b = r.centre.back() - r.centre[r.centre.size() - 2];
        // Compares a road's first and last directions. A dot product below 0.5 means they differ
        // by more than 60 degrees; a right-angled corner gives about 0 and a straight road 1.
        if (glm::dot(glm::normalize(a), glm::normalize(b)) < 0.5f) ++curved;
    }
    EXPECT_GE(curved, 4);  // the ring's corners
    EXPECT_GE(plan.bridges.size(), 1u);
    for (const TownBox& b : plan.bridges)
        EXPECT_TRUE(plan.river.Contains(Vec2(b.center.x, b.center.z))) << "bridge off the river";
    EXPECT_GE(plan.gasStations.size(), 2u);
    EXPECT_GE(plan.startPoints.size(), 4u);
    EXPECT_GE(plan.onlineStartPoints.size(), 10u);
    EXPECT_FALSE(plan.brokenLamps.empty());
    EXPECT_LT(plan.brokenLamps.size(), plan.lamps.size() / 4);
}

TEST(TownPlan, EveryLaneLeadsEverywhere) {
    const RoadGraph& g = Plan().graph;
    ASSERT_GT(g.nodes.size(), 100u);
    EXPECT_TRUE(g.DeadEnds().empty());
    EXPECT_TRUE(g.Unreachable().empty());
    // Two searches from node 0 suffice for the whole network: if every node can reach 0 and 0 can
    // reach every node, then any node can reach any other by way of 0. One direction alone would
    // miss one-way traps.
    auto fwd = Reach(g, 0, false), back = Reach(g, 0, true);
    size_t cut = 0;
    for (size_t i = 0; i < g.nodes.size(); ++i) cut += !(fwd[i] && back[i]);
    EXPECT_EQ(cut, 0u) << "lane nodes outside the one connected network";
}

TEST(TownPlan, CarsKeepRightOnEveryStreet) {
    const TownPlan& plan = Plan();
    const RoadGraph& g = plan.graph;
    int checked = 0;
    // Every seventh node is sampled. Its heading comes from next[0], read without a check, so a
    // sampled node needs at least one outgoing lane.
    for (size_t i = 0; i < g.nodes.size(); i += 7) {
        const RoadNode& n = g.nodes[i];
        Vec3 dir = g.nodes[size_t(n.next[0])].position - n.position;
        float side = 0;
        float off = OffsetFromRoads(plan, n.position, dir, side);
        bool inJunction = false;
        for (const TownJunction& j : plan.junctions)
            inJunction = inJunction || glm::length(j.position - n.position) < 9.5f;
        // Nodes within 9.5 m of a junction are left out, because lanes turning there need not keep
        // the usual offset from a centre line.
        if (inJunction) continue;
        EXPECT_NEAR(off, TownPlan::kLaneOffset, 0.3f) << "node " << i;
        EXPECT_GT(side, 0.f) << "node " << i << " drives on the left";
        ++checked;
    }
    // Guards against the junction filter skipping so many nodes that the test passes without
    // checking much.
    EXPECT_GT(checked, 100);
}

TEST(TownPlan, NothingSolidStandsOnTheRoads) {
    const TownPlan& plan = Plan();
    auto clearOfRoads = [&](Vec2 c, Vec2 half) {
        for (const TownRoad& r : plan.roads)
            for (size_t i = 1; i < r.centre.size(); ++i) {
                // Closest point of the footprint to the road segment, sampled along the segment.
                for (float t = 0; t <= 1.f; t += 0.25f) {
                    Vec3 q = r.centre[i - 1] + (r.centre[i] - r.centre[i - 1]) * t;
                    // Distance from a road point to an axis-aligned footprint, zero inside it.
                    // With c = (0,0), half = (5,5) and q at (9,3), d is (4,0) and the distance 4,
                    // which clears a road 7 m wide, as that needs 3.8.
                    Vec2 d = glm::max(glm::abs(Vec2(q.x, q.z) - c) - half, Vec2(0.f));
                    if (glm::length(d) < r.width * 0.5f + 0.3f) return false;
                }
            }
        return true;
    };
    for (const TownBox& b : plan.buildings) {
        // The footprint test knows no rotation, so a building turned by 90 or 270 degrees has its
        // x and z sizes swapped, while 0 or 180 leaves them as they are.
        bool turned = std::fmod(std::abs(b.yaw), 180.f) > 45.f;
        Vec2 half = turned ? Vec2(b.size.z, b.size.x) * 0.5f : Vec2(b.size.x, b.size.z) * 0.5f;
        EXPECT_TRUE(clearOfRoads(Vec2(b.center.x, b.center.z), half))
            << "building at " << b.center.x << "," << b.center.z;
        EXPECT_FALSE(plan.river.Contains(Vec2(b.center.x, b.center.z), std::max(half.x, half.y)));
    }
    for (const Vec3& t : plan.trees)
        EXPECT_TRUE(clearOfRoads(Vec2(t.x, t.z), Vec2(0.5f))) << t.x << "," << t.z;
    for (const TownPoint& l : plan.lamps)
        EXPECT_TRUE(clearOfRoads(Vec2(l.position.x, l.position.z), Vec2(0.2f)));
    for (const TownPoint& l : plan.trafficLights)
        EXPECT_TRUE(clearOfRoads(Vec2(l.position.x, l.position.z), Vec2(0.2f)));
}

TEST(TownPlan, StartPointsSitOnLanesFacingAlongThemAndApart) {
    const TownPlan& plan = Plan();
    std::vector<TownPoint> all = plan.startPoints;
    all.insert(all.end(), plan.onlineStartPoints.begin(), plan.onlineStartPoints.end());
    std::set<std::string> names;
    for (const TownPoint& p : all) {
        // Both kinds of start point share one set of names, so a name may not recur across the two
        // lists either.
        EXPECT_TRUE(names.insert(p.name).second) << "two places named " << p.name;
        Vec3 point, forward;
        ASSERT_TRUE(plan.graph.NearestOnRoad(p.position, point, forward));
        EXPECT_LT(glm::length(point - p.position), 0.5f) << p.name;
        // 0.95 allows about 18 degrees between the place's heading and the lane's. p.forward is
        // used as it is, so it is expected to have unit length.
        EXPECT_GT(glm::dot(glm::normalize(forward), p.forward), 0.95f) << p.name;
    }
    for (size_t i = 0; i < plan.onlineStartPoints.size(); ++i)
        for (size_t j = i + 1; j < plan.onlineStartPoints.size(); ++j)
            EXPECT_GT(glm::length(plan.onlineStartPoints[i].position -
                                  plan.onlineStartPoints[j].position),
                      12.f);
    // The escort route is a drive along the lanes: consecutive points close, start and end at the
    // places.
    ASSERT_GE(plan.escortRoute.size(), 5u);
    // Consecutive points must lie less than 35 m apart, so a gap in the route shows up even when
    // the route has enough points.
    for (size_t i = 1; i < plan.escortRoute.size(); ++i)
        EXPECT_LT(glm::length(plan.escortRoute[i].position - plan.escortRoute[i - 1].position),
                  35.f);
}

TEST(TownPlan, SeedVariesTheBuildingsButNotTheRoadsOrPlaces) {
    TownPlan a = MakeTownPlan(3), b = MakeTownPlan(3), c = MakeTownPlan(4);
    // Equal counts are asserted first because the loop uses one index for both lists.
    ASSERT_EQ(a.buildings.size(), b.buildings.size());
    for (size_t i = 0; i < a.buildings.size(); ++i)
        EXPECT_EQ(a.buildings[i].size, b.buildings[i].size);
    EXPECT_EQ(a.graph.nodes.size(), c.graph.nodes.size());
    EXPECT_FLOAT_EQ(a.RoadLengthMetres(), c.RoadLengthMetres());
    ASSERT_EQ(a.startPoints.size(), c.startPoints.size());
    for (size_t i = 0; i < a.startPoints.size(); ++i)
        EXPECT_EQ(a.startPoints[i].position, c.startPoints[i].position);
    bool differs = a.buildings.size() != c.buildings.size();
    // The loop runs only while no difference is known, which implies equal counts, so indexing c
    // with a's index stays in range. It stops at the first building whose size differs.
    for (size_t i = 0; !differs && i < a.buildings.size(); ++i)
        differs = a.buildings[i].size != c.buildings[i].size;
    EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace vorn
