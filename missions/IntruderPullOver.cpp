#include "missions/IntruderPullOver.h"

#include "core/Constants.h"
#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "missions/StopIntruderMission.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {

void IntruderPullOver::PullOver(const char* why) {
    stopped = true;
    closeFor = 0.f;
    if (auto* d = GetComponent<AiDriver>()) d->driving = false;
    const StopIntruderMission* m = mission.Get();
    Log::Info("Mission intruder: the intruder pulls over ({}), {:.0f} m from its start", why,
              m ? glm::length(node()->position() - m->intruderStartPos) : 0.f);
}

void IntruderPullOver::Clear() {
    stopped = false;
    closeFor = 0.f;
}

void IntruderPullOver::FixedUpdate() {
    StopIntruderMission* m = mission.Get();
    auto* driver = GetComponent<AiDriver>();
    auto* vc = GetComponent<VehicleController>();
    if (!m || !driver || !vc) return;
    if (!m->IsActive() || m->isFinished) {
        stopped = false;
        closeFor = 0.f;
        return;
    }
    Node* chaser = m->Player();
    if (!chaser) return;
    if (!driver->chaseTarget) driver->chaseTarget = Handle<Node>(chaser);
    driver->fleeTarget = true;
    const float d = glm::length(chaser->position() - node()->position());
    if (stopped) {
        vc->throttleInput = 0.f;
        vc->steerInput = 0.f;
        vc->brakeInput = 1.f;
        vc->handbrakeInput = 1.f;
        if (d > releaseDistance) {
            stopped = false;
            vc->brakeInput = vc->handbrakeInput = 0.f;
            driver->ResetDriver();
            driver->driving = true;
        }
        return;
    }
    closeFor = d < pullOverDistance ? closeFor + Time::fixedDeltaTime : 0.f;
    if (closeFor >= pullOverSeconds) PullOver("tailed");
}

void IntruderPullOver::OnCollisionEnter(const Collision& collision) {
    StopIntruderMission* m = mission.Get();
    if (!m || !m->IsActive() || m->isFinished || stopped) return;
    if (collision.node && collision.node->tag == Constants::PLAYER_TAG &&
        collision.relativeSpeed >= ramSpeed)
        PullOver("rammed");
}

}  // namespace vorn
