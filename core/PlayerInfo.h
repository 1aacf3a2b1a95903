#pragma once
// The player's profile values, read from and written to the preference store each time they are
// used; nothing is cached.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

class PlayerInfo {
public:
    static constexpr const char* VERSION_KEY = "info_version";
    static constexpr const char* CURRENT_CAR_KEY = "current_car";
    static constexpr const char* FIRST_LAUNCH_KEY = "first_launch";
    static constexpr const char* REWARD_RECIEVED_KEY = "reward_recieved_{0}_{1}";
    static constexpr const char* TIMED_REWARD_RECIEVED_KEY = "timed_reward_recieved_{0}_{1}";
    static constexpr const char* NICKNAME_KEY = "nickname";
    static constexpr const char* ALL_INCLUSIVE_TAG = "all_inclusive";
    // How long the unlock-all mode lasts after it was first switched on: 14 days in ticks.
    static constexpr int64_t ADMIN_DURATION_TICKS = 12'096'000'000'000;

    // The car id of the catalogue; nothing when no car was ever chosen.
    static std::optional<std::string> CurrentCar();
    static void SetCurrentCar(std::string_view carId);

    // UTC ticks since 0001-01-01; 0 when never recorded.
    static int64_t FirstLaunchDate();
    static void SetFirstLaunchDate(int64_t ticks);

    static bool IsRewardRecieved(std::string_view carId, int colorNumber);
    static void SetRewardRecieved(std::string_view carId, int colorNumber, bool value = true);
    static int64_t GetLastTimedRewardTime(std::string_view carId, int colorNumber);
    static void SetLastRewardTime(std::string_view carId, int colorNumber, int64_t ticks);

    static std::string Nickname();
    static void SetNickname(std::string_view nickname);

    // The unlock-all test mode: on for 14 days from its first switch-on.
    static bool IsAdmin();
    static void SetIsAdmin(bool value);

    static int Version();
    static void SetVersion(int version);
    // Data-version migration: a version other than the stored one clears the profile first.
    static void Update(int version);
    // Empties the current car.
    static void Clear();

    // "reward_recieved_{carId}_{colorNumber}" and its timed counterpart.
    static std::string RewardKey(std::string_view carId, int colorNumber);
    static std::string TimedRewardKey(std::string_view carId, int colorNumber);
    static std::string AdminKey();
};

}  // namespace vorn
