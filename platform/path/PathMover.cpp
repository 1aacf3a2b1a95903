/*
 * Drives a node along a polyline by keeping a distance, `along`, into the current segment. Start
 * checks the path once and places the node at its beginning; after that each physics step updates
 * the velocity, adds the distance moved, passes the segments that are used up and hands the new
 * pose to Place. Segment hides whether the points come from waypoints or from a route of lane
 * nodes that grows at its tail as its head is dropped. Step does nothing until Start has found a
 * usable path.
 */
#include "platform/path/PathMover.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/physics/Rigidbody.h"
#include "platform/vehicle/AiDriver.h"

namespace vorn {
namespace {

// Lane nodes planned ahead: enough for the look-ahead and a few junction curves.
constexpr size_t kRouteAhead = 12;
// Segments one step may pass (zero-length segments included) before it gives up.
constexpr int kMaxSegmentsPerStep = 64;

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

uint32_t NextRandom(uint32_t& state) {
    // xorshift32: cheap, and every mover with its own seed makes its own choices.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace

void PathMover::Start() {
    if (!playOnStart) paused = true;
    // A repeated Start must not put the node back at the beginning of the path.
    if (!prepared) {
        prepared = true;
        // xorshift never leaves a zero state, so a seed of 0 becomes 1.
        rng = seed ? seed : 1u;
        if (!std::isfinite(speed) || speed < 0.f) {
            Log::Warning("PathMover: \"{}\" has speed {}; it stays still", node()->name, speed);
            speed = 0.f;
        }
        if (auto* rb = node()->GetComponent<Rigidbody>(); rb && rb->isKinematic)
            body = Handle<Rigidbody>(rb);
        ready = followRoads ? PrepareRoads() : PrepareWaypoints();
        if (ready) {
            Vec3 a, b;
            Segment(0, a, b);
            Place(a, PointAhead(lookAhead) - a);
        }
    }
}

bool PathMover::PrepareWaypoints() {
    if (waypoints.size() < 2) {
        Log::Warning("PathMover: \"{}\" has a path of {} point(s); it needs two and stays still",
                     node()->name, waypoints.size());
        return false;
    }
    float length = 0.f;
    for (size_t i = 0; i < waypoints.size(); ++i) {
        if (!Finite(waypoints[i])) {
            Log::Warning("PathMover: \"{}\" has an invalid point {}; it stays still", node()->name,
                         i);
            return false;
        }
        if (i + 1 < waypoints.size()) length += glm::distance(waypoints[i], waypoints[i + 1]);
    }
    if (length < 1e-3f) {
        Log::Warning("PathMover: \"{}\" has a path of no length; it stays still", node()->name);
        return false;
    }
    segment = 0;
    along = 0.f;
    return true;
}

bool PathMover::PrepareRoads() {
    if (!graph) graph = RoadGraphProvider::Current();
    if (!graph || graph->NodeCount() == 0) {
        Log::Warning("PathMover: \"{}\" follows the roads, but there are none; it stays still",
                     node()->name);
        return false;
    }
    int start = graph->NearestAhead(node()->position(), node()->forward());
    if (start < 0) {
        Log::Warning("PathMover: \"{}\" found no lane near it; it stays still", node()->name);
        return false;
    }
    route.assign(1, start);
    ExtendRoute();
    if (route.size() < 2) {
        Log::Warning("PathMover: \"{}\" starts on a lane that leads nowhere; it stays still",
                     node()->name);
        return false;
    }
    along = 0.f;
    return true;
}

int PathMover::ChooseNext(int n) {
    int count = graph->NextCount(n);
    if (count <= 0) return -1;
    return graph->Next(n, int(NextRandom(rng) % uint32_t(count)));
}

void PathMover::ExtendRoute() {
    while (route.size() < kRouteAhead) {
        int next = ChooseNext(route.back());
        if (next < 0 || next >= graph->NodeCount()) break;
        route.push_back(next);
    }
}

// The index counts from the current segment, 0 being the one under way. With 4 looping waypoints
// and segment 3, index 0 runs from point 3 to point 0. On false a and b keep their old values,
// which PointAhead relies on to return the last end it saw.
bool PathMover::Segment(int index, Vec3& a, Vec3& b) const {
    if (followRoads) {
        if (index + 1 >= int(route.size())) return false;
        a = graph->NodePosition(route[size_t(index)]);
        b = graph->NodePosition(route[size_t(index) + 1]);
        return true;
    }
    const int n = int(waypoints.size());
    int i = segment + index;
    if (loop) {
        i %= n;
    } else if (i + 1 >= n) {
        return false;
    }
    a = waypoints[size_t(i)];
    b = waypoints[size_t((i + 1) % n)];
    return true;
}

Vec3 PathMover::PointAhead(float distance) const {
    Vec3 a, b;
    if (!Segment(0, a, b)) return node()->position() + node()->forward();
    // Measured from the segment's start: along 3 plus 2.5 ahead on a 4 m segment leaves 1.5 m into
    // the next one. The minimum still gives a direction to face when lookAhead is 0.
    float left = along + std::max(distance, 0.01f);
    for (int i = 0; i < kMaxSegmentsPerStep; ++i) {
        if (!Segment(i, a, b)) break;
        float len = glm::distance(a, b);
        if (left <= len) return len > 0.f ? a + (b - a) * (left / len) : b;
        left -= len;
    }
    return b;  // the path ends closer than that: face its end
}

void PathMover::FixedUpdate() {
    Step(Time::fixedDeltaTime);
}

void PathMover::Step(float dt) {
    if (!ready) return;
    const float wanted = paused || finished ? 0.f : speed;
    // With speed 8, acceleration 4 and steps of 0.02 s the velocity gains 0.08 per step and takes
    // 2 s to get there; min and max stop it from overshooting.
    if (acceleration > 0.f) {
        float change = acceleration * dt;
        velocity = velocity < wanted ? std::min(wanted, velocity + change)
                                     : std::max(wanted, velocity - change);
    } else {
        velocity = wanted;
    }
    float move = velocity * dt;
    travelled += move;
    along += move;

    Vec3 a, b;
    Segment(0, a, b);
    float len = glm::distance(a, b);
    // A fast step or short segments can use up several at once. If the guard runs out, the clamp
    // below holds the node at the segment's end and the rest of `along` waits for the next step.
    for (int guard = 0; along >= len && guard < kMaxSegmentsPerStep; ++guard) {
        bool more;
        if (followRoads) {
            route.erase(route.begin());
            ExtendRoute();
            more = route.size() >= 2;
        } else {
            ++segment;
            if (loop) segment %= int(waypoints.size());
            more = Segment(0, a, b);
        }
        if (!more) {
            // An open path (or a lane into nowhere) ends here: stop on its last point.
            if (followRoads)
                Log::Warning("PathMover: \"{}\" reached a lane that leads nowhere", node()->name);
            finished = true;
            velocity = 0.f;
            // The index has already moved past the last segment. Going back to the final pair, n -
            // 2, puts the node on the last waypoint, and later steps come through here again with
            // the same result.
            if (!followRoads) segment = int(waypoints.size()) - 2;
            Segment(0, a, b);
            along = glm::distance(a, b);
            break;
        }
        // The overshoot carries over, so the speed stays even across corners: 4.3 m on a 4 m
        // segment becomes 0.3 m on the next. Here len must still be the length of the segment just
        // passed.
        along -= len;
        Segment(0, a, b);
        len = glm::distance(a, b);
    }
    Vec3 at = len > 0.f ? a + (b - a) * std::clamp(along / len, 0.f, 1.f) : b;
    // At the end no point lies ahead, so the last segment's own direction is used.
    Place(at, finished ? b - a : PointAhead(lookAhead) - at);
}

void PathMover::Place(const Vec3& position, const Vec3& facing) {
    Quat rotation = node()->rotation();
    if (alignToPath && glm::dot(facing, facing) > 1e-8f) {
        Vec3 f = glm::normalize(facing);
        // Looking straight up or down has no heading: keep the one it had.
        if (std::abs(f.y) < 0.99f) rotation = glm::quatLookAtLH(f, Vec3(0, 1, 0));
    }
    if (Rigidbody* rb = body.Get(); rb && rb->IsRunning()) {
        // Targets every step, standing or not, so the drawn pose settles where the body is.
        rb->MovePosition(position);
        rb->MoveRotation(rotation);
    } else {
        node()->SetPosition(position);
        node()->SetRotation(rotation);
    }
}

}  // namespace vorn
