/*
 * OnMissionStart fills the clock and shows the destination, Update runs the clock down, and
 * success or failure closes the run through OnMissionEnd. isStarted guards these steps, so a
 * result is given once per run. After that, result keeps the outcome until the next start or a
 * Reset, and OnMakeMissionInactive takes the mission away for a while.
 */
#include "missions/FreightMissionController.h"

#include "driving/GameController3.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "missions/BillboardObject.h"

namespace vorn {

// Shared by Start and Reset. A running delivery is dropped to Idle without a result panel or a log
// entry.
void FreightMissionController::StartUp() {
    ShowNode(missionUI, false);
    ShowNode(successUI, false);
    ShowNode(failUI, false);
    ShowNode(endTrigger, false);
    ShowNode(targetIndicator, false);
    isStarted = false;
    result = MissionState::Idle;
}

void FreightMissionController::Start() {
    StartUp();
}

void FreightMissionController::Reset() {
    StartUp();
}

void FreightMissionController::OnMissionStart() {
    if (isStarted) return;
    isStarted = true;
    result = MissionState::Running;
    timer = missionTime;
    ShowNode(targetIndicator, true);
    ShowNode(endTrigger, true);
    ShowNode(missionUI, true);
    ShowNode(startTrigger, false);
    // The arrow is aimed at the destination on each start, replacing whatever it faced before.
    if (Node* arrow = targetIndicator.Get())
        if (auto* b = arrow->GetComponentInChildren<BillboardObject>(true))
            b->lookTransform = endTrigger;
    Log::Info("Mission {}: started, {:.0f} s to deliver", missionId, missionTime);
}

void FreightMissionController::Update() {
    if (!isStarted) return;
    // Tested before the subtraction, so the frame that takes timer to zero or below still updates
    // the text and the failure follows on the next Update.
    if (timer <= 0.f) {
        OnMissionFail();
        return;
    }
    timer -= Time::deltaTime;
    if (Text* t = timerText.Get()) {
        t->text = MinutesSecondsText(timer);
        // The warning colour includes the threshold itself: with 10, it shows at 10.0 and below.
        t->color = timerTreshold < timer ? defaultTimerColor : warningTimerColor;
    }
}

void FreightMissionController::OnMissionSuccess() {
    // Only a running delivery can be completed (the destination is hidden otherwise, but a
    // call from elsewhere must not pay twice).
    if (!isStarted) return;
    ShowNode(missionUI, false);
    ShowNode(successUI, true);
    result = MissionState::Success;
    // Clears isStarted before the game controller is told, so a repeated success call from there
    // returns at the guard.
    OnMissionEnd();
    LogMissionResult(missionId, result, timer);
    if (GameController3* g = gameController.Get()) g->OnFreightMissionComplete();
}

void FreightMissionController::OnMissionFail() {
    if (!isStarted) return;
    ShowNode(missionUI, false);
    ShowNode(failUI, true);
    result = MissionState::Failure;
    OnMissionEnd();
    // On a timeout timer is usually a little below zero, so it is logged as 0; a failure called
    // earlier keeps the time left.
    LogMissionResult(missionId, result, std::max(timer, 0.f));
}

// The part common to both results: it swaps the destination back for the start marker and leaves
// the panels to the callers.
void FreightMissionController::OnMissionEnd() {
    isStarted = false;
    ShowNode(targetIndicator, false);
    ShowNode(endTrigger, false);
    ShowNode(startTrigger, true);
}

// Hides both result panels, as either may be the one open. With the default resetMissionTime the
// return is scheduled for 120 seconds.
void FreightMissionController::OnMakeMissionInactive() {
    node()->SetActive(false);
    ShowNode(missionUI, false);
    ShowNode(successUI, false);
    ShowNode(failUI, false);
    ScheduleMissionReturn(node(), resetMissionTime, "FreightMissionController");
}

// The destination during a run, otherwise the start marker; null when that handle is empty.
Node* FreightMissionController::CurrentTarget() const {
    if (isStarted) return endTrigger.Get();
    return startTrigger.Get();
}

const OperationTable& FreightMissionController::Operations() {
    static const OperationTable table{
        Bind("OnMissionStart", &FreightMissionController::OnMissionStart),
        Bind("OnMissionSuccess", &FreightMissionController::OnMissionSuccess),
        Bind("OnMissionFail", &FreightMissionController::OnMissionFail),
        Bind("OnMakeMissionInactive", &FreightMissionController::OnMakeMissionInactive),
        Bind("Reset", &FreightMissionController::Reset),
    };
    return table;
}

}  // namespace vorn
