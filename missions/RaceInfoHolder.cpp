/*
 * Remembers which race a panel describes and copies its name and lap count into the labels;
 * clearing the race leaves the old text in place.
 */
#include "missions/RaceInfoHolder.h"

#include <string>

#include "engine/ui/Text.h"
#include "missions/RaceInfo.h"

namespace vorn {

void RaceInfoHolder::SetRaceInfo(RaceInfo* info) {
    raceInfo = Handle<RaceInfo>(info);
    if (info) FillInfo();
}

void RaceInfoHolder::FillInfo() {
    RaceInfo* info = raceInfo.Get();
    if (!info) return;
    if (Text* t = raceNameText.Get()) t->text = info->raceName;
    if (Text* t = lapsText.Get()) t->text = std::to_string(info->laps);
}

}  // namespace vorn
