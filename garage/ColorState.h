#pragma once
// One colour entry of a car (body or wheels) with its lock.
#include <cstdint>
#include <memory>

#include "engine/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"

namespace vorn {

// How a colour is locked; CarTuningController::LockType names this enum. Any value not listed
// counts as unlocked.
enum class ColorLockType : int { None = 0, Money = 1, ByAd = 2, ByTime = 3, Timed = 5 };

class ColorState {
public:
    // When set the body is painted with (a copy of) this material tinted with color.
    MaterialPtr material;
    Color color = Color::White();
    // tuningPainters take tuningColor instead of color.
    bool customTuningColor = false;
    Color tuningColor = Color::White();
    std::shared_ptr<Sprite> sprite;
    ColorLockType lockType = ColorLockType::None;
    float lockHours = 0.f;          // ByTime: hours after the first launch
    float unlockedMinutes = 1.f;    // Timed: minutes unlocked after an advert
    int64_t lastRewardTime = 0;     // Timed: ticks of the last paid advert
    bool isRewardRecieved = false;  // ByAd
    int colorNumber = -1;

    // Reads the stored reward state of this entry for the profile's current car.
    void Init(int number = -1);
    bool IsAvailable() const;
    void MakeAvailable();
};

}  // namespace vorn
