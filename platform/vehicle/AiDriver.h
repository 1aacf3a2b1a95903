#pragma once
// The computer driver. Its decisions (follow a path at a target speed, slow before curves so
// the car can hold the line, brake for what a forward cast found in the way, and when stuck
// back off and try again, or reset the car onto the road if that keeps failing) are plain
// functions of the car's pose, speed and path (AiDriveStep, AiRecovery), so they can be
// checked without a physics world; AiDriver feeds them from the car each physics step.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/physics/Layers.h"

namespace vorn {

class VehicleController;

// The lanes the driver follows when it has no explicit path: a directed graph of points on
// lane centre lines. The town registers its graph; null means there are no roads.
class RoadGraphProvider {
public:
    virtual ~RoadGraphProvider() = default;
    virtual int NodeCount() const = 0;
    virtual Vec3 NodePosition(int node) const = 0;
    virtual int NextCount(int node) const = 0;
    virtual int Next(int node, int i) const = 0;
    // A node near p on a lane running roughly along forward (so a car joins its own side of
    // the street), -1 when there is none.
    virtual int NearestAhead(const Vec3& p, const Vec3& forward) const = 0;
    // Nodes from one to the other along the lanes, both included; empty when unreachable.
    virtual std::vector<int> RouteNodes(int from, int to) const = 0;

    static RoadGraphProvider* Current();
    static void SetCurrent(RoadGraphProvider* provider);
};

struct AiTuning {
    float wheelBase = 2.6f;        // metres, front to rear axle
    float maxSteerDegrees = 32.f;  // road wheel angle at full steering input
    float lateralAccel = 5.5f;     // m/s^2 the driver allows in curves
    float brakeDecel = 4.5f;       // m/s^2 it plans to brake with (a margin below the car's best)
    float lookAheadMin = 4.5f;     // metres: steering aim point, at a standstill
    float lookAheadPerMps = 0.3f;  // ... plus this much per m/s
    float stopGap = 5.f;           // metres left to an obstacle when stopped for it
    float speedGain = 0.12f;       // throttle per km/h below the wanted speed
    float brakeGain = 0.15f;       // brake per km/h above it
    // Looking out for cars that will cross the path (at a junction, turning across a lane):
    float predictSeconds = 3.f;  // how far ahead in time
    float planAccel = 2.f;       // m/s^2 the car is expected to speed up with towards its target
    float meetWindow = 0.6f;     // seconds either side of the car's passing a point that count
    float meetClearance = 2.2f;  // metres between the car's centre and the other's body
    float otherHalfLength = 2.3f;
};

// Another car near the driver, as the look-out sees it.
struct AiOtherCar {
    Vec3 position{0.f};
    Vec3 velocity{0.f};  // m/s
    Vec3 forward{0.f, 0.f, 1.f};
};

struct AiCarState {
    Vec3 position{0.f};
    Vec3 forward{0.f, 0.f, 1.f};
    float speedKmh = 0;  // signed: negative while rolling backwards
};

struct AiControls {
    float steer = 0, throttle = 0, brake = 0, handbrake = 0;
    float wantedSpeedKmh = 0;  // what the driver aims for after curves and obstacles
};

// Which segment (path[i] -> path[i+1]) the car is on, searching forward from cursor a little
// way so a path that passes near itself does not make the driver jump ahead.
int AiAdvanceCursor(std::span<const Vec3> path, bool loop, int cursor, const Vec3& position);
// The point `distance` metres further along the path than the car's projection on segment
// `cursor`; the path's end when it is shorter (and not a loop).
Vec3 AiPointAhead(std::span<const Vec3> path, bool loop, int cursor, const Vec3& position,
                  float distance);
// The fastest the car may go now (km/h) and still take every bend in the next `horizon`
// metres at no more than the tuning's lateral acceleration, braking at brakeDecel. A path
// that ends stops the car at its end.
float AiCurveSpeedLimit(std::span<const Vec3> path, bool loop, int cursor, const Vec3& position,
                        float horizon, const AiTuning& tuning);
// One decision: steering towards the aim point, throttle or brake for the wanted speed.
// obstacleDistance is how far ahead the forward cast hit something (a negative value: clear).
// cursor is updated in place.
AiControls AiDriveStep(const AiCarState& car, std::span<const Vec3> path, bool loop, int& cursor,
                       float targetSpeedKmh, float obstacleDistance, const AiTuning& tuning);

// The line the forward cast sweeps: from `nose` along the path (the car's projection on segment
// `cursor`, `noseAhead` metres further, then on for `reach` metres), so through a bend it looks
// down the car's own lane and not across the oncoming one. Up to kAiCastPoints points, bends of
// a few degrees merged into one leg; returns how many. Without a path: straight along forward.
inline constexpr int kAiCastPoints = 4;
// How far along the path (metres from the car's centre) the car would meet one of `others` if
// it went on along the path, speeding up towards targetKmh, with each of them going straight on
// at its own velocity; negative when it meets none within the tuning's predictSeconds. Cars
// behind it going its way are theirs to watch.
float AiMeetingDistance(std::span<const Vec3> path, bool loop, int cursor, const AiCarState& car,
                        float targetKmh, std::span<const AiOtherCar> others,
                        const AiTuning& tuning);
int AiCastLine(std::span<const Vec3> path, bool loop, int cursor, const Vec3& position,
               const Vec3& forward, const Vec3& nose, float noseAhead, float reach,
               Vec3 (&points)[kAiCastPoints]);

// Notices a car that wants to move but does not, and says what to do about it.
class AiRecovery {
public:
    enum class Action { Drive, Reverse, Reset };
    float stuckSeconds = 2.f;  // wanting to move while standing still this long counts as stuck
    float reverseSeconds = 1.6f;
    int triesBeforeReset = 3;  // reversing attempts before the car is put back on the road
    float movingKmh = 3.f;     // slower than this is standing still

