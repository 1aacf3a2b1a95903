#include <gtest/gtest.h>

#include "world/RoadGraph.h"

namespace vorn {
namespace {

// 0 -> 1 -> 3 is short, 0 -> 2 -> 3 long; 3 -> 0 closes the loop one way only.
RoadGraph Diamond() {
    RoadGraph g;
    g.AddNode({0, 0, 0});
    g.AddNode({10, 0, 10});
    g.AddNode({-40, 0, 10});
    g.AddNode({0, 0, 20});
    g.Link(0, 1);
    g.Link(1, 3);
    g.Link(0, 2);
    g.Link(2, 3);
    g.Link(3, 0);
    return g;
}

TEST(RoadGraph, RouteTakesTheShortWayAndFollowsLaneDirections) {
    RoadGraph g = Diamond();
    EXPECT_EQ(g.Route(0, 3), (std::vector<int>{0, 1, 3}));
    // Against the lanes 1 can only be reached round the loop.
    EXPECT_EQ(g.Route(3, 1), (std::vector<int>{3, 0, 1}));
    EXPECT_EQ(g.Route(2, 2), (std::vector<int>{2}));
    EXPECT_TRUE(g.Route(0, 7).empty());
    EXPECT_TRUE(g.Route(-1, 2).empty());
    g.nodes[3].next.clear();
    EXPECT_TRUE(g.Route(3, 1).empty());
}

TEST(RoadGraph, NearestOnRoadProjectsOntoTheClosestLane) {
    RoadGraph g;
    int a = g.AddNode({0, 0, 0}), b = g.AddNode({0, 0, 100}), c = g.AddNode({50, 0, 100});
    g.Link(a, b);
    g.Link(b, c);
    Vec3 point, forward;
    ASSERT_TRUE(g.NearestOnRoad({3, 2, 40}, point, forward));
    EXPECT_NEAR(point.x, 0.f, 1e-4f);
    EXPECT_NEAR(point.z, 40.f, 1e-4f);
    EXPECT_NEAR(forward.z, 1.f, 1e-4f);
    ASSERT_TRUE(g.NearestOnRoad({30, 0, 104}, point, forward));
    EXPECT_NEAR(point.x, 30.f, 1e-4f);
    EXPECT_NEAR(forward.x, 1.f, 1e-4f);
    EXPECT_EQ(g.Nearest({45, 0, 90}), c);
    RoadGraph empty;
    EXPECT_FALSE(empty.NearestOnRoad({0, 0, 0}, point, forward));
    EXPECT_EQ(empty.Nearest({0, 0, 0}), -1);
}

TEST(RoadGraph, NearestAheadPicksTheLaneRunningTheCarsWay) {
    // Two lanes of one street, 5 m apart, opposite directions.
    RoadGraph g;
    int n0 = g.AddNode({2.5f, 0, 0}), n1 = g.AddNode({2.5f, 0, 10});
    int s0 = g.AddNode({-2.5f, 0, 10}), s1 = g.AddNode({-2.5f, 0, 0});
    g.Link(n0, n1);
    g.Link(s0, s1);
    // Standing on the left lane but facing north: the northbound lane is the one to join.
    int pick = g.NearestAhead({-2.f, 0, -1.f}, {0, 0, 1});
    EXPECT_EQ(pick, n0);
    EXPECT_EQ(g.NearestAhead({2.f, 0, 11.f}, {0, 0, -1}), s0);
}

}  // namespace
}  // namespace vorn
