/*
 * Drives nodes with PathMover and compares where they end up with distances worked out by hand
 * from speed and time. Paths come either from explicit waypoints, set through the fixture's Mover
 * helper, or from a RoadGraph passed to SetRoads with followRoads on. The cases cover speed and
 * heading, looping, pausing, braking, unusable input, choice at a junction and pushing another
 * body. Time advances only through Seconds and Frames, so a check sees the state after the last
 * such call.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/Node.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "platform/path/PathMover.h"
#include "support/EngineFixture.h"
#include "world/RoadGraph.h"

namespace vorn {
namespace {

// A 10 m square, anticlockwise seen from above.
const std::vector<Vec3> kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};

// Takes the smallest distance from p to the line's segments, clamping each projection to the
// segment's ends. For a segment from (0,0,0) to (10,0,0) and p = (5,0,3), t is 50 / 100 = 0.5 and
// the distance 3. Consecutive points must differ, or the division is by zero; with fewer than two
// points the result stays 1e9.
float DistanceToPolyline(const std::vector<Vec3>& line, const Vec3& p) {
    float best = 1e9f;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        Vec3 a = line[i], ab = line[i + 1] - a;
        float t = glm::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.f, 1.f);
        best = std::min(best, glm::distance(p, a + ab * t));
    }
    return best;
}

class PathMover_ : public testing::EngineFixture {
protected:
    // The path is set after the component is added but before any frame runs, so callers can still
    // change fields such as acceleration before the first update.
    PathMover* Mover(std::vector<Vec3> points, bool loop, float speed = 5.f) {
        Node* n = Node::Create("mover");
        auto* m = n->AddComponent<PathMover>();
        m->waypoints = std::move(points);
        m->loop = loop;
        m->speed = speed;
        return m;
    }
};

TEST_F(PathMover_, RunsAlongTheWaypointsAtItsSpeedAndFacesAhead) {
    PathMover* m = Mover(kSquare, true);
    Seconds(1.0);  // 5 m along the first side
    Vec3 p = m->node()->position();
    EXPECT_NEAR(p.x, 5.f, 0.2f);
    EXPECT_NEAR(p.z, 0.f, 1e-3f);
    EXPECT_GT(m->node()->forward().x, 0.95f);
    Seconds(2.0);  // round the corner, 5 m up the second side
    p = m->node()->position();
    EXPECT_NEAR(p.x, 10.f, 1e-3f);
    EXPECT_NEAR(p.z, 5.f, 0.2f);
    EXPECT_GT(m->node()->forward().z, 0.95f);
}

TEST_F(PathMover_, LoopsBackToTheStartButAnOpenPathStopsAtItsEnd) {
    struct Case {
        bool loop;
        Vec3 after9s;  // 45 m: a loop is 5 m into its second lap, an open path (30 m) at its end
        bool finished;
    };
    for (const Case& c : {Case{true, {5, 0, 0}, false}, Case{false, {0, 0, 10}, true}}) {
        PathMover* m = Mover(kSquare, c.loop);
        Seconds(9.0);
        Vec3 p = m->node()->position();
        EXPECT_NEAR(glm::distance(p, c.after9s), 0.f, 0.25f) << "loop " << c.loop;
        EXPECT_EQ(m->Finished(), c.finished) << "loop " << c.loop;
        Node::Destroy(m->node());
        // A frame runs after the destroy, before the next case creates its own mover.
        Frames(1);
    }
}

TEST_F(PathMover_, PausedItStandsAndResumedItGoesOnFromThere) {
    PathMover* m = Mover(kSquare, true);
    Seconds(1.0);
    m->Pause();
    // The position is recorded one frame after Pause, so the exact comparison below covers only
    // time in which the mover was already paused.
    Frames(1);
    Vec3 held = m->node()->position();
    Seconds(2.0);
    EXPECT_EQ(m->node()->position(), held);
    EXPECT_EQ(m->currentSpeed(), 0.f);
    m->Resume();
    Seconds(0.4);
    // 0.4 s at 5 m/s is 2 m. The mover goes from about x = 5 to 7, still on the first side, so the
    // straight distance equals the distance travelled.
    EXPECT_NEAR(glm::distance(m->node()->position(), held), 2.f, 0.25f);
}

TEST_F(PathMover_, WithAccelerationItBrakesOverTheDistanceItNeeds) {
    PathMover* m = Mover({{0, 0, 0}, {200, 0, 0}}, false, 10.f);
    m->acceleration = 5.f;
    Seconds(4.0);  // up to speed after 2 s
    EXPECT_NEAR(m->currentSpeed(), 10.f, 1e-4f);
    float at = m->node()->position().x;
    m->Pause();
    // Braking from 10 m/s at 5 m/s² takes 2 s, so 3 s leaves time to spare. The mover has covered
    // about 30 m by the pause and needs 10 more, far short of the path's end at 200 m, which
    // therefore plays no part in the stop.
    Seconds(3.0);
    EXPECT_EQ(m->currentSpeed(), 0.f);
    // v^2 / 2a = 10 m
    EXPECT_NEAR(m->node()->position().x - at, 10.f, 0.5f);
}

TEST_F(PathMover_, AnUnusablePathIsLoggedAndTheNodeStaysWhereItIs) {
    struct Case {
        const char* what;
        std::vector<Vec3> points;
        const char* logged;
    };
    const Vec3 nan(std::numeric_limits<float>::quiet_NaN());
    for (const Case& c :
         {Case{"empty", {}, "needs two"}, Case{"one point", {{3, 0, 3}}, "needs two"},
          Case{"no length", {{3, 0, 3}, {3, 0, 3}}, "no length"},
          Case{"not a number", {{0, 0, 0}, nan}, "invalid point"}}) {
        // Clearing the log makes each case produce its own warning; otherwise the second "needs
        // two" case could pass on the message of the first.
        log->Clear();
        PathMover* m = Mover(c.points, true);
        // This spot is on none of the paths, so a mover that snapped to a waypoint would be
        // noticed.
        m->node()->SetPosition(Vec3(7, 1, 7));
        Seconds(1.0);
        EXPECT_EQ(m->node()->position(), Vec3(7, 1, 7)) << c.what;
        EXPECT_FALSE(m->HasPath()) << c.what;
        EXPECT_TRUE(log->Contains(LogLevel::Warning, c.logged)) << c.what << "\n" << log->Joined();
        Node::Destroy(m->node());
        Frames(1);
    }
}

TEST_F(PathMover_, FollowsTheLanesAndTakesBothWaysAtAJunction) {
    // A ring a -> b -> c -> d -> a with a detour b -> e -> c.
    RoadGraph g;
    int a = g.AddNode({0, 0, 0}), b = g.AddNode({20, 0, 0}), c = g.AddNode({20, 0, 20}),
        d = g.AddNode({0, 0, 20}), e = g.AddNode({30, 0, 10});
    g.Link(a, b);
    g.Link(b, c);
    g.Link(c, d);
    g.Link(d, a);
    g.Link(b, e);
    g.Link(e, c);
    const std::vector<Vec3> ring = {{0, 0, 0}, {20, 0, 0}, {20, 0, 20}, {0, 0, 20}, {0, 0, 0}};
    const std::vector<Vec3> detour = {{20, 0, 0}, {30, 0, 10}, {20, 0, 20}};
    std::set<bool> tookDetour;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        Node* n = Node::Create("car");
        // The car starts half a metre beside the lane from a to b, yet the check after the first
        // frame allows only 0.05 m, so it has to join the lane at once.
        n->SetPosition(Vec3(1, 0, 0.5f));
        auto* m = n->AddComponent<PathMover>();
        m->followRoads = true;
        m->speed = 10.f;
        m->seed = seed;
        // The graph is passed by address; g stays in scope until after each car has been
        // destroyed.
        m->SetRoads(&g);
        bool detoured = false;
        for (int f = 0; f < 60 * 5; ++f) {
            Frames(1);
            Vec3 p = n->position();
            float off = std::min(DistanceToPolyline(ring, p), DistanceToPolyline(detour, p));
            ASSERT_LT(off, 0.05f) << "seed " << seed << " left the lanes at frame " << f;
            // On the ring x never exceeds 20, while the detour reaches 30 at e, so passing 25 can
            // only happen on the detour.
            if (p.x > 25.f) detoured = true;
        }
        tookDetour.insert(detoured);
        Node::Destroy(n);
        Frames(1);
    }
    // A set of bools holds two entries only if some seeds took the detour and others did not.
    EXPECT_EQ(tookDetour.size(), 2u) << "the junction always sends the cars the same way";
}

TEST_F(PathMover_, WithoutLanesItLogsAndStaysStill) {
    RoadGraph empty;
    Node* n = Node::Create("car");
    n->SetPosition(Vec3(4, 0, 4));
    auto* m = n->AddComponent<PathMover>();
    m->followRoads = true;
    m->SetRoads(&empty);
    Seconds(0.5);
    EXPECT_EQ(n->position(), Vec3(4, 0, 4));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "there are none"));
}

TEST_F(PathMover_, DrivesAKinematicBodyThatPushesWhatItMeets) {
    PathMover* m = Mover({{0, 0.5f, 0}, {40, 0.5f, 0}}, false, 6.f);
    auto* rb = m->node()->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    m->node()->AddComponent<BoxCollider>()->size = Vec3(2, 1, 2);
    Node* box = Node::Create("crate");
    box->SetPosition(Vec3(8, 0.5f, 0));
    auto* crate = box->AddComponent<Rigidbody>();
    // There is no ground in this scene, so with gravity the crate would drop out of the mover's
    // way.
    crate->useGravity = false;
    crate->mass = 1.f;
    box->AddComponent<BoxCollider>();
    Seconds(3.0);  // 18 m: well past where the crate stood
    EXPECT_NEAR(m->node()->position().x, 18.f, 0.5f);
    // The mover's box reaches 1 m ahead of its node, to about x = 19, so a crate that was pushed
    // lies beyond 18.5, whereas an untouched one would still be at 8.
    EXPECT_GT(box->position().x, 18.5f) << "the crate was not pushed ahead";
}

}  // namespace
}  // namespace vorn
