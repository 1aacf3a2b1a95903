#pragma once
// The base of the level's missions that run in the frame loop. It owns the active and finished
// flags and shows or hides scene objects with the mission's activity; derived missions fill in
// start, update, reset, end and pause.
//
//   Idle --StartMission/RestartMission--> Running --OnMissionEnd--> Finished (still active, its
//   objects stay shown, no more updates) --SetMissionActive(false)--> Idle (and reset).
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

enum class MissionResult { SUCCES = 0, FAILURE = 1 };

class Mission : public Component {
public:
    std::string missionName = "Mission";
    std::vector<Handle<Node>> objectsToActivate;  // active exactly while the mission is active
    std::vector<Handle<Node>> objectToDisable;    // inactive exactly while the mission is active
    bool m_active = false;
    bool isFinished = false;
    Handle<Node> playerTransform;

    bool IsActive() const { return m_active; }

    virtual void SetMissionActive(bool value);
    virtual void SetPlayer(Node* t);
    void Awake() override;
    void Update() override;
    virtual void OnMissionUpdate() {}
    virtual void OnMissionReset() {}
    virtual void OnMissionStart() {}
    virtual void OnMissionEnd(MissionResult result);
    virtual void OnMissionPauseStateChanged(bool isPaused) {}
    virtual void UpdateObjects();

    void StartMission();
    void ResetMission();
    void RestartMission();
    void SetMissionPaused(bool isPaused);

    // The player's car: the one set, else the node tagged "Player" (the level controller
    // spawns it after the missions were made).
    Node* Player();

    static const OperationTable& Operations();
};

}  // namespace vorn
