/*
 * Decides whether a car colour can be used now and records a reward that opens it. Init loads the
 * reward state and sets colorNumber, the key under which MakeAvailable stores, so it must run
 * first.
 */
#include "garage/ColorState.h"

#include "core/PlayerInfo.h"
#include "core/Ticks.h"
#include "engine/Time.h"

namespace vorn {

void ColorState::Init(int number) {
    colorNumber = number;
    std::string car = PlayerInfo::CurrentCar().value_or("");
    lastRewardTime = PlayerInfo::GetLastTimedRewardTime(car, colorNumber);
    isRewardRecieved = PlayerInfo::IsRewardRecieved(car, colorNumber);
}

bool ColorState::IsAvailable() const {
    const int64_t now = DateTime::UtcNowTicks();
    switch (lockType) {
        case ColorLockType::None:
            return true;
        case ColorLockType::Money:
            return false;
        case ColorLockType::ByAd:
            return isRewardRecieved;
        case ColorLockType::ByTime:
            return now > AddTicks(PlayerInfo::FirstLaunchDate(),
                                  TicksOf(lockHours, DateTime::TicksPerHour));
        // Open while the reward time plus unlockedMinutes is still ahead: with 30 minutes, a
        // reward 10 minutes ago leaves it open, one 30 minutes ago does not.
        case ColorLockType::Timed:
            return AddTicks(lastRewardTime, TicksOf(unlockedMinutes, DateTime::TicksPerMinute)) >
                   now;
    }
    return true;
}

// Other lock types are left as they are.
void ColorState::MakeAvailable() {
    std::string car = PlayerInfo::CurrentCar().value_or("");
    if (lockType == ColorLockType::Timed) {
        lastRewardTime = DateTime::UtcNowTicks();
        PlayerInfo::SetLastRewardTime(car, colorNumber, lastRewardTime);
    } else if (lockType == ColorLockType::ByAd) {
        PlayerInfo::SetRewardRecieved(car, colorNumber, true);
        isRewardRecieved = true;
    }
}

}  // namespace vorn
