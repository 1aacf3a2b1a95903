#include "missions/StopIntruderMission.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "driving/GameController3.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "missions/IntruderPullOver.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {

void StopIntruderMission::Awake() {
    Mission::Awake();
    if (AiDriver* d = intruder.Get()) {
        intruderTransform = Handle<Node>(d->node());
        intruderStartPos = d->node()->position();
        intruderStartRotation = d->node()->rotation();
    }
    if (RectTransform* r = progress.Get()) defaultProgress = r->sizeDelta;
}

float StopIntruderMission::IntruderSpeed() const {
    Node* n = intruderTransform.Get();
    // Reversing counts as movement, hence the absolute value. Without a vehicle controller the
    // speed is 0, which is below the default threshold and so reads as stopped.
    auto* vc = n ? n->GetComponent<VehicleController>() : nullptr;
    return vc ? std::abs(vc->signedSpeed()) : 0.f;
}

void StopIntruderMission::OnMissionStart() {
    Mission::OnMissionStart();
    // Minutes become seconds here: the default 2 gives 120. This must come before the siren call
    // below, which is given the same time.
    timer = availableMinutes * 60.f;
    ShowNode(objctivesGUI, true);
    ShowNode(finishGUI, false);
    StartRoutine(Display());
    captureTimer = captureTime;
    capturing = false;
    if (auto* level = Node::FindObjectOfType<GameController3>()) level->SirenTaked(timer);
    Log::Info("Mission {}: started, {:.0f} s to stop the intruder", missionId, timer);
}

void StopIntruderMission::OnMissionUpdate() {
    Node* car = Player();
    Node* thief = intruderTransform.Get();
    // With either car gone the update stops here, so neither clock moves.
    if (!car || !thief) return;
    const float d = glm::length(thief->position() - car->position());
    const bool stopped = IntruderSpeed() < speedTreshold;
    const bool wasCapturing = capturing;
    if (stopped) {
        const bool inRange = d < distanceToCapture;
        capturing = inRange;
        // Refilled on the first update of a capture and on each one out of range; only an unbroken
        // hold lets it run down.
        if (!wasCapturing || !inRange) captureTimer = captureTime;
    } else {
        capturing = false;
        captureTimer = captureTime;
    }
    ShowNode(progressBar, stopped && d < distanceToCapture);
    float* clock = &timer;
    MissionResult expiry = MissionResult::FAILURE;
    if (capturing) {
        // The width follows the share of time left: with captureTime 5 and 2 seconds to go, the
        // bar is at 40% of its full width. The height stays.
        if (RectTransform* r = progress.Get())
            r->sizeDelta =
                Vec2(defaultProgress.x * (captureTimer / captureTime), defaultProgress.y);
        clock = &captureTimer;
        expiry = MissionResult::SUCCES;
    }
    // The test comes before the subtraction, so the mission ends on the update after the clock has
    // reached or passed zero.
    if (*clock > 0.f)
        *clock -= Time::deltaTime;
    else
        OnMissionEnd(expiry);
}

void StopIntruderMission::OnMissionEnd(MissionResult result) {
    Mission::OnMissionEnd(result);
    lastResult = result;
    ShowNode(objctivesGUI, false);
    ShowNode(finishGUI, true);
    ShowNode(successGUI, result == MissionResult::SUCCES);
    ShowNode(failureGUI, result == MissionResult::FAILURE);
    // The clock stops a frame past zero: "-0.0" would read as a fault.
    if (Text* t = finalTimeText.Get())
        t->text = fmt::format("{:.1f} seconds", std::max(timer, 0.f));
    if (AiDriver* d = intruder.Get()) {
        d->driving = false;
        if (auto* vc = d->GetComponent<VehicleController>()) {
            vc->brakeInput = 1.f;
            vc->throttleInput = 0.f;
        }
    }
    ShowNode(progressBar, false);
    LogMissionResult(
        missionId, result == MissionResult::SUCCES ? MissionState::Success : MissionState::Failure,
        std::max(timer, 0.f));
}

void StopIntruderMission::OnMissionReset() {
    Mission::OnMissionReset();
    capturing = false;
    if (AiDriver* d = intruder.Get()) {
        Node* n = d->node();
        if (auto* body = n->GetComponent<Rigidbody>())
            body->Teleport(intruderStartPos, intruderStartRotation);
        else {
            n->SetPosition(intruderStartPos);
            n->SetRotation(intruderStartRotation);
        }
        d->ResetDriver();
        d->driving = true;
        // A restart while it stood pulled over: it flees again from its start.
        if (auto* pull = n->GetComponent<IntruderPullOver>()) pull->Clear();
        if (auto* vc = n->GetComponent<VehicleController>())
            vc->brakeInput = vc->handbrakeInput = 0.f;
    }
}

void StopIntruderMission::OnMissionPauseStateChanged(bool isPaused) {
    Mission::OnMissionPauseStateChanged(isPaused);
    if (Text* t = timerText.Get()) t->node()->SetActive(!isPaused);
}

Routine StopIntruderMission::Display() {
    while (true) {
        if (m_active) {
            if (Text* t = timerText.Get()) {
                // With the default threshold, 10.01 still shows the normal colour and exactly 10
                // the warning one.
                t->color = warningTimerTreshold < timer ? defaultTimerColor : warningTimerColor;
                t->text = fmt::format("{:.2f}", timer);
            }
            if (Text* p = progressText.Get(); p && capturing)
                p->text = fmt::format("{:.0f}", captureTimer);
        }
        co_await WaitSeconds(0.01f);
        // Leaving the loop ends the coroutine for good, so OnMissionStart starts a new one for
        // each run.
        if (!m_active || isFinished) break;
    }
}

MissionState StopIntruderMission::state() const {
    // Checked first, so an inactive mission is Idle even if an earlier run left a result.
    if (!m_active) return MissionState::Idle;
    if (!isFinished) return MissionState::Running;
    return lastResult == MissionResult::SUCCES ? MissionState::Success : MissionState::Failure;
}

}  // namespace vorn
