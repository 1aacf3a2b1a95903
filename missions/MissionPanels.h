#pragma once
// Small pieces the missions share: how a mission reports itself to the trace and the log, the
// return after a result panel was closed, and the clock labels.
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace vorn {

class Node;

// What the trace prints for a mission: idle, running, success or failure.
enum class MissionState { Idle, Running, Success, Failure };
const char* MissionStateName(MissionState s);

// "Mission freight: success (12.3 s left)": the result line every mission writes.
void LogMissionResult(std::string_view id, MissionState state, float timeLeft);

// Switches `controller` off and back on after `seconds` of game time, then sends it "Reset".
// The routine runs on the RoutineHost above the controller; false (and the logged error) when
// there is none, and the mission stays hidden.
bool ScheduleMissionReturn(Node* controller, float seconds, std::string_view who);

// "1 : 15" for 75.4 s: whole minutes, then whole seconds, both cut toward zero.
std::string MinutesSecondsText(float seconds);

void ShowNode(const Handle<Node>& node, bool visible);

}  // namespace vorn
