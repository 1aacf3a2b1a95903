#pragma once
// A car colour that opens by itself one day after the player first met it. The unlock moment is
// stored once ("LastPlayTime_<car>_<colour>", UTC, "MM/dd/yyyy HH:mm:ss") and never moved.
// A stored moment that cannot be read is logged and replaced by a fresh day: the colour stays
// locked, it is never opened by a damaged value.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace vorn {

class Text;

class DailyBonus : public Behaviour<DailyBonus> {
public:
    int32_t carNum = 0;
    int32_t colorNum = 0;
    Handle<Text> timer, timer2;
    int64_t dateNow = 0, dateLate = 0;  // ticks
    std::string formattedTime;
    bool isWorked = true;
    // Raised once with colorNum when the day is up.
    Event<int> onReached;
    bool reached() const { return opened; }

    void Awake() override;
    void Start() override;
    void Update() override;

    int64_t GetRemainingTime() const;
    bool IsReached() const { return isWorked; }
    void PlayerBuyedCar();
    // The colour this bonus opens (the colour screen asks).
    int TimedColorNumber() const { return colorNum; }

    std::string ColorStateKey() const;
    std::string CarOpenKey() const;
    std::string LastPlayTimeKey() const;
    static std::string FormatDate(int64_t ticks);
    // False for anything but the exact form FormatDate writes, or an impossible date.
    static bool ParseDate(const std::string& text, int64_t& ticks);

    static const OperationTable& Operations();

private:
    void Check();
    bool opened = false;
};

}  // namespace vorn
