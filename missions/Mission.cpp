/*
 * The public calls set the flags and the objects' visibility, then run the virtual hooks that
 * derived missions override. Update passes frames on only while the mission is active and
 * unfinished.
 */
#include "missions/Mission.h"

#include "core/Constants.h"
#include "engine/Node.h"
#include "engine/Operations.h"

namespace vorn {

// Objects are switched before the reset hook runs. isFinished is left as it is; StartMission and
// RestartMission clear it.
void Mission::SetMissionActive(bool value) {
    m_active = value;
    UpdateObjects();
    if (!value) OnMissionReset();
}

void Mission::SetPlayer(Node* t) {
    playerTransform = Handle<Node>(t);
}

void Mission::Awake() {
    UpdateObjects();
}

void Mission::Update() {
    if (m_active && !isFinished) OnMissionUpdate();
}

// The base ignores the result. An override that neither calls this nor sets isFinished keeps
// receiving updates.
void Mission::OnMissionEnd(MissionResult) {
    isFinished = true;
}

void Mission::UpdateObjects() {
    for (auto& h : objectsToActivate)
        if (Node* n = h.Get()) n->SetActive(m_active);
    for (auto& h : objectToDisable)
        if (Node* n = h.Get()) n->SetActive(!m_active);
}

void Mission::StartMission() {
    isFinished = false;
    SetMissionActive(true);
    // Comes last, so the hook finds the mission active and its objects shown.
    OnMissionStart();
}

// Runs the hook alone; the active and finished flags stay unchanged.
void Mission::ResetMission() {
    OnMissionReset();
}

void Mission::RestartMission() {
    OnMissionReset();
    isFinished = false;
    SetMissionActive(true);
    OnMissionStart();
}

void Mission::SetMissionPaused(bool isPaused) {
    OnMissionPauseStateChanged(isPaused);
}

Node* Mission::Player() {
    // The lookup repeats on later calls until a tagged node is found, then the handle is kept.
    if (!playerTransform) playerTransform = Handle<Node>(Node::FindWithTag(Constants::PLAYER_TAG));
    return playerTransform.Get();
}

const OperationTable& Mission::Operations() {
    static const OperationTable table{
        Bind("StartMission", &Mission::StartMission),
        Bind("ResetMission", &Mission::ResetMission),
        Bind("RestartMission", &Mission::RestartMission),
        Bind("SetMissionPaused", &Mission::SetMissionPaused),
        Bind("SetMissionActive", &Mission::SetMissionActive),
    };
    return table;
}

}  // namespace vorn
