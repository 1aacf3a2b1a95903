#pragma once
// A traffic car's forward sensor: a trigger volume on a child of the car. While something of
// collisionMask is inside it the car's PathMover (on the sensor's parent) is paused and its
// wheels stand; once the way has been clear for resumeDelay seconds the car drives on. Any
// obstacle still inside at a physics step cancels a pending drive-on, so a second car passing
// within the delay keeps it standing.
//
// Two traffic cars that stand because each sees the other (noses together in a junction)
// would wait for ever: the one with the higher priority drives on first. A car kept standing
// by other traffic for giveWaySeconds drives on through it as well (kinematic cars pass
// through each other). The player's car, and any car a computer driver is driving (the
// missions' cars), is always waited for: driving through it would shove it off the road.
// Computer drivers in turn drive past a traffic car that stands for them (YieldsTo).
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace vorn {

class AiDriver;
class PathMover;
class TrafficWheel;

class TrafficCollision : public Behaviour<TrafficCollision> {
public:
    std::vector<Handle<TrafficWheel>> trafficWheels;
    uint32_t collisionMask = 0;  // layers that stop the car; set in the scene
    float resumeDelay = 2.1f;    // seconds of clear way before driving on
    int priority = 0;
    float giveWaySeconds = 20.f;

    PathMover* mover() const { return moverRef.Get(); }
    // Standing for something in front, or waiting out the delay after it left.
    bool Stopped() const { return stopped; }
    bool StoppedForPlayer() const { return stopped && forPlayer; }
    // Whether this sensor holds the car (the body's node) as an obstacle it waits for.
    bool WaitsFor(const Node* car) const;
    // Whether `obstacle` (a node of a traffic car) stands because `car` is in front of it.
    static bool YieldsTo(const Node& obstacle, const Node& car);

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    struct Obstacle {
        Handle<Node> car;
        Handle<TrafficCollision> sensor;  // when the obstacle is another traffic car
        bool player = false;
        Handle<AiDriver> driver;  // a car a computer driver may be driving
        bool passing = false;     // this car has given up waiting for it
    };
    Obstacle* Track(Collider& other);
    bool ShouldPass(const Obstacle& o) const;
    void Stop(const Obstacle& o);
    void ScheduleResume();
    void Resume();
    Routine ResumeLater();

    Handle<PathMover> moverRef;
    std::vector<Obstacle> inside;
    RoutineHandle pending;
    bool stopped = false;
    bool forPlayer = false;
    double stoppedSince = 0;
};

}  // namespace vorn
