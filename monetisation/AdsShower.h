#pragma once
// Decides when a scene shows interstitials: once a while after the scene starts, periodically, or
// only when asked. Also the two static ways for any code to ask for an advert without holding the
// manager; both create the manager when there is none.
#include <functional>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "monetisation/AdsType.h"

namespace vorn {

class AdsShower : public Behaviour<AdsShower> {
public:
    enum class AdShowType { PERIODICALLY = 0, AT_START = 1, MANUALLY = 2 };

    AdShowType type = AdShowType::AT_START;
    AdsType targetAdType = AdsType::USE_ORDER;
    float startDelay = 30.f;
    float firstShowPeriod = 30.f;
    float defaultPeriod = 60.f;

    // The scheduler enabled last; null once it is disabled.
    static AdsShower* Instance();

    // Shows this scheduler's advert now and starts its schedule again from the beginning.
    void ShowAd();

    static bool ShowAd(AdsType type, bool ignoreAdsTimer);
    static bool ShowRewardedAd(AdsType type = AdsType::USE_ORDER,
                               std::function<void()> success = nullptr,
                               std::function<void()> fail = nullptr);

    void OnEnable() override;
    void OnDisable() override;
    static const OperationTable& Operations();

private:
    void StartSchedule();
    void StopSchedule();
    void ShowOne();
    Routine AtStart();
    Routine Periodically();

    RoutineHandle schedule;
};

}  // namespace vorn
