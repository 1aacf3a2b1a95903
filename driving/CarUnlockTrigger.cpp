/*
 * Hides its object on enabling unless the car is still locked or `showAnyway` is set, and unlocks
 * the car on request. Each call looks the car up afresh by `carId`, and a missing catalogue counts
 * as an unknown car. Unlocking does not hide the object; that waits for the next OnEnable.
 */
#include "driving/CarUnlockTrigger.h"

#include "core/CarState.h"
#include "core/ContentSettings.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"

namespace vorn {

void CarUnlockTrigger::OnEnable() {
    ContentSettings* catalogue = ContentSettings::Instance();
    CarState* car = catalogue ? catalogue->FindCarById(carId) : nullptr;
    const bool show = car ? (!car->Available() || showAnyway) : showAnyway;
    if (!car) Log::Warning("CarUnlockTrigger: no car \"{}\" in the catalogue", carId);
    if (!show) gameObject().SetActive(false);
}

bool CarUnlockTrigger::MakeCarAvailable() {
    ContentSettings* catalogue = ContentSettings::Instance();
    CarState* car = catalogue ? catalogue->FindCarById(carId) : nullptr;
    if (!car) {
        Log::Warning("CarUnlockTrigger: cannot unlock \"{}\": not in the catalogue", carId);
        return false;
    }
    // Only a call that really unlocks the car gets past here to log and return true.
    if (car->Available()) return false;
    car->SetAvailable(true);
    Log::Info("CarUnlockTrigger: {} unlocked", carId);
    return true;
}

const OperationTable& CarUnlockTrigger::Operations() {
    static const OperationTable table{
        Bind(
            "MakeCarAvailable", +[](CarUnlockTrigger& t) { t.MakeCarAvailable(); }),
    };
    return table;
}

}  // namespace vorn
