#pragma once
// The level's missions in one place: which one the command line asked for (started at its start
// point as soon as the player's car exists), what the trace reports about it, and, under the
// autopilot, where the computer driver of the player's car heads (the freight destination, the
// cortege's place, the intruder, the race's line).
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "missions/MissionPanels.h"

namespace vorn {

class FreightMissionController;
class RaceController;
class StopIntruderMission;
class TupleMissionController;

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
    // A point running ahead of the intruder: chasing the car itself would brake onto it.
    Handle<Node> intruderChasePoint;
    float autopilotSpeed = 60.f;  // km/h towards a target
    float escortAutopilotSpeed = 50.f;
    float escortStopShort = 25.f;  // metres before the column's end the escort's drive stops

    void Update() override;

    // The mission the trace talks about: the requested one, else the one running, else none.
    std::string ReportedName() const;
    MissionState StateOf(std::string_view name) const;
    // Seconds left on the mission's clock, negative when it has none running.
    float TimeLeftOf(std::string_view name) const;
    Node* TargetOf(std::string_view name) const;

private:
    bool Launch(const std::string& name);
    void Steer(const std::string& name);
    bool launched = false;
    bool autopilotStopped = false;
};

}  // namespace vorn
