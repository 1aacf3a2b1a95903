#pragma once
// Moves its node along a path at a steady speed: through explicit waypoints (once or in a
// loop) or along the town's lanes (RoadGraphProvider), picking a lane at random at each
// junction. The node faces a point a little way ahead, so it turns smoothly through curves.
//
// The move happens in the physics step. A node with a kinematic Rigidbody is driven through
// its targets, so the body pushes what it meets and the physics layer draws it smoothly
// between steps; a node without one is placed directly.
//
// A waypoint path of fewer than two points (or no length at all), or lanes that are not there,
// is logged once and the node stays where it is.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class RoadGraphProvider;
class Rigidbody;

class PathMover : public Behaviour<PathMover> {
public:
    std::vector<Vec3> waypoints;  // world points
    bool loop = true;             // waypoints: from the last point back to the first
    bool followRoads = false;     // ride the lanes instead of the waypoints
    float speed = 8.f;            // metres per second
    float acceleration = 0.f;     // m/s^2 to reach speed and to stop; 0: at once
    bool alignToPath = true;      // turn the node to face along the path
    float lookAhead = 2.5f;       // metres ahead the node faces
    bool playOnStart = true;
    uint32_t seed = 1;  // lane choices at junctions

    void Pause() { paused = true; }
    void Resume() { paused = false; }
    bool IsPaused() const { return paused; }
    // False while the mover stays still because its path is unusable.
    bool HasPath() const { return ready; }
    // True once an open path has been run to its end.
    bool Finished() const { return finished; }
    float currentSpeed() const { return velocity; }  // m/s now, 0 when standing
    float distanceTravelled() const { return travelled; }
    // The lane graph the mover follows; null: RoadGraphProvider::Current() at Start.
    void SetRoads(const RoadGraphProvider* roads) { graph = roads; }

    void Start() override;
    void FixedUpdate() override;

    // Moves by dt seconds (FixedUpdate calls it with the physics step).
    void Step(float dt);

private:
    bool PrepareWaypoints();
    bool PrepareRoads();
    // Segment endpoints; false when there is no next segment (open path or dead end).
    bool Segment(int index, Vec3& a, Vec3& b) const;
    void ExtendRoute();
    int ChooseNext(int node);
    Vec3 PointAhead(float distance) const;
    void Place(const Vec3& position, const Vec3& facing);

    const RoadGraphProvider* graph = nullptr;
    std::vector<int> route;  // lane nodes, route[0] -> route[1] the current segment
    int segment = 0;         // waypoints: the current segment's first point
    float along = 0;         // metres into the current segment
    float velocity = 0;
    float travelled = 0;
    bool paused = false;
    bool ready = false;
    bool finished = false;
    bool prepared = false;
    uint32_t rng = 1;
    Handle<Rigidbody> body;
};

}  // namespace vorn
