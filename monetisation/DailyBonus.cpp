/*
 * Times the day a player waits for one car colour. Awake decides from Prefs whether the bonus
 * runs. Start, or a later PlayerBuyedCar, calls Check, which loads the stored unlock moment into
 * dateLate or sets a new one. From then on Update compares dateLate with the UTC clock, refreshes
 * both timer texts and raises onReached when the time is up. While isWorked is false or dateLate
 * is 0, Update does nothing.
 */
#include "monetisation/DailyBonus.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"

namespace vorn {
namespace {

using namespace std::chrono;

// Seconds are cut, not rounded: 5400.9 s gives 01:30:00. Hours do not roll over into days, so a
// full day gives 24:00:00.
std::string Remaining(int64_t t) {
    if (t < 0) t = 0;
    return fmt::format("{:02}:{:02}:{:02}", t / DateTime::TicksPerHour,
                       (t % DateTime::TicksPerHour) / DateTime::TicksPerMinute,
                       (t % DateTime::TicksPerMinute) / DateTime::TicksPerSecond);
}

}  // namespace

std::string DailyBonus::ColorStateKey() const {
    return fmt::format("ColorState_{}_{}", carNum, colorNum);
}
std::string DailyBonus::CarOpenKey() const {
    return fmt::format("Car{}Open", carNum);
}
std::string DailyBonus::LastPlayTimeKey() const {
    return fmt::format("LastPlayTime_{}_{}", carNum, colorNum);
}

// Fractions of a second are dropped, so a moment read back can be up to a second earlier than the
// one formatted.
std::string DailyBonus::FormatDate(int64_t ticks) {
    const int64_t unix = (ticks - DateTime::UnixEpochTicks) / DateTime::TicksPerSecond;
    const sys_seconds t{seconds(unix)};
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", unsigned(ymd.month()),
                       unsigned(ymd.day()), int(ymd.year()), hms.hours().count(),
                       hms.minutes().count(), hms.seconds().count());
}

bool DailyBonus::ParseDate(const std::string& text, int64_t& ticks) {
    if (text.size() != 19) return false;
    unsigned mo = 0, d = 0, h = 0, mi = 0, s = 0;
    int y = 0;
    char tail = 0;
    // A character left over after the seconds fills tail and makes the count 7, so trailing text
    // is refused.
    if (std::sscanf(text.c_str(), "%2u/%2u/%4d %2u:%2u:%2u%c", &mo, &d, &y, &h, &mi, &s, &tail) !=
        6)
        return false;
    const year_month_day ymd{year(y), month(mo), day(d)};
    // The scan accepts a date such as 02/30; ok() refuses it.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59 || y < 1970) return false;
    const auto t = sys_days(ymd) + hours(h) + minutes(mi) + seconds(s);
    ticks =
        DateTime::UnixEpochTicks + int64_t(t.time_since_epoch().count()) * DateTime::TicksPerSecond;
    return true;
}

void DailyBonus::Awake() {
    if (Prefs::HasKey(ColorStateKey()) && Prefs::GetInt(ColorStateKey()) == 0) isWorked = false;
    // Car 0 needs no CarOpenKey. Another car without the key waits for PlayerBuyedCar.
    if (carNum != 0 && !Prefs::HasKey(CarOpenKey())) isWorked = false;
}

void DailyBonus::Start() {
    if (isWorked) Check();
}

void DailyBonus::Check() {
    dateNow = DateTime::UtcNowTicks();
    const std::string key = LastPlayTimeKey();
    bool fresh = !Prefs::HasKey(key);
    if (!fresh && !ParseDate(Prefs::GetString(key), dateLate)) {
        Log::Error(
            "DailyBonus: stored unlock time \"{}\" under {} cannot be read; the colour "
            "opens a day from now",
            Prefs::GetString(key).substr(0, 64), key);
        fresh = true;
    }
    if (fresh) {
        dateLate = dateNow + DateTime::TicksPerDay;
        Prefs::SetString(key, FormatDate(dateLate));
    }
}

int64_t DailyBonus::GetRemainingTime() const {
    return dateLate - DateTime::UtcNowTicks();
}

// Check keeps a stored moment it can read, so a second call does not restart the day.
void DailyBonus::PlayerBuyedCar() {
    isWorked = true;
    Check();
}

void DailyBonus::Update() {
    if (!isWorked || dateLate == 0) return;
    const int64_t t = GetRemainingTime();
    formattedTime = Remaining(t);
    if (Text* a = timer.Get()) a->text = t > 0 ? "Daily colour in " + formattedTime : "";
    if (Text* b = timer2.Get()) b->text = t > 0 ? formattedTime : "";
    // opened is not stored in Prefs, so a session begun after the unlock moment raises onReached
    // again.
    if (t <= 0 && !opened) {
        // Due: the colour screen opens it (OpenedTimeColor) whenever the car is shown.
        opened = true;
        onReached.Invoke(colorNum);
    }
}

const OperationTable& DailyBonus::Operations() {
    static const OperationTable table{Bind("PlayerBuyedCar", &DailyBonus::PlayerBuyedCar)};
    return table;
}

}  // namespace vorn
