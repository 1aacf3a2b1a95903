#pragma once
// The police chase: a computer-driven intruder flees along the roads and the player, who gets
// the siren for the mission's time, must hold it at a standstill within distanceToCapture for
// captureTime seconds without a break before the mission clock runs out. While the capture
// runs the mission clock stands still and the progress bar shrinks.
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "missions/Mission.h"
#include "missions/MissionPanels.h"

namespace vorn {

class AiDriver;
class RectTransform;
class Text;

class StopIntruderMission : public Behaviour<StopIntruderMission, Mission> {
public:
    float availableMinutes = 2.f;
    Handle<Text> timerText;
    float warningTimerTreshold = 10.f;
    Color defaultTimerColor = Color::White();
    Color warningTimerColor{1.f, 0.f, 0.f, 1.f};
    Handle<AiDriver> intruder;
    float distanceToCapture = 50.f;
    float speedTreshold = 0.005f;  // km/h: slower than this counts as stopped
    float captureTime = 5.f;
    Handle<Node> objctivesGUI;
    Handle<Node> finishGUI;
    Handle<Node> successGUI, failureGUI;
    Handle<Text> finalTimeText;
    Handle<Node> progressBar;
    Handle<RectTransform> progress;
    Handle<Text> progressText;
    float timer = 0.f;
    Handle<Node> intruderTransform;
    Vec3 intruderStartPos{0.f};
    Quat intruderStartRotation{1.f, 0.f, 0.f, 0.f};
    bool capturing = false;
    float captureTimer = 0.f;
    Vec2 defaultProgress{0.f};
    std::string missionId = "intruder";

    void Awake() override;
    void OnMissionUpdate() override;
    void OnMissionReset() override;
    void OnMissionStart() override;
    void OnMissionEnd(MissionResult result) override;
    void OnMissionPauseStateChanged(bool isPaused) override;

    MissionState state() const;
    Node* CurrentTarget() const { return intruderTransform.Get(); }

private:
    Routine Display();
    float IntruderSpeed() const;
    MissionResult lastResult = MissionResult::FAILURE;
};

}  // namespace vorn
