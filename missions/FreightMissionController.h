#pragma once
// A timed delivery: drive into the start marker, accept the job, reach the destination volume
// before the clock runs out. Success fills the tank; either result shows its panel, and closing
// the panel hides the mission for resetMissionTime seconds. The clock runs on game time, so it
// stands still while the game is paused. Must sit below a RoutineHost (the return delay runs
// there while this node is off).
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "missions/MissionPanels.h"

namespace vorn {

class GameController3;
class Text;

class FreightMissionController : public Behaviour<FreightMissionController> {
public:
    float resetMissionTime = 120.f;
    float missionTime = 60.f;
    float timerTreshold = 10.f;
    Handle<GameController3> gameController;
    Handle<Text> timerText;
    Color defaultTimerColor = Color::White();
    Color warningTimerColor{1.f, 0.f, 0.f, 1.f};
    Handle<Node> targetIndicator;
    Handle<Node> startTrigger;
    Handle<Node> endTrigger;
    Handle<Node> missionUI;
    Handle<Node> successUI;
    Handle<Node> failUI;
    float timer = 0.f;
    bool isStarted = false;
    std::string missionId = "freight";  // the name in the trace and the log

    void Start() override;
    void Update() override;

    void OnMissionStart();
    void OnMissionSuccess();
    void OnMissionFail();
    void OnMissionEnd();
    void OnMakeMissionInactive();
    void Reset();

    MissionState state() const { return result; }
    Node* CurrentTarget() const;

    static const OperationTable& Operations();

private:
    void StartUp();
    MissionState result = MissionState::Idle;
};

}  // namespace vorn
