#pragma once
// What makes the intruder stoppable: chased closely for long enough, or rammed, it gives up,
// pulls over and stands braked; once the chaser falls well behind it runs again. Only while its
// mission is running.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class AiDriver;
class StopIntruderMission;

class IntruderPullOver : public Behaviour<IntruderPullOver> {
public:
    Handle<StopIntruderMission> mission;
    float pullOverDistance = 20.f;  // metres behind it counts as close
    float pullOverSeconds = 3.f;    // close this long and it gives up
    float releaseDistance = 60.f;   // the chaser this far away and it runs again
    float ramSpeed = 4.f;           // m/s: a hit from the player this hard stops it at once

    bool pulledOver() const { return stopped; }
    // Back to fleeing with no chase counted: the mission starts again.
    void Clear();

    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    void PullOver(const char* why);
    float closeFor = 0.f;
    bool stopped = false;
};

}  // namespace vorn
