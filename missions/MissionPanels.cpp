/*
 * Shared mission helpers: state names and the result line for the log, a delayed return of a
 * controller, a clock label and a show-or-hide call that accepts an empty handle.
 */
#include "missions/MissionPanels.h"

#include <fmt/format.h>

#include <cmath>

#include "core/RoutineHost.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace vorn {

const char* MissionStateName(MissionState s) {
    switch (s) {
        case MissionState::Idle:
            return "idle";
        case MissionState::Running:
            return "running";
        case MissionState::Success:
            return "success";
        case MissionState::Failure:
            return "failure";
    }
    return "idle";
}

void LogMissionResult(std::string_view id, MissionState state, float timeLeft) {
    Log::Info("Mission {}: {} ({:.1f} s left)", id, MissionStateName(state), timeLeft);
}

namespace {

// The handle is read after the wait, so a controller gone by then is skipped. Activation comes
// first, so "Reset" is sent to an active node.
Routine ReturnLater(Handle<Node> controller, float seconds) {
    co_await WaitSeconds(seconds);
    if (Node* n = controller.Get()) {
        n->SetActive(true);
        n->SendMessage("Reset");
    }
}

}  // namespace

bool ScheduleMissionReturn(Node* controller, float seconds, std::string_view who) {
    RoutineHost* host = nullptr;
    // The climb begins at the parent, so a host on the controller itself is not used; the nearest
    // one above wins.
    for (Node* p = controller ? controller->parent() : nullptr; p && !host; p = p->parent())
        host = p->GetComponent<RoutineHost>();
    if (!host) {
        Log::Error("{}: the mission controller has to be a child of a RoutineHost", who);
        return false;
    }
    host->StartRoutine(ReturnLater(Handle<Node>(controller), seconds));
    return true;
}

std::string MinutesSecondsText(float seconds) {
    // Cut, not rounded: 59.9 gives "0 : 59".
    const int whole = int(std::trunc(seconds));
    return fmt::format("{} : {:02}", whole / 60, whole % 60);
}

void ShowNode(const Handle<Node>& node, bool visible) {
    if (Node* n = node.Get()) n->SetActive(visible);
}

}  // namespace vorn
