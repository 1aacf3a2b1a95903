/*
 * Runs the timed interstitials of a scene as a single routine that is started on enable and
 * stopped on disable. Each turn of the routine goes through ShowOne to the static ShowAd, which
 * makes sure a manager exists and passes the request to it. The static calls need no scheduler in
 * the scene.
 */
#include "monetisation/AdsShower.h"

#include "engine/Object.h"
#include "engine/Operations.h"
#include "monetisation/AdsManagerV2.h"

namespace vorn {
namespace {

Handle<AdsShower> g_instance;

AdsManagerV2* EnsureManager() {
    if (AdsManagerV2* manager = AdsManagerV2::Instance()) return manager;
    return AdsManagerV2::CreateManager();
}

}  // namespace

AdsShower* AdsShower::Instance() {
    return g_instance.Get();
}

void AdsShower::OnEnable() {
    EnsureManager();
    g_instance = this;
    StartSchedule();
}

void AdsShower::OnDisable() {
    // When a second scheduler was enabled after this one, the instance is already that other one
    // and must stay.
    if (g_instance.Get() == this) g_instance = nullptr;
    StopSchedule();
}

void AdsShower::StartSchedule() {
    // Stopping first keeps it to one routine, even when a schedule is already running.
    StopSchedule();
    switch (type) {
        case AdShowType::AT_START:
            schedule = StartRoutine(AtStart());
            break;
        case AdShowType::PERIODICALLY:
            schedule = StartRoutine(Periodically());
            break;
        case AdShowType::MANUALLY:
            break;
    }
}

void AdsShower::StopSchedule() {
    if (schedule) StopRoutine(schedule);
    schedule = {};
}

void AdsShower::ShowOne() {
    // A refused advert (interval, switch) is simply skipped until the next turn.
    ShowAd(targetAdType, false);
}

Routine AdsShower::AtStart() {
    co_await WaitSeconds(startDelay);
    ShowOne();
}

// With the default periods the turns come at 30, 90, 150 seconds after the start.
Routine AdsShower::Periodically() {
    co_await WaitSeconds(firstShowPeriod);
    while (true) {
        ShowOne();
        co_await WaitSeconds(defaultPeriod);
    }
}

void AdsShower::ShowAd() {
    StopSchedule();
    ShowOne();
    // The wait begins anew: a periodic schedule shown by hand at 50 seconds has its next turn at
    // 80.
    if (IsRunning()) StartSchedule();
}

bool AdsShower::ShowAd(AdsType adType, bool ignoreAdsTimer) {
    AdsManagerV2* manager = EnsureManager();
    return manager && manager->ShowAd(adType, ignoreAdsTimer);
}

bool AdsShower::ShowRewardedAd(AdsType adType, std::function<void()> success,
                               std::function<void()> fail) {
    AdsManagerV2* manager = EnsureManager();
    if (!manager) {
        // Without a manager, fail runs before this call returns and success is dropped.
        if (fail) fail();
        return false;
    }
    if (fail)
        return manager->ShowRewardedVideoWithCallbacks(adType, std::move(success), std::move(fail));
    return manager->ShowRewardedVideoWithCallback(adType, std::move(success));
}

const OperationTable& AdsShower::Operations() {
    static const OperationTable table{
        Bind("ShowAd", &AdsShower::ShowAd),
    };
    return table;
}

}  // namespace vorn
