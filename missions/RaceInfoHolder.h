#pragma once
// Fills a race information panel (name, laps) from an entrance.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class RaceInfo;
class Text;

class RaceInfoHolder : public Behaviour<RaceInfoHolder> {
public:
    Handle<Text> raceNameText;
    Handle<Text> lapsText;
    Handle<RaceInfo> raceInfo;

    void SetRaceInfo(RaceInfo* info);
    void FillInfo();
};

}  // namespace vorn
