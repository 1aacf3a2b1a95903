#pragma once
// The escort: a column of computer-driven cars drives to a destination and the player keeps
// the car in the marked place behind it. Out of place, a countdown of outOfCortageMaxTime runs
// (each departure restarts it in full); running out fails ("You've lost cortage"). A hit on a
// cortege car fails at once ("You've crashed"). Standing in the destination, in place, slower
// than 1 km/h succeeds and fills the tank. Closing the result panel hides the mission for
// resetMissionTime seconds; it comes back with the cortege parked at its start. Must sit below
// a RoutineHost.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "missions/MissionPanels.h"

namespace vorn {

class GameController3;
class Text;
class VehicleController;

enum class FailReason { BY_TIME = 0, CRASHED = 1 };

// "499 m" below the threshold, else "0.5 km" (one decimal).
std::string EscortDistanceText(float metres, float threshold);

class TupleMissionController : public Behaviour<TupleMissionController> {
public:
    float resetMissionTime = 120.f;
    float outOfCortageMaxTime = 15.f;
    float distanceTreshold = 500.f;
    Handle<GameController3> gameController;
    Handle<Node> distanceGUI;
    Handle<Text> distanceText;
    Handle<Node> targetIndicator;
    Handle<Node> targetIndicatorGUI;
    Handle<Text> outOfCortageText;
    Handle<Node> playerPosition;
    Handle<Node> startTrigger, endTrigger;
    Handle<Node> missionUI, successUI, failUI;
    Handle<Text> failReasonText;
    std::vector<Handle<VehicleController>> cars;
    std::string failedByTimeText = "You've lost cortage";
    std::string failedByCrashText = "You've crashed";
    std::vector<Vec3> startPositions;
    std::vector<Quat> startRotations;
    bool PlayerInEndTrigger = false;
    bool playerInPosition = false;
    float timer = 0.f;
    bool isStarted = false;
    Handle<Node> playerCar;
    Handle<VehicleController> playerController;
    std::string missionId = "escort";

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnGui() override;

    void OnMissionStart();
    void OnMissionSuccess();
    void OnMissionFail(FailReason reason);
    void OnMissionEnd();
    void OnPlayerOutOfCortage();
    void OnPlayerReturnToCortage();
    void UpdateCortageGui();
    void OnCortageCarCrashed();
    void SetPlayerInEndTrigger(bool inside) { PlayerInEndTrigger = inside; }
    void MoveCarsToStartPositions();
    void OnMakeMissionInactive();
    void Reset();

    MissionState state() const { return result; }
    // Seconds left out of place while the countdown runs, else -1.
    float TimeLeft() const { return isStarted && !playerInPosition ? timer : -1.f; }
    Node* CurrentTarget() const;

    static const OperationTable& Operations();

private:
    void StartUp();
    MissionState result = MissionState::Idle;
};

}  // namespace vorn
