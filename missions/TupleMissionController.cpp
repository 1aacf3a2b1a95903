/*
 * Runs the escort around the isStarted flag and the stored result. StartUp parks the cars at their
 * start poses; OnMissionStart releases them, and from then on Update either counts down the time
 * out of place or checks for arrival. Whether the player is in place or at the destination is
 * reported from outside through the operations table, and Update only reads those flags. Success
 * and failure both go through OnMissionEnd, which clears isStarted, so the first outcome stands
 * and later reports are ignored.
 */
#include "missions/TupleMissionController.h"

#include <fmt/format.h>

#include <cmath>

#include "driving/GameController3.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "missions/BillboardObject.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {

std::string EscortDistanceText(float metres, float threshold) {
    // Metres are cut, not rounded, so 499.9 with a threshold of 500 reads "499 m" and the text
    // cannot show the threshold itself in metres.
    if (metres < threshold) return fmt::format("{} m", int(std::trunc(metres)));
    return fmt::format("{:.1f} km", metres / 1000.f);
}

namespace {

// Parked on its brakes rather than made kinematic: the vehicle's wheels hang on its body, and
// switching the body's kind rebuilds it under them.
void Freeze(VehicleController* car, bool frozen) {
    car->throttleInput = 0.f;
    car->steerInput = 0.f;
    car->brakeInput = frozen ? 1.f : 0.f;
    car->handbrakeInput = frozen ? 1.f : 0.f;
}

}  // namespace

void TupleMissionController::Awake() {
    // Poses already present for the full number of cars are kept; otherwise both lists are rebuilt
    // from where the cars stand now.
    if (startPositions.size() == cars.size() && startRotations.size() == cars.size()) return;
    startPositions.clear();
    startRotations.clear();
    for (auto& h : cars) {
        Node* n = h ? h->node() : nullptr;
        // An empty handle still gets a placeholder entry, because the lists are matched to the
        // cars by index.
        startPositions.push_back(n ? n->position() : Vec3(0.f));
        startRotations.push_back(n ? n->rotation() : Quat(1.f, 0.f, 0.f, 0.f));
    }
}

// Puts the mission into its idle state. Start and Reset share it, so it must also undo whatever an
// earlier run left behind, such as open result panels.
void TupleMissionController::StartUp() {
    ShowNode(missionUI, false);
    ShowNode(successUI, false);
    ShowNode(failUI, false);
    ShowNode(distanceGUI, false);
    ShowNode(targetIndicator, false);
    ShowNode(targetIndicatorGUI, false);
    for (auto& h : cars)
        if (VehicleController* car = h.Get()) {
            car->canControl = false;
            car->indicator = IndicatorState::All;  // parked with the hazard lights on
            Freeze(car, true);
            // A parked driver would take the frozen car for a stuck one and reset it.
            if (auto* driver = car->GetComponent<AiDriver>()) driver->driving = false;
        }
    MoveCarsToStartPositions();
    ShowNode(playerPosition, false);
    isStarted = false;
    result = MissionState::Idle;
}

void TupleMissionController::Start() {
    StartUp();
}

void TupleMissionController::Reset() {
    StartUp();
    // The drivers are reset last, when StartUp has already switched them off and moved their cars
    // back.
    for (auto& h : cars)
        if (VehicleController* car = h.Get())
            if (auto* driver = car->GetComponent<AiDriver>()) driver->ResetDriver();
}

void TupleMissionController::MoveCarsToStartPositions() {
    // Stops at the shorter list. A car with a position but no rotation entry keeps the rotation it
    // has.
    for (size_t i = 0; i < cars.size() && i < startPositions.size(); ++i) {
        VehicleController* car = cars[i].Get();
        if (!car) continue;
        Node* n = car->node();
        const Quat r = i < startRotations.size() ? startRotations[i] : n->rotation();
        if (auto* body = car->GetComponent<Rigidbody>())
            body->Teleport(startPositions[i], r);
        else {
            n->SetPosition(startPositions[i]);
            n->SetRotation(r);
        }
    }
}

void TupleMissionController::OnMissionStart() {
    // A second start during a run would refill the countdown and throw the cortege back to its
    // start.
    if (isStarted) return;
    isStarted = true;
    result = MissionState::Running;
    // If the player is not yet in place, this countdown begins with the first update, so it is
    // also the time allowed for taking up the position.
    timer = outOfCortageMaxTime;
    ShowNode(missionUI, true);
    ShowNode(distanceGUI, true);
    ShowNode(startTrigger, false);
    if (GameController3* g = gameController.Get()) {
        // Looked up at each start, so the mission follows the car the game controller reports at
        // that moment.
        playerCar = Handle<Node>(g->GetPlayerCar());
        playerController = g->carController;
    }
    for (auto& h : cars)
        if (VehicleController* car = h.Get()) {
            // Undoes the parking from StartUp: brakes and handbrake off, then control back and
            // hazard lights out.
            Freeze(car, false);
            car->canControl = true;
            car->indicator = IndicatorState::Off;
            if (auto* driver = car->GetComponent<AiDriver>()) {
                driver->ResetDriver();
                driver->driving = true;
            }
        }
    // OnMissionEnd leaves the cars wherever they stopped, so a new run without a Reset in between
    // needs them moved back here.
    MoveCarsToStartPositions();
    ShowNode(playerPosition, true);
    if (Node* arrow = targetIndicator.Get())
        if (auto* b = arrow->GetComponentInChildren<BillboardObject>(true))
            b->lookTransform = playerPosition;
    UpdateCortageGui();
    Log::Info("Mission {}: started, keep your place behind the cortege", missionId);
}

