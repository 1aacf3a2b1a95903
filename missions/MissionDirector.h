#pragma once
// The level's missions in one place: which one the command line asked for (started at its start
// point as soon as the player's car exists), what the trace reports about it, and, under the
// autopilot, where the computer driver of the player's car heads (the freight destination, the
// cortege's place, the intruder, the race's line).
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "missions/MissionPanels.h"

namespace vorn {

class AiDriver;
class OperationTable;
class FreightMissionController;
class RaceController;
class StopIntruderMission;
class TupleMissionController;

// The autopilot's speed behind the escort's last car: towards `gap` metres behind it (as the
// crow flies, which in a bend is shorter than along the road, so it errs on the safe side),
// never so fast that it could not stop behind it, at most maxKmh.
float EscortFollowSpeed(const Vec3& car, const Vec3& lastCar, float lastSpeedKmh, float maxKmh,
                        float gap);

class MissionDirector : public Behaviour<MissionDirector> {
public:
    // The names --mission takes, as the trace spells them.
    static const std::vector<std::string>& Names();
    static bool IsKnown(std::string_view name);
    // Set before the level opens; an empty name starts nothing.
    static void Request(std::string name, bool autopilot);
    static const std::string& Requested();

    Handle<FreightMissionController> freight;
    Handle<TupleMissionController> escort;
    Handle<StopIntruderMission> intruder;
    Handle<RaceController> race;
    Handle<Node> freightStart, escortStart, intruderStart;  // where --mission puts the car
    // A point running ahead of the intruder: the chase heads there when the intruder has no
    // lanes planned to follow.
    Handle<Node> intruderChasePoint;
    float chaseReplanSeconds = 1.f;  // how often the chase takes the intruder's new plan
    float autopilotSpeed = 60.f;     // km/h towards a target
    float escortAutopilotSpeed = 50.f;
    float raceAutopilotSpeed = 120.f;
    float chaseAutopilotSpeed = 80.f;
    float chaseGap = 11.f;         // metres behind the intruder the chase closes to
    float escortGap = 13.f;        // metres behind the last car: the middle of the player's place
    float escortStopShort = 25.f;  // metres before the column's end the escort's drive stops

    // The missions' panels, and the name of a sibling made later (the rear-view mirror's frame)
    // that they must draw over: a result panel is not to be crossed by the mirror's edges.
    Handle<Node> panels;
    std::string drawAbove = "MirrorFrame";

    void Awake() override;
    void Start() override;
    void Update() override;
    // Starts a mission by its --mission name now (an input script's "send Missions
    // StartMission escort" starts one at a chosen moment); an unknown name is logged and ignored.
    void StartMission(const std::string& name);
    // Puts the player's car on a mission's start marker without starting it: the marker opens
    // the mission's start dialog as for a car that drove there.
    void GoToStart(const std::string& name);
    static const OperationTable& Operations();

    // The mission the trace talks about: the requested one, else the one running, else none.
    std::string ReportedName() const;
    MissionState StateOf(std::string_view name) const;
    // Seconds left on the mission's clock, negative when it has none running.
    float TimeLeftOf(std::string_view name) const;
    Node* TargetOf(std::string_view name) const;

private:
    bool Launch(const std::string& name);
    void Steer(const std::string& name);
    // Along the lanes to where the intruder is, then on along the lanes it means to take.
    bool ChaseIntruder(AiDriver& driver, const Vec3& from, const Vec3& forward);
    std::string current;  // the mission started, or to start once the player's car exists
    float chaseReplan = 0.f;
    std::vector<Vec3> trail;  // the lanes the intruder has taken, for the chase to follow
    bool launched = false;
    bool autopilotStopped = false;
};

}  // namespace vorn
