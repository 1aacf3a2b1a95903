#pragma once
// Delayed load of a scene by name, with a time-out that forces the load whatever is pending
// (an advert that never reports back, for example).
#include <string>

#include "engine/Component.h"

namespace vorn {

class LevelLoader : public Behaviour<LevelLoader> {
public:
    bool readLevelFromPrefs = false;
    std::string levelName;
    float delay = 0.f;
    float time = 0.f;
    float emergencyTime = 30.f;

    void Start() override;
    void Update() override;
    void LoadLevel();
    // true cancels the scheduled load (the time-out still applies); false loads at once.
    void WaitAds(bool wait);

private:
    Routine Delayed();
    RoutineHandle scheduled;
};

}  // namespace vorn