    Action Update(float dt, bool wantsToMove, float speedKmh);
    void Clear();
    int tries() const { return failedTries; }

private:
    bool reversing = false;
    float timer = 0;
    float stuckTimer = 0;
    float movingTimer = 0;
    int failedTries = 0;
};

// The computer driver on a car with a VehicleController: it takes over the car's inputs
// (externalInput) and drives along `path`, or along the town's lanes when the path is empty,
// choosing at random at junctions, heading for chaseTarget along the roads, or away from it.
// Switched off (`driving` false) it leaves the inputs as others set them.
class AiDriver : public Behaviour<AiDriver> {
public:
    bool driving = true;
    float targetSpeed = 50;  // km/h
    std::vector<Vec3> path;  // explicit path; empty: follow the road graph (RoadGraphProvider)
    bool loop = true;
    Handle<Node> chaseTarget;  // when set, drive towards this node along the roads
    bool fleeTarget = false;   // drive away from chaseTarget instead
    uint32_t obstacleMask = DefaultObstacles();  // what the forward cast brakes for
    float frontOffset = 2.5f;                    // metres from the car's origin to its nose
    uint32_t seed = 1;                           // choices at junctions
    // Overtakes a slow car ahead on the other lane of a two-way street when the road ahead is
    // straight and that lane is clear (a chase); off, it follows behind.
    bool overtakes = false;
    uint32_t overtakeLayers = Layers::Mask(Layers::Traffic);  // whose cars it overtakes
    AiTuning tuning;

    void ResetDriver();
    // Takes a new explicit path while driving (a chase that re-plans as its quarry moves):
    // unlike ResetDriver it keeps what the driver knows about being stuck.
    void FollowPath(std::vector<Vec3> points, bool loops);
    static uint32_t DefaultObstacles();  // cars, traffic and street props

    // Whether an obstacle the cast found (the hit collider's node) is itself standing for
    // this car, as traffic does for what is in front of it: such a car is driven past, not
    // waited for, or both would stand for good. The traffic registers it; without one every
    // obstacle is waited for.
    using YieldCheck = bool (*)(const Node& obstacle, const Node& car);
    static void SetYieldCheck(YieldCheck check);

    // The points the driver is following now (the explicit path, or the lanes it planned).
    const std::vector<Vec3>& CurrentPath() const { return path.empty() ? planned : path; }
    const AiControls& lastControls() const { return controls; }
    bool overtaking() const { return overtakeSide != 0; }
    int resets() const { return resetCount; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    VehicleController* Vehicle();
    void PlanAlongRoads(const Vec3& position, const Vec3& forward);
    void ExtendPlan();
    int PickNext(int node);
    float CastAhead(const Vec3& position, const Vec3& forward, float speedKmh,
                    std::span<const Vec3> points, bool looped);
    float LookOut(const Vec3& position, const Vec3& forward, float speedKmh,
                  std::span<const Vec3> points, bool looped);
    // Starts, carries on or ends an overtaking; the lateral shift of the path it drives on.
    void Overtake(const Vec3& position, const Vec3& forward, float speedKmh,
                  std::span<const Vec3> points, bool looped, float dt);
    bool LaneClear(const Vec3& position, const Vec3& forward, std::span<const Vec3> points,
                   bool looped, float shift, float reach);

    std::vector<Vec3> planned;
    std::vector<int> plannedNodes;
    int cursor = 0;
    float replanTimer = 0;
    uint32_t rng = 1;
    uint32_t rngSeed = 1;  // the seed rng was started from
    AiRecovery recovery;
    AiControls controls;
    int resetCount = 0;
    bool reverseGear = false;  // the driver put the car in reverse itself and takes it out
    float lastObstacle = -1;
    bool obstacleFixed = false;  // what the cast found has no body: it will not move away
    Handle<Node> obstacleCar;    // the car the cast found, if it was one
    float obstacleSpeed = 0;     // its speed along the path, m/s
    float followFor = 0;         // seconds held behind a slow car
    int overtakeSide = 0;        // +1 / -1: the other lane's side (of the driver's right); 0: none
    float shift = 0, shiftGoal = 0, overtakeFor = 0;
    Handle<Node> overtaken;
    std::vector<Vec3> shifted;
    float blockedFor = 0;
    int step = 0;
};

}  // namespace vorn
