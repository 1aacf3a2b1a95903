// Getting unstuck: back off and try again, and reset the car when that keeps failing.
#include <cmath>

#include "platform/vehicle/AiDriver.h"

namespace vorn {

AiRecovery::Action AiRecovery::Update(float dt, bool wantsToMove, float speedKmh) {
    if (reversing) {
        timer += dt;
        if (timer < reverseSeconds) return Action::Reverse;
        reversing = false;
        stuckTimer = 0;
    }
    if (std::abs(speedKmh) >= movingKmh) {
        stuckTimer = 0;
        // Only a real getaway clears the count; a lurch forward into the same wall does not.
        movingTimer += dt;
        if (movingTimer > 3.f) failedTries = 0;
        return Action::Drive;
    }
    movingTimer = 0;
    if (!wantsToMove) {
        stuckTimer = 0;
        return Action::Drive;
    }
    stuckTimer += dt;
    if (stuckTimer < stuckSeconds) return Action::Drive;
    stuckTimer = 0;
    if (++failedTries > triesBeforeReset) {
        failedTries = 0;
        return Action::Reset;
    }
    reversing = true;
    timer = 0;
    return Action::Reverse;
}

void AiRecovery::Clear() {
    reversing = false;
    timer = stuckTimer = movingTimer = 0;
    failedTries = 0;
}

}  // namespace vorn
