/*
 * Checks the player profile through the key-value store beneath it: setters write under fixed text
 * keys, and getters read the same entries back or fall to defaults. The raw keys matter because a
 * renamed key would leave values saved earlier unread. The timed unlock depends on the clock, so
 * those tests set the UTC override first and then move it in ticks. The last test follows the
 * stored version number, which decides whether an update empties the profile.
 */
#include <gtest/gtest.h>

#include "core/ExtendedPrefs.h"
#include "core/HashedKey.h"
#include "core/PlayerInfo.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class PlayerInfoTest : public testing::EngineFixture {};

// 2026-12-23 06:40:00 UTC
constexpr int64_t kNow = 639'336'048'000'000'000;

TEST_F(PlayerInfoTest, ValuesLiveUnderTheirExactKeys) {
    PlayerInfo::SetCurrentCar("car_7");
    PlayerInfo::SetFirstLaunchDate(kNow);
    PlayerInfo::SetRewardRecieved("car_7", 3);
    PlayerInfo::SetLastRewardTime("car_7", 3, kNow + 5);
    PlayerInfo::SetNickname("Vorn");

    EXPECT_EQ(Prefs::GetString("current_car"), "car_7");
    EXPECT_EQ(ExtendedPrefs::GetLong("first_launch"), kNow);
    EXPECT_TRUE(Prefs::HasKey("first_launch_lowBits"));
    EXPECT_TRUE(Prefs::HasKey("first_launch_highBits"));
    // The key is built from the car name and the reward index, so index 4 of the same car is a
    // separate entry and still reads false below.
    EXPECT_EQ(Prefs::GetInt("reward_recieved_car_7_3"), 1);
    EXPECT_EQ(ExtendedPrefs::GetLong("timed_reward_recieved_car_7_3"), kNow + 5);
    EXPECT_EQ(Prefs::GetString("nickname"), "Vorn");

    EXPECT_EQ(PlayerInfo::CurrentCar(), "car_7");
    EXPECT_EQ(PlayerInfo::FirstLaunchDate(), kNow);
    EXPECT_TRUE(PlayerInfo::IsRewardRecieved("car_7", 3));
    EXPECT_FALSE(PlayerInfo::IsRewardRecieved("car_7", 4));
    EXPECT_EQ(PlayerInfo::GetLastTimedRewardTime("car_7", 3), kNow + 5);
    EXPECT_EQ(PlayerInfo::Nickname(), "Vorn");

    PlayerInfo::SetRewardRecieved("car_7", 3, false);
    // The fallback of 9 tells a stored 0 from a missing key: clearing the flag writes 0 and does
    // not delete the entry.
    EXPECT_EQ(Prefs::GetInt("reward_recieved_car_7_3", 9), 0);
}

TEST_F(PlayerInfoTest, MissingValuesReadTheirDefaults) {
    // A car that was never set reads as nullopt, whereas after Clear it reads as an empty string,
    // so callers can meet both forms.
    EXPECT_EQ(PlayerInfo::CurrentCar(), std::nullopt);
    EXPECT_EQ(PlayerInfo::FirstLaunchDate(), 0);
    EXPECT_FALSE(PlayerInfo::IsRewardRecieved("a", 0));
    EXPECT_EQ(PlayerInfo::GetLastTimedRewardTime("a", 0), 0);
    EXPECT_EQ(PlayerInfo::Nickname(), "");
    EXPECT_EQ(PlayerInfo::Version(), 1);
    EXPECT_FALSE(PlayerInfo::IsAdmin());
    EXPECT_TRUE(log->Lines().empty()) << log->Joined();
}

TEST_F(PlayerInfoTest, ClearEmptiesTheCurrentCar) {
    PlayerInfo::SetCurrentCar("car_1");
    PlayerInfo::Clear();
    EXPECT_EQ(PlayerInfo::CurrentCar(), "");
}

TEST_F(PlayerInfoTest, UnlockAllModeLastsFourteenDaysFromItsFirstSwitchOn) {
    DateTime::SetUtcNowOverride(kNow);
    PlayerInfo::SetIsAdmin(true);
    const std::string key = HashedKey::Of("all_inclusive");
    EXPECT_EQ(key, "-757041392");
    // The stored value is the switch-on time as decimal ticks, not a flag; the end of the period
    // is worked out from it on each read.
    EXPECT_EQ(Prefs::GetString(key), std::to_string(kNow));

    struct Case {
        int64_t offset;
        bool on;
    };
    // The end is exclusive: one tick before 14 days is still on, exactly 14 days is off. A clock
    // set back a day, before the start, also counts as on.
    for (Case c :
         {Case{0, true}, Case{13 * DateTime::TicksPerDay + 23 * DateTime::TicksPerHour, true},
          Case{14 * DateTime::TicksPerDay - 1, true}, Case{14 * DateTime::TicksPerDay, false},
          Case{30 * DateTime::TicksPerDay, false}, Case{-DateTime::TicksPerDay, true}}) {
        DateTime::SetUtcNowOverride(kNow + c.offset);
        EXPECT_EQ(PlayerInfo::IsAdmin(), c.on) << "offset " << c.offset;
    }

    // Switching on again while on does not restart the 14 days ...
    DateTime::SetUtcNowOverride(kNow + 10 * DateTime::TicksPerDay);
    PlayerInfo::SetIsAdmin(true);
    DateTime::SetUtcNowOverride(kNow + 14 * DateTime::TicksPerDay);
    EXPECT_FALSE(PlayerInfo::IsAdmin());
    // ... switching off and on again does.
    PlayerInfo::SetIsAdmin(false);
    EXPECT_FALSE(Prefs::HasKey(key));
    PlayerInfo::SetIsAdmin(true);
    // Day 27 is 13 days after the restart on day 14, but well past 14 days from the first start,
    // so this passes only if the second start was stored.
    DateTime::SetUtcNowOverride(kNow + 27 * DateTime::TicksPerDay);
    EXPECT_TRUE(PlayerInfo::IsAdmin());
}

TEST_F(PlayerInfoTest, UnparsableUnlockAllValueMeansOff) {
    DateTime::SetUtcNowOverride(kNow);
    const std::string key = PlayerInfo::AdminKey();
    // The twenty-digit text is beyond the int64 range, so overflow has to read as off, just like
    // letters, empty text, trailing characters and a fraction.
    for (const char* text : {"abc", "", "12x", "99999999999999999999", "1.5"}) {
        Prefs::SetString(key, text);
        EXPECT_FALSE(PlayerInfo::IsAdmin()) << text;
    }
    // Spaces around a valid number are accepted.
    Prefs::SetString(key, " " + std::to_string(kNow) + " ");
    EXPECT_TRUE(PlayerInfo::IsAdmin());
}

TEST_F(PlayerInfoTest, UpdateClearsTheProfileOnlyWhenTheVersionChanges) {
    PlayerInfo::SetCurrentCar("car_1");
    PlayerInfo::Update(2);
    EXPECT_EQ(PlayerInfo::CurrentCar(), "");
    EXPECT_EQ(Prefs::GetInt("info_version"), 2);

    PlayerInfo::SetCurrentCar("car_2");
    PlayerInfo::Update(2);
    EXPECT_EQ(PlayerInfo::CurrentCar(), "car_2");

    // A missing version reads 1, so a first run at version 1 keeps what is there.
    Prefs::DeleteKey("info_version");
    PlayerInfo::Update(1);
    EXPECT_EQ(PlayerInfo::CurrentCar(), "car_2");
}

}  // namespace
}  // namespace vorn
