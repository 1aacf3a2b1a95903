/*
 * Reads and writes profile values straight through the preference store, under fixed or composed
 * keys. Plain preference writes go through Store, which turns an exception into a log line. The
 * unlock-all mode is kept as a start time under a hashed key, and IsAdmin works out from the clock
 * whether it still runs.
 */
#include "core/PlayerInfo.h"

#include <charconv>

#include "core/ExtendedPrefs.h"
#include "core/HashedKey.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"

namespace vorn {
namespace {

// A refused write is logged and the game carries on; profile setters have no result to report.
template <typename Write>
void Store(std::string_view key, Write&& write) {
    try {
        write();
    } catch (const std::exception& e) {
        Log::Error("Could not store {}: {}", key, e.what());
    }
}

// Decimal 64-bit integer with optional surrounding blanks and sign; nothing else parses.
std::optional<int64_t> ParseTicks(std::string_view text) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // from_chars accepts a minus sign but not a plus, so the plus is dropped here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Overflow or left-over characters reject the whole text: "12x" gives nullopt, not 12.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// One key per car and colour: car "a" with colour 3 gives "reward_recieved_a_3". Changing the
// format would orphan the rewards already stored.
std::string PlayerInfo::RewardKey(std::string_view carId, int colorNumber) {
    return fmt::format("reward_recieved_{}_{}", carId, colorNumber);
}

std::string PlayerInfo::TimedRewardKey(std::string_view carId, int colorNumber) {
    return fmt::format("timed_reward_recieved_{}_{}", carId, colorNumber);
}

std::string PlayerInfo::AdminKey() {
    return HashedKey::Of(ALL_INCLUSIVE_TAG);
}

std::optional<std::string> PlayerInfo::CurrentCar() {
    // Tells "never chosen" apart from a stored value, which GetString alone would not show.
    if (!Prefs::HasKey(CURRENT_CAR_KEY)) return std::nullopt;
    return Prefs::GetString(CURRENT_CAR_KEY);
}

void PlayerInfo::SetCurrentCar(std::string_view carId) {
    Store(CURRENT_CAR_KEY, [&] { Prefs::SetString(CURRENT_CAR_KEY, carId); });
}

int64_t PlayerInfo::FirstLaunchDate() {
    return ExtendedPrefs::GetLong(FIRST_LAUNCH_KEY);
}
void PlayerInfo::SetFirstLaunchDate(int64_t ticks) {
    ExtendedPrefs::SetLong(FIRST_LAUNCH_KEY, ticks);
}

bool PlayerInfo::IsRewardRecieved(std::string_view carId, int colorNumber) {
    return ExtendedPrefs::GetBool(RewardKey(carId, colorNumber));
}

void PlayerInfo::SetRewardRecieved(std::string_view carId, int colorNumber, bool value) {
    ExtendedPrefs::SetBool(RewardKey(carId, colorNumber), value);
}

int64_t PlayerInfo::GetLastTimedRewardTime(std::string_view carId, int colorNumber) {
    return ExtendedPrefs::GetLong(TimedRewardKey(carId, colorNumber));
}

void PlayerInfo::SetLastRewardTime(std::string_view carId, int colorNumber, int64_t ticks) {
    ExtendedPrefs::SetLong(TimedRewardKey(carId, colorNumber), ticks);
}

std::string PlayerInfo::Nickname() {
    return Prefs::GetString(NICKNAME_KEY);
}

void PlayerInfo::SetNickname(std::string_view nickname) {
    Store(NICKNAME_KEY, [&] { Prefs::SetString(NICKNAME_KEY, nickname); });
}

bool PlayerInfo::IsAdmin() {
    // A missing key reads as tick 0, which puts the start far more than 14 days back, so the mode
    // is off.
    auto since = ParseTicks(Prefs::GetString(AdminKey(), "0"));
    // Text that is not a number also means off.
    if (!since) return false;
    // Wrapping signed difference: a switch-on time in the future also counts as on.
    auto elapsed = int64_t(uint64_t(DateTime::UtcNowTicks()) - uint64_t(*since));
    // A day is 864,000,000,000 ticks, and 14 of them make the limit. The comparison is strict, so
    // the mode ends at exactly 14 days.
    return elapsed < ADMIN_DURATION_TICKS;
}

void PlayerInfo::SetIsAdmin(bool value) {
    const std::string key = AdminKey();
    if (!value) {
        // Deleting the key also lets the next switch-on start a new 14-day period; while the key
        // exists, switching on again does not extend it.
        Prefs::DeleteKey(key);
        return;
    }
    // The 14 days run from the first switch-on.
    if (Prefs::HasKey(key)) return;
    Store(key, [&] { Prefs::SetString(key, std::to_string(DateTime::UtcNowTicks())); });
}

int PlayerInfo::Version() {
    // A profile with no stored version counts as version 1.
    return Prefs::GetInt(VERSION_KEY, 1);
}

void PlayerInfo::SetVersion(int version) {
    Store(VERSION_KEY, [&] { Prefs::SetInt(VERSION_KEY, version); });
}

void PlayerInfo::Update(int version) {
    // Any difference clears, a lower version included: with 1 stored, Update(2) empties the car
    // and then stores 2. Clearing must come before SetVersion, which overwrites the number
    // compared here.
    if (version != Version()) Clear();
    SetVersion(version);
}

void PlayerInfo::Clear() {
    // The key itself stays, so CurrentCar returns a value afterwards rather than nullopt.
    SetCurrentCar("");
}

}  // namespace vorn
