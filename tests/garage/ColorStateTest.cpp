/*
 * Checks when a paint colour counts as unlocked. A ColorState combines its lock type, the entry
 * index given to Init, the current car and the clock. What MakeAvailable earns is stored through
 * PlayerInfo under car and index, so other entries with the same pair see it. The fixture
 * therefore sets the car and the first launch before a ColorState is initialised.
 */
#include <gtest/gtest.h>

#include "core/PlayerInfo.h"
#include "engine/Time.h"
#include "garage/ColorState.h"
#include "support/EngineFixture.h"

namespace vorn::testing {
namespace {

constexpr int64_t LAUNCH = 638'000'000'000'000'000;  // some day in 2022
constexpr int64_t SECOND = DateTime::TicksPerSecond;
constexpr int64_t MINUTE = DateTime::TicksPerMinute;
constexpr int64_t HOUR = DateTime::TicksPerHour;

class ColorLocks : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Rewards are stored per car, so a current car has to exist before Init is called.
        PlayerInfo::SetCurrentCar("sedan");
        PlayerInfo::SetFirstLaunchDate(LAUNCH);
    }
    void At(int64_t ticks) { DateTime::SetUtcNowOverride(ticks); }
};

struct LockCase {
    const char* name;
    // The value is passed as it is, so a row may carry a number outside the known types.
    ColorLockType lock;
    float hours;
    int64_t now;  // after the first launch
    bool available;
};

class ColorLockTable : public ColorLocks, public ::testing::WithParamInterface<LockCase> {};

TEST_P(ColorLockTable, AvailabilityFollowsTheLockType) {
    const LockCase& c = GetParam();
    ColorState cs;
    cs.lockType = c.lock;
    cs.lockHours = c.hours;
    // The table needs no stored rewards, so the index is arbitrary; it just has to be given before
    // the entry is asked.
    cs.Init(0);
    At(LAUNCH + c.now);
    EXPECT_EQ(cs.IsAvailable(), c.available);
}

// Here the time limit is exclusive: exactly 24 hours after launch the colour is still closed, and
// one second later it is open. A whole car opens at the exact hour instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorLockTable,
    ::testing::Values(
        LockCase{"None", ColorLockType::None, 0, 0, true},
        LockCase{"Money", ColorLockType::Money, 0, 1000 * HOUR, false},
        LockCase{"ByAdNotWatched", ColorLockType::ByAd, 0, 0, false},
        LockCase{"ByTimeOneMinuteEarly", ColorLockType::ByTime, 24, 24 * HOUR - MINUTE, false},
        LockCase{"ByTimeExactlyDue", ColorLockType::ByTime, 24, 24 * HOUR, false},
        LockCase{"ByTimeOneSecondLate", ColorLockType::ByTime, 24, 24 * HOUR + SECOND, true},
        LockCase{"TimedNeverWatched", ColorLockType::Timed, 0, 0, false},
        LockCase{"UnknownValueIsOpen", ColorLockType(4), 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColorLocks, TimedColourStaysOpenForItsMinutesAfterTheAdvert) {
    ColorState cs;
    cs.lockType = ColorLockType::Timed;
    cs.unlockedMinutes = 1;
    cs.Init(3);
    At(LAUNCH + HOUR);
    cs.MakeAvailable();
    EXPECT_EQ(PlayerInfo::GetLastTimedRewardTime("sedan", 3), LAUNCH + HOUR);
    At(LAUNCH + HOUR + 59 * SECOND);
    EXPECT_TRUE(cs.IsAvailable());
    // The end is exclusive as well: with one minute granted, second 59 is open and second 60 is
    // closed.
    At(LAUNCH + HOUR + 60 * SECOND);
    EXPECT_FALSE(cs.IsAvailable());
    // Another entry reads the stored time back.
    ColorState other;
    other.lockType = ColorLockType::Timed;
    // The same stored moment read with a two-minute allowance is still open at 60 seconds. What is
    // stored is the time of the reward, not its end.
    other.unlockedMinutes = 2;
    other.Init(3);
    EXPECT_TRUE(other.IsAvailable());
}

TEST_F(ColorLocks, AdvertColourOpensForGoodAndOnlyForItsCar) {
    ColorState cs;
    cs.lockType = ColorLockType::ByAd;
    cs.Init(2);
    cs.MakeAvailable();
    EXPECT_TRUE(cs.IsAvailable());
    EXPECT_TRUE(PlayerInfo::IsRewardRecieved("sedan", 2));
    ColorState again;
    again.lockType = ColorLockType::ByAd;
    again.Init(2);
    EXPECT_TRUE(again.IsAvailable());
    // The car changes before the next Init, so the same index 2 now refers to another car's
    // reward.
    PlayerInfo::SetCurrentCar("coupe");
    ColorState otherCar;
    otherCar.lockType = ColorLockType::ByAd;
    otherCar.Init(2);
    EXPECT_FALSE(otherCar.IsAvailable());
}

// A money lock cannot be opened this way, and neither kind of reward record may be left behind.
TEST_F(ColorLocks, MakeAvailableLeavesOtherLocksAlone) {
    ColorState cs;
    cs.lockType = ColorLockType::Money;
    cs.Init(1);
    cs.MakeAvailable();
    EXPECT_FALSE(cs.IsAvailable());
    EXPECT_FALSE(PlayerInfo::IsRewardRecieved("sedan", 1));
    // Zero means no reward time was recorded.
    EXPECT_EQ(PlayerInfo::GetLastTimedRewardTime("sedan", 1), 0);
}

}  // namespace
}  // namespace vorn::testing