void TupleMissionController::Update() {
    if (!isStarted) return;
    if (!playerInPosition) {
        if (timer > 0.f)
            timer -= Time::deltaTime;
        else
            OnMissionFail(FailReason::BY_TIME);
        // Returning here means arrival is not checked while the player is out of place, even
        // inside the end trigger.
        return;
    }
    VehicleController* pc = playerController.Get();
    // All three must hold on the same update: in place, inside the end trigger, and slower than 1.
    // Driving through the trigger is not enough.
    if (PlayerInEndTrigger && pc && pc->speed() < 1.f) OnMissionSuccess();
}

void TupleMissionController::OnGui() {
    if (!isStarted) return;
    Node* car = playerCar.Get();
    Node* end = endTrigger.Get();
    if (Text* t = distanceText.Get(); t && car && end)
        t->text =
            EscortDistanceText(glm::length(end->position() - car->position()), distanceTreshold);
    if (Text* t = outOfCortageText.Get(); t && !playerInPosition)
        t->text = fmt::format("00 : {:02}", int(std::trunc(std::max(timer, 0.f))));
}

void TupleMissionController::OnPlayerOutOfCortage() {
    playerInPosition = false;
    timer = outOfCortageMaxTime;
    UpdateCortageGui();
}

void TupleMissionController::OnPlayerReturnToCortage() {
    playerInPosition = true;
    UpdateCortageGui();
}

// While the mission runs, exactly one side is shown: the distance when in place, the indicators
// when not. Otherwise both are hidden. It reads the flags, so callers change them first.
void TupleMissionController::UpdateCortageGui() {
    ShowNode(targetIndicator, !playerInPosition && isStarted);
    ShowNode(targetIndicatorGUI, !playerInPosition && isStarted);
    ShowNode(distanceGUI, playerInPosition && isStarted);
}

void TupleMissionController::OnCortageCarCrashed() {
    // OnMissionFail has its own check, but without this one a bump against a parked cortege car
    // would still brake the player's car.
    if (!isStarted) return;
    OnMissionFail(FailReason::CRASHED);
    if (VehicleController* pc = playerController.Get()) pc->brakeInput = 1.f;
}

void TupleMissionController::OnMissionFail(FailReason reason) {
    if (!isStarted) return;
    if (Text* t = failReasonText.Get())
        t->text = reason == FailReason::BY_TIME   ? failedByTimeText
                  : reason == FailReason::CRASHED ? failedByCrashText
                                                  : std::string();
    ShowNode(missionUI, false);
    ShowNode(failUI, true);
    // Stored before OnMissionEnd, which does not touch it; state() keeps returning it until the
    // next start or StartUp.
    result = MissionState::Failure;
    OnMissionEnd();
    Log::Info("Mission {}: failure ({})", missionId,
              reason == FailReason::CRASHED ? failedByCrashText : failedByTimeText);
}

void TupleMissionController::OnMissionSuccess() {
    if (!isStarted) return;
    ShowNode(missionUI, false);
    ShowNode(successUI, true);
    result = MissionState::Success;
    OnMissionEnd();
    LogMissionResult(missionId, result, timer);
    if (GameController3* g = gameController.Get()) g->OnFreightMissionComplete();
    for (auto& h : cars)
        if (VehicleController* car = h.Get()) {
            car->canControl = false;
            car->brakeInput = 1.f;
        }
}

void TupleMissionController::OnMissionEnd() {
    // Cleared first, so a crash or arrival reported from here on finds no running mission.
    isStarted = false;
    // The cortege stops where it is, whatever the result.
    for (auto& h : cars)
        if (VehicleController* car = h.Get()) {
            if (auto* driver = car->GetComponent<AiDriver>()) driver->driving = false;
            car->throttleInput = 0.f;
            car->brakeInput = 1.f;
        }
    ShowNode(targetIndicator, false);
    ShowNode(startTrigger, true);
    ShowNode(distanceGUI, false);
    ShowNode(targetIndicatorGUI, false);
}

void TupleMissionController::OnMakeMissionInactive() {
    node()->SetActive(false);
    ShowNode(missionUI, false);
    ShowNode(successUI, false);
    ShowNode(failUI, false);
    // This node is now inactive, so the wait is handed to a helper instead of being counted in
    // Update.
    ScheduleMissionReturn(node(), resetMissionTime, "TupleMissionController");
}

Node* TupleMissionController::CurrentTarget() const {
    // Before a run the target is the place to start it; during one it is the marked place behind
    // the cortege, not the destination.
    return isStarted ? playerPosition.Get() : startTrigger.Get();
}

const OperationTable& TupleMissionController::Operations() {
    // Callers find these operations by string, so renaming a method compiles but changing its
    // string breaks whatever refers to it.
    static const OperationTable table{
        Bind("OnMissionStart", &TupleMissionController::OnMissionStart),
        Bind("OnMissionSuccess", &TupleMissionController::OnMissionSuccess),
        Bind("OnPlayerOutOfCortage", &TupleMissionController::OnPlayerOutOfCortage),
        Bind("OnPlayerReturnToCortage", &TupleMissionController::OnPlayerReturnToCortage),
        Bind("OnCortageCarCrashed", &TupleMissionController::OnCortageCarCrashed),
        Bind("SetPlayerInEndTrigger", &TupleMissionController::SetPlayerInEndTrigger),
        Bind("OnMakeMissionInactive", &TupleMissionController::OnMakeMissionInactive),
        Bind("Reset", &TupleMissionController::Reset),
    };
    return table;
}

}  // namespace vorn
